#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "font.h"
#include "testkit.h"

namespace {

const uint32_t fontWhite = 0xFFFFFF, ink = 0x123456, guard = 0xDEADBEEF;

// A framebuffer with a guard frame around it, so that a write outside the
// width x height area shows up as a changed guard pixel.
struct frame {
  int width, height, margin, stride;
  std::vector<uint32_t> store;
  frame(int w, int h, int m = 40)
      : width(w), height(h), margin(m), stride(w + 2 * m), store((size_t)(w + 2 * m) * (h + 2 * m), guard)
  {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        at(x, y) = fontWhite;
  }
  uint32_t &at(int x, int y) { return store[(size_t)(y + margin) * stride + x + margin]; }
  uint32_t *pixels() { return &at(0, 0); }
  void draw(const fontClipDef *clip, const fontDef *f, const char *s, int x, int y, uint32_t rgb = ink)
  {
    fontDrawText(pixels(), width, height, stride, clip, f, s, x, y, rgb);
  }
  bool guardIntact() const
  {
    for (int y = 0; y < height + 2 * margin; y++)
      for (int x = 0; x < stride; x++) {
        bool inside = x >= margin && x < margin + width && y >= margin && y < margin + height;
        if (!inside && store[(size_t)y * stride + x] != guard)
          return false;
      }
    return true;
  }
  int inkCount()
  {
    int n = 0;
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++)
        n += at(x, y) != fontWhite;
    return n;
  }
  // The drawing area, rows top first.
  std::vector<uint32_t> image()
  {
    std::vector<uint32_t> out;
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++)
        out.push_back(at(x, y));
    return out;
  }
};

// The ink of one string drawn alone, as a set of rows of pixels.
std::vector<uint32_t> render(const fontDef *f, const char *s)
{
  frame fr(200, 40);
  fr.draw(nullptr, f, s, 10, 30);
  return std::vector<uint32_t>(fr.store.begin(), fr.store.end());
}

TEST(Font, DefaultFontIsSevenByFifteen)
{
  const fontDef *f = fontDefault();
  ASSERT_EQ(fontSelect(0, 0, 0), f);
  EXPECT_STREQ("Courier New", f->name);
  EXPECT_EQ(15, fontCellHeight(f));
  EXPECT_EQ(15, f->ascent + f->descent);
  EXPECT_EQ(11, f->ascent);
  EXPECT_EQ(7, f->charWidth);
  // charWidth is the width of "X" and lineHeight its height plus 3.
  EXPECT_EQ(7, fontTextWidth(f, "X"));
  EXPECT_EQ(18, fontCellHeight(f) + 3);
  // Every style of the 15-pixel Courier New keeps the 7-pixel pitch.
  for (int style = 0; style < 4; style++)
    for (int c = FONT_FIRST_CHAR; c < 256; c++)
      ASSERT_EQ(7, fontCharAdvance(fontSelect(0, 0, style), c)) << "style " << style << " char " << c;
}

TEST(Font, SizeFaceAndStyleCodes)
{
  struct {
    int size, cell;
  } sizes[] = {{1, 13}, {2, 20}, {3, 12}, {4, 22}, {0, 15}, {5, 15}, {-1, 15}, {1000, 15}};
  for (auto &c : sizes)
    for (int face : {0, 1})
      for (int style = 0; style < 4; style++) {
        const fontDef *f = fontSelect(c.size, face, style);
        EXPECT_EQ(c.cell, fontCellHeight(f)) << "size " << c.size;
        EXPECT_EQ(c.cell, f->ascent + f->descent);
        EXPECT_GT(f->descent, 0);
        EXPECT_EQ(face, f->face);
        EXPECT_EQ(style, f->style);
        EXPECT_STREQ(face ? "Arial" : "Courier New", f->name);
      }
  // Any face but 1 is Courier New; style bits above the two are ignored.
  EXPECT_EQ(fontSelect(2, 0, 1), fontSelect(2, 7, 1));
  EXPECT_EQ(fontSelect(2, 0, 1), fontSelect(2, -1, 1));
  EXPECT_EQ(fontSelect(2, 1, 3), fontSelect(2, 1, 7));
}

