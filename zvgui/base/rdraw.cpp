// Raster drawing, rotation and effects.

#include "rdraw.h"

#include <limits.h>
#include <math.h>

#include "intpoly.h"
#include "raster.h"
#include "rfxint.h"
#include "rfilter.h"
#include "rwalk.h"
#include "tables.h"
#include "zvmem.h"

// Draws points, lines and ellipses into a raster in place, and builds new rasters by enlarging,
// turning, rotating or warping one, or from random heights. Ellipses go through the line and pixel
// routines, whose bounds tests keep them inside the image. Rotation by a free angle first takes
// out whole quarter turns; rotateWalk then pairs destination and source pixels for the remaining 1
// to 89 degrees and a callback copies them. Functions returning a raster hand the caller a new one
// to free, or NULL. Most fractions are 20.12 fixed point, where 4096 is 1.
void rasterSetPixel(rasterDef *r, int x, int y, uint32_t color)
{
  if (rasterUsable(r) && x >= 0 && x < r->width && y >= 0 && y < r->height)
    r->pixels[(int64_t)y * r->width + x] = color;
}

// ---- Lines -----------------------------------------------------------------------

void rasterLine(rasterDef *r, int x1, int y1, int x2, int y2, uint32_t color)
{
  if (!rasterUsable(r))
    return;
  lineWalk(x1, y1, x2, y2, 1, r->width, r->height, [r, color](int64_t x, int64_t y) {
    // Each coordinate is tested by itself: an x of -1 would still give a valid index for most
    // rows, but on the end of the row above.
    if (x >= 0 && x < r->width && y >= 0 && y < r->height)
      r->pixels[y * r->width + x] = color;
  });
}

// Treats the raster as if its opposite edges were joined. No size goes to lineWalk, since every
// position folds back onto a real pixel.
void rasterLineWrap(rasterDef *r, int x1, int y1, int x2, int y2, uint32_t color)
{
  if (!rasterUsable(r))
    return;
  lineWalk(x1, y1, x2, y2, 0, 0, 0, [r, color](int64_t x, int64_t y) {
    x %= r->width;
    y %= r->height;
    // The remainder of a negative number is zero or negative in C++. With width 10, x = -3 stays
    // -3 and becomes 7 here, while -10 gives 0 and needs no shift.
    if (x < 0)
      x += r->width;
    if (y < 0)
      y += r->height;
    r->pixels[y * r->width + x] = color;
  });
}

// ---- Ellipses -----------------------------------------------------------------------

static int radiusUsable(int rx, int ry)
{
  return rx >= -RASTER_MAX_RADIUS && rx <= RASTER_MAX_RADIUS && ry >= -RASTER_MAX_RADIUS &&
         ry <= RASTER_MAX_RADIUS;
}

// Clamps a coordinate sum into int range; anything clamped lies far outside
// every raster, so clipping treats it the same.
static int clampInt(int64_t v)
{
  return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : (int)v;
}

enum { ELLIPSE_OUTLINE, ELLIPSE_FILL };

static void ellipse(rasterDef *r, int xc, int yc, int rx, int ry, uint32_t color, int mode)
{
  if (!rasterUsable(r) || !radiusUsable(rx, ry))
    return;
  // With one radius 0 the shape is a straight horizontal or vertical line through the centre, and
  // with both 0 a single point.
  if (rx == 0 || ry == 0) {
    rasterLine(r, clampInt((int64_t)xc - rx), clampInt((int64_t)yc - ry), clampInt((int64_t)xc + rx),
               clampInt((int64_t)yc + ry), color);
    return;
  }
  // One offset (x, y) serves all four quadrants by symmetry. The sums are 64-bit because x and y
  // are, and clampInt brings them back to int.
  ellipseWalk(rx, ry, [=](int64_t x, int64_t y) {
    int left = clampInt(xc - x), right = clampInt(xc + x), top = clampInt(yc - y), bottom = clampInt(yc + y);
    if (mode == ELLIPSE_FILL) {
      // The filling consists of horizontal spans, one above and one below the centre. Rows may be
      // drawn more than once, which is harmless because the colour replaces and does not blend.
      rasterLine(r, left, top, right, top, color);
      rasterLine(r, left, bottom, right, bottom, color);
    } else {
      rasterSetPixel(r, right, bottom, color);
      rasterSetPixel(r, left, bottom, color);
      rasterSetPixel(r, left, top, color);
      rasterSetPixel(r, right, top, color);
    }
  });
}

