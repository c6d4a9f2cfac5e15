// PCX: 8-bit (one plane, 256-colour palette after the data) and 24-bit
// (three planes) images, run-length coded.  Little-endian.
//
//   offset size  field
//   0      1     manufacturer (10)
//   1      1     version (5: a 256-colour palette may follow the data)
//   2      1     encoding (0 raw, else run-length)
//   3      1     bits per pixel per plane (8 assumed)
//   4      2x4   xmin, ymin, xmax, ymax, signed: width = xmax - xmin + 1
//   12     2x2   resolution
//   16     48    16-colour palette, RGB triples
//   64     1     reserved
//   65     1     planes (1 or 3)
//   66     2     bytes per line per plane, signed
//   68     2     palette information
//   70     58    filler
#include <string.h>

#include "imgfile.h"
#include "imgint.h"
#include "raster.h"
#include "zvmem.h"

#define PCX_HEADER 128

// One run: a byte with both top bits set gives (b & 63) copies of the next
// byte, any other byte is itself once.  At the end of the input the last value
// repeats once per call, so a short file fills with it.
static int pcxReadRun(imgReaderDef *rd, int *last, int *count)
{
  if (imgLeft(rd) < 1) {
    *count = 1;
    return *last;
  }
  int b = imgGet8(rd);
  if ((b & 0xC0) == 0xC0) {
    if (imgLeft(rd) < 1) {
      *count = 1;
      return *last;
    }
    *count = b & 0x3F;
    *last = imgGet8(rd);
  } else {
    *count = 1;
    *last = b;
  }
  return *last;
}

// Fills buf with n decoded bytes; bytes of a run beyond n are dropped.
static void pcxDecodeLine(imgReaderDef *rd, uint8_t *buf, int n, int *last)
{
  int filled = 0;
  while (filled < n) {
    if (imgLeft(rd) < 1) {
      // Past the end every run is one byte of the last value.
      memset(buf + filled, *last, (size_t)(n - filled));
      return;
    }
    int count;
    int v = pcxReadRun(rd, last, &count);
    if (count > n - filled)
      count = n - filled;
    memset(buf + filled, v, (size_t)count);
    filled += count;
  }
}

static int16_t pcxSigned16(int v) { return (int16_t)(uint16_t)v; }

rasterDef *pcxReadMem(const uint8_t *data, size_t size)
{
  imgReaderDef rd;
  imgReaderInit(&rd, data, size);
  uint8_t h[PCX_HEADER];
  if (!imgGetBytes(&rd, h, PCX_HEADER))
    return NULL;
  int version = h[1], encoding = h[2];
  int width = pcxSigned16(h[8] | h[9] << 8) - pcxSigned16(h[4] | h[5] << 8) + 1;
  int height = pcxSigned16(h[10] | h[11] << 8) - pcxSigned16(h[6] | h[7] << 8) + 1;
  int planes = h[65];
  int bpl = pcxSigned16(h[66] | h[67] << 8);
  if (!imgSizeOk(width, height, (int64_t)size))
    return NULL;
  rasterDef *r = rasterNew(width, height, 0);
  if (!r)
    return NULL;
  if (planes != 1 && planes != 3)
    return r;
  // Lines shorter than the image are refused: their pixels would lie outside it.
  // Lines far longer cost decoding time out of proportion to the file.
  if (bpl < width || !imgWorkOk((int64_t)planes * bpl * height / 4, (int64_t)size)) {
    rasterFree(r);
    return NULL;
  }
  int lineBytes = planes * bpl;
  uint8_t *line = (uint8_t *)memAlloc(lineBytes);
  if (!line) {
    rasterFree(r);
    return NULL;
  }
  int last = 0;
  uint32_t *px = r->pixels;
  if (planes == 1) {
    for (int y = 0; y < height; y++) {
      pcxDecodeLine(&rd, line, lineBytes, &last);
      for (int x = 0; x < width; x++)
        px[(int64_t)y * width + x] = line[x];
    }
    uint32_t palette[256];
    memset(palette, 0, sizeof palette);
    int wide = 0;
    if (version == 5 && imgLeft(&rd) >= 1 && imgGet8(&rd) == 12) {
      for (int i = 0; i < 256; i++) {
        int cr = imgGet8(&rd), cg = imgGet8(&rd), cb = imgGet8(&rd);
        palette[i] = (uint32_t)(cr << 16 | cg << 8 | cb);
      }
      wide = 1;
    }
    if (!wide)
      for (int i = 0; i < 16; i++)
        palette[i] = (uint32_t)(h[16 + 3 * i] << 16 | h[17 + 3 * i] << 8 | h[18 + 3 * i]);
    for (int64_t i = 0, n = (int64_t)width * height; i < n; i++)
      px[i] = palette[px[i]];
  } else {
    for (int y = 0; y < height; y++) {
      if (encoding == 0)
        imgGetBytes(&rd, line, lineBytes);
      else
        pcxDecodeLine(&rd, line, lineBytes, &last);
      uint32_t *row = px + (int64_t)y * width;
      for (int x = 0; x < width; x++)
        row[x] = (uint32_t)(line[x] << 16 | line[bpl + x] << 8 | line[2 * bpl + x]);
    }
  }
  memFree(line);
  return r;
}

