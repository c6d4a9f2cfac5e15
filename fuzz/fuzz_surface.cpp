// Reads the input as a run of "surfac3d" chunks; anything else is skipped.
// Besides the sanitizers: a record read back sizes its samples within the
// limit, writes a chunk that reads back the same, and, when its expression
// evaluates and it is small, gives its mesh.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "equa.h"
#include "expr.h"
#include "fuzzkit.h"

namespace {

int sameRecord(const equaSurfaceDef *a, const equaSurfaceDef *b)
{
  const float fa[6] = {a->xMin, a->xMax, a->xStep, a->yMin, a->yMax, a->yStep};
  const float fb[6] = {b->xMin, b->xMax, b->xStep, b->yMin, b->yMax, b->yStep};
  const char *ea = a->expression ? a->expression : "", *eb = b->expression ? b->expression : "";
  return !memcmp(fa, fb, sizeof fa) && !strcmp(ea, eb);
}

int readChunk(FILE *f, chunkHeaderDef *h, int64_t)
{
  if (!chunkIs(h, "surfac3d"))
    return chunkSkip(f, h);
  equaSurfaceDef *s = equaSurfaceChunkRead(f, h);
  if (!s)
    return 0;
  char *buf = NULL;
  size_t len = 0;
  FILE *out = open_memstream(&buf, &len);
  if (!equaSurfaceChunkWrite(out, s))
    abort();  // a record read must write
  fclose(out);
  FILE *in = fmemopen(buf, len, "rb");
  chunkHeaderDef again;
  equaSurfaceDef *back = chunkHeaderRead(in, &again, (int64_t)len) ? equaSurfaceChunkRead(in, &again) : NULL;
  fclose(in);
  free(buf);
  if (!back || !sameRecord(s, back))
    abort();  // what was written does not read back
  equaSurfaceFree(back);

  int nx = 0, ny = 0;
  if (equaSurfaceSamples(s, &nx, &ny)) {
    if (nx < 2 || ny < 2 || (int64_t)nx * ny > EQUA_MAX_SAMPLES)
      abort();  // the sizing let a count through
    int error = 0;
    exprEvaluate(s->expression ? s->expression : "", &error, equaSurfaceVariable);
    if (!error && (int64_t)nx * ny <= 4096) {
      obj3dDef *m = equaSurfaceToObj3d(s);
      if (!m || m->nbVertices != nx * ny)
        abort();
      obj3dFree(m);
    }
  }
  equaSurfaceFree(s);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzChunkInput(data, size, readChunk);
}
