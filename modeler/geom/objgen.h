// Object generators: the meshes of the primitive objects (box, cylinder,
// sphere, grid, pyramid, cone, lathe, torus), a one-face mesh from a 2D
// polygon, and placing a mesh by turning one direction onto another.
//
// Every generator returns a new mesh the caller frees with obj3dFree, with
// face planes, one bounding sphere and the edge array built (the one-face
// mesh excepted).  Faces wind counter-clockwise seen from outside, so the
// Newell normals point out.  Flat faces keep "default.flat" and
// draw3dFaceFlat; smooth faces get one normal per vertex (normal index =
// vertex index), "default.smooth" and draw3dFacePhong.  Angles step in whole
// degrees by integer division (i 360 / n) through the degree tables, so equal
// parameters always give the same mesh.  NULL only when memory runs out (and
// for shapes without a usable curve).
#pragma once

#include "obj3d.h"
#include "poly2d.h"
#include "shape2d.h"

// The largest counts the generators take; past them they make nothing.
enum {
  OBJGEN_BOX_MAX_DIVISIONS = 4096,  // per side of a box
  OBJGEN_MAX_SIDES = 1 << 16,       // rings and sides of a cylinder or sphere
  OBJGEN_GRID_MAX_POINTS = 1 << 15  // points per side of a grid
};

// A box of that size centred on the origin, nx, ny, nz divisions per side
// (each at least 1), all quads: (2 nz - 2)(nx + ny) + 2 (nx + 1)(ny + 1)
// vertices, 2 (nx ny + nx nz + ny nz) faces.
obj3dDef *obj3dNewBox(const vec3dDef *size, int nx, int ny, int nz);
// Cylinder about z from +height/2 (ring 0) down to -height/2: rings bands
// (at least 1) of sides smooth quads (at least 3), flat caps when asked.
obj3dDef *obj3dNewCylinder(float radius, float height, int rings, int sides, int topCap, int bottomCap);
// Sphere of sides x rings smooth faces (each at least 3): pole fans and quad
// bands, vertex 0 the north pole, the last the south pole.
obj3dDef *obj3dNewSphere(float radius, int sides, int rings);
// Flat grid of nx x ny points (each at least 2) in z = 0 facing +z, vertex
// j ny + k; two-sided grids repeat every cell reversed.
obj3dDef *obj3dNewGrid(float sizeX, float sizeY, int nx, int ny, int twoSided);
// Triangles from every flattened point of the shape to the apex (0, 0, height),
// then the flat base faces.  NULL when the shape gives no base face.
obj3dDef *obj3dNewPyramid(const shape2dDef *shape, float height, int steps);
// Pyramid over a circle of that radius (steps per quarter, at least 1); an
// open cone has no base face.
obj3dDef *obj3dNewCone(float radius, float height, int steps, int closed);
// Surface of revolution about z of the shape's first curve flattened with
// steps (at least 1), in sections (at least 3) sections; coplanar
// neighbouring faces whose union is convex are joined, then smoothed.  NULL
// when the curve gives fewer than three points.
obj3dDef *obj3dNewLathe(const shape2dDef *shape, int sections, int steps);
// Lathe of a circle of the section radius centred at (radius, 0); NULL
// unless 0 < section radius < radius (a ring with a hole).
obj3dDef *obj3dNewTorus(float radius, float sectionRadius, int sections, int steps);
// One face over the polygon's points in z = 0, centred on their mean, facing
// +z; no edges and no bounding sphere (callers transform it).  NULL for a
// NULL polygon or one of no points.
obj3dDef *obj3dFromPoly2d(const poly2dDef *poly);
// Transforms the mesh in place so that point p lands on q and the unit
// direction from turns onto to (mat3dFromMove; when no turning axis exists
// the mesh is only moved by q - p).
void obj3dAlign(obj3dDef *mesh, const vec3dDef *p, const vec3dDef *from, const vec3dDef *q, const vec3dDef *to);
