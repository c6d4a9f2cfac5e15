#include <gtest/gtest.h>
#include <math.h>

#include "ppmfix.h"
#include "raster.h"
#include "rscale.h"
#include "testkit.h"

namespace {

int channel(uint32_t p, int shift)
{
  return (int)((p >> shift) & 0xFF);
}

TEST(RasterScale, KernelValues)
{
  struct {
    const char *name;
    double (*fn)(double);
    double x, expected;
  } rows[] = {
      {"hermite centre", filterHermite, 0.0, 1.0},
      {"hermite half", filterHermite, -0.5, 0.5},
      {"hermite support", filterHermite, 1.0, 0.0},
      {"box inside", filterBox, 0.5, 1.0},
      {"box open left end", filterBox, -0.5, 0.0},
      {"triangle", filterTriangle, -0.25, 0.75},
      {"bell centre", filterBell, 0.0, 0.75},
      {"bell outer piece", filterBell, 1.0, 0.125},
      {"bell support", filterBell, 1.5, 0.0},
      {"b-spline centre", filterBSpline, 0.0, 2.0 / 3.0},
      {"b-spline one", filterBSpline, 1.0, 1.0 / 6.0},
      {"b-spline support", filterBSpline, -2.0, 0.0},
      {"sinc centre", filterSinc, 0.0, 1.0},
      {"sinc half", filterSinc, 0.5, 2.0 / M_PI},
      {"sinc zero crossing", filterSinc, 2.0, 0.0},
      {"lanczos centre", filterLanczos3, 0.0, 1.0},
      {"lanczos 1.5", filterLanczos3, 1.5, (-2.0 / (3.0 * M_PI)) * (2.0 / M_PI)},
      {"lanczos support", filterLanczos3, 3.0, 0.0},
      {"mitchell centre", filterMitchell, 0.0, 16.0 / 18.0},
      {"mitchell one", filterMitchell, -1.0, 1.0 / 18.0},
      {"mitchell support", filterMitchell, 2.0, 0.0},
  };
  for (auto &row : rows)
    EXPECT_NEAR(row.fn(row.x), row.expected, 1e-12) << row.name;
  // Mitchell's integer translates sum to 1 (a uniform image keeps its level).
  for (double x : {0.0, 0.3, 0.5, 0.9}) {
    double sum = 0.0;
    for (int k = -3; k <= 3; k++)
      sum += filterMitchell(x + k);
    EXPECT_NEAR(sum, 1.0, 1e-12) << x;
  }
}

// ImageMagick's Mitchell resize, made once by tests/data/filters/make-fixtures.sh.
// The grids differ by a known offset (see the script); only pixels whose
// filter support lies inside the source are compared, since the edges are
// treated differently (reflection here, a cut and renormalised kernel there).
TEST(RasterScale, MitchellMatchesImageMagick)
{
  struct {
    const char *source, *reference;
    int w, h;
    int x0, y0, x1, y1;  // compared region of the result
    int shift;           // reference pixel i + shift matches result pixel i
  } rows[] = {
      // x 3: result pixel i samples source i / 3; support 2 needs 2 <= i / 3 <= n - 3.
      {"filters/src16x12.ppm", "filters/mitchell-up48x36.ppm", 48, 36, 6, 6, 39, 27, 1},
      // / 3: result pixel i samples source 3i with a support of 6 source pixels.
      {"filters/src48x36.ppm", "filters/mitchell-down17x13.ppm", 16, 12, 2, 2, 13, 9, 0},
  };
  for (auto &row : rows) {
    rasterDef *src = ppmFixtureRead(row.source);
    rasterDef *ref = ppmFixtureRead(row.reference);
    ASSERT_TRUE(src && ref) << row.reference;
    rasterDef *out = rasterScale(src, row.w, row.h);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->width == row.w && out->height == row.h);
    int wx = -1, wy = -1;
    int diff = ppmMaxChannelDiff(out, ref, row.x0, row.y0, row.x1, row.y1, row.shift, row.shift, &wx, &wy);
    if (diff > 2)
      ppmWriteOut(out, std::string("rscale-") + (row.reference + 8));
    EXPECT_LE(diff, 2) << row.reference << " worst at " << wx << "," << wy;
    rasterFree(src);
    rasterFree(ref);
    rasterFree(out);
  }
}