TEST(Font, StylesDrawDifferentlyAndArialIsProportional)
{
  for (int size = 0; size <= 4; size++)
    for (int face : {0, 1}) {
      std::vector<uint32_t> img[4];
      for (int style = 0; style < 4; style++)
        img[style] = render(fontSelect(size, face, style), "Hamburg");
      EXPECT_NE(img[0], img[FONT_BOLD]) << "size " << size << " face " << face;
      EXPECT_NE(img[0], img[FONT_ITALIC]) << "size " << size << " face " << face;
      EXPECT_NE(img[FONT_BOLD], img[FONT_BOLD | FONT_ITALIC]) << "size " << size << " face " << face;
      for (int style = 0; style < 4; style++) {
        const fontDef *f = fontSelect(size, face, style);
        int i = fontCharAdvance(f, 'i'), w = fontCharAdvance(f, 'W');
        if (face == 1)
          EXPECT_LT(i, w) << "size " << size << " style " << style;
        else
          EXPECT_EQ(i, w) << "size " << size << " style " << style;
        EXPECT_EQ(fontTextWidth(f, "iW"), i + w);
      }
    }
}

// Control characters neither draw nor advance; every byte value is a
// character (a cp1252 string is unsigned), the undefined ones draw a box.
TEST(Font, ControlAndHighCharacters)
{
  const fontDef *f = fontSelect(0, 1, 0);
  EXPECT_EQ(fontTextWidth(f, "ab"), fontTextWidth(f, "a\tb\n\x01"));
  EXPECT_EQ(render(f, "ab"), render(f, "\ta\r\nb\x1f"));
  EXPECT_EQ(0, fontTextWidth(f, ""));
  EXPECT_EQ(0, fontTextWidth(f, nullptr));
  EXPECT_GT(fontCharAdvance(f, 0x80), 0);  // euro sign
  EXPECT_EQ(fontCharAdvance(f, 0xE9), fontCharAdvance(f, -23));
  frame fr(40, 20);
  fr.draw(nullptr, f, "\x81", 5, 18);
  EXPECT_GT(fr.inkCount(), 0);
}

// The tables the baker wrote: every bitmap inside the shared array, glyph
// boxes inside the reach of a cell.
TEST(Font, TablesAreWellFormed)
{
  for (int i = 0; i < FONT_COUNT; i++) {
    const fontDef &f = fontTable[i];
    for (int c = 0; c < FONT_GLYPHS; c++) {
      const fontGlyphDef &g = f.glyphs[c];
      uint32_t bytes = ((uint32_t)g.width * g.height + 7) / 8;
      ASSERT_LE(g.offset + bytes, fontBitsSize) << "font " << i << " char " << c + FONT_FIRST_CHAR;
      EXPECT_LE(g.top, f.cellHeight) << "font " << i << " char " << c + FONT_FIRST_CHAR;
      EXPECT_LE(g.height - g.top, f.cellHeight);
    }
  }
}

// y is the bottom of the cell: "X" sits on the baseline, descent rows above
// y, and stays inside the cell; "g" goes below the baseline.
TEST(Font, BottomAlignedCell)
{
  for (int face : {0, 1}) {
    const fontDef *f = fontSelect(0, face, 0);
    frame fr(30, 40);
    fr.draw(nullptr, f, "X", 3, 30);
    int top = 99, bottom = -1, left = 99;
    for (int y = 0; y < fr.height; y++)
      for (int x = 0; x < fr.width; x++)
        if (fr.at(x, y) == ink) {
          if (y < top) top = y;
          if (y > bottom) bottom = y;
          if (x < left) left = x;
        }
    EXPECT_EQ(30 - f->descent - 1, bottom) << "face " << face;
    EXPECT_GE(top, 30 - f->cellHeight);
    EXPECT_GE(left, 3);
    frame g(30, 40);
    g.draw(nullptr, f, "g", 3, 30);
    int gBottom = -1;
    for (int y = 0; y < g.height; y++)
      for (int x = 0; x < g.width; x++)
        if (g.at(x, y) == ink)
          gBottom = y;
    EXPECT_GT(gBottom, bottom);
    EXPECT_LT(gBottom, 30);
  }
}

