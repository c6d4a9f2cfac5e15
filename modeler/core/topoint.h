// Helpers shared by the topology modules (facerepl, vertops, polysplit,
// triangul); not for other modules.
#pragma once

#include <assert.h>
#include <stdint.h>

#include "facerepl.h"
#include "obj3d.h"

// A point lies on a face's plane when |norm . p - D| is at most this.
const float TOPO_PLANE_TOL = 1.0f / 256.0f;

// 1 when the face carries texture positions (a colour map set: its block
// holds the positions).
inline int topoTextured(const face3dDef *face) { return face3dTexturePos(face) != NULL; }

// Corner k of src's lists at position pos[k] into vi, ni and tp (those not
// NULL), for k from 0 to n - 1.
inline void topoCornersCopy(const face3dDef *src, const int *pos, int n, int *vi, int *ni, int (*tp)[2])
{
  for (int k = 0; k < n; k++) {
    assert(pos[k] >= 0 && pos[k] < src->nbPoints && "corner positions lie inside the source face");
    vi[k] = src->vertexIndexes[pos[k]];
    if (ni)
      ni[k] = src->normalIndexes[pos[k]];
    if (tp) {
      tp[k][0] = face3dTexturePos(src)[pos[k]][0];
      tp[k][1] = face3dTexturePos(src)[pos[k]][1];
    }
  }
}

// dst becomes a copy of src's whole record with its own corner arrays holding
// src's corners at positions pos[0..n-1], normal indices and texture
// positions with them when src has them, and a texture group of its own.  0 when n < 1 or memory runs out: dst then owns no
// array and has no corners.
int topoFaceFromCorners(face3dDef *dst, face3dDef *src, const int *pos, int n, const char *file, int line);
// New corner arrays of n entries: vertex indices, normal indices when
// withNormals, and a texture group (face3dTexNew) holding maps' maps, its
// colour map and n texel entries only when textured; *tp the texels or NULL.
// 0 when memory runs out (nothing kept).
int topoCornerArraysNew(int n, int withNormals, const face3dDef *maps, int textured, int **vi, int **ni,
                        face3dTexDef **tb, int (**tp)[2], const char *file, int line);
// Opens count corners before position at (0 .. nbPoints) in every corner
// array of face; the opened entries are left for the caller to write.  0 when
// memory runs out (face unchanged).
int topoCornersInsert(face3dDef *face, int at, int count);
// Removes the corner at position at from every corner array of face.
void topoCornerRemove(face3dDef *face, int at);
// First position of vertex v in face, -1 when the face does not hold it.
int topoCornerOf(const face3dDef *face, int v);

// A point record at (1 - s) a + s b, its other fields 0.
void topoLerpPoint(const vertex3dDef *a, const vertex3dDef *b, float s, vertex3dDef *out);
// A key of the unordered vertex pair (a, b): the lower index in the high word.
uint64_t topoPairKey(int a, int b);

// Appends n records to an array of *count records (a new array of the new
// size, the old one copied and freed).  0 when memory runs out (unchanged).
int topoAppendPoints(vertex3dDef **array, int *count, const vertex3dDef *add, int n);
// Removes every vertex whose keep entry is 0.  A vertex index v in faces and
// edges becomes v minus the number of removed vertices below v: what removing
// them one at a time, each time decreasing the indices above, gives.  0 when
// memory runs out (unchanged).
int topoRemoveVertices(obj3dDef *obj, const uint8_t *keep);
// Frees the edge array and builds it again from the faces.
void topoRebuildEdges(obj3dDef *obj);
// The first edge joining a and b in either order, -1 when none does.
int topoFindEdge(const obj3dDef *obj, int a, int b);

// ---- Debug checks -----------------------------------------------------------------
//
// Debug builds: a public topology operation opens a topoCheckDef on its mesh.
// When the mesh is sound on entry (obj3dValidate) it must be sound again when
// the operation returns, else an assert names the operation and the fault
// (its edge list is compared with a fresh build only when it had one on entry).
// Only the outermost operation checks (the ones it calls may pass through
// half-made states), and only meshes of at most TOPO_CHECK_MAX_FACES faces:
// the validator rebuilds the edge list, so a check on a million-face mesh
// would cost more than the operation.  No check runs while the allocator's
// failure switch is armed (the validator allocates too).  Release builds
// (NDEBUG) check nothing.
const int TOPO_CHECK_MAX_FACES = 2000;

struct topoCheckDef {
#ifndef NDEBUG
  topoCheckDef(const obj3dDef *mesh, const char *op);
  ~topoCheckDef();
  const obj3dDef *mesh;
  const char *op;
  int active;        // 1 when the mesh was checked sound on entry
  int edgesOnEntry;  // 1 when it had an edge list then
#else
  topoCheckDef(const obj3dDef *, const char *) {}
#endif
  topoCheckDef(const topoCheckDef &) = delete;
  topoCheckDef &operator=(const topoCheckDef &) = delete;
};

// Face replacement sessions (faceEditBegin ... faceEditEnd): facerepl.h.
