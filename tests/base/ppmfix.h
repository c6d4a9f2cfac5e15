// Binary PPM (P6, maxval 255) fixtures as rasters, for the raster tests.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "raster.h"
#include "testkit.h"

// The raster in tests/data/<name>, or NULL when the file is missing or no PPM.
static inline rasterDef *ppmFixtureRead(const std::string &name) { return testPpmRead(testDataPath(name)); }

// Writes the raster as P6 to the test output folder (for inspection after a
// mismatch).
static inline void ppmWriteOut(const rasterDef *r, const std::string &name) { testPpmWrite(r, testOutPath(name)); }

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
