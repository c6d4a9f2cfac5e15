// Reads the input as an MD2 file (no skin is looked for).  Besides the
// sanitizers: a mesh that reads has every face index inside its vertices, and
// nothing leaks.
#include <stdint.h>
#include <stdlib.h>

#include "meshchunk.h"
#include "readmd2.h"
#include "zvmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  int64_t before = memLiveBlocks();
  obj3dDef *m = md2ReadMem(data, (int64_t)size, NULL);
  if (m) {
    for (int i = 0; i < m->nbFaces; i++)
      for (int k = 0; k < 3; k++)
        if (m->faces[i].vertexIndexes[k] < 0 || m->faces[i].vertexIndexes[k] >= m->nbVertices)
          abort();
    meshFreePyramids(m);
    obj3dFree(m);
  }
  if (memLiveBlocks() != before)
    abort();
  return 0;
}
