// Raster filters: 3 x 3 and 5 x 5 integer convolutions with edge pixels
// repeated outward, grey, brightness, noise, inversion, and the table of the
// 17 named filters that the texture and background dialogs offer.
#pragma once

#include <stdint.h>

struct rasterDef;

// A kernel is its weights in row order (top-left first), then a divisor:
// 10 ints for 3 x 3, 26 ints for 5 x 5.
struct rasterFilterDef {
  const int *kernel5x5;                       // or NULL
  const int *kernel3x3;                       // or NULL
  const char *name;                           // choice-list label
  rasterDef *(*apply)(const rasterDef *r);    // or NULL; returns a new raster
};

// The filter table; row k (1 .. RASTER_FILTER_COUNT) is rasterFilters[k - 1],
// so a choice list of "no filter" followed by the names maps its index to a
// row number.  Exactly one of the three actions of a row is set.
#define RASTER_FILTER_COUNT 17
extern const rasterFilterDef rasterFilters[RASTER_FILTER_COUNT];

// New raster filtered by row `row` (its 5 x 5 kernel, else its 3 x 3 kernel,
// else its function); the source is left unchanged.  NULL for a row outside
// 1 .. RASTER_FILTER_COUNT, a NULL or empty raster, or when memory runs out.
rasterDef *rasterFilterApply(int row, const rasterDef *r);

// New raster: per channel the weighted sum over the neighbourhood divided by
// the divisor (truncated toward zero), clamped to 0..255; neighbours outside
// the raster read the nearest edge pixel.  Bits 24-31 of the result are 0.
// NULL for a NULL or empty raster, a NULL kernel or a divisor of 0.
rasterDef *rasterConvolve3x3(const rasterDef *r, const int *kernel);
rasterDef *rasterConvolve5x5(const rasterDef *r, const int *kernel);

// The pixel at (x, y) with x clamped into 0..width - 1 and y into
// 0..height - 1; 0 for a NULL or empty raster.
uint32_t rasterGetPixel(const rasterDef *r, int x, int y);

// In place: every pixel becomes g * 0x010101 with g the weighted sum of its
// channels, the weights first normalised to 4096 (integer division).  Nothing
// happens when the weights sum to 0 or less.
void rasterGrey(rasterDef *r, int redWeight, int greenWeight, int blueWeight);

// In place: each channel c becomes c + c * percent / 100, clamped to 0..255;
// bits 24-31 are kept.
void rasterBrightness(rasterDef *r, int percent);

// In place: the effect generator is seeded (rasterRandomSeedNow), then for
// every pixel in order and for red, green, blue in turn, a channel whose
// amplitude a is not 0 grows by (rand15() >> 4) mod |a|, capped at 255; the
// pixel is stored with bits 24-31 clear.  Noise only brightens.
void rasterNoise(rasterDef *r, int redAmplitude, int greenAmplitude, int blueAmplitude);

// New raster, each pixel 0xFFFFFF - (pixel & 0xFFFFFF); the transparent
// marker becomes black.
rasterDef *rasterInvert(const rasterDef *r);
// New raster: a copy made grey with the weights 1, 6, 3 (red, green, blue).
rasterDef *rasterBlackAndWhite(const rasterDef *r);
// New raster: a copy with noise of amplitude 31 in every channel.
rasterDef *rasterAddNoise(const rasterDef *r);

// ---- The 15-bit generator of the raster effects ----------------------------------
// Linear congruential: state = state * 214013 + 2531011, value = bits 16..30
// of the new state (0..32767).  The noise and the random height pattern seed
// it from the current time at each call, unless a fixed seed was set, which
// makes every later call repeat the same numbers.

int rand15();
void rand15Seed(uint32_t seed);
// The generator's state, which rand15Seed gives back (a trial run that must
// leave the numbers to come as they were).
uint32_t rand15Current();
// Seeds the generator the way the effects do: the fixed seed when one is set,
// else the current time.
void rasterRandomSeedNow();
// Makes every later effect call seed with `seed` (tests, reproducible output).
void rasterRandomFixSeed(uint32_t seed);
// Back to seeding from the time; also resets the generator state (tests).
void rasterRandomReset();
