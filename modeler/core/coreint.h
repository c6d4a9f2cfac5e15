// Helpers shared by the mesh core's own files; not for other modules.
#pragma once

#include <stdint.h>

#include "zvmem.h"

// Frees a block that may be absent (the allocator logs every NULL free).
#define coreFree(p)    \
  do {                 \
    if (p)             \
      memFree(p);      \
  } while (0)

// Truncation toward zero, clamped to the int range (NaN gives 0): the C
// conversion without its undefined cases.
static inline int coreTruncInt(float v)
{
  if (!(v == v))
    return 0;
  if (v >= 2147483520.0f)
    return INT32_MAX;
  if (v <= -2147483648.0f)
    return INT32_MIN;
  return (int)v;
}
