// Planes: a unit normal and a distance.  p lies on the plane when
// normal . p = D and on its positive side when normal . p - D > 0.  Every
// face carries its plane in the same form (norm, D).
#pragma once

#include "list.h"
#include "obj3d.h"
#include "vec3d.h"

struct plane3dDef {
  point3dDef normal;  // unit normal in x, y, z; the other fields are working values
  float D;
};

// The plane through three points, normal (p1 - p0) x (p2 - p0): points that run
// counter-clockwise seen from the positive side give that side.  1 when built;
// 0 when the cross product is shorter than 0.001 (repeated or collinear
// points, or non-finite input): the normal's x, y, z and D are then 0, so no
// point lies above the plane.
int plane3dFromPoints(const vec3dDef *p0, const vec3dDef *p1, const vec3dDef *p2, plane3dDef *plane);

// The plane a face carries (its norm and D), working values zero.
inline plane3dDef face3dPlane(const face3dDef *face)
{
  plane3dDef plane = {};
  plane.normal.x = face->norm.x, plane.normal.y = face->norm.y, plane.normal.z = face->norm.z;
  plane.D = face->D;
  return plane;
}

// Indices of the vertices strictly above the plane, as list items
// (intptr_t)index, highest index first; NULL when there are none.  Free with
// listFree.
listDef *obj3dVerticesAbovePlane(const obj3dDef *mesh, const plane3dDef *plane);
// The vertices above every plane of the list (items plane3dDef *), in the
// same order as obj3dVerticesAbovePlane; NULL for no planes or no vertex.
listDef *obj3dVerticesAbovePlanes(const obj3dDef *mesh, listDef *planes);

// For each of the count points: eye.x = p . a and eye.y = p . b, with a the
// normalised perpendicular of normal and b = normal x a normalised.
void point3dProjectOnPlaneFrame(int count, point3dDef *points, const vec3dDef *normal);
