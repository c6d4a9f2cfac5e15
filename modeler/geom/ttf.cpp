// TrueType reader, glyph outlines and text layout.
#include "ttf.h"

#include <stdio.h>
#include <string.h>
#include <sys/mman.h>

#include <vector>

#include "cp1252.h"
#include "geomint.h"
#include "paths.h"

namespace {

// Files longer than this are not read: sfnt offsets are 32-bit, and no font
// a user picks for lettering comes near it.
const int64_t TTF_MAX_FILE_BYTES = (int64_t)1 << 30;
const uint32_t TTF_HEAD_MAGIC = 0x5F0F3CF5;
const char *const TTF_NO_MAP_MESSAGE =
    "The font has no character map for this system's text\n"
    "(neither a Macintosh Roman nor a Windows Unicode map).";
// Outlines that may take half a huge page or more are kept in huge pages
// (ttfReadOutlines).
const int64_t TTF_HUGE_PAGE = (int64_t)2 << 20;
const int64_t TTF_HUGE_LEAST = TTF_HUGE_PAGE / 2;

// Glyph flags of simple glyphs.
enum {
  TTF_ON_CURVE = 0x01,
  TTF_X_SHORT = 0x02,
  TTF_Y_SHORT = 0x04,
  TTF_REPEAT = 0x08,
  TTF_X_SAME = 0x10,   // with X_SHORT: the byte is positive
  TTF_Y_SAME = 0x20,
};

// Component flags of composite glyphs.
enum {
  TTF_ARGS_ARE_WORDS = 0x0001,
  TTF_HAVE_SCALE = 0x0008,
  TTF_MORE_COMPONENTS = 0x0020,
  TTF_HAVE_XY_SCALE = 0x0040,
  TTF_HAVE_2X2 = 0x0080,
  TTF_HAVE_INSTRUCTIONS = 0x0100,
};

// "kern" subtable coverage bits.
enum {
  TTF_KERN_HORIZONTAL = 0x0001,
  TTF_KERN_MINIMUM = 0x0002,
};

// The tables read, in the order the loader reads them ("kern" optional).
enum { TB_HEAD, TB_MAXP, TB_NAME, TB_LOCA, TB_GLYF, TB_HHEA, TB_HMTX, TB_KERN, TB_CMAP, TB_COUNT };
const char *const ttfTableTags[] = {"head", "maxp", "name", "loca", "glyf", "hhea", "hmtx", "kern", "cmap"};
static_assert(sizeof(ttfTableTags) / sizeof(ttfTableTags[0]) == TB_COUNT, "one tag per table");

// A bounded big-endian cursor over one table (or one glyph) of the file: a
// read past its end yields zeros and clears ok.
struct ttfCursorDef {
  const uint8_t *data;
  int64_t size;
  int64_t pos;
  int ok;
};

ttfCursorDef ttfCursor(const uint8_t *data, int64_t size)
{
  return ttfCursorDef{data, size, 0, 1};
}

const uint8_t *ttfTake(ttfCursorDef *c, int64_t n)
{
  if (n < 0 || n > c->size - c->pos) {
    c->ok = 0;
    c->pos = c->size;
    return NULL;
  }
  const uint8_t *p = c->data + c->pos;
  c->pos += n;
  return p;
}

void ttfSkip(ttfCursorDef *c, int64_t n)
{
  ttfTake(c, n);
}

int ttfGetU16(ttfCursorDef *c)
{
  const uint8_t *p = ttfTake(c, 2);
  return p ? (p[0] << 8 | p[1]) : 0;
}

int ttfGetI16(ttfCursorDef *c)
{
  return (int16_t)(uint16_t)ttfGetU16(c);
}

uint32_t ttfGetU32(ttfCursorDef *c)
{
  const uint8_t *p = ttfTake(c, 4);
  return p ? ((uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]) : 0;
}

// The font record as the reader makes it, with the block that holds its
// glyph records, contours and points (ttfReadOutlines) beside it: in huge
// pages the glyph records do not start that block.
struct ttfLoadedFontDef {
  ttfFontDef font;   // first: the record callers see
  void *outlines;    // owned; NULL until the outlines are read
};

// What one load keeps while it reads; none of it goes into the font.
struct ttfReaderDef {
  const uint8_t *data;
  int64_t size;
  int64_t tableOffset[TB_COUNT];
  int64_t tableLength[TB_COUNT];
  int found[TB_COUNT];
  int longLoca;             // "head" indexToLocFormat != 0
  int maxPoints;            // "maxp": no glyph may have more
  int maxContours;
  int hMetrics;             // "hhea" numberOfHMetrics
  const uint8_t *loca;      // the "loca" table in the file (ttfLocaAt)
  // Work arrays of the glyph reader, sized once from "maxp".
  std::vector<int> ends;
  std::vector<uint8_t> flags;
  std::vector<int> xs, ys;
  // The font's block of contours and points (ttfReadOutlines): what is left.
  ttfContourDef *nextContour;
  int64_t contoursLeft;
  ttfPointDef *nextPoint;
  int64_t pointsLeft;
};

ttfCursorDef ttfTable(const ttfReaderDef *rd, int table)
{
  return ttfCursor(rd->data + rd->tableOffset[table], rd->tableLength[table]);
}

// The offset table and directory: each wanted table's first entry, which
// must lie inside the file.  0 when they do not fit or a required table is
// missing.
int ttfReadDirectory(ttfReaderDef *rd)
{
  ttfCursorDef c = ttfCursor(rd->data, rd->size);
  ttfSkip(&c, 4);
  int numTables = ttfGetU16(&c);
  ttfSkip(&c, 6);
  for (int i = 0; i < numTables && c.ok; i++) {
    const uint8_t *tag = ttfTake(&c, 4);
    ttfGetU32(&c);  // checksum, not verified
    int64_t offset = ttfGetU32(&c);
    int64_t length = ttfGetU32(&c);
    if (!c.ok)
      return 0;
    for (int t = 0; t < TB_COUNT; t++) {
      if (rd->found[t] || memcmp(tag, ttfTableTags[t], 4) != 0)
        continue;
      if (offset > rd->size || length > rd->size - offset)
        return 0;
      rd->found[t] = 1;
      rd->tableOffset[t] = offset;
      rd->tableLength[t] = length;
    }
  }
  if (!c.ok)
    return 0;
  for (int t = 0; t < TB_COUNT; t++)
    if (t != TB_KERN && !rd->found[t])
      return 0;
  return 1;
}

int ttfReadHead(ttfReaderDef *rd, ttfFontDef *font)
{
  ttfCursorDef c = ttfTable(rd, TB_HEAD);
  ttfSkip(&c, 12);  // version, fontRevision, checkSumAdjustment
  if (ttfGetU32(&c) != TTF_HEAD_MAGIC)
    return 0;
  ttfSkip(&c, 4 + 16 + 8);  // flags, unitsPerEm; created, modified; the box
  int macStyle = ttfGetU16(&c);
  font->bold = macStyle & 1;
  font->italic = (macStyle >> 1) & 1;
  ttfSkip(&c, 4);  // lowestRecPPEM, fontDirectionHint
  rd->longLoca = ttfGetI16(&c) != 0;
  return c.ok;
}

int ttfReadMaxp(ttfReaderDef *rd, ttfFontDef *font)
{
  ttfCursorDef c = ttfTable(rd, TB_MAXP);
  ttfSkip(&c, 4);
  font->glyphCount = (uint16_t)ttfGetU16(&c);
  rd->maxPoints = ttfGetU16(&c);
  rd->maxContours = ttfGetU16(&c);
  return c.ok;
}

// Read only so that a "name" table too short for its records is refused.
int ttfReadName(ttfReaderDef *rd)
{
  ttfCursorDef c = ttfTable(rd, TB_NAME);
  ttfSkip(&c, 2);
  int count = ttfGetU16(&c);
  ttfSkip(&c, 2);
  ttfSkip(&c, (int64_t)count * 12);
  return c.ok;
}

// Offset i of "loca" into "glyf", read where it lies in the file: i at most
// glyphCount, which ttfReadLoca has checked the table holds.
uint32_t ttfLocaAt(const ttfReaderDef *rd, int i)
{
  const uint8_t *p = rd->loca + (rd->longLoca ? 4 : 2) * (int64_t)i;
  return rd->longLoca ? ((uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3])
                      : (uint32_t)(p[0] << 8 | p[1]) * 2;
}

// glyphCount + 1 ascending offsets, the last inside "glyf".  They are read
// in place from then on (ttfLocaAt).
int ttfReadLoca(ttfReaderDef *rd, const ttfFontDef *font)
{
  int n = font->glyphCount + 1;
  if ((int64_t)n * (rd->longLoca ? 4 : 2) > rd->tableLength[TB_LOCA])
    return 0;
  rd->loca = rd->data + rd->tableOffset[TB_LOCA];
  for (int i = 1; i < n; i++)
    if (ttfLocaAt(rd, i) < ttfLocaAt(rd, i - 1))
      return 0;
  return ttfLocaAt(rd, n - 1) <= rd->tableLength[TB_GLYF];
}

int ttfReadHhea(ttfReaderDef *rd)
{
  ttfCursorDef c = ttfTable(rd, TB_HHEA);
  ttfSkip(&c, 4 + 6 + 24);  // version; ascender, descender, lineGap; twelve fields
  rd->hMetrics = ttfGetU16(&c);
  return c.ok && rd->hMetrics >= 1;
}

int ttfReadHmtx(ttfReaderDef *rd, ttfFontDef *font)
{
  ttfCursorDef c = ttfTable(rd, TB_HMTX);
  if ((int64_t)rd->hMetrics * 4 > c.size)
    return 0;
  uint16_t last = 0;
  for (int i = 0; i < rd->hMetrics; i++) {
    last = (uint16_t)ttfGetU16(&c);
    ttfSkip(&c, 2);  // left side bearing
    if (i < font->glyphCount)
      font->glyphs[i].advance = last;
  }
  for (int i = rd->hMetrics; i < font->glyphCount; i++)
    font->glyphs[i].advance = last;
  return c.ok;
}

// The first horizontal, non-minimum format-0 subtable.  A pair count larger
// than its subtable holds is cut to what it holds (subtables of many pairs
// overflow their 16-bit length field); a broken chain of subtables ends the
// search.  Always 1: a font without usable kerning loads without it.
int ttfReadKern(ttfReaderDef *rd, ttfFontDef *font)
{
  if (!rd->found[TB_KERN])
    return 1;
  ttfCursorDef c = ttfTable(rd, TB_KERN);
  ttfSkip(&c, 2);
  int nTables = ttfGetU16(&c);
  for (int t = 0; t < nTables && c.ok; t++) {
    int64_t start = c.pos;
    ttfSkip(&c, 2);
    int64_t length = ttfGetU16(&c);
    int coverage = ttfGetU16(&c);
    if (!c.ok || length < 6)
      return 1;
    int64_t end = start + length < c.size ? start + length : c.size;
    if ((coverage & TTF_KERN_HORIZONTAL) && !(coverage & TTF_KERN_MINIMUM) && (coverage >> 8) == 0) {
      int nPairs = ttfGetU16(&c);
      ttfSkip(&c, 6);
      if (!c.ok || c.pos > end)
        return 1;
      if (nPairs > (end - c.pos) / 6)
        nPairs = (int)((end - c.pos) / 6);
      if (nPairs == 0)
        return 1;
      ttfKernTableDef *k = (ttfKernTableDef *)memCalloc(1, sizeof(ttfKernTableDef));
      ttfKernPairDef *pairs = (ttfKernPairDef *)memCalloc(nPairs, sizeof(ttfKernPairDef));
      if (!k || !pairs) {
        geomFree(k);
        geomFree(pairs);
        return 0;
      }
      for (int i = 0; i < nPairs; i++) {
        pairs[i].left = (uint16_t)ttfGetU16(&c);
        pairs[i].right = (uint16_t)ttfGetU16(&c);
        pairs[i].value = (int16_t)ttfGetI16(&c);
      }
      k->count = (uint16_t)nPairs;
      k->pairs = pairs;
      font->kerning = k;
      return 1;
    }
    c.pos = end;
  }
  return 1;
}

// Steps over a composite glyph's component records and instructions; 0
// when they run past the glyph.
int ttfSkipComposite(ttfCursorDef *c)
{
  int flags;
  do {
    flags = ttfGetU16(c);
    ttfSkip(c, 2);  // glyphIndex
    ttfSkip(c, (flags & TTF_ARGS_ARE_WORDS) ? 4 : 2);
    if (flags & TTF_HAVE_SCALE)
      ttfSkip(c, 2);
    else if (flags & TTF_HAVE_XY_SCALE)
      ttfSkip(c, 4);
    else if (flags & TTF_HAVE_2X2)
      ttfSkip(c, 8);
  } while (c->ok && (flags & TTF_MORE_COMPONENTS));
  if (flags & TTF_HAVE_INSTRUCTIONS)
    ttfSkip(c, ttfGetU16(c));
  return c->ok;
}

// How one point's delta along one axis is read, by its flag.
struct ttfDeltaRuleDef {
  int8_t byteMask;   // -1 when the delta is one byte, else 0
  int8_t negate;     // -1 when that byte is subtracted, else 0
  int8_t wordMask;   // -1 when the delta is a signed 16-bit word, else 0
  int8_t bytes;      // the bytes the delta takes: 0, 1 or 2
};

// The flag's rules, looked up since every flag byte and every point of a
// font goes through them: the bytes both deltas take, and each axis's rule.
struct ttfDeltaTablesDef {
  uint8_t bytes[256];
  ttfDeltaRuleDef x[256], y[256];
};

constexpr ttfDeltaRuleDef ttfDeltaRule(int f, int shortBit, int sameBit)
{
  int isShort = (f & shortBit) != 0, isSame = (f & sameBit) != 0;
  return ttfDeltaRuleDef{(int8_t)-isShort, (int8_t)-(isShort && !isSame), (int8_t)-(!isShort && !isSame),
                         (int8_t)(isShort ? 1 : isSame ? 0 : 2)};
}

constexpr ttfDeltaTablesDef ttfDeltaTables()
{
  ttfDeltaTablesDef t = {};
  for (int f = 0; f < 256; f++) {
    t.x[f] = ttfDeltaRule(f, TTF_X_SHORT, TTF_X_SAME);
    t.y[f] = ttfDeltaRule(f, TTF_Y_SHORT, TTF_Y_SAME);
    t.bytes[f] = (uint8_t)(t.x[f].bytes + t.y[f].bytes);
  }
  return t;
}

constexpr ttfDeltaTablesDef TTF_DELTAS = ttfDeltaTables();

// One coordinate axis of every point: deltas summed across contours.  The
// caller has checked that the bytes are there up to end (ttfReadEndsAndFlags
// counts them), so the loop over every point of the font reads them without
// a bound check each; only the bytes past end that a reading for a shorter
// delta would touch are not read.  Each delta is picked from both readings
// of the next bytes by the rule's masks, not by a branch on the flag: flags
// follow no pattern a processor foresees.
const uint8_t *ttfReadDeltas(const uint8_t *p, const uint8_t *end, const uint8_t *flags, int total,
                             const ttfDeltaRuleDef *rules, int *out)
{
  int v = 0;
  for (int i = 0; i < total; i++) {
    const ttfDeltaRuleDef r = rules[flags[i]];
    int b0 = p < end ? p[0] : 0, b1 = end - p > 1 ? p[1] : 0;
    int word = (int16_t)(uint16_t)(b0 << 8 | b1);
    v += (((b0 ^ r.negate) - r.negate) & r.byteMask) | (word & r.wordMask);
    p += r.bytes;
    out[i] = v;
  }
  return p;
}

// The end points and the flags of a simple glyph after its contour count,
// into the reader's work arrays, and the instructions stepped over: the
// point total, and in *deltaBytes the bytes its coordinates take; 0 when
// anything runs past the glyph or breaks the "maxp" limits or the end-point
// order.  Both the sizing pass and the glyph reader read a glyph this way.
int ttfReadEndsAndFlags(ttfReaderDef *rd, ttfCursorDef *c, int nContours, int64_t *deltaBytes)
{
  if (nContours > rd->maxContours)
    return 0;
  int *ends = rd->ends.data();
  for (int i = 0; i < nContours; i++) {
    ends[i] = ttfGetU16(c);
    if (i > 0 && ends[i] <= ends[i - 1])
      return 0;
  }
  if (!c->ok)
    return 0;
  int total = ends[nContours - 1] + 1;
  if (total > rd->maxPoints)
    return 0;
  ttfSkip(c, ttfGetU16(c));  // instructions
  if (!c->ok)
    return 0;
  // The flags are most of a glyph's bytes: read in place, checked against
  // the glyph's end once per flag byte.
  uint8_t *flags = rd->flags.data();
  const uint8_t *p = c->data + c->pos, *end = c->data + c->size;
  int64_t bytes = 0;
  for (int i = 0; i < total;) {
    if (p == end)
      return 0;
    uint8_t f = *p++;
    flags[i++] = f;
    bytes += TTF_DELTAS.bytes[f];
    if (f & TTF_REPEAT) {
      if (p == end)
        return 0;
      int run = *p++;
      if (run > total - i)
        return 0;
      memset(flags + i, f, (size_t)run);
      i += run;
      bytes += (int64_t)run * TTF_DELTAS.bytes[f];
    }
  }
  c->pos = p - c->data;
  *deltaBytes = bytes;
  return total;
}

// Point a of the work arrays, then the midpoint toward b, which stays only
// when both are control points: the points kept.  The midpoint is written
// either way, so that whether it stays costs no branch; out has room for it.
int ttfKeepPoint(ttfPointDef *out, const uint8_t *flags, const int *xs, const int *ys, int a, int b)
{
  int aOn = flags[a] & TTF_ON_CURVE, bOn = flags[b] & TTF_ON_CURVE;
  int16_t ax = (int16_t)xs[a], ay = (int16_t)ys[a];
  int16_t bx = (int16_t)xs[b], by = (int16_t)ys[b];
  out[0] = ttfPointDef{ax, ay, (uint16_t)(aOn ? 1 : 0)};
  out[1] = ttfPointDef{(int16_t)((ax + bx) / 2), (int16_t)((ay + by) / 2), 1};
  return 1 + !(aOn | bOn);
}

// The contour of work points first to last, written at pts, which has room
// for two points per work point; the points kept: each work point and an
// on-curve point between every two control points in a row, the last and
// first included (a contour of one control point pairs it with itself).
int ttfMakeContour(ttfReaderDef *rd, ttfContourDef *out, ttfPointDef *pts, int first, int last)
{
  const uint8_t *flags = rd->flags.data();
  const int *xs = rd->xs.data(), *ys = rd->ys.data();
  int m = 0;
  for (int a = first; a < last; a++)
    m += ttfKeepPoint(pts + m, flags, xs, ys, a, a + 1);
  m += ttfKeepPoint(pts + m, flags, xs, ys, last, first);
  out->count = m;
  out->points = pts;
  return m;
}

// One simple glyph after its contour count, its contours and points taken
// from the font's block; 0 when anything runs past the glyph or breaks the
// "maxp" limits or the end-point order, or the block has no room (the
// glyph is then left without contours).
int ttfReadSimple(ttfReaderDef *rd, ttfCursorDef *c, int nContours, ttfGlyphDef *g)
{
  int64_t deltaBytes;
  int total = ttfReadEndsAndFlags(rd, c, nContours, &deltaBytes);
  const uint8_t *deltas = total > 0 ? ttfTake(c, deltaBytes) : NULL;
  if (!deltas)
    return 0;
  const uint8_t *flags = rd->flags.data();
  const int *ends = rd->ends.data();
  // A glyph keeps at most two points per point.
  if (nContours > rd->contoursLeft || 2 * (int64_t)total > rd->pointsLeft)
    return 0;
  const uint8_t *deltasEnd = deltas + deltaBytes;
  deltas = ttfReadDeltas(deltas, deltasEnd, flags, total, TTF_DELTAS.x, rd->xs.data());
  ttfReadDeltas(deltas, deltasEnd, flags, total, TTF_DELTAS.y, rd->ys.data());
  ttfContourDef *contours = rd->nextContour;
  int64_t kept = 0;
  for (int i = 0, first = 0; i < nContours; first = ends[i++] + 1)
    kept += ttfMakeContour(rd, &contours[i], rd->nextPoint + kept, first, ends[i]);
  rd->nextContour += nContours;
  rd->contoursLeft -= nContours;
  rd->nextPoint += kept;
  rd->pointsLeft -= kept;
  g->contours = contours;
  g->count = (int16_t)nContours;
  return 1;
}

// The contours of every simple glyph and its points before and after the
// midpoints are added, from each glyph's contour count and last end point
// alone, so that the glyph reader decodes each glyph once: the points
// counted (*points) are the fewest the glyphs keep, twice as many the most
// (every point followed by a midpoint).  A glyph whose count or last end
// point does not read, breaks a "maxp" limit, or claims more points than
// its bytes can hold flags for (a flag byte and a repeat count of 255 give
// at most 256 points) adds nothing: the load fails on it later.  So a
// small file cannot have the block sized for millions of points per glyph.
void ttfOutlineSizes(ttfReaderDef *rd, const ttfFontDef *font, int64_t *contours, int64_t *points)
{
  const uint8_t *glyf = rd->data + rd->tableOffset[TB_GLYF];
  *contours = *points = 0;
  for (int i = 0; i < font->glyphCount; i++) {
    uint32_t start = ttfLocaAt(rd, i), end = ttfLocaAt(rd, i + 1);
    ttfCursorDef c = ttfCursor(glyf + start, end - start);
    int nContours = ttfGetI16(&c);
    ttfSkip(&c, 8 + 2 * (int64_t)(nContours - 1));  // the box, the end points but the last
    int last = ttfGetU16(&c);
    if (!c.ok || nContours <= 0 || nContours > rd->maxContours || last >= rd->maxPoints ||
        last >= 128 * (c.size - c.pos))
      continue;
    *contours += nContours;
    *points += last + 1;
  }
}

int ttfReadGlyphs(ttfReaderDef *rd, ttfFontDef *font)
{
  const uint8_t *glyf = rd->data + rd->tableOffset[TB_GLYF];
  for (int i = 0; i < font->glyphCount; i++) {
    uint32_t start = ttfLocaAt(rd, i), end = ttfLocaAt(rd, i + 1);
    if (start == end)
      continue;
    ttfCursorDef c = ttfCursor(glyf + start, end - start);
    int nContours = ttfGetI16(&c);
    ttfSkip(&c, 8);  // the box
    if (!c.ok)
      return 0;
    if (nContours < 0) {
      if (!ttfSkipComposite(&c))
        return 0;
    } else if (nContours > 0 && !ttfReadSimple(rd, &c, nContours, &font->glyphs[i])) {
      return 0;
    }
  }
  return 1;
}

// The block of the glyph records, contours and points moved by delta bytes
// (memResize): every pointer into it follows.
void ttfOutlinesMoved(ttfFontDef *font, intptr_t delta)
{
  font->glyphs = (ttfGlyphDef *)((char *)font->glyphs + delta);
  for (int i = 0; i < font->glyphCount; i++) {
    ttfGlyphDef *g = &font->glyphs[i];
    if (g->count <= 0)
      continue;
    g->contours = (ttfContourDef *)((char *)g->contours + delta);
    for (int c = 0; c < g->count; c++)
      g->contours[c].points = (ttfPointDef *)((char *)g->contours[c].points + delta);
  }
}

// The glyph records, every glyph's contour records and every contour's
// points go into one block of the font: the glyph records first, then the
// contour records (they hold pointers), then the points in glyph order.  A
// font has thousands of these small arrays, and blocks of their own cost
// each a header and a tracked allocation, and together more fresh memory
// than the outlines themselves.  The block has room for the most points the
// glyphs may keep; the room past what they keep is never written, so never
// mapped.  A small block is cut to what they keep once they are read.  A
// large one starts its records on a 2 MB boundary inside a block memAlloc
// asks huge pages for: every fresh 4 KB page costs a fault, and the faults
// of a megabyte of outlines took longer than decoding them.  It is left
// uncut, since its end guard would then lie in a huge page of its own.
int ttfReadOutlines(ttfReaderDef *rd, ttfLoadedFontDef *loaded)
{
  ttfFontDef *font = &loaded->font;
  if (font->glyphCount == 0)
    return 1;
  rd->ends.resize(rd->maxContours);
  rd->flags.resize(rd->maxPoints);
  rd->xs.resize(rd->maxPoints);
  rd->ys.resize(rd->maxPoints);
  int64_t contours, points;
  ttfOutlineSizes(rd, font, &contours, &points);
  const int64_t glyphBytes = font->glyphCount * (int64_t)sizeof(ttfGlyphDef);
  const int64_t recordBytes = glyphBytes + contours * (int64_t)sizeof(ttfContourDef);
  const int64_t fewest = recordBytes + points * (int64_t)sizeof(ttfPointDef);
  const int64_t most = fewest + points * (int64_t)sizeof(ttfPointDef);
  const int huge = most >= TTF_HUGE_LEAST;
  const int64_t size = huge ? (most + TTF_HUGE_PAGE - 1) / TTF_HUGE_PAGE * TTF_HUGE_PAGE + TTF_HUGE_PAGE : most;
  char *block = (char *)memAlloc(size);
  if (!block)
    return 0;
  loaded->outlines = block;
  char *base = huge ? block + (-(uintptr_t)block & (uintptr_t)(TTF_HUGE_PAGE - 1)) : block;
  // Every byte of the records and of the fewest points is written next.
  memPopulate(base, fewest);
  font->glyphs = (ttfGlyphDef *)base;
  memset(font->glyphs, 0, (size_t)glyphBytes);
  rd->nextContour = (ttfContourDef *)(base + glyphBytes);
  rd->contoursLeft = contours;
  rd->nextPoint = (ttfPointDef *)(base + recordBytes);
  rd->pointsLeft = 2 * points;
  if (!ttfReadGlyphs(rd, font))
    return 0;
  if (!huge) {
    // Without the memory to cut it the block stays as it is.
    void *cut = memResize(block, fewest + (points - rd->pointsLeft) * (int64_t)sizeof(ttfPointDef));
    if (cut && cut != block) {
      loaded->outlines = cut;
      ttfOutlinesMoved(font, (char *)cut - block);
    }
  }
  return 1;
}

// The font's map: one segment of glyph ids by character code from 0, which
// takes the ids in hand (NULL only when memory ran out).
ttfCharMapDef *ttfNewCharMap(uint16_t *glyphs, int n)
{
  ttfCharMapDef *map = (ttfCharMapDef *)memCalloc(1, sizeof(ttfCharMapDef));
  ttfCharMapSegmentDef *seg = (ttfCharMapSegmentDef *)memCalloc(1, sizeof(ttfCharMapSegmentDef));
  if (!map || !seg || (n > 0 && !glyphs)) {
    geomFree(map);
    geomFree(seg);
    geomFree(glyphs);
    return NULL;
  }
  seg->first = 0;
  seg->last = (uint16_t)n;
  seg->glyphs = glyphs;
  map->count = 1;
  map->segments = seg;
  return map;
}

// The Macintosh Roman map at its subtable: format 0 gives its ids for codes
// 0..254, as the system has always read them.  Another format gives no map
// (*found stays 0).  0 when the ids run past the table or memory runs out.
int ttfReadMacMap(ttfCursorDef c, ttfFontDef *font, int *found)
{
  if (ttfGetU16(&c) != 0)
    return c.ok;
  int length = ttfGetU16(&c);
  ttfSkip(&c, 2);  // language
  int n = length < 255 ? length : 255;
  const uint8_t *ids = ttfTake(&c, n);
  if (!c.ok)
    return 0;
  uint16_t *glyphs = n > 0 ? (uint16_t *)memCalloc(n, sizeof(uint16_t)) : NULL;
  for (int k = 0; glyphs && k < n; k++)
    glyphs[k] = ids[k];
  font->charMap = ttfNewCharMap(glyphs, n);
  *found = 1;
  return font->charMap != NULL;
}

// A format-4 subtable (segments of Unicode BMP code points), bounded by its
// length within the table: the arrays of segCount entries each.
struct ttfSegmentMapDef {
  ttfCursorDef sub;       // the subtable
  int segCount;
  int64_t ends, starts, deltas, rangeOffsets;  // array offsets in sub
};

uint16_t ttfU16At(const ttfCursorDef *c, int64_t pos)
{
  return (uint16_t)(c->data[pos] << 8 | c->data[pos + 1]);
}

// The glyph of code point cp by the segments: the first segment ending at
// or after cp, when it starts at or before it; then idDelta added to cp, or
// to the id idRangeOffset points at (0 stays 0).  An id outside the glyphs
// maps to 0.  0 when idRangeOffset points outside the subtable.
int ttfSegmentGlyph(const ttfSegmentMapDef *m, uint32_t cp, const ttfFontDef *font, uint16_t *glyph)
{
  *glyph = 0;
  for (int i = 0; i < m->segCount; i++) {
    if (ttfU16At(&m->sub, m->ends + 2 * i) < cp)
      continue;
    uint16_t start = ttfU16At(&m->sub, m->starts + 2 * i);
    if (start > cp)
      return 1;
    uint16_t delta = ttfU16At(&m->sub, m->deltas + 2 * i);
    int64_t at = m->rangeOffsets + 2 * i;
    uint16_t rangeOffset = ttfU16At(&m->sub, at);
    uint32_t id = cp;
    if (rangeOffset != 0) {
      int64_t pos = at + rangeOffset + 2 * (int64_t)(cp - start);
      if (pos + 2 > m->sub.size)
        return 0;
      id = ttfU16At(&m->sub, pos);
    }
    if (id != 0)
      id = (id + delta) & 0xFFFF;
    *glyph = id < font->glyphCount ? (uint16_t)id : 0;
    return 1;
  }
  return 1;
}

// The Windows Unicode BMP map (format 4) at its subtable, looked up for the
// code point of each cp1252 byte: a map of 256 codes.  Another format gives
// no map (*found stays 0).  0 when its counts or offsets do not fit its
// length, or memory runs out.  A length past the table's end is cut to it
// (the 16-bit field of a large subtable overflows).
int ttfReadUnicodeMap(ttfCursorDef c, ttfFontDef *font, int *found)
{
  int64_t start = c.pos;
  if (ttfGetU16(&c) != 4)
    return c.ok;
  int64_t length = ttfGetU16(&c);
  ttfSkip(&c, 2);  // language
  int segCountX2 = ttfGetU16(&c);
  if (length > c.size - start)
    length = c.size - start;
  if (!c.ok || length < 16 || segCountX2 == 0 || segCountX2 % 2)
    return 0;
  ttfSegmentMapDef m = {};
  m.sub = ttfCursor(c.data + start, length);
  m.segCount = segCountX2 / 2;
  m.ends = 14;
  m.starts = m.ends + segCountX2 + 2;  // after reservedPad
  m.deltas = m.starts + segCountX2;
  m.rangeOffsets = m.deltas + segCountX2;
  if (m.rangeOffsets + segCountX2 > length)
    return 0;
  const int n = 256;
  uint16_t *glyphs = (uint16_t *)memCalloc(n, sizeof(uint16_t));
  for (int k = 0; glyphs && k < n; k++) {
    if (!ttfSegmentGlyph(&m, cp1252ToUnicode((unsigned char)k), font, &glyphs[k])) {
      geomFree(glyphs);
      return 0;
    }
  }
  font->charMap = ttfNewCharMap(glyphs, n);
  *found = 1;
  return font->charMap != NULL;
}

// The first Macintosh Roman record's map when it is of format 0; else the
// first Windows Unicode BMP record's when it is of format 4.  A font with
// neither has no map the system's text can use: *noMap is set and the
// result is 0.
int ttfReadCmap(ttfReaderDef *rd, ttfFontDef *font, int *noMap)
{
  ttfCursorDef c = ttfTable(rd, TB_CMAP);
  ttfSkip(&c, 2);
  int numTables = ttfGetU16(&c);
  if (4 + (int64_t)numTables * 8 > c.size)
    return 0;
  // Macintosh Roman (1, 0) first, as the system always read it; then
  // Windows Unicode BMP (3, 1).
  const struct {
    int platform, encoding;
    int (*read)(ttfCursorDef, ttfFontDef *, int *);
  } maps[] = {{1, 0, ttfReadMacMap}, {3, 1, ttfReadUnicodeMap}};
  for (const auto &want : maps) {
    c.pos = 4;
    for (int i = 0; i < numTables; i++) {
      int platform = ttfGetU16(&c);
      int encoding = ttfGetU16(&c);
      int64_t offset = ttfGetU32(&c);
      if (!c.ok)
        return 0;
      if (platform != want.platform || encoding != want.encoding)
        continue;
      if (offset > c.size)
        return 0;
      ttfCursorDef sub = c;
      sub.pos = offset;
      int found = 0;
      if (!want.read(sub, font, &found))
        return 0;
      if (found)
        return 1;
      break;
    }
  }
  *noMap = 1;
  return 0;
}

void ttfCharMapFree(ttfCharMapDef *map)
{
  if (!map)
    return;
  for (int i = 0; map->segments && i < map->count; i++)
    geomFree(map->segments[i].glyphs);
  geomFree(map->segments);
  geomFree(map);
}

// The glyph's contours, or NULL for a NULL font, an id outside the glyphs or
// a glyph without contours.
const ttfGlyphDef *ttfOutline(const ttfFontDef *font, int glyph)
{
  if (!font || glyph < 0 || glyph >= font->glyphCount || font->glyphs[glyph].count <= 0)
    return NULL;
  return &font->glyphs[glyph];
}

poly2dPointDef ttfQuadratic(const ttfPointDef &p0, const ttfPointDef &p1, const ttfPointDef &p2, float t)
{
  float u = 1.0f - t;
  float a = u * u, b = 2.0f * u * t, d = t * t;
  return poly2dPointDef{a * p0.x + b * p1.x + d * p2.x, a * p0.y + b * p1.y + d * p2.y};
}

}  // namespace

