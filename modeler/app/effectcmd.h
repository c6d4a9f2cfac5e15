// The Effects menu's commands on whole selected objects and their
// construction history: recompute normals, history steps, the four
// subdivision-surface conversions, the two symmetry commands, merging near
// vertices, the six deformer modifiers, the physical properties box, the
// projection onto another object, and the menu's open hook that greys what
// the selection does not allow.  "Simplify", "Reinit. objects", "Vertex to
// Grid", "Decimation ..." and "Convert to patch" are carried out elsewhere;
// the open hook only sets their states.
//
// "Convert to patch" is the object toolbox's objConvertToPatch; the
// modifiers are the deformers' openers (deformer.h).
#pragma once

#include "graphobj.h"

struct massPropsDef;

// Menu callbacks; each returns 1.  Every command works on the document's
// selection list; the first selected object is the object of its first
// entry.  With an empty selection a command does nothing beyond its log line,
// tool switch and refresh listed here.
//
// "Recompute Normals": normals by smoothing group on every selected mesh,
// then refreshAll.  No log, no undo step.
int mnuEffectNormal(graphObjDef *w);
// "Add current version to History": logs "add to history %d 3d objects" and
// pushes a Mesh / "Add to History" step keeping a copy of the current mesh
// on every selected object.  No refresh, no undo step.
int mnuEffectAddHistory(graphObjDef *w);
// "Clean History": drops the history below every selected object.
int mnuEffectCleanHistory(graphObjDef *w);
// "Merge Near Vertices ...": undo step "merge near vertices" (returning to
// tool id 48), asks the distance ("Merge Vertices", initially the grid's x
// step), logs it and collapses on every selected mesh each edge strictly
// shorter than it, with an "Edit" history step on each mesh that changed;
// when none did, the step is dropped.  Always ends with tool id 0 and the
// toolbox column rebuilt, without refreshAll.
int mnuEffectMergeVertices(graphObjDef *w);
// "Use selected object as a SDS control": on the first selected object; an
// SDS (19, 65) stays as it is (no refresh); a converted SDS (20, 66) goes
// back to its cage as mnuEffectObjectSds; anything else gets the undo step
// "Convert to Subdivsion Surface", its subdivision marks and sharp edges
// cleared and an "Sds" history step keeping the cage, becoming type 19 (65
// from 64) at level 1.  Logs "sds %d 3d objects".
int mnuEffectInitSds(graphObjDef *w);
// "Use SDS cage as a 3d object": the first selected object of type 19 (65)
// drops its display mesh and pops its "Sds" step, becoming 128 (64) with the
// cage as its mesh.  Logs "unsds %d 3d objects".
int mnuEffectUnSds(graphObjDef *w);
// "Convert SDS object To object": every selected object of type 19 or 65
// (others are skipped) keeps its cage in the definition's saved mesh slot
// and takes the mesh subdivided to its level (mirrored first for 65),
// becoming 20 (66).  Logs "to sds %d 3d objects"; tool id 0.
int mnuEffectSdsToObject(graphObjDef *w);
// "Convert object To SDS object": every selected object of type 20 or 66
// takes its saved cage back and becomes 19 (65); without a saved cage it
// becomes 128 keeping its mesh.  Logs "from sds %d 3d objects"; tool id 0.
int mnuEffectObjectSds(graphObjDef *w);
// "No more symmetrical": 65 becomes 19 and 64 becomes 128, the mesh
// unchanged.  Logs "remove symmetrical for %d 3d objects"; tool id 0.
int mnuEffectSymmetricalRemove(graphObjDef *w);
// "Miror": every selected object of type 65 or 64 whose plane vertices span
// a plane takes its mirrored mesh (the old one kept in the saved slot) and a
// new history node over a copy of its definition (operation 13), becoming
// 19 (128).  Logs "symmetrical to object for %d 3d objects"; tool id 0.  No
// undo step.
int mnuEffectSymmetrical(graphObjDef *w);
// "Object Physical Properties ...": logs "compute physical properties" and
// shows physicalPropertiesText of the first selected object at density 1 in
// the warning dialog "Object Properties" with the one button "Ok".
int mnuEffectPhysic(graphObjDef *w);
// "Project the last selected object ...": the target dialog (kind 1) for
// the first selected object.
int mnuEffectProject(graphObjDef *w);
// The Effects menu's open hook (w: the Effects menu widget): every item of
// the menu and of its Modifiers submenu greyed; with objects selected (kind
// 0) the items that work on any number of objects plain, and with exactly
// one selected those its type allows.  1.
int effectsMenuOpen(graphObjDef *w);

// The text of the physical properties box: name, mass, centre and the
// inertia tensor in three rows of right-aligned columns of equal width.  A
// new memAlloc'd text; NULL when memory runs out.
char *physicalPropertiesText(const char *name, const massPropsDef *p);

// Installs the commands of this module in the command table.
void effectCommandsInstall();
