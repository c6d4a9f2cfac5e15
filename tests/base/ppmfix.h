// Binary PPM (P6, maxval 255) fixtures as rasters, for the raster tests.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "raster.h"
#include "testkit.h"

// The raster in tests/data/<name>, or NULL when the file is missing or not a
// plain 8-bit P6 image.
static inline rasterDef *ppmFixtureRead(const std::string &name)
{
  std::string bytes = testReadFile(testDataPath(name));
  int w = 0, h = 0, maxval = 0, used = 0;
  if (sscanf(bytes.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &used) != 3 || maxval != 255 || w < 1 || h < 1)
    return NULL;
  size_t start = (size_t)used + 1;  // one whitespace byte ends the header
  if (bytes.size() < start + (size_t)w * h * 3)
    return NULL;
  rasterDef *r = rasterNew(w, h, 0);
  const unsigned char *p = (const unsigned char *)bytes.data() + start;
  for (int i = 0; i < w * h; i++, p += 3)
    r->pixels[i] = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
  return r;
}

// Writes the raster as P6 to the test output folder (for inspection after a
// mismatch); the transparent marker comes out white.
static inline void ppmWriteOut(const rasterDef *r, const std::string &name)
{
  std::string bytes = "P6\n" + std::to_string(r->width) + " " + std::to_string(r->height) + "\n255\n";
  for (int i = 0; i < r->width * r->height; i++) {
    uint32_t p = r->pixels[i];
    bytes += (char)(p >> 16);
    bytes += (char)(p >> 8);
    bytes += (char)p;
  }
  testWriteFile(testOutPath(name), bytes);
}

// Largest per-channel difference between pixel (x, y) of a and (x + dx, y + dy)
// of b over the given region of a.
static inline int ppmMaxChannelDiff(const rasterDef *a, const rasterDef *b, int x0, int y0, int x1, int y1, int dx,
                                    int dy, int *worstX = NULL, int *worstY = NULL)
{
  int worst = 0;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      uint32_t p = a->pixels[y * a->width + x], q = b->pixels[(y + dy) * b->width + x + dx];
      for (int s = 0; s <= 16; s += 8) {
        int d = abs((int)((p >> s) & 0xFF) - (int)((q >> s) & 0xFF));
        if (d > worst) {
          worst = d;
          if (worstX)
            *worstX = x;
          if (worstY)
            *worstY = y;
        }
      }
    }
  return worst;
}
