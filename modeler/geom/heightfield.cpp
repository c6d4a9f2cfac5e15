// Height fields: the record, its terrain operations, its mesh and its chunk.
#include "heightfield.h"

#include <math.h>
#include <string.h>
#include <time.h>

#include <vector>

#include "geomint.h"
#include "intutil.h"
#include "palette.h"
#include "reqlimit.h"
#include "rfilter.h"
#include "shapegen.h"
#include "tables.h"

// ---- Record -----------------------------------------------------------------------------

heightFieldDef *heightFieldNew(int width, int height, const char *file, int line)
{
  // The product is taken in 64 bits and held to INT32_MAX / 4 = 536870911 cells, so the byte count
  // of the heights stays within an int.
  if (width < 0 || height < 0 || (int64_t)width * height > INT32_MAX / (int)sizeof(float))
    return NULL;
  heightFieldDef *hf = (heightFieldDef *)memCalloc(1, sizeof(heightFieldDef), file, line);
  if (!hf)
    return NULL;
  int64_t n = (int64_t)width * height;
  // A field with a side of 0 keeps its width and height but has heights NULL, which is what
  // cellCount tests.
  if (n > 0) {
    hf->heights = (float *)memCalloc(n, sizeof(float), file, line);
    if (!hf->heights) {
      memFree(hf, file, line);
      return NULL;
    }
  }
  hf->width = width;
  hf->height = height;
  return hf;
}

void heightFieldFree(heightFieldDef *field)
{
  if (!field)
    return;
  geomFree(field->heights);
  if (field->colorRaster)
    rasterFree(field->colorRaster);
  paletteFree(field->palette);
  memFree(field);
}

heightFieldDef *heightFieldCopy(const heightFieldDef *field)
{
  if (!field)
    return NULL;
  heightFieldDef *c = heightFieldNew(field->width, field->height);
  if (!c)
    return NULL;
  // An empty field has no heights to copy.
  if (c->heights)
    memcpy(c->heights, field->heights, (size_t)field->width * (size_t)field->height * sizeof(float));
  c->colorScale = field->colorScale;
  c->waterColor = field->waterColor;
  c->waterLevel = field->waterLevel;
  // The copy's pointers start out NULL, so when one duplication fails heightFieldFree releases
  // just what was copied so far.
  if ((field->colorRaster && !(c->colorRaster = rasterDup(field->colorRaster))) ||
      (field->palette && !(c->palette = paletteDup(field->palette)))) {
    heightFieldFree(c);
    return NULL;
  }
  return c;
}

static int64_t cellCount(const heightFieldDef *f)
{
  // The one emptiness test of the file: 0 for a NULL field or one without heights, so loops
  // bounded by it need no check of their own.
  return f && f->heights ? (int64_t)f->width * f->height : 0;
}

void heightFieldRange(const heightFieldDef *field, float *min, float *max)
{
  *min = *max = 0;
  int64_t n = cellCount(field);
  for (int64_t i = 0; i < n; i++) {
    float h = field->heights[i];
    // The first cell sets both limits, so the starting 0 does not leak into the range of a field
    // lying wholly above or below 0.
    if (i == 0 || h < *min)
      *min = h;
    if (i == 0 || h > *max)
      *max = h;
  }
}

// The height of (x, y) with both clamped into the field.
static float at(const heightFieldDef *f, int x, int y)
{
  // The field must have cells: with a width of 0 this would clamp to column -1. Callers test
  // cellCount first.
  x = x < 0 ? 0 : x >= f->width ? f->width - 1 : x;
  y = y < 0 ? 0 : y >= f->height ? f->height - 1 : y;
  return f->heights[(int64_t)y * f->width + x];
}

// base + trunc(d), clamped into 0 .. n - 1.
static int displaced(int base, float d, int n)
{
  // The sum is 64 bits wide, so a large displacement cannot overflow before the clamp. Truncation
  // means that anything between -1 and 1 leaves base where it is.
  int64_t v = (int64_t)base + truncInt(d);
  return v < 0 ? 0 : v >= n ? n - 1 : (int)v;
}

