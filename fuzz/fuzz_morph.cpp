// Reads the input as morph-target chunks ("morph3d "); anything else is
// skipped.  Besides the sanitizers: a target read successfully has both
// arrays for its count, a refused one comes back empty; nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "chunk.h"
#include "fuzzkit.h"
#include "morph.h"
#include "zvmem.h"

namespace {

int readOne(FILE *f, chunkHeaderDef *h)
{
  if (!chunkIs(h, "morph3d "))
    return chunkSkip(f, h);
  morphTargetDef t;
  int ok = morphTargetRead(f, h, &t);
  if (ok && t.count > 0 && (!t.indices || !t.deltas || !memIsLive(t.indices) || !memIsLive(t.deltas)))
    abort();
  if (!ok && (t.name || t.icon || t.indices || t.deltas || t.count))
    abort();
  morphTargetDef *copy = (morphTargetDef *)memAlloc(sizeof(morphTargetDef));
  *copy = t;
  morphTargetFree(copy);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzChunkInput(data, size, [](FILE *f, chunkHeaderDef *h, int64_t) { return readOne(f, h); });
}
