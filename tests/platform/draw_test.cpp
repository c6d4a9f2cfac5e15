// Drawing into window framebuffers: golden images of the primitives, text,
// clips and masked images; exclusive-or drawing; clip stacks; off-screen
// images and their conversions; blits; coordinates far outside the window.
#include <limits.h>
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "canvas.h"
#include "draw.h"
#include "font.h"
#include "harness.h"
#include "intpoly.h"
#include "raster.h"
#include "tables.h"
#include "testkit.h"

namespace {

const uint32_t white = 0xFFFFFF, black = 0;

class draw : public platformTest {
 protected:
  void TearDown() override
  {
    imagesReset();
    platformTest::TearDown();
  }
  // A white width x height window, current.
  windowDef *open(int width, int height)
  {
    harnessOpenWindow("draw", width, height);
    return currentWindowDef();
  }
};

// The current window white again, drawing in black.
void restart()
{
  setColor(215);
  drawFillRectangle(0, 0, INT_MAX, INT_MAX);
  setColor(0);
}

uint32_t pixelAt(const windowDef *w, int x, int y) { return w->pixels[(size_t)y * w->fbWidth + x]; }

std::vector<uint32_t> snapshot(const windowDef *w)
{
  return std::vector<uint32_t>(w->pixels, w->pixels + (size_t)w->fbWidth * w->fbHeight);
}

int countOf(const windowDef *w, uint32_t rgb)
{
  int n = 0;
  for (int i = 0; i < w->fbWidth * w->fbHeight; i++)
    n += w->pixels[i] == rgb;
  return n;
}

// The current window against tests/data/draw/<name>.
void expectGolden(const char *name)
{
  const windowDef *w = currentWindowDef();
  EXPECT_TRUE(testGolden(std::string("draw/") + name, w->pixels, w->fbWidth, w->fbHeight));
}

// ---- golden images ----

TEST_F(draw, goldenPrimitives)
{
  open(64, 48);
  setColor(0);
  drawLine(2, 2, 20, 8);    // shallow
  drawLine(2, 10, 8, 30);   // steep
  drawLine(22, 2, 12, 14);  // falling to the left
  drawLine(30, 5, 30, 5);   // one pixel
  drawPixel(32, 5);
  setColor(180);  // red
  drawEllipse(46, 12, 12, 8);
  setColor(30);  // green
  drawFillEllipse(14, 38, 9, 6);
  setColor(5);  // blue
  drawFillRectangle(40, 44, 28, 30);  // corners reversed
  setColor(198);  // orange
  drawArcEllipse(52, 37, 9, 9, -90.f, 450.f);  // right half
  drawArcEllipse(46, 12, 6, 4, 30.f, 150.f);
  setColor(215);
  drawXorLine(26, 28, 44, 46);  // white by exclusive-or inverts
  expectGolden("primitives.ppm");
  const windowDef *w = currentWindowDef();
  EXPECT_EQ(black, pixelAt(w, 30, 5)) << "a line from a point to itself draws that point";
  EXPECT_EQ(colorIndexToRgb(5), pixelAt(w, 34, 37)) << "a rectangle given corner to corner in reverse fills";
  EXPECT_EQ(colorIndexToRgb(5) ^ white, pixelAt(w, 35, 37)) << "exclusive-or with white inverts the blue under it";
}

TEST_F(draw, goldenTextBothFacesSizesAndStyles)
{
  open(150, 100);
  setColor(0);
  drawString("Courier Agy", 2, 15);
  setFont(1, 0, FONT_BOLD);
  drawString("bold 13 Agy", 2, 30);
  setFont(2, 1, 0);
  drawString("Arial 20 Agy", 2, 52);
  setFont(3, 1, FONT_ITALIC);
  drawString("italic 12 fjy", 2, 66);
  setColor(5);
  setFont(4, 1, FONT_BOLD | FONT_ITALIC);
  drawString("Bold It 22", 2, 90);
  putChar('Q', 130, 90);
  expectGolden("text.ppm");
  const windowDef *w = currentWindowDef();
  // The 7-pixel cells of the default face: "Courier Agy" ends before x = 2 + 11 * 7.
  int ink = 0;
  for (int y = 0; y < 18; y++)
    for (int x = 2 + 11 * 7; x < 150; x++)
      ink += pixelAt(w, x, y) != white;
  EXPECT_EQ(0, ink) << "nothing drawn right of the first string's cells";
  EXPECT_GT(countOf(w, colorIndexToRgb(5)), 0) << "the last string and the character are blue";
}

TEST_F(draw, goldenNestedClipsAndMaskedImage)
{
  open(64, 48);
  // A 16 x 16 icon: a cross of 0x00C000 on a transparent ground, black frame.
  rasterDef *icon = rasterNew(16, 16, RASTER_TRANSPARENT);
  for (int i = 0; i < 16; i++) {
    icon->pixels[7 * 16 + i] = icon->pixels[i * 16 + 7] = 0x00C000;
    icon->pixels[i] = icon->pixels[15 * 16 + i] = icon->pixels[i * 16] = icon->pixels[i * 16 + 15] = black;
  }
  int id = imageFromRaster(icon);
  rasterFree(icon);

  setSuperClip(4, 4, 50, 40);
  setSuperClip(20, 10, 60, 46);
  setColor(172);
  drawFillRectangle(0, 0, 63, 47);  // 20..50 x 10..40
  setClipRect(0, 0, 30, 30);
  setColor(5);
  drawFillRectangle(0, 0, 63, 47);  // 20..30 x 10..30
  putImage(id, 22, 22);             // cut by the inner clip too
  setSuperClip(0, 0, 0, 0);         // back to 4..50 x 4..40, inner clip gone
  setColor(180);
  drawEllipse(10, 10, 14, 9);
  setSuperClip(0, 0, 0, 0);  // no clip
  putImage(id, 54, 36);      // cut by the framebuffer
  freeImage(id);
  expectGolden("clips.ppm");
  const windowDef *w = currentWindowDef();
  EXPECT_EQ(colorIndexToRgb(5), pixelAt(w, 25, 15)) << "inside both clips the second fill shows";
  EXPECT_EQ(colorIndexToRgb(172), pixelAt(w, 45, 35)) << "outside the inner clip the first fill stays";
  EXPECT_EQ(white, pixelAt(w, 52, 20)) << "right of the two super clips' overlap nothing is drawn";
  EXPECT_EQ(0x00C000u, pixelAt(w, 61, 43)) << "the icon's cross cut by the framebuffer edge";
}

// ---- edge cases of the primitives ----

TEST_F(draw, reversedCornersFillTheSameSixBySix)
{
  windowDef *w = open(20, 20);
  setColor(0);
  drawFillRectangle(10, 10, 5, 5);
  std::vector<uint32_t> reversed = snapshot(w);
  EXPECT_EQ(countOf(w, black), 36);
  EXPECT_EQ(pixelAt(w, 5, 5), black);
  EXPECT_EQ(pixelAt(w, 10, 10), black);
  restart();
  drawFillRectangle(5, 5, 10, 10);
  EXPECT_EQ(snapshot(w), reversed);
  // Mixed orders too.
  restart();
  drawFillRectangle(10, 5, 5, 10);
  EXPECT_EQ(snapshot(w), reversed);
}

TEST_F(draw, singlePixelLineAndBothEndPoints)
{
  windowDef *w = open(20, 20);
  setColor(0);
  drawLine(0, 0, 0, 0);
  EXPECT_EQ(pixelAt(w, 0, 0), black);
  EXPECT_EQ(countOf(w, black), 1);
  // Any direction: both ends drawn, one pixel per step of the longer axis,
  // and the same pixels whichever end comes first.
  const int lines[][4] = {{2, 3, 17, 9}, {17, 9, 2, 3}, {5, 1, 8, 18}, {19, 19, 0, 12}, {3, 15, 15, 3}, {4, 4, 4, 16}};
  for (const auto &l : lines) {
    restart();
    drawLine(l[0], l[1], l[2], l[3]);
    EXPECT_EQ(pixelAt(w, l[0], l[1]), black) << l[0] << "," << l[1];
    EXPECT_EQ(pixelAt(w, l[2], l[3]), black);
    int steps = std::max(abs(l[2] - l[0]), abs(l[3] - l[1]));
    EXPECT_EQ(countOf(w, black), steps + 1);
    std::vector<uint32_t> forward = snapshot(w);
    restart();
    drawLine(l[2], l[3], l[0], l[1]);
    EXPECT_EQ(snapshot(w), forward);
  }
}

TEST_F(draw, colourIndicesWrapAndWhiteAbove215)
{
  windowDef *w = open(8, 8);
  const struct {
    int index;
    uint32_t rgb;
  } rows[] = {{0, 0x000000}, {215, 0xFFFFFF}, {216, 0xFFFFFF}, {255, 0xFFFFFF}, {256, 0x000000},
              {-1, 0xFFFFFF}, {198, 0xFF9900}, {256 + 43, 0x333333}};
  for (const auto &r : rows) {
    setColor(r.index);
    drawPixel(3, 3);
    EXPECT_EQ(pixelAt(w, 3, 3), r.rgb) << r.index;
  }
  EXPECT_EQ(rgbToColorref(0x00112233), 0x00332211u);
  EXPECT_EQ(rgbToColorref(rgbToColorref(0x00ABCDEF)), 0x00ABCDEFu);
}

// The arc from -90 to 450 degrees is the one from 270 to 90: the right half.
TEST_F(draw, arcAnglesOutsideTheCircleAreReduced)
{
  windowDef *w = open(40, 40);
  setColor(0);
  drawArcEllipse(20, 20, 15, 10, -90.f, 450.f);
  std::vector<uint32_t> wide = snapshot(w);
  restart();
  drawArcEllipse(20, 20, 15, 10, 270.f, 90.f);
  EXPECT_EQ(snapshot(w), wide);
  EXPECT_EQ(pixelAt(w, 35, 20), black);  // 0 degrees
  EXPECT_EQ(pixelAt(w, 20, 10), black);  // the ends: 90 ..
  EXPECT_EQ(pixelAt(w, 20, 30), black);  // .. and 270
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 20; x++)
      ASSERT_EQ(pixelAt(w, x, y), white) << x << "," << y;
  // Fractions are truncated toward 0: -0.5 is 0, not 359, whose ray (14, -1)
  // takes in the pixel below the right end.
  auto arc = [&](float from, float to) {
    restart();
    drawArcEllipse(20, 20, 15, 10, from, to);
    return snapshot(w);
  };
  std::vector<uint32_t> whole = arc(0.f, 89.f);
  EXPECT_EQ(pixelAt(w, 35, 21), white);
  EXPECT_EQ(arc(-0.5f, 89.9f), whole);
  EXPECT_EQ(arc(720.7f, -271.5f), whole);
  EXPECT_NE(arc(359.f, 89.f), whole);
  EXPECT_EQ(pixelAt(w, 35, 21), black);
  // Equal angles: the whole ring, as drawEllipse draws it.
  restart();
  drawArcEllipse(20, 20, 15, 10, 30.f, 390.f);
  std::vector<uint32_t> ring = snapshot(w);
  restart();
  drawEllipse(20, 20, 15, 10);
  EXPECT_EQ(snapshot(w), ring);
}

