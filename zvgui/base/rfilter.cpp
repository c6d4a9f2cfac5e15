// Raster filters and the named filter table.

#include "rfilter.h"

#include <time.h>

#include "raster.h"
#include "rfxint.h"

// ---- Kernels ---------------------------------------------------------------------
// ORDER RASTERFILTERS: rows 1..17 of rasterFilters below.

static const int kernelLighter[10] = {0, 0, 0, 0, 11, 0, 0, 0, 0, 10};
// The last number of a kernel is the divisor, those before it are weights row by row from the top
// left. Here 200 becomes 200 * 9 / 10 = 180.
static const int kernelDarker[10] = {0, 0, 0, 0, 9, 0, 0, 0, 0, 10};
// The weights add up to the divisor, so flat areas keep their colour, and the centre's 90 of 158
// keeps the effect mild.
static const int kernelLowSoften[26] = {0, 1, 2,  1, 0, 1, 3, 10, 3, 1, 2, 10, 90,
                                        10, 2, 1, 3, 10, 3, 1, 0, 1, 2, 1, 0, 158};
static const int kernelMediumSoften[10] = {1, 3, 1, 3, 9, 3, 1, 3, 1, 25};
// Equal weights give the plain mean of the 25 pixels.
static const int kernelHighSoften[26] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                         1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 25};
// The neighbours take away 16 and the centre gives 41, which leaves the divisor 25: flat areas
// stay the same while differences grow.
static const int kernelLowSharpen[10] = {-1, -3, -1, -3, 41, -3, -1, -3, -1, 25};
static const int kernelMediumSharpen[26] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 49,
                                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 25};
static const int kernelSoftSharpen[26] = {-1, -1, -1, -1, -1, -1, 3,  4,  3,  -1, -1, 4, 13,
                                          4,  -1, -1, 3,  4,  3,  -1, -1, -1, -1, -1, -1, 25};
static const int kernelHorizontalBlur[26] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3,
                                             2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};
static const int kernelVerticalBlur[26] = {0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3,
                                           0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 9};
// The weights add up to 0, so flat areas turn black and only differences from the neighbours
// remain.
static const int kernelEdge[10] = {-1, -1, -1, -1, 8, -1, -1, -1, -1, 8};
// The weights add up to 1 against a divisor of 4, so a flat area of 200 drops to 50; steps along
// the diagonal from the upper left stand out from it.
static const int kernelEmboss[26] = {-1, 0, 0, 0, 0, 0, -2, 0, 0, 0, 0, 0, 4,
                                     0,  0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 4};

static rasterDef *flipHorizontal(const rasterDef *r)
{
  return rasterFlipHorizontal(r);
}

static rasterDef *flipVertical(const rasterDef *r)
{
  return rasterFlipVertical(r);
}

// Each row fills exactly one of the 5x5 kernel, the 3x3 kernel and the function. rasterFilterApply
// tries them in that order and calls the function without a NULL test, so a row with none would
// crash.
const rasterFilterDef rasterFilters[RASTER_FILTER_COUNT] = {
    {0, kernelLighter, "Lighter", 0},
    {0, kernelDarker, "Darker", 0},
    {kernelLowSoften, 0, "Low Soften", 0},
    {0, kernelMediumSoften, "Medium Soften", 0},
    {kernelHighSoften, 0, "High Soften", 0},
    {0, kernelLowSharpen, "Low Sharpen", 0},
    {kernelMediumSharpen, 0, "Medium Sharpen", 0},
    {kernelSoftSharpen, 0, "Soft Sharpen", 0},
    {kernelHorizontalBlur, 0, "Horizontal Blur", 0},
    {kernelVerticalBlur, 0, "Vertical Blur", 0},
    {0, kernelEdge, "Edge", 0},
    {kernelEmboss, 0, "Emboss", 0},
    {0, 0, "To Black and White", rasterBlackAndWhite},
    {0, 0, "Invert Colors", rasterInvert},
    {0, 0, "Horizontal Flip", flipHorizontal},
    {0, 0, "Vertical Flip", flipVertical},
    {0, 0, "Add noise", rasterAddNoise},
};

rasterDef *rasterFilterApply(int row, const rasterDef *r)
{
  if (row < 1 || row > RASTER_FILTER_COUNT || !rasterUsable(r))
    return 0;
  // Callers count rows from 1: row 1 is Lighter, row 17 Add noise.
  const rasterFilterDef &f = rasterFilters[row - 1];
  if (f.kernel5x5)
    return rasterConvolve5x5(r, f.kernel5x5);
  if (f.kernel3x3)
    return rasterConvolve3x3(r, f.kernel3x3);
  return f.apply(r);
}

