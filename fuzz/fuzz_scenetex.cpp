// Reads the input as scene texture and material chunks ("texture ",
// "extmat  ", "rawmat3d", "modmat  "); anything else is skipped.  Besides
// the sanitizers: a refused record comes back empty, an entry with an image
// has a pyramid of its size, and nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "chunk.h"
#include "fuzzkit.h"
#include "midmap.h"
#include "scenemat.h"
#include "texture.h"
#include "zvmem.h"

namespace {

int readOne(FILE *f, chunkHeaderDef *h)
{
  if (chunkIs(h, "texture ")) {
    textureDef t;
    int ok = textureRead(f, h, &t);
    if (!ok && (t.raster || t.name || t.mipmap))
      abort();
    if (t.raster && (!t.mipmap || t.mipmap->width != t.raster->width))
      abort();
    textureClear(&t);
    return ok;
  }
  if (chunkIs(h, "extmat  ") || chunkIs(h, "rawmat3d")) {
    rawMaterialDef m;
    int ok = sceneMaterialRead(f, h, &m);
    if (!ok && (m.name || m.ext))
      abort();
    modMatFree(m.ext);
    if (m.name)
      memFree(m.name);
    return ok;
  }
  if (chunkIs(h, "modmat  ")) {
    modMatDef e;
    int ok = modMatRead(f, h, &e);
    if (e.raster && !e.generator)
      abort();  // a baked raster never stays without its generator
    if (e.povText)
      memFree(e.povText);
    if (e.ribText)
      memFree(e.ribText);
    rasterFree(e.raster);
    return ok;
  }
  return chunkSkip(f, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzChunkInput(data, size, [](FILE *f, chunkHeaderDef *h, int64_t) { return readOne(f, h); });
}
