// The blob mode's view tools, its overlay and its view popup.
//
// Tool ids 768 and 776 select components (and points of selected spline
// components), 769 moves, 770 rotates and 771 scales the selection, 772 and
// 773 add a sphere or an ellipse whose radius is dragged out from the press,
// 777 duplicates the selection by dragging it.  The handles: a component's
// marker is the centre of its box; the selection's handles are the centre
// (move, duplicate) and the maximum corner (scale, rotate) of the union of
// the selected components' boxes.  A press hits a handle when its pixel lies
// within selBoxSize of the pointer on both axes.  New components lie on the
// plane through the origin facing the view; moved ones keep the eye depth of
// what was grabbed, snapped to the grid (scale and rotate are not snapped).
// Every drag rebuilds the object view's preview; a right release opens
// blobPopup.
//
// One drag at a time, for the whole program: the tool state lives from the
// press that starts a gesture to its release (blobToolsReset empties it).
// A drag the views end (view.h) goes back to its press: the references the
// press saved are restored, a Duplicate's copies and an add's component
// taken away, and the press's undo step dropped.
#pragma once

#include "graphobj.h"
#include "vec3d.h"

// The tool handlers (the view's toolHandler form); always 1.
int blobSelectTool(int event, int x, int y, int key, graphObjDef *view);
int blobMoveTool(int event, int x, int y, int key, graphObjDef *view);
int blobRotateTool(int event, int x, int y, int key, graphObjDef *view);
int blobScaleTool(int event, int x, int y, int key, graphObjDef *view);
int blobSphereTool(int event, int x, int y, int key, graphObjDef *view);
int blobEllipseTool(int event, int x, int y, int key, graphObjDef *view);
int blobDupTool(int event, int x, int y, int key, graphObjDef *view);

// The overlay of tool ids 768..777: in the sketch view every component's
// outline (spheres and ellipses as three axis rings, faces as their mesh,
// splines as their curve with a ring of its radius at each on-curve point),
// selected ones in selectedColor; in the object view the preview mesh as an
// unselected object's wireframe; the components' markers and the
// selection's two handles.
void blobDraw(graphObjDef *view);
// Three closed 36-segment rings in the planes of the axes (rows of axes:
// the ellipse's own directions), radii r, about centre.
void drawBlobEllipsoid(graphObjDef *view, const vec3dDef *centre, const mat3dDef *axes, const float r[3]);
// A 36-segment circle of radius r about centre, perpendicular to direction.
void drawBlobRing(graphObjDef *view, const vec3dDef *centre, const vec3dDef *direction, float r);

// The right-button popup at the pointer (window coordinates); nothing when
// the view's window has no dialog.
void blobPopup(graphObjDef *view, int x, int y);
graphObjDef *blobPopupMenu();  // the popup record (tests)

// The selected point of a spline component (the "Spline" panel edits it), or
// -1; the component it belongs to, or -1.
int blobSelectedSplinePoint();
int blobSelectedSplineComponent();
// 0 with nothing selected; else 1 with the centre and the maximum corner of
// the union of the selected components' boxes.
int blobSelectionBounds(graphObjDef *view, vec3dDef *centre, vec3dDef *corner);

// Registers the tool handlers of 768..773, 776 and 777 and the OVERLAY_BLOB
// drawing (shapesInstall calls it; tests call it alone).
void blobToolsInstall();
// Tests: the drag state and the popup back to their start.
void blobToolsReset();
