// Reads the input as a run of "blob3d  " chunks; anything else is skipped.
// Besides the sanitizers: a refused read leaves the blob without components,
// and a blob read back can be copied, boxed, sampled and polygonised (the
// editor's preview) without leaving its arrays.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include "blobfile.h"
#include "fuzzkit.h"

namespace {

int readChunk(FILE *f, chunkHeaderDef *h, int64_t)
{
  if (!chunkIs(h, "blob3d  "))
    return chunkSkip(f, h);
  blobDef *blob = blobNew(0);
  int ok = blobChunkRead(f, h, blob);
  if (!ok && blob->count != 0)
    abort();  // a refused read must not keep components
  if (ok && blob->count <= 8) {
    blobDef *copy = blobCopy(blob);
    float lo[3], hi[3];
    blobBounds(copy, lo, hi);
    const float mid[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    blobField(mid, copy);
    float span = fmaxf(hi[0] - lo[0], fmaxf(hi[1] - lo[1], hi[2] - lo[2]));
    obj3dDef *m = blobPolygonizePreview(copy, span > 0 && span < 1e30f ? span / 6 : 1.0f);
    obj3dFree(m);
    blobFree(copy);
  }
  blobFree(blob);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzChunkInput(data, size, readChunk);
}
