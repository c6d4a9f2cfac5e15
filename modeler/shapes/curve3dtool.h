// The 3D curve mode's view tools, its overlay and its point popup.
//
// curve3dTool serves tool ids 224 to 227 while the document edits its 3D
// curve (modDoc.curve3d): select and drag points and handles (224), move the
// selected points (225), insert a point near the pointer (226); 227 does
// nothing.  A right press opens the point popup.  Points move parallel to the
// view at their own eye depth, the pointer snapped to the document grid.
//
// Selection records (kind 5) hold a point index of the curve, whatever the
// selection kind says; an index outside the curve is skipped.  A point is
// picked when its pixel lies within selBoxSize of the pointer on both axes;
// only shown points (the point's `selected` byte) are picked, but the
// selected points and their handles are grabbed by 224 shown or not.  The
// handles of a shown on-curve point are its neighbours (taken cyclically,
// also on an open curve) that are control points.
//
// One drag at a time, for the whole program: the grabbed point and the press
// position live from the press that grabs to the release, with a copy of the
// curve that a drag the views end (view.h) puts back; the press's undo step
// is then dropped.
#pragma once

#include "graphobj.h"

// The view tool handler (the view's toolHandler form); always 1.
int curve3dTool(int event, int x, int y, int key, graphObjDef *view);

// The overlay (tool ids 224..239, and the tube deformer's curve): the curve
// flattened at half the document's spline resolution per span in
// "selectedColor" with markers on its shown points; in "selectedPartColor"
// the shown selected points again, and the tangent lines and markers of the
// shown selected on-curve points' handles.  Nothing for a curve that does not
// flatten.
void curve3dDraw(graphObjDef *view);

// The right-button point popup at the pointer (window coordinates); nothing
// when the view's window has no dialog.  "Point Type", "Move points tool",
// "Remove selected points tool" and "Bevel tool" need one selection record,
// "Straight tool" and "Smooth tool" two.  It shares its records with the 2D
// point popup (shapePointPopupMenu).
void openCurve3dPointPopup(graphObjDef *view, int x, int y);

// Registers curve3dTool for 224..227 and the OVERLAY_CURVE3D drawing
// (shapesInstall calls it; tests call it alone).
void curve3dToolsInstall();
// Tests: the drag state back to its start.
void curve3dToolsReset();
