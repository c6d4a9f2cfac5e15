// Patch mode: the Bezier patches the document edits (modDoc.patchMesh, with
// its tessellated preview patchPreview and control cage patchCage rebuilt
// from it whenever it changes), the two view tools that pick and drag their
// control points, the overlay that shows them and the commands of the patch
// toolbox.
//
// Editing starts with the object toolbox's objConvertToPatch, which fills
// the five patch fields and chooses tool 176.  Selection kind 10 holds the
// picked control points: selectionNew(NULL) records whose index is a control
// point index; a record whose index is not a point of the current patches
// (they were replaced by a smaller set) is passed over.  The mode records no
// undo steps.
//
// A control point is hit when its pixel lies within selBoxSize pixels of the
// pointer on both axes; the first hit in index order (176) or in selection
// order (177) wins.  One drag at a time for the whole program: the index of
// the dragged point, -1 when none, set by the press and cleared by the
// release; every control point at the press, which a drag the views end
// (view.h) puts back.
#pragma once

#include "graphobj.h"

struct patchMeshDef;

// The view tool handler for tools 176 (select), 177 (move) and 191 (does
// nothing); always 1.
//   176: a left press on a point selects it alone, or with Shift toggles it
//        in the selection (a new record goes first); then refreshAll and the
//        point's coordinates "x=%g\ny=%g\nz=%g" in the info area.  A press
//        that hits nothing changes nothing.  Right release: tool 177.
//   177: a left press on a selected point grabs it and saves every selected
//        point's position; a drag moves them all by the pointer's offset at
//        the grabbed point's depth (patchMeshMovePoint, so links follow),
//        rebuilds preview and cage and redraws the view; the release ends
//        the drag with refreshAll.  Right release: tool 176.
int patchTool(int event, int x, int y, int key, graphObjDef *view);

// The overlay of tools 176 to 191; nothing without patches.  A marker in
// "selectedBoxColor" at the mean of the control points; with show bit 2 the
// preview, with bit 1 the cage and markers on the selected points
// ("selectedColor"), as wireframes of the view's kind (visible edges only in
// draw mode 1).
void patchDraw(graphObjDef *view);

// ---- the patch toolbox's commands (callbacks of its entries; each returns 1) ----

int patchSelectTool(graphObjDef *w);     // entry 1: tool 176
int patchMoveTool(graphObjDef *w);       // entry 2: tool 177
// Entry 3: the show bits cycle 1 -> 2 -> 3 -> 1 (any other value becomes 1);
// tool 176.
int patchShowCycle(graphObjDef *w);
// Entry 4: with a selection, asks "Patch continuity" (C0, C1, C2) and sets
// that continuity at every selected point in list order, then rebuilds
// preview and cage; tool 176 in every case.
int patchContinuity(graphObjDef *w);
// Entry 5: asks "Patch size" and replaces the patches by one flat square
// patch of that size about the origin; tool 176.
int patchNewFlat(graphObjDef *w);
// Entry 6: asks "Patch Cube" and replaces the patches by a cube of six
// patches of that size about the origin; tool 176.
int patchNewCube(graphObjDef *w);
// Entry 8: frees the patches, preview and cage; tool 0.
int patchLeave(graphObjDef *w);

// Makes mesh (owned; NULL ends editing) the document's patches and rebuilds
// preview (at patchSteps) and cage from it; the old ones are freed.
void patchModeReplace(patchMeshDef *mesh);
// Frees and rebuilds preview and cage from the current patches.
void patchModeRebuild();

// Tests: the drag state back to its start.
void patchModeReset();
