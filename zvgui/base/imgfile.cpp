// Codec dispatch by extension, and the byte cursor and checked writer that
// every codec shares.
#include "imgfile.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "imgint.h"
#include "paths.h"
#include "raster.h"
#include "zvmem.h"

// ---- Dispatch ----------------------------------------------------------------

enum { IMG_NONE, IMG_PCX, IMG_GIF, IMG_BMP, IMG_TGA, IMG_JPG, IMG_JPEG, IMG_TIFF };

// The two JPEG spellings have separate kinds because rasterLoad accepts both while rasterSave
// handles only IMG_JPG; the two TIFF spellings share one kind.
static const struct {
  const char *lower, *upper;
  int kind;
} imgExtensions[] = {
    {".pcx", ".PCX", IMG_PCX}, {".gif", ".GIF", IMG_GIF},   {".bmp", ".BMP", IMG_BMP},
    {".tga", ".TGA", IMG_TGA}, {".jpg", ".JPG", IMG_JPG},   {".jpeg", ".JPEG", IMG_JPEG},
    {".tif", ".TIF", IMG_TIFF}, {".tiff", ".TIFF", IMG_TIFF},
};

// Only the all-lower and all-upper spellings count; mixed case is refused.
static int imgKind(const char *path)
{
  if (!path)
    return IMG_NONE;
  // The search covers the whole path, so for a name without a dot inside a dotted folder, ext
  // starts in the folder part and matches no entry.
  const char *ext = strrchr(path, '.');
  if (!ext)
    return IMG_NONE;
  for (const auto &e : imgExtensions)
    if (strcmp(ext, e.lower) == 0 || strcmp(ext, e.upper) == 0)
      return e.kind;
  return IMG_NONE;
}

rasterDef *rasterLoad(const char *path)
{
  switch (imgKind(path)) {
  case IMG_PCX: return pcxRead(path);
  case IMG_GIF: return gifRead(path);
  case IMG_BMP: return bmpRead(path);
  case IMG_TGA: return tgaRead(path);
  case IMG_JPG:
  case IMG_JPEG: return jpegRead(path);
  default: return NULL;
  }
}

int rasterSave(rasterDef *r, const char *path)
{
  if (!r)
    return 0;
  switch (imgKind(path)) {
  case IMG_PCX: return pcxWrite(r, path);
  case IMG_BMP: return bmpWrite(r, path);
  case IMG_TGA: return tgaWrite(r, path);
  case IMG_JPG: return jpegWrite(r, path);
  case IMG_TIFF: return tiffWrite(r, path);
  default: return 0;
  }
}

// ---- Bounded reading ----------------------------------------------------------

void imgReaderInit(imgReaderDef *rd, const uint8_t *data, size_t size)
{
  rd->data = data;
  // NULL data counts as empty whatever size says, so no read touches the pointer.
  rd->size = data ? (int64_t)size : 0;
  rd->pos = 0;
  rd->ended = 0;
}

int imgGet8(imgReaderDef *rd)
{
  // pos stays put at the end, so it never passes size. Once set, ended is not cleared by any later
  // read or seek.
  if (rd->pos >= rd->size) {
    rd->ended = 1;
    return 0;
  }
  return rd->data[rd->pos++];
}

int imgGetLe16(imgReaderDef *rd)
{
  // The low byte is read in its own statement because C++ does not fix the order in which the
  // operands of | are evaluated.
  int lo = imgGet8(rd);
  return lo | imgGet8(rd) << 8;
}

uint32_t imgGetLe32(imgReaderDef *rd)
{
  uint32_t lo = (uint32_t)imgGetLe16(rd);
  return lo | (uint32_t)imgGetLe16(rd) << 16;
}

