// Reads the input as a run of "poly2d  " and "poly3d  " chunks; anything else
// is skipped.  Besides the sanitizers: a polyline read back writes out the
// very chunk it came from when the payload held exactly its points, a
// refused read leaves the record empty, and nothing leaks.
#include <stdint.h>
#include <stdlib.h>

#include "fuzzkit.h"
#include "poly2d.h"
#include "poly3d.h"

namespace {

const uint8_t *input;

template <typename T, typename Read, typename Write>
int readOne(FILE *f, chunkHeaderDef *h, int64_t at, T *rec, Read read, Write write, int pointSize)
{
  int ok = read(f, h, rec);
  if (!ok && (rec->count != 0 || rec->points))
    abort();  // a refused read must not leave points behind
  if (ok && h->length == 4 + pointSize * rec->count)
    fuzzCheckRewrite([&](FILE *out) { return write(out, rec); }, h, input + at);
  return ok;
}

int readChunk(FILE *f, chunkHeaderDef *h, int64_t at)
{
  if (chunkIs(h, "poly2d  ")) {
    poly2dDef *p = poly2dNew(0);
    int ok = readOne(f, h, at, p, poly2dChunkRead, poly2dChunkWrite, 8);
    poly2dFree(p);
    return ok;
  }
  if (chunkIs(h, "poly3d  ")) {
    poly3dDef *p = poly3dNew(0);
    int ok = readOne(f, h, at, p, poly3dChunkRead, poly3dChunkWrite, 12);
    poly3dFree(p);
    return ok;
  }
  return chunkSkip(f, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  input = data;
  return fuzzChunkInput(data, size, readChunk);
}
