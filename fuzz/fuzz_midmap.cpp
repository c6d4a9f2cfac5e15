// Reads the input as a sequence of "midmap  " chunks (texture pyramids);
// anything else is skipped.  Besides the sanitizers: a pyramid that reads has
// its level count and level sizes in step with its level 0, the stream stands
// at the chunk's end, and nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "chunk.h"
#include "fuzzkit.h"
#include "midmap.h"
#include "zvmem.h"

namespace {

void checkPyramid(const midmapDef *m)
{
  if (m->nbLevels != midmapLevelCount(m->width, m->height))
    abort();
  for (int i = 0, w = m->width, h = m->height; i < m->nbLevels; i++, w /= 2, h /= 2) {
    int lw = m->kind == MIDMAP_GREY ? m->greys[i]->width : m->rasters[i]->width;
    int lh = m->kind == MIDMAP_GREY ? m->greys[i]->height : m->rasters[i]->height;
    if (lw != w || lh != h)
      abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzChunkInput(data, size, [](FILE *f, chunkHeaderDef *h, int64_t) {
    if (!chunkIs(h, "midmap  "))
      return chunkSkip(f, h);
    midmapDef *m = NULL;
    if (!midmapChunkRead(f, h, &m))
      return 0;
    checkPyramid(m);
    midmapFree(m);
    return 1;
  });
}
