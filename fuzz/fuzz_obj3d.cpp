// Reads the input as a sequence of "object3d" mesh chunks; anything else is
// skipped.  Besides the sanitizers: a mesh that reads has every index inside
// the arrays it names, writing it and reading that back gives a mesh that
// writes the same bytes, the stream stands at the chunk's end, and nothing
// leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "chunk.h"
#include "fuzzkit.h"
#include "meshchunk.h"
#include "zvmem.h"

namespace {

void checkIndices(const obj3dDef *m)
{
  for (int i = 0; i < m->nbFaces; i++) {
    const face3dDef *f = &m->faces[i];
    for (int k = 0; k < f->nbPoints; k++)
      if (f->vertexIndexes[k] < 0 || f->vertexIndexes[k] >= m->nbVertices ||
          (f->normalIndexes && (f->normalIndexes[k] < 0 || f->normalIndexes[k] >= m->nbNormals)))
        abort();
    if (face3dTextureIndex(f) >= m->nbTextures || !face3dMaterial(f))
      abort();
  }
  for (int i = 0; i < m->nbEdges; i++)
    if (m->edges[i].face0 < 0 || m->edges[i].face0 >= m->nbFaces)
      abort();
}

std::string written(const obj3dDef *m, char **names)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  if (!f)
    abort();
  int ok = obj3dChunkWrite(f, m, names);
  fclose(f);
  std::string s(buf, len);
  free(buf);
  return ok ? s : std::string();
}

void freeRead(obj3dDef *m, char **names, listDef **mats)
{
  meshFreePyramids(m);
  obj3dFree(m);
  textureNamesFree(names);
  meshMaterialsFree(mats);
}

int readOne(FILE *f, chunkHeaderDef *h)
{
  if (!chunkIs(h, "object3d"))
    return chunkSkip(f, h);
  obj3dDef *m = obj3dNew();
  char **names = NULL;
  listDef *mats = NULL;
  if (!obj3dChunkRead(f, h, m, &names, &mats)) {
    if (names || mats || m->nbFaces || m->vertices)
      abort();  // a refused mesh comes back empty
    obj3dFree(m);
    return 0;
  }
  checkIndices(m);
  // Names may stop short of the slots: give every slot an entry to write.
  std::vector<char *> all(m->nbTextures + 1, (char *)"");
  for (int i = 0; names && i < m->nbTextures && names[i]; i++)
    all[i] = names[i];
  std::string once = written(m, names ? all.data() : NULL);
  if (!once.empty()) {
    FILE *g = fmemopen((void *)once.data(), once.size(), "rb");
    chunkHeaderDef h2;
    obj3dDef *m2 = obj3dNew();
    char **names2 = NULL;
    listDef *mats2 = NULL;
    if (!chunkHeaderRead(g, &h2, (int64_t)once.size()) || !obj3dChunkRead(g, &h2, m2, &names2, &mats2))
      abort();  // what we wrote must read
    fclose(g);
    std::vector<char *> all2(m2->nbTextures + 1, (char *)"");
    for (int i = 0; names2 && i < m2->nbTextures && names2[i]; i++)
      all2[i] = names2[i];
    if (written(m2, names2 ? all2.data() : NULL) != once)
      abort();
    freeRead(m2, names2, &mats2);
  }
  freeRead(m, names, &mats);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzChunkInput(data, size, [](FILE *f, chunkHeaderDef *h, int64_t) { return readOne(f, h); });
}
