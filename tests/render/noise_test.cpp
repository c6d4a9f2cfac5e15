// Gradient noise, turbulence, the cellular grid and the colour functions:
// their defining properties, a transcription of the classic reference noise
// fed the same tables, and inputs scripts may pass (huge, endless, NaN).
#include <gtest/gtest.h>
#include <math.h>

#include "noise.h"
#include "refnoise.h"
#include "tables.h"

namespace {

// Checks the noise functions through exact identities, against a reference implementation, and
// with inputs far outside the usual range. The fixture discards the noise state and then sets a
// fixed seed, so the tests start from the same tables; the one test that builds them again calls
// noiseReset before perlinSetSeed too. The seed of the shared random generator is noted in SetUp
// and put back in TearDown, because that test changes it.
class NoiseTest : public ::testing::Test {
 protected:
  int sharedSeed = 0;
  void SetUp() override
  {
    noiseReset();
    perlinSetSeed(20260101);
    sharedSeed = randomGetSeed();
  }
  void TearDown() override
  {
    noiseReset();
    randomSetSeed(sharedSeed);
  }
};

const vec3dDef samples[] = {{0.3f, 0.7f, 1.9f},   {-2.25f, 5.5f, 0.125f}, {13.1f, -7.6f, 200.4f},
                            {-4100.3f, 2.2f, -5000.7f}, {0.5f, 0.5f, 0.5f}, {-0.01f, -0.99f, 3.33f}};

TEST_F(NoiseTest, EqualsTheReferenceNoiseOnTheSameTables)
{
  for (const vec3dDef &p : samples) {
    float v[3] = {p.x, p.y, p.z};
    // Compared without a tolerance, so a change in the order of the float operations can already
    // fail here.
    EXPECT_EQ(referenceNoise3(v), perlinNoise(&p)) << p.x << " " << p.y << " " << p.z;
  }
  // The tables: a permutation of 0..255 repeated, unit gradients repeated.
  const int *perm = perlinPermutation();
  const float(*g)[3] = perlinGradients();
  std::vector<int> seen(256, 0);
  for (int i = 0; i < 256; i++) {
    seen[perm[i]]++;
    float len = sqrtf(g[i][0] * g[i][0] + g[i][1] * g[i][1] + g[i][2] * g[i][2]);
    EXPECT_NEAR(1.0f, len, 1e-5f);
  }
  // Runs two past 256, so entries 512 and 513 are checked against 256 and 257 as well.
  for (int i = 0; i < 258; i++) {
    EXPECT_EQ(perm[i], perm[256 + i]);
    EXPECT_EQ(g[i][2], g[256 + i][2]);
  }
  EXPECT_EQ(std::vector<int>(256, 1), seen);
}

TEST_F(NoiseTest, DefiningProperties)
{
  const vec3dDef zero = {0, 0, 0};
  for (const vec3dDef &p : {vec3dDef{0, 0, 0}, vec3dDef{3, -7, 12}, vec3dDef{-5000, 1, 255}}) {
    // Whole coordinates are lattice points, where the noise is zero whatever the gradients are.
    EXPECT_EQ(0.0f, perlinNoise(&p));
  }
  for (const vec3dDef &p : samples) {
    vec3dDef half = {p.x * 0.5f, p.y * 0.5f, p.z * 0.5f};
    // Below frequency 1 there is a single term, and it is not divided by the frequency: 0.5 gives
    // the noise at p/2, not twice that.
    EXPECT_EQ(fabsf(perlinNoise(&half)), perlinTurbulence(&p, 0.5f));
    EXPECT_EQ(fabsf(perlinNoise(&p)), perlinTurbulence(&p, 1.0f));
    EXPECT_EQ(fabsf(perlinNoise(&zero)), perlinTurbulence(&p, 0.0f));
    EXPECT_EQ(0.0f, perlinTurbulence(&p, 0.0f));
    EXPECT_EQ(fabsf(perlinNoise(&half)), perlinFrequencyNoise(&p, 0.5f));
    vec3dDef four = {p.x * 4, p.y * 4, p.z * 4}, two = {p.x * 2, p.y * 2, p.z * 2};
    // Summed from frequency 4 down to 1, since float addition in another order could round
    // differently and break the exact comparison.
    float octaves = 0.0f;
    octaves += fabsf(perlinNoise(&four) / 4.0f);
    octaves += fabsf(perlinNoise(&two) / 2.0f);
    octaves += fabsf(perlinNoise(&p) / 1.0f);
    EXPECT_EQ(octaves, perlinTurbulence(&p, 4.0f));
  }
  // Period 256 (x exact in both places, so the offsets are the same).
  for (const vec3dDef &p : {vec3dDef{0.375f, 0.7f, 1.9f}, vec3dDef{-2.25f, 5.5f, 0.1f}, vec3dDef{13.125f, -7.6f, 2.4f}}) {
    vec3dDef shifted = {p.x + 256.0f, p.y, p.z};
    EXPECT_EQ(perlinNoise(&p), perlinNoise(&shifted));
    // Without this, a noise that is zero everywhere would pass the line above.
    EXPECT_NE(0.0f, perlinNoise(&p));
  }
  const float frequencies[] = {1.0f, 0.5f, 3.0f};
  for (float f : frequencies) {
    for (const vec3dDef &p : samples) {
      float d = dotArrayDistance(&p, f);
      EXPECT_GE(d, 0.0f);
      EXPECT_LE(d, 1.0f);
      // The pattern repeats after 30 units divided by the frequency: 30, 60 and 10 here. Moving
      // the point rounds its coordinates, hence the tolerance below.
      float period = 30.0f / f;
      vec3dDef moved[3] = {{p.x + period, p.y, p.z}, {p.x, p.y + period, p.z}, {p.x, p.y, p.z + period}};
      for (const vec3dDef &m : moved)
        EXPECT_NEAR(d, dotArrayDistance(&m, f), 1e-3f) << f;
    }
  }
  for (const vec3dDef &p : samples) {
    EXPECT_EQ(0xFFFFFF, perlinLighterColor(0xFFFFFF, 200.0f, &p, 2.0f));
    EXPECT_EQ(0, perlinDarkerColor(0, 200.0f, &p, 2.0f));
    EXPECT_EQ(0x336699, perlinPerturbColor(0x336699, 0.0f, &p, 2.0f));
  }
}

TEST_F(NoiseTest, ColoursMoveByTheTurbulence)
{
  const vec3dDef p = {0.3f, 0.7f, 1.9f}, zxy = {1.9f, 0.3f, 0.7f}, yzx = {0.7f, 1.9f, 0.3f};
  int d = (int)(perlinTurbulence(&p, 2.0f) * 300.0f);
  // With d at 0 both functions could return the colour unchanged and still pass.
  ASSERT_GT(d, 0);
  auto clamp = [](int c) { return c < 0 ? 0 : c > 255 ? 255 : c; };
  EXPECT_EQ((clamp(0x40 + d) << 16) | (clamp(0x80 + d) << 8) | clamp(0xC0 + d),
            perlinLighterColor(0x4080C0, 300.0f, &p, 2.0f));
  // The amount is negative, yet the channels drop by the d computed from +300: its sign does not
  // turn darkening into lightening.
  EXPECT_EQ((clamp(0x40 - d) << 16) | (clamp(0x80 - d) << 8) | clamp(0xC0 - d),
            perlinDarkerColor(0x4080C0, -300.0f, &p, 2.0f));
  int r = clamp(0x40 - (int)(perlinTurbulence(&p, 2.0f) * 100.0f));
  // Green and blue take the turbulence at rotated coordinates, so the channels do not simply move
  // together as they do above.
  int g = clamp(0x80 - (int)(perlinTurbulence(&zxy, 2.0f) * 100.0f));
  int b = clamp(0xC0 - (int)(perlinTurbulence(&yzx, 2.0f) * 100.0f));
  EXPECT_EQ((r << 16) | (g << 8) | b, perlinPerturbColor(0x4080C0, 100.0f, &p, 2.0f));
}

TEST_F(NoiseTest, AnyInputEndsWithAFiniteResult)
{
  const float inf = INFINITY, nan = NAN;
  const vec3dDef odd[] = {{1e30f, 2e20f, -3e25f}, {-1e38f, 0.5f, 0.5f}, {inf, 0, 0}, {0, -inf, 0}, {0, 0, nan}};
  for (const vec3dDef &p : odd) {
    float n = perlinNoise(&p);
    EXPECT_TRUE(isfinite(n));
    EXPECT_LE(fabsf(n), 2.0f);
    float d = dotArrayDistance(&p, 1.0f);
    // NaN fails both comparisons, so it is caught here too.
    EXPECT_TRUE(d >= 0.0f && d <= 1.0f) << d;
    EXPECT_TRUE(isfinite(perlinTurbulence(&p, 64.0f)));
  }
  for (const vec3dDef &p : {odd[2], odd[3], odd[4]}) {
    EXPECT_EQ(0.0f, perlinNoise(&p));
    EXPECT_EQ(0.0f, dotArrayDistance(&p, 1.0f));
  }
  const vec3dDef p = {0.3f, 0.7f, 1.9f};
  // Half of infinity is still infinity, so halving the frequency down to 1 would never finish.
  EXPECT_EQ(0.0f, perlinTurbulence(&p, inf));
  EXPECT_EQ(0.0f, perlinTurbulence(&p, nan));
  EXPECT_EQ(0.0f, dotArrayDistance(&p, inf));
  EXPECT_EQ(0.0f, dotArrayDistance(&p, nan));
  // The frequency is finite, but 1.9 * 3e38 exceeds the largest float, about 3.4e38, and becomes
  // infinite.
  EXPECT_TRUE(isfinite(perlinTurbulence(&p, 3e38f)));
  EXPECT_EQ(0x102030, perlinLighterColor(0x102030, nan, &p, 2.0f));
  EXPECT_EQ(0xFFFFFF, perlinLighterColor(0x102030, 1e30f, &p, 2.0f));
  EXPECT_EQ(0, perlinPerturbColor(0x102030, 1e30f, &p, 2.0f));
  // A huge coordinate reduces to the same cell as its remainder: 2^30 is a
  // multiple of 256 and of every lattice step.
  const vec3dDef big = {1073741824.0f + 0.0f, 0.25f, 0.75f}, small = {0.0f, 0.25f, 0.75f};
  EXPECT_EQ(perlinNoise(&small), perlinNoise(&big));
  float g[3] = {0, 0, 0};
  // A zero vector has length 0; dividing by it would give NaN, and the sum would not equal 0.
  gradientNormalize(g);
  EXPECT_EQ(0.0f, g[0] + g[1] + g[2]);
}

TEST_F(NoiseTest, TheSharedGeneratorKeepsItsStateAndTheSeedRepeats)
{
  randomSetSeed(4242);
  const vec3dDef p = {1.5f, 2.25f, 3.125f};
  float first = perlinNoise(&p);
  float cell = dotArrayDistance(&p, 1.0f);
  EXPECT_EQ(4242, randomGetSeed());
  noiseReset();
  perlinSetSeed(20260101);
  randomSetSeed(99);
  // The shared seed was 4242 for the first values and is 99 now, so equal results show that the
  // tables depend on perlinSetSeed alone.
  EXPECT_EQ(first, perlinNoise(&p));
  EXPECT_EQ(cell, dotArrayDistance(&p, 1.0f));
  EXPECT_EQ(99, randomGetSeed());
  noiseReset();
  perlinSetSeed(7);
  EXPECT_NE(first, perlinNoise(&p));
}

}  // namespace