// The colour raster exists and has colorScale pixels per cell on both axes.
static int rasterFits(const heightFieldDef *f)
{
  if (!f || !f->colorRaster || !f->colorRaster->pixels || cellCount(f) == 0)
    return 0;
  // Every walk over the raster indexes it by cells times this scale, so a raster of another size
  // must be turned away here. A stored scale below 1 counts as 1.
  int64_t s = f->colorScale < 1 ? 1 : f->colorScale;
  return f->colorRaster->width == s * f->width && f->colorRaster->height == s * f->height;
}

// ---- Colouring --------------------------------------------------------------------------

int heightFieldColorIndex(float f, float min, float max)
{
  // These two tests also cover max <= min, where every ordinary height meets one of them, so the
  // division below never sees a zero range. Between the limits, 50 in 0 .. 100 gives 127.5, index
  // 127.
  if (f <= min)
    return 0;
  if (f >= max)
    return 255;
  int i = truncInt((f - min) / (max - min) * 255.0f);
  return i < 0 ? 0 : i > 255 ? 255 : i;
}

int (*heightFieldSeedHook)(void) = NULL;

int heightFieldSeed(void)
{
  int seed = heightFieldSeedHook ? heightFieldSeedHook() : (int)time(NULL);
  // heightFieldNoise takes seed 0 as "do not reseed", so a 0 from the hook or the clock becomes 1.
  return seed ? seed : 1;
}

// Two fields of w x h smooth noise in -range .. range, the first seeded with
// heightFieldSeed() and the second continuing the generator; NULL when memory
// runs out.
static bool noisePair(int w, int h, float range, heightFieldDef **first, heightFieldDef **second)
{
  *first = heightFieldNew(w, h);
  *second = heightFieldNew(w, h);
  if (!*first || !*second) {
    heightFieldFree(*first);
    heightFieldFree(*second);
    return false;
  }
  heightFieldNoise(*first, -range, range, 10, heightFieldSeed());
  // Seed 0 lets the generator run on. Seeding again could repeat the same seed, and equal x and y
  // displacements would shift everything along one diagonal.
  heightFieldNoise(*second, -range, range, 10, 0);
  return true;
}

// A raster of scale pixels per cell is within reach for a w x h field: each
// side and the pixel count at most INT32_MAX / 4.
static bool colorRasterInReach(int64_t w, int64_t h, int64_t scale)
{
  // Each side first, so the area's product cannot overflow.
  const int64_t sideW = w * scale, sideH = h * scale;
  return sideW <= INT32_MAX / 4 && sideH <= INT32_MAX / 4 && sideW * sideH <= INT32_MAX / 4;
}

int64_t heightFieldColorBytes(const heightFieldDef *field, int scale)
{
  const int64_t s = scale <= 1 ? 1 : scale;
  // Four bytes per pixel and s x s pixels per cell: 100 cells at scale 4 take 400 * 16 = 6400
  // bytes.
  return reqMul(reqMul(cellCount(field), 4), reqMul(s, s));
}

int heightFieldColorScaleFits(const heightFieldDef *field, int scale)
{
  if (cellCount(field) == 0)
    return 1;
  const int64_t s = scale <= 1 ? 1 : scale;
  // Besides refusing what heightFieldColorize would refuse, this bounds the sides, so the products
  // below fit in 64 bits.
  if (!colorRasterInReach(field->width, field->height, s))
    return 0;
  // Predicts heightFieldChunkSize for a raster that is not built yet, so the two must change
  // together. A 100 x 100 field at scale 4 without palette gives 40000 + 20 + 12 + 640000 + 8 =
  // 680040.
  int64_t n = 4 * cellCount(field) + 20 + 12 + 4 * (field->width * s) * (field->height * s) + 8;
  if (field->palette)
    n += 12 + paletteChunkSize(field->palette);
  return n <= INT32_MAX;
}

