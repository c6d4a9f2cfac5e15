// Helpers shared by the mesh core's own files; not for other modules.
#pragma once

#include <stdint.h>

#include "intutil.h"
#include "zvmem.h"

struct obj3dDef;
struct face3dDef;

// Frees a block that may be absent (the allocator logs every NULL free).
#define coreFree(p)    \
  do {                 \
    if (p)             \
      memFree(p);      \
  } while (0)

// Asks for the element about 4 KB past a[i] of an array of n walked in order:
// records as large as faces then come from memory before they are read.
template <typename T>
inline void corePrefetchAhead(const T *a, int64_t i, int64_t n)
{
  const int64_t ahead = 4096 / (int64_t)sizeof(T) + 1;
  if (i + ahead < n)
    __builtin_prefetch(&a[i + ahead]);
}

// obj3dCopy without faces and edges: a new mesh with obj's vertices, normals,
// saved positions, texture list and bounding spheres; NULL when memory runs
// out.
obj3dDef *obj3dCopyBare(const obj3dDef *obj);
// What obj3dNormalizeFacePlanes does to one face of obj.
void face3dNormalizePlane(const obj3dDef *obj, face3dDef *face);