TEST_F(draw, ellipseSpansItsBoxAndItsOutlineEdgesTheFill)
{
  windowDef *w = open(40, 40);
  const int shapes[][2] = {{15, 10}, {3, 17}, {0, 6}, {7, 0}, {0, 0}, {1, 1}, {-5, -4}};
  for (const auto &s : shapes) {
    restart();
    drawFillEllipse(20, 20, s[0], s[1]);
    std::vector<uint32_t> fill = snapshot(w);
    setColor(180);
    drawEllipse(20, 20, s[0], s[1]);
    int a = abs(s[0]), b = abs(s[1]), minX = 40, maxX = -1, minY = 40, maxY = -1;
    for (int y = 0; y < 40; y++)
      for (int x = 0; x < 40; x++) {
        uint32_t p = pixelAt(w, x, y);
        if (p == white)
          continue;
        // The outline lies on the fill, and fill pixels next to the outside
        // are outline pixels.
        ASSERT_NE(fill[(size_t)y * 40 + x], white) << s[0] << "," << s[1];
        if (p == black) {
          ASSERT_NE(pixelAt(w, x - 1, y), white);
          ASSERT_NE(pixelAt(w, x + 1, y), white);
          ASSERT_NE(pixelAt(w, x, y - 1), white);
          ASSERT_NE(pixelAt(w, x, y + 1), white);
        }
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    EXPECT_EQ(minX, 20 - a);
    EXPECT_EQ(maxX, 20 + a);
    EXPECT_EQ(minY, 20 - b);
    EXPECT_EQ(maxY, 20 + b);
  }
}

// One exclusive-or call over white marks exactly what the copying call
// draws (a pixel touched twice would come back white), and a second call
// restores the framebuffer.
TEST_F(draw, xorDrawingTouchesEachPixelOnceAndTwiceRestores)
{
  windowDef *w = open(48, 40);
  struct shape {
    int kind;  // 0 line, 1 arc
    int v[4];
    float from, to;
  };
  const shape shapes[] = {
      {0, {3, 4, 40, 30}, 0, 0},       {0, {40, 3, 4, 30}, 0, 0},   {0, {7, 7, 7, 7}, 0, 0},
      {0, {-100, 50, 100, -60}, 0, 0}, {0, {INT_MIN, 20, INT_MAX, 21}, 0, 0},
      {1, {24, 20, 18, 12}, 0, 360},   {1, {24, 20, 18, 12}, 45, 300}, {1, {24, 20, 18, 12}, 300, 45},
      {1, {24, 20, 1, 1}, 10, 200},    {1, {24, 20, 0, 9}, 80, 280},  {1, {24, 20, 30, 2}, -720.5f, 181},
      {1, {0, 0, 30, 25}, 200, 100},
  };
  for (const shape &s : shapes) {
    restart();
    if (s.kind == 0)
      drawLine(s.v[0], s.v[1], s.v[2], s.v[3]);
    else
      drawArcEllipse(s.v[0], s.v[1], s.v[2], s.v[3], s.from, s.to);
    std::vector<uint32_t> drawn = snapshot(w);
    // Over a patterned ground, with a colour whose XOR changes every pixel.
    for (int i = 0; i < 48 * 40; i++)
      w->pixels[i] = (uint32_t)(i * 2654435761u) & 0xFFFFFF;
    std::vector<uint32_t> ground = snapshot(w);
    setColor(92);
    for (int pass = 0; pass < 2; pass++) {
      if (s.kind == 0)
        drawXorLine(s.v[0], s.v[1], s.v[2], s.v[3]);
      else
        drawXorArcEllipse(s.v[0], s.v[1], s.v[2], s.v[3], s.from, s.to);
      if (pass == 0) {
        for (int i = 0; i < 48 * 40; i++)
          ASSERT_EQ(w->pixels[i] != ground[i], drawn[i] == black) << "shape " << (&s - shapes) << " pixel " << i;
      }
    }
    EXPECT_EQ(snapshot(w), ground) << "shape " << (&s - shapes);
  }
}

// ---- coordinates far outside ----

TEST_F(draw, hugeAndNegativeCoordinatesStayInsideTheFramebuffer)
{
  windowDef *w = open(30, 20);
  setColor(0);
  const int big = INT_MAX, small = INT_MIN;
  drawLine(small, small, big, big);
  drawLine(big, small, small, big);
  drawLine(small, 5, big, 5);
  drawLine(-1000000000, -999999990, 1000000000, 1000000010);
  drawPixel(small, big);
  drawEllipse(small, small, big, big);
  drawEllipse(15, 10, big, small);
  drawFillEllipse(big, 10, big, 3);
  drawArcEllipse(small, big, big, big, 1e30f, -1e30f);
  drawXorArcEllipse(15, 10, big, big, NAN, INFINITY);
  drawFillRectangle(big, big, big, big);
  drawFillRectangle(small, small, small, small);
  drawString("far", big, small);
  drawString("far", small, big);
  setClipRect(small, small, big, big);
  setSuperClip(big, big, small, small);  // reversed: clips everything away
  drawFillRectangle(0, 0, 29, 19);
  setSuperClip(0, 0, 0, 0);
  int id = getImage(small, small, small + 5, small + 5);
  putImage(id, big, big);
  putImage(id, small, small);
  EXPECT_EQ(getImage(small, 0, big, 0), 0);  // too wide to hold
  // What lies inside was drawn: row 5 whole, the main diagonal.
  for (int x = 0; x < 30; x++)
    EXPECT_EQ(pixelAt(w, x, 5), black) << x;
  EXPECT_EQ(pixelAt(w, 3, 3), black);    // the main diagonal
  EXPECT_EQ(pixelAt(w, 12, 12), black);
  EXPECT_EQ(pixelAt(w, 0, 10), black);   // the diagonal y = x + 10
  EXPECT_EQ(pixelAt(w, 9, 19), black);
  EXPECT_EQ(pixelAt(w, 29, 0), white);   // the giant ellipses pass far away
  EXPECT_EQ(pixelAt(w, 29, 10), white);
  EXPECT_EQ(countOf(w, black), 30 + 20 - 1 + 10);  // row 5, both diagonals
}

TEST_F(draw, drawLinesIsDrawLineOneAfterAnother)
{
  // Lines inside, across and outside a clip, starting before it (on both
  // axes), steep, reversed, single points and far away: the batch writes the
  // same pixels and marks the same part dirty as the lines one by one.
  windowDef *w = open(40, 30);
  const int big = INT_MAX, small = INT_MIN;
  std::vector<int> ends = {3, 4, 10, 6,   10, 6, 3, 4,    -20, -7, 35, 28,  5, 40, 9, -12,  12, 12, 12, 12,
                           0, 29, 39, 0,  -5, 14, 60, 15, 31, 2, 30, 27,    small, small, big, big,
                           -1000000000, -999999990, 1000000000, 1000000010, 50, 50, 60, 70};
  for (int clipped = 0; clipped < 2; clipped++) {
    restart();
    if (clipped)
      setClipRect(6, 5, 33, 24);
    windowsPresent();
    for (size_t k = 0; k < ends.size(); k += 4)
      drawLine(ends[k], ends[k + 1], ends[k + 2], ends[k + 3]);
    std::vector<uint32_t> one = snapshot(w);
    winRectDef dirty = w->dirtyRect;
    setClipRect(0, 0, 0, 0);
    restart();
    if (clipped)
      setClipRect(6, 5, 33, 24);
    windowsPresent();
    drawLines(ends.data(), (int)ends.size() / 4);
    EXPECT_TRUE(snapshot(w) == one) << "clipped " << clipped;
    EXPECT_EQ(w->dirty, 1);
    EXPECT_EQ(w->dirtyRect.left, dirty.left) << "clipped " << clipped;
    EXPECT_EQ(w->dirtyRect.top, dirty.top) << "clipped " << clipped;
    EXPECT_EQ(w->dirtyRect.right, dirty.right) << "clipped " << clipped;
    EXPECT_EQ(w->dirtyRect.bottom, dirty.bottom) << "clipped " << clipped;
    setClipRect(0, 0, 0, 0);
  }
}

// ---- clip ----

TEST_F(draw, nestedSuperClipsIntersectAndPopRestores)
{
  windowDef *w = open(40, 30);
  auto fillCount = [&](int color) {
    setColor(color);
    drawFillRectangle(0, 0, 39, 29);
    return countOf(w, color == 0 ? black : colorIndexToRgb(color));
  };
  setSuperClip(5, 5, 24, 24);
  EXPECT_EQ(fillCount(0), 20 * 20);
  setSuperClip(15, 0, 39, 19);
  EXPECT_EQ(fillCount(180), 10 * 15);  // 15..24 x 5..19
  EXPECT_EQ(pixelAt(w, 15, 5), colorIndexToRgb(180));
  EXPECT_EQ(pixelAt(w, 14, 5), black);
  setClipRect(0, 0, 16, 6);  // inner clip meets the stack
  EXPECT_EQ(fillCount(30), 2 * 2);
  setSuperClip(0, 0, 0, 0);  // pop: the first rectangle alone, inner clip gone
  EXPECT_EQ(w->hasClip, 0);
  EXPECT_EQ(fillCount(5), 20 * 20);
  setSuperClip(0, 0, 0, 0);
  EXPECT_EQ(w->superClipList, nullptr);
  EXPECT_EQ(fillCount(172), 40 * 30);
  setSuperClip(0, 0, 0, 0);  // popping an empty stack is harmless
  setClipRect(10, 10, 9, 20);  // reversed: nothing
  EXPECT_EQ(fillCount(0), 0);
  setClipRect(0, 0, 0, 0);
  EXPECT_EQ(fillCount(0), 40 * 30);
  // Closing a window with pushes left frees them (no leak).
  setSuperClip(1, 1, 5, 5);
}

// ---- text ----

TEST_F(draw, setFontZeroIsExactlyTheDefaultFont)
{
  windowDef *w = open(120, 30);
  int cw, ch;
  stringExtent("X", &cw, &ch);
  EXPECT_EQ(cw, charWidth);
  EXPECT_EQ(ch + 3, lineHeight);
  setColor(0);
  drawString("Default Xy", 2, 20);
  std::vector<uint32_t> fresh = snapshot(w);
  setFont(2, 1, 3);
  stringExtent("Xi", &cw, &ch);
  EXPECT_EQ(cw, fontTextWidth(fontSelect(2, 1, 3), "Xi"));
  EXPECT_EQ(ch, 20);
  setFont(0, 0, 0);
  EXPECT_EQ(currentFont(), fontDefault());
  stringExtent("XXX", &cw, &ch);
  EXPECT_EQ(cw, 3 * charWidth);
  EXPECT_EQ(ch, 15);
  restart();
  drawString("Default Xy", 2, 20);
  EXPECT_EQ(snapshot(w), fresh);
  // Fonts belong to their window.
  setFont(4, 1, 1);
  harnessOpenWindow("other", 10, 10);
  EXPECT_EQ(currentFont(), fontDefault());
}

TEST_F(draw, textIsClippedByTheWindowClipNotTheCell)
{
  windowDef *w = open(60, 40);
  windowsPresent();
  setColor(0);
  // The descender of "y" lies in the cell's bottom rows; the clip ends one
  // row above the cell's bottom, so only the rows above are inked.
  setClipRect(0, 0, 59, 18);
  drawString("yyy", 5, 20);
  for (int x = 0; x < 60; x++)
    EXPECT_EQ(pixelAt(w, x, 19), white);
  EXPECT_GT(countOf(w, black), 0);
  // Ink drawn and marked dirty lies inside the clip.
  EXPECT_LE(w->dirtyRect.bottom, 19);
  // Italic ink reaching past the advance is drawn.
  setClipRect(0, 0, 0, 0);
  setColor(215);
  drawFillRectangle(0, 0, 59, 39);
  setFont(4, 1, FONT_BOLD | FONT_ITALIC);
  setColor(0);
  int adv, h;
  stringExtent("f", &adv, &h);
  drawString("f", 10, 30);
  int right = 0;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 60; x++)
      if (pixelAt(w, x, y) == black)
        right = std::max(right, x);
  EXPECT_GE(right, 10 + adv);
  putChar(0, 40, 30);  // the empty string
}

