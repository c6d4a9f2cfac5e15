// Reads the input as a VRML 1.0 file.  Besides the sanitizers: every mesh
// that comes back has a name, faces of three or more corners and every
// corner inside its points, and nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "fuzzkit.h"
#include "vrmlfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzStreamInput(data, size, [](FILE *f, size_t) {
    listDef *meshes = NULL, *names = NULL;
    importVrmlStream(f, &meshes, &names);
    if (listCount(meshes) != listCount(names))
      abort();
    for (listDef *l = meshes; l; l = l->next) {
      const obj3dDef *m = (const obj3dDef *)l->item;
      for (int i = 0; i < m->nbFaces; i++) {
        if (m->faces[i].nbPoints < 3)
          abort();
        for (int k = 0; k < m->faces[i].nbPoints; k++)
          if (m->faces[i].vertexIndexes[k] < 0 || m->faces[i].vertexIndexes[k] >= m->nbVertices)
            abort();
      }
    }
    importListsFree(&meshes, &names);
  });
}
