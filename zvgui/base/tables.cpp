// Colour cube, whole-degree angle tables with 20.12 fixed point, and the
// minimal standard random generator.
#include "tables.h"

#include <math.h>
#include <stdint.h>

uint32_t colorCube[216];
uint8_t colorRedSteps[6];
uint8_t colorGreenSteps[6];

namespace {

// One row per byte value: rows 216..255 are not cube colours and hold the
// transparent index 255, so any index & 0xFF finds a pattern.
uint8_t shadePatterns[256][51][4];

float cosTable[360];
float sinTable[360];
int fixedCosTable[360];
int fixedSinTable[360];

int32_t randomSeed = 1;

int clampChannel(int c) { return c < 0 ? 0 : c > 255 ? 255 : c; }


}  // namespace

int degIndex(int deg)
{
  int d = deg % 360;
  return d < 0 ? d + 360 : d;
}

int degWhole(float deg)
{
  if (!isfinite(deg))
    return 0;
  // A whole float stays exact through fmodf, so the remainder is the one
  // whole turns give, whatever the size.
  return (int)fmodf(truncf(deg), 360.0f);
}

// ---- Colour cube ------------------------------------------------------------

void colorTablesInit()
{
  int i = 0;
  for (int r = 0; r < 6; r++)
    for (int g = 0; g < 6; g++)
      for (int b = 0; b < 6; b++)
        colorCube[i++] = (uint32_t)(r * 51) << 16 | (uint32_t)(g * 51) << 8 | (uint32_t)(b * 51);
  for (int l = 0; l < 6; l++) {
    colorRedSteps[l] = (uint8_t)(l * 36);
    colorGreenSteps[l] = (uint8_t)(l * 6);
  }
  for (int c = 0; c < 256; c++)
    for (int d = 0; d <= 50; d++) {
      if (c >= 216) {
        for (int k = 0; k < 4; k++)
          shadePatterns[c][d][k] = 255;
        continue;
      }
      int r, g, b;
      colorIndexToComponents(c, &r, &g, &b);
      uint32_t p = colorDither4(r - r * d / 50, g - g * d / 50, b - b * d / 50);
      shadePatterns[c][d][0] = (uint8_t)(p & 0xFF);
      shadePatterns[c][d][1] = (uint8_t)(p >> 8 & 0xFF);
      shadePatterns[c][d][2] = (uint8_t)(p >> 16 & 0xFF);
      shadePatterns[c][d][3] = (uint8_t)(p >> 24);
    }
}

uint32_t colorIndexToRgb(int index)
{
  index &= 0xFF;
  return index < 216 ? colorCube[index] : 0xFFFFFFFFu;
}

void colorIndexToComponents(int index, int *r, int *g, int *b)
{
  // Computed, not looked up, so it works before colorTablesInit; indices
  // outside the cube give white like the transparent value's channels.
  int R = 5, G = 5, B = 5;
  if (index >= 0 && index < 216) {
    R = index / 36;
    G = index / 6 % 6;
    B = index % 6;
  }
  if (r)
    *r = R * 51;
  if (g)
    *g = G * 51;
  if (b)
    *b = B * 51;
}

uint8_t colorIndexFromRgb(uint32_t rgb)
{
  if (rgb == 0xFFFFFFFFu)
    return 255;
  int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  return (uint8_t)((r + 25) / 51 * 36 + (g + 25) / 51 * 6 + (b + 25) / 51);
}

uint8_t colorIndexFromComponents(int r, int g, int b)
{
  return (uint8_t)(clampChannel(r) / 51 * 36 + clampChannel(g) / 51 * 6 + clampChannel(b) / 51);
}

int colorLevelFloor(int c)
{
  c = clampChannel(c);
  return c - c % 51;
}

uint8_t colorIndexNearest(uint32_t rgb)
{
  int R = rgb >> 16 & 0xFF, G = rgb >> 8 & 0xFF, B = rgb & 0xFF;
  int best = 0x30001, found = 0;
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++)
      for (int k = 0; k < 2; k++) {
        int lr = R / 51 + i, lg = G / 51 + j, lb = B / 51 + k;
        if (lr > 5)
          lr = 5;
        if (lg > 5)
          lg = 5;
        if (lb > 5)
          lb = 5;
        int dr = R - lr * 51, dg = G - lg * 51, db = B - lb * 51;
        int dist = dr * dr + dg * dg + db * db;
        if (dist < best) {
          best = dist;
          found = lr * 36 + lg * 6 + lb;
        }
      }
  return (uint8_t)found;
}

