// Reads the input as a 3DS file (no maps are looked for).  Besides the
// sanitizers: meshes and names come in step, every face index lies inside
// its mesh and texture table, and nothing leaks.
#include <stdint.h>
#include <stdlib.h>

#include "meshchunk.h"
#include "read3ds.h"
#include "vrmlfile.h"
#include "xchange.h"
#include "zvmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  int64_t before = memLiveBlocks();
  listDef *meshes = NULL, *names = NULL;
  import3dsMem(data, (int64_t)size, NULL, 0, &meshes, &names);
  if (listCount(meshes) != listCount(names))
    abort();
  for (listDef *l = meshes; l; l = l->next) {
    obj3dDef *m = (obj3dDef *)l->item;
    for (int i = 0; i < m->nbFaces; i++) {
      const face3dDef *f = &m->faces[i];
      if (face3dTextureIndex(f) >= m->nbTextures)
        abort();
      for (int k = 0; k < f->nbPoints; k++)
        if (f->vertexIndexes[k] < 0 || f->vertexIndexes[k] >= m->nbVertices)
          abort();
    }
    meshFreePyramids(m);
  }
  xchFreeFaceMaterials(meshes);
  importListsFree(&meshes, &names);
  if (memLiveBlocks() != before)
    abort();
  return 0;
}
