// Reads the input as a sequence of geometry and material chunks ("vector3d",
// "point3d ", "matrix43", "rawmat3d"); anything else is skipped.  Besides the
// sanitizers: a chunk that reads successfully leaves the stream exactly at its
// end, a refused material is left cleared, and nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "chunk.h"
#include "fuzzkit.h"
#include "material.h"
#include "vec3d.h"
#include "zvmem.h"

namespace {

int readOne(FILE *f, chunkHeaderDef *h)
{
  if (chunkIs(h, "vector3d")) {
    vec3dDef v;
    return vec3dChunkRead(f, h, &v);
  }
  if (chunkIs(h, "point3d ")) {
    point3dDef p;
    return point3dChunkRead(f, h, &p);
  }
  if (chunkIs(h, "matrix43")) {
    mat3dDef m;
    return mat3dChunkRead(f, h, &m);
  }
  if (chunkIs(h, "rawmat3d")) {
    rawMaterialDef mat;
    int ok = rawMaterialChunkRead(f, h, &mat);
    if (!ok) {
      rawMaterialDef zero;
      memset(&zero, 0, sizeof zero);
      if (memcmp(&mat, &zero, sizeof mat) != 0)
        abort();  // a refused material must not come back half built
    }
    if (mat.name)
      memFree(mat.name);
    return ok;
  }
  return chunkSkip(f, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzChunkInput(data, size, [](FILE *f, chunkHeaderDef *h, int64_t) { return readOne(f, h); });
}
