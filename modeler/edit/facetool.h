// Face mode: the view tools that pick, lasso, extrude, scale, rotate and
// inset the faces of one mesh object and click the corners of a new face
// (tool ids 32 and 38-43), the face pick, the scale and rotate operations
// they share with the face panels, the new-face popup and overlay, the
// commands that start these tools and those on the selected faces; and the
// face-selection sub-mode another editor lends its tool to (800, 801) with
// tool 1280, which only offers the View popup.
//
// The selection names faces of one object, the first record's (the edited
// object).  Tools 32 and 38-42 ignore every event while the selection is
// empty; a right press opens the face popup.  The commands that hand over to
// a tool with work pending (extrude, scale, rotate, small faces) register the
// finishing step with the shell, which runs it when the tool is left.
#pragma once

#include "graphobj.h"

struct modObjDef;

// What the face tools call outside this library; the program fills the
// slots at start-up, and the callers below answer for an empty one.
struct faceToolHooksDef {
  // The face popup at the pointer (right press in tools 32 and 38-42).
  void (*openFacePopup)(graphObjDef *view, int x, int y);
  // The projector editor's command that asks a name, puts a texture
  // projector on the selected faces and chooses the projector tool (the end
  // of faceMaterial).
  int (*addTextureProjector)();
  // The face-selection sub-mode's popup at the pointer (right press in tools
  // 800 and 801).
  void (*openSelFacePopup)(graphObjDef *view, int x, int y);
  // The editor that entered the sub-mode: what its Ok and its Cancel do to
  // the selection before its tool (modDoc.savedToolId) comes back.
  void (*selFaceAccept)();
  void (*selFaceCancel)();
};
extern faceToolHooksDef faceToolHooks;

// The callers of the table, one per slot: each makes the call through its
// slot and, while the slot is empty, does nothing (and answers 1 where a
// command answers).  The face tools call these, never the slots.
inline void faceOpenFacePopup(graphObjDef *view, int x, int y)
{
  if (faceToolHooks.openFacePopup)
    faceToolHooks.openFacePopup(view, x, y);
}
inline int faceAddTextureProjector()  // 1
{
  return faceToolHooks.addTextureProjector ? faceToolHooks.addTextureProjector() : 1;
}
inline void faceOpenSelFacePopup(graphObjDef *view, int x, int y)
{
  if (faceToolHooks.openSelFacePopup)
    faceToolHooks.openSelFacePopup(view, x, y);
}
inline void faceSubModeAccept()
{
  if (faceToolHooks.selFaceAccept)
    faceToolHooks.selFaceAccept();
}
inline void faceSubModeCancel()
{
  if (faceToolHooks.selFaceCancel)
    faceToolHooks.selFaceCancel();
}

// ---- tools (the views' toolHandler form) ----

int faceSelectTool(int event, int x, int y, int key, graphObjDef *view);
int faceExtrudeTool(int event, int x, int y, int key, graphObjDef *view);
int faceScaleTool(int event, int x, int y, int key, graphObjDef *view);
int faceRotateTool(int event, int x, int y, int key, graphObjDef *view);
int faceLassoTool(int event, int x, int y, int key, graphObjDef *view);
int faceSmallTool(int event, int x, int y, int key, graphObjDef *view);
int faceNewTool(int event, int x, int y, int key, graphObjDef *view);

// The face of the first record's object under pixel (x, y): the nearest
// (lowest index on a tie) of the shown faces that the pointer's ray meets
// inside; back faces only in draw mode 0.  -1 for none.
int facePick(graphObjDef *view, int x, int y);
// The select tool's keys on the first record: 'n' the next face (wrapping),
// Enter asks for a face number; the selection is cut back to that record.
// 1 when the key was one of them.
int faceSelectByKey(graphObjDef *view, int key);

