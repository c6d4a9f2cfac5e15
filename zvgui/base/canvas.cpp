// The 8-bit canvas: creation, conversions to and from rasters, block copies,
// nearest-neighbour scaling and rotation.
#include "canvas.h"

#include <string.h>

#include <vector>

#include "rasterint.h"
#include "tables.h"
#include "zvmem.h"

canvasDef *canvasNew(int width, int height, const char *file, int line)
{
  return canvasAlloc<canvasDef>(width, height, file, line);
}

void canvasFree(canvasDef *c, const char *file, int line)
{
  canvasRelease(c, file, line);
}

static int canvasOk(const canvasDef *c)
{
  return c && c->pixels && c->rows && rasterPixelCount(c->width, c->height) == c->size;
}

rasterDef *canvasToRaster(const canvasDef *c)
{
  if (!canvasOk(c))
    return NULL;
  rasterDef *r = rasterNew(c->width, c->height, 0);
  if (!r)
    return NULL;
  for (int32_t i = 0; i < c->size; i++)
    r->pixels[i] = colorIndexToRgb(c->pixels[i]);
  return r;
}

canvasDef *canvasFromRaster(const rasterDef *r)
{
  if (!r || !r->pixels)
    return NULL;
  canvasDef *c = canvasNew(r->width, r->height);
  if (!c)
    return NULL;
  for (int32_t i = 0; i < c->size; i++)
    c->pixels[i] = colorIndexFromRgb(r->pixels[i]);
  return c;
}

void canvasPutRect(canvasDef *dst, const canvasDef *src, int x, int y)
{
  blockClipDef b;
  if (canvasOk(dst) && canvasOk(src) && blockClip(dst->width, dst->height, src->width, src->height, x, y, &b))
    blockCopy(dst->pixels, dst->width, src->pixels, src->width, b);
}

// Taking the block at (x, y) of src is placing src at (-x, -y) in dst.
void canvasGetRect(const canvasDef *src, canvasDef *dst, int x, int y)
{
  canvasPutRect(dst, src, -x, -y);
}

void canvasPutRectTransparent(canvasDef *dst, const canvasDef *src, int x, int y)
{
  blockClipDef b;
  if (!canvasOk(dst) || !canvasOk(src) || !blockClip(dst->width, dst->height, src->width, src->height, x, y, &b))
    return;
  blockApply(dst->pixels, dst->width, src->pixels, src->width, b, [](uint8_t &d, uint8_t s) {
    if (s != CANVAS_TRANSPARENT)
      d = s;
  });
}

void canvasPut(canvasDef *dst, const canvasDef *src, int x, int y)
{
  if (src && src->transparent)
    canvasPutRectTransparent(dst, src, x, y);
  else
    canvasPutRect(dst, src, x, y);
}

void canvasSetPixel(canvasDef *c, int x, int y, int value)
{
  if (c && c->rows && x >= 0 && y >= 0 && x < c->width && y < c->height)
    c->rows[y][x] = (uint8_t)value;
}

canvasDef *canvasScale(const canvasDef *c, int width, int height)
{
  if (!canvasOk(c))
    return NULL;
  canvasDef *d = canvasNew(width, height);
  if (d)
    scaleNearest(d->pixels, width, height, c->pixels, c->width, c->height);
  return d;
}

canvasDef *canvasCopy(const canvasDef *c)
{
  canvasDef *d = c ? canvasScale(c, c->width, c->height) : NULL;
  if (d)
    d->transparent = c->transparent;
  return d;
}

namespace {

// One rotation walk.  The source is read a row at a time along a line of
// the result; step k of a line reads source column srcCol[k] and lands
// across[k] pixels along the line's main direction from its start and
// k pixels along the other.  For angles below 45 the lines run leftwards
// with row offsets (across = rows, main = columns); from 45 on they run
// downwards with column offsets.
struct rotateWalkDef {
  const canvasDef *src;
  canvasDef *dst;
  std::vector<int64_t> srcCol, across;
  int mainIsColumn;  // 1: step k moves a column left; 0: a row down

  void line(int64_t srcRow, int64_t startCol, int64_t startRow) const
  {
    if (srcRow < 0 || srcRow >= src->height)
      return;
    const uint8_t *s = src->rows[srcRow];
    for (size_t k = 0; k < srcCol.size(); k++) {
      int64_t sc = srcCol[k];
      int64_t col = mainIsColumn ? startCol - (int64_t)k : startCol + across[k];
      int64_t row = mainIsColumn ? startRow + across[k] : startRow + (int64_t)k;
      if (sc < 0 || sc >= src->width || col < 0 || col >= dst->width || row < 0 || row >= dst->height)
        continue;
      dst->rows[row][col] = s[sc];
    }
  }
};

}  // namespace

// Both variants walk the source in 20.12 fixed point with c and s the table
// cosine and sine; each destination line is one source row, and a line is
// written a second time, shifted by the pixel its successor moves on, so the
// diagonal lines leave no holes between them.
canvasDef *canvasRotate(const canvasDef *c, int angle)
{
  if (!canvasOk(c))
    return NULL;
  if (angle < 0 || angle > 90)
    return canvasCopy(c);
  int64_t W = c->width, H = c->height;
  int64_t cs = fixedCos(angle), sn = fixedSin(angle);
  int64_t rw = ((cs * W + sn * H) >> 12) + 1, rh = ((sn * W + cs * H) >> 12) + 1;
  if (rw > RASTER_MAX_SIDE || rh > RASTER_MAX_SIDE)
    return NULL;
  canvasDef *d = canvasNew((int)rw, (int)rh);
  if (!d)
    return NULL;
  memset(d->pixels, CANVAS_TRANSPARENT, (size_t)d->size);

  int low = angle < 45;
  int64_t major = low ? cs : sn, minor = low ? sn : cs;  // major >= 2896 here
  int64_t t = fixedDiv((int)minor, (int)major), u = fixedDiv(4096, (int)major);
  rotateWalkDef walk;
  walk.src = c;
  walk.dst = d;
  walk.mainIsColumn = low;
  int64_t steps = ((W * major) >> 12) + 1;
  walk.srcCol.resize(steps);
  walk.across.resize(steps);
  for (int64_t k = 0; k < steps; k++) {
    walk.srcCol[k] = ((W << 12) - k * u) >> 12;
    walk.across[k] = low ? (k * t) >> 12 : (-k * t) >> 12;  // arithmetic shift: rounds down
  }
  int64_t lines = (H * major) >> 12;
  for (int64_t r = 0; r <= lines; r++) {
    int64_t srcRow = (r * u) >> 12;
    if (low) {
      int64_t start = (W * cs + r * t) >> 12, next = (W * cs + (r + 1) * t) >> 12;
      walk.line(srcRow, start, r);
      if (next > start)
        walk.line(srcRow, next, r);
    } else {
      int64_t startCol = ((W * cs) >> 12) + r;
      int64_t start = (r * t) >> 12, next = ((r + 1) * t) >> 12;
      walk.line(srcRow, startCol, start);
      if (next > start)
        walk.line(srcRow, startCol, next);
    }
  }
  return d;
}
