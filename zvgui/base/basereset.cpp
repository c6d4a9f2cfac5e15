/*
 * Chains the base modules' own resets, the allocator's coming last.
 */
#include "basereset.h"

#include "actlog.h"
#include "paths.h"
#include "rfilter.h"
#include "zvmem.h"

void baseResetAll()
{
  logReset();
  pathsReset();
  rasterRandomReset();
  memReset();
}