// The new-face popup ("View", "Ok", "Cancel") at (x, y).
void openNewFacePopup(graphObjDef *view, int x, int y);
graphObjDef *newFacePopupMenu();
// Empties the popup record the face popups share and starts it with the
// "View" submenu (labelled viewLabel) and a separator.  Returns the record,
// NULL when the view's window has no dialog.
graphObjDef *facePopupStart(graphObjDef *view, const char *viewLabel);
// The new face's corner numbers (overlay of tool 43).
void drawNewFace(graphObjDef *view);

// ---- scale and rotate ----

// Undo step "Scale Faces", the selected faces' corners saved, factor 1.
void faceScaleBegin();
// Every selected face scaled by s about the centre of its saved corners.
void faceScaleSet(float s);
// The edited object's bounds after scaling (the tool's finishing step).  1.
int faceScaleFinish();
float getFaceScaleFactor();
// Keeps the first record only, undo step "Rotate Face", sets up its frame.
void faceRotateBegin();
// The face turned from its saved corners by first (about the axis towards
// its first corner), then second, then third (about its normal) degrees.
void faceRotateSet(int first, int second, int third);
int faceRotateFinish();
void getFaceRotateAngles(int *first, int *second, int *third);

// ---- commands (toolbox entries and popup items; each returns 1) ----

int faceSelect();
int faceLasso();
int faceExtrude();
int faceScale();
int faceRotate();
// Insets every selected face (50 %), then tool 42 moves the inner corners.
int faceSmall();
// Every inner corner v percent of the way from its outer corner to the
// centre.
void faceSmallSet(float percent);
// Frees the inset records (the small-faces tool's finishing step).  1.
int faceSmallFinish();
int faceNew();
int faceNewOk();
// The object the new face is built on (chosen by faceNew); NULL once it has
// left the scene, as a script run while the tool is current may free it.
modObjDef *faceNewTarget();
int faceNewCancel();
// Removes the selected faces; the face before the last removed one (the
// first face after removing face 0) stays selected.
int faceDel();
// Each selected face becomes a fan of triangles around its centre.
int faceMid();
// Divides the selected faces into quads at their side midpoints; the new
// faces are selected.
int faceSplit();
// Reverses the selected faces.
int faceFlip();
// Splits the selected faces that are concave or not planar.
int faceConvex();
// Hides the selected faces; one record on the first shown face remains.
int faceHide();
// Shows every face of the selected object again.
int faceUnhide();
// Vertex mode with the selected faces' vertices selected, each once.
int faceVertices();
// Copies the selected faces into a new mesh object named after the first
// record's object with an apostrophe, asking whether they leave the source;
// the new object's first face is selected.
int faceToObj();
// Hands the selected faces to the projector editor (a new projector on them).
int faceMaterial();

// ---- face-selection sub-mode (tools 800 and 801) and tool 1280 ----

// 800: a left press toggles the face under the pointer (no modifier), a
// right press opens the sub-mode popup; nothing else, nothing on an empty
// selection but the popup.
int selFaceTool(int event, int x, int y, int key, graphObjDef *view);
// 801: the face lasso; a right press opens the sub-mode popup.
int selFaceRectTool(int event, int x, int y, int key, graphObjDef *view);
// 1280: only the View popup, on a right release.
int selFacePopupTool(int event, int x, int y, int key, graphObjDef *view);
// The sub-mode's toolbox entries: tool 800, tool 801, and Ok and Cancel,
// which run the entering editor's step and return to modDoc.savedToolId.
int selFaceSelect();
int selFaceRectSel();
int selFaceOk();
int selFaceCancel();
// The selection becomes one face record on obj per listed face index,
// pushed in list order (the head names the last), kind faces; indices
// outside obj's faces (lists read from files) are passed over.  For the
// editors that enter and cancel the sub-mode.
void selectFaceList(modObjDef *obj, const int *faces, int count);

// The library's face-mode slots: the handlers of tools 32 and 38-43, of the
// sub-mode (800, 801) and of tool 1280, and the new face's overlay.
void faceToolsInstall();
// Tests: every tool's state, the inset records and the hooks back to start.
void faceToolsReset();
