// In-memory images: rasterDef (0x00RRGGBB words, 0xFFFFFFFF = transparent),
// morasterDef (one byte per pixel: grey level or alpha), colour histograms and
// the 16-bit canvas used by mip-maps.  Their "raster  " and "moraster" chunks.
#pragma once

#include <stdint.h>
#include <stdio.h>

struct chunkHeaderDef;

struct rasterDef {
  int32_t width;      // pixels per row
  int32_t height;     // rows
  uint32_t *pixels;   // width * height words, top row first; owned
};

struct morasterDef {
  int32_t width;
  int32_t height;
  uint8_t *pixels;    // width * height bytes, top row first; owned
};

struct colorTableEntryDef {
  uint32_t rgb;
  int32_t uses;
};

struct colorTableDef {
  int32_t count;
  colorTableEntryDef *entries;  // owned
};

struct canvas16Def {
  int32_t width, height;
  int32_t size;       // width * height
  int32_t flags;      // 1 at creation; unused
  int16_t **rows;     // height row pointers into pixels; owned
  int16_t *pixels;    // owned
};

#define RASTER_TRANSPARENT 0xFFFFFFFFu

// NULL for a width or height below 1 or a size that overflows, or when memory
// runs out.  Free with rasterFree.
rasterDef *rasterNew(int width, int height, uint32_t fill, const char *file = __builtin_FILE(),
                     int line = __builtin_LINE());
void rasterFree(rasterDef *r, const char *file = __builtin_FILE(), int line = __builtin_LINE());
rasterDef *rasterDup(const rasterDef *r, const char *file = __builtin_FILE(), int line = __builtin_LINE());
void rasterFill(rasterDef *r, uint32_t color);
// Sets n words from p to v.  A 64-byte line that already holds v is read and
// left unwritten: filling again a buffer that mostly holds v (a frame's
// background, a depth buffer) costs reads where it changed nothing.
void rasterFillWords(uint32_t *p, int64_t n, uint32_t v);
// A new all-black raster of the same size; NULL for NULL.
rasterDef *rasterNewLike(const rasterDef *r);

morasterDef *morasterNew(int width, int height, int fill, const char *file = __builtin_FILE(),
                         int line = __builtin_LINE());
void morasterFree(morasterDef *r, const char *file = __builtin_FILE(), int line = __builtin_LINE());
morasterDef *morasterDup(const morasterDef *r, const char *file = __builtin_FILE(), int line = __builtin_LINE());

// flags 1; the pixels start zeroed.  NULL for a bad size.  Free accepts NULL.
canvas16Def *canvas16New(int width, int height);
void canvas16Free(canvas16Def *c);
canvas16Def *canvas16Dup(const canvas16Def *c);

// Size limits of every raster, 8-bit raster and canvas: each side at most
// RASTER_MAX_SIDE and at most RASTER_MAX_PIXELS pixels, so byte counts and
// chunk lengths always fit a 32-bit signed int.  Creators return NULL beyond.
#define RASTER_MAX_SIDE 65536
#define RASTER_MAX_PIXELS (1 << 28)

// Pixel count of a width x height image, or -1 when a side is below 1 or the
// image passes the limits above.
int64_t rasterPixelCount(int width, int height);

// ---- Conversions -------------------------------------------------------------
// Each returns a new record the caller frees, or NULL for a NULL or empty input.

// grey = (R * 870 + G * 2930 + B * 295) >> 12 (weights in 1/4096, summing to 4095).
morasterDef *morasterFromRaster(const rasterDef *r);
// pixel = grey * 0x010101.
rasterDef *morasterToRaster(const morasterDef *m);
// A 16-bit canvas of the raster's size; no pixel is converted.
canvas16Def *canvas16NewLike(const rasterDef *r);
// An all-black raster of the canvas's size; no pixel is converted.
rasterDef *canvas16ToRaster(const canvas16Def *c);

// ---- Block copies and geometry --------------------------------------------------
// (x, y) is where the source's top-left pixel lands in the destination.  The
// block is clipped on all four sides, so any position is safe; nothing is
// copied when nothing overlaps.