ttfFontDef *ttfFontFromBytes(const uint8_t *data, int64_t size, const char **why)
{
  if (why)
    *why = NULL;
  if (!data || size < 12)
    return NULL;
  ttfReaderDef rd = {};
  rd.data = data;
  rd.size = size;
  if (!ttfReadDirectory(&rd))
    return NULL;
  ttfLoadedFontDef *loaded = (ttfLoadedFontDef *)memCalloc(1, sizeof(ttfLoadedFontDef));
  if (!loaded)
    return NULL;
  ttfFontDef *font = &loaded->font;
  int noMap = 0;
  int ok = ttfReadHead(&rd, font) && ttfReadMaxp(&rd, font) && ttfReadName(&rd) && ttfReadLoca(&rd, font) &&
           ttfReadOutlines(&rd, loaded) && ttfReadHhea(&rd) && ttfReadHmtx(&rd, font) && ttfReadKern(&rd, font) &&
           ttfReadCmap(&rd, font, &noMap);
  if (!ok) {
    if (noMap && why)
      *why = TTF_NO_MAP_MESSAGE;
    ttfFontFree(font);
    return NULL;
  }
  return font;
}

ttfFontDef *ttfFontLoad(const char *path, const char **why)
{
  if (why)
    *why = NULL;
  FILE *f = path ? fileOpen(path, "rb") : NULL;
  if (!f)
    return NULL;
  long size = fileSize(f);
  if (size <= 0 || size > TTF_MAX_FILE_BYTES) {
    fclose(f);
    return NULL;
  }
  // The file mapped rather than copied: the reader visits most of a font's
  // bytes once, and copying them into fresh memory cost as much as decoding
  // them.  A file that cannot be mapped is read into memory as before.
  void *mapped = mmap(NULL, (size_t)size, PROT_READ, MAP_PRIVATE, fileno(f), 0);
  if (mapped != MAP_FAILED) {
    fclose(f);
    ttfFontDef *font = ttfFontFromBytes((const uint8_t *)mapped, size, why);
    munmap(mapped, (size_t)size);
    return font;
  }
  uint8_t *data = (uint8_t *)memAlloc(size);
  int ok = data && fread(data, 1, (size_t)size, f) == (size_t)size;
  fclose(f);
  ttfFontDef *font = ok ? ttfFontFromBytes(data, size, why) : NULL;
  geomFree(data);
  return font;
}

