// Reads the input as a TGA file.  Besides the sanitizers: a raster that comes
// back has a size within the readers' limits.
#include <stdint.h>
#include <stdlib.h>

#include "imgfile.h"
#include "raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  rasterDef *r = tgaReadMem(data, size);
  if (r && (r->width < 1 || r->height < 1 || (int64_t)r->width * r->height > ((int64_t)1 << 26)))
    abort();
  rasterFree(r);
  return 0;
}
