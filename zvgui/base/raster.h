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
rasterDef *rasterNewLike(const rasterDef *r);

morasterDef *morasterNew(int width, int height, int fill, const char *file = __builtin_FILE(),
                         int line = __builtin_LINE());
void morasterFree(morasterDef *r, const char *file = __builtin_FILE(), int line = __builtin_LINE());
morasterDef *morasterDup(const morasterDef *r, const char *file = __builtin_FILE(), int line = __builtin_LINE());

canvas16Def *canvas16New(int width, int height);
void canvas16Free(canvas16Def *c);
canvas16Def *canvas16Dup(const canvas16Def *c);

// The rest of the raster operations (conversions, crop, resize, dither,
// palette reduction, chunks) are declared below by the raster module.
