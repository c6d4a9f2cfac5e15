// Reads the input as a DXF file.  Besides the sanitizers: meshes and names
// come in step, every face has 3 or 4 corners inside its mesh and a material,
// and nothing leaks once the materials are freed.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "dxffile.h"
#include "fuzzkit.h"
#include "vrmlfile.h"
#include "xchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzStreamInput(data, size, [](FILE *f, size_t n) {
    listDef *meshes = NULL, *names = NULL;
    importDxfStream(f, (int64_t)n, "fuzz", &meshes, &names, NULL);
    if (listCount(meshes) != listCount(names))
      abort();
    for (listDef *l = meshes; l; l = l->next) {
      const obj3dDef *m = (const obj3dDef *)l->item;
      for (int i = 0; i < m->nbFaces; i++) {
        if (m->faces[i].nbPoints < 3 || m->faces[i].nbPoints > 4 || !face3dMaterial(&m->faces[i]))
          abort();
        for (int k = 0; k < m->faces[i].nbPoints; k++)
          if (m->faces[i].vertexIndexes[k] < 0 || m->faces[i].vertexIndexes[k] >= m->nbVertices)
            abort();
      }
    }
    xchFreeFaceMaterials(meshes);
    importListsFree(&meshes, &names);
  });
}
