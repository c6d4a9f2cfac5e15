// Off-screen images kept by list id, their conversions from and to rasters
// and canvases, and the blits to the blit window.
#include <limits.h>
#include <string.h>

#include "canvas.h"
#include "draw.h"
#include "drawint.h"
#include "list.h"
#include "raster.h"
#include "zvmem.h"

namespace {

listDef *images;  // the image list; items are imageDef*, named by node id

void imageRelease(void *item)
{
  imageDef *im = (imageDef *)item;
  if (!im)
    return;
  if (im->bitmap)
    memFree(im->bitmap);
  if (im->mask)
    memFree(im->mask);
  memFree(im);
}

// An 8-bit bitmap's colour table holds the cube at 0..215 and black above.
uint32_t canvasByteColor(uint8_t index) { return index < 216 ? drawIndexColor(index) : 0; }

// Copies a width x height source to the framebuffer at (x, y) through clip;
// pixelAt(sx, sy, &rgb) gives the source pixel and 0 where it is transparent.
template <typename pixelFn>
void copyToWindow(windowDef *w, const winRectDef &clip, int width, int height, int64_t x, int64_t y, pixelFn pixelAt)
{
  int64_t left = x > clip.left ? x : clip.left, top = y > clip.top ? y : clip.top;
  int64_t right = x + width < clip.right ? x + width : clip.right;
  int64_t bottom = y + height < clip.bottom ? y + height : clip.bottom;
  if (left >= right || top >= bottom)
    return;
  for (int64_t py = top; py < bottom; py++) {
    uint32_t *row = w->pixels + (size_t)py * (size_t)w->fbWidth;
    for (int64_t px = left; px < right; px++) {
      uint32_t rgb;
      if (pixelAt((int)(px - x), (int)(py - y), &rgb))
        row[px] = rgb;
    }
  }
  winRectDef changed = {(int32_t)left, (int32_t)top, (int32_t)right, (int32_t)bottom};
  windowMarkDirty(w, &changed);
}

// The blit window at (0, 0), no clip but its framebuffer.
template <typename pixelFn>
void blitToWindow(int width, int height, pixelFn pixelAt)
{
  windowDef *w = blitWindowDef();
  if (!w || !w->pixels)
    return;
  winRectDef all = {0, 0, w->fbWidth, w->fbHeight};
  copyToWindow(w, all, width, height, 0, 0, pixelAt);
}

// The forms of source pixels an image is made from.
enum {
  PIXELS_MASKED,  // raster words; 0xFFFFFFFF is transparent (mask)
  PIXELS_OPAQUE,  // raster words taken as they are
  PIXELS_CUBE     // canvas bytes, cube indices
};

// A new image of width x height source pixels (sizes below 1: an empty
// image).  0 when memory runs out or pixels are missing.
int imageFromPixels(int width, int height, const void *pixels, int form)
{
  int empty = width < 1 || height < 1;
  if (!empty && !pixels)
    return 0;
  int id;
  imageDef *im = newImage(width, height, &id);
  if (!im)
    return 0;
  int64_t n = (int64_t)im->width * im->height;
  const uint32_t *words = (const uint32_t *)pixels;
  for (int64_t i = 0; i < n; i++) {
    if (form == PIXELS_CUBE) {
      im->bitmap[i] = canvasByteColor(((const uint8_t *)pixels)[i]);
      continue;
    }
    im->bitmap[i] = words[i] & 0xFFFFFF;
    if (form == PIXELS_OPAQUE || words[i] != RASTER_TRANSPARENT)
      continue;
    im->bitmap[i] = 0;
    if (!im->mask && !(im->mask = (uint8_t *)memCalloc(n, 1))) {
      freeImage(id);
      return 0;
    }
    im->mask[i] = 1;
  }
  return id;
}

}  // namespace

imageDef *newImage(int w, int h, int *id)
{
  if (id)
    *id = 0;
  int64_t n = 0;
  if (w < 1 || h < 1) {
    w = h = 0;
  } else {
    n = rasterPixelCount(w, h);
    if (n < 0)
      return NULL;
  }
  imageDef *im = (imageDef *)memCalloc(1, sizeof(imageDef));
  if (!im)
    return NULL;
  im->width = w;
  im->height = h;
  if (n > 0) {
    im->bitmap = (uint32_t *)memCalloc(n, 4);
    if (!im->bitmap) {
      imageRelease(im);
      return NULL;
    }
  }
  int got = listAdd(&images, im);
  if (!got) {
    imageRelease(im);
    return NULL;
  }
  if (id)
    *id = got;
  return im;
}

