// Filtered rescaling after Schumacher's two-pass scheme: the filter is
// evaluated once per result column and row while the contribution lists are
// built; the passes are multiply-adds over the lists.

#include "rscale.h"

#include <math.h>

#include "raster.h"
#include "rfxint.h"
#include "zvmem.h"

// ---- Kernels --------------------------------------------------------------------------

double filterHermite(double x)
{
  x = fabs(x);
  return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0;
}

double filterBox(double x)
{
  return x > -0.5 && x <= 0.5 ? 1.0 : 0.0;
}

double filterTriangle(double x)
{
  x = fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

double filterBell(double x)
{
  x = fabs(x);
  if (x < 0.5)
    return 0.75 - x * x;
  if (x < 1.5) {
    x -= 1.5;
    return 0.5 * x * x;
  }
  return 0.0;
}

double filterBSpline(double x)
{
  x = fabs(x);
  if (x < 1.0)
    return 0.5 * x * x * x - x * x + 2.0 / 3.0;
  if (x < 2.0) {
    x = 2.0 - x;
    return x * x * x / 6.0;
  }
  return 0.0;
}

double filterSinc(double x)
{
  if (x == 0.0)
    return 1.0;
  x *= M_PI;
  return sin(x) / x;
}

double filterLanczos3(double x)
{
  return fabs(x) < 3.0 ? filterSinc(x) * filterSinc(x / 3.0) : 0.0;
}

double filterMitchell(double x)
{
  x = fabs(x);
  double x2 = x * x, x3 = x2 * x;
  if (x < 1.0)
    return (7.0 * x3 - 12.0 * x2 + 16.0 / 3.0) / 6.0;
  if (x < 2.0)
    return (-7.0 / 3.0 * x3 + 12.0 * x2 - 20.0 * x + 32.0 / 3.0) / 6.0;
  return 0.0;
}

// ---- Contribution lists --------------------------------------------------------------

static double (*const scaleFilter)(double) = filterMitchell;
static const double scaleSupport = 2.0;

struct contribDef {
  int index;      // source pixel
  double weight;
};

struct contribListDef {
  int count;
  contribDef *items;  // points into the pass's one block
};

struct contribPassDef {
  contribListDef *lists;  // one per result column (or row)
  contribDef *items;      // all lists' entries
};

static void contribFree(contribPassDef *p)
{
  memFree(p->lists);
  memFree(p->items);
  p->lists = 0;
  p->items = 0;
}

// Lists for `dst` result pixels sampling `src` source pixels.  0 when memory
// runs out.
static int contribBuild(contribPassDef *p, int dst, int src)
{
  double scale = (double)dst / (double)src;
  double width = scaleSupport, fscale = 1.0;
  if (scale < 1.0) {
    // Shrinking widens the support so that every source pixel contributes.
    width = scaleSupport / scale;
    fscale = 1.0 / scale;
  }
  int capacity = (int)(2.0 * width + 1.0);
  p->lists = (contribListDef *)memCalloc(dst, sizeof(contribListDef));
  p->items = (contribDef *)memCalloc((int64_t)dst * capacity, sizeof(contribDef));
  if (!p->lists || !p->items) {
    contribFree(p);
    return 0;
  }
  for (int i = 0; i < dst; i++) {
    contribListDef *l = &p->lists[i];
    l->items = p->items + (int64_t)i * capacity;
    double center = (double)i / scale;
    double left = ceil(center - width), right = floor(center + width);
    for (double j = left; j <= right && l->count < capacity; j += 1.0) {
      double weight = scale < 1.0 ? scaleFilter((center - j) / fscale) / fscale : scaleFilter(center - j);
      // Reflect at the edges; a source narrower than the filter still needs
      // the clamp.
      int64_t n = (int64_t)j;
      if (n < 0)
        n = -n;
      else if (n >= src)
        n = 2 * (int64_t)src - n - 1;
      if (n < 0)
        n = 0;
      else if (n >= src)
        n = src - 1;
      l->items[l->count].index = (int)n;
      l->items[l->count].weight = weight;
      l->count++;
    }
  }
  return 1;
}

static inline uint32_t clampChannel(double sum, int shift)
{
  int v = (int)sum;  // truncates toward zero
  v = v < 0 ? 0 : v > 255 ? 255 : v;
  return (uint32_t)v << shift;
}

// One result pixel from the list over pixels base[index * stride].
static uint32_t contribApply(const contribListDef *l, const uint32_t *base, int64_t stride)
{
  double red = 0.0, green = 0.0, blue = 0.0, clear = 0.0;
  for (int k = 0; k < l->count; k++) {
    uint32_t p = base[l->items[k].index * stride];
    double w = l->items[k].weight;
    if (p == RASTER_TRANSPARENT) {
      clear += w;
      continue;
    }
    red += w * (double)((p >> 16) & 0xFF);
    green += w * (double)((p >> 8) & 0xFF);
    blue += w * (double)(p & 0xFF);
  }
  if (clear > 0.5)
    return RASTER_TRANSPARENT;
  return clampChannel(red, 16) | clampChannel(green, 8) | clampChannel(blue, 0);
}

rasterDef *rasterScale(const rasterDef *r, int w, int h)
{
  if (!rasterUsable(r) || w <= 0 || h <= 0)
    return 0;
  if (w == r->width && h == r->height)
    return rasterDup(r);
  rasterDef *out = rasterNew(w, h, 0);
  rasterDef *work = rasterNew(w, r->height, 0);
  contribPassDef pass = {0, 0};
  if (!out || !work || !contribBuild(&pass, w, r->width)) {
    rasterFree(out);
    rasterFree(work);
    return 0;
  }
  for (int y = 0; y < r->height; y++) {
    const uint32_t *src = r->pixels + (int64_t)y * r->width;
    uint32_t *dst = work->pixels + (int64_t)y * w;
    for (int x = 0; x < w; x++)
      dst[x] = contribApply(&pass.lists[x], src, 1);
  }
  contribFree(&pass);
  if (!contribBuild(&pass, h, r->height)) {
    rasterFree(out);
    rasterFree(work);
    return 0;
  }
  for (int x = 0; x < w; x++)
    for (int y = 0; y < h; y++)
      out->pixels[(int64_t)y * w + x] = contribApply(&pass.lists[y], work->pixels + x, w);
  contribFree(&pass);
  rasterFree(work);
  return out;
}