rasterDef *pcxRead(const char *path) { return imgReadPath(path, pcxReadMem); }

// ---- Writing ---------------------------------------------------------------------

// A run of 1 whose value is below 192 is the byte itself; anything else is
// 0xC0 | length, then the value.
static void pcxWriteRun(imgWriterDef *w, int value, int count)
{
  if (count == 1 && value < 0xC0) {
    imgPut8(w, value);
  } else {
    imgPut8(w, 0xC0 | count);
    imgPut8(w, value);
  }
}

// Runs of equal bytes, at most 63 long, never crossing the end of the row.
static void pcxWriteLine(imgWriterDef *w, const uint8_t *line, int n)
{
  int i = 0;
  while (i < n) {
    int v = line[i], count = 1;
    while (i + count < n && count < 63 && line[i + count] == v)
      count++;
    pcxWriteRun(w, v, count);
    i += count;
  }
}

int pcxWrite(rasterDef *r, const char *path)
{
  if (!r || r->width < 1 || r->height < 1 || r->width > 32767 || r->height > 32768)
    return 0;
  imgWriterDef w;
  if (!imgWriterOpen(&w, path))
    return 0;
  int width = r->width, height = r->height;
  imgPut8(&w, 10);
  imgPut8(&w, 5);
  imgPut8(&w, 1);
  imgPut8(&w, 8);
  imgPutLe16(&w, 0);
  imgPutLe16(&w, 0);
  imgPutLe16(&w, width - 1);
  imgPutLe16(&w, height - 1);
  imgPutLe16(&w, width & 0xFFFF);
  imgPutLe16(&w, height & 0xFFFF);
  for (int i = 0; i < 48; i++)
    imgPut8(&w, 1);
  imgPut8(&w, 0);
  imgPut8(&w, 1);
  imgPutLe16(&w, width);
  imgPutLe16(&w, 1);
  for (int i = 0; i < 58; i++)
    imgPut8(&w, 0);

  colorTableDef *pal = rasterReduceColors(r, 256);
  // Every colour goes to its nearest palette entry, so a picture of more
  // than 256 colours keeps its look (those kept map to themselves).
  uint8_t *index = pal ? rasterNearestIndices(r, pal) : NULL;
  if (!index) {
    colorTableFree(pal);
    imgWriterAbort(&w);
    return 0;
  }
  for (int y = 0; y < height; y++)
    pcxWriteLine(&w, index + (int64_t)y * width, width);
  imgPut8(&w, 12);
  for (int i = 0; i < 256; i++) {
    uint32_t c = i < pal->count ? pal->entries[i].rgb : 0;
    imgPut8(&w, (int)(c >> 16) & 255);
    imgPut8(&w, (int)(c >> 8) & 255);
    imgPut8(&w, (int)c & 255);
  }
  colorTableFree(pal);
  memFree(index);
  return imgWriterClose(&w);
}
