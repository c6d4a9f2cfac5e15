// Reads the input as a TGA file.  Besides the sanitizers: a raster that comes
// back has a size within the readers' limits.
#include <stdint.h>

#include "fuzzkit.h"
#include "imgfile.h"
#include "raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  rasterDef *r = tgaReadMem(data, size);
  fuzzCheckRaster(r);
  return 0;
}
