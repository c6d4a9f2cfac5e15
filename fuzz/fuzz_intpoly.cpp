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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size == 0)
    return 0;
  FILE *f = fmemopen((void *)data, size, "rb");
  if (!f)
    return 0;
  int64_t before = memLiveBlocks();
  int64_t left = (int64_t)size;
  while (left > 0) {
    chunkHeaderDef h;
    int64_t at = (int64_t)ftello(f);
    if (!chunkHeaderRead(f, &h, left))
      break;
    int64_t end = at + 12 + h.length;
    int ok;
    if (chunkIs(&h, "intpoly ")) {
      intPolyDef p = {-1, (intPointDef *)&p};
      ok = intPolyChunkRead(f, &h, &p);
      if (!ok && (p.count != 0 || p.points != NULL))
        abort();  // a failed read must leave the record empty
      if (ok && (p.count < 0 || (p.count == 0) != (p.points == NULL)))
        abort();
      if (ok) {
        char *buf = NULL;
        size_t len = 0;
        FILE *out = open_memstream(&buf, &len);
        if (out) {
          int written = intPolyChunkWrite(out, &p);
          fclose(out);
          if (!written || (int64_t)len != (int64_t)h.length + 12 || memcmp(buf, data + at, len) != 0)
            abort();
          free(buf);
        }
        exercise(&p);
        memFree(p.points);
      }
    } else {
      ok = chunkSkip(f, &h);
    }
    if (!ok)
      break;
    if ((int64_t)ftello(f) != end)
      abort();  // a reader stopped short of, or ran past, its chunk
    left -= (int64_t)h.length + 12;
  }
  fclose(f);
  if (memLiveBlocks() != before)
    abort();  // a read left a block behind
  return 0;
}