void heightFieldColorize(heightFieldDef *field, float min, float max, const uint32_t table[256], int scale,
                         int warp)
{
  if (!field || !table)
    return;
  // The old raster goes first and colorRaster stays NULL until the end, so each early return
  // leaves a field without colouring rather than with a stale one.
  if (field->colorRaster)
    rasterFree(field->colorRaster);
  field->colorRaster = NULL;
  const int s = scale <= 1 ? 1 : scale;
  field->colorScale = s;
  const int W = field->width, H = field->height;
  if (cellCount(field) == 0 || !colorRasterInReach(W, H, s))
    return;
  rasterDef *r = rasterNew(W * s, H * s, 0);
  if (!r)
    return;
  auto colour = [&](int x, int y) { return table[heightFieldColorIndex(at(field, x, y), min, max)]; };
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      // One pixel per cell takes its colour straight from the table; the blend below would divide
      // by s - 1 = 0.
      if (s == 1) {
        r->pixels[(int64_t)y * W + x] = colour(x, y);
        continue;
      }
      // The corners are the cell itself, its right, lower and diagonal neighbours. At the last
      // column and row at() clamps, so the blend there runs between equal colours.
      const uint32_t g = colour(x, y), m = colour(x + 1, y), t = colour(x, y + 1), v = colour(x + 1, y + 1);
      const int w = s - 1;
      for (int k = 0; k < s; k++)
        for (int l = 0; l < s; l++) {
          uint32_t px = 0;
          // Blue, green and red are blended separately, first down the left and right edges, then
          // across. With s = 4 and a left edge from 0 to 90, row k = 1 starts at 0 + 1 * 90 / 3 =
          // 30. At k = l = s - 1 the diagonal corner's colour is reached exactly.
          for (int sh = 0; sh <= 16; sh += 8) {
            int G = (g >> sh) & 255, M = (m >> sh) & 255, T = (t >> sh) & 255, V = (v >> sh) & 255;
            int left = G + k * (T - G) / w, right = M + k * (V - M) / w;
            px |= (uint32_t)((left + l * (right - left) / w) & 255) << sh;
          }
          r->pixels[((int64_t)y * s + k) * r->width + (int64_t)x * s + l] = px;
        }
    }
  // The noise comes before the blur so that its single-pixel speckle is spread over the
  // neighbours.
  rasterNoise(r, 20, 20, 20);
  // The nine weights add up to the divisor 25, so the blur keeps the overall brightness.
  static const int blur[10] = {1, 3, 1, 3, 9, 3, 1, 3, 1, 25};
  rasterDef *blurred = rasterConvolve3x3(r, blur);
  // Blur and warp are optional steps: when memory runs out for one of them, the raster made so far
  // is kept.
  if (blurred) {
    rasterFree(r);
    r = blurred;
  }
  heightFieldDef *dx, *dy;
  // The noise is as large as the raster and counted in pixels, hence the factor s: a warp of 1
  // moves colours by about two cells at any scale. When noisePair fails it has already freed both
  // fields.
  if (warp != 0 && noisePair(r->width, r->height, 2.0f * (float)warp * (float)s, &dx, &dy)) {
    rasterDef *warped = rasterNew(r->width, r->height, 0);
    for (int i = 0; warped && i < r->height; i++)
      for (int j = 0; j < r->width; j++) {
        int64_t c = (int64_t)i * r->width + j;
        warped->pixels[c] = rasterGetPixel(r, displaced(j, dx->heights[c], r->width),
                                           displaced(i, dy->heights[c], r->height));
      }
    if (warped) {
      rasterFree(r);
      r = warped;
    }
    heightFieldFree(dx);
    heightFieldFree(dy);
  }
  field->colorRaster = r;
}

void heightFieldPaintBelow(heightFieldDef *field, float level, int color)
{
  if (!rasterFits(field))
    return;
  const int s = field->colorScale < 1 ? 1 : field->colorScale, W = field->width, H = field->height;
  rasterDef *r = field->colorRaster;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      if (s == 1) {
        // Written as "not above", so a height equal to level is painted too, as is one that does
        // not compare (NaN).
        if (!(at(field, x, y) > level))
          r->pixels[(int64_t)y * W + x] = (uint32_t)color;
        continue;
      }
      // The same corner scheme as in heightFieldColorize, but with heights, so the shoreline can
      // run through a cell. With s = 3, heights 0 left and 10 right and level 4, the pixels stand
      // at 0, 5 and 10 and only the first is painted.
      const float c = at(field, x, y), d = at(field, x + 1, y), e = at(field, x, y + 1), f = at(field, x + 1, y + 1);
      const float w = (float)(s - 1);
      for (int k = 0; k < s; k++) {
        float right = d + (float)k * (f - d) / w, left = c + (float)k * (e - c) / w;
        for (int l = 0; l < s; l++)
          if (!(left + (float)l * (right - left) / w > level))
            r->pixels[((int64_t)y * s + k) * r->width + (int64_t)x * s + l] = (uint32_t)color;
      }
    }
}

