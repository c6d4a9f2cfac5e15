// Reads the input as construction-history merge tables ("csgmerge" and lone
// "csgmrgob" chunks); anything else is skipped.  Besides the sanitizers: a
// table read successfully never holds more rows than its payload can carry,
// and nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "chunk.h"
#include "csg3d.h"
#include "fuzzkit.h"
#include "zvmem.h"

namespace {

int readOne(FILE *f, chunkHeaderDef *h)
{
  if (chunkIs(h, "csgmerge")) {
    csgMergeDef m;
    int ok = csgMergeRead(f, h, &m);
    if (ok && (int64_t)m.count * 32 > h->length)
      abort();
    if (!ok && (m.count || m.rows))
      abort();  // a refused table must come back empty
    if (m.rows)
      memFree(m.rows);
    return ok;
  }
  if (chunkIs(h, "csgmrgob")) {
    int row[CSGMERGE_COLS];
    return csgMergeRowRead(f, h, row);
  }
  return chunkSkip(f, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzChunkInput(data, size, [](FILE *f, chunkHeaderDef *h, int64_t) { return readOne(f, h); });
}