void ttfFontFree(ttfFontDef *font)
{
  if (!font)
    return;
  // Every font is made by ttfFontFromBytes, as the first field of its
  // loaded record.
  ttfLoadedFontDef *loaded = (ttfLoadedFontDef *)font;
  geomFree(loaded->outlines);
  ttfCharMapFree(font->charMap);
  if (font->kerning)
    geomFree(font->kerning->pairs);
  geomFree(font->kerning);
  geomFree(font);
}

uint16_t ttfCharToGlyph(const ttfFontDef *font, char c)
{
  if (!font || !font->charMap || font->charMap->count < 1)
    return 0;
  const ttfCharMapSegmentDef *seg = &font->charMap->segments[0];
  unsigned code = (unsigned char)c;
  return code < seg->last ? seg->glyphs[code] : 0;
}

float ttfGlyphAdvance(const ttfFontDef *font, int glyph)
{
  if (!font || glyph < 0 || glyph >= font->glyphCount)
    return 0.0f;
  return (float)font->glyphs[glyph].advance;
}

poly2dSetDef *ttfGlyphToPolys(const ttfFontDef *font, int glyph, int steps)
{
  const ttfGlyphDef *g = ttfOutline(font, glyph);
  if (!g || steps < 1)
    return NULL;
  poly2dSetDef *set = (poly2dSetDef *)memCalloc(1, sizeof(poly2dSetDef));
  if (!set)
    return NULL;
  set->polygons = (poly2dDef *)memCalloc(g->count, sizeof(poly2dDef));
  if (!set->polygons) {
    geomFree(set);
    return NULL;
  }
  set->count = g->count;
  for (int c = 0; c < g->count; c++) {
    const ttfContourDef *ct = &g->contours[c];
    int n = ct->count;
    const ttfPointDef *p = ct->points;
    auto at = [&](int k) -> const ttfPointDef & { return p[((k % n) + n) % n]; };
    int64_t total = 0;
    for (int k = 0; k < n; k++)
      total += (!at(k).onCurve || !at(k + 1).onCurve) ? steps : 1;
    // A polygon counts its points in an int.
    poly2dPointDef *out = total <= INT32_MAX ? (poly2dPointDef *)memCalloc(total, sizeof(poly2dPointDef)) : NULL;
    if (!out) {
      poly2dSetFree(set);
      return NULL;
    }
    int m = 0;
    for (int k = 0; k < n; k++) {
      if (!at(k).onCurve) {
        for (int s = 0; s < steps; s++)
          out[m++] = ttfQuadratic(at(k - 1), at(k), at(k + 1), 0.5f + (float)s / (float)(2 * steps));
      } else if (!at(k + 1).onCurve) {
        for (int s = 0; s < steps; s++)
          out[m++] = ttfQuadratic(at(k), at(k + 1), at(k + 2), (float)s / (float)(2 * steps));
      } else {
        out[m++] = poly2dPointDef{(float)at(k).x, (float)at(k).y};
      }
    }
    set->polygons[c].count = m;
    set->polygons[c].points = out;
  }
  return set;
}