void rasterEllipse(rasterDef *r, int xc, int yc, int rx, int ry, uint32_t color)
{
  ellipse(r, xc, yc, rx, ry, color, ELLIPSE_OUTLINE);
}

void rasterFillEllipse(rasterDef *r, int xc, int yc, int rx, int ry, uint32_t color)
{
  ellipse(r, xc, yc, rx, ry, color, ELLIPSE_FILL);
}

// ---- Enlargement and quarter turns ------------------------------------------------------

rasterDef *rasterEnlarge(const rasterDef *r, int factor)
{
  if (!rasterUsable(r) || factor < 1)
    return 0;
  int64_t w = (int64_t)r->width * factor, h = (int64_t)r->height * factor;
  // The sides are compared as 64-bit values before the casts to int. The limit on the total pixel
  // count is left to rasterNew.
  if (w > RASTER_MAX_SIDE || h > RASTER_MAX_SIDE)
    return 0;
  rasterDef *out = rasterNew((int)w, (int)h, 0);
  if (!out)
    return 0;
  for (int64_t y = 0; y < h; y++) {
    // Each source row serves factor result rows and each pixel factor columns: with factor 3,
    // result columns 0 to 2 read source column 0.
    const uint32_t *src = r->pixels + (y / factor) * r->width;
    uint32_t *dst = out->pixels + y * w;
    for (int64_t x = 0; x < w; x++)
      dst[x] = src[x / factor];
  }
  return out;
}

// New raster whose size is the source's, or its sides exchanged when `across`
// is set; source pixel (x, y) lands at index dest(x, y).
template <typename Dest>
static rasterDef *turnPixels(const rasterDef *r, int across, Dest dest)
{
  if (!rasterUsable(r))
    return 0;
  int64_t w = r->width, h = r->height;
  // When across is set a result row is h pixels long, so dest must use h as its row stride, not w.
  // It must also map the pixels one to one, or some results would stay 0.
  rasterDef *out = across ? rasterNew(r->height, r->width, 0) : rasterNew(r->width, r->height, 0);
  if (out)
    for (int64_t y = 0; y < h; y++)
      for (int64_t x = 0; x < w; x++)
        out->pixels[dest(x, y, w, h)] = r->pixels[y * w + x];
  return out;
}

// Counter-clockwise quarter turn. In a 3 x 2 source the top-right pixel (2, 0) goes to index 0 and
// the top-left pixel to (3 - 1 - 0) * 2 + 0 = 4, the bottom-left corner.
rasterDef *rasterRotate90(const rasterDef *r)
{
  return turnPixels(r, 1, [](int64_t x, int64_t y, int64_t w, int64_t h) { return (w - 1 - x) * h + y; });
}

rasterDef *rasterRotate180(const rasterDef *r)
{
  return turnPixels(r, 0, [](int64_t x, int64_t y, int64_t w, int64_t h) { return (h - 1 - y) * w + (w - 1 - x); });
}

// Clockwise quarter turn: in a 3 x 2 source the top-left pixel (0, 0) goes to 0 * 2 + (2 - 1 - 0)
// = 1, the top-right corner.
rasterDef *rasterRotate270(const rasterDef *r)
{
  return turnPixels(r, 1, [](int64_t x, int64_t y, int64_t, int64_t h) { return x * h + (h - 1 - y); });
}

// ---- Rotation by any angle ------------------------------------------------------------

void rotateSize(int width, int height, int degrees, int *outWidth, int *outHeight)
{
  // The box around the turned image is w * cos + h * sin wide and w * sin + h * cos high, plus one
  // pixel for the dropped fraction. With c = 0 and s = 4096, a 100 x 50 image gives 51 x 101.
  int64_t c = fixedCos(degrees), s = fixedSin(degrees);
  *outWidth = clampInt(((c * width + s * height) >> 12) + 1);
  *outHeight = clampInt(((s * width + c * height) >> 12) + 1);
}

