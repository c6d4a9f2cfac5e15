// Reads the input as a tree of tagged chunks: "group   " chunks are
// containers, the five primitives are read with their readers, anything else
// is skipped.  Besides the sanitizers, every chunk that reads successfully must
// leave the stream exactly at its end.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "chunk.h"
#include "zvmem.h"

namespace {

const int kMaxDepth = 32;

int readPayload(FILE *f, chunkHeaderDef *h, int depth);

// The children of a container with `left` payload bytes.
int readChildren(FILE *f, int64_t left, int depth)
{
  while (left > 0) {
    chunkHeaderDef h;
    if (!chunkHeaderRead(f, &h, left))
      return 0;
    int64_t start = (int64_t)ftello(f);
    if (!readPayload(f, &h, depth))
      return 0;
    if ((int64_t)ftello(f) != start + h.length)
      abort();  // a reader stopped short of, or ran past, its chunk
    left -= (int64_t)h.length + 12;
  }
  return left == 0;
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
  if (size == 0)
    return 0;
  FILE *f = fmemopen((void *)data, size, "rb");
  if (!f)
    return 0;
  int64_t before = memLiveBlocks();
  readChildren(f, chunkFileRemaining(f), 0);
  fclose(f);
  if (memLiveBlocks() != before)
    abort();  // a failed read left a block behind
  return 0;
}
