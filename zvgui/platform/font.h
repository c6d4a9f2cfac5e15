// Baked 1-bit fonts: the two faces of setFont ("Courier New", "Arial") in the
// five heights it asks for, four styles each, for the cp1252 characters
// 32..255.  The glyph tables live in fontdata.cpp, written by tools/fontbake,
// so drawing text needs no font files and looks the same on every machine.
//
// A text position is (x, y) with x the left edge of the first character and
// y the bottom of the text cell: the cell covers rows y - cellHeight .. y - 1
// and the baseline lies between rows y - descent - 1 and y - descent.
// Characters below 32 draw nothing and advance 0, so a string with a stray
// control character measures as the text around it.  The codes cp1252 leaves
// undefined (127, 0x81, 0x8D, 0x8F, 0x90, 0x9D) draw the font's box glyph.
// The functions below take a NULL font as the default font.
#pragma once

#include <stdint.h>

// One glyph.  Its bitmap starts at byte `offset` of the font's `bits`; the
// width * height pixels follow row by row, top row first, most significant
// bit first, with no padding between rows (the glyph ends on a byte).
struct fontGlyphDef {
  uint32_t offset;  // byte offset of the bitmap in fontDef.bits
  uint8_t advance;  // pen movement in pixels
  int8_t left;      // bitmap's left column relative to the pen (italics go below 0)
  int8_t top;       // rows of the bitmap above the baseline
  uint8_t width;    // bitmap columns, 0 for a blank glyph
  uint8_t height;   // bitmap rows, 0 for a blank glyph
};

#define FONT_FIRST_CHAR 32
#define FONT_GLYPHS 224  // characters 32..255

// Style bits of setFont.
#define FONT_BOLD 1
#define FONT_ITALIC 2

// The five cell heights, by setFont's size code.
#define FONT_SIZES 5
#define FONT_FACES 2
#define FONT_STYLES 4
#define FONT_COUNT (FONT_FACES * FONT_SIZES * FONT_STYLES)

// One baked font.  Fields are fixed at bake time; the records are constant.
struct fontDef {
  const char *name;        // "Courier New" or "Arial", the face it stands for
  int8_t face;             // 0 Courier New (fixed pitch), 1 Arial (variable pitch)
  int8_t style;            // FONT_BOLD | FONT_ITALIC
  int16_t cellHeight;      // ascent + descent: the height setFont asked for
  int16_t ascent;          // cell rows above the baseline
  int16_t descent;         // cell rows below the baseline
  int16_t charWidth;       // advance of "X"
  const fontGlyphDef *glyphs;  // FONT_GLYPHS entries, character c at c - FONT_FIRST_CHAR
  const uint8_t *bits;     // the bitmaps of all fonts, shared
};

// A rectangle of framebuffer pixels: x0 <= x < x1, y0 <= y < y1.
struct fontClipDef {
  int x0, y0, x1, y1;
};

// setFont's mapping: size 1 gives a 13-pixel cell, 2 gives 20, 3 gives 12,
// 4 gives 22, anything else 15; face 1 is Arial, anything else Courier New;
// style bit 0 bold, bit 1 italic.  Never NULL.  fontSelect(0, 0, 0) is the
// default font of a new window: Courier New, cell 15, every advance 7.
const fontDef *fontSelect(int size, int face, int style);
const fontDef *fontDefault();

// Advance of one cp1252 character (0..255; other values are taken modulo
// 256, so a signed char works); 0 below 32.
int fontCharAdvance(const fontDef *f, int ch);

// Width of the string: the sum of its advances (stringExtent's width),
// INT_MAX at most; NULL gives 0.  Italic overhang is not counted, so the
// last glyph may reach a pixel or two past the width.
int fontTextWidth(const fontDef *f, const char *s);

// Height of any text in the font (stringExtent's height).
int fontCellHeight(const fontDef *f);

// Draws s with its cell's bottom-left corner at (x, yBottom) into a
// framebuffer of width x height pixels whose rows are `stride` pixels apart,
// setting the glyphs' pixels to rgb and leaving the rest (transparent
// background).  Only pixels inside both the clip and the framebuffer are
// written, for any x and yBottom; a NULL clip means the whole framebuffer.
void fontDrawText(uint32_t *pixels, int width, int height, int stride, const fontClipDef *clip,
                  const fontDef *f, const char *s, int x, int yBottom, uint32_t rgb);

// The baked tables (fontdata.cpp), ordered face, then size (cells 12, 13,
// 15, 20, 22), then style: index = (face * FONT_SIZES + size) * FONT_STYLES + style.
extern const fontDef fontTable[FONT_COUNT];
extern const uint32_t fontBitsSize;  // bytes behind fontDef.bits
