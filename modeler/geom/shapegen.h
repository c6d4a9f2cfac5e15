// Generators from shapes: the one- and two-sided face objects of a 2D shape,
// and the merge of one mesh into another (used by the thick primitives).
// The other shape and path generators (lathe about an axis, skin,
// extrusion, height rasters) are not here yet.
#pragma once

#include "obj3d.h"
#include "shape2d.h"

// The shape's flat faces in z = 0 (shape2dToObj3d) with planes, bounding
// sphere and edges.  NULL when the shape gives no face.
obj3dDef *obj3dNewFace(const shape2dDef *shape, int steps);
// The same faces followed, in the same order, by a copy of each with its
// corners reversed, so both sides show.  NULL when the shape gives no face.
obj3dDef *obj3dNewFace2Sided(const shape2dDef *shape, int steps);
// Appends b's vertices, normals, faces (indices shifted, arrays copied),
// texture slots and, when both have them, edges to a; a's faces keep their
// records.  b is left unchanged.  Returns a, or NULL (a unchanged) when either
// is NULL or memory runs out.
obj3dDef *obj3dMerge(obj3dDef *a, const obj3dDef *b);
