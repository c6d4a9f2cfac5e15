// Inside the projector editor: what its gizmo, mode and texture modules
// share.
#pragma once

#include <vector>

struct graphObjDef;
struct obj3dDef;
struct txtProjDef;

// The faces a projector covers in mesh: its face list without the indices
// outside the mesh, or every face.
std::vector<int> projectorFaces(const txtProjDef *p, const obj3dDef *mesh);
// Frees the document's gizmo and makes the current projector's (none for a
// UV projector).
void projectorRemakeGizmo();
// 1 when the gizmo was last made for p (NULL included): 0 after an undo
// step put a copy of the projector object, and so of p, in its place.
int projectorGizmoMadeFor(const txtProjDef *p);

// The undo step of an edit of the projector object (UNDO_CHANGED, taken
// before the change), whatever the selection names: a UV selection may be
// empty, an object selection may name other objects first.  Undo returns to
// returnToolId.  Recorded through the views, so that a press's step is the
// one its drag's cancel drops.  1 when recorded, 0 without a projector
// object or outside the undoable kinds.
int projectorUndoStep(const char *message, int returnToolId);
// The step of a panel field's edit, before the change, returning to the
// current tool: edits of one field on one projector object in a row share
// one step, none being recorded while the newest step is the one the
// field's last edit made.  UNDO_PANEL_NEW, UNDO_PANEL_SHARED or 0 as
// undoRecordPanelEdit.
int projectorPanelStep(const graphObjDef *field, const char *message);
// Drops the panel edits' step, while it is the newest, when they left the
// projector object as the step holds it (a typed size the projector's least
// size brings back); 1 when dropped.
int projectorPanelStepDropIfUnchanged();
// The shell's toolbox rebuild and refresh of everything.
void projectorRebuild();
void projectorRefreshAll();