int imgGetBytes(imgReaderDef *rd, uint8_t *out, int64_t n)
{
  // A short read still delivers what is there: with 3 bytes left and n = 6, three are copied,
  // three are zeroed, ended is set and the result is 0.
  int64_t have = imgLeft(rd) < n ? imgLeft(rd) : n;
  if (have > 0) {
    memcpy(out, rd->data + rd->pos, (size_t)have);
    rd->pos += have;
  } else {
    have = 0;
  }
  if (have < n) {
    memset(out + have, 0, (size_t)(n - have));
    rd->ended = 1;
    return 0;
  }
  return 1;
}

void imgSkip(imgReaderDef *rd, int64_t n)
{
  // Zero or negative n moves nothing; going back takes imgSeek.
  if (n > imgLeft(rd)) {
    rd->pos = rd->size;
    rd->ended = 1;
  } else if (n > 0) {
    rd->pos += n;
  }
}

void imgSeek(imgReaderDef *rd, int64_t pos)
{
  // Seeking exactly to size is allowed and leaves ended alone; the next byte read sets it.
  if (pos < 0 || pos > rd->size) {
    rd->pos = rd->size;
    rd->ended = 1;
  } else {
    rd->pos = pos;
  }
}

int64_t imgLeft(const imgReaderDef *rd) { return rd->size - rd->pos; }

int imgLoadFile(const char *path, uint8_t **data, int64_t *size)
{
  *data = NULL;
  *size = 0;
  if (!path)
    return 0;
  FILE *f = fileOpen(path, "rb");
  if (!f)
    return 0;
  int64_t cap = 0, n = 0;
  uint8_t *buf = NULL;
  int ok = 1;
  for (;;) {
    // The end of the file shows only as a read of 0 bytes, so a full buffer has to grow once more
    // even when the file stops exactly at its edge.
    if (n == cap) {
      if (cap >= IMG_MAX_FILE_BYTES) {
        ok = 0;
        break;
      }
      void *grown = buf;
      if (!memGrow(&grown, &cap, n + 1, 1, 65536)) {
        ok = 0;
        break;
      }
      buf = (uint8_t *)grown;
    }
    size_t got = fread(buf + n, 1, (size_t)(cap - n), f);
    n += (int64_t)got;
    // fread gives 0 both at the end and on an error; ferror tells them apart.
    if (got == 0) {
      ok = !ferror(f);
      break;
    }
  }
  fclose(f);
  if (!ok) {
    if (buf)
      memFree(buf);
    return 0;
  }
  // The loop allocated a buffer before it could see that the file was empty. It is released here
  // so that success with no bytes gives NULL.
  if (n == 0) {
    memFree(buf);
    buf = NULL;
  }
  *data = buf;
  *size = n;
  return 1;
}

rasterDef *imgReadPath(const char *path, rasterDef *(*decode)(const uint8_t *data, size_t size))
{
  uint8_t *data;
  int64_t size;
  if (!imgLoadFile(path, &data, &size))
    return NULL;
  // The bytes belong to this function and are freed right after decoding, so the raster must not
  // keep pointers into them.
  rasterDef *r = decode(data, (size_t)size);
  if (data)  // an empty file has no block
    memFree(data);
  return r;
}

void imgPackRow(const uint32_t *row, int width, uint8_t *out, int bgr)
{
  // Pixels hold red in bits 16..23, green in 8..15 and blue in 0..7. 0x102030 becomes 10 20 30, or
  // 30 20 10 with bgr set.
  int first = bgr ? 0 : 16, last = bgr ? 16 : 0;
  for (int x = 0; x < width; x++, out += 3) {
    out[0] = (uint8_t)(row[x] >> first);
    out[1] = (uint8_t)(row[x] >> 8);
    out[2] = (uint8_t)(row[x] >> last);
  }
}

int imgSizeOk(int64_t width, int64_t height, int64_t inputBytes)
{
  // Bounding each side first keeps the product within 2^52, so it cannot overflow 64 bits.
  if (width < 1 || height < 1 || width > IMG_MAX_PIXELS || height > IMG_MAX_PIXELS)
    return 0;
  return imgWorkOk(width * height, inputBytes);
}

