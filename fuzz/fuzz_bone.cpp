// Reads the input as skeleton chunks ("bone3d  "); anything else is skipped.
// Besides the sanitizers: a tree read successfully has every son linked to
// its father, and a refused one comes back empty; nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "chunk.h"
#include "fuzzkit.h"
#include "skeleton.h"

namespace {

void checkLinks(const boneDef *b)
{
  for (int i = 0; i < b->nbSons; i++) {
    if (!b->sons[i] || b->sons[i]->father != b)
      abort();
    checkLinks(b->sons[i]);
  }
}

int readOne(FILE *f, chunkHeaderDef *h)
{
  if (!chunkIs(h, "bone3d  "))
    return chunkSkip(f, h);
  boneDef b;
  int ok = boneChunkRead(f, h, &b);
  if (ok)
    checkLinks(&b);
  else if (b.sons || b.name || b.vertexIndexes)
    abort();
  boneClear(&b);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzChunkInput(data, size, [](FILE *f, chunkHeaderDef *h, int64_t) { return readOne(f, h); });
}
