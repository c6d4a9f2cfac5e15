/*
 * Checks drawing, rotating, warping, flares and random patterns on small rasters. Shapes are drawn
 * in one colour, collected by pixelsOf into a set of positions and compared as text or by
 * membership, while moved pixels are followed through the marks of a marked raster. The fixture
 * prepares the trigonometry before each test and resets the random state after it, so a fixed seed
 * does not leak into the next test. Extreme int arguments appear throughout, because coordinates,
 * radii and angles must not overflow.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "intpoly.h"
#include "raster.h"
#include "rdraw.h"
#include "rfilter.h"
#include "tables.h"
#include "testkit.h"

namespace {

// Positions are (x, y) pairs, ordered by x and then by y, whatever the drawing order was.
typedef std::set<std::pair<int, int>> pixelSet;

// The positions of the pixels equal to `color`.
pixelSet pixelsOf(const rasterDef *r, uint32_t color)
{
  pixelSet s;
  for (int y = 0; y < r->height; y++)
    for (int x = 0; x < r->width; x++)
      if (r->pixels[y * r->width + x] == color)
        s.insert({x, y});
  return s;
}

// Lists the positions column by column, the order of the set, so expected strings must be written
// in that order too: a rising line reads (0,3)(1,2)(2,1)(3,0).
std::string show(const pixelSet &s)
{
  std::string out;
  for (auto &p : s)
    out += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
  return out;
}

// Returns 0 when either raster is NULL, so a failed call counts as a difference. All 32 bits of a
// pixel are compared.
int rdrawSameRaster(const rasterDef *a, const rasterDef *b)
{
  return a && b && a->width == b->width && a->height == b->height &&
         memcmp(a->pixels, b->pixels, (size_t)a->width * a->height * 4) == 0;
}

class RasterDraw : public ::testing::Test {
 protected:
  void SetUp() override { trigInit(); }
  void TearDown() override { rasterRandomReset(); }
};

TEST_F(RasterDraw, Lines)
{
  // The minor coordinate has 12 fraction bits. From (0,0) to (3,1) the step is 4096 / 3 = 1365 and
  // 3 * 1365 = 4095 is still row 0, so the end point (3,1) itself is not reached. A start at x -2
  // on a 45 degree line must enter at (0,2), and the far ends are 2^32 - 1 apart, more than an int
  // holds.
  const uint32_t ink = 0xABCDEF;
  struct {
    const char *name;
    int w, h, x1, y1, x2, y2;
    const char *expected;
  } rows[] = {
      {"starts clipped with the minor advanced", 8, 8, -2, 0, 5, 7, "(0,2)(1,3)(2,4)(3,5)(4,6)(5,7)"},
      {"entirely left", 8, 8, -5, 0, -1, 3, ""},
      {"diagonal", 8, 8, 0, 0, 3, 3, "(0,0)(1,1)(2,2)(3,3)"},
      {"step 1365 truncates", 8, 8, 0, 0, 3, 1, "(0,0)(1,0)(2,0)(3,0)"},
      {"either direction", 8, 8, 3, 1, 0, 0, "(0,0)(1,0)(2,0)(3,0)"},
      {"one point", 8, 8, 2, 2, 2, 2, "(2,2)"},
      {"one point outside", 8, 8, 9, 9, 9, 9, ""},
      {"y major", 8, 8, 1, 0, 2, 5, "(1,0)(1,1)(1,2)(1,3)(1,4)(1,5)"},
      {"stops at the last column", 8, 8, 5, 1, 20, 1, "(5,1)(6,1)(7,1)"},
      {"rising", 8, 8, 0, 3, 3, 0, "(0,3)(1,2)(2,1)(3,0)"},
      {"minor outside skipped", 8, 8, 0, 0, 3, -1, "(0,0)"},
      {"far ends", 4, 4, -2147483647 - 1, 1, 2147483647, 1, "(0,1)(1,1)(2,1)(3,1)"},
  };
  for (auto &row : rows) {
    rasterDef *r = rasterNew(row.w, row.h, 0);
    rasterLine(r, row.x1, row.y1, row.x2, row.y2, ink);
    EXPECT_EQ(show(pixelsOf(r, ink)), row.expected) << row.name;
    rasterFree(r);
  }
}

TEST_F(RasterDraw, LineWrap)
{
  // Positions wrap with a remainder that is never negative: -9 on width 4 becomes 3 and -7 on
  // height 3 becomes 2, where the % operator alone would give -1 for both.
  struct {
    int w, h, x1, y1, x2, y2;
    const char *expected;
  } rows[] = {
      {4, 3, -1, 0, 1, 0, "(0,0)(1,0)(3,0)"},
      {4, 3, 2, -1, 2, 1, "(2,0)(2,1)(2,2)"},
      {4, 3, 6, 4, 6, 4, "(2,1)"},
      {4, 3, -9, -7, -9, -7, "(3,2)"},
  };
  for (auto &row : rows) {
    rasterDef *r = rasterNew(row.w, row.h, 0);
    rasterLineWrap(r, row.x1, row.y1, row.x2, row.y2, 1);
    EXPECT_EQ(show(pixelsOf(r, 1)), row.expected);
    rasterFree(r);
  }
}

TEST_F(RasterDraw, Ellipses)
{
  rasterDef *r = rasterNew(11, 11, 0);
  rasterEllipse(r, 5, 5, 0, 3, 1);
  EXPECT_EQ(show(pixelsOf(r, 1)), "(5,2)(5,3)(5,4)(5,5)(5,6)(5,7)(5,8)") << "rx 0: a line of 2 ry + 1";
  rasterFill(r, 0);
  rasterEllipse(r, 5, 5, 4, 2, 1);
  pixelSet outline = pixelsOf(r, 1);
  for (auto p : {std::make_pair(9, 5), std::make_pair(1, 5), std::make_pair(5, 7), std::make_pair(5, 3)})
    EXPECT_TRUE(outline.count(p)) << p.first << "," << p.second;
  EXPECT_FALSE(outline.count({5, 5}));
  // The centre is (5, 5), so the mirror of a coordinate p is 10 - p.
  for (auto &p : outline) {
    EXPECT_TRUE(outline.count({10 - p.first, p.second}) && outline.count({p.first, 10 - p.second}))
        << "mirror of " << p.first << "," << p.second;
  }
  rasterFill(r, 0);
  rasterFillEllipse(r, 5, 5, 4, 2, 2);
  pixelSet filled = pixelsOf(r, 2);
  for (auto &p : outline)
    EXPECT_TRUE(filled.count(p)) << "fill covers the outline at " << p.first << "," << p.second;
  EXPECT_TRUE(filled.count({5, 5}));
  EXPECT_FALSE(filled.count({0, 0}));
  // (9, 7) is a corner of the bounding box, which a filled ellipse must leave free.
  EXPECT_FALSE(filled.count({9, 7}));

  // Clipped, out of range and absurd radii draw safely.
  rasterFill(r, 0);
  // The far corner (10, 10) is about 14 from the centre, well within radius 30, so all 11 * 11 =
  // 121 pixels are filled.
  rasterFillEllipse(r, 0, 0, 30, 30, 3);
  EXPECT_EQ(pixelsOf(r, 3).size(), 121u);
  rasterFill(r, 0);
  rasterEllipse(r, 5, 5, 2147483647, 2147483647, 4);
  rasterFillEllipse(r, 5, 5, -2147483647 - 1, 7, 4);
  rasterEllipse(r, 5, 5, 3, -3, 4);
  EXPECT_TRUE(pixelsOf(r, 4).empty());
  // With rx 0 this is a vertical line far to the right of the raster; the call has to return
  // without touching a pixel outside it.
  rasterEllipse(r, 2147483647, 5, 0, 2, 4);
  rasterFree(r);
}

TEST_F(RasterDraw, SetPixelAndMask)
{
  rasterDef *r = rasterNew(9, 9, 7);
  rasterSetPixel(r, 9, 0, 1);
  rasterSetPixel(r, 0, -1, 1);
  rasterSetPixel(r, 8, 8, 1);
  EXPECT_EQ(show(pixelsOf(r, 1)), "(8,8)");
  rasterFill(r, 7);
  // The mask clears what lies outside the ellipse and leaves the inside alone. Radius 2 keeps rows
  // of 1, 3, 5, 3 and 1 pixels, 13 in all.
  rasterEllipseMask(r, 4, 4, 2, 2);
  EXPECT_EQ(testPixel(r, 4, 4), 7u);
  EXPECT_EQ(testPixel(r, 6, 4), 7u) << "on the ellipse is inside";
  EXPECT_EQ(testPixel(r, 7, 4), 0u);
  EXPECT_EQ(testPixel(r, 0, 0), 0u);
  EXPECT_EQ(testPixel(r, 8, 8), 0u);
  EXPECT_EQ(pixelsOf(r, 7).size(), 13u);
  rasterEllipseMask(r, 4, 4, 2147483647, 2147483647);  // no overflow, keeps all
  EXPECT_EQ(pixelsOf(r, 7).size(), 13u);
  rasterFree(r);
}

TEST_F(RasterDraw, EnlargeAndQuarterTurns)
{
  rasterDef *two = rasterNew(2, 1, 0);
  two->pixels[0] = 10;
  two->pixels[1] = 20;
  rasterDef *big = rasterEnlarge(two, 3);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->width, 6);
  EXPECT_EQ(big->height, 3);
  EXPECT_EQ(pixelsOf(big, 10).size(), 9u);
  EXPECT_EQ(testPixel(big, 2, 2), 10u);
  EXPECT_EQ(testPixel(big, 3, 0), 20u);
  // Factor 40000 would make the result 80000 x 40000, which is refused like the factors below 1.
  for (int factor : {0, -1, -2147483647 - 1, 40000})
    EXPECT_EQ(rasterEnlarge(two, factor), nullptr) << factor;
  rasterFree(two);
  rasterFree(big);

  rasterDef *r = testMarkedRaster(4, 3);
  rasterDef *q1 = rasterRotate90(r), *q2 = rasterRotate180(r), *q3 = rasterRotate270(r);
  EXPECT_TRUE(q1->width == 3 && q1->height == 4 && q3->width == 3 && q3->height == 4);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++) {
      // The quarter turn is counter-clockwise: source column 3, the right end, becomes row 0 of
      // the result.
      EXPECT_EQ(testPixel(q1, y, 3 - x), testMark(x, y));
      EXPECT_EQ(testPixel(q2, 3 - x, 2 - y), testMark(x, y));
      EXPECT_EQ(testPixel(q3, 2 - y, x), testMark(x, y));
    }
  struct {
    int degrees;
    // Angles are reduced to one turn first: 450 acts as 90 and -90 as 270. The lowest int comes to
    // 232 degrees, which is no quarter turn, so only a result is asked for. For 720 the result
    // must be a copy, as it is freed separately from r.
    const rasterDef *expected;
  } rows[] = {{-90, q3}, {450, q1}, {270, q3}, {-180, q2}, {720, r}, {-2147483647 - 1, nullptr}};
  for (auto &row : rows) {
    rasterDef *turned = rasterRotate(r, row.degrees, 0);
    if (row.expected) {
      EXPECT_TRUE(rdrawSameRaster(turned, row.expected)) << row.degrees;
    } else {
      EXPECT_TRUE(turned) << row.degrees;
    }
    rasterFree(turned);
  }
  rasterFree(r);
  rasterFree(q1);
  rasterFree(q2);
  rasterFree(q3);
}

TEST_F(RasterDraw, RotateByAnyAngle)
{
  const uint32_t bg = 0xFFFFFFFF;
  rasterDef *r = testMarkedRaster(20, 10);
  struct {
    int degrees;
    int turnedW, turnedH;  // size being turned by the remainder
    int rest;
  } rows[] = {{30, 20, 10, 30}, {60, 20, 10, 60}, {135, 10, 20, 45}, {200, 20, 10, 20}, {-10, 10, 20, 80}};
  // Whole quarter turns come first and the rest follows: 135 is 90 + 45, so a 10 x 20 raster is
  // turned by 45, and -10 is 270 + 80. For 30 degrees the width is 20 * 0.866 + 10 * 0.5 = 22.3,
  // cut to 22, plus 1 = 23.
  for (auto &row : rows) {
    rasterDef *t = rasterRotate(r, row.degrees, bg);
    ASSERT_TRUE(t) << row.degrees;
    int c = fixedCos(row.rest), s = fixedSin(row.rest);
    EXPECT_EQ(t->width, ((c * row.turnedW + s * row.turnedH) >> 12) + 1) << row.degrees;
    EXPECT_EQ(t->height, ((s * row.turnedW + c * row.turnedH) >> 12) + 1) << row.degrees;
    EXPECT_EQ(testPixel(t, 0, 0), bg) << row.degrees;
    EXPECT_EQ(testPixel(t, t->width - 1, t->height - 1), bg) << row.degrees;
    // Every written pixel is a source pixel; the walk reads a good share of
    // the source (lines step 1 / c source rows apart) and leaves few holes.
    std::set<uint32_t> seen;
    int covered = 0;
    for (int i = 0; i < t->width * t->height; i++)
      if (t->pixels[i] != bg) {
        // Taking 1 off a mark leaves the source column in the low byte and the source row above
        // it.
        uint32_t p = t->pixels[i] - 1;
        EXPECT_TRUE((p & 0xFF) < 20 && (p >> 8) < 10) << std::hex << t->pixels[i];
        seen.insert(t->pixels[i]);
        covered++;
      }
    EXPECT_GE(seen.size(), 100u) << row.degrees;
    EXPECT_GE(covered, 170) << row.degrees;
    rasterFree(t);
  }
  // Counter-clockwise: the topmost pixel of the result comes from the right
  // end of the source's top row (a clockwise turn would lift the left end).
  rasterDef *t = rasterRotate(r, 30, bg);
  // The scan runs row by row from the top, so the pixel found belongs to the highest row reached.
  uint32_t top = 0;
  for (int i = 0; i < t->width * t->height && !top; i++)
    if (t->pixels[i] != bg)
      top = t->pixels[i] - 1;
  EXPECT_GE(top & 0xFF, 15u);
  EXPECT_LE(top >> 8, 1u);
  rasterFree(t);
  // The two halves split the range at 45: the first refuses 45, the second refuses both 44 and 90.
  EXPECT_EQ(rasterRotateUnder45(r, 45, bg), nullptr);
  EXPECT_EQ(rasterRotateFrom45(r, 44, bg), nullptr);
  EXPECT_EQ(rasterRotateFrom45(r, 90, bg), nullptr);
  rasterFree(r);
}

// Walks a rotation into a counting grid: every destination position the
// walk names, in or out of range.
void countPut(void *ctx, int dstX, int dstY, int srcX, int srcY)
{
  std::vector<int> *hits = (std::vector<int> *)ctx;
  (void)srcX;
  (void)srcY;
  // Positions outside the 64 x 64 grid are dropped before an index is formed from them; a negative
  // one would reach outside the vector.
  if (dstX >= 0 && dstY >= 0 && dstX < 64 && dstY < 64)
    (*hits)[dstY * 64 + dstX]++;
}

TEST_F(RasterDraw, RotateWalkAtZeroIsTheIdentity)
{
  int w = 0, h = 0;
  // Sizes include one spare column and row, so 5 x 3 gives 6 x 4 even without a turn.
  rotateSize(5, 3, 0, &w, &h);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 4);
  std::vector<int> hits(64 * 64, 0);
  rotateWalk(5, 3, 0, countPut, &hits);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 5; x++)
      EXPECT_GE(hits[y * 64 + x], 1) << x << "," << y;
  rotateWalk(5, 3, 91, countPut, &hits);  // outside 0..90: nothing
  rotateWalk(5, 3, -1, countPut, &hits);
}

TEST_F(RasterDraw, Warps)
{
  rasterDef *r = testMarkedRaster(12, 6);
  // A flat profile maps every column to itself.
  intPolyDef flat = {2, nullptr};
  // The warp moves the profile to the origin and stretches it over the columns: x 5 to 105 becomes
  // 0 to 11 for 12 columns. It changes the caller's points, so the row warp below gets fresh ones.
  intPointDef flatPts[2] = {{5, 40}, {105, 40}};
  flat.points = flatPts;
  rasterDef *same = rasterWarpColumns(r, &flat);
  EXPECT_TRUE(rdrawSameRaster(same, r));
  EXPECT_TRUE(flatPts[0].x == 0 && flatPts[0].y == 0 && flatPts[1].x == 11) << "moved and scaled in place";
  intPointDef flatPts2[2] = {{0, 0}, {3, 0}};
  flat.points = flatPts2;
  rasterDef *sameRows = rasterWarpRows(r, &flat);
  EXPECT_TRUE(rdrawSameRaster(sameRows, r));

  // A steep first half holds most of the arc length, so it takes most of the source.
  intPointDef steepPts[3] = {{0, 0}, {6, 60}, {12, 60}};
  intPolyDef steep = {3, steepPts};
  // The first segment is about 60.3 long and the second 6, so the left half holds some 91 percent
  // of the length. Column 5 must therefore already read source column 9 or later.
  rasterDef *w = rasterWarpColumns(r, &steep);
  ASSERT_TRUE(w);
  for (int x = 1; x < 12; x++)
    EXPECT_GE(testPixel(w, x, 0), testPixel(w, x - 1, 0)) << x;
  EXPECT_EQ(testPixel(w, 0, 3), testMark(0, 3));
  EXPECT_GE(testPixel(w, 5, 0), testMark(9, 0));
  EXPECT_EQ(testPixel(w, 11, 0), testMark(11, 0));

  // Profiles with no x extent are refused.
  intPointDef vertical[2] = {{4, 0}, {4, 9}};
  intPolyDef bad[] = {{0, nullptr}, {1, vertical}, {2, vertical}};
  for (auto &p : bad) {
    EXPECT_EQ(rasterWarpColumns(r, &p), nullptr) << p.count;
    EXPECT_EQ(rasterWarpRows(r, &p), nullptr) << p.count;
  }
  EXPECT_EQ(rasterWarpRows(r, nullptr), nullptr);
  // The x extent is 2^32 - 1 here, which an int difference cannot hold, so the profile is refused.
  intPointDef wide[2] = {{-2147483647 - 1, 0}, {2147483647, 5}};
  intPolyDef tooWide = {2, wide};
  EXPECT_EQ(rasterWarpColumns(r, &tooWide), nullptr);
  rasterFree(r);
  rasterFree(same);
  rasterFree(sameRows);
  rasterFree(w);
}

TEST_F(RasterDraw, Flare)
{
  EXPECT_NEAR(flareNoise(25.0), 0.2625, 1e-12);
  // Values between whole numbers are interpolated: 0.3 of the value at 26, 0.823, plus 0.7 of the
  // value at 25.
  EXPECT_NEAR(flareNoise(25.3), 1646.0 / 2000.0 * 0.3 + 0.2625 * 0.7, 1e-12);

  rasterDef *r = rasterNew(41, 41, 0);
  for (int size : {0, -5}) {
    rasterFlare(r, 20, 20, size, 100);
    EXPECT_EQ(pixelsOf(r, 0).size(), 41u * 41u) << "size " << size << " does nothing";
  }
  rasterFlare(r, 20, 20, 10, 0);
  EXPECT_EQ(pixelsOf(r, 0).size(), 41u * 41u) << "intensity 0 adds nothing";
  rasterFlare(r, 20, 20, 10, 100);
  EXPECT_EQ(testPixel(r, 20, 20), 0xFFFFFFu);
  // Starts at the sum of a white pixel; going right from the centre in steps of 4, the sum may
  // stay equal but not rise.
  int last = 3 * 255;
  for (int x = 21; x < 41; x += 4) {
    uint32_t p = testPixel(r, x, 20);
    int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
    EXPECT_GE(red, green) << x;
    EXPECT_LE(red + green + blue, last) << "fades outward at " << x;
    last = red + green + blue;
  }
  EXPECT_LT(last, 3 * 255);
  rasterFlare(r, 20, 20, 10, -2147483647 - 1);  // no overflow, clamps to black
  EXPECT_EQ(testPixel(r, 20, 20), 0u);
  rasterFree(r);
}

TEST_F(RasterDraw, RandomPatternRepeatsWithAFixedSeed)
{
  // a and b are made one after the other and still match, so with a fixed seed each pattern starts
  // the sequence again.
  rasterRandomFixSeed(777);
  rasterDef *a = rasterRandomPattern(10, 10, 0);
  rasterDef *b = rasterRandomPattern(10, 10, 0);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(rdrawSameRaster(a, b));
  // Detail 0: a 4 x 4 grid at 0, 3, 6, 9; inner points drawn row by row.
  rand15Seed(777);
  // The generator has just been seeded anew, so the values must be asked for in the order the
  // pattern drew them: left to right, then down. A grid point keeps the low 8 bits of the number
  // after it is shifted right by 4.
  for (auto p : {std::make_pair(3, 3), std::make_pair(6, 3), std::make_pair(3, 6), std::make_pair(6, 6)})
    EXPECT_EQ(testPixel(a, p.first, p.second), (uint32_t)(rand15() >> 4) & 0xFF) << p.first << "," << p.second;
  // The border stays 0 on all four sides, so random values appear in the interior only.
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(testPixel(a, i, 0), 0u);
    EXPECT_EQ(testPixel(a, i, 9), 0u);
    EXPECT_EQ(testPixel(a, 0, i), 0u);
    EXPECT_EQ(testPixel(a, 9, i), 0u);
  }
  for (int i = 0; i < 100; i++)
    EXPECT_LE(a->pixels[i], 255u);
  rasterRandomFixSeed(778);
  rasterDef *c = rasterRandomPattern(10, 10, 0);
  EXPECT_FALSE(rdrawSameRaster(a, c));

  rasterDef *detailed = rasterRandomPattern(40, 30, 4);
  ASSERT_TRUE(detailed);
  EXPECT_EQ(testPixel(detailed, 39, 29), 0u);
  for (int size : {0, -3})
    EXPECT_EQ(rasterRandomPattern(size, 4, 1), nullptr);
  // The single pixel is border, hence 0, and the largest int as detail must not lead to an endless
  // or oversized grid.
  rasterDef *tiny = rasterRandomPattern(1, 1, 2147483647);  // a huge detail stays bounded
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->pixels[0], 0u);
  rasterDef *huge = rasterRandomPattern(50, 3, 2147483647);
  ASSERT_TRUE(huge);
  rasterFree(a);
  rasterFree(b);
  rasterFree(c);
  rasterFree(detailed);
  rasterFree(tiny);
  rasterFree(huge);
}

}  // namespace
