// Reads the input as a .raw triangle file.  Besides the sanitizers: every
// face is a triangle of existing vertices, and nothing leaks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "fuzzkit.h"
#include "obj3do.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzStreamInput(data, size, [](FILE *f, size_t n) {
    obj3dDef *m = obj3dNew();
    if (rawRead(f, (long)n, m, NULL))
      for (int i = 0; i < m->nbFaces; i++)
        for (int k = 0; k < 3; k++)
          if (m->faces[i].nbPoints != 3 || m->faces[i].vertexIndexes[k] < 0 ||
              m->faces[i].vertexIndexes[k] >= m->nbVertices)
            abort();
    obj3dFree(m);
  });
}