TEST_F(draw, drawingMarksWhatChangedDirty)
{
  windowDef *w = open(50, 40);
  windowsPresent();
  EXPECT_EQ(w->dirty, 0);
  setColor(0);
  drawLine(3, 4, 10, 6);
  EXPECT_EQ(w->dirty, 1);
  EXPECT_EQ(w->dirtyRect.left, 3);
  EXPECT_EQ(w->dirtyRect.top, 4);
  EXPECT_EQ(w->dirtyRect.right, 11);
  EXPECT_EQ(w->dirtyRect.bottom, 7);
  windowsPresent();
  int l, t, r, b;
  ASSERT_TRUE(headlessLastPresent(w->windowKey, &l, &t, &r, &b));
  EXPECT_EQ(l, 3);
  EXPECT_EQ(b, 7);
  drawFillEllipse(20, 20, 5, 3);
  EXPECT_EQ(w->dirtyRect.left, 15);
  EXPECT_EQ(w->dirtyRect.bottom, 24);
  windowsPresent();
  setClipRect(100, 100, 120, 120);  // outside: nothing to draw or show
  drawLine(0, 0, 49, 39);
  EXPECT_EQ(w->dirty, 0);
}

// ---- images ----

TEST_F(draw, getImageThenPutImageRestoresExactly)
{
  windowDef *w = open(40, 40);
  for (int i = 0; i < 40 * 40; i++)
    w->pixels[i] = (uint32_t)(i * 40503u) & 0xFFFFFF;
  std::vector<uint32_t> before = snapshot(w);
  int id = getImage(10, 20, 19, 29);
  ASSERT_NE(id, 0);
  int iw, ih;
  imageSize(id, &iw, &ih);
  EXPECT_EQ(iw, 10);
  EXPECT_EQ(ih, 10);
  setColor(180);
  drawFillRectangle(5, 15, 25, 35);
  putImage(id, 10, 20);
  std::vector<uint32_t> after = snapshot(w);
  for (int y = 20; y < 30; y++)
    for (int x = 10; x < 20; x++)
      ASSERT_EQ(after[(size_t)y * 40 + x], before[(size_t)y * 40 + x]);
  EXPECT_EQ(pixelAt(w, 9, 20), colorIndexToRgb(180));
  // Reading ignores the clip; outside the framebuffer comes out black.
  setClipRect(0, 0, 1, 1);
  int edge = getImage(-2, -2, 1, 1);
  rasterDef *r = rasterFromImage(edge);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->pixels[0], black);
  EXPECT_EQ(r->pixels[3 * 4 + 3], before[1 * 40 + 1]);
  rasterFree(r);
  // An empty rectangle gives an empty image.
  int none = getImage(5, 5, 4, 9);
  imageSize(none, &iw, &ih);
  EXPECT_EQ(iw, 0);
  EXPECT_EQ(ih, 0);
  EXPECT_EQ(rasterFromImage(none), nullptr);
  freeImage(id);
  freeImage(edge);
  freeImage(none);
  EXPECT_EQ(findImage(id), nullptr);
}

