// BMP: uncompressed 8-bit (palette), 16-bit (5-5-5), 24- and 32-bit images.
// Little-endian.
//
//   offset      size  field
//   0           2     "BM"
//   2           4     file size (not used)
//   6           4     reserved
//   10          4     data offset: where the rows start
//   14          4     header size: 40, or 108 / 124 for the V4 / V5 headers
//   18          4     width, signed
//   22          4     height, signed; negative = top row first
//   26          2     planes (1)
//   28          2     bits per pixel (8 or more)
//   30          4     compression (0; any other gives a black raster)
//   34          4x3   image size, resolutions (not used)
//   46          4     colours used (0: 256 for 8 bits)
//   50          4     important colours (not used)
//   14 + hsize  4 * n palette, blue, green, red, reserved
//
// Rows are padded to a multiple of 4 bytes.
#include <string.h>

#include "imgfile.h"
#include "imgint.h"
#include "raster.h"
#include "zvmem.h"

#define BMP_FILE_HEADER 14
#define BMP_INFO_HEADER 40

rasterDef *bmpReadMem(const uint8_t *data, size_t size, int indexed)
{
  imgReaderDef rd;
  imgReaderInit(&rd, data, size);
  if (imgGet8(&rd) != 'B' || imgGet8(&rd) != 'M')
    return NULL;
  imgGetLe32(&rd);
  imgGetLe32(&rd);
  uint32_t dataOffset = imgGetLe32(&rd);
  uint32_t headerSize = imgGetLe32(&rd);
  int32_t width = (int32_t)imgGetLe32(&rd);
  int32_t height = (int32_t)imgGetLe32(&rd);
  int planes = imgGetLe16(&rd);
  int bits = imgGetLe16(&rd);
  uint32_t compression = imgGetLe32(&rd);
  imgSkip(&rd, 12);
  uint32_t colorsUsed = imgGetLe32(&rd);
  imgGetLe32(&rd);
  // The 12-byte OS/2 header has 16-bit sizes; it is not read as this one.
  if (rd.ended || headerSize < BMP_INFO_HEADER || planes != 1 || bits < 8)
    return NULL;
  int topFirst = height < 0;
  int64_t rows = topFirst ? -(int64_t)height : height;
  if (!imgSizeOk(width, rows, (int64_t)size))
    return NULL;

  uint32_t palette[256];
  memset(palette, 0, sizeof palette);
  int64_t paletteStart = BMP_FILE_HEADER + (int64_t)headerSize;
  int64_t paletteEnd = paletteStart;
  if (bits == 8 || colorsUsed != 0) {
    int64_t n = colorsUsed ? colorsUsed : 256;
    if (n > 256)
      n = 256;
    // The palette ends where the rows begin.
    if (dataOffset >= paletteStart && (dataOffset - paletteStart) / 4 < n)
      n = (dataOffset - paletteStart) / 4;
    imgSeek(&rd, paletteStart);
    for (int i = 0; i < n && imgLeft(&rd) >= 4; i++) {
      int b = imgGet8(&rd), g = imgGet8(&rd), r = imgGet8(&rd);
      imgGet8(&rd);
      palette[i] = (uint32_t)(r << 16 | g << 8 | b);
    }
    paletteEnd = paletteStart + 4 * n;
  }
  rasterDef *r = rasterNew(width, (int)rows, 0);
  if (!r || compression != 0)
    return r;
  // An offset inside the headers is a writer's mistake: the rows then follow
  // the palette.
  imgSeek(&rd, dataOffset >= paletteStart ? (int64_t)dataOffset : paletteEnd);

  int bytes = bits / 8;
  if ((bits > 8 && bits < 16) || (bits > 16 && bits < 24))
    return r;
  int64_t rowBytes = (int64_t)width * bytes;
  int64_t pad = (4 - rowBytes % 4) % 4;
  for (int64_t y = 0; y < rows && imgLeft(&rd) > 0; y++) {
    uint32_t *row = r->pixels + (topFirst ? y : rows - 1 - y) * width;
    int64_t start = rd.pos;
    for (int x = 0; x < width && imgLeft(&rd) >= bytes; x++) {
      if (bits == 8) {
        int i = imgGet8(&rd);
        row[x] = indexed ? (uint32_t)i : palette[i];
      } else if (bits == 16) {
        uint32_t v = (uint32_t)imgGetLe16(&rd);
        row[x] = (v & 0x7C00) << 9 | (v & 0x3E0) << 6 | (v & 0x1F) << 3;
      } else {
        int b = imgGet8(&rd), g = imgGet8(&rd), cr = imgGet8(&rd);
        row[x] = (uint32_t)(cr << 16 | g << 8 | b);
        // Deeper pixels keep only their first three bytes.
        imgSkip(&rd, bytes - 3);
      }
    }
    imgSeek(&rd, start + rowBytes + pad);
  }
  return r;
}

static rasterDef *bmpColors(const uint8_t *data, size_t size) { return bmpReadMem(data, size, 0); }
static rasterDef *bmpIndices(const uint8_t *data, size_t size) { return bmpReadMem(data, size, 1); }

rasterDef *bmpRead(const char *path) { return imgReadPath(path, bmpColors); }
rasterDef *bmpReadIndexed(const char *path) { return imgReadPath(path, bmpIndices); }

int bmpWrite(rasterDef *r, const char *path)
{
  if (!r || r->width < 1 || r->height < 1)
    return 0;
  imgWriterDef w;
  if (!imgWriterOpen(&w, path))
    return 0;
  int width = r->width, height = r->height;
  imgPut8(&w, 'B');
  imgPut8(&w, 'M');
  imgPutLe32(&w, 0);
  imgPutLe32(&w, 0);
  imgPutLe32(&w, BMP_FILE_HEADER + BMP_INFO_HEADER);
  imgPutLe32(&w, BMP_INFO_HEADER);
  imgPutLe32(&w, (uint32_t)width);
  imgPutLe32(&w, (uint32_t)height);
  imgPutLe16(&w, 1);
  imgPutLe16(&w, 24);
  for (int i = 0; i < 6; i++)
    imgPutLe32(&w, 0);
  int64_t rowBytes = (int64_t)width * 3;
  uint8_t *line = (uint8_t *)memCalloc(rowBytes + 3, 1);
  if (!line) {
    imgWriterAbort(&w);
    return 0;
  }
  int pad = (int)((4 - rowBytes % 4) % 4);
  for (int y = height - 1; y >= 0; y--) {
    imgPackRow(r->pixels + (int64_t)y * width, width, line, 1);
    imgPutBytes(&w, line, rowBytes + pad);
  }
  memFree(line);
  return imgWriterClose(&w);
}
