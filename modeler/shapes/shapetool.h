// The 2D shape mode's view tools, its overlay and its two view popups.
//
// shape2dTool serves tool ids 208 to 221 and 223 while the document edits its
// shape set (modDoc.shapeSet) in the world plane z = 0: the shape tools
// select (208), duplicate by dragging (213), move (214), scale apart and
// uniformly about the pivot (215, 216), rotate (217) and make parallel
// curves (221, Return only); the point tools select (209), move (210) and add
// (211) points of the edited shape (modDoc.selectedShape).  212, 218 to 220
// and 223 do nothing.  A right press opens the point popup in selection kind
// 7, the shape popup otherwise.
//
// Selection records: kind 6 holds the shape, the curve whose point was hit
// and index 0 (the grab scan of 213 and 214 writes the grabbed point's index
// there); kind 7 holds the curve and a point index.  Points are picked when
// their pixel lies within selBoxSize of the pointer on both axes; only shown
// points (the point's `selected` byte) are picked.
//
// One drag at a time, for the whole program: the grabbed point (or, in 208,
// the shape held by its handle), the press position, the pivot and the saved
// points of scale and rotate live from the press that grabs to the release,
// with a copy of the shape set that a drag the views end (view.h) puts back
// (and the selection a Duplicate replaced; the press's undo step dropped).
// When the pointer's ray misses the plane (a view that sees it edge-on) a
// press, drag or insertion changes nothing.
#pragma once

#include "graphobj.h"
#include "mat23.h"

struct shape2dDef;

// The view tool handler (the view's toolHandler form); always 1.
int shape2dTool(int event, int x, int y, int key, graphObjDef *view);

// The overlay: every shape of the set as outlines flattened at half the
// document's spline resolution per span, with square markers on its shown
// points; the selected shapes in "selectedColor" with their curves' first
// points (the shapes' drag handles) in "selectedPartColor"; in kind 7 the
// edited shape's shown points and the tangent lines of its selected points.
// A curve with no on-curve point is not drawn.
void shape2dDraw(graphObjDef *view);

// The right-button popups at the pointer (window coordinates); nothing when
// the view's window has no dialog.  Entries that need a selection are greyed
// without one ("Group curves tool", "Straight tool" and "Smooth tool" need
// two records).
void openShapePopup(graphObjDef *view, int x, int y);
void openShapePointPopup(graphObjDef *view, int x, int y);

// Centre and half extent of the union of the selected shapes' boxes (kind
// 6 records), the boxes refreshed first; all four zero without a selected
// shape.
void selectedShapesBounds(float centre[2], float half[2]);
// The mean of the selected shapes' centres into pivot; 0 (pivot untouched)
// without a selected shape.
int selectedShapesPivot(float pivot[2]);
// Applies T(pivot) x m x T(-pivot) to every selected shape (the curves'
// matrices take it in, the boxes are refreshed).
void selectedShapesTransformAbout(const mat23Def *m, const float pivot[2]);
// Every point of the curve's selected records (kind 7) that is on-curve,
// with its neighbouring handles, moved by (dx, dy); the curves become free
// curves.
void selectedPointsMove(float dx, float dy);

// The shape tools' install (shapesInstall calls it; tests alone): shape2dTool
// for 208..221 and 223 with the OVERLAY_SHAPE2D drawing, the deformers' tool
// and overlay (deftool.h), patchTool for 176, 177 and 191 with OVERLAY_PATCH
// (patchmode.h), planTool for 128 with OVERLAY_HEIGHT_FIELD (plantool.h).
void shapeToolsInstall();
// Tests: the drag states (the patch tool's too) and the popups back to their start.
void shapeToolsReset();
// The popup records (tests).
graphObjDef *shapePopupMenu();
graphObjDef *shapePointPopupMenu();
