// Reads the input as a .3do object file, current or older.  Besides the
// sanitizers: a mesh that reads has every index inside the arrays it names, a
// refused file leaves the mesh empty, and nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "fuzzkit.h"
#include "meshchunk.h"
#include "obj3do.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzStreamInput(data, size, [](FILE *f, size_t) {
    obj3dDef *m = obj3dNew();
    listDef *mats = NULL;
    int ok = obj3doRead(f, m, &mats);
    if (!ok && (m->nbFaces || m->vertices || m->edges || mats))
      abort();
    for (int i = 0; ok && i < m->nbFaces; i++) {
      const face3dDef *fc = &m->faces[i];
      for (int k = 0; k < fc->nbPoints; k++)
        if (fc->vertexIndexes[k] < 0 || fc->vertexIndexes[k] >= m->nbVertices ||
            (fc->normalIndexes && (fc->normalIndexes[k] < 0 || fc->normalIndexes[k] >= m->nbNormals)))
          abort();
      if (face3dTextureIndex(fc) >= m->nbTextures)
        abort();
    }
    meshFreePyramids(m);
    obj3dFree(m);
    meshMaterialsFree(&mats);
  });
}
