// Primitive object creators: one per primitive type, turning parameters (and
// for the outline types a 2D shape) into a scene object through the
// geometry generators.  With object NULL a creator makes a new object named
// by the type's prefix and the document's object counter ("Box 000"; one
// counter for all types), pushed at the front of the objects and selected
// alone.  Given an object it rebuilds that object's mesh in place from the
// new parameters, keeping its name, history, pivot and placement (the
// definition's matrix is applied to the new mesh), and selects it alone.
// The parameters go to the definition's slots (i = intParams, f =
// floatParams) as each creator says.  Creators that keep a shape take over
// the one given (the caller hands over a copy it no longer uses; it is freed
// when nothing can be made).  Each returns the object, or NULL when nothing
// was made.  A mesh with a vertex past the float range (parameters within
// it whose result is not, a torus of radii 3e38 and 3e38) is not made: the
// creator gives NULL and an object given stays as it was.  The thick types
// generate an outer and an inner mesh, turn the inner one's faces round and
// merge it into the outer one.
//
// Also the two guide shapes of the duplicate tools, and the installer of the
// geometry builders' record services in the scene hooks.
#pragma once

#include "moddoc.h"
#include "modobj.h"
#include "blob.h"
#include "curve3d.h"
#include "heightfield.h"
#include "shape2d.h"

// 1 when the last creator that generated a mesh made nothing because a
// vertex of it (placed by the matrix of the object rebuilt) lay past the
// float range; 0 otherwise.
int modPrimPastFloatRange();

// Type 1 "Box ": f0..f2 size, i0..i2 divisions.
modObjDef *modObjBox(modDocDef *doc, const vec3dDef *size, int nx, int ny, int nz, modObjDef *object);
// Type 21 "Box ": inner box of size - thickness per axis; f0..f2 size,
// f3..f5 thickness, i0..i2.
modObjDef *modObjThickBox(modDocDef *doc, const vec3dDef *size, const vec3dDef *thickness, int nx, int ny, int nz,
                          modObjDef *object);
// Type 9 "Grid ": f0, f1 size, i0, i1 points, i2 two-sided.
modObjDef *modObjGrid(modDocDef *doc, float sizeX, float sizeY, int nx, int ny, int twoSided, modObjDef *object);
// Type 2 "Cylinder ": f0 radius, f1 height, i0 rings, i1 sides, i2 bottom
// cap, i3 top cap (handed to the generator in this order).
modObjDef *modObjCylinder(modDocDef *doc, float radius, float height, int rings, int sides, int bottomCap,
                          int topCap, modObjDef *object);
// Type 22 "Cylinder ": inner radius - radialThickness, height -
// heightThickness; f0..f3, i0..i3.
modObjDef *modObjThickCylinder(modDocDef *doc, float radius, float height, float radialThickness,
                               float heightThickness, int rings, int sides, int bottomCap, int topCap,
                               modObjDef *object);
// Type 3 "Sphere ": f0 radius, i0 sides, i1 rings.
modObjDef *modObjSphere(modDocDef *doc, float radius, int sides, int rings, modObjDef *object);
// Type 23 "Sphere ": inner radius - thickness; f0, f1, i0, i1.
modObjDef *modObjThickSphere(modDocDef *doc, float radius, float thickness, int sides, int rings, modObjDef *object);
// Type 7 "Face ": the shape's faces and their reverse; i0 steps, i1 0.
modObjDef *modObjFaceTwoSided(modDocDef *doc, modObjDef *object, shape2dDef *shape, int steps);
// Type 7 "Face ": the shape's faces; i0 steps, i1 1.
modObjDef *modObjFaceOneSided(modDocDef *doc, modObjDef *object, shape2dDef *shape, int steps);
// Type 17 "Cone ": f0 radius, f1 height, i0 sections, i1 end cap.
modObjDef *modObjCone(modDocDef *doc, float radius, float height, int sections, int endCap, modObjDef *object);
// Type 24 "Cone ": inner radius - radialThickness, height - 2 baseThickness,
// moved up by baseThickness; f0..f3, i0, i1.
modObjDef *modObjThickCone(modDocDef *doc, float radius, float height, float radialThickness, float baseThickness,
                           int sections, int endCap, modObjDef *object);
