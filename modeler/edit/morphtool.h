// Morph-target editing: the four tools of the morph mode (576 the target
// list, 577 the face step, 578 the vertex step, 579 the test), the commands
// of their toolboxes, the morph vertex popup and the vertex step's overlay.
//
// The mode edits modDoc.morphObject and its current target
// modDoc.morphTarget; the vertices' saved positions (the mesh's saved array)
// hold the rest shape for as long as the mode lasts.  The face step (577)
// runs the face tool of modDoc.morphSelectKind (32 or 41) to choose the
// faces whose vertices the target moves; the vertex step (578) runs the
// vertex tool of modDoc.morphSelectKind on the object, its selection kept
// inside the target's vertices.  While the vertex step is open this module
// keeps a copy of every vertex and saved position, taken when it began:
// morphEditOk gives the rest shape back from it and stores the edit as the
// target's displacements.  The step's undo entries return to it (one Undo
// takes back one vertex edit there) and go when the step ends.
//
// Target vertex indices may come from scene files: every index is checked
// against the mesh where it is read.  Keys and commands that would change
// the mesh's vertex count (Delete) do nothing in the face and vertex steps.
#pragma once

#include "graphobj.h"
#include "moddoc.h"

// ---- tools (toolHandler form; each returns 1) ----

int morphListTool(int event, int x, int y, int key, graphObjDef *view);    // 576
int morphFaceTool(int event, int x, int y, int key, graphObjDef *view);    // 577
int morphVertexTool(int event, int x, int y, int key, graphObjDef *view);  // 578
int morphPlayTool(int event, int x, int y, int key, graphObjDef *view);    // 579

// Tool 578's overlay: the rotate handle while the sub-tool is 60.
void drawMorphOverlay(graphObjDef *view);
// The morph vertex popup at (x, y); nothing when the view's window has no
// dialog.
void openMorphVertexPopup(graphObjDef *view, int x, int y);
graphObjDef *morphVertexPopupMenu();

// ---- commands (() -> 1; each ends choosing the tool) ----

// Asks a name; a new empty target becomes current, rest shape, face step.
int morphAdd();
// A copy of the current target at 0 % becomes current, edited with every
// target mixed in at its percentage (vertex step).
int morphDup();
// The face step again for the current target (nothing is removed).
int morphRm();
// Asks a new name for the current target.
int morphName();
// The current target alone at 100 %, vertex step.
int morphEdit();
// Rest shape, no morph object or target, tool 0.
int morphOk();
// 1 while the mode edits a morph object (tools 576..579).
int morphEditing();
// A command about to change the morph object's mesh (replace it, renumber
// or move its vertices) ends the mode first, as its Ok does, so that the
// command works on the rest shape and the redraws' return to the rest shape
// no longer undoes what it made: the vertex step ends as by its Ok (the
// target keeps its edit), then morphOk.  Nothing outside the mode.
void morphEndForCommand();
// The tool left the mode by another way than its own (a mode key, the mode
// selector, another toolbox): the vertex step's edit is stored as by its
// Ok and the rest shape comes back as by the mode's, the tool the user
// chose kept.  Nothing while a morph tool, the view toolbox or a plane pick
// is current, or outside the mode.
void morphLeft();
// Face step: sub-tools 32 and 41; Ok adds the selected faces' vertices to
// the target (zero displacement) and opens the vertex step.
int morphFaceSelect();
int faceRectSel();
int morphFaceOk();
// Vertex step: sub-tools 48, 58, 49, 50 (grab radius at least 10), 54 and
// 56 (after a plane pick), 59 and 60 (with two or more records, else 48).
int morphVtxSelect();
int vtxRectSel();
int morphVtxMove();
int morphVtxGrab();
int morphVtxParallel();
int morphVtxOrtho();
int morphVtxScale();
int morphVtxRotate();
// Ends the vertex step: the rest shape comes back from the copy (when the
// mesh still has its vertex count), the target's displacements become the
// positions minus the rest positions, tool 576.  The positions stay.
int morphEditOk();
// An undo step put now in the place of old (freed after): the vertex
// step's copy follows it, so that its Ok stores the edits that remain.
void morphObjectReplaced(const modObjDef *old, modObjDef *now);

// ---- shape ----

// Every vertex back to its rest position, then each target of the morph
// object in order at weight percent / 100; nothing without a morph object.
void morphShowMix();
// The copy of the vertices and saved positions that the vertex step keeps
// (taken again at each start); 1 while one is kept.
void morphSaveVertices();
int morphVerticesSaved();
// The morph object's rest positions while the mode lasts (the vertex step's
// copy, else the saved array), else NULL (sceneHooks.morphRest).
const vec3dDef *morphRestPositions(const modObjDef *obj);
// The selection kept inside the current target's vertices: records of other
// objects or vertices freed; an empty selection gets the target's first
// listed vertex (none for a target without a vertex in the mesh).  1 when
// it changed.
int morphConfineSelection();

// Fills the views' handlers of tools 576-579 and the morph overlay.
void morphToolsInstall();
// Tests: the kept copy, the popup and the tool state back to their start.
void morphToolsReset();