void heightFieldFloodBelow(heightFieldDef *field, float level, int color)
{
  if (!rasterFits(field))
    return;
  // Painting must come before the raise, because it needs the original slopes. Between heights 0
  // and 10 with level 4, a quarter of the way lies at 2.5 and is painted; after raising 0 to 4 it
  // would lie at 5.5 and stay dry.
  heightFieldPaintBelow(field, level, color);
  for (int64_t i = 0; i < cellCount(field); i++)
    if (!(field->heights[i] > level))
      field->heights[i] = level;
}

// ---- Noise ------------------------------------------------------------------------------

void catmullRomFill(int count, const int *positions, const float *values, float *out, int stride)
{
  if (count < 2 || !positions || !values || !out)
    return;
  for (int i = 0; i + 1 < count; i++) {
    // Knots may coincide, as knotPositions gives 0, 1, 1 on an axis of 2 cells; such an empty span
    // is skipped and would otherwise divide by 0.
    const int n = positions[i + 1] - positions[i];
    if (n <= 0)
      continue;
    const float P0 = values[i == 0 ? 0 : i - 1], P1 = values[i], P2 = values[i + 1],
                P3 = values[i + 2 < count ? i + 2 : count - 1];
    // The span is the cubic A t^3 + B t^2 + C t + P1 with t from 0 to 1, passing through P1 and P2
    // with slopes taken from the outer neighbours.
    const float A = (-P0 + 3 * P1 - 3 * P2 + P3) / 2, B = (2 * P0 - 5 * P1 + 4 * P2 - P3) / 2, C = (P2 - P0) / 2;
    const float n2 = (float)((int64_t)n * n), n3 = (float)((int64_t)n * n * n);
    // With steps of 1 / n, d1, d2 and d3 are the cubic's first, second and constant third
    // differences, so each sample costs three additions. For values 0, 0, 1, 1 and n = 2, A = -1,
    // B = 1.5, C = 0.5 and d1 = 0.5, the middle sample. Each span restarts from its knot value, so
    // rounding errors do not pass from span to span.
    float v = P1, d1 = A / n3 + B / n2 + C / (float)n, d2 = 6 * A / n3 + 2 * B / n2;
    const float d3 = 6 * A / n3;
    for (int j = 0; j < n; j++) {
      out[(int64_t)(positions[i] + j) * stride] = v;
      v += d1;
      d1 += d2;
      d2 += d3;
    }
  }
  // Each span stops just before its right knot, so the last knot is written on its own.
  out[(int64_t)positions[count - 1] * stride] = values[count - 1];
}

// Knot positions along an axis of n cells: k knots (at least 3), the
// accumulated n / (k - 1) truncated, the last at n - 1.
static std::vector<int> knotPositions(int n, int step)
{
  // This is n / step rounded up. For n = 100 and step 10 there are 10 knots 11.11 apart: 0, 11, 22
  // and so on to 88, then 99.
  int k = (int)(((int64_t)n + step - 1) / step);  // any step up to INT_MAX
  k = k < 3 ? 3 : k;
  std::vector<int> pos(k);
  float acc = 0, inc = (float)n / (float)(k - 1);
  for (int i = 0; i + 1 < k; i++) {
    pos[i] = truncInt(acc);
    acc += inc;
  }
  // Forced onto the last cell so that catmullRomFill covers the whole axis.
  pos[k - 1] = n - 1;
  return pos;
}

void heightFieldNoise(heightFieldDef *field, float min, float max, int step, int seed)
{
  if (cellCount(field) == 0)
    return;
  step = step < 1 ? 1 : step;
  const int W = field->width, H = field->height;
  const std::vector<int> xs = knotPositions(W, step), ys = knotPositions(H, step);
  // The generator is global, so a seed here also changes the numbers other users of randomInt get
  // afterwards.
  if (seed != 0)
    randomSetSeed(seed);
  // One buffer serves both passes, hence the longer of the two knot lists.
  std::vector<float> knots(xs.size() > ys.size() ? xs.size() : ys.size());
  // First pass: only the knot rows are filled, each from fresh random knots. The column pass then
  // takes its knots from these rows, so it must not start before all of them are complete.
  for (int row : ys) {
    for (size_t i = 0; i < xs.size(); i++)
      knots[i] = min + (max - min) * ((float)(randomInt() % 65536) / 65535.0f);
    catmullRomFill((int)xs.size(), xs.data(), knots.data(), field->heights + (int64_t)row * W, 1);
  }
  for (int x = 0; x < W; x++) {
    // The knots are copied out first, since the fill overwrites the very column they come from.
    for (size_t r = 0; r < ys.size(); r++)
      knots[r] = field->heights[(int64_t)ys[r] * W + x];
    catmullRomFill((int)ys.size(), ys.data(), knots.data(), field->heights + x, W);
  }
}

