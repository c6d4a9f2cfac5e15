/*
 * Tests the raster filters against reference images and values worked out by hand.
 * rasterFilterApply takes a row number counted from 1, looks it up in rasterFilters and returns a
 * new raster, which the test frees along with the source. The convolutions are also called
 * directly with small kernels, while grey, brightness and noise change the raster they are given.
 * The noise generator's seed is shared state, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "ppmfix.h"
#include "raster.h"
#include "rfilter.h"
#include "testkit.h"

namespace {

// Every pixel of r equals p.
::testing::AssertionResult allPixels(const rasterDef *r, uint32_t p)
{
  for (int i = 0; i < r->width * r->height; i++)
    if (r->pixels[i] != p)
      return ::testing::AssertionFailure() << "pixel " << i << " is " << std::hex << r->pixels[i] << " not " << p;
  return ::testing::AssertionSuccess();
}

class RasterFilter : public ::testing::Test {
 protected:
  void TearDown() override { rasterRandomReset(); }
};

TEST_F(RasterFilter, TableRowsInMenuOrder)
{
  // Index i here is row i + 1 for rasterFilterApply: Lighter is row 1 and Add noise, at index 16,
  // is row 17. Reordering the table changes what the row numbers in these tests mean.
  const char *names[RASTER_FILTER_COUNT] = {
      "Lighter",         "Darker",         "Low Soften",         "Medium Soften",  "High Soften",
      "Low Sharpen",     "Medium Sharpen", "Soft Sharpen",       "Horizontal Blur", "Vertical Blur",
      "Edge",            "Emboss",         "To Black and White", "Invert Colors",  "Horizontal Flip",
      "Vertical Flip",   "Add noise"};
  for (int i = 0; i < RASTER_FILTER_COUNT; i++) {
    const rasterFilterDef &f = rasterFilters[i];
    EXPECT_STREQ(f.name, names[i]);
    EXPECT_EQ((f.kernel5x5 != 0) + (f.kernel3x3 != 0) + (f.apply != 0), 1) << f.name;
    const int *k = f.kernel5x5 ? f.kernel5x5 : f.kernel3x3;
    if (k) {
      // The divisor follows the weights, at index 25 or 9; with 0 there the convolution would
      // return NULL.
      EXPECT_NE(k[f.kernel5x5 ? 25 : 9], 0) << f.name;
    }
  }
}

// The kernels against ImageMagick's correlation with edge pixels repeated
// (tests/data/filters/make-fixtures.sh).  ImageMagick rounds where the
// filters truncate toward zero, hence the one level.
TEST_F(RasterFilter, KernelsMatchImageMagick)
{
  rasterDef *src = ppmFixtureRead("filters/src32x24.ppm");
  ASSERT_TRUE(src);
  for (int row = 1; row <= 12; row++) {
    char name[64];
    snprintf(name, sizeof name, "filters/conv%02d.ppm", row);
    rasterDef *ref = ppmFixtureRead(name);
    ASSERT_TRUE(ref) << name;
    rasterDef *out = rasterFilterApply(row, src);
    ASSERT_TRUE(out) << name;
    int wx = -1, wy = -1;
    int diff = ppmMaxChannelDiff(out, ref, 0, 0, 31, 23, 0, 0, &wx, &wy);
    // Adding 8 skips the characters of "filters/", so row 3 is written out as rfilter-conv03.ppm.
    if (diff > 1)
      ppmWriteOut(out, std::string("rfilter-") + (name + 8));
    EXPECT_LE(diff, 1) << rasterFilters[row - 1].name << " worst at " << wx << "," << wy;
    for (int i = 0; i < out->width * out->height; i++)
      ASSERT_EQ(out->pixels[i] >> 24, 0u);
    rasterFree(ref);
    rasterFree(out);
  }
  rasterFree(src);
}

TEST_F(RasterFilter, EdgeCases)
{
  // Each source is uniform and edge reads repeat the border, so every output pixel has the same
  // value. Darker takes 7 to 6.3, cut to 6; Lighter takes 250 to 275, held at 255; pure red weighs
  // 255 / 10 = 25.5, cut to 25 = 0x19.
  struct {
    const char *name;
    int row, w, h;
    uint32_t in, out;
  } rows[] = {
      {"Lighter", 1, 3, 3, testRgb(100, 100, 100), testRgb(110, 110, 110)},
      {"Lighter saturates", 1, 3, 3, testRgb(250, 250, 250), testRgb(255, 255, 255)},
      {"Darker", 2, 4, 2, testRgb(100, 50, 7), testRgb(90, 45, 6)},
      {"Edge of uniform is black, borders too", 11, 5, 4, testRgb(90, 140, 30), 0},
      {"Emboss of grey 80", 12, 6, 6, testRgb(80, 80, 80), testRgb(20, 20, 20)},
      {"High Soften 1 x 1", 5, 1, 1, testRgb(1, 2, 3), testRgb(1, 2, 3)},
      {"Soft Sharpen keeps uniform", 8, 7, 3, testRgb(33, 66, 99), testRgb(33, 66, 99)},
      {"Invert", 14, 2, 2, testRgb(0, 100, 255), testRgb(255, 155, 0)},
      {"Invert of the transparent marker", 14, 1, 1, RASTER_TRANSPARENT, 0},
      {"Black and white weighs 1, 6, 3", 13, 2, 1, testRgb(255, 0, 0), 0x191919},
      {"Bits 24-31 cleared by convolution", 4, 3, 3, 0x7F102030, 0x102030},
  };
  for (auto &row : rows) {
    rasterDef *src = rasterNew(row.w, row.h, row.in);
    rasterDef *out = rasterFilterApply(row.row, src);
    ASSERT_TRUE(out) << row.name;
    EXPECT_TRUE(allPixels(out, row.out)) << row.name;
    EXPECT_TRUE(allPixels(src, row.in)) << row.name << ": source changed";
    rasterFree(src);
    rasterFree(out);
  }
}

TEST_F(RasterFilter, RowsOutsideTheTableGiveNull)
{
  rasterDef *src = rasterNew(2, 2, 0);
  // The last value is the smallest int: subtracting 1 from it to get an index would overflow, so
  // the range has to be checked first.
  for (int row : {0, -1, RASTER_FILTER_COUNT + 1, 1000, -2147483647 - 1})
    EXPECT_EQ(rasterFilterApply(row, src), nullptr) << row;
  EXPECT_EQ(rasterFilterApply(1, nullptr), nullptr);
  rasterFree(src);
}

TEST_F(RasterFilter, HighSoftenOnTwoByTwoStaysInRange)
{
  rasterDef *src = rasterNew(2, 2, 0);
  src->pixels[0] = testRgb(10, 200, 0);
  src->pixels[1] = testRgb(50, 100, 0);
  src->pixels[2] = testRgb(30, 150, 0);
  src->pixels[3] = testRgb(20, 120, 0);
  rasterDef *out = rasterFilterApply(5, src);
  ASSERT_TRUE(out);
  // Clamped reads: pixel (0, 0) sees itself 9 times, (1, 0) and (0, 1) 6 times, (1, 1) 4 times.
  EXPECT_EQ(out->pixels[0], testRgb((10 * 9 + 50 * 6 + 30 * 6 + 20 * 4) / 25, (200 * 9 + 100 * 6 + 150 * 6 + 120 * 4) / 25, 0));
  // With equal weights pixel (0, 0) is red 650 / 25 = 26 and green 3780 / 25 = 151. An average
  // cannot leave the range of its inputs, so a stray read outside the raster could show up here.
  for (int i = 0; i < 4; i++) {
    int r = (out->pixels[i] >> 16) & 0xFF, g = (out->pixels[i] >> 8) & 0xFF;
    EXPECT_TRUE(r >= 10 && r <= 50 && g >= 100 && g <= 200) << i;
  }
  rasterFree(src);
  rasterFree(out);
}

TEST_F(RasterFilter, ConvolutionTruncatesAndClamps)
{
  struct {
    const char *name;
    // Nine weights, then the divisor. On a uniform source the result is the value times the sum of
    // the weights, divided by the last number: 200 * -2 / -1 = 400, clamped to 255.
    int kernel[10];
    uint32_t in, out;
  } rows[] = {
      {"negative sum gives 0, never wraps", {0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, testRgb(10, 20, 30), 0},
      {"-7 / 8 truncates to 0", {-1, 0, 0, 0, 0, 0, 0, 0, 0, 8}, testRgb(7, 7, 7), 0},
      {"7 / 8 truncates to 0", {1, 0, 0, 0, 0, 0, 0, 0, 0, 8}, testRgb(7, 7, 7), 0},
      {"15 / 8 truncates to 1", {1, 0, 0, 0, 0, 0, 0, 0, 0, 8}, testRgb(15, 16, 17), testRgb(1, 2, 2)},
      {"negative divisor", {0, 0, 0, 0, -2, 0, 0, 0, 0, -1}, testRgb(100, 200, 1), testRgb(200, 255, 2)},
  };
  for (auto &row : rows) {
    rasterDef *src = rasterNew(3, 3, row.in);
    rasterDef *out = rasterConvolve3x3(src, row.kernel);
    ASSERT_TRUE(out) << row.name;
    EXPECT_TRUE(allPixels(out, row.out)) << row.name;
    rasterFree(src);
    rasterFree(out);
  }
  rasterDef *src = rasterNew(3, 3, 0);
  int zero[26] = {0};
  EXPECT_EQ(rasterConvolve3x3(src, zero), nullptr) << "divisor 0";
  EXPECT_EQ(rasterConvolve5x5(src, zero), nullptr) << "divisor 0";
  EXPECT_EQ(rasterConvolve3x3(src, nullptr), nullptr);
  rasterFree(src);
}

TEST_F(RasterFilter, GetPixelClamps)
{
  rasterDef *r = rasterNew(3, 2, 0);
  // Pixel (x, y) holds y * 3 + x + 1, so (1, 9), clamped to (1, 1), must read 5.
  for (int i = 0; i < 6; i++)
    r->pixels[i] = (uint32_t)i + 1;
  EXPECT_EQ(rasterGetPixel(r, -5, -5), 1u);
  EXPECT_EQ(rasterGetPixel(r, 7, 0), 3u);
  EXPECT_EQ(rasterGetPixel(r, 1, 9), 5u);
  EXPECT_EQ(rasterGetPixel(r, 2, 1), 6u);
  EXPECT_EQ(rasterGetPixel(nullptr, 0, 0), 0u);
  rasterFree(r);
}

TEST_F(RasterFilter, GreyAndBrightness)
{
  rasterDef *r = rasterNew(1, 1, testRgb(255, 0, 0));
  // 255 * 1365 / 4096 is 84.98, cut to 84 = 0x54; exact thirds would give 85.
  rasterGrey(r, 1, 1, 1);  // each weight 1365
  EXPECT_EQ(r->pixels[0], 0x545454u);
  r->pixels[0] = testRgb(10, 20, 30);
  rasterGrey(r, 0, 0, 0);  // no weights: unchanged
  EXPECT_EQ(r->pixels[0], testRgb(10, 20, 30));

  // The change is worked out and cut toward zero before it is added: at -50 percent 101 changes by
  // -50.5, cut to -50, and gives 51 rather than 50.
  struct {
    int percent;
    uint32_t in, out;
  } rows[] = {
      {-100, 0x12FF8001, 0x12000000},  // bits 24-31 kept
      {100, testRgb(100, 200, 3), testRgb(200, 255, 6)},
      {-50, testRgb(101, 7, 0), testRgb(51, 4, 0)},
      {0, 0xAB010203, 0xAB010203},
      {-300, testRgb(9, 9, 9), 0},
  };
  for (auto &row : rows) {
    r->pixels[0] = row.in;
    rasterBrightness(r, row.percent);
    EXPECT_EQ(r->pixels[0], row.out) << row.percent;
  }
  rasterFree(r);
}

TEST_F(RasterFilter, NoiseOnlyBrightensAndRepeatsWithAFixedSeed)
{
  rasterDef *r = rasterNew(1, 1, 0xFF102030);
  rasterNoise(r, 0, 0, 0);
  EXPECT_EQ(r->pixels[0], 0x102030u) << "amplitude 0 adds nothing but clears bits 24-31";
  rasterNoise(r, 1, 1, 1);
  EXPECT_EQ(r->pixels[0], 0x102030u) << "amplitude 1 adds nothing";
  rasterFree(r);

  // With a fixed seed each rasterNoise call starts again from that seed; otherwise b would get the
  // numbers after those used for a.
  rasterRandomFixSeed(12345);
  rasterDef *a = rasterNew(16, 16, testRgb(100, 240, 0));
  rasterDef *b = rasterDup(a);
  rasterNoise(a, 20, 31, 0);
  rasterNoise(b, 20, 31, 0);
  EXPECT_EQ(0, memcmp(a->pixels, b->pixels, 16 * 16 * 4)) << "same seed, same noise";
  int changed = 0;
  for (int i = 0; i < 256; i++) {
    int red = (a->pixels[i] >> 16) & 0xFF, green = (a->pixels[i] >> 8) & 0xFF, blue = a->pixels[i] & 0xFF;
    // An amplitude n adds 0 to n - 1, so red reaches at most 119. Green could reach 270 and is
    // held at 255.
    EXPECT_TRUE(red >= 100 && red < 120 && green >= 240 && green <= 255 && blue == 0) << i;
    changed += red != 100;
  }
  EXPECT_GT(changed, 128);
  // The first noise value follows from the generator: state 12345 -> value bits 16..30.
  rand15Seed(12345);
  // The first value is 7584; shifted right by 4 it is 474, and 474 % 20 = 14, so the first red is
  // 114.
  int first = rand15();
  EXPECT_EQ((a->pixels[0] >> 16) & 0xFF, 100u + (uint32_t)((first >> 4) % 20));

  rasterDef *c = rasterAddNoise(a);
  rasterDef *d = rasterAddNoise(a);
  EXPECT_EQ(0, memcmp(c->pixels, d->pixels, 16 * 16 * 4));
  rasterFree(a);
  rasterFree(b);
  rasterFree(c);
  rasterFree(d);
}

TEST_F(RasterFilter, GeneratorMatchesTheLinearCongruence)
{
  rand15Seed(1);
  // state 1 * 214013 + 2531011 = 2745024, >> 16 = 41; the next state gives 18467.
  EXPECT_EQ(rand15(), 41);
  EXPECT_EQ(rand15(), 18467);
  EXPECT_EQ(rand15(), 6334);
}

TEST_F(RasterFilter, FlipsThroughTheTable)
{
  rasterDef *src = rasterNew(2, 2, 0);
  // The rows are 0 1 and 2 3. A horizontal flip gives 1 0 and 3 2, a vertical one 2 3 and 0 1; the
  // two corners checked tell them from each other and from a half turn.
  for (int i = 0; i < 4; i++)
    src->pixels[i] = (uint32_t)i;
  rasterDef *h = rasterFilterApply(15, src);
  rasterDef *v = rasterFilterApply(16, src);
  ASSERT_TRUE(h && v);
  EXPECT_EQ(h->pixels[0], 1u);
  EXPECT_EQ(h->pixels[3], 2u);
  EXPECT_EQ(v->pixels[0], 2u);
  EXPECT_EQ(v->pixels[3], 1u);
  rasterFree(src);
  rasterFree(h);
  rasterFree(v);
}

}  // namespace