uint32_t rasterGetPixel(const rasterDef *r, int x, int y)
{
  if (!rasterUsable(r))
    return 0;
  // A position outside reads the nearest edge pixel, so kernels at the border see the edge
  // repeated: x = -2 reads column 0.
  x = x < 0 ? 0 : x >= r->width ? r->width - 1 : x;
  y = y < 0 ? 0 : y >= r->height ? r->height - 1 : y;
  return r->pixels[(int64_t)y * r->width + x];
}

// ---- Convolution -------------------------------------------------------------------

static inline uint32_t channelQuotient(int64_t sum, int64_t divisor, int shift)
{
  int64_t q = sum / divisor;  // truncates toward zero
  // Without the clamp a result such as 300 would spill into the next channel's bits.
  q = q < 0 ? 0 : q > 255 ? 255 : q;
  return (uint32_t)q << shift;
}

static inline uint32_t weighPixel(const int64_t *sums, int64_t divisor)
{
  return channelQuotient(sums[0], divisor, 16) | channelQuotient(sums[1], divisor, 8) |
         channelQuotient(sums[2], divisor, 0);
}

static inline void addWeighted(int64_t *sums, uint32_t p, int w)
{
  sums[0] += (int64_t)w * ((p >> 16) & 0xFF);
  sums[1] += (int64_t)w * ((p >> 8) & 0xFF);
  sums[2] += (int64_t)w * (p & 0xFF);
}

// size x size kernel (3 or 5).  The interior walks row pointers with no
// coordinate tests; only the border band reads through the clamped lookup.
static rasterDef *convolve(const rasterDef *r, const int *kernel, int size)
{
  // The divisor follows the weights, at index 9 or 25; 0 would divide by zero.
  if (!rasterUsable(r) || !kernel || kernel[size * size] == 0)
    return 0;
  // Results go to a separate raster because later pixels still need the unchanged neighbours.
  rasterDef *out = rasterNew(r->width, r->height, 0);
  if (!out)
    return 0;
  int w = r->width, h = r->height, half = size / 2;
  int64_t divisor = kernel[size * size];
  for (int y = 0; y < h; y++) {
    uint32_t *dst = out->pixels + (int64_t)y * w;
    // For size 5 and a width or height of 10, positions 2 to 7 are interior; at 4 or less there
    // are none and every read is clamped.
    int interiorRow = y >= half && y < h - half;
    for (int x = 0; x < w; x++) {
      int64_t sums[3] = {0, 0, 0};
      const int *k = kernel;
      if (interiorRow && x >= half && x < w - half) {
        for (int j = -half; j <= half; j++) {
          const uint32_t *src = r->pixels + (int64_t)(y + j) * w + x - half;
          for (int i = 0; i < size; i++)
            addWeighted(sums, src[i], *k++);
        }
      } else {
        for (int j = -half; j <= half; j++)
          for (int i = -half; i <= half; i++)
            addWeighted(sums, rasterGetPixel(r, x + i, y + j), *k++);
      }
      dst[x] = weighPixel(sums, divisor);
    }
  }
  return out;
}

rasterDef *rasterConvolve3x3(const rasterDef *r, const int *kernel)
{
  return convolve(r, kernel, 3);
}

rasterDef *rasterConvolve5x5(const rasterDef *r, const int *kernel)
{
  return convolve(r, kernel, 5);
}

// ---- Point operations --------------------------------------------------------------

void rasterGrey(rasterDef *r, int redWeight, int greenWeight, int blueWeight)
{
  if (!rasterUsable(r))
    return;
  int64_t total = (int64_t)redWeight + greenWeight + blueWeight;
  // A sum of 0 would divide by zero below.
  if (total <= 0)
    return;
  // The weights become fractions of 4096, rounded toward zero: 1, 6, 3 give 409, 2457 and 1228,
  // together 4094, so white comes out as 254.
  int64_t wr = (int64_t)redWeight * 4096 / total, wg = (int64_t)greenWeight * 4096 / total;
  int64_t wb = (int64_t)blueWeight * 4096 / total;
  int64_t n = (int64_t)r->width * r->height;
  for (int64_t i = 0; i < n; i++) {
    uint32_t p = r->pixels[i];
    int64_t g = (wr * ((p >> 16) & 0xFF) + wg * ((p >> 8) & 0xFF) + wb * (p & 0xFF)) >> 12;
    // A negative weight beside larger positive ones can push the value out of range.
    g = g < 0 ? 0 : g > 255 ? 255 : g;
    // The multiplication copies the grey value into all three channels and leaves the top byte 0.
    r->pixels[i] = (uint32_t)g * 0x010101u;
  }
}