TEST(RasterScale, SameSizeIsACopy)
{
  rasterDef *src = ppmFixtureRead("filters/src16x12.ppm");
  ASSERT_TRUE(src);
  src->pixels[5] = RASTER_TRANSPARENT;
  rasterDef *out = rasterScale(src, 16, 12);
  ASSERT_TRUE(out);
  EXPECT_NE(out->pixels, src->pixels);
  EXPECT_EQ(0, memcmp(out->pixels, src->pixels, 16 * 12 * 4));
  rasterFree(src);
  rasterFree(out);
}

// Each pass truncates sums whose weights add up to 1 only up to rounding, so
// each may lose one level: a uniform raster comes back equal or up to two
// levels darker, never lighter.
TEST(RasterScale, UniformLosesAtMostOneLevelPerPass)
{
  struct {
    int w, h, toW, toH;
  } rows[] = {{5, 4, 17, 9}, {20, 16, 7, 5}, {1, 1, 4, 4}, {3, 9, 3, 2}, {2, 2, 1, 1}};
  for (auto &row : rows) {
    rasterDef *src = rasterNew(row.w, row.h, testRgb(200, 100, 7));
    rasterDef *out = rasterScale(src, row.toW, row.toH);
    ASSERT_TRUE(out);
    for (int i = 0; i < row.toW * row.toH; i++) {
      uint32_t p = out->pixels[i];
      EXPECT_TRUE(channel(p, 16) >= 198 && channel(p, 16) <= 200 && channel(p, 8) >= 98 && channel(p, 8) <= 100 &&
                  channel(p, 0) >= 5 && channel(p, 0) <= 7)
          << row.w << "x" << row.h << " to " << row.toW << "x" << row.toH << " pixel " << i << " = " << std::hex << p;
    }
    rasterFree(src);
    rasterFree(out);
  }
}

TEST(RasterScale, SharpEdgeClampsNeverWraps)
{
  // 0 | 255 step: the negative lobes undershoot below 0 and overshoot past 255.
  rasterDef *src = rasterNew(8, 2, 0);
  for (int y = 0; y < 2; y++)
    for (int x = 4; x < 8; x++)
      src->pixels[y * 8 + x] = 0xFFFFFF;
  rasterDef *out = rasterScale(src, 24, 2);
  ASSERT_TRUE(out);
  for (int y = 0; y < 2; y++) {
    const uint32_t *row = out->pixels + y * 24;
    EXPECT_EQ(row[0], 0u);
    EXPECT_GE(channel(row[23], 0), 253);
    for (int x = 1; x < 24; x++)
      EXPECT_GE(channel(row[x], 8), channel(row[x - 1], 8) - 1) << "spike at " << x;
  }
  rasterFree(src);
  rasterFree(out);
}

TEST(RasterScale, TransparentRegionKeepsItsMarker)
{
  // Left half transparent, right half opaque (200, 200, 200).
  rasterDef *src = rasterNew(8, 8, testRgb(200, 200, 200));
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 4; x++)
      src->pixels[y * 8 + x] = RASTER_TRANSPARENT;
  rasterDef *out = rasterScale(src, 16, 16);
  ASSERT_TRUE(out);
  int rimDarker = 0;
  for (int y = 0; y < 16; y++) {
    EXPECT_EQ(out->pixels[y * 16 + 0], RASTER_TRANSPARENT);
    EXPECT_EQ(out->pixels[y * 16 + 5], RASTER_TRANSPARENT);
    EXPECT_GE(channel(out->pixels[y * 16 + 15], 8), 198);
    for (int x = 0; x < 16; x++) {
      uint32_t p = out->pixels[y * 16 + x];
      if (p != RASTER_TRANSPARENT && channel(p, 16) < 190)
        rimDarker = 1;
    }
  }
  EXPECT_TRUE(rimDarker) << "transparent neighbours add nothing to the colour sums";
  rasterFree(src);
  rasterFree(out);
}

TEST(RasterScale, BadArgumentsGiveNull)
{
  rasterDef *src = rasterNew(4, 4, 0);
  EXPECT_EQ(rasterScale(src, 0, 4), nullptr);
  EXPECT_EQ(rasterScale(src, 4, 0), nullptr);
  EXPECT_EQ(rasterScale(src, -3, -3), nullptr);
  EXPECT_EQ(rasterScale(src, RASTER_MAX_SIDE + 1, 1), nullptr);
  EXPECT_EQ(rasterScale(nullptr, 4, 4), nullptr);
  rasterDef empty = {0, 0, nullptr};
  EXPECT_EQ(rasterScale(&empty, 4, 4), nullptr);
  rasterFree(src);
}

}  // namespace