// ---- Arithmetic ---------------------------------------------------------------------------

static bool sameSize(const heightFieldDef *a, const heightFieldDef *b)
{
  return a && b && a->heights && b->heights && a->width == b->width && a->height == b->height;
}

void heightFieldAdd(heightFieldDef *a, const heightFieldDef *b)
{
  // The size test sits in the loop condition, so NULL or unequal fields simply give no iteration.
  // a and b may be the same field, which doubles it.
  for (int64_t i = 0; sameSize(a, b) && i < cellCount(a); i++)
    a->heights[i] += b->heights[i];
}

void heightFieldMultiply(heightFieldDef *a, const heightFieldDef *b)
{
  for (int64_t i = 0; sameSize(a, b) && i < cellCount(a); i++)
    a->heights[i] *= b->heights[i];
}

void heightFieldOffset(heightFieldDef *field, float value)
{
  for (int64_t i = 0; i < cellCount(field); i++)
    field->heights[i] += value;
}

void heightFieldScale(heightFieldDef *field, float factor)
{
  for (int64_t i = 0; i < cellCount(field); i++)
    field->heights[i] *= factor;
}

void heightFieldAddAbove(heightFieldDef *a, const heightFieldDef *b, float level)
{
  for (int64_t i = 0; sameSize(a, b) && i < cellCount(a); i++)
    if (a->heights[i] >= level)
      a->heights[i] += b->heights[i];
}

// ---- Filters and reshaping ----------------------------------------------------------------

void heightFieldFilter5x5(heightFieldDef *field, const int kernel[26])
{
  if (cellCount(field) == 0 || !kernel)
    return;
  const float divisor = kernel[25] ? (float)kernel[25] : 1.0f;
  std::vector<float> out((size_t)cellCount(field));
  for (int y = 0; y < field->height; y++)
    for (int x = 0; x < field->width; x++) {
      // The kernel index runs from 0 to 24 with the cell itself at 12; entry 25 is the divisor.
      float sum = 0;
      for (int dy = -2; dy <= 2; dy++)
        for (int dx = -2; dx <= 2; dx++)
          sum += (float)kernel[(dy + 2) * 5 + dx + 2] * at(field, x + dx, y + dy);
      out[(size_t)y * field->width + x] = sum / divisor;
    }
  memcpy(field->heights, out.data(), out.size() * sizeof(float));
}

void heightFieldWarp(heightFieldDef *field, int amount)
{
  heightFieldDef *dx, *dy;
  // The emptiness test must stay first, as it keeps a NULL field from being read for its size.
  // noisePair reseeds the global generator, even for an amount of 0.
  if (cellCount(field) == 0 || !noisePair(field->width, field->height, (float)amount, &dx, &dy))
    return;
  // Results are collected aside because displaced cells are read from the heights as they were
  // before the warp.
  std::vector<float> out((size_t)cellCount(field));
  for (int y = 0; y < field->height; y++)
    for (int x = 0; x < field->width; x++) {
      int64_t c = (int64_t)y * field->width + x;
      out[(size_t)c] = at(field, displaced(x, dx->heights[c], field->width),
                          displaced(y, dy->heights[c], field->height));
    }
  memcpy(field->heights, out.data(), out.size() * sizeof(float));
  heightFieldFree(dx);
  heightFieldFree(dy);
}