void rasterBrightness(rasterDef *r, int percent)
{
  if (!rasterUsable(r))
    return;
  int64_t n = (int64_t)r->width * r->height;
  for (int64_t i = 0; i < n; i++) {
    uint32_t p = r->pixels[i], q = p & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      int64_t c = (p >> shift) & 0xFF;
      // The percentage is a change, not a factor: a channel of 100 becomes 150 for 50 and 0 for
      // -100.
      c += c * percent / 100;
      c = c < 0 ? 0 : c > 255 ? 255 : c;
      q |= (uint32_t)c << shift;
    }
    r->pixels[i] = q;
  }
}

void rasterNoise(rasterDef *r, int redAmplitude, int greenAmplitude, int blueAmplitude)
{
  if (!rasterUsable(r))
    return;
  rasterRandomSeedNow();
  const int amplitude[3] = {redAmplitude, greenAmplitude, blueAmplitude};
  int64_t n = (int64_t)r->width * r->height;
  for (int64_t i = 0; i < n; i++) {
    uint32_t p = r->pixels[i], q = 0;
    for (int c = 0; c < 3; c++) {
      int shift = 16 - 8 * c;
      int v = (p >> shift) & 0xFF;
      // An amplitude of 0 would divide by zero; it draws no random number, so the other channels
      // get different ones. The draw is cut to 0..2047, so an amplitude above 2048 adds nothing
      // more.
      if (amplitude[c] != 0) {
        // The remainder takes the sign of the dividend, so a negative
        // amplitude acts as its absolute value.
        v += (int)((int64_t)(rand15() >> 4) % amplitude[c]);
        if (v > 255)
          v = 255;
      }
      q |= (uint32_t)v << shift;
    }
    r->pixels[i] = q;
  }
}

rasterDef *rasterInvert(const rasterDef *r)
{
  if (!rasterUsable(r))
    return 0;
  rasterDef *out = rasterNew(r->width, r->height, 0);
  if (!out)
    return 0;
  int64_t n = (int64_t)r->width * r->height;
  // No channel borrows from the next, as each is taken from FF: 0x123456 becomes 0xEDCBA9.
  for (int64_t i = 0; i < n; i++)
    out->pixels[i] = 0xFFFFFFu - (r->pixels[i] & 0xFFFFFFu);
  return out;
}

rasterDef *rasterBlackAndWhite(const rasterDef *r)
{
  rasterDef *out = rasterUsable(r) ? rasterDup(r) : 0;
  // Gives shades of grey, not two colours, with green counting most. After a failed copy out is
  // NULL, and the rasterUsable test in rasterGrey has to catch it.
  rasterGrey(out, 1, 6, 3);
  return out;
}

rasterDef *rasterAddNoise(const rasterDef *r)
{
  rasterDef *out = rasterUsable(r) ? rasterDup(r) : 0;
  // Adds 0 to 30 to each channel and never darkens one.
  rasterNoise(out, 31, 31, 31);
  return out;
}

// ---- 15-bit generator ----------------------------------------------------------------

static uint32_t rand15State = 1;
static int rand15Fixed = 0;
static uint32_t rand15FixedSeed = 0;

int rand15()
{
  // Unsigned arithmetic wraps at 32 bits, which the generator relies on. From state 1 the new
  // state is 2745024 and the value returned is 41.
  rand15State = rand15State * 214013u + 2531011u;
  return (int)((rand15State >> 16) & 0x7FFF);
}

void rand15Seed(uint32_t seed)
{
  rand15State = seed;
}

// Handing this value to rand15Seed later resumes the sequence from the same point.
uint32_t rand15Current() { return rand15State; }

void rasterRandomSeedNow()
{
  // The clock counts whole seconds, so two calls within one second start the same sequence unless
  // a fixed seed is set.
  rand15Seed(rand15Fixed ? rand15FixedSeed : (uint32_t)time(0));
}

void rasterRandomFixSeed(uint32_t seed)
{
  // Takes effect at the next rasterRandomSeedNow; until then the running sequence goes on.
  rand15Fixed = 1;
  rand15FixedSeed = seed;
}

void rasterRandomReset()
{
  rand15Fixed = 0;
  rand15FixedSeed = 0;
  // The same state as at program start, so the sequence begins again from there.
  rand15State = 1;
}
