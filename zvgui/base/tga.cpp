// TGA: colour-mapped and true-colour images, raw or run-length.  Little-endian.
//
//   offset size  field
//   0      1     id length (the id follows the header and is skipped)
//   1      1     colour-map type (non-zero: a colour map follows the id)
//   2      1     image type: 1 mapped, 2 true colour, 9 and 10 their RLE forms
//   3      2     first colour-map index (not applied)
//   5      2     colour-map length
//   7      1     colour-map entry size in bits
//   8      2x2   x and y origin
//   12     2     width, signed
//   14     2     height, signed
//   16     1     pixel depth in bits
//   17     1     descriptor: bit 0x20 set = top row first
#include <string.h>

#include "imgfile.h"
#include "imgint.h"
#include "raster.h"
#include "zvmem.h"

#define TGA_HEADER 18
// Widths and heights are signed 16-bit on reading, so writers stay below.
#define TGA_MAX_SIDE 32767

// One pixel or colour-map entry: 16 bits as x-5-5-5, 24 as blue, green, red,
// 32 as blue, green, red and a dropped byte; other depths read nothing.
static uint32_t tgaReadPixel(imgReaderDef *rd, int depth)
{
  switch (depth) {
  case 16: {
    int v = imgGetLe16(rd);
    return (uint32_t)(((v >> 10) & 31) << 19 | ((v >> 5) & 31) << 11 | (v & 31) << 3);
  }
  case 24:
  case 32: {
    int b = imgGet8(rd), g = imgGet8(rd), r = imgGet8(rd);
    if (depth == 32)
      imgGet8(rd);
    return (uint32_t)(r << 16 | g << 8 | b);
  }
  default:
    return 0;
  }
}

// A little-endian index of bytes bytes; one that does not fit 32 bits is
// beyond every colour map.
static uint32_t tgaReadIndex(imgReaderDef *rd, int bytes)
{
  uint32_t v = 0;
  for (int i = 0; i < bytes; i++) {
    uint32_t b = (uint32_t)imgGet8(rd);
    if (i < 4)
      v |= b << (8 * i);
    else if (b)
      v = 0xFFFFFFFFu;
  }
  return v;
}

struct tgaReadDef {
  imgReaderDef rd;
  int mapped;           // types 1 and 9
  int depth;
  uint32_t *map;        // colour map, mapLength entries
  int mapLength;
};

static uint32_t tgaNextPixel(tgaReadDef *t)
{
  if (!t->mapped)
    return tgaReadPixel(&t->rd, t->depth);
  uint32_t i = tgaReadIndex(&t->rd, t->depth / 8);
  return i < (uint32_t)t->mapLength ? t->map[i] : 0;
}

