// Helpers shared by the geometry builders' own files; not for other modules.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "chunk.h"
#include "zvmem.h"

// Frees a block that may be absent (the allocator logs every NULL free).
#define geomFree(p)    \
  do {                 \
    if (p)             \
      memFree(p);      \
  } while (0)

// Steps over n payload bytes; 1 when they were there.
static inline int geomSkipBytes(FILE *f, int64_t n)
{
  if (n < 0 || n > INT32_MAX)
    return 0;
  chunkHeaderDef rest = {"", (int)n};
  return n == 0 || chunkSkip(f, &rest);
}
