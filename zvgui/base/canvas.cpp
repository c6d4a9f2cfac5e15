// The 8-bit canvas: creation, conversions to and from rasters, block copies,
// nearest-neighbour scaling and rotation.
#include "canvas.h"

#include <string.h>

#include "rasterint.h"
#include "rdraw.h"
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

// Whether the bytes can be walked: both arrays exist and size agrees with the two sides. Loops up
// to size and offsets of y * width then stay within pixels.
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
  // c was made with r's sides, so its size is also r's pixel count.
  for (int32_t i = 0; i < c->size; i++)
    c->pixels[i] = colorIndexFromRgb(r->pixels[i]);
  return c;
}

void canvasPutRect(canvasDef *dst, const canvasDef *src, int x, int y)
{
  blockClipDef b;
  // The order matters: the sides are read only once both canvases have passed, and b is used only
  // when blockClip reports an overlap.
  if (canvasOk(dst) && canvasOk(src) && blockClip(dst->width, dst->height, src->width, src->height, x, y, &b))
    blockCopy(dst->pixels, dst->width, src->pixels, src->width, b);
}

// Taking the block at (x, y) of src is placing src at (-x, -y) in dst.
void canvasGetRect(const canvasDef *src, canvasDef *dst, int x, int y)
{
  // With x = 10, column 10 of src lands in column 0 of dst, and columns 0 to 9 are clipped off at
  // the left.
  canvasPutRect(dst, src, -x, -y);
}

void canvasPutRectTransparent(canvasDef *dst, const canvasDef *src, int x, int y)
{
  blockClipDef b;
  if (!canvasOk(dst) || !canvasOk(src) || !blockClip(dst->width, dst->height, src->width, src->height, x, y, &b))
    return;
  // Only 255 is skipped; a byte of 216..254 would be copied as it is.
  blockApply(dst->pixels, dst->width, src->pixels, src->width, b, [](uint8_t &d, uint8_t s) {
    if (s != CANVAS_TRANSPARENT)
      d = s;
  });
}

void canvasPut(canvasDef *dst, const canvasDef *src, int x, int y)
{
  // The flag of src decides; that of dst plays no part.
  if (src && src->transparent)
    canvasPutRectTransparent(dst, src, x, y);
  else
    canvasPutRect(dst, src, x, y);
}

void canvasSetPixel(canvasDef *c, int x, int y, int value)
{
  // Only the low byte of value is kept, so -1 stores 255, the transparent marker, and 256 stores
  // 0.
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
  // Scaling to the same size copies the bytes but leaves the flag at 0, so it is carried over
  // separately. A canvas that canvasOk refuses gives NULL.
  canvasDef *d = c ? canvasScale(c, c->width, c->height) : NULL;
  if (d)
    d->transparent = c->transparent;
  return d;
}

// Both ends of the copy, handed through rotateWalk's untyped ctx to canvasRotatePut.
struct canvasRotateCopyDef {
  const canvasDef *src;
  canvasDef *dst;
};

static void canvasRotatePut(void *ctx, int dstX, int dstY, int srcX, int srcY)
{
  const canvasRotateCopyDef *c = (const canvasRotateCopyDef *)ctx;
  // A pair with either end outside its canvas is dropped, and that target pixel keeps its 255
  // fill.
  if (srcX >= 0 && srcX < c->src->width && srcY >= 0 && srcY < c->src->height && dstX >= 0 &&
      dstX < c->dst->width && dstY >= 0 && dstY < c->dst->height)
    c->dst->rows[dstY][dstX] = c->src->rows[srcY][srcX];
}

// The same line walk as rasterRotate's partial turns, so canvases and
// rasters rotate pixel for pixel alike.
canvasDef *canvasRotate(const canvasDef *c, int angle)
{
  if (!canvasOk(c))
    return NULL;
  // This copy keeps the transparent flag, whereas a canvas turned below starts with it at 0
  // whatever c has.
  if (angle < 0 || angle > 90)
    return canvasCopy(c);
  int rw, rh;
  // Angle 0 comes through here too and is not a plain copy: 16 x 8 gives 17 x 9.
  rotateSize(c->width, c->height, angle, &rw, &rh);
  if (rw > RASTER_MAX_SIDE || rh > RASTER_MAX_SIDE)
    return NULL;
  canvasDef *d = canvasNew(rw, rh);
  if (!d)
    return NULL;
  // New bytes are 0, which is a real colour index, so pixels the walk does not reach need the
  // marker first.
  memset(d->pixels, CANVAS_TRANSPARENT, (size_t)d->size);
  canvasRotateCopyDef copy = {c, d};
  rotateWalk(c->width, c->height, angle, canvasRotatePut, &copy);
  return d;
}
