// Helpers shared by the mesh core's own files; not for other modules.
#pragma once

#include <stdint.h>

#include "intutil.h"
#include "zvmem.h"

struct obj3dDef;
struct face3dDef;
struct segmentDef;
struct decimaEdgeDef;
struct decimaVertDef;
struct memPoolDef;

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

// A block for a large array that is written through once and then read all
// over (the decimation structure's): from 1 MB on it gets room to start on a
// 2 MB boundary, so that every 2 MB page of its first hugeBytes (the whole
// array by default) is one of the block's whole pages, which memAlloc asks
// for as huge pages.  Only a last part that fills three quarters of a page
// or more takes a whole one; a shorter last part, and what lies past
// hugeBytes, is mapped 4 KB at a time: a huge page there would make a part
// used for a few bytes, or never, cost 2 MB.
// Returns the array and sets *block to what memFree takes (the same pointer
// below 1 MB); NULL, with *block NULL, for size <= 0 or when memory runs out.
inline void *coreHugeAlloc(int64_t size, void **block, int64_t hugeBytes = INT64_MAX,
                           const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
  const int64_t huge = (int64_t)2 << 20;
  if (size < huge / 2)
    return *block = memAlloc(size, file, line);
  int64_t bytes = ((size + huge - 1) & ~(huge - 1)) + huge;
  *block = memAlloc(bytes, file, line);
  if (!*block)
    return NULL;
  char *array = (char *)(((uintptr_t)*block + (uintptr_t)huge - 1) & ~(uintptr_t)(huge - 1));
  int64_t keep = hugeBytes < size ? hugeBytes : size;
  // A last part that fills most of a page takes a whole one.
  if (keep % huge >= huge / 4 * 3)
    keep = (keep + huge - 1) & ~(huge - 1);
  char *small = array + (keep & ~(huge - 1));
  memAdviseSmallPages(small, (char *)*block + bytes - small);
  return array;
}

// obj3dCopy without faces and edges: a new mesh with obj's vertices, normals,
// saved positions, texture list and bounding spheres; NULL when memory runs
// out.
obj3dDef *obj3dCopyBare(const obj3dDef *obj);
// What obj3dNormalizeFacePlanes does to one face of obj.
void face3dNormalizePlane(const obj3dDef *obj, face3dDef *face);

// The edge builder's order (edges.cpp): by bucket, (vertex0 + vertex1) mod
// the bucket count, edgeBucketCount(nbFaces) for a mesh's edges; in a
// bucket the newest pair first.  edgeBucketOf gives the bucket, non-negative,
// without a division per edge when the sum fits in 32 bits (the remainder by
// multiplication, exact there).
struct edgeBucketerDef {
  uint64_t nbBuckets;
  uint64_t magic;  // 2^64 / nbBuckets rounded up
};

inline int edgeBucketCount(int nbFaces)
{
  return nbFaces / 5 + 1;
}

inline edgeBucketerDef edgeBucketerOf(int nbBuckets)
{
  edgeBucketerDef b = {(uint64_t)nbBuckets, ~(uint64_t)0 / (uint64_t)nbBuckets + 1};
  return b;
}

inline int edgeBucketOf(const edgeBucketerDef *b, int low, int high)
{
  int64_t s = (int64_t)low + high;
  if (s >= 0 && s <= 0xffffffffLL) {
    uint64_t frac = b->magic * (uint64_t)s;
    return (int)(((unsigned __int128)frac * b->nbBuckets) >> 64);
  }
  s %= (int64_t)b->nbBuckets;
  return (int)(s < 0 ? s + (int64_t)b->nbBuckets : s);
}

// The flag bytes the edge builder gives an edge (1, 215, 0, 0).
void segmentBuiltAttr(segmentDef *edge);
// The edges obj3dBuildEdges would build for mesh's faces (the same pairs in
// the same order), as decimaEdgeDef records: ends, indices of the first and
// last face; *count of them in a new array of *count + 1 records
// made by coreHugeAlloc (*block the block to free).
// The working records (20 bytes per edge, in chunks of 64k) are kept in room
// (roomBytes, contents lost) as far as they fit.  Each vertex's runs are
// counted in verts (one per vertex of mesh): faces.size gains one per corner,
// edges.size one per edge.  NULL when there are none or memory runs out.
decimaEdgeDef *decimaEdgesOf(const obj3dDef *mesh, void *room, int64_t roomBytes, decimaVertDef *verts,
                             int *count, void **block);

// Room in a pool of corner lists for the fan triangles face s is cut into:
// blocks and bytes added to *blocks and *bytes.
void face3dFanRoom(const face3dDef *s, int64_t *blocks, int64_t *bytes);
// d becomes fan triangle (0, l, l + 1) of face s as the triangulation makes
// it: a copy of s's record with its own corner lists from pool (a texture
// index without positions cleared), its plane as s's.  0 when memory runs out
// (d then holds the lists made, for face3dRelease).
int face3dFanPiece(const face3dDef *s, int l, memPoolDef *pool, face3dDef *d);
