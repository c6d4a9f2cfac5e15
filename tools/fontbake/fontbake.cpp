// fontbake: writes zvgui/platform/fontdata.cpp, the 1-bit glyph tables of the
// platform layer's text, from the Liberation Mono and Liberation Sans fonts
// (metric twins of Courier New and Arial) through FreeType's hinted
// monochrome rasteriser, with FreeType's own auto-hinter (the fonts' bytecode
// hints squeeze the advances of small Liberation Sans sizes until glyphs
// touch; the auto-hinter keeps spacing even).
//
//   fontbake <folder of the Liberation .ttf files> <output .cpp>
//
// A font is asked for by its cell height, as a positive LOGFONT height is:
// the em size is the cell height scaled by unitsPerEm / (winAscent +
// winDescent), rounded to whole pixels (the fonts' heads ask for integer
// ppem); the cell's ascent is the cell height shared in the ratio winAscent :
// winDescent, so ascent + descent is exactly the height asked for.  The
// 15-pixel Courier New is the window default, 7 pixels wide: it is squeezed
// horizontally to the em width that makes "X" advance 7.  Courier New is
// fixed pitch: every advance of a Courier New font is that of its "X".
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

namespace {

const int firstChar = 32, glyphCount = 224;
const int cellHeights[5] = {12, 13, 15, 20, 22};  // ORDER FONT SIZE
const char *faceFiles[2] = {"LiberationMono", "LiberationSans"};
const char *faceNames[2] = {"Courier New", "Arial"};
const char *styleFiles[4] = {"Regular", "Bold", "Italic", "BoldItalic"};  // ORDER FONT STYLE
const int defaultCell = 15, defaultAdvance = 7;

// cp1252 0x80..0x9F; 0 where the code page leaves the code undefined.
const uint16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t unicodeOf(int c)
{
  if (c >= 0x80 && c <= 0x9F)
    return cp1252High[c - 0x80];
  if (c == 0x7F)
    return 0;
  return (uint32_t)c;
}

struct glyph {
  uint32_t offset;
  int advance, left, top, width, height;
  bool operator==(const glyph &o) const
  {
    return offset == o.offset && advance == o.advance && left == o.left && top == o.top &&
           width == o.width && height == o.height;
  }
};

struct font {
  int face, style, cell, ascent, descent, charWidth, xppem, yppem;
  std::vector<glyph> glyphs;
};

std::vector<uint8_t> bits;
std::map<std::vector<uint8_t>, uint32_t> bitmapAt;  // identical bitmaps are stored once

int roundDiv(long a, long b) { return (int)((2 * a + b) / (2 * b)); }

void fail(const char *what, const char *detail)
{
  fprintf(stderr, "fontbake: %s: %s\n", what, detail);
  exit(1);
}

// Stores the set pixels of the rendered bitmap, trimmed to their bounding
// box, and fills the glyph's box and offset.
void storeBitmap(const FT_GlyphSlot slot, glyph *g)
{
  const FT_Bitmap &bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO)
    fail("rendering", "not a monochrome bitmap");
  auto on = [&](int x, int y) { return (bm.buffer[y * bm.pitch + (x >> 3)] >> (7 - (x & 7))) & 1; };
  int x0 = (int)bm.width, x1 = -1, y0 = (int)bm.rows, y1 = -1;
  for (int y = 0; y < (int)bm.rows; y++)
    for (int x = 0; x < (int)bm.width; x++)
      if (on(x, y)) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
  g->offset = 0;
  if (x1 < 0) {
    g->left = g->top = g->width = g->height = 0;
    return;
  }
  g->left = slot->bitmap_left + x0;
  g->top = slot->bitmap_top - y0;
  g->width = x1 - x0 + 1;
  g->height = y1 - y0 + 1;
  std::vector<uint8_t> packed((g->width * g->height + 7) / 8, 0);
  int n = 0;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++, n++)
      if (on(x, y))
        packed[n >> 3] |= (uint8_t)(0x80 >> (n & 7));
  auto it = bitmapAt.find(packed);
  if (it != bitmapAt.end()) {
    g->offset = it->second;
    return;
  }
  g->offset = (uint32_t)bits.size();
  bitmapAt[packed] = g->offset;
  bits.insert(bits.end(), packed.begin(), packed.end());
}

