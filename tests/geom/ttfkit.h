// Small TrueType fonts made in memory for the reader's tests and the fuzz
// target's seeds: the tables the reader needs, each glyph either given as
// contours (written with one flag per point and 16-bit deltas) or as raw
// "glyf" bytes, a Macintosh Roman format-0 map and an optional kerning
// subtable.  Offsets of the tables are found again with ttfkitTable, so a
// test can corrupt one field of a well-formed font.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

struct ttfkitPoint {
  int x, y, on;
};

struct ttfkitGlyph {
  std::vector<std::vector<ttfkitPoint>> contours;
  std::string raw;   // used instead of contours when not empty
  int advance = 500;
};

struct ttfkitKern {
  int left, right, value;
};

struct ttfkitSpec {
  std::vector<ttfkitGlyph> glyphs;
  int macStyle = 0;
  int longLoca = 0;
  std::vector<int> map;            // glyph per code from 0; codes past it map to 0
  std::vector<ttfkitKern> kern;    // no "kern" table when empty
  int hMetrics = -1;               // numberOfHMetrics; -1: one per glyph
};

inline void ttfkitU16(std::string &s, int v)
{
  s += (char)((v >> 8) & 0xFF);
  s += (char)(v & 0xFF);
}

inline void ttfkitU32(std::string &s, uint32_t v)
{
  ttfkitU16(s, (int)(v >> 16));
  ttfkitU16(s, (int)(v & 0xFFFF));
}

// A simple glyph's bytes: contour count, a zero box, end points, no
// instructions, a flag per point (on-curve bit only), x then y deltas as i16.
inline std::string ttfkitSimpleGlyph(const std::vector<std::vector<ttfkitPoint>> &contours)
{
  std::string s;
  ttfkitU16(s, (int)contours.size());
  s.append(8, '\0');
  int end = -1;
  std::vector<ttfkitPoint> all;
  for (const auto &c : contours) {
    end += (int)c.size();
    ttfkitU16(s, end);
    all.insert(all.end(), c.begin(), c.end());
  }
  ttfkitU16(s, 0);
  for (const ttfkitPoint &p : all)
    s += (char)(p.on ? 1 : 0);
  int prev = 0;
  for (const ttfkitPoint &p : all) {
    ttfkitU16(s, (p.x - prev) & 0xFFFF);
    prev = p.x;
  }
  prev = 0;
  for (const ttfkitPoint &p : all) {
    ttfkitU16(s, (p.y - prev) & 0xFFFF);
    prev = p.y;
  }
  return s;
}

// The font's bytes.
inline std::string ttfkitBuild(const ttfkitSpec &spec)
{
  int n = (int)spec.glyphs.size();
  std::map<std::string, std::string> t;
  std::string glyf;
  std::vector<uint32_t> loca;
  int maxPoints = 0, maxContours = 0;
  for (const ttfkitGlyph &g : spec.glyphs) {
    loca.push_back((uint32_t)glyf.size());
    glyf += g.raw.empty() && !g.contours.empty() ? ttfkitSimpleGlyph(g.contours) : g.raw;
    if (glyf.size() % 2)
      glyf += '\0';
    int points = 0;
    for (const auto &c : g.contours)
      points += (int)c.size();
    maxPoints = points > maxPoints ? points : maxPoints;
    maxContours = (int)g.contours.size() > maxContours ? (int)g.contours.size() : maxContours;
  }
  loca.push_back((uint32_t)glyf.size());
  t["glyf"] = glyf;
  for (uint32_t o : loca)
    if (spec.longLoca)
      ttfkitU32(t["loca"], o);
    else
      ttfkitU16(t["loca"], (int)(o / 2));

  std::string &head = t["head"];
  ttfkitU32(head, 0x00010000);
  ttfkitU32(head, 0x00010000);
  ttfkitU32(head, 0);
  ttfkitU32(head, 0x5F0F3CF5);
  ttfkitU16(head, 0);
  ttfkitU16(head, 2048);
  head.append(16 + 8, '\0');
  ttfkitU16(head, spec.macStyle);
  ttfkitU16(head, 8);
  ttfkitU16(head, 2);
  ttfkitU16(head, spec.longLoca ? 1 : 0);
  ttfkitU16(head, 0);

  std::string &maxp = t["maxp"];
  ttfkitU32(maxp, 0x00010000);
  ttfkitU16(maxp, n);
  ttfkitU16(maxp, maxPoints);
  ttfkitU16(maxp, maxContours);
  maxp.append(22, '\0');

  std::string &name = t["name"];
  ttfkitU16(name, 0);
  ttfkitU16(name, 0);
  ttfkitU16(name, 6);

  int hm = spec.hMetrics < 0 ? n : spec.hMetrics;
  std::string &hhea = t["hhea"];
  ttfkitU32(hhea, 0x00010000);
  hhea.append(6 + 24, '\0');
  ttfkitU16(hhea, hm);
  for (int i = 0; i < hm && i < n; i++) {
    ttfkitU16(t["hmtx"], spec.glyphs[i].advance);
    ttfkitU16(t["hmtx"], 0);
  }
  t["hmtx"];

  std::string &cmap = t["cmap"];
  ttfkitU16(cmap, 0);
  ttfkitU16(cmap, 1);
  ttfkitU16(cmap, 1);
  ttfkitU16(cmap, 0);
  ttfkitU32(cmap, 12);
  ttfkitU16(cmap, 0);
  ttfkitU16(cmap, 262);
  ttfkitU16(cmap, 0);
  for (int c = 0; c < 256; c++)
    cmap += (char)(c < (int)spec.map.size() ? spec.map[c] : 0);

  if (!spec.kern.empty()) {
    std::string &kern = t["kern"];
    ttfkitU16(kern, 0);
    ttfkitU16(kern, 1);
    ttfkitU16(kern, 0);
    ttfkitU16(kern, 14 + 6 * (int)spec.kern.size());
    ttfkitU16(kern, 1);
    ttfkitU16(kern, (int)spec.kern.size());
    kern.append(6, '\0');
    for (const ttfkitKern &k : spec.kern) {
      ttfkitU16(kern, k.left);
      ttfkitU16(kern, k.right);
      ttfkitU16(kern, k.value & 0xFFFF);
    }
  }

  std::string out;
  ttfkitU32(out, 0x00010000);
  ttfkitU16(out, (int)t.size());
  out.append(6, '\0');
  uint32_t offset = 12 + 16 * (uint32_t)t.size();
  std::string body;
  for (const auto &e : t) {
    out += e.first;
    ttfkitU32(out, 0);
    ttfkitU32(out, offset + (uint32_t)body.size());
    ttfkitU32(out, (uint32_t)e.second.size());
    body += e.second;
    while (body.size() % 4)
      body += '\0';
  }
  return out + body;
}

// Offset of the table's bytes in font, or -1.
inline int ttfkitTable(const std::string &font, const char *tag)
{
  int count = (uint8_t)font[4] << 8 | (uint8_t)font[5];
  for (int i = 0; i < count; i++) {
    size_t e = 12 + 16 * (size_t)i;
    if (font.compare(e, 4, tag) == 0)
      return (uint8_t)font[e + 8] << 24 | (uint8_t)font[e + 9] << 16 | (uint8_t)font[e + 10] << 8 |
             (uint8_t)font[e + 11];
  }
  return -1;
}

// Writes the 16-bit value at offset.
inline void ttfkitPut16(std::string &font, int offset, int v)
{
  font[offset] = (char)((v >> 8) & 0xFF);
  font[offset + 1] = (char)(v & 0xFF);
}