// Angles 0..44 walk source rows as slanted destination lines whose pixels
// step one column left and a fraction of a row down; 45..90 exchange the
// roles.  A line is written a second time, one pixel on, when the next
// line's start advances by a whole pixel, so no holes open between lines.
void rotateWalk(int width, int height, int degrees, rotatePutFn put, void *ctx)
{
  // The callback must test its source position: the walk starts at column w and may reach row h,
  // both one past the end. With lead = 4096 and w = 100, column runs from 100 down to 0.
  if (degrees < 0 || degrees > 90 || width <= 0 || height <= 0)
    return;
  int64_t c = fixedCos(degrees), s = fixedSin(degrees);
  int64_t w = width, h = height;
  int under45 = degrees < 45;
  // lead is the larger of cosine and sine, so the slope t stays at or below 1 and a line's start
  // moves by at most one pixel from one line to the next.
  int64_t lead = under45 ? c : s, other = under45 ? s : c;
  if (lead <= 0)
    return;  // angle tables not built
  // t is the sideways drift per destination step and u the distance covered in the source per
  // step, 1 / lead; both are 20.12.
  int64_t t = other * 4096 / lead, u = (int64_t)4096 * 4096 / lead;
  int64_t steps = ((w * lead) >> 12) + 1, lines = (h * lead) >> 12;
  int64_t *offset = (int64_t *)memAlloc(steps * (int64_t)sizeof(int64_t));
  int64_t *column = (int64_t *)memAlloc(steps * (int64_t)sizeof(int64_t));
  if (!offset || !column) {
    memFree(offset);
    memFree(column);
    return;
  }
  for (int64_t k = 0; k < steps; k++) {
    // The shift rounds down for negative values too: with t = 2048 and k = 3, -6144 >> 12 is -2.
    // The tables hold for every line, so they are computed once.
    offset[k] = under45 ? (k * t) >> 12 : (-k * t) >> 12;
    column[k] = ((w << 12) - k * u) >> 12;
  }
  for (int64_t line = 0; line <= lines; line++) {
    int64_t srcRow = (line * u) >> 12;
    if (under45) {
      int64_t start = (w * c + line * t) >> 12, next = (w * c + (line + 1) * t) >> 12;
      // The second pass repeats the same source pixels at the next line's start, filling the gap
      // that the sideways jump would leave.
      for (int pass = 0; pass < (next > start ? 2 : 1); pass++) {
        int64_t from = pass ? next : start;
        for (int64_t k = 0; k < steps; k++)
          put(ctx, clampInt(from - k), clampInt(line + offset[k]), clampInt(column[k]), clampInt(srcRow));
      }
    } else {
      int64_t col = ((w * c) >> 12) + line;
      int64_t start = (line * t) >> 12, next = ((line + 1) * t) >> 12;
      for (int pass = 0; pass < (next > start ? 2 : 1); pass++) {
        int64_t from = pass ? next : start;
        for (int64_t k = 0; k < steps; k++)
          put(ctx, clampInt(col + offset[k]), clampInt(from + k), clampInt(column[k]), clampInt(srcRow));
      }
    }
  }
  memFree(offset);
  memFree(column);
}

// Context handed through rotateWalk to rotatePutPixel; it owns neither raster.
struct rotateCopyDef {
  const rasterDef *src;
  rasterDef *dst;
};

static void rotatePutPixel(void *ctx, int dstX, int dstY, int srcX, int srcY)
{
  rotateCopyDef *c = (rotateCopyDef *)ctx;
  // Drops the walk's positions just past the source edge, so the background stays there.
  // rasterSetPixel does the same test for the destination.
  if (srcX >= 0 && srcX < c->src->width && srcY >= 0 && srcY < c->src->height)
    rasterSetPixel(c->dst, dstX, dstY, c->src->pixels[(int64_t)srcY * c->src->width + srcX]);
}

static rasterDef *rotatePartial(const rasterDef *r, int degrees, uint32_t background)
{
  if (!rasterUsable(r))
    return 0;
  int w, h;
  rotateSize(r->width, r->height, degrees, &w, &h);
  rasterDef *out = rasterNew(w, h, background);
  if (!out)
    return 0;
  rotateCopyDef copy = {r, out};
  rotateWalk(r->width, r->height, degrees, rotatePutPixel, &copy);
  return out;
}

rasterDef *rasterRotateUnder45(const rasterDef *r, int degrees, uint32_t background)
{
  return degrees >= 1 && degrees <= 44 ? rotatePartial(r, degrees, background) : 0;
}

rasterDef *rasterRotateFrom45(const rasterDef *r, int degrees, uint32_t background)
{
  return degrees >= 45 && degrees <= 89 ? rotatePartial(r, degrees, background) : 0;
}

