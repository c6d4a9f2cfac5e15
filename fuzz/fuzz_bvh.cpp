// Imports the input as a BVH motion file onto a small mesh.  Besides the
// sanitizers: an accepted file gives keyframes whose times never decrease,
// all rooted in one skeleton, and nothing leaks either way.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "bvh.h"
#include "fuzzkit.h"
#include "zvmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  char path[64];
  if (!fuzzTempFile(data, size, "fuzz_bvh", path))
    return 0;
  obj3dDef *mesh = obj3dNew();
  int64_t before = memLiveBlocks();
  sequenceDef *s = importBvhFile(path, mesh);
  unlink(path);
  if (s) {
    boneDef *root = s->keyframes[0]->root;
    for (int i = 0; i < s->nbKeyframes; i++)
      if (s->keyframes[i]->root != root || (i && s->keyframes[i]->time < s->keyframes[i - 1]->time))
        abort();
    sequenceFree(s);
    boneTreeFree(root);
  }
  if (memLiveBlocks() != before)
    abort();
  obj3dFree(mesh);
  return 0;
}
