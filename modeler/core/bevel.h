// Vertex and edge bevels: a corner or an edge of a mesh is cut off by a new
// face whose corners slide along the edges that met there.  Both operations
// change the mesh at once, with the new corners half way, and return a
// doubleEdgesDef whose entry i belongs to ring entry i; the tool then sets
// the dragged distance (percent / 100) with doubleEdgesSetDistance.  The
// caller records the undo step first and recomputes planes and geometry
// afterwards.
//
// The rewritten faces and the new face own corner arrays as long as their
// corner lists: a new corner takes the normal index of the corner it
// replaces and its texture position moved along the face's side by the
// corner's share of the way.
#pragma once

#include "dbledge.h"
#include "list.h"
#include "obj3d.h"

// Replaces vertex v by a face through the midpoints of the edges that met
// at it (the new face follows the face of the highest index that used v),
// then removes v from the vertex array.  Entry i slides from v (distance 0)
// to its neighbour ring[i] (distance 1); the record's distance is 0.  NULL,
// the mesh unchanged, for no mesh, a vertex outside the mesh, one used by
// fewer than two faces, or a ring of neighbours that cannot be put in order.
doubleEdgesDef *obj3dBevelVertex(obj3dDef *mesh, int v);
// Replaces the edge a-b by a face whose corners lie on the edges that leave
// its two ends (the new face follows the lowest-index face around the edge),
// then removes a and b.  Entry i slides from its end of the edge (distance 0)
// to the plane, perpendicular to the mean normal of the edge's faces,
// through the neighbour nearest the edge (distance 1).  The mesh must have
// its edges.  NULL, the mesh unchanged, for no mesh, ends outside the mesh,
// no edge a-b, a walk that cannot go around both ends (a border edge), or a
// face around the edge that the walk does not fit.
doubleEdgesDef *obj3dBevelEdge(obj3dDef *mesh, int a, int b);
// Puts the k distinct neighbours in ring in order around v, following the
// faces of the list (items (intptr_t)face index) from corner before v to
// corner after v, trying each start from depth on.  1 when done; 0 when no
// start works (ring then rotated back as it was).
int bevelRingOrder(const obj3dDef *mesh, int k, int *ring, listDef *faces, int v, int depth);
// Removes vertex v from the vertex array: later vertices move down one place
// and every index above v in the faces and the edges goes down by one.
// Vertex normals and faces that still use v are not touched.
void obj3dDropVertex(obj3dDef *mesh, int v);
// Compares the face indices two list items carry: 1, 0 or -1 as x is
// greater than, equal to or less than y.  With listSort it orders a list of
// face indices from the highest to the lowest.
int faceIndexCompare(void *x, void *y);
