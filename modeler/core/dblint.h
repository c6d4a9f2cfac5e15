// Helpers shared by the modules that hand back a doubleEdgesDef (dbledge,
// facediv, bevel) and the other whole-mesh edits (faceorient, planecut); not
// for other modules.
#pragma once

#include <vector>

#include "obj3d.h"

// Index of a face record of the mesh's face array; -1 for NULL or a record
// outside it.
int dblFaceIndex(const obj3dDef *mesh, const face3dDef *face);
// Index of an edge record of the mesh's edge array; -1 for NULL or a record
// outside it.
int dblEdgeIndex(const obj3dDef *mesh, const segmentDef *edge);
// Appends the records of add (taken over by value with their corner arrays)
// after the mesh's faces, computes their planes, and builds the edge list
// again from all faces.  0 when memory runs out: the mesh is unchanged and
// the records of add are released.
int dblAppendFaces(obj3dDef *mesh, std::vector<face3dDef> &add);
// A new face with the record of src (or a default face when src is NULL) and
// n corners: its own vertex index array, normal indices when src has them,
// texture positions while src is textured, all for the caller to fill.  A
// texture index without positions is cleared on src first.  0 when memory
// runs out (dst then owns nothing).
int dblFaceShaped(face3dDef *dst, face3dDef *src, int n);
// The per-corner values a new corner of face takes when it lies on the way
// from the face's corner of vertex from towards its corner of vertex to, at
// ratio s: the normal index of from's corner, and its texture position moved
// by s towards to's (truncated towards zero; not moved when the face does not
// hold to).  When the face does not hold from, the corner of alt is used
// instead, and the first corner when it holds neither.
void dblCornerValues(const face3dDef *face, int from, int to, int alt, float s, int *normal, int pair[2]);
// Corner k of dst is a new point: vertex, normal index, texture pair (those
// dst has).
void dblNewCorner(face3dDef *dst, int k, int vertex, int normal, const int pair[2]);
// Releases the corner arrays of every face of the vector.
void dblReleaseAll(std::vector<face3dDef> &faces);
// Corner k of dst takes corner j of src: vertex, normal index and texture
// position (those dst has).
void dblCopyCorner(face3dDef *dst, int k, const face3dDef *src, int j);
// Writes corner k of dst from the values of dblCornerValues on src.
void dblSetCorner(face3dDef *dst, int k, int vertex, const face3dDef *src, int from, int to, int alt, float s);
