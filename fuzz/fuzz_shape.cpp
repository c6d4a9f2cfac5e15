// Reads the input as a run of "shape2d " and "sha2dset" chunks; anything else
// is skipped.  Besides the sanitizers: what was read writes a chunk of its
// stated size that reads back, a refused read leaves the record empty, a
// shape read turns into faces and a slab whose faces name only their own
// vertices, and nothing leaks.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "fuzzkit.h"
#include "shape2d.h"
#include "shapeface.h"
#include "tables.h"

namespace {

// Writes through write(out), checks the length against size + 12 and reads
// the bytes back with read(in, &h).
template <typename Write, typename Read>
void checkRewrite(int size, Write write, Read read)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *out = open_memstream(&buf, &len);
  if (!out)
    return;
  int ok = write(out);
  fclose(out);
  if (!ok || (int64_t)len != (int64_t)size + 12)
    abort();
  FILE *in = fmemopen(buf, len, "rb");
  chunkHeaderDef h;
  if (!in || !chunkHeaderRead(in, &h, (int64_t)len) || !read(in, &h))
    abort();
  fclose(in);
  free(buf);
}

// Faces of whatever shape the file held: every corner a vertex of the mesh.
void checkFaces(const shape2dDef *s)
{
  if (shape2dPointCount(s) > 2000)
    return;  // bridging is quadratic in the points: keep the runs short
  for (int slab = 0; slab < 2; slab++) {
    obj3dDef *m = slab ? shape2dToSlab(s, 3, 1.0f) : shape2dToObj3d(s, 3, 0.0f);
    for (int f = 0; m && f < m->nbFaces; f++)
      for (int k = 0; k < m->faces[f].nbPoints; k++)
        if (m->faces[f].vertexIndexes[k] < 0 || m->faces[f].vertexIndexes[k] >= m->nbVertices)
          abort();
    obj3dFree(m);
  }
}

int readChunk(FILE *f, chunkHeaderDef *h)
{
  if (chunkIs(h, "shape2d ")) {
    shape2dDef *s = shape2dNew(), *again = shape2dNew();
    int ok = shape2dChunkRead(f, h, s) != NULL;
    if (!ok && (s->count || s->curves))
      abort();
    if (ok) {
      checkRewrite(shape2dChunkSize(s), [&](FILE *out) { return shape2dChunkWrite(out, s); },
                   [&](FILE *in, chunkHeaderDef *hh) { return shape2dChunkRead(in, hh, again) != NULL; });
      checkFaces(s);
    }
    shape2dFree(s);
    shape2dFree(again);
    return ok;
  }
  if (chunkIs(h, "sha2dset")) {
    shapeSetDef *set = shapeSetNew(), *again = shapeSetNew();
    int ok = shapeSetChunkRead(f, h, set);
    if (!ok && (set->count || set->shapes))
      abort();
    if (ok)
      checkRewrite(shapeSetChunkSize(set), [&](FILE *out) { return shapeSetChunkWrite(out, set); },
                   [&](FILE *in, chunkHeaderDef *hh) { return shapeSetChunkRead(in, hh, again); });
    shapeSetFree(set);
    shapeSetFree(again);
    return ok;
  }
  return chunkSkip(f, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  trigInit();
  return fuzzChunkInput(data, size, [](FILE *f, chunkHeaderDef *h, int64_t) { return readChunk(f, h); });
}
