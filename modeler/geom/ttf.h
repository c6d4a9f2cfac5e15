// TrueType fonts: the reader of `.ttf` files (big-endian sfnt tables) and the
// outlines it gives, flattened for previews or kept as quadratic 2D curves,
// and the layout of a line of text into one 2D shape per character.  Only
// what text outlines need is read: "glyf" outlines (simple glyphs; composite
// glyphs are read past and left without outline), "hmtx" advances, one
// "cmap" map and the first horizontal format-0 "kern" subtable.  Coordinates
// stay in font units (y up); callers scale them.
//
// The map: the Macintosh Roman format-0 one when the font has it, read as
// the system always read it (the byte is the Macintosh code); else the
// Windows Unicode BMP format-4 one (platform 3, encoding 1), looked up at
// load for the code point of each cp1252 byte, the system's characters.  A
// font with neither is refused.
//
// A font file is outside input: every count, offset and length is checked
// against the file and the table it lies in; any violation makes
// ttfFontLoad give NULL with nothing left allocated.
//
//   offset table   sfnt version (4), numTables (u16), 3 x u16 ignored,
//                  numTables x {tag (4), checksum, offset, length (u32)}
//   "head"         magic 0x5F0F3CF5 at 12, macStyle at 44 (bit 0 bold,
//                  bit 1 italic), indexToLocFormat at 50 (0 short)
//   "maxp"         version (4), numGlyphs, maxPoints, maxContours (u16)
//   "loca"         numGlyphs + 1 offsets into "glyf", ascending: u16 x 2
//                  (short) or u32 (long)
//   "hhea"         numberOfHMetrics (u16) at 34
//   "hmtx"         numberOfHMetrics x {advance (u16), lsb (i16)}
//   "glyf"         per glyph: numberOfContours (i16), box (4 x i16), then
//                  endPts, instructions, flags, x deltas, y deltas; or
//                  component records when numberOfContours < 0
//   "cmap"         version, numTables, {platform, encoding, offset (u32)};
//                  format 0: format, length, language, 256 x u8 glyph id;
//                  format 4: format, length, language, segCountX2, 3 x u16,
//                  endCode[], pad, startCode[], idDelta[], idRangeOffset[]
//                  (u16 each, segCount entries), glyphIdArray
//   "kern"         version, nTables, subtables {version, length, coverage}
#pragma once

#include <stdint.h>

#include "poly2d.h"
#include "shape2d.h"

struct ttfPointDef {
  int16_t x, y;       // font units, absolute
  uint16_t onCurve;   // 1 on the outline, 0 a quadratic control point
};

struct ttfContourDef {
  int count;             // number of points, implied midpoints included
  ttfPointDef *points;   // the font's (see ttfGlyphDef); no two control points
                         // follow each other (the last point followed by the
                         // first included)
};

struct ttfGlyphDef {
  uint16_t advance;          // advance width in font units ("hmtx")
  int16_t count;             // number of contours; 0 for empty and composite glyphs
  ttfContourDef *contours;   // array of count contours; NULL when 0.  Every
                             // glyph's contours and every contour's points lie
                             // with the glyph records in one block the font
                             // owns (ttfFontFree)
};

struct ttfCharMapSegmentDef {
  uint16_t first;      // first code, always 0
  uint16_t last;       // number of codes mapped (codes first .. last - 1):
                       // up to 255 from a Macintosh map, 256 from a Unicode one
  uint16_t *glyphs;    // owned: glyph id per code (a cp1252 byte from a
                       // Unicode map; ids outside the glyphs there are 0)
};

struct ttfCharMapDef {
  uint16_t count;                   // number of segments, always 1
  ttfCharMapSegmentDef *segments;   // owned
};

struct ttfKernPairDef {
  uint16_t left, right;   // glyph ids
  int16_t value;          // font units added to the pen between them
};

struct ttfKernTableDef {
  uint16_t count;          // number of pairs
  ttfKernPairDef *pairs;   // owned; NULL when count is 0
};

struct ttfFontDef {
  uint16_t glyphCount;        // "maxp" numGlyphs
  uint8_t bold;               // bit 0 of "head" macStyle
  uint8_t italic;             // bit 1 of "head" macStyle
  uint8_t fixed;              // never set by the reader: 0
  ttfGlyphDef *glyphs;        // owned, glyphCount entries indexed by glyph id;
                              // NULL when 0
  ttfCharMapDef *charMap;     // owned; never NULL in a font the reader made
  ttfKernTableDef *kerning;   // owned; NULL without a usable "kern" subtable
};

// The font in the file at path, or NULL when the file cannot be read, a
// required table ("head", "maxp", "name", "loca", "hhea", "hmtx", "glyf",
// "cmap") is missing, the "head" magic is wrong, any count, offset or length
// does not fit the file or its table (a glyph whose contour or point count
// exceeds "maxp" included), or "cmap" has neither map the reader takes.
// why, when not NULL, is set to a sentence for the user when the font was
// refused for a reason other than damage (no usable map), else to NULL; it
// is a constant.  Free with ttfFontFree.
ttfFontDef *ttfFontLoad(const char *path, const char **why = NULL);
// The same from bytes in memory (the file's whole contents).
ttfFontDef *ttfFontFromBytes(const uint8_t *data, int64_t size, const char **why = NULL);
// Frees the block of the glyphs, their contours and points, the map, the
// kerning and the record; NULL is ignored.  Only fonts the reader made.
void ttfFontFree(ttfFontDef *font);

// The map's glyph id for the byte taken as an unsigned code; 0 for a NULL
// font, a font without map, or a code at or beyond the map's entry count.
uint16_t ttfCharToGlyph(const ttfFontDef *font, char c);
// Advance width in font units; 0 for a NULL font or an id outside the glyphs.
float ttfGlyphAdvance(const ttfFontDef *font, int glyph);
// The glyph flattened, one polygon per contour: every quadratic arc gives
// 2 x steps points from its start up to, not including, its end.  NULL for a
// NULL font, an id outside the glyphs, a glyph without contours or steps < 1,
// and when a contour's points would not fit an int or memory.  Free with
// poly2dSetFree.
poly2dSetDef *ttfGlyphToPolys(const ttfFontDef *font, int glyph, int steps);
// The glyph as a shape: one closed curve per contour whose points are the
// contour's (control points the single handles of quadratic spans), every
// point shown, added with shape2dAddCurve.  NULL as ttfGlyphToPolys.
shape2dDef *ttfGlyphToShape(const ttfFontDef *font, int glyph);

// One shape per character with an outline, in text order, laid along the x
// axis from x = 0 (leading characters without outline dropped) by the
// advances and the kerning pairs, then scaled by scale about the origin
// (baseline y = 0).  NULL for a NULL font or text or an empty text; an empty
// set when no character has an outline.  The caller owns the set.
shapeSetDef *ttfTextToShapes(const ttfFontDef *font, const char *text, float scale);
