// Helpers shared by the subdivision modules (subdiv, symmetry); not for
// other modules.
#pragma once

#include "obj3d.h"

// For every vertex v, a run of indices items[first[v] .. first[v + 1]) in
// the order a front-inserted list would hold them (the last added first).
struct vertexRingDef {
  int *first;  // nbVertices + 1 entries
  int *items;
};

// The faces of every vertex, one entry per corner that holds it, faces added
// in face order.  Every corner must name a vertex in range.  0 when memory
// runs out (ring empty).
int vertexRingFaces(const obj3dDef *obj, vertexRingDef *ring);
void vertexRingFree(vertexRingDef *ring);

// 1 when every corner of every face names a vertex in range.
int subdivCornersValid(const obj3dDef *obj);
// Index of face f in obj's face array, -1 when f does not point at one.
int subdivFaceIndex(const obj3dDef *obj, const face3dDef *f);
// The mean of the face's corners; (0, 0, 0) for a face without corners.
void subdivFacePoint(const obj3dDef *obj, const face3dDef *face, vec3dDef *out);
