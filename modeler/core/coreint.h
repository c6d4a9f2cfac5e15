// Helpers shared by the mesh core's own files; not for other modules.
#pragma once

#include <stdint.h>

#include "intutil.h"
#include "zvmem.h"

// Frees a block that may be absent (the allocator logs every NULL free).
#define coreFree(p)    \
  do {                 \
    if (p)             \
      memFree(p);      \
  } while (0)

