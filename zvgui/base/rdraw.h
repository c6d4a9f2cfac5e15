// Drawing and effects on RGB rasters: pixels, lines (clipped or wrapping),
// ellipses, enlargement, rotation, profile warps, an elliptic mask, a flare
// and a random height pattern.  (0, 0) is the top-left pixel, y grows
// downwards; fractional positions are 20.12 fixed point.  Drawing clips
// silently; operations returning a raster return a new one the caller frees,
// or NULL for a NULL or empty raster, a bad argument or lack of memory.
#pragma once

#include <stdint.h>

struct rasterDef;
struct intPolyDef;

// Sets (x, y) when it lies inside the raster; otherwise nothing.
void rasterSetPixel(rasterDef *r, int x, int y, uint32_t color);

// Line between the end points, one pixel per step along the longer axis (x
// on a tie), walked from the end with the smaller major coordinate; the minor
// coordinate is a 20.12 accumulator rounded down.  Clipped to the raster.
void rasterLine(rasterDef *r, int x1, int y1, int x2, int y2, uint32_t color);
// The same walk over the whole line, each pixel's coordinates taken modulo
// the raster's width and height.
void rasterLineWrap(rasterDef *r, int x1, int y1, int x2, int y2, uint32_t color);

// Midpoint ellipse outline and fill, clipped.  A radius of 0 draws the line
// from (xc - rx, yc - ry) to (xc + rx, yc + ry).  Radii whose magnitude passes
// RASTER_MAX_RADIUS draw nothing.
#define RASTER_MAX_RADIUS (1 << 18)
void rasterEllipse(rasterDef *r, int xc, int yc, int rx, int ry, uint32_t color);
void rasterFillEllipse(rasterDef *r, int xc, int yc, int rx, int ry, uint32_t color);

// New raster factor times wider and higher, each pixel a factor x factor
// block.  NULL for a factor below 1 or a result past the raster limits.
rasterDef *rasterEnlarge(const rasterDef *r, int factor);

// Quarter turns, counter-clockwise as seen with y downwards.
// 90: (x, y) goes to column y, row width - 1 - x.  270: to column
// height - 1 - y, row x.  180: pixel order reversed.
rasterDef *rasterRotate90(const rasterDef *r);
rasterDef *rasterRotate180(const rasterDef *r);
rasterDef *rasterRotate270(const rasterDef *r);

// New raster turned counter-clockwise by any whole number of degrees; the
// parts the source does not cover hold `background`.  Quarter turns are
// exact; other angles are the quarter turns followed by a line walk over the
// remainder, whose result is ((c * W + s * H) >> 12) + 1 wide and
// ((s * W + c * H) >> 12) + 1 high.
rasterDef *rasterRotate(const rasterDef *r, int degrees, uint32_t background);
// The two line walks, for 1..44 and 45..89 degrees.  NULL for other angles.
rasterDef *rasterRotateUnder45(const rasterDef *r, int degrees, uint32_t background);
rasterDef *rasterRotateFrom45(const rasterDef *r, int degrees, uint32_t background);

// The line walk of an image rotation by 0..90 degrees, shared by rasters and
// 8-bit canvases.  rotateSize gives the result size; rotateWalk calls put
// with each (destination, source) pair in walk order; positions may lie
// outside either image and must be checked by put.  Nothing for other angles.
typedef void (*rotatePutFn)(void *ctx, int dstX, int dstY, int srcX, int srcY);
void rotateSize(int width, int height, int degrees, int *outWidth, int *outHeight);
void rotateWalk(int width, int height, int degrees, rotatePutFn put, void *ctx);

// New raster whose columns (rows) are resampled by arc length along the
// profile, so equal lengths of the profile take equal shares of the source.
// The profile is moved and scaled in place to span the raster's width
// (height).  NULL for a NULL profile or one with no x extent.
rasterDef *rasterWarpColumns(const rasterDef *r, intPolyDef *profile);
rasterDef *rasterWarpRows(const rasterDef *r, intPolyDef *profile);

// In place: every pixel with a^2 (yc - y)^2 + b^2 (xc - x)^2 > a^2 b^2 becomes 0.
void rasterEllipseMask(rasterDef *r, int xc, int yc, int a, int b);

// In place: a radial glow with a ring and rays centred on (xc, yc); size
// scales it, intensity is a percentage.  Nothing for a size of 0 or less.
void rasterFlare(rasterDef *r, int xc, int yc, int size, int intensity);
// The rays' angular noise: a blend of two hashed values of floor(v).
double flareNoise(double v);

// New raster of smooth random heights 0..255 in the low byte of each pixel
// (0 on the border): 3 * detail + 2 grid lines per axis (at least 4, at most
// the longer side + 2) with random inner values, joined by cubic profiles
// down the grid columns, then along every row.  The generator is seeded as
// rasterNoise seeds it.  NULL for a size below 1.
rasterDef *rasterRandomPattern(int width, int height, int detail);