void heightFieldStamp(heightFieldDef *field, const poly2dDef *profile, int column, int row)
{
  if (cellCount(field) == 0 || !profile || profile->count <= 0 || !profile->points)
    return;
  const poly2dPointDef *p = profile->points;
  // The points need not be sorted by x, so the limits are searched for.
  float xmin = p[0].x, xmax = p[0].x;
  for (int i = 1; i < profile->count; i++) {
    xmin = fminf(xmin, p[i].x);
    xmax = fmaxf(xmax, p[i].x);
  }
  const int span = truncInt(xmax - xmin);
  auto range = [&](int c, int n, int *lo, int *hi) {
    int64_t a = (int64_t)c - span, b = (int64_t)c + span;
    *lo = a < 1 ? 0 : (int)(a < n ? a : n);
    *hi = (int)(b < n - 1 ? (b < 0 ? 0 : b) : n - 1);
  };
  int x0, x1, y0, y1;
  range(column, field->width, &x0, &x1);
  range(row, field->height, &y0, &y1);
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      float dist = sqrtf((float)((int64_t)(row - y) * (row - y) + (int64_t)(column - x) * (column - x)));
      if (dist > xmax)
        continue;
      // Distance 0 reads the profile at its smallest x. With points (2, 10) and (6, 2), a cell at
      // distance 2 reads x = 4 and gains 10 - 8 * 2 / 4 = 6. The first matching segment ends the
      // search, so a distance on a shared point is not added twice.
      for (int k = 0; k + 1 < profile->count; k++)
        if (p[k].x - xmin <= dist && dist <= p[k + 1].x - xmin) {
          float w = p[k + 1].x - p[k].x;
          float add = w != 0.0f ? p[k].y + (p[k + 1].y - p[k].y) * (dist + xmin - p[k].x) / w : p[k].y;
          field->heights[(int64_t)y * field->width + x] += add;
          break;
        }
    }
}

void heightFieldErode(heightFieldDef *field, float amount)
{
  const int64_t n = cellCount(field);
  if (n == 0)
    return;
  const int W = field->width, H = field->height;
  const float *h = field->heights;
  // For each cell the index step to its lowest neighbour; 0 marks a pit, where paths end.
  std::vector<int64_t> offset((size_t)n, 0);
  std::vector<float> flow((size_t)n, 0.0f);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const int64_t c = (int64_t)y * W + x;
      int64_t best = -1;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
          int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= W || ny >= H)
            continue;
          int64_t o = (int64_t)ny * W + nx;
          // The strict comparison keeps the first of equally low cells in raster order, on which
          // the ending of the paths below relies.
          if (best < 0 || h[o] < h[best])
            best = o;
        }
      offset[(size_t)c] = best - c;
    }
  // Each step goes to a strictly lower cell or, at equal height, to one
  // earlier in raster order, so a path ends; the bound guards heights that
  // do not compare (NaN) all the same.
  for (int64_t c = 0; c < n; c++)
    for (int64_t cur = c, steps = 0; offset[(size_t)cur] != 0 && h[cur] > 0.0f && steps < n; steps++) {
      // Every path adds the amount to each cell it leaves, so a cell collects one share for itself
      // and one for each cell draining through it. The cell where a path stops gets none from it.
      flow[(size_t)cur] += amount;
      cur += offset[(size_t)cur];
    }
  // The heights change only now, since h is the same array the paths were read from. A single row
  // 3, 2, 1 with amount 0.1 has flows 0.1, 0.2, 0 and becomes 2.9, 1.8, 1.1: the slope sinks and
  // the pit fills.
  for (int64_t c = 0; c < n; c++)
    field->heights[c] += flow[(size_t)c] != 0.0f ? -flow[(size_t)c] : amount;
}

obj3dDef *heightFieldToObj3d(const heightFieldDef *field, float cellSize)
{
  if (cellCount(field) == 0)
    return NULL;
  // A raster that does not match the cells is left out and the mesh is built without it.
  return obj3dFromHeightGrid(field->width, field->height, field->heights, cellSize,
                             rasterFits(field) ? field->colorRaster : NULL);
}

// ---- Chunk "highfild" ------------------------------------------------------------------------

int heightFieldChunkSize(const heightFieldDef *field)
{
  // Counted in 64 bits, so a total too large for the chunk's int length is reported as -1 instead
  // of wrapping. Each sub-chunk adds 12 bytes for its header.
  int64_t n = 4 * cellCount(field) + 20;
  if (field && field->colorRaster)
    n += 12 + rasterChunkSize(field->colorRaster);
  if (field && field->palette)
    n += 12 + paletteChunkSize(field->palette);
  return n > INT32_MAX ? -1 : (int)n;
}

