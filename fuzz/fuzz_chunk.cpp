// Reads the input as a tree of tagged chunks: "group   " chunks are
// containers, the five primitives are read with their readers, anything else
// is skipped.  Besides the sanitizers, every chunk that reads successfully must
// leave the stream exactly at its end.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "chunk.h"
#include "fuzzkit.h"
#include "zvmem.h"

namespace {

const int kMaxDepth = 32;

int readPayload(FILE *f, chunkHeaderDef *h, int depth);

// The children of a container with `left` payload bytes.
int readChildren(FILE *f, int64_t left, int depth)
{
  return fuzzReadChunks(f, left, [depth](FILE *in, chunkHeaderDef *h, int64_t) { return readPayload(in, h, depth); });
}

int readPayload(FILE *f, chunkHeaderDef *h, int depth)
{
  char c;
  short w;
  int d;
  float x;
  if (chunkIs(h, "group")) {
    if (depth >= kMaxDepth)
      return chunkSkip(f, h);
    return readChildren(f, h->length, depth + 1);
  }
  if (chunkIs(h, "byte"))
    return byteChunkRead(f, h, &c);
  if (chunkIs(h, "word"))
    return wordChunkRead(f, h, &w);
  if (chunkIs(h, "dword"))
    return dwordChunkRead(f, h, &d);
  if (chunkIs(h, "float"))
    return floatChunkRead(f, h, &x);
  if (chunkIs(h, "string")) {
    char *s = NULL;
    int ok = stringChunkRead(f, h, &s);
    if (ok != (s != NULL))
      abort();
    memFree(s);
    return ok;
  }
  return chunkSkip(f, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzChunkInput(data, size, [](FILE *f, chunkHeaderDef *h, int64_t) { return readPayload(f, h, 0); });
}
