// Tests on single faces (coplanarity, convexity, planarity, whether a
// diagonal lies inside) and the splits of a face: along a diagonal, into
// convex parts, into a fan of triangles, with the mesh-level entries that
// apply them, and a face as a 2D polygon in its own plane.
//
// A point lies on a face's plane when |norm . p - D| <= 1/256.  Faces are
// projected to 2D by dropping the coordinate of the largest component of
// their plane normal (z first, then y, then x on ties).  Faces passed in
// must have their corner indices inside the vertex array.
#pragma once

#include "obj3d.h"
#include "poly2d.h"

// A diagonal candidate of the convex split: a corner position and its key.
struct diagonalCandidateDef {
  int position;
  float key;
};
// NULL when memory runs out.  Free with diagonalCandidateFree.
diagonalCandidateDef *diagonalCandidateNew(int position, float key);
// Order of increasing keys in listAddSorted's sense: negative when a's key is
// larger than b's, so a new candidate goes after those of an equal key.
int diagonalCandidateCompare(void *a, void *b);
void diagonalCandidateFree(diagonalCandidateDef *c);

// 1 when every point of a lies on b's plane and every point of b on a's.
int face3dCoplanar(const face3dDef *a, const face3dDef *b, const vertex3dDef *vertices);
// 1 when no two successive corner vectors (v(k) - v(k+1)) x (v(k+1) - v(k+2)),
// k = 0 .. count - 2, point against each other; collinear corners pass.
int face3dIsConvex(int count, const int *vertexIndexes, const vertex3dDef *vertices);
// The diagonal between vertices a and b of face: -1 when face or vertices is
// missing or an end lies off the plane, 0 when it is a side or touches or
// crosses a side, 1 when it lies inside the face, 2 when outside.
int face3dDiagonalInside(const face3dDef *face, const vertex3dDef *vertices, int a, int b);
// *out = two new faces (copies of face's record): corners 0 .. lo and
// hi .. n-1, then lo .. hi, lo and hi being the smaller and larger of the
// positions i and j.  Returns 2; 0 with *out NULL when memory runs out.
// Free the array with memFree after taking or releasing its faces.
int face3dSplitDiagonal(face3dDef *face, int i, int j, face3dDef **out);
// Splits a face of more than 3 corners at reflex corners, recursively, into
// *out (new array, records owning their corners).  Returns the number of
// parts; 0 with *out NULL when the face is convex, a triangle, or has no
// usable diagonal.
int face3dConvexParts(face3dDef *face, const vertex3dDef *vertices, face3dDef **out);
// *out = nbPoints - 2 triangles (centre, r, r + 1) around the corner of
// vertex (when it is 0 or more and the face holds it), else around the first
// corner of the longest pair; allocations accounted to file and line.
// Returns nbPoints - 2; 0 with *out NULL for fewer than 3 corners or when
// memory runs out.
int face3dFan(const vertex3dDef *vertices, face3dDef *face, int vertex, face3dDef **out,
              const char *file = __builtin_FILE(), int line = __builtin_LINE());

// Replaces face index by its convex parts; the number of faces added.
int obj3dFaceToConvex(obj3dDef *mesh, int index);
// A new mesh with every face split into convex parts (faces in the order of
// the faces they came from); NULL for no mesh or when memory runs out.
obj3dDef *obj3dConvexCopy(const obj3dDef *mesh);
// Replaces a face of 4 or more corners that does not lie in its plane by a
// fan from its longest pair; the number of faces added (0 when planar).
int obj3dSplitNonPlanarFace(obj3dDef *mesh, int index);
// 1 when the face lies in its plane (always for fewer than 2 or exactly 3
// corners, and for no mesh or an index outside the faces), else 0.
int obj3dFaceIsPlanar(const obj3dDef *mesh, int index);
// The face in its plane's frame, scaled into the unit square with its lower
// left corner at the origin.  A face whose points coincide gives all points (0, 0).
// NULL for no mesh, an index outside the faces or no memory.
poly2dDef *obj3dFaceToPoly2d(obj3dDef *mesh, int index);
