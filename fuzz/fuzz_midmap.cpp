// Reads the input as a sequence of "midmap  " chunks (texture pyramids);
// anything else is skipped.  Besides the sanitizers: a pyramid that reads has
// its level count and level sizes in step with its level 0, the stream stands
// at the chunk's end, and nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "chunk.h"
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
  if (size == 0)
    return 0;
  FILE *f = fmemopen((void *)data, size, "rb");
  if (!f)
    return 0;
  int64_t before = memLiveBlocks();
  int64_t left = chunkFileRemaining(f);
  while (left > 0) {
    chunkHeaderDef h;
    if (!chunkHeaderRead(f, &h, left))
      break;
    int64_t start = (int64_t)ftello(f);
    if (chunkIs(&h, "midmap  ")) {
      midmapDef *m = NULL;
      if (!midmapChunkRead(f, &h, &m))
        break;
      checkPyramid(m);
      midmapFree(m);
      if ((int64_t)ftello(f) != start + h.length)
        abort();  // the reader stopped short of, or ran past, its chunk
    } else if (!chunkSkip(f, &h)) {
      break;
    }
    left -= (int64_t)h.length + 12;
  }
  fclose(f);
  if (memLiveBlocks() != before)
    abort();
  return 0;
}
