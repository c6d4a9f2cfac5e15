// Reads the input as a run of "highfild" chunks; anything else is skipped.
// Besides the sanitizers: a refused read leaves the record zeroed, a field
// read back has a colour raster that fits its cells (so painting, flooding
// and meshing stay inside it, and they are run), and a field whose payload
// held nothing but what the writer writes is written back byte for byte.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzzkit.h"
#include "heightfield.h"
#include "midmap.h"

namespace {

const uint8_t *input;

int readChunk(FILE *f, chunkHeaderDef *h, int64_t at)
{
  if (!chunkIs(h, "highfild"))
    return chunkSkip(f, h);
  heightFieldDef field, zero;
  memset(&zero, 0, sizeof zero);
  int ok = heightFieldChunkRead(f, h, &field);
  if (!ok && memcmp(&field, &zero, sizeof field) != 0)
    abort();  // a refused read must leave the record as it was given
  if (!ok)
    return 0;
  if (field.colorRaster) {
    int s = field.colorScale < 1 ? 1 : field.colorScale;
    if (field.colorRaster->width != s * field.width || field.colorRaster->height != s * field.height)
      abort();
  }
  if (heightFieldChunkSize(&field) == h->length)
    fuzzCheckRewrite([&](FILE *out) { return heightFieldChunkWrite(out, &field); }, h, input + at);
  if ((int64_t)field.width * field.height <= 4096) {
    heightFieldFloodBelow(&field, field.waterLevel, field.waterColor);
    obj3dDef *mesh = heightFieldToObj3d(&field, 1.0f);
    if (mesh && mesh->nbTextures)
      midmapFree(mesh->textures[0]);
    obj3dFree(mesh);
  }
  heightFieldDef *copy = (heightFieldDef *)memAlloc(sizeof field);
  *copy = field;
  heightFieldFree(copy);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  input = data;
  return fuzzChunkInput(data, size, readChunk);
}
