// Shared by the raster and canvas modules only: block clipping, row copies
// and the 20.12 nearest-neighbour walk, written once for 32-bit words and
// bytes.
#pragma once

#include <stdint.h>
#include <string.h>

#include "raster.h"
#include "zvmem.h"

// Pixel count of an image record {width, height, pixels}, or 0 for NULL,
// empty or inconsistent records, so every operation refuses them in one test.
template <typename R>
static inline int64_t imageCount(const R *r)
{
  if (!r || !r->pixels)
    return 0;
  int64_t n = rasterPixelCount(r->width, r->height);
  return n < 0 ? 0 : n;
}

// A new image record with its pixel array (contents undefined), or NULL.
template <typename R>
static inline R *imageNew(int width, int height, const char *file, int line)
{
  int64_t n = rasterPixelCount(width, height);
  if (n < 0)
    return NULL;
  R *r = (R *)memAlloc(sizeof(R), file, line);
  if (!r)
    return NULL;
  r->pixels = (decltype(r->pixels))memAlloc(n * (int64_t)sizeof *r->pixels, file, line);
  if (!r->pixels) {
    memFree(r, file, line);
    return NULL;
  }
  r->width = width;
  r->height = height;
  return r;
}

template <typename R>
static inline void imageFree(R *r, const char *file, int line)
{
  if (!r)
    return;
  if (r->pixels)
    memFree(r->pixels, file, line);
  memFree(r, file, line);
}

template <typename R>
static inline R *imageDup(const R *r, const char *file, int line)
{
  int64_t n = imageCount(r);
  R *d = n ? imageNew<R>(r->width, r->height, file, line) : NULL;
  if (d)
    memcpy(d->pixels, r->pixels, (size_t)n * sizeof *r->pixels);
  return d;
}

// Frees row table, pixels and record; NULL ignored.
template <typename C>
static inline void canvasRelease(C *c, const char *file, int line)
{
  if (!c)
    return;
  if (c->rows)
    memFree(c->rows, file, line);
  if (c->pixels)
    memFree(c->pixels, file, line);
  memFree(c, file, line);
}

// A new canvas record {width, height, size, flag, rows, pixels} with its row
// table and zeroed pixels, or NULL.  The caller sets the flag field.
template <typename C>
static inline C *canvasAlloc(int width, int height, const char *file, int line)
{
  int64_t n = rasterPixelCount(width, height);
  if (n < 0)
    return NULL;
  C *c = (C *)memCalloc(1, sizeof(C), file, line);
  if (!c)
    return NULL;
  c->rows = (decltype(c->rows))memAlloc((int64_t)height * (int64_t)sizeof *c->rows, file, line);
  c->pixels = (decltype(c->pixels))memCalloc(n, sizeof *c->pixels, file, line);
  if (!c->rows || !c->pixels) {
    canvasRelease(c, file, line);
    return NULL;
  }
  c->width = width;
  c->height = height;
  c->size = (int32_t)n;
  for (int y = 0; y < height; y++)
    c->rows[y] = c->pixels + (int64_t)y * width;
  return c;
}

// The overlap of a srcW x srcH block placed at (x, y) on a dstW x dstH image.
struct blockClipDef {
  int srcX, srcY;  // first source pixel copied
  int dstX, dstY;  // where it lands
  int w, h;        // copied size, both >= 1 when blockClip returns 1
};

// 1 when the block overlaps the destination.  All four sides are clipped, so
// a negative position never reaches memory before the arrays.
static inline int blockClip(int dstW, int dstH, int srcW, int srcH, int x, int y, blockClipDef *out)
{
  int64_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int64_t x1 = (int64_t)x + srcW, y1 = (int64_t)y + srcH;
  if (x1 > dstW)
    x1 = dstW;
  if (y1 > dstH)
    y1 = dstH;
  if (x1 <= x0 || y1 <= y0)
    return 0;
  out->dstX = (int)x0;
  out->dstY = (int)y0;
  out->srcX = (int)(x0 - x);
  out->srcY = (int)(y0 - y);
  out->w = (int)(x1 - x0);
  out->h = (int)(y1 - y0);
  return 1;
}

// Applies op(dstPixel&, srcPixel) over the clipped block; both images are
// row-major with the given widths.
template <typename T, typename Op>
static inline void blockApply(T *dst, int dstW, const T *src, int srcW, const blockClipDef &b, Op op)
{
  for (int i = 0; i < b.h; i++) {
    T *d = dst + (int64_t)(b.dstY + i) * dstW + b.dstX;
    const T *s = src + (int64_t)(b.srcY + i) * srcW + b.srcX;
    for (int j = 0; j < b.w; j++)
      op(d[j], s[j]);
  }
}

template <typename T>
static inline void blockCopy(T *dst, int dstW, const T *src, int srcW, const blockClipDef &b)
{
  for (int i = 0; i < b.h; i++)
    memcpy(dst + (int64_t)(b.dstY + i) * dstW + b.dstX, src + (int64_t)(b.srcY + i) * srcW + b.srcX,
           (size_t)b.w * sizeof(T));
}

// Nearest-neighbour scaling: steps sx = srcW * 4096 / dstW and sy likewise
// (integer division); result row i reads source row (i * sy) >> 12 and column
// j reads column (j * sx) >> 12, both accumulated by addition.  A same-size
// call is a plain copy.  64-bit accumulators keep wide images exact.
template <typename T>
static inline void scaleNearest(T *dst, int dstW, int dstH, const T *src, int srcW, int srcH)
{
  if (dstW == srcW && dstH == srcH) {
    memcpy(dst, src, (size_t)srcW * (size_t)srcH * sizeof(T));
    return;
  }
  int64_t sx = (int64_t)srcW * 4096 / dstW, sy = (int64_t)srcH * 4096 / dstH;
  int64_t fy = 0;
  for (int i = 0; i < dstH; i++, fy += sy) {
    const T *s = src + (fy >> 12) * srcW;
    T *d = dst + (int64_t)i * dstW;
    int64_t fx = 0;
    for (int j = 0; j < dstW; j++, fx += sx)
      d[j] = s[fx >> 12];
  }
}