font bake(FT_Library lib, const char *dir, int face, int size, int style)
{
  std::string path = std::string(dir) + "/" + faceFiles[face] + "-" + styleFiles[style] + ".ttf";
  FT_Face ft;
  if (FT_New_Face(lib, path.c_str(), 0, &ft))
    fail("cannot open", path.c_str());
  const TT_OS2 *os2 = (const TT_OS2 *)FT_Get_Sfnt_Table(ft, FT_SFNT_OS2);
  if (!os2)
    fail("no OS/2 table", path.c_str());
  long upem = ft->units_per_EM, winA = os2->usWinAscent, winD = os2->usWinDescent;

  font f;
  f.face = face;
  f.style = style;
  f.cell = cellHeights[size];
  f.yppem = roundDiv(f.cell * upem, winA + winD);
  f.ascent = roundDiv(f.cell * winA, winA + winD);
  f.descent = f.cell - f.ascent;
  f.xppem = f.yppem;
  bool fixed7 = face == 0 && f.cell == defaultCell;
  if (fixed7) {
    if (FT_Load_Char(ft, 'X', FT_LOAD_NO_SCALE))
      fail("cannot load X", path.c_str());
    f.xppem = roundDiv(defaultAdvance * upem, ft->glyph->advance.x);
  }
  if (FT_Set_Pixel_Sizes(ft, f.xppem, f.yppem))
    fail("cannot set size", path.c_str());

  int minTop = 1000, maxTop = -1000, maxBelow = -1000;
  for (int c = firstChar; c < firstChar + glyphCount; c++) {
    uint32_t u = unicodeOf(c);
    FT_UInt index = u ? FT_Get_Char_Index(ft, u) : 0;
    if (u && !index)
      fprintf(stderr, "fontbake: %s has no glyph for U+%04X\n", path.c_str(), u);
    if (FT_Load_Glyph(ft, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP | FT_LOAD_FORCE_AUTOHINT) ||
        FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO))
      fail("cannot render", path.c_str());
    glyph g;
    storeBitmap(ft->glyph, &g);
    g.advance = (int)((ft->glyph->advance.x + 32) >> 6);
    if (g.height) {
      if (g.top > maxTop) maxTop = g.top;
      if (g.top < minTop) minTop = g.top;
      if (g.height - g.top > maxBelow) maxBelow = g.height - g.top;
    }
    if (g.advance > 255 || g.left < -128 || g.left > 127 || g.top < -128 || g.top > 127 ||
        g.width > 255 || g.height > 255)
      fail("glyph out of the table's ranges", path.c_str());
    f.glyphs.push_back(g);
  }
  f.charWidth = f.glyphs['X' - firstChar].advance;
  if (fixed7 && f.charWidth != defaultAdvance)
    fail("the default font's X does not advance 7", path.c_str());
  if (face == 0)
    for (glyph &g : f.glyphs)
      g.advance = f.charWidth;
  fprintf(stderr, "%-28s cell %2d ppem %2dx%2d ascent %2d descent %d charWidth %2d ink rows %d..%d\n",
          (std::string(faceFiles[face]) + "-" + styleFiles[style]).c_str(), f.cell, f.xppem, f.yppem,
          f.ascent, f.descent, f.charWidth, maxTop, -maxBelow);
  FT_Done_Face(ft);
  return f;
}