rasterDef *tgaReadMem(const uint8_t *data, size_t size)
{
  tgaReadDef t;
  memset(&t, 0, sizeof t);
  imgReaderInit(&t.rd, data, size);
  uint8_t h[TGA_HEADER];
  if (!imgGetBytes(&t.rd, h, TGA_HEADER))
    return NULL;
  int type = h[2];
  if (type != 1 && type != 2 && type != 9 && type != 10)
    return NULL;
  int mapLength = h[5] | h[6] << 8, mapDepth = h[7];
  int width = (int16_t)(h[12] | h[13] << 8), height = (int16_t)(h[14] | h[15] << 8);
  t.depth = h[16];
  t.mapped = type == 1 || type == 9;
  if (!imgSizeOk(width, height, (int64_t)size))
    return NULL;
  imgSkip(&t.rd, h[0]);
  if (h[1]) {
    t.map = (uint32_t *)memAlloc((int64_t)(mapLength ? mapLength : 1) * 4);
    if (!t.map)
      return NULL;
    t.mapLength = mapLength;
    for (int i = 0; i < mapLength; i++)
      t.map[i] = tgaReadPixel(&t.rd, mapDepth);
  }
  rasterDef *r = rasterNew(width, height, 0);
  if (!r) {
    memFree(t.map);
    return NULL;
  }
  uint32_t *px = r->pixels;
  int64_t n = (int64_t)width * height, i = 0;
  if (type == 1 || type == 2) {
    for (; i < n && !t.rd.ended; i++)
      px[i] = tgaNextPixel(&t);
    // A pixel cut short by the end of the file stays black.
    if (t.rd.ended && i > 0)
      px[i - 1] = 0;
  } else {
    while (i < n && imgLeft(&t.rd) > 0) {
      int packet = imgGet8(&t.rd);
      int64_t count = (packet & 0x7F) + 1;
      if (count > n - i)
        count = n - i;
      if (packet & 0x80) {
        uint32_t v = tgaNextPixel(&t);
        if (t.rd.ended)
          break;
        for (int64_t k = 0; k < count; k++)
          px[i++] = v;
      } else {
        for (int64_t k = 0; k < count; k++) {
          uint32_t v = tgaNextPixel(&t);
          if (t.rd.ended)
            break;
          px[i++] = v;
        }
      }
    }
  }
  if (t.map)  // mapped images only
    memFree(t.map);
  if (!(h[17] & 0x20)) {
    // Bottom row first on disk: reverse the rows in place.
    for (int top = 0, bottom = height - 1; top < bottom; top++, bottom--) {
      uint32_t *a = px + (int64_t)top * width, *b = px + (int64_t)bottom * width;
      for (int x = 0; x < width; x++) {
        uint32_t tmp = a[x];
        a[x] = b[x];
        b[x] = tmp;
      }
    }
  }
  return r;
}

rasterDef *tgaRead(const char *path) { return imgReadPath(path, tgaReadMem); }

// ---- Writing ---------------------------------------------------------------------

static void tgaWriteHeader(imgWriterDef *w, int width, int height, int depth)
{
  static const uint8_t start[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  imgPutBytes(w, start, sizeof start);
  imgPutLe16(w, width);
  imgPutLe16(w, height);
  imgPut8(w, depth);
  imgPut8(w, 0x20);
}

// Writes every pixel, top row first, as blue, green, red and (depth 32) the
// alpha byte, 0 without an alpha raster.
static int tgaWritePixels(rasterDef *rgb, morasterDef *alpha, const char *path, int depth)
{
  if (!rgb && !alpha)
    return 0;
  if (rgb && alpha && (rgb->width != alpha->width || rgb->height != alpha->height))
    return 0;
  int width = rgb ? rgb->width : alpha->width, height = rgb ? rgb->height : alpha->height;
  if (width < 1 || height < 1 || width > TGA_MAX_SIDE || height > TGA_MAX_SIDE)
    return 0;
  imgWriterDef w;
  if (!imgWriterOpen(&w, path))
    return 0;
  tgaWriteHeader(&w, width, height, depth);
  int bytes = depth / 8;
  uint8_t *line = (uint8_t *)memAlloc((int64_t)width * bytes);
  if (!line) {
    imgWriterAbort(&w);
    return 0;
  }
  for (int y = 0; y < height; y++) {
    int64_t row = (int64_t)y * width;
    for (int x = 0; x < width; x++) {
      uint32_t c = rgb ? rgb->pixels[row + x] : 0;
      uint8_t *p = line + x * bytes;
      p[0] = (uint8_t)c;
      p[1] = (uint8_t)(c >> 8);
      p[2] = (uint8_t)(c >> 16);
      if (depth == 32)
        p[3] = alpha ? alpha->pixels[row + x] : 0;
    }
    imgPutBytes(&w, line, (int64_t)width * bytes);
  }
  memFree(line);
  return imgWriterClose(&w);
}

int tgaWrite(rasterDef *r, const char *path) { return r ? tgaWritePixels(r, NULL, path, 24) : 0; }

int tgaWriteRgba(rasterDef *rgb, morasterDef *alpha, const char *path)
{
  return tgaWritePixels(rgb, alpha, path, 32);
}
