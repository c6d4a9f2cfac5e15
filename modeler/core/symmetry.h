// Two whole-mesh tools: a mesh joined to its mirror image across a plane,
// and the smoothing subdivision that puts every vertex on quadratic curves
// through the neighbouring face centres.
#pragma once

#include "obj3d.h"
#include "plane.h"

// (1 - t)^2 p0 + 2t(1 - t) p1 + t^2 p2, in a vector owned by this function
// that the next call overwrites.
const vec3dDef *vec3dQuadratic(const vec3dDef *p0, const vec3dDef *p1, const vec3dDef *p2, float t);

// A new mesh of mesh and its mirror image across plane (unit normal N,
// points p with N . p = D).  Vertices within tolerance of
// the plane are shared, the others mirrored after all the copies; a face
// whose corners all lie on the plane is dropped, every other face gives its
// copy and then its mirror (corners reversed, so the mirror faces the
// mirrored way; normal indices shifted past the copied normals, which are
// followed by their mirrored, normalised images).  Planes, bounding sphere
// and edges are made: from the input's edges when it has them (an edge
// whose ends both lie on the plane names the first and the last of the
// faces that hold it), else by a fresh build.  The texture table is shared.
// Working marks: the input's vertices' eye z (1 on the plane, else 0; when
// the mesh has eye positions) and faces' shades (1 kept, else 0; when the
// mesh has shades) are overwritten.
// NULL when memory runs out or a face names a vertex outside the mesh.  Free
// with obj3dFree.
obj3dDef *obj3dSymmetrize(obj3dDef *mesh, const plane3dDef *plane, float tolerance);

// Subdivides mesh in place: vertex points at 0 .. V-1, edge points at
// V .. V+E-1, face points at V+E .. V+E+F-1, and for each face in order one
// quad per corner (corner, next side's edge point, face point, previous
// side's edge point), flat, untextured, without normal indices (the normals
// stay).  A vertex point is the mean of the quadratic curves from one face
// point through the vertex to another, over every ordered pair of distinct
// faces of the vertex; a vertex of fewer than two distinct faces stays.  An
// edge point lies on the curve from face0's point through the edge's
// midpoint to face1's point.  Ends with planes, bounding sphere and a fresh
// edge list.  Returns 1; 0 with the mesh unchanged when a face side has no
// edge in the edge array, a face names a vertex outside the mesh, or memory
// runs out.
int obj3dSubdivideSmooth(obj3dDef *mesh);