rasterDef *rasterRotate(const rasterDef *r, int degrees, uint32_t background)
{
  if (!rasterUsable(r))
    return 0;
  // The remainder keeps the sign of degrees, so -30 becomes 330 here. That is then a 270 degree
  // turn plus a rest of 60.
  int d = degrees % 360;
  if (d < 0)
    d += 360;
  switch (d) {
  case 0:
    return rasterDup(r);
  case 90:
    return rasterRotate90(r);
  case 180:
    return rasterRotate180(r);
  case 270:
    return rasterRotate270(r);
  }
  rasterDef *turned = 0;
  if (d > 270)
    turned = rasterRotate270(r);
  else if (d > 180)
    turned = rasterRotate180(r);
  else if (d > 90)
    turned = rasterRotate90(r);
  // base may be the intermediate raster, so turned can be freed only after the final rotation. The
  // rest is never 0, because the switch has already returned for multiples of 90.
  const rasterDef *base = d < 90 ? r : turned;
  int rest = d % 90;
  rasterDef *out = rest < 45 ? rasterRotateUnder45(base, rest, background) : rasterRotateFrom45(base, rest, background);
  rasterFree(turned);
  return out;
}

// ---- Profile warps ------------------------------------------------------------------

// Length in 20.12 of a step one pixel along and dy pixels across.
static int64_t stepLength(int64_t dy)
{
  // Below 2^18 the square stays under 2^36, leaving room for the shift by 12. The 4096 is the
  // squared step of one pixel along, so dy = 0 gives the root of 1.0. Larger steps use doubles.
  if (llabs(dy) < (1 << 18))
    return intFixedRoot(((dy * dy) << 12) + 4096);
  return (int64_t)(sqrt((double)dy * (double)dy + 1.0) * 4096.0);
}

// For each of n result positions the source position, so that equal arc
// lengths of the profile take equal shares of the source.  The profile is
// moved to start at (0, 0) and scaled to span n.  NULL for a profile with no
// x extent, one wider or higher than 32 bits allow, or lack of memory.
static int *warpTable(intPolyDef *profile, int n)
{
  if (!profile || profile->count < 1 || !profile->points)
    return 0;
  intPointDef lo, hi;
  intPolyBounds(profile, &lo, &hi);
  int64_t boxW = (int64_t)hi.x - lo.x, boxH = (int64_t)hi.y - lo.y;
  if (boxW <= 0 || boxW > INT_MAX || boxH > INT_MAX)
    return 0;
  // The move wraps modulo 2^32, so -INT_MIN is passed as its wrapped value.
  intPolyMove(profile, (int)(0u - (uint32_t)lo.x), (int)(0u - (uint32_t)lo.y));
  // The factor is 20.12: n = 200 over a profile 50 wide gives 16384, that is 4.0. This works on
  // the caller's profile itself, so it does not keep its old position and size.
  intPolyScale(profile, (int)((int64_t)n * 4096 / boxW));
  int64_t *acc = (int64_t *)memAlloc((int64_t)n * (int64_t)sizeof(int64_t));
  int *table = (int *)memAlloc((int64_t)n * (int64_t)sizeof(int));
  if (!acc || !table) {
    memFree(acc);
    memFree(table);
    return 0;
  }
  // Starting one flat step below zero makes the first position come out at 0 when the profile
  // starts at its first point's height.
  int64_t sum = -4096, prev = profile->points[0].y;
  for (int x = 0; x < n; x++) {
    intPointDef pt;
    // Where no crossing is found the last height is kept, so the gap counts as a flat step.
    int64_t y = intPolyCrossX(profile, x, &pt) >= 0 ? pt.y : prev;
    sum += stepLength(y - prev);
    acc[x] = sum;
    prev = y;
  }
  // Stretch the accumulated lengths onto 0 .. n: factor = n / total length.
  int64_t factor = sum > 0 ? ((int64_t)n << 24) / sum : 0;
  for (int x = 0; x < n; x++) {
    // A flat profile with n = 5 has sum 16384 and factor 5120, giving 0, 1, 2, 3 and 5; the clamp
    // turns the last into 4. With n = 1 the sum can be 0, and the position is used as it is.
    int64_t v = sum > 0 ? ((acc[x] * factor) >> 12) >> 12 : x;
    table[x] = (int)(v < 0 ? 0 : v > n - 1 ? n - 1 : v);
  }
  memFree(acc);
  return table;
}

// Resamples columns (alongRows 0) or rows (1) through the warp table.
static rasterDef *warp(const rasterDef *r, intPolyDef *profile, int alongRows)
{
  if (!rasterUsable(r))
    return 0;
  int *table = warpTable(profile, alongRows ? r->height : r->width);
  rasterDef *out = table ? rasterNew(r->width, r->height, 0) : 0;
  if (out)
    for (int y = 0; y < r->height; y++)
      for (int x = 0; x < r->width; x++) {
        // The table entries already lie within the side they index, so no bounds test is needed
        // here.
        int64_t sx = alongRows ? x : table[x], sy = alongRows ? table[y] : y;
        out->pixels[(int64_t)y * r->width + x] = r->pixels[sy * r->width + sx];
      }
  memFree(table);
  return out;
}

