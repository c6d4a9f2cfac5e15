// The 8-bit canvas: the software renderer's frame buffer and one of the forms
// of a texture level.  A byte is a colour-cube index 0..215, or 255 for
// transparent / unpainted; 216..254 are never produced here and read back as
// transparent.
#pragma once

#include <stdint.h>

#include "raster.h"

#define CANVAS_TRANSPARENT 255

struct canvasDef {
  int32_t width;        // pixels per row
  int32_t height;       // rows
  int32_t size;         // width * height, the byte count of pixels
  int32_t transparent;  // 0 at creation; non-zero: canvasPut skips bytes of 255
  uint8_t **rows;       // height pointers, row y at pixels + y * width; owned
  uint8_t *pixels;      // size bytes, top row first; owned
};

// New canvas with its row table; the bytes start zeroed and callers fill
// them.  NULL for a side below 1, a size past the raster limits, or when
// memory runs out.
canvasDef *canvasNew(int width, int height, const char *file = __builtin_FILE(), int line = __builtin_LINE());
// Frees row table, bytes and record; NULL ignored.
void canvasFree(canvasDef *c, const char *file = __builtin_FILE(), int line = __builtin_LINE());

// New raster: each byte through colorIndexToRgb (0xFFFFFFFF for 216..255).
rasterDef *canvasToRaster(const canvasDef *c);
// New canvas: each pixel through colorIndexFromRgb (channels rounded to the
// nearest level; the transparent marker gives 255).
canvasDef *canvasFromRaster(const rasterDef *r);

// Block copies.  All four sides are clipped, so any position is safe; nothing
// is copied when the blocks do not overlap.
// Fills dst from its top-left corner with the block of src starting at (x, y).
void canvasGetRect(const canvasDef *src, canvasDef *dst, int x, int y);
// Copies src into dst with src's top-left pixel at (x, y).
void canvasPutRect(canvasDef *dst, const canvasDef *src, int x, int y);
// As canvasPutRect, but source bytes of 255 leave dst unchanged.
void canvasPutRectTransparent(canvasDef *dst, const canvasDef *src, int x, int y);
// canvasPutRectTransparent when src->transparent is set, else canvasPutRect.
void canvasPut(canvasDef *dst, const canvasDef *src, int x, int y);
// Sets (x, y) when it lies inside; otherwise nothing.
void canvasSetPixel(canvasDef *c, int x, int y, int value);

// New width x height canvas by nearest neighbour (20.12 steps); NULL for a
// size below 1.
canvasDef *canvasScale(const canvasDef *c, int width, int height);
// Identical copy, transparent flag included.
canvasDef *canvasCopy(const canvasDef *c);
// New canvas rotated by a whole-degree angle 0..90, filled with 255 where no
// source pixel lands; ((c*W + s*H) >> 12) + 1 by ((s*W + c*H) >> 12) + 1 with
// c and s the 20.12 cosine and sine.  Any other angle gives a copy, never the
// argument itself, so the caller always owns and frees the result.  NULL when
// the result would pass the raster limits.  Needs the angle tables (trigInit).
canvasDef *canvasRotate(const canvasDef *c, int angle);
