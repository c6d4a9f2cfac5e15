// Helpers shared by the geometry builders' own files; not for other modules.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "chunk.h"
#include "zvmem.h"

// Frees a block that may be absent (the allocator logs every NULL free).
#define geomFree(p)    \
  do {                 \
    if (p)             \
      memFree(p);      \
  } while (0)

// Steps over n payload bytes; 1 when they were there.
static inline int geomSkipBytes(FILE *f, int64_t n)
{
  if (n < 0 || n > INT32_MAX)
    return 0;
  chunkHeaderDef rest = {"", (int)n};
  return n == 0 || chunkSkip(f, &rest);
}

// ---- Mesh building blocks of the generators (objgen.cpp) ----------------------------

struct obj3dDef;
struct face3dDef;

// A mesh of nv zeroed vertices (and as many zeroed normals when asked) and nf
// default faces, nothing else; NULL when memory runs out, nf is not positive
// or a count is past what the arrays can hold.
obj3dDef *geomMeshNew(int64_t nv, int64_t nf, int withNormals);
// Gives the face its n corners (copied from idx); 0 when memory runs out.
int geomSetFace(face3dDef *f, const int *idx, int n);
// Planes, bounding sphere and edges of a freshly built mesh; NULL (the mesh
// freed) when ok is 0, a face has fewer than 3 corners or memory runs out.
obj3dDef *geomMeshFinish(obj3dDef *m, int ok);
// The lathes' last steps: geomMeshFinish, then neighbouring coplanar faces
// whose union is convex joined (walking the edges in order), then smoothing
// by the angle (sections / 2 + 360) / sections.
obj3dDef *geomLatheFinish(obj3dDef *m, int ok, int sections);
