// Small TrueType fonts made in memory for the reader's tests and the fuzz
// target's seeds: the tables the reader needs, each glyph either given as
// contours (written with one flag per point and 16-bit deltas) or as raw
// "glyf" bytes, a Macintosh Roman format-0 map and/or a Windows Unicode
// format-4 map, and an optional kerning subtable.  Offsets of the tables are found again with ttfkitTable, so a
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

// A segment of a format-4 map: code points start..end take glyph
// (code + delta) & 0xFFFF, or, with ids, ids[code - start] + delta (an id of
// 0 stays 0) through idRangeOffset.
struct ttfkitSegment {
  int start, end;
  int delta = 0;
  std::vector<int> ids;
};

struct ttfkitSpec {
  std::vector<ttfkitGlyph> glyphs;
  int macStyle = 0;
  int longLoca = 0;
  int macMap = 1;                  // 0: no Macintosh Roman map
  std::vector<int> map;            // glyph per code from 0; codes past it map to 0
  // A Windows Unicode BMP map (platform 3, encoding 1) of these segments,
  // in ascending order, and the final one of 0xFFFF, when not empty.
  std::vector<ttfkitSegment> unicode;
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
  int records = spec.macMap + !spec.unicode.empty();
  ttfkitU16(cmap, 0);
  ttfkitU16(cmap, records);
  std::string subtables;
  if (spec.macMap) {
    ttfkitU16(cmap, 1);
    ttfkitU16(cmap, 0);
    ttfkitU32(cmap, 4 + 8 * records + (uint32_t)subtables.size());
    ttfkitU16(subtables, 0);
    ttfkitU16(subtables, 262);
    ttfkitU16(subtables, 0);
    for (int c = 0; c < 256; c++)
      subtables += (char)(c < (int)spec.map.size() ? spec.map[c] : 0);
  }
  if (!spec.unicode.empty()) {
    ttfkitU16(cmap, 3);
    ttfkitU16(cmap, 1);
    ttfkitU32(cmap, 4 + 8 * records + (uint32_t)subtables.size());
    std::vector<ttfkitSegment> segs = spec.unicode;
    segs.push_back(ttfkitSegment{0xFFFF, 0xFFFF, 1, {}});
    int n = (int)segs.size();
    std::string ends, starts, deltas, offsets, ids;
    for (int i = 0; i < n; i++) {
      ttfkitU16(ends, segs[i].end);
      ttfkitU16(starts, segs[i].start);
      ttfkitU16(deltas, segs[i].delta & 0xFFFF);
      // From this entry of idRangeOffset to the segment's first id.
      ttfkitU16(offsets, segs[i].ids.empty() ? 0 : 2 * (n - i) + (int)ids.size());
      for (int id : segs[i].ids)
        ttfkitU16(ids, id);
    }
    std::string f4;
    ttfkitU16(f4, 4);
    ttfkitU16(f4, 16 + 8 * n + (int)ids.size());
    ttfkitU16(f4, 0);
    ttfkitU16(f4, 2 * n);
    f4.append(6, '\0');  // searchRange, entrySelector, rangeShift: not read
    f4 += ends;
    ttfkitU16(f4, 0);
    f4 += starts + deltas + offsets + ids;
    subtables += f4;
  }
  cmap += subtables;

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

// Offset of the format-4 subtable's bytes in font (the cmap's last subtable
// when the font has a Unicode map).
inline int ttfkitUnicodeMap(const std::string &font)
{
  int cmap = ttfkitTable(font, "cmap");
  int records = (uint8_t)font[cmap + 2] << 8 | (uint8_t)font[cmap + 3];
  size_t e = (size_t)cmap + 4 + 8 * (size_t)(records - 1);
  return cmap + ((uint8_t)font[e + 4] << 24 | (uint8_t)font[e + 5] << 16 | (uint8_t)font[e + 6] << 8 |
                 (uint8_t)font[e + 7]);
}

// Writes the 16-bit value at offset.
inline void ttfkitPut16(std::string &font, int offset, int v)
{
  font[offset] = (char)((v >> 8) & 0xFF);
  font[offset + 1] = (char)(v & 0xFF);
}