TEST_F(draw, transparencyThroughTheMask)
{
  windowDef *w = open(20, 20);
  for (int i = 0; i < 400; i++)
    w->pixels[i] = (uint32_t)(i * 977u) & 0xFFFFFF;
  std::vector<uint32_t> before = snapshot(w);
  rasterDef *clear = rasterNew(8, 8, RASTER_TRANSPARENT);
  int id = imageFromRaster(clear);
  putImage(id, 3, 4);
  EXPECT_EQ(snapshot(w), before);
  // Round trip: size, colours, and the transparent pixels.
  clear->pixels[0] = 0x00123456;
  clear->pixels[9] = 0xFF000001;  // not the marker: high byte dropped
  clear->pixels[63] = 0;
  int mixed = imageFromRaster(clear);
  rasterDef *back = rasterFromImage(mixed);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width, 8);
  EXPECT_EQ(back->height, 8);
  EXPECT_EQ(back->pixels[0], 0x00123456u);
  EXPECT_EQ(back->pixels[9], 0x00000001u);
  EXPECT_EQ(back->pixels[63], 0u);
  EXPECT_EQ(back->pixels[1], RASTER_TRANSPARENT);
  putImage(mixed, 0, 0);
  EXPECT_EQ(pixelAt(w, 0, 0), 0x00123456u);
  EXPECT_EQ(pixelAt(w, 1, 0), before[1]);
  // Quick: no mask, transparent pixels white.
  int quick = imageFromRasterQuick(clear);
  rasterDef *q = rasterFromImage(quick);
  EXPECT_EQ(q->pixels[1], white);
  EXPECT_EQ(q->pixels[0], 0x00123456u);
  // A zero-sized raster gives an empty image with an id.
  rasterDef empty = {0, 0, NULL};
  int e = imageFromRaster(&empty);
  EXPECT_NE(e, 0);
  EXPECT_NE(findImage(e), nullptr);
  EXPECT_EQ(imageFromRaster(NULL), 0);
  EXPECT_EQ(imageReportUnreleased(), 4);
  rasterFree(clear);
  rasterFree(back);
  rasterFree(q);
  freeImage(id);
  freeImage(mixed);
  freeImage(quick);
  freeImage(e);
  EXPECT_EQ(imageReportUnreleased(), 0);
}