shape2dDef *ttfGlyphToShape(const ttfFontDef *font, int glyph)
{
  const ttfGlyphDef *g = ttfOutline(font, glyph);
  if (!g)
    return NULL;
  shape2dDef *shape = shape2dNew();
  if (!shape)
    return NULL;
  for (int c = 0; c < g->count; c++) {
    const ttfContourDef *ct = &g->contours[c];
    curve2dDef *curve = curve2dNew(ct->count);
    if (!curve) {
      shape2dFree(shape);
      return NULL;
    }
    curve->closed = 1;
    curve->clockwise = 0;
    for (int k = 0; k < ct->count; k++) {
      curve2dPointDef *q = &curve->points[k];
      q->x = (float)ct->points[k].x;
      q->y = (float)ct->points[k].y;
      q->onCurve = ct->points[k].onCurve ? 1 : 0;
      q->selected = 1;
    }
    curve2dUpdateBounds(curve);
    if (shape2dAddCurve(shape, curve) != 0) {
      curve2dFree(curve);
      shape2dFree(shape);
      return NULL;
    }
  }
  return shape2dBoundsFromCurves(shape);
}

shapeSetDef *ttfTextToShapes(const ttfFontDef *font, const char *text, float scale)
{
  if (!font || !text || !*text)
    return NULL;
  shapeSetDef *set = shapeSetNew();
  if (!set)
    return NULL;
  const char *p = text;
  float pen = 0.0f;
  uint16_t previous = 0;
  // Characters before the first outline neither add a shape nor move the pen.
  for (; *p; p++) {
    uint16_t g = ttfCharToGlyph(font, *p);
    shape2dDef *s = ttfGlyphToShape(font, g);
    if (s) {
      shapeSetAdd(set, s);
      pen = ttfGlyphAdvance(font, g);
      previous = g;
      p++;
      break;
    }
  }
  for (; *p; p++) {
    uint16_t g = ttfCharToGlyph(font, *p);
    if (previous != 0 && font->kerning) {
      for (int i = 0; i < font->kerning->count; i++) {
        const ttfKernPairDef *k = &font->kerning->pairs[i];
        if (k->left == previous && k->right == g) {
          pen += k->value;
          break;
        }
      }
    }
    shape2dDef *s = ttfGlyphToShape(font, g);
    if (s)
      shapeSetAdd(set, shape2dMove(s, pen, 0.0f));
    pen += ttfGlyphAdvance(font, g);
    previous = g;
  }
  for (int i = 0; i < set->count; i++)
    shape2dScale(set->shapes[i], scale, scale);
  return set;
}