// Type 18 "Torus ": f0 ring radius, f1 section radius, i0 ring steps, i1
// section steps.
modObjDef *modObjTorus(modDocDef *doc, float ringRadius, float sectionRadius, int ringSteps, int sectionSteps,
                       modObjDef *object);
// Type 25 "Torus ": inner section radius - thickness; f0..f2, i0, i1.
modObjDef *modObjThickTorus(modDocDef *doc, float ringRadius, float sectionRadius, float thickness, int ringSteps,
                            int sectionSteps, modObjDef *object);
// Type 6 "Pyramid ": apex height 10; i0 steps.
modObjDef *modObjPyramid(modDocDef *doc, modObjDef *object, shape2dDef *shape, int steps);
// Type 13 "Lathe ": i0 sections, i1 steps.
modObjDef *modObjLathe(modDocDef *doc, modObjDef *object, shape2dDef *shape, int sections, int steps);
// Type 4 "Lathe ": the shape's first curve turned about the axis (axisX,
// axisY) in the shape's plane; i0 sections, i1 steps, f0, f1 the axis.
modObjDef *modObjLatheAxis(modDocDef *doc, modObjDef *object, float axisX, float axisY, shape2dDef *shape,
                           int sections, int steps);
// Type 5 "Extrude ": the shape carried along the path; convexEnds splits the
// end faces into convex ones (the 3D curve editor's question "Do you want to
// convert the end faces to convex faces ?").  i0 shapeSteps, i1 pathSteps,
// i2 convexEnds.  Takes over the shape and the path (both freed when nothing
// can be made); nothing is made when either is NULL (the other is freed).
modObjDef *modObjExtrude(modDocDef *doc, int convexEnds, modObjDef *object, shape2dDef *shape, int shapeSteps,
                         curve3dDef *path, int pathSteps);
// Type 16 "Skin ": the shape's outline swept up the path, closed at its start
// and end by the shape's faces when asked.  i0 shapeSteps, i1 pathSteps, i2
// startCap, i3 endCap.  Takes over the shape and the path as modObjExtrude.
modObjDef *modObjSkin(modDocDef *doc, int startCap, int endCap, modObjDef *object, shape2dDef *shape, int shapeSteps,
                      curve3dDef *path, int pathSteps);
// Type 10 "HeighField ": the field's mesh with that spacing between cells,
// textured with its colouring when it has one; the definition keeps a copy of
// the field (the caller keeps its own) and no parameters.  A rebuild gives
// the new mesh's textures new scene texture entries ("<name><slot>"), leaving
// those of earlier builds in the list.  Nothing for a NULL field or one less
// than 2 cells wide or high.
modObjDef *modObjHeightField(modDocDef *doc, const heightFieldDef *field, float spacing, modObjDef *object);
// Type 8 "Blob ": the blob polygonised with that grid step (blobPolygonize);
// the definition keeps a copy of the blob (the caller keeps its own) and no
// parameters.  A blob whose field crosses its threshold nowhere makes no new
// object (a rebuild then leaves the object with an empty mesh).  A step of 0
// or below, or NaN, samples the coarsest grid (5 per axis).  Nothing for a
// NULL blob.
modObjDef *modObjBlob(modDocDef *doc, const blobDef *blob, float step, modObjDef *object);
// The billboard beam of the Objects menu makes no object.
void modObjBeam(modDocDef *doc, const vec3dDef *start, const vec3dDef *end, float width, int flag);

// The duplicate-on-ellipse guide: a two-sided unit circle (6 steps per
// span) with guide points (0, 0, 0), (0.5, 0, 0), (1, 1, 0), its matrix
// scaled by 10 in x and y.  Free with toolGizmoFree.
toolGizmoDef *toolGizmoCircle();
// The duplicate-on-rectangle guide: a two-sided 1 x 1 square (1 step) with
// guide points (0, 0, 0), (0.5, 0, 0), (0.5, 0.5, 0), scaled by 10 in x and y.
toolGizmoDef *toolGizmoRect();