TEST_F(draw, canvasImagesSetPixelAndUnknownIds)
{
  windowDef *w = open(10, 10);
  canvasDef *c = canvasNew(3, 2);
  const uint8_t bytes[6] = {0, 215, 180, 43, 255, 216};
  for (int i = 0; i < 6; i++)
    c->pixels[i] = bytes[i];
  int id = imageFromCanvas(c);
  imageSetPixel(id, 2, 1, 5);
  imageSetPixel(id, 3, 0, 0);  // outside: ignored
  imageSetPixel(id, -1, 0, 0);
  putImage(id, 1, 1);
  EXPECT_EQ(pixelAt(w, 1, 1), black);
  EXPECT_EQ(pixelAt(w, 2, 1), white);
  EXPECT_EQ(pixelAt(w, 3, 1), 0xFF0000u);
  EXPECT_EQ(pixelAt(w, 1, 2), 0x333333u);
  EXPECT_EQ(pixelAt(w, 2, 2), black);  // 255 has no colour in the table
  EXPECT_EQ(pixelAt(w, 3, 2), 0x0000FFu);
  EXPECT_EQ(pixelAt(w, 4, 1), white);
  canvasFree(c);
  freeImage(id);
  int bogus = id + 1000;
  EXPECT_EQ(findImage(bogus), nullptr);
  EXPECT_EQ(findImage(0), nullptr);
  EXPECT_EQ(rasterFromImage(bogus), nullptr);
  int iw = 7, ih = 7;
  imageSize(bogus, &iw, &ih);
  EXPECT_EQ(iw, 0);
  EXPECT_EQ(ih, 0);
  std::vector<uint32_t> before = snapshot(w);
  putImage(bogus, 0, 0);
  imageSetPixel(bogus, 0, 0, 0);
  freeImage(bogus);
  EXPECT_EQ(snapshot(w), before);
  int nid;
  EXPECT_EQ(newImage(1 << 20, 1 << 20, &nid), nullptr);  // past the raster limits
  EXPECT_EQ(nid, 0);
}