void writeSource(FILE *out, const std::vector<font> &fonts)
{
  fprintf(out,
          "// Generated by tools/fontbake from the Liberation Mono and Liberation Sans fonts\n"
          "// (Debian fonts-liberation; licence in its copyright file).  Do not edit: re-run\n"
          "// the tool as its README says.\n"
          "#include \"font.h\"\n\n");
  fprintf(out, "// Glyph bitmaps of all fonts, %zu bytes.\n", bits.size());
  fprintf(out, "static const uint8_t fontBits[] = {\n");
  std::string line;
  for (size_t i = 0; i < bits.size(); i++) {
    line += std::to_string(bits[i]) + ",";
    if (line.size() > 96 || i + 1 == bits.size()) {
      fprintf(out, "%s\n", line.c_str());
      line.clear();
    }
  }
  fprintf(out, "};\nconst uint32_t fontBitsSize = sizeof fontBits;\n\n");
  fprintf(out, "// {offset, advance, left, top, width, height} of characters %d..%d per font.\n",
          firstChar, firstChar + glyphCount - 1);
  // Fonts baked at the same em size share one table.
  std::vector<size_t> tableOf(fonts.size());
  std::vector<size_t> unique;
  for (size_t i = 0; i < fonts.size(); i++) {
    tableOf[i] = unique.size();
    for (size_t k = 0; k < unique.size(); k++)
      if (fonts[unique[k]].glyphs == fonts[i].glyphs)
        tableOf[i] = k;
    if (tableOf[i] == unique.size())
      unique.push_back(i);
  }
  fprintf(out, "static const fontGlyphDef fontGlyphs[%zu][FONT_GLYPHS] = {\n", unique.size());
  for (size_t k : unique) {
    const font &f = fonts[k];
    fprintf(out, "{ // %s %d %s\n", faceNames[f.face], f.cell, styleFiles[f.style]);
    line.clear();
    for (size_t i = 0; i < f.glyphs.size(); i++) {
      const glyph &g = f.glyphs[i];
      char buf[64];
      snprintf(buf, sizeof buf, "{%u,%d,%d,%d,%d,%d},", g.offset, g.advance, g.left, g.top, g.width,
               g.height);
      line += buf;
      if (line.size() > 90 || i + 1 == f.glyphs.size()) {
        fprintf(out, "%s\n", line.c_str());
        line.clear();
      }
    }
    fprintf(out, "},\n");
  }
  fprintf(out, "};\n\n");
  fprintf(out, "// ORDER FONT: face, then cell height (12, 13, 15, 20, 22), then style.\n");
  fprintf(out, "const fontDef fontTable[FONT_COUNT] = {\n");
  for (size_t i = 0; i < fonts.size(); i++) {
    const font &f = fonts[i];
    fprintf(out, "{\"%s\", %d, %d, %d, %d, %d, %d, fontGlyphs[%zu], fontBits},  // ppem %dx%d\n",
            faceNames[f.face], f.face, f.style, f.cell, f.ascent, f.descent, f.charWidth, tableOf[i], f.xppem,
            f.yppem);
  }
  fprintf(out, "};\n");
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc != 3) {
    fprintf(stderr, "usage: fontbake <folder of the Liberation .ttf files> <output .cpp>\n");
    return 2;
  }
  FT_Library lib;
  if (FT_Init_FreeType(&lib))
    fail("FreeType", "cannot initialise");

  std::vector<font> fonts;
  for (int face = 0; face < 2; face++)
    for (int size = 0; size < 5; size++)
      for (int style = 0; style < 4; style++)
        fonts.push_back(bake(lib, argv[1], face, size, style));
  FT_Done_FreeType(lib);

  std::string tmp = std::string(argv[2]) + ".tmp";
  FILE *out = fopen(tmp.c_str(), "w");
  if (!out)
    fail("cannot write", tmp.c_str());
  writeSource(out, fonts);
  if (fclose(out) != 0 || rename(tmp.c_str(), argv[2]) != 0)
    fail("cannot write", argv[2]);
  fprintf(stderr, "fontbake: %zu bitmap bytes written to %s\n", bits.size(), argv[2]);
  return 0;
}
