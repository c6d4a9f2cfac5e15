// Reads the input as a Half-Life MDL file (not added to any document).
// Besides the sanitizers: meshes, names and skeletons come in step, every
// face index lies inside its mesh and texture table, every skeleton's
// weights name its own mesh's vertices, and nothing leaks.
#include <stdint.h>
#include <stdlib.h>

#include "readmdl.h"
#include "skeleton.h"
#include "zvmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  int64_t before = memLiveBlocks();
  listDef *meshes, *names, *skeletons;
  if (mdlReadMem(data, (int64_t)size, &meshes, &names, &skeletons)) {
    if (listCount(meshes) != listCount(names) || listCount(meshes) != listCount(skeletons))
      abort();
    for (listDef *l = meshes, *s = skeletons; l; l = l->next, s = s->next) {
      const obj3dDef *m = (const obj3dDef *)l->item;
      if (!boneTreeIndicesValid((const boneDef *)s->item, m->nbVertices))
        abort();
      for (int i = 0; i < m->nbFaces; i++) {
        const face3dDef *f = &m->faces[i];
        if (face3dTextureIndex(f) >= m->nbTextures)
          abort();
        for (int k = 0; k < 3; k++)
          if (f->vertexIndexes[k] < 0 || f->vertexIndexes[k] >= m->nbVertices ||
              (f->normalIndexes && f->normalIndexes[k] >= m->nbNormals))
            abort();
      }
    }
    mdlListsFree(&meshes, &names, &skeletons);
  }
  if (memLiveBlocks() != before)
    abort();
  return 0;
}
