// Dragging one point of a 3D curve by an offset, the way the curve point
// tools move what the user grabbed: an on-curve point carries its
// neighbouring handles; a handle moves alone, and the handle on the other
// side of its on-curve point follows that point's continuity (kept in line
// for Continuous, mirrored for Smooth, left alone for Corner).
//
// Neighbours run cyclically, also on an open curve: those of point i of n
// are (i + 1) mod n and (i + n - 1) mod n.  The bounds are not recomputed.
#pragma once

#include "curve3d.h"

// Moves handle g by delta; with an anchor of Continuous continuity the
// opposite handle keeps its distance from the anchor and turns to point
// away from g, with Smooth it becomes g mirrored through the anchor.
void curve3dDragHandle(curve3dDef *curve, int g, const vec3dDef *delta);
// Moves point i by delta: an on-curve point with each neighbour that is a
// handle, a handle as curve3dDragHandle.  Nothing for a NULL curve or i
// outside it.
void curve3dDragPoint(curve3dDef *curve, int i, const vec3dDef *delta);