void rasterPut(rasterDef *dst, const rasterDef *src, int x, int y);
// Per channel dst = min(dst + src, 255); bits 24-31 of the result are 0.
void rasterAdd(rasterDef *dst, const rasterDef *src, int x, int y);
// dst = min(dst + src, 255).
void morasterAdd(morasterDef *dst, const morasterDef *src, int x, int y);

// New min(w, width - x) x min(h, height - y) raster copied from (x, y); NULL
// when (x, y) lies outside the raster or the size is below 1.
rasterDef *rasterSub(const rasterDef *r, int x, int y, int w, int h);
// New w x h raster by nearest neighbour in 20.12 fixed-point steps; NULL for a
// size below 1.
rasterDef *rasterResize(const rasterDef *r, int w, int h);
rasterDef *rasterFlipVertical(const rasterDef *r);
rasterDef *rasterFlipHorizontal(const rasterDef *r);
// In place: every pixel equal to from (whole word) becomes to.  NULL ignored.
void rasterReplaceColor(rasterDef *r, uint32_t from, uint32_t to);
// In place: each channel is reduced to the six cube levels 0, 51, .., 255 by
// error diffusion (7, 3, 5, 1 sixteenths); bits 24-31 are kept.  NULL ignored.
void rasterDither(rasterDef *r);

// ---- Colour tables ------------------------------------------------------------------

// The distinct pixel words of the raster with their counts, by decreasing
// uses; equal counts keep the order of first appearance.  NULL for NULL.
colorTableDef *rasterColorTable(const rasterDef *r);
// A palette of exactly n entries (n >= 1, else NULL): while there are more
// colours than n, the least-used colour is merged into its nearest remaining
// colour (ties go to the first in table order); with n or fewer colours the
// table is padded with {0, 0} entries.  Sorted like rasterColorTable.
colorTableDef *rasterReduceColors(const rasterDef *r, int n);
// The entry whose rgb equals the word, or NULL.
colorTableEntryDef *colorTableFind(const colorTableDef *t, uint32_t rgb);
// Index of the first entry whose rgb equals the word; 0 when there is none.
int colorTableIndex(const colorTableDef *t, uint32_t rgb);
// Index of the entry nearest in squared RGB distance (first wins a tie); 0 for
// an empty table.
int colorTableNearest(const colorTableDef *t, uint32_t rgb);
// For every pixel of r, top row first, the index of the entry nearest to its
// colour as colorTableNearest gives it (bits 24-31 of the pixels ignored):
// width * height bytes from memAlloc, freed by the caller.  NULL for an empty
// raster, a table of no or more than 256 entries, or when memory runs out.
uint8_t *rasterNearestIndices(const rasterDef *r, const colorTableDef *t);
// qsort comparator on colorTableEntryDef: more uses first.
int colorTableCompareUses(const void *a, const void *b);
// Frees the entries and the record; NULL ignored.
void colorTableFree(colorTableDef *t);

// ---- Chunks ---------------------------------------------------------------------
// "raster  " payload (big-endian):          "moraster" payload:
//   0  4      width, signed                   0  4    width, signed
//   4  4      height, signed                  4  4    height, signed
//   8  4*w*h  pixels, top row first,          8  w*h  bytes, top row first
//             each word MSB first (bits 31-24, red, green, blue)

// Payload lengths: width * height * 4 + 8 and width * height + 8.
int rasterChunkSize(const rasterDef *r);
int morasterChunkSize(const morasterDef *m);
// Write the whole chunk, header included; return width * height, or 0 when
// the record is empty or a write fails.
int rasterChunkWrite(FILE *f, const rasterDef *r);
int morasterChunkWrite(FILE *f, const morasterDef *m);
// Read a payload whose header was read into a caller's record (whose old
// contents are overwritten, not freed), allocating its pixels.  Return 1 on
// success; 0 when a side is below 1, the size passes the limits, the chunk
// length is not exactly the payload the size asks for, or the file ends; the
// record is then left {0, 0, NULL}.
int rasterChunkRead(FILE *f, chunkHeaderDef *h, rasterDef *out);
int morasterChunkRead(FILE *f, chunkHeaderDef *h, morasterDef *out);
