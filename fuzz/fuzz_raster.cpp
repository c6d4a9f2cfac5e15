// Reads the input as a run of top-level chunks and hands "raster  " and
// "moraster" chunks to their readers; others are skipped.  Besides the
// sanitizers: a read that succeeds must stop exactly at its chunk's end,
// writing the record back must give the chunk's bytes again, and nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "chunk.h"
#include "fuzzkit.h"
#include "raster.h"
#include "zvmem.h"

namespace {

// Reads one chunk into a record; when the read succeeds, writing the record
// back must reproduce the chunk's bytes (header included).
template <typename T>
int readAndRewrite(FILE *f, chunkHeaderDef *h, int (*read)(FILE *, chunkHeaderDef *, T *),
                   int (*write)(FILE *, const T *), const uint8_t *chunk)
{
  T rec = {};
  int ok = read(f, h, &rec);
  if (ok != (rec.pixels != NULL))
    abort();
  if (ok) {
    fuzzCheckRewrite([&](FILE *out) { return write(out, &rec) == rec.width * rec.height; }, h, chunk);
    memFree(rec.pixels);
  }
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzChunkInput(data, size, [data](FILE *f, chunkHeaderDef *h, int64_t at) {
    if (chunkIs(h, "raster  "))
      return readAndRewrite(f, h, rasterChunkRead, rasterChunkWrite, data + at);
    if (chunkIs(h, "moraster"))
      return readAndRewrite(f, h, morasterChunkRead, morasterChunkWrite, data + at);
    return chunkSkip(f, h);
  });
}
