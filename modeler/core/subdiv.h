// Catmull-Clark subdivision: one level turns every face of n corners into n
// quads, keeps borders, honours sharp edges (attr[2] == 255), carries texture
// positions over and ends with vertex normals by smoothing group.
#pragma once

#include "obj3d.h"

// One level of subdivision of mesh, as a new mesh laid out as
//   vertices  0 .. V-1          the moved input vertices (whole records copied,
//                               then x, y, z replaced)
//             V .. V+E-1        one edge point per input edge, in edge order
//             V+E .. V+E+F-1    one face point per input face, in face order
//   faces     for each face in order, one quad per corner in corner order
//   edges     per input edge (a, e), (e, b), (e, face point of face0) and,
//             unless it is a border edge, (e, face point of face1); copies of
//             the input edge's record, vertices in that order
// with the bounding spheres and the texture pointer table of the input and
// normals from obj3dSmoothByGroup.  Vertex rule for a vertex of k faces: two
// border edges 3/4 P + 1/8 of their other ends; more than two border edges
// or more than two sharp edges, P stays; two sharp edges 3/4 P + 1/8 of
// their other ends; otherwise (1 - 7/(4k)) P + (face points)/(4k^2) +
// 3 (other ends of its edges)/(2k^2).
//
// The input's edges must be current; when a face side has no edge naming
// that face (stale or missing edges), the mesh is subdivided over a fresh
// edge build instead (sharp marks are then lost).  The input is unchanged but
// for each face's shade (when the mesh has shades), which receives the index
// of its first quad.  NULL when memory runs out or a face names a vertex
// outside the mesh.  Free with obj3dFree.
obj3dDef *obj3dSubdivideCatmullClark(obj3dDef *mesh);
// The faces levels subdivisions of mesh make, counted without making them:
// a quad per corner at the first level, four per quad each further level
// (saturating at INT64_MAX; a level near INT_MAX ends the count at once).
// The mesh's own face count for levels below 1; 0 for NULL.
int64_t obj3dSubdivideFaces(const obj3dDef *mesh, int levels);
