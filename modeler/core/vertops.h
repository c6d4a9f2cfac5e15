// Operations on single vertices: inserting a vertex on an edge, merging two
// vertices, collapsing an edge, deleting a vertex, merging the ends of short
// edges, fanning the faces around a vertex, and the lookups between vertices
// and normals.  Vertex indices outside the mesh make them do nothing (or
// return 0 / -1).
#pragma once

#include "obj3d.h"

// Appends the vertex (1 - s) a + s b, s = t clamped to 0 .. 1, and splices it
// into every face that has a and b as neighbours, with an interpolated normal
// (one, appended, not normalised) and texture positions (truncated).  The
// first edge joining a and b is split in two.
void obj3dInsertVertexOnEdge(obj3dDef *mesh, int a, int b, float t);
// Merges a into b along their edge when one joins them; otherwise b into a
// (a face holding both then holds a twice) and the edges are rebuilt.
// Nothing without an edge list.
void obj3dMergeVertices(obj3dDef *mesh, int a, int b);
// Merges vertex a into b along their edge: the faces around a are fanned
// from a, the faces that held the edge go, a is removed and the edges are
// rebuilt.  1 when done; 0 without edges or when no edge joins them (the fan
// then stays).
int obj3dCollapseEdge(obj3dDef *mesh, int a, int b);
// Removes vertex v: an inner point of a chain (two edges) leaves the faces
// around it; any other vertex is collapsed into its nearest neighbour, or
// just removed when no face uses it.  1 when removed; 0 without edges.
int obj3dDeleteVertex(obj3dDef *mesh, int v);
// Deletes an end of every edge shorter than distance (the end used by fewer
// faces, the second on a tie) until no edge is shorter; edges made by a
// deletion are looked at too.  The edges are rebuilt when anything changed.
// 1 when the mesh changed; 0 when no edge was that short (or without edges,
// or when memory ran out), the mesh as it was.
int obj3dMergeShortEdges(obj3dDef *mesh, float distance);
// Turns every face of more than 3 corners that uses v into a fan of
// triangles from v.
void obj3dFanAroundVertex(obj3dDef *mesh, int v);
// The normal index at the first corner of vertex in the first face with
// normal indices that uses it; -1 when none does.
int obj3dVertexNormalIndex(const obj3dDef *mesh, int vertex);
// A new array, one entry per normal: the vertex the normal is paired with (0
// when none; later faces win).  Normal indices out of range are clamped in
// the faces first.  NULL without normals.  Free with memFree.
int *obj3dNormalVertexMap(obj3dDef *mesh);
