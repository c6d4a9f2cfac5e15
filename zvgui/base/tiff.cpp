// TIFF writer: one fixed little-endian layout, pixel data first.  With
// D = width * height * 3 rounded up to even:
//
//   offset   size     content
//   0        2        "II"
//   2        2        42
//   4        4        directory offset, D + 8
//   8        w*h*3    pixels, top row first, red, green, blue (+ a zero pad byte)
//   D + 8    2        14 directory entries
//   D + 10   14 * 12  entries {tag 2, type 2, count 4, value or offset 4}
//   D + 178  4        next directory: 0
//   D + 182  6        bits per sample 8, 8, 8
//   D + 188  8        x resolution 1/1
//   D + 196  8        y resolution 1/1
#include "imgfile.h"
#include "imgint.h"
#include "raster.h"
#include "zvmem.h"

enum { TIFF_SHORT = 3, TIFF_LONG = 4, TIFF_RATIONAL = 5 };

static void tiffEntry(imgWriterDef *w, int tag, int type, uint32_t count, uint32_t value)
{
  imgPutLe16(w, tag);
  imgPutLe16(w, type);
  imgPutLe32(w, count);
  imgPutLe32(w, value);
}

int tiffWrite(rasterDef *r, const char *path)
{
  // Width and height are SHORT fields; larger images cannot be described.
  if (!r || r->width < 1 || r->height < 1 || r->width > 65535 || r->height > 65535)
    return 0;
  int64_t dataBytes = (int64_t)r->width * r->height * 3;
  if (dataBytes > 0x7FFFFF00)
    return 0;
  imgWriterDef w;
  if (!imgWriterOpen(&w, path))
    return 0;
  uint32_t d = (uint32_t)((dataBytes + 1) & ~(int64_t)1);
  imgPut8(&w, 0x49);
  imgPut8(&w, 0x49);
  imgPutLe16(&w, 42);
  imgPutLe32(&w, d + 8);
  uint8_t *line = (uint8_t *)memAlloc((int64_t)r->width * 3);
  if (!line) {
    imgWriterAbort(&w);
    return 0;
  }
  for (int y = 0; y < r->height; y++) {
    imgPackRow(r->pixels + (int64_t)y * r->width, r->width, line, 0);
    imgPutBytes(&w, line, (int64_t)r->width * 3);
  }
  memFree(line);
  if (dataBytes & 1)
    imgPut8(&w, 0);
  imgPutLe16(&w, 14);
  tiffEntry(&w, 256, TIFF_SHORT, 1, (uint32_t)r->width);
  tiffEntry(&w, 257, TIFF_SHORT, 1, (uint32_t)r->height);
  tiffEntry(&w, 258, TIFF_SHORT, 3, d + 182);
  tiffEntry(&w, 259, TIFF_SHORT, 1, 1);
  tiffEntry(&w, 262, TIFF_SHORT, 1, 2);
  tiffEntry(&w, 273, TIFF_LONG, 1, 8);
  tiffEntry(&w, 274, TIFF_SHORT, 1, 1);
  tiffEntry(&w, 277, TIFF_SHORT, 1, 3);
  tiffEntry(&w, 278, TIFF_LONG, 1, (uint32_t)r->height);
  tiffEntry(&w, 279, TIFF_LONG, 1, (uint32_t)dataBytes);
  tiffEntry(&w, 282, TIFF_RATIONAL, 1, d + 188);
  tiffEntry(&w, 283, TIFF_RATIONAL, 1, d + 196);
  tiffEntry(&w, 284, TIFF_SHORT, 1, 1);
  tiffEntry(&w, 296, TIFF_SHORT, 1, 1);
  imgPutLe32(&w, 0);
  for (int i = 0; i < 3; i++)
    imgPutLe16(&w, 8);
  for (int i = 0; i < 4; i++)
    imgPutLe32(&w, 1);
  return imgWriterClose(&w);
}