// A clipped drawing equals the unclipped one inside the clip and leaves
// everything outside it, for text crossing each edge in turn.
TEST(Font, ClipsAtEveryEdge)
{
  const fontClipDef clip = {20, 15, 60, 35};
  const char *text = "WMgj\xC5\xC9_|@#";
  struct {
    const char *edge;
    int x, y;
  } cases[] = {
      {"left", 0, 30}, {"right", 45, 30}, {"top", 22, 22}, {"bottom", 22, 40}, {"corner", 5, 42},
  };
  for (int i = 0; i < FONT_FACES * FONT_STYLES; i++)
    for (auto &c : cases) {
      const fontDef *f = fontSelect(4, i / FONT_STYLES, i % FONT_STYLES);
      int style = f->style;
      frame full(80, 50), clipped(80, 50);
      full.draw(nullptr, f, text, c.x, c.y);
      clipped.draw(&clip, f, text, c.x, c.y);
      int inside = 0;
      for (int y = 0; y < 50; y++)
        for (int x = 0; x < 80; x++) {
          bool in = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
          ASSERT_EQ(in ? full.at(x, y) : fontWhite, clipped.at(x, y))
              << c.edge << " face " << (int)f->face << " style " << style << " at " << x << "," << y;
          inside += in && full.at(x, y) == ink;
        }
      EXPECT_GT(inside, 0) << c.edge;
      EXPECT_LT(inside, full.inkCount()) << c.edge;
      EXPECT_TRUE(clipped.guardIntact());
    }
}

// No position, however far off, and no clip, however wrong, writes outside
// the framebuffer.
TEST(Font, NoWriteOutsideTheFramebuffer)
{
  const int far[] = {INT_MIN, INT_MIN + 1, -100000, -30, -5, 0, 3, 17, 40, 100000, INT_MAX - 1, INT_MAX};
  const fontClipDef clips[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {-10, -10, 500, 500},
                               {30, 5, 10, 2},  // empty
                               {0, 0, 25, 12}};
  std::string longText(3000, 'W');
  for (int style = 0; style < 4; style++)
    for (int x : far)
      for (int y : far)
        for (const fontClipDef &clip : clips) {
          frame fr(25, 12, 24);
          fr.draw(&clip, fontSelect(4, 1, style), "Wg\xC5j_", x, y);
          fr.draw(&clip, fontSelect(2, 0, style), longText.c_str(), x, y);
          fr.draw(nullptr, fontSelect(0, 0, style), "Wg\xC5j_", x, y);
          ASSERT_TRUE(fr.guardIntact()) << "at " << x << "," << y << " style " << style;
        }
  // A long string that starts far to the left shows exactly its tail.
  const fontDef *f = fontSelect(4, 1, 1);
  int w = fontCharAdvance(f, 'W');
  ASSERT_EQ(3000 * w, fontTextWidth(f, longText.c_str()));
  frame fr(25, 12, 24), tail(25, 12, 24);
  fr.draw(nullptr, f, longText.c_str(), -2995 * w, 10);
  tail.draw(nullptr, f, "WWWWW", 0, 10);
  EXPECT_EQ(tail.store, fr.store);
  EXPECT_GT(fr.inkCount(), 0);
  frame none(25, 12, 24);
  fontDrawText(nullptr, 10, 10, 10, nullptr, fontDefault(), "x", 0, 10, ink);
  fontDrawText(none.pixels(), 0, 12, none.stride, nullptr, fontDefault(), "x", 0, 10, ink);
  fontDrawText(none.pixels(), 25, 12, none.stride, nullptr, fontDefault(), nullptr, 0, 10, ink);
  EXPECT_EQ(0, none.inkCount());
  EXPECT_TRUE(none.guardIntact());
}

// A sample in both faces, sizes and styles against a committed image.
TEST(Font, GoldenSample)
{
  const char *sample = "Wij 0.5 \xC5\xE9\xDF\x80 {gy}";
  frame fr(200, 218, 0);
  int y = 2;
  for (int face : {0, 1}) {
    struct {
      int size, style;
    } lines[] = {{3, 0}, {1, 0}, {0, 0}, {0, FONT_BOLD}, {0, FONT_ITALIC}, {0, 3}, {4, 0}};
    for (auto &l : lines) {
      const fontDef *f = fontSelect(l.size, face, l.style);
      y += fontCellHeight(f);
      fr.draw(nullptr, f, sample, 2, y, face ? 0x0000C0 : 0x000000);
    }
  }
  ASSERT_LE(y, fr.height);
  std::vector<uint32_t> actual = fr.image();
  EXPECT_TRUE(testGolden("fonts/sample.ppm", actual.data(), fr.width, fr.height));
  // Glyphs are one bit deep: only the ground and the two inks appear, and
  // both faces drew.
  int black = 0, blue = 0, other = 0;
  for (uint32_t p : actual) {
    black += p == 0x000000;
    blue += p == 0x0000C0;
    other += p != 0x000000 && p != 0x0000C0 && p != fontWhite;
  }
  EXPECT_GT(black, 0);
  EXPECT_GT(blue, 0);
  EXPECT_EQ(0, other) << "no blended pixels";
}

}  // namespace
