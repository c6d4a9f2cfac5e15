// Reads the input as a LightWave LWOB file.  Besides the sanitizers: a mesh
// that reads has faces of three or more corners inside its vertices, and
// nothing leaks once its materials are freed.
#include <stdint.h>
#include <stdlib.h>

#include "readlwo.h"
#include "xchange.h"
#include "zvmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  int64_t before = memLiveBlocks();
  obj3dDef *m = obj3dNew();
  if (lwoReadMem(data, (int64_t)size, m, NULL))
    for (int i = 0; i < m->nbFaces; i++) {
      if (m->faces[i].nbPoints < 3 || !face3dMaterial(&m->faces[i]))
        abort();
      for (int k = 0; k < m->faces[i].nbPoints; k++)
        if (m->faces[i].vertexIndexes[k] < 0 || m->faces[i].vertexIndexes[k] >= m->nbVertices)
          abort();
    }
  xchFreeMeshMaterials(m);
  obj3dFree(m);
  if (memLiveBlocks() != before)
    abort();
  return 0;
}