int heightFieldChunkWrite(FILE *f, const heightFieldDef *field)
{
  if (!field || heightFieldChunkSize(field) < 0)
    return 0;
  // The length goes out before the payload, so what follows must match heightFieldChunkSize byte
  // for byte. The first failed write stops all later ones.
  int ok = chunkWriteHeader(f, "highfild", heightFieldChunkSize(field)) && chunkWriteInt(f, field->width) &&
           chunkWriteInt(f, field->height);
  for (int64_t i = 0; ok && i < cellCount(field); i++)
    ok = chunkWriteFloat(f, field->heights[i]);
  ok = ok && chunkWriteInt(f, field->waterColor) && chunkWriteFloat(f, field->waterLevel) &&
       chunkWriteInt(f, field->colorScale);
  if (ok && field->colorRaster)
    ok = rasterChunkWrite(f, field->colorRaster) > 0;
  if (ok && field->palette)
    ok = paletteChunkWrite(f, field->palette);
  return ok;
}

int heightFieldChunkRead(FILE *f, const chunkHeaderDef *h, heightFieldDef *field)
{
  if (!field || !h)
    return 0;
  // The old contents are overwritten, not freed, so the record must own nothing when it comes in.
  memset(field, 0, sizeof *field);
  int32_t w = 0, ht = 0;
  // The cell count is checked against the payload before anything is allocated, so a damaged size
  // cannot ask for more memory than the chunk's length justifies. A length of 60 allows at most 10
  // cells.
  if (h->length < 20 || !chunkReadInt(f, &w) || !chunkReadInt(f, &ht) || w < 0 || ht < 0 ||
      (int64_t)w * ht > ((int64_t)h->length - 20) / 4)
    return 0;
  // Reading goes into a temporary record, so a failure at any later point leaves the caller's
  // record zeroed.
  heightFieldDef *tmp = heightFieldNew(w, ht);
  int ok = tmp != NULL;
  for (int64_t i = 0; ok && i < cellCount(tmp); i++)
    ok = chunkReadFloat(f, &tmp->heights[i]);
  // colorScale has to be known before the sub-chunks, because rasterFits measures the raster by
  // it.
  ok = ok && chunkReadInt(f, &tmp->waterColor) && chunkReadFloat(f, &tmp->waterLevel) &&
       chunkReadInt(f, &tmp->colorScale);
  chunkReaderDef kids = chunkReaderOf(f, (int64_t)h->length - 20 - 4 * (int64_t)w * ht);
  chunkHeaderDef sub;
  while (ok && chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "raster  ") && !tmp->colorRaster) {
      rasterDef r;
      ok = rasterChunkRead(f, &sub, &r);
      if (ok) {
        // The pixels just read belong to the local r until the record takes them over; if this
        // allocation fails they must be freed here.
        tmp->colorRaster = (rasterDef *)memAlloc(sizeof(rasterDef));
        ok = tmp->colorRaster != NULL;
        if (ok)
          *tmp->colorRaster = r;
        else
          geomFree(r.pixels);
      }
      // The painting walks the raster by the cells: its size must match.
      ok = ok && rasterFits(tmp);
    } else if (chunkIs(&sub, "palobj  ") && !tmp->palette) {
      // Stored in tmp before it is read, so that heightFieldFree(tmp) also releases a palette
      // whose reading failed.
      tmp->palette = (paletteDef *)memCalloc(1, sizeof(paletteDef));
      ok = tmp->palette && paletteChunkRead(f, &sub, tmp->palette);
    } else {
      // A second raster or palette lands here and fails the read; other names are stepped over.
      ok = !chunkIs(&sub, "raster  ") && !chunkIs(&sub, "palobj  ") && chunkSkip(f, &sub);
    }
  }
  // chunkNext ends the loop both at the end of the payload and on an error; the failed flag tells
  // them apart.
  ok = ok && !kids.failed;
  if (!ok) {
    heightFieldFree(tmp);
    return 0;
  }
  *field = *tmp;
  // Only the shell is freed: heights, raster and palette now belong to the caller's record.
  memFree(tmp);
  return 1;
}
