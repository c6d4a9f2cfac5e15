// Reads the input as a run of top-level chunks and hands "raster  " and
// "moraster" chunks to their readers; others are skipped.  Besides the
// sanitizers: a read that succeeds must stop exactly at its chunk's end, and
// writing the record back must give the chunk's bytes again.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "chunk.h"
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
    char *buf = NULL;
    size_t len = 0;
    FILE *out = open_memstream(&buf, &len);
    if (out) {
      int n = write(out, &rec);
      fclose(out);
      if (n != rec.width * rec.height || (int64_t)len != (int64_t)h->length + 12 || memcmp(buf, chunk, len) != 0)
        abort();
      free(buf);
    }
    memFree(rec.pixels);
  }
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size == 0)
    return 0;
  FILE *f = fmemopen((void *)data, size, "rb");
  if (!f)
    return 0;
  int64_t left = (int64_t)size;
  while (left > 0) {
    chunkHeaderDef h;
    int64_t at = (int64_t)ftello(f);
    if (!chunkHeaderRead(f, &h, left))
      break;
    int64_t end = at + 12 + h.length;
    int ok;
    if (chunkIs(&h, "raster  "))
      ok = readAndRewrite(f, &h, rasterChunkRead, rasterChunkWrite, data + at);
    else if (chunkIs(&h, "moraster"))
      ok = readAndRewrite(f, &h, morasterChunkRead, morasterChunkWrite, data + at);
    else
      ok = chunkSkip(f, &h);
    if (!ok)
      break;
    if ((int64_t)ftello(f) != end)
      abort();  // a reader stopped short of, or ran past, its chunk
    left -= (int64_t)h.length + 12;
  }
  fclose(f);
  return 0;
}
