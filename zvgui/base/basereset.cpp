#include "basereset.h"

#include "actlog.h"
#include "paths.h"
#include "resource.h"
#include "rfilter.h"
#include "zvmem.h"

void baseResetAll()
{
  logReset();
  rcReset();
  pathsReset();
  rasterRandomReset();
  memReset();
}