rasterDef *rasterWarpColumns(const rasterDef *r, intPolyDef *profile)
{
  return warp(r, profile, 0);
}

rasterDef *rasterWarpRows(const rasterDef *r, intPolyDef *profile)
{
  return warp(r, profile, 1);
}

// ---- Mask and flare ----------------------------------------------------------------

void rasterEllipseMask(rasterDef *r, int xc, int yc, int a, int b)
{
  if (!rasterUsable(r))
    return;
  // The ellipse test dx²/a² + dy²/b² > 1 is multiplied out by a² * b² to avoid division. Those
  // products reach about 2^124 for int radii, hence 128 bits. With a = 4 and b = 2 the limit is
  // 64: (4, 0) gives 64 and is kept, (4, 1) gives 80 and turns black.
  __int128 a2 = (__int128)a * a, b2 = (__int128)b * b, limit = a2 * b2;
  for (int y = 0; y < r->height; y++) {
    __int128 dy = (__int128)yc - y, rowPart = a2 * dy * dy;
    for (int x = 0; x < r->width; x++) {
      __int128 dx = (__int128)xc - x;
      if (rowPart + b2 * dx * dx > limit)
        r->pixels[(int64_t)y * r->width + x] = 0;
    }
  }
}

// Repeatable noise that depends on v alone: two values derived from the whole part are blended by
// the fraction. For v = 2.25 they are 0.8115 and 0.621, giving 0.25 * 0.8115 + 0.75 * 0.621 =
// 0.668625. For v >= 0 the result lies in 0 up to, but not including, 1.
double flareNoise(double v)
{
  double b = floor(v), f = v - b;
  int64_t n = (int64_t)b;
  return (double)((n + 37621) % 2000) / 2000.0 * f + (double)((n * 37621) % 2000) / 2000.0 * (1.0 - f);
}

static uint32_t flareChannel(uint32_t c, int64_t strength, double gain)
{
  double v = (double)c + (double)strength * gain;
  // NaN and out-of-range values never reach the integer conversion.
  if (!(v > 0.0))
    return 0;
  return v >= 255.0 ? 255 : (uint32_t)(int)v;
}

void rasterFlare(rasterDef *r, int xc, int yc, int size, int intensity)
{
  if (!rasterUsable(r) || size <= 0)
    return;
  // Intensity is a percentage of full brightness: 100 gives 255 and 50 gives 127.
  int64_t strength = (int64_t)intensity * 255 / 100;
  for (int y = 0; y < r->height; y++) {
    for (int x = 0; x < r->width; x++) {
      double dx = (double)x - xc, dy = (double)y - yc;
      double d2 = dx * dx + dy * dy;
      // Grows roughly with the squared distance and shrinks with size. All three gains are 1 at
      // the centre, and red falls off slowest, which tints the outer glow.
      double rad = (0.02 / size) * (sqrt(d2) + d2);
      double a = 1.0 / (5.0 * rad + 1.0);
      double red = 1.0 / (4.0 * rad + 1.0);
      double green = 1.0 / (rad * (11.0 * a + 4.0) + 1.0);
      double blue = 1.0 / (rad * (10.0 * a + 4.0) + 1.0);
      // A soft ring: q rises to 1 at rad 0.38 and falls back, and the cubic smooths it. At the
      // peak and full strength it adds 40 red, 10 green and 5 blue levels. With size 100 the peak
      // lies about 43 pixels from the centre.
      if (rad > 0.32 && rad < 0.44) {
        double q = 2.0 * (rad - 0.32) / 0.12;
        if (q > 1.0)
          q = 2.0 - q;
        double v = (3.0 - 2.0 * q) * q * q / 255.0;
        red += 40.0 * v;
        green += 10.0 * v;
        blue += 5.0 * v;
      }
      // The direction from the centre mapped to 0 .. 2. The folded fmod below makes a wave of
      // about 50 rays around the circle, shifted unevenly by the noise.
      double alpha = atan2(dx, dy) / M_PI + 1.0;
      double n = flareNoise(25.0 * alpha);
      double z = fmod(50.0 * alpha + 5.0 * n, 2.0);
      if (z >= 1.0)
        z = 2.0 - z;
      // The fourth power narrows the rays, the divisor fades them with distance, and the squared
      // noise varies their brightness.
      double ray = (z * z * z * z * 0.1 / (2.0 * rad + 1.0)) * n * n;
      if (ray > 0.0) {
        red += ray;
        green += ray;
        blue += ray;
      }
      // The word is rebuilt from three channels, so bits 24-31 become 0 and a RASTER_TRANSPARENT
      // pixel becomes an ordinary colour.
      uint32_t *p = &r->pixels[(int64_t)y * r->width + x];
      *p = flareChannel((*p >> 16) & 0xFF, strength, red) << 16 | flareChannel((*p >> 8) & 0xFF, strength, green) << 8 |
           flareChannel(*p & 0xFF, strength, blue);
    }
  }
}