TEST_F(draw, blitsGoToTheBlitWindow)
{
  windowDef *lib = open(10, 10);
  rasterDef *r = rasterNew(5, 3, 0x00ABCDEF);
  r->pixels[1] = RASTER_TRANSPARENT;
  blitRaster(r);  // no blit window: nothing
  openBlitWindow(1, 1, "blit", 8, 4, harnessOnEvent);
  windowDef *bw = blitWindowDef();
  ASSERT_NE(bw, nullptr);
  blitRaster(r);
  EXPECT_EQ(bw->pixels[0], 0x00ABCDEFu);
  EXPECT_EQ(bw->pixels[1], white);
  EXPECT_EQ(bw->pixels[5], white);  // beyond the raster: untouched
  EXPECT_EQ(bw->dirty, 1);
  // A canvas of any width, clipped to the window.
  canvasDef *c = canvasNew(9, 5);
  for (int i = 0; i < c->size; i++)
    c->pixels[i] = (uint8_t)(i % 3 == 0 ? 180 : 5);
  blitCanvas(c);
  EXPECT_EQ(bw->pixels[0], 0xFF0000u);
  EXPECT_EQ(bw->pixels[1], 0x0000FFu);
  EXPECT_EQ(bw->pixels[8], c->pixels[9] == 180 ? 0xFF0000u : 0x0000FFu);  // row 1
  EXPECT_EQ(countOf(lib, white), 100);  // the library window is untouched
  canvasFree(c);
  rasterFree(r);
}