uint32_t colorDither4(int r, int g, int b)
{
  int er = 0, eg = 0, eb = 0;
  uint32_t result = 0;
  for (int n = 0; n < 4; n++) {
    int wr = clampChannel(r + er), wg = clampChannel(g + eg), wb = clampChannel(b + eb);
    int k = colorIndexNearest((uint32_t)wr << 16 | (uint32_t)wg << 8 | (uint32_t)wb);
    result = result << 8 | (uint32_t)k;
    int kr, kg, kb;
    colorIndexToComponents(k, &kr, &kg, &kb);
    er = r + er - kr;
    eg = g + eg - kg;
    eb = b + eb - kb;
  }
  return result;
}

const uint8_t *colorShadePattern(int index, int level)
{
  if (level < 0)
    level = 0;
  if (level > 50)
    level = 50;
  return shadePatterns[index & 0xFF][level];
}

// ---- Angles and fixed point -------------------------------------------------

void trigInit()
{
  const double pi = 3.14159265358979323846;
  for (int d = 0; d < 360; d++) {
    cosTable[d] = (float)cos(d * pi / 180.0);
    sinTable[d] = (float)sin(d * pi / 180.0);
    fixedCosTable[d] = fixedFromFloat(cosTable[d]);
    fixedSinTable[d] = fixedFromFloat(sinTable[d]);
  }
}

float cosDeg(int deg) { return cosTable[degIndex(deg)]; }
float sinDeg(int deg) { return sinTable[degIndex(deg)]; }
int fixedCos(int deg) { return fixedCosTable[degIndex(deg)]; }
int fixedSin(int deg) { return fixedSinTable[degIndex(deg)]; }

float fixedToFloat(int v) { return (float)v / 4096.0f; }

int fixedMul(int a, int b) { return (int)(int32_t)(uint32_t)(((int64_t)a * b) >> 12); }

int fixedDiv(int a, int b)
{
  // A zero divisor is a caller's fault; 0 keeps it from ending the process.
  if (b == 0)
    return 0;
  return (int)(int32_t)(uint32_t)(((int64_t)a * 4096) / b);
}

int fixedSquare(int v) { return fixedMul(v, v); }

int fixedSqrt(int v)
{
  if (v <= 0)
    return 0;
  int estimate = v;
  for (int step = 1;; step++) {
    int previous = estimate;
    if (previous == 0)
      return 0;
    estimate = (fixedDiv(v, previous) + previous) >> 1;
    int diff = estimate - previous;
    if (diff <= 5 && diff >= -5)
      return estimate;
    if (step == 17)
      return estimate;
  }
}

int fixedAcos(int c)
{
  if (c > 4096)
    return 0;
  if (c < -4096)
    return 180 * 4096;
  // The cosine table falls monotonically over 0..180, so the walk stays there.
  int i = c > 0 ? 45 : 135;
  while (!(fixedCosTable[i] >= c && fixedCosTable[i + 1] <= c)) {
    if (fixedCosTable[i] < c)
      i--;
    else
      i++;
    if (i < 0 || i >= 180)
      return c > 0 ? 0 : 180 * 4096;  // tables not initialised
  }
  int span = fixedCosTable[i + 1] - fixedCosTable[i];
  return i * 4096 + (span ? fixedDiv(c - fixedCosTable[i], span) : 0);
}

// The cosine of two unit vectors can leave -1..1 by a rounding step; it is
// held there, so the angle is always a number.
float acosDeg(float x)
{
  double c = x > 1.0f ? 1.0 : x < -1.0f ? -1.0 : (double)x;
  return (float)(acos(c) * 180.0 / 3.14159265358979323846);
}

float squareFloat(float x) { return x * x; }

// ---- Random numbers ---------------------------------------------------------

// seed * 16807 mod (2^31 - 1) with 32-bit arithmetic only (Carta's method).
int randomNext(uint32_t seed)
{
  uint32_t lo = 16807u * (seed & 0xFFFF);
  uint32_t hi = 16807u * (seed >> 16);
  lo += (hi & 0x7FFF) << 16;
  if (lo > 0x7FFFFFFFu)
    lo = (lo & 0x7FFFFFFFu) + 1;
  lo += hi >> 15;
  if (lo > 0x7FFFFFFFu)
    lo = (lo & 0x7FFFFFFFu) + 1;
  return (int)lo;
}

int randomInt()
{
  randomSeed = randomNext((uint32_t)randomSeed);
  return randomSeed;
}

void randomSetSeed(int seed)
{
  // 0 and 2^31 - 1 are fixed points of the generator (it would return 0
  // forever), so both restart at 1.
  int32_t s = (int32_t)((uint32_t)seed & 0x7FFFFFFFu);
  randomSeed = s == 0 || s == 0x7FFFFFFF ? 1 : s;
}

int randomGetSeed() { return randomSeed; }
