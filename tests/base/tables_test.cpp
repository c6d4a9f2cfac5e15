/*
 * Checks colour tables, angle tables, fixed-point maths and a random generator against hand-worked
 * values and against formulas computed on the spot. Colours use a 216-entry cube with six levels
 * per channel, 51 apart, and fixed-point numbers count in 1/4096. The tables are filled once
 * before the first test and then only read, while the generator's seed is shared state that is put
 * back after each test.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <vector>

#include "tables.h"

namespace {

class Tables : public testing::Test {
 protected:
  static void SetUpTestSuite()
  {
    colorTablesInit();
    trigInit();
  }
  // The seed outlives a test, so resetting it keeps results independent of the order in which
  // tests run.
  void TearDown() override { randomSetSeed(1); }
};

TEST_F(Tables, CubeOrderAndLevels)
{
  // An index is 36 * red level + 6 * green level + blue level: 198 = 5 * 36 + 3 * 6 + 0 gives FF,
  // 99, 00. From 216 to 255 the result is 0xFFFFFFFF, and 256 + 43 wraps round to 43.
  struct {
    int index;
    uint32_t rgb;
  } cube[] = {{0, 0x000000}, {1, 0x000033}, {5, 0x0000FF}, {6, 0x003300},   {36, 0x330000},
              {43, 0x333333}, {198, 0xFF9900}, {215, 0xFFFFFF}, {216, 0xFFFFFFFF}, {255, 0xFFFFFFFF},
              {256 + 43, 0x333333}};
  for (auto &c : cube)
    EXPECT_EQ(c.rgb, colorIndexToRgb(c.index)) << c.index;
  for (int i = 0; i < 216; i++) {
    int r, g, b;
    colorIndexToComponents(i, &r, &g, &b);
    ASSERT_EQ(colorCube[i], (uint32_t)(r << 16 | g << 8 | b));
    // Dividing a component by 51 recovers its level, so this rebuilds the index from the step
    // tables.
    ASSERT_EQ(i, colorRedSteps[r / 51] + colorGreenSteps[g / 51] + b / 51);
    ASSERT_EQ(i, colorIndexFromRgb(colorCube[i]));
  }
  EXPECT_EQ(180, colorRedSteps[5]);
  EXPECT_EQ(30, colorGreenSteps[5]);
}

TEST_F(Tables, ColourConversions)
{
  // Green 128 rounds to level 3 here (180 + 18 = 198), but the component version below rounds down
  // to level 2 (180 + 12 = 192).
  EXPECT_EQ(198, colorIndexFromRgb(0x00FF8000));
  EXPECT_EQ(255, colorIndexFromRgb(0xFFFFFFFF));
  EXPECT_EQ(192, colorIndexFromComponents(255, 128, 0));
  EXPECT_EQ(215, colorIndexFromComponents(300, 999, 256)) << "channels beyond 255 clamp";
  EXPECT_EQ(0, colorIndexFromComponents(-5, 0, -1));
  EXPECT_EQ(102, colorLevelFloor(150));
  EXPECT_EQ(255, colorLevelFloor(255));
  EXPECT_EQ(0, colorLevelFloor(50));

  // The switch between levels 0 and 1 falls between 25 (0x19) and 26 (0x1A), as 25.5 is halfway to
  // 51.
  struct {
    uint32_t rgb;
    int index;
  } nearest[] = {{0x00FFFFFF, 215}, {0x00191919, 0}, {0x001A1A1A, 43}, {0x00FF8000, 198}, {0x00FE0101, 180}};
  for (auto &n : nearest)
    EXPECT_EQ(n.index, colorIndexNearest(n.rgb)) << std::hex << n.rgb;
}

TEST_F(Tables, DitherAndShadePatterns)
{
  for (int i = 0; i < 216; i++) {
    int r, g, b;
    colorIndexToComponents(i, &r, &g, &b);
    uint32_t k = (uint32_t)i;
    // A colour exactly on a cube level needs no mixing, so its index fills all four bytes.
    ASSERT_EQ(k << 24 | k << 16 | k << 8 | k, colorDither4(r, g, b));
    const uint8_t *full = colorShadePattern(i, 0), *black = colorShadePattern(i, 50);
    for (int j = 0; j < 4; j++) {
      ASSERT_EQ(i, full[j]);
      ASSERT_EQ(0, black[j]);
    }
  }
  // 25 grey lies between levels 0 and 1: the picks alternate, first in the top byte.
  EXPECT_EQ(0x002B002Bu, colorDither4(25, 25, 25));
  // Cube 43 (51 grey) darkened by 26/50 is 25 grey; pattern bytes low byte first.
  const uint8_t *p = colorShadePattern(43, 26);
  // The same 0x002B002B as above (0x2B is 43), read from its low byte up.
  EXPECT_EQ((std::vector<int>{43, 0, 43, 0}), (std::vector<int>{p[0], p[1], p[2], p[3]}));
  // Out-of-range levels clamp; indices beyond the cube give transparent.
  EXPECT_EQ(colorShadePattern(43, 50), colorShadePattern(43, 99));
  EXPECT_EQ(colorShadePattern(43, 0), colorShadePattern(43, -1));
  EXPECT_EQ(255, colorShadePattern(230, 10)[0]);
  EXPECT_EQ(colorShadePattern(43, 3), colorShadePattern(256 + 43, 3));
}

TEST_F(Tables, AngleTables)
{
  struct {
    int deg, fcos, fsin;
  } rows[] = {{0, 4096, 0},     {1, 4095, 71},      {30, 3547, 2048},  {45, 2896, 2896},  {60, 2048, 3547},
              {89, 71, 4095},   {90, 0, 4096},      {135, -2896, 2896}, {180, -4096, 0},  {181, -4095, -71},
              {270, 0, -4096},  {300, 2048, -3547}, {359, 4095, -71}};
  for (auto &r : rows) {
    EXPECT_EQ(r.fcos, fixedCos(r.deg)) << r.deg;
    EXPECT_EQ(r.fsin, fixedSin(r.deg)) << r.deg;
    // Exact equality holds only if the value is computed in double and narrowed to float once.
    EXPECT_EQ((float)cos(r.deg * M_PI / 180), cosDeg(r.deg)) << r.deg;
    EXPECT_EQ((float)sin(r.deg * M_PI / 180), sinDeg(r.deg)) << r.deg;
  }
  EXPECT_EQ(0.5f, cosDeg(60));
  EXPECT_EQ(0.5f, sinDeg(30));
  // Angles outside 0..359 are reduced instead of reading beyond the table.
  EXPECT_EQ(fixedCos(300), fixedCos(-60));
  EXPECT_EQ(fixedSin(1), fixedSin(721));
  EXPECT_EQ(sinDeg(359), sinDeg(-1));
}

// A typed float angle as whole degrees, without overflow whatever its size
// (-2147483648 is a whole turn count away from -128), keeping its sign.
TEST_F(Tables, FloatAnglesAsWholeDegrees)
{
  // 1e10 is 27777777 turns plus 280 degrees, so its negative lands on 360 - 280 = 80. Values that
  // are not finite give 0.
  const struct {
    float in;
    int out;
  } cases[] = {{10.7f, 10},     {-30.0f, 330},  {725.9f, 5},   {-0.5f, 0},         {360.0f, 0},
               {1e10f, 280},    {-1e10f, 80},   {NAN, 0},      {INFINITY, 0},      {-INFINITY, 0},
               {-2147483648.0f, 232},           {3e38f, (int)fmod((double)3e38f, 360.0)}};
  for (const auto &c : cases)
    EXPECT_EQ(c.out, degIndex(degWhole(c.in))) << c.in;
  EXPECT_EQ(-128, degWhole(-2147483648.0f));
  EXPECT_EQ(-270, degWhole(-270.9f));
}

TEST_F(Tables, FixedPointArithmetic)
{
  // The product is shifted down by 12 bits: 4096 * 4096 >> 12 is 4096, while -1 >> 12 stays -1.
  EXPECT_EQ(4096, fixedMul(4096, 4096));
  EXPECT_EQ(-6144, fixedMul(-4096, 6144));
  EXPECT_EQ(-1, fixedMul(-1, 1)) << "arithmetic shift rounds down";
  EXPECT_EQ(2048, fixedDiv(1, 2));
  EXPECT_EQ(-2048, fixedDiv(-1, 2));
  // -1 * 4096 / 8192 is -0.5 and becomes 0; the next line's -1.5 becomes -1. A zero divisor gives
  // 0.
  EXPECT_EQ(0, fixedDiv(-1, 8192)) << "quotient truncates toward zero";
  EXPECT_EQ(-1, fixedDiv(-3, 8192));
  EXPECT_EQ(0, fixedDiv(5, 0));
  EXPECT_EQ(fixedMul(3000, 3000), fixedSquare(3000));
  EXPECT_NEAR(8192, fixedSqrt(4 * 4096), 5);
  EXPECT_NEAR(4096, fixedSqrt(4096), 5);
  EXPECT_NEAR(2896, fixedSqrt(2048), 6);
  EXPECT_EQ(0, fixedSqrt(0));
  EXPECT_EQ(0, fixedSqrt(-4096));

  EXPECT_EQ(4096, fixedFromFloat(1.0f));
  EXPECT_EQ(2048, fixedFromDouble(0.5));
  EXPECT_EQ(-2048, fixedFromDouble(-0.5));
  EXPECT_EQ(1, fixedFromDouble(0.5 / 4096)) << "halves round up";
  EXPECT_EQ(0, fixedFromDouble(NAN));
  // Too large for 32 bits, so the result saturates.
  EXPECT_EQ(INT32_MAX, fixedFromDouble(1e20));
  EXPECT_EQ(0.25f, fixedToFloat(1024));
  EXPECT_EQ(6.25f, squareFloat(2.5f));
  EXPECT_FLOAT_EQ(60.0f, acosDeg(0.5f));
  // A dot product of unit vectors just past 1 or -1 by rounding.
  EXPECT_EQ(0.0f, acosDeg(1.0000001f));
  EXPECT_FLOAT_EQ(180.0f, acosDeg(-1.0000001f));
}

TEST_F(Tables, FixedAcos)
{
  // The result is in degrees, also scaled by 4096, and inputs beyond ±4096 clamp to 0 or 180
  // degrees.
  EXPECT_EQ(0, fixedAcos(4096));
  EXPECT_EQ(0, fixedAcos(5000));
  EXPECT_EQ(90 * 4096, fixedAcos(0));
  EXPECT_EQ(180 * 4096, fixedAcos(-4096));
  EXPECT_EQ(180 * 4096, fixedAcos(-5000));
  EXPECT_EQ(60 * 4096, fixedAcos(2048));
  // Between table entries the angle is interpolated: within a degree everywhere.
  for (int c = -4096; c <= 4096; c += 37)
    ASSERT_NEAR(acos(c / 4096.0) * 180 / M_PI, fixedAcos(c) / 4096.0, 1.0) << c;
}

TEST_F(Tables, MinimalStandardGenerator)
{
  // Each step is seed * 16807 modulo 0x7FFFFFFF; 16807 squared is still below the modulus, so the
  // second value is the plain product.
  EXPECT_EQ(16807, randomNext(1));
  EXPECT_EQ(282475249, randomNext(16807));
  randomSetSeed(1);
  const int first[] = {16807, 282475249, 1622650073, 984943658, 1144108930, 470211272, 101027544, 1457850878};
  for (int v : first)
    EXPECT_EQ(v, randomInt());
  randomSetSeed(1);
  int v = 0;
  for (int i = 0; i < 10000; i++)
    v = randomInt();
  EXPECT_EQ(1043618065, v) << "the generator's published check value";
  EXPECT_EQ(v, randomGetSeed());

  // The 32-bit method agrees with the 64-bit product everywhere in range.
  const uint32_t seeds[] = {1, 2, 0xFFFF, 0x10000, 0x12345678, 0x7FFF0000, 0x7FFFFFFD, 0x7FFFFFFE};
  for (uint32_t s : seeds)
    EXPECT_EQ((int)((uint64_t)s * 16807 % 0x7FFFFFFF), randomNext(s)) << s;

  // Zero times 16807 stays zero, so a zero seed is replaced by 1.
  randomSetSeed(0);
  EXPECT_EQ(1, randomGetSeed());
  randomSetSeed(-1);  // 0x7FFFFFFF would be a fixed point
  EXPECT_EQ(1, randomGetSeed());
  // The top bit is dropped, leaving 5.
  randomSetSeed((int)0x80000005);
  EXPECT_EQ(5, randomGetSeed());
}

}  // namespace
