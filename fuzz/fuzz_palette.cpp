// Reads the input as a run of "palobj  " (RGB) and "mpalobj " (grey-level)
// palette chunks; anything else is skipped.  Besides the sanitizers: a refused
// read leaves the record untouched, a palette read back keeps the order every
// palette window relies on (so its table and lookups are run), and either
// kind is written back byte for byte.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "fuzzkit.h"
#include "monopalette.h"
#include "palette.h"

namespace {

const uint8_t *input;

int readChunk(FILE *f, chunkHeaderDef *h, int64_t at)
{
  if (chunkIs(h, "mpalobj ")) {
    monoPaletteDef p = {};
    if (!monoPaletteChunkRead(f, h, &p)) {
      if (p.keys || p.count)
        abort();
      return 0;
    }
    if (!paletteKeysInOrder(p.keys, p.count))
      abort();
    uint8_t *table = monoPaletteToTable(&p);
    for (float x : {-1e10f, -0.5f, 0.0f, 127.5f, 255.0f, 300.0f, NAN})
      if (monoPaletteGetLevel(&p, x) < 0 || monoPaletteGetLevel(&p, x) > 255)
        abort();
    memFree(table);
    fuzzCheckRewrite([&](FILE *out) { return monoPaletteChunkWrite(out, &p); }, h, input + at);
    memFree(p.keys);
    return 1;
  }
  if (chunkIs(h, "palobj  ")) {
    paletteDef p = {};
    if (!paletteChunkRead(f, h, &p)) {
      if (p.keys || p.count)
        abort();
      return 0;
    }
    if (!paletteKeysInOrder(p.keys, p.count))
      abort();
    int *table = paletteToTable(&p);
    for (float x : {-1e10f, -0.5f, 0.0f, 127.5f, 255.0f, 300.0f, NAN})
      paletteGetColor(&p, x);
    memFree(table);
    fuzzCheckRewrite([&](FILE *out) { return paletteChunkWrite(out, &p); }, h, input + at);
    memFree(p.keys);
    return 1;
  }
  return chunkSkip(f, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  input = data;
  return fuzzChunkInput(data, size, readChunk);
}