int imgWorkOk(int64_t units, int64_t inputBytes)
{
  if (units < 0 || units > IMG_MAX_PIXELS)
    return 0;
  // Above 2^20 units the input must be long enough: 2^21 units need at least 512 bytes.
  return units <= IMG_SMALL_PIXELS || units / IMG_MAX_PIXELS_PER_BYTE <= inputBytes;
}

// ---- Checked writing ------------------------------------------------------------

#define IMG_WRITE_BUFFER 65536

int imgWriterOpen(imgWriterDef *w, const char *path)
{
  memset(w, 0, sizeof *w);
  if (!path || !*path)
    return 0;
  w->path = memStrdup(path);
  if (!w->path)
    return 0;
  for (char *p = w->path; *p; p++)
    if (*p == '\\')
      *p = '/';
  // The new file is complete before it takes the old one's place.
  w->f = fileCreateBeside(w->path, &w->tmpPath);
  w->buf = w->f ? (uint8_t *)memAlloc(IMG_WRITE_BUFFER) : NULL;
  // Either the file or the buffer could not be had. The struct ends up zeroed, so a later close
  // returns 0 and an abort does nothing.
  if (!w->buf) {
    if (w->f)
      fileReplaceWith(w->f, w->tmpPath, w->path, 0, 0);
    if (w->tmpPath)
      memFree(w->tmpPath);
    memFree(w->path);
    memset(w, 0, sizeof *w);
    return 0;
  }
  return 1;
}

static void imgWriterFlush(imgWriterDef *w)
{
  // After a failure the bytes are dropped but used still returns to 0, so callers may go on
  // putting data and check only the result of imgWriterClose.
  if (w->used && !w->failed && fwrite(w->buf, 1, (size_t)w->used, w->f) != (size_t)w->used)
    w->failed = 1;
  w->used = 0;
}

void imgPut8(imgWriterDef *w, int v)
{
  if (w->used == IMG_WRITE_BUFFER)
    imgWriterFlush(w);
  w->buf[w->used++] = (uint8_t)v;
}

void imgPutLe16(imgWriterDef *w, int v)
{
  imgPut8(w, v & 255);
  imgPut8(w, (v >> 8) & 255);
}

void imgPutLe32(imgWriterDef *w, uint32_t v)
{
  imgPutLe16(w, (int)(v & 0xFFFF));
  imgPutLe16(w, (int)(v >> 16));
}

void imgPutBytes(imgWriterDef *w, const void *p, int64_t n)
{
  const uint8_t *b = (const uint8_t *)p;
  // Data is split at the buffer's edge: with 65530 bytes waiting and n = 10, six are copied, the
  // buffer is flushed and four follow.
  while (n > 0) {
    if (w->used == IMG_WRITE_BUFFER)
      imgWriterFlush(w);
    int64_t room = IMG_WRITE_BUFFER - w->used;
    int64_t k = n < room ? n : room;
    memcpy(w->buf + w->used, b, (size_t)k);
    w->used += (int)k;
    b += k;
    n -= k;
  }
}

static void imgWriterRelease(imgWriterDef *w)
{
  memFree(w->buf);
  memFree(w->tmpPath);
  memFree(w->path);
  memset(w, 0, sizeof *w);
}

int imgWriterClose(imgWriterDef *w)
{
  if (!w->f)
    return 0;
  imgWriterFlush(w);
  // A failure remembered from any flush, including the last one, keeps the new content from
  // replacing the destination. The paths are needed here, so they are released afterwards.
  int ok = fileReplaceWith(w->f, w->tmpPath, w->path, !w->failed, 0);
  w->f = NULL;
  imgWriterRelease(w);
  return ok;
}

void imgWriterAbort(imgWriterDef *w)
{
  if (!w->f)
    return;
  // Marking the writer failed makes imgWriterClose discard the file, and clearing used spares a
  // pointless last flush.
  w->failed = 1;
  w->used = 0;
  imgWriterClose(w);
}