// ---- Random height pattern -----------------------------------------------------------

// Grid positions 0 .. size - 1 for n lines.
static void gridLines(int64_t *pos, int64_t n, int size)
{
  // n must be at least 2. With size 10 and n = 4 the step is 13653 and the positions are 0, 3, 6
  // and 9.
  int64_t step = (int64_t)size * 4096 / (n - 1);
  for (int64_t k = 0; k < n - 1; k++)
    pos[k] = (k * step) >> 12;
  // Set directly, as the step would lead to about size, one past the last pixel.
  pos[n - 1] = size - 1;
}

rasterDef *rasterRandomPattern(int width, int height, int detail)
{
  if (width <= 0 || height <= 0)
    return 0;
  // More grid lines than pixels along the longer side only repeat positions;
  // the count stops there so that a huge detail cannot stall the grid loop.
  int side = width > height ? width : height;
  // Detail 5 on a 256 x 128 raster gives 17 lines each way; zero or negative detail gives the
  // minimum of 4.
  int64_t n = 3 * (int64_t)detail + 2, most = side + 2 > 4 ? side + 2 : 4;
  n = n < 4 ? 4 : n > most ? most : n;
  rasterDef *out = rasterNew(width, height, 0);
  int64_t *cols = (int64_t *)memAlloc(n * (int64_t)sizeof(int64_t));
  int64_t *rows = (int64_t *)memAlloc(n * (int64_t)sizeof(int64_t));
  intPointDef *pts = (intPointDef *)memAlloc(n * (int64_t)sizeof(intPointDef));
  int *line = (int *)memAlloc((int64_t)side * (int64_t)sizeof(int));
  if (!out || !cols || !rows || !pts || !line) {
    rasterFree(out);
    // Clearing out lets both paths share the cleanup and the return below.
    out = 0;
  } else {
    gridLines(cols, n, width);
    gridLines(rows, n, height);
    uint32_t *px = out->pixels;
    rasterRandomSeedNow();
    for (int64_t j = 0; j < n; j++)
      for (int64_t k = 0; k < n; k++) {
        int inner = j > 0 && j < n - 1 && k > 0 && k < n - 1;
        px[rows[j] * width + cols[k]] = inner ? (uint32_t)(rand15() >> 4) & 0xFF : 0;
      }
    // First pass: completes the grid columns from top to bottom. It must come before the row pass,
    // which takes its known points from these columns in every row.
    for (int64_t k = 0; k < n; k++) {
      for (int y = 0; y < height; y++)
        line[y] = (int)px[(int64_t)y * width + cols[k]];
      for (int64_t j = 0; j < n; j++)
        pts[j] = {(int32_t)rows[j], (int32_t)px[rows[j] * width + cols[k]]};
      intProfileInterpolate((int)n, pts, line, height);
      for (int y = 0; y < height; y++)
        px[(int64_t)y * width + cols[k]] = (uint32_t)line[y];
    }
    // Second pass: fills each row between the grid columns. The row is loaded into line first, so
    // an entry the interpolation does not write keeps its value.
    for (int y = 0; y < height; y++) {
      uint32_t *row = px + (int64_t)y * width;
      for (int x = 0; x < width; x++)
        line[x] = (int)row[x];
      for (int64_t k = 0; k < n; k++)
        pts[k] = {(int32_t)cols[k], (int32_t)row[cols[k]]};
      intProfileInterpolate((int)n, pts, line, width);
      for (int x = 0; x < width; x++)
        row[x] = (uint32_t)line[x];
    }
  }
  memFree(cols);
  memFree(rows);
  memFree(pts);
  memFree(line);
  return out;
}
