// Reads the input as a BMP file, with palette colours and with indices.
// Besides the sanitizers: both reads agree on the size, and indices stay
// below 256.
#include <stdint.h>
#include <stdlib.h>

#include "imgfile.h"
#include "raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  rasterDef *r = bmpReadMem(data, size, 0);
  rasterDef *ix = bmpReadMem(data, size, 1);
  if ((r == NULL) != (ix == NULL))
    abort();
  if (r && (r->width != ix->width || r->height != ix->height))
    abort();
  if (ix && r->height > 0) {
    // Only 8-bit files store indices; their pixels are all below 256.
    int bits = size >= 30 ? data[28] | data[29] << 8 : 0;
    if (bits == 8)
      for (int64_t i = 0, n = (int64_t)ix->width * ix->height; i < n; i++)
        if (ix->pixels[i] > 255)
          abort();
  }
  rasterFree(r);
  rasterFree(ix);
  return 0;
}
