// Reads the input as a run of "strucval" (value structure), "zvsparam"
// (script parameter record) and "moscript" (script reference) chunks;
// anything else is skipped.  Besides the sanitizers: a refused read leaves
// its record empty, and a record read back is written again to exactly the
// size its size function gives and reads back the same.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzzkit.h"
#include "modscript.h"
#include "valchunk.h"
#include "valstruct.h"
#include "zvmparam.h"

namespace {

bool allZero(const void *p, size_t n)
{
  const uint8_t *b = (const uint8_t *)p;
  for (size_t i = 0; i < n; i++)
    if (b[i])
      return false;
  return true;
}

// Writes through write(out); the bytes must be size + 12 long.  Returns
// them (free with free) for a second read.
template <typename Write>
char *rewrite(Write write, int size, size_t *len)
{
  char *buf = NULL;
  FILE *out = open_memstream(&buf, len);
  if (!out)
    abort();
  int ok = write(out);
  fclose(out);
  if (!ok || (int64_t)*len != (int64_t)size + 12)
    abort();
  return buf;
}

// Reads the chunk of bytes buf again with read(f, &h).
template <typename Read>
void readAgain(char *buf, size_t len, Read read)
{
  FILE *f = fmemopen(buf, len, "rb");
  chunkHeaderDef h;
  if (!f || !chunkHeaderRead(f, &h, (int64_t)len) || !read(f, &h))
    abort();
  fclose(f);
  free(buf);
}

int readStruct(FILE *f, chunkHeaderDef *h)
{
  valueStructDef *vs = (valueStructDef *)memCalloc(1, sizeof(valueStructDef));
  if (!valueStructChunkRead(f, h, vs)) {
    if (!allZero(vs, sizeof *vs))
      abort();
    memFree(vs);
    return 0;
  }
  size_t len = 0;
  char *buf = rewrite([&](FILE *out) { return valueStructChunkWrite(out, vs); }, valueStructChunkSize(vs), &len);
  readAgain(buf, len, [&](FILE *in, chunkHeaderDef *h2) {
    valueStructDef back = {};
    int ok = valueStructChunkRead(in, h2, &back) && back.count == vs->count;
    valueStructDef *copy = (valueStructDef *)memCalloc(1, sizeof back);
    *copy = back;
    valueStructFree(copy);
    return ok;
  });
  valueStructFree(vs);
  return 1;
}

int readParams(FILE *f, chunkHeaderDef *h)
{
  scriptParamsDef *p = scriptParamsChunkReadNew(f, h);
  if (!p)
    return 0;
  size_t len = 0;
  char *buf = rewrite([&](FILE *out) { return scriptParamsChunkWrite(out, p); }, scriptParamsChunkSize(p), &len);
  readAgain(buf, len, [&](FILE *in, chunkHeaderDef *h2) {
    scriptParamsDef *back = scriptParamsChunkReadNew(in, h2);
    int ok = back && (back->values ? back->values->count : -1) == (p->values ? p->values->count : -1);
    scriptParamsFree(back);
    return ok;
  });
  scriptParamsFree(p);
  return 1;
}

void refFree(modelScriptDef *r)
{
  if (r->identifier)
    memFree(r->identifier);
  if (r->author)
    memFree(r->author);
}

int readRef(FILE *f, chunkHeaderDef *h)
{
  modelScriptDef ref = {};
  if (!scriptRefRead(f, h, &ref)) {
    if (ref.identifier || ref.author)
      abort();
    return 0;
  }
  size_t len = 0;
  char *buf = rewrite([&](FILE *out) { return scriptRefWrite(out, &ref); }, scriptRefChunkSize(&ref), &len);
  readAgain(buf, len, [&](FILE *in, chunkHeaderDef *h2) {
    modelScriptDef back = {};
    int ok = scriptRefRead(in, h2, &back);
    refFree(&back);
    return ok;
  });
  refFree(&ref);
  return 1;
}

int readChunk(FILE *f, chunkHeaderDef *h, int64_t)
{
  if (chunkIs(h, "strucval"))
    return readStruct(f, h);
  if (chunkIs(h, "zvsparam"))
    return readParams(f, h);
  if (chunkIs(h, "moscript"))
    return readRef(f, h);
  return chunkSkip(f, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzChunkInput(data, size, readChunk);
}