// ---- polygon outline ----

TEST_F(draw, intPolyDrawClosesTheOutline)
{
  windowDef *w = open(20, 20);
  intPolyDef *sq = intPolyNew(4);
  const int pts[4][2] = {{2, 2}, {12, 2}, {12, 8}, {2, 8}};
  for (int i = 0; i < 4; i++) {
    sq->points[i].x = pts[i][0];
    sq->points[i].y = pts[i][1];
  }
  setColor(0);
  intPolyDraw(sq, 3, 5);
  EXPECT_EQ(countOf(w, black), 2 * 11 + 2 * 5);
  EXPECT_EQ(pixelAt(w, 5, 7), black);
  EXPECT_EQ(pixelAt(w, 15, 13), black);
  EXPECT_EQ(pixelAt(w, 5, 10), black);  // the closing edge
  EXPECT_EQ(pixelAt(w, 6, 8), white);
  intPolyFree(sq);
  intPolyDef *one = intPolyNew(1);
  one->points[0].x = INT_MAX;
  one->points[0].y = 1;
  intPolyDraw(one, INT_MAX, 0);  // far off: nothing
  one->points[0].x = 18;
  intPolyDraw(one, 0, 0);
  EXPECT_EQ(pixelAt(w, 18, 1), black);
  intPolyFree(one);
  intPolyDraw(NULL, 0, 0);
}

}  // namespace
