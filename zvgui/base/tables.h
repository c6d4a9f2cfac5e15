// Colour cube (216 colours, six levels per channel, index r*36 + g*6 + b),
// whole-degree angle tables with 20.12 fixed point, and the minimal standard
// (Park-Miller) random generator.
#pragma once

#include <stdint.h>

void colorTablesInit();
uint32_t colorIndexToRgb(int index);
void colorIndexToComponents(int index, int *r, int *g, int *b);
uint8_t colorIndexFromRgb(uint32_t rgb);
uint8_t colorIndexFromComponents(int r, int g, int b);
int colorLevelFloor(int c);
uint8_t colorIndexNearest(uint32_t rgb);
uint32_t colorDither4(int r, int g, int b);
const uint8_t *colorShadePattern(int index, int level);

extern uint32_t colorCube[216];
extern uint8_t colorRedSteps[6];
extern uint8_t colorGreenSteps[6];

void trigInit();
// Whole degrees reduced into 0..359, the tables' range (-5 gives 355).
int degIndex(int deg);
// A typed angle as whole degrees in -359..359: truncated toward zero, whole
// turns taken off keeping its sign (so any finite value turns as its
// remainder by 360, and its negation cannot overflow); 0 for a value that
// is not finite.  degIndex of it is the table index.
int degWhole(float deg);
float cosDeg(int deg);
float sinDeg(int deg);
int fixedCos(int deg);
int fixedSin(int deg);
// floor(x * 4096 + 0.5), with NaN as 0 and values past the int range clamped.
// Inline: the rasterizers call it per vertex.
inline int fixedFromDouble(double x)
{
  double v = x * 4096.0 + 0.5;
  if (!(v == v))
    return 0;
  if (v >= 2147483647.0)
    return INT32_MAX;
  if (v <= -2147483648.0)
    return INT32_MIN;
  int64_t t = (int64_t)v;  // truncation; one less below zero gives the floor
  return (int)(t > v ? t - 1 : t);
}
inline int fixedFromFloat(float x) { return fixedFromDouble((double)x); }
float fixedToFloat(int v);
int fixedMul(int a, int b);
int fixedDiv(int a, int b);
int fixedSquare(int v);
int fixedSqrt(int v);
int fixedAcos(int c);
float acosDeg(float x);
float squareFloat(float x);

int randomNext(uint32_t seed);
int randomInt();
void randomSetSeed(int seed);
// The current global seed (tests, and callers that save and restore it).
int randomGetSeed();
