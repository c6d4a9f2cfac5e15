// Shapes to faces: a 2D shape (outer curves and holes) turned into polygon
// faces of a mesh, either flat in z = 0 or as a closed slab with both caps
// and the side walls.  Faces are not triangulated: every outer curve becomes
// one face of many points after its holes have been joined to it by bridges,
// and each bridge leaves one extra quadrilateral.  Cap faces wind clockwise
// seen from +z (normal (0, 0, -1)); the slab's top cap is their reverse.
#pragma once

#include "list.h"
#include "obj3d.h"
#include "poly2d.h"
#include "shape2d.h"

// One polygon of a flattened shape while its face is built.
struct faceLoopDef {
  const poly2dPointDef *points;  // the shared point array of all polygons (not owned)
  int count;                     // points in the loop
  int *indices;                  // owned; count indices into points, which are
                                 // also the vertex indices of the mesh
  int orientation;               // +1 outer (signed area >= 0), -1 a hole
};

// One polygon per curve in curve order, each curve2dToPoly2d(curve, steps)
// (a curve without spans gives an empty polygon).  NULL for a NULL or
// curve-less shape.  Free with poly2dSetFree.
poly2dSetDef *shape2dToPolygons(const shape2dDef *shape, int steps);
// The loop's current points in loop order; free with poly2dFree.
poly2dDef *faceLoopToPoly2d(const faceLoopDef *loop);
// Adds to *faces (at the front, one face3dArrayNew(1) record per item, owned
// by the list's user) the faces of one outer loop with the holes of the list
// *holes (faceLoopDef items, not owned; bridged holes leave the list).  Each
// hole is joined through its closest point pair when neither bridge edge
// crosses the loop or another hole of the list, nor passes through any of
// their points; a hole that cannot be joined is tried again after the
// others.  When no hole left can be joined, nothing is added.
void faceLoopBridgeHoles(faceLoopDef *outer, listDef **holes, listDef **faces);
// The flat mesh in z = 0: vertices the shape's flattened points in curve
// order, the bridged cap faces, geometry updated (no edges).  NULL for a NULL
// or curve-less shape or when no face results.  The thickness is not used.
obj3dDef *shape2dToObj3d(const shape2dDef *shape, int steps, float thickness);
// The closed slab from z = -|thickness|/2 to +|thickness|/2: the cap faces
// below, their reverse above, and one wall quad per polygon side.  NULL for
// a NULL or curve-less shape or when it would have no face.
obj3dDef *shape2dToSlab(const shape2dDef *shape, int steps, float thickness);