imageDef *findImage(int id)
{
  if (id == 0)
    return NULL;
  for (listDef *n = images; n; n = n->next)
    if (n->id == id)
      return (imageDef *)n->item;
  return NULL;
}

int getImage(int l, int t, int r, int b)
{
  windowDef *w = currentWindowDef();
  if (!w)
    return 0;
  int64_t width = (int64_t)r - l + 1, height = (int64_t)b - t + 1;
  if (width > INT_MAX || height > INT_MAX)
    return 0;
  int id;
  imageDef *im = newImage(width < 1 ? 0 : (int)width, height < 1 ? 0 : (int)height, &id);
  if (!im)
    return 0;
  // Columns of the image that lie over the framebuffer; the rest stays black.
  int64_t c0 = l < 0 ? -(int64_t)l : 0, c1 = (int64_t)w->fbWidth - l;
  if (c1 > im->width)
    c1 = im->width;
  for (int64_t y = 0; y < im->height && c0 < c1; y++) {
    int64_t sy = (int64_t)t + y;
    if (sy >= 0 && sy < w->fbHeight)
      memcpy(im->bitmap + y * im->width + c0, w->pixels + sy * w->fbWidth + l + c0, (size_t)(c1 - c0) * 4);
  }
  return id;
}

void imageSize(int id, int *w, int *h)
{
  imageDef *im = findImage(id);
  if (w)
    *w = im ? im->width : 0;
  if (h)
    *h = im ? im->height : 0;
}

void putImage(int id, int x, int y)
{
  imageDef *im = findImage(id);
  winRectDef clip;
  windowDef *w = drawTarget(&clip);
  if (!im || !im->bitmap || !w)
    return;
  copyToWindow(w, clip, im->width, im->height, x, y, [im](int sx, int sy, uint32_t *rgb) {
    size_t i = (size_t)sy * (size_t)im->width + (size_t)sx;
    *rgb = im->bitmap[i];
    return !im->mask || !im->mask[i];
  });
}

void freeImage(int id)
{
  if (id != 0)
    imageRelease(listRemoveId(&images, id));
}

int imageFromRaster(const rasterDef *r)
{
  return r ? imageFromPixels(r->width, r->height, r->pixels, PIXELS_MASKED) : 0;
}

int imageFromRasterQuick(const rasterDef *r)
{
  return r ? imageFromPixels(r->width, r->height, r->pixels, PIXELS_OPAQUE) : 0;
}

rasterDef *rasterFromImage(int id)
{
  imageDef *im = findImage(id);
  if (!im || !im->bitmap)
    return NULL;
  rasterDef *r = rasterNew(im->width, im->height, 0);
  if (!r)
    return NULL;
  int64_t n = (int64_t)im->width * im->height;
  for (int64_t i = 0; i < n; i++)
    r->pixels[i] = im->mask && im->mask[i] ? RASTER_TRANSPARENT : im->bitmap[i];
  return r;
}

void imageSetPixel(int id, int x, int y, int index)
{
  imageDef *im = findImage(id);
  if (!im || x < 0 || y < 0 || x >= im->width || y >= im->height)
    return;
  im->bitmap[(size_t)y * (size_t)im->width + (size_t)x] = drawIndexColor(index);
}

int imageFromCanvas(const canvasDef *c)
{
  return c ? imageFromPixels(c->width, c->height, c->pixels, PIXELS_CUBE) : 0;
}

int imageReportUnreleased()
{
  int count = 0;
  for (listDef *n = images; n; n = n->next, count++) {
    const imageDef *im = (const imageDef *)n->item;
    memLogf("##image not released w=%d, h=%d", im->width, im->height);
  }
  return count;
}

void imagesReset() { listFreeWith(&images, imageRelease); }

void blitCanvas(const canvasDef *c)
{
  if (!c || !c->pixels)
    return;
  blitToWindow(c->width, c->height, [c](int x, int y, uint32_t *rgb) {
    *rgb = canvasByteColor(c->pixels[(size_t)y * (size_t)c->width + (size_t)x]);
    return 1;
  });
}

void blitRaster(const rasterDef *r)
{
  if (!r || !r->pixels)
    return;
  blitToWindow(r->width, r->height, [r](int x, int y, uint32_t *rgb) {
    *rgb = r->pixels[(size_t)y * (size_t)r->width + (size_t)x] & 0xFFFFFF;
    return 1;
  });
}
