/*
 * Checks the 8-bit canvas: creation, conversion to and from 32-bit rasters, clipped block copies,
 * single pixels, scaling and rotation. Most tests fill a source canvas so that a pixel's value
 * encodes its position, then work out for each destination pixel which source pixel should have
 * landed there. Destinations are filled with a value the source does not hold, so a pixel that was
 * left alone can be told from one that was written. Index 255 stands for transparent, and whether
 * a copy honours it depends on the function called and on the canvas's own flag.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "canvas.h"
#include "raster.h"
#include "tables.h"

namespace {

// The conversions need the colour tables and the rotations the sine tables, so both are set up
// before each test.
class Canvas : public testing::Test {
 protected:
  void SetUp() override
  {
    colorTablesInit();
    trigInit();
  }
};

// Pixel (x, y) of a marked canvas, for sides up to 16 x 15: never 255.
uint8_t mark(int x, int y)
{
  // For example (3, 2) gives 35, and 35 % 16 and 35 / 16 give back 3 and 2; the rotation test
  // decodes pixels that way.
  return (uint8_t)(y * 16 + x);
}

// The caller frees the result. The size must be one canvasNew accepts, since a null canvas is not
// caught here.
canvasDef *markedCanvas(int w, int h)
{
  canvasDef *c = canvasNew(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      c->rows[y][x] = mark(x, y);
  return c;
}

canvasDef *filledCanvas(int w, int h, uint8_t v)
{
  canvasDef *c = canvasNew(w, h);
  memset(c->pixels, v, (size_t)c->size);
  return c;
}

TEST_F(Canvas, NewBuildsRowsAndRefusesBadSizes)
{
  canvasDef *c = canvasNew(5, 3);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(15, c->size);
  EXPECT_EQ(0, c->transparent);
  // Rows follow each other without padding: in a canvas 5 wide, row 2 starts at byte 10.
  for (int y = 0; y < 3; y++)
    EXPECT_EQ(c->pixels + y * 5, c->rows[y]);
  canvasFree(c);
  canvasFree(NULL);
  EXPECT_EQ(nullptr, canvasNew(0, 4));
  EXPECT_EQ(nullptr, canvasNew(4, -1));
  // The product is 1600000000, which still fits in a 32-bit int, so a check for overflow alone
  // would not refuse it.
  EXPECT_EQ(nullptr, canvasNew(40000, 40000));
}

TEST_F(Canvas, ConversionsGoThroughTheCube)
{
  // Channels have six levels, 0x33 apart, and the index is 36 r + 6 g + b. For 0xFF8000 the levels
  // are 5, 3 and 0, as 128 / 51 is about 2.5 and rounds up: 180 + 18 = 198, which reads back as
  // 0xFF9900.
  struct {
    uint32_t pixel;
    uint8_t index;
    uint32_t back;
  } const cases[] = {
      {0x1A1A1A, 43, 0x333333},  // each channel rounds up to level 1
      {0x191919, 0, 0},          // and down below 25.5
      {0xFF8000, 198, 0xFF9900},
      {0xFFFFFF, 215, 0xFFFFFF},
      {RASTER_TRANSPARENT, 255, RASTER_TRANSPARENT},
  };
  const int n = sizeof cases / sizeof cases[0];
  rasterDef *r = rasterNew(n, 1, 0);
  for (int i = 0; i < n; i++)
    r->pixels[i] = cases[i].pixel;
  canvasDef *c = canvasFromRaster(r);
  rasterDef *back = canvasToRaster(c);
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(cases[i].index, c->pixels[i]) << i;
    EXPECT_EQ(cases[i].back, back->pixels[i]) << i;
  }
  rasterFree(back);
  canvasFree(c);
  rasterFree(r);

  // Every cube index survives the round trip; 216..254 read as transparent.
  c = canvasNew(256, 1);
  for (int i = 0; i < 256; i++)
    c->pixels[i] = (uint8_t)i;
  back = canvasToRaster(c);
  canvasDef *again = canvasFromRaster(back);
  for (int i = 0; i < 256; i++)
    EXPECT_EQ(i < 216 ? i : 255, again->pixels[i]) << i;
  rasterFree(back);
  canvasFree(again);
  canvasFree(c);
}

TEST_F(Canvas, BlockCopiesClip)
{
  enum { PUT, GET, PUT_TRANSPARENT };
  struct {
    // For the puts, x and y say where the source's corner lands in the destination. For GET they
    // are the corner of the block in the source, and the destination is the block.
    int op, dw, dh, sw, sh, x, y;
    int ex, ey, ew, eh;  // rectangle written in the destination
  } const cases[] = {
      {PUT, 8, 8, 4, 4, 6, 6, 6, 6, 2, 2},
      {PUT, 8, 8, 4, 4, 8, 2, 0, 0, 0, 0},
      {PUT, 8, 8, 4, 4, -1, -2, 0, 0, 3, 2},
      {GET, 3, 3, 8, 8, 6, 1, 0, 0, 2, 3},  // source block at (6, 1), 2 columns left
      {GET, 4, 4, 8, 8, 0, 0, 0, 0, 4, 4},
      {GET, 4, 4, 8, 8, 8, 0, 0, 0, 0, 0},
      {PUT_TRANSPARENT, 8, 8, 4, 4, 5, 5, 5, 5, 3, 3},
  };
  for (const auto &c : cases) {
    canvasDef *dst = filledCanvas(c.dw, c.dh, 200);
    canvasDef *src = markedCanvas(c.sw, c.sh);
    int ox = c.x, oy = c.y;  // source pixel landing at dst (0, 0) is (-ox, -oy)
    if (c.op == PUT)
      canvasPutRect(dst, src, c.x, c.y);
    if (c.op == PUT_TRANSPARENT) {
      // One transparent pixel at the source's corner: the destination must keep its 200 at (5, 5),
      // while the rest of the block is copied.
      src->rows[0][0] = CANVAS_TRANSPARENT;
      src->transparent = 1;
      canvasPut(dst, src, c.x, c.y);
    }
    if (c.op == GET) {
      canvasGetRect(src, dst, c.x, c.y);
      // A get is a put with the offset negated: with the block at (6, 1), destination (0, 0) reads
      // source (0 + 6, 0 + 1).
      ox = -c.x;
      oy = -c.y;
    }
    for (int y = 0; y < c.dh; y++)
      for (int x = 0; x < c.dw; x++) {
        bool in = x >= c.ex && x < c.ex + c.ew && y >= c.ey && y < c.ey + c.eh;
        // The source is indexed just inside the expected rectangle; elsewhere y - oy and x - ox
        // could fall outside its rows.
        int want = in ? src->rows[y - oy][x - ox] : 200;
        if (want == CANVAS_TRANSPARENT)
          want = 200;
        ASSERT_EQ(want, dst->rows[y][x]) << "case " << (&c - cases) << " at " << x << "," << y;
      }
    canvasFree(src);
    canvasFree(dst);
  }

  // Without the flag canvasPut copies 255 like any other byte.
  canvasDef *dst = filledCanvas(2, 2, 7);
  canvasDef *src = filledCanvas(1, 1, CANVAS_TRANSPARENT);
  canvasPut(dst, src, 1, 1);
  EXPECT_EQ(CANVAS_TRANSPARENT, dst->rows[1][1]);
  // This variant skips 255 even though the source's flag is not set, so the 7 stays.
  canvasPutRectTransparent(dst, src, 0, 0);
  EXPECT_EQ(7, dst->rows[0][0]);
  canvasFree(src);
  canvasFree(dst);
}

TEST_F(Canvas, SetPixelOnlyInside)
{
  canvasDef *c = filledCanvas(4, 3, 0);
  // Four spots lie one step outside each side, and the last is the far corner inside. Counting
  // over the whole block catches a wrapped write too: (4, 0) unchecked would land on (0, 1).
  const int spots[][2] = {{4, 0}, {0, 3}, {-1, 0}, {0, -1}, {3, 2}};
  for (const auto &p : spots)
    canvasSetPixel(c, p[0], p[1], 9);
  int set = 0;
  for (int i = 0; i < c->size; i++)
    set += c->pixels[i] == 9;
  EXPECT_EQ(1, set);
  EXPECT_EQ(9, c->rows[2][3]);
  canvasFree(c);
}

TEST_F(Canvas, ScaleAndCopy)
{
  canvasDef *c = markedCanvas(4, 4);
  // Halving takes the top left pixel of each 2 x 2 block and does not average, which would yield
  // values that are not marks.
  canvasDef *half = canvasScale(c, 2, 2);
  EXPECT_EQ(mark(0, 0), half->rows[0][0]);
  EXPECT_EQ(mark(2, 0), half->rows[0][1]);
  EXPECT_EQ(mark(0, 2), half->rows[1][0]);
  EXPECT_EQ(mark(2, 2), half->rows[1][1]);
  canvasDef *twice = canvasScale(c, 8, 8);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      EXPECT_EQ(mark(x / 2, y / 2), twice->rows[y][x]);
  EXPECT_EQ(nullptr, canvasScale(c, 0, 2));
  c->transparent = 1;
  canvasDef *copy = canvasCopy(c);
  EXPECT_NE(c->pixels, copy->pixels);
  EXPECT_EQ(0, memcmp(c->pixels, copy->pixels, 16));
  EXPECT_EQ(1, copy->transparent);
  canvasFree(copy);
  canvasFree(twice);
  canvasFree(half);
  canvasFree(c);
}

TEST_F(Canvas, RotateByTheRightAngles)
{
  const int W = 5, H = 3;
  canvasDef *c = markedCanvas(W, H);
  canvasDef *r0 = canvasRotate(c, 0);
  // The result is one larger each way than the turned image; at angle 0 the spare column and row
  // stay transparent.
  ASSERT_EQ(W + 1, r0->width);
  ASSERT_EQ(H + 1, r0->height);
  for (int y = 0; y <= H; y++)
    for (int x = 0; x <= W; x++)
      EXPECT_EQ(x < W && y < H ? mark(x, y) : CANVAS_TRANSPARENT, r0->rows[y][x]) << x << "," << y;

  // A quarter turn: source (x, y) lands at column y, row W - x.
  canvasDef *r90 = canvasRotate(c, 90);
  ASSERT_EQ(H + 1, r90->width);
  ASSERT_EQ(W + 1, r90->height);
  // Source (4, 2) lands at column 2, row 1. Row 0 and column 3 receive nothing and stay
  // transparent.
  for (int y = 0; y <= W; y++)
    for (int x = 0; x <= H; x++)
      EXPECT_EQ(y >= 1 && x < H ? mark(W - y, x) : CANVAS_TRANSPARENT, r90->rows[y][x]) << x << "," << y;
  canvasFree(r90);
  canvasFree(r0);
  canvasFree(c);
}

// Out-of-range angles give a copy, so freeing argument and result is safe.
TEST_F(Canvas, RotateOutOfRangeGivesACopy)
{
  canvasDef *c = markedCanvas(3, 2);
  // 91 and -1 are the nearest angles outside the accepted range of 0 to 90.
  for (int angle : {91, -1, 180, 360}) {
    canvasDef *r = canvasRotate(c, angle);
    ASSERT_NE(nullptr, r);
    EXPECT_NE(c, r);
    EXPECT_NE(c->pixels, r->pixels);
    EXPECT_EQ(0, memcmp(c->pixels, r->pixels, 6));
    canvasFree(r);
  }
  canvasFree(c);
}

// At every angle each written pixel comes from about where the rotation
// maps it, and the inside of the rotated image has no holes.
TEST_F(Canvas, RotateEveryAngleLandsPixelsWithoutHoles)
{
  const int W = 13, H = 9;
  canvasDef *c = markedCanvas(W, H);
  for (int angle = 0; angle <= 90; angle++) {
    canvasDef *r = canvasRotate(c, angle);
    // Fixed point with 12 fraction bits, so 4096 is 1. At 45 degrees both are about 2896, and the
    // width is (2896 * 22 >> 12) + 1 = 16.
    int cs = fixedCos(angle), sn = fixedSin(angle);
    ASSERT_EQ(((cs * W + sn * H) >> 12) + 1, r->width) << angle;
    ASSERT_EQ(((sn * W + cs * H) >> 12) + 1, r->height) << angle;
    double co = cs / 4096.0, si = sn / 4096.0;
    for (int y = 0; y < r->height; y++)
      for (int x = 0; x < r->width; x++) {
        // Inverse of (sx, sy) -> (sx c + sy s, (W - sx) s + sy c) at pixel
        // centres; the walk's rounding and doubled lines stay within 2.5.
        double cx = x + 0.5, cy = y + 0.5 - W * si;
        double sx = cx * co - cy * si - 0.5, sy = cx * si + cy * co - 0.5;
        int v = r->rows[y][x];
        if (v == CANVAS_TRANSPARENT) {
          // Gaps count as holes just well inside the source, here sx from 1.5 to 10.5 and sy from
          // 1.5 to 6.5, because rounding may leave pixels near the border unwritten.
          ASSERT_FALSE(sx > 1.5 && sx < W - 2.5 && sy > 1.5 && sy < H - 2.5)
              << "hole at " << x << "," << y << " angle " << angle;
          continue;
        }
        ASSERT_NEAR(sx, v % 16, 2.5) << x << "," << y << " angle " << angle;
        ASSERT_NEAR(sy, v / 16, 2.5) << x << "," << y << " angle " << angle;
      }
    canvasFree(r);
  }
  canvasFree(c);
}

}  // namespace
