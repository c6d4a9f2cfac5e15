// Reads the input as a run of top-level chunks and hands "intpoly " chunks
// to their reader; others are skipped.  Besides the sanitizers: a read that
// succeeds must stop exactly at its chunk's end and writing the polygon back
// must give the chunk's bytes again.  Each polygon read is then put through
// the operations that take points from files: bounds, length, profile lookup,
// inside test, textured fill, cubic profile and a column warp.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "canvas.h"
#include "chunk.h"
#include "fuzzkit.h"
#include "intpoly.h"
#include "raster.h"
#include "rdraw.h"
#include "zvmem.h"

namespace {

void exercise(intPolyDef *p)
{
  intPointDef lo = {0, 0}, hi = {0, 0}, cross = {0, 0};
  intPolyBounds(p, &lo, &hi);
  intPolyLength(p);
  for (int x : {lo.x, hi.x, 0, 3})
    intPolyCrossX(p, x, &cross);
  intPolyInside(p, 2, 2);

  canvasDef *tex = canvasNew(8, 8);
  canvasDef *target = canvasNew(16, 16);
  if (tex && target) {
    memset(tex->pixels, 1, (size_t)tex->size);
    memset(target->pixels, 0, (size_t)target->size);
    intPolyFillTextured(p, p->points, tex, p->count > 0 ? -(p->points[0].y / 2) : 0, target);
  }
  canvasFree(tex);
  canvasFree(target);

  if (p->count > 0) {
    intPolyDef *sorted = intPolyDup(p);
    std::sort(sorted->points, sorted->points + sorted->count,
              [](const intPointDef &a, const intPointDef &b) { return a.x < b.x; });
    int out[64];
    intProfileInterpolate(sorted->count, sorted->points, out, 64);
    intPolyFree(sorted);
  }

  rasterDef *r = rasterNew(5, 4, 0x123456);
  rasterDef *w = rasterWarpColumns(r, p);  // moves and scales p in place
  rasterFree(w);
  rasterFree(r);
}

// Reads one "intpoly " chunk, checks the record and its rewritten bytes
// against the chunk, and exercises the polygon.
int readPoly(FILE *f, chunkHeaderDef *h, const uint8_t *chunk)
{
  intPolyDef p = {-1, (intPointDef *)&p};
  int ok = intPolyChunkRead(f, h, &p);
  if (!ok && (p.count != 0 || p.points != NULL))
    abort();  // a failed read must leave the record empty
  if (ok && (p.count < 0 || (p.count == 0) != (p.points == NULL)))
    abort();
  if (ok) {
    fuzzCheckRewrite([&p](FILE *out) { return intPolyChunkWrite(out, &p); }, h, chunk);
    exercise(&p);
    memFree(p.points);
  }
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzChunkInput(data, size, [data](FILE *f, chunkHeaderDef *h, int64_t at) {
    return chunkIs(h, "intpoly ") ? readPoly(f, h, data + at) : chunkSkip(f, h);
  });
}
