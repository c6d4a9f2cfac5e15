// The commands that work on the selection as a whole: the Edit menu (undo,
// the transform dialogs, face orientation, the Edit clipboard, unhiding
// faces), the top-bar Undo, Redo and Textures buttons, and the shell
// commands of the Effects, Materials, Options and Rendering menus that act on
// the selected objects (re-initialising, simplifying, decimating, snapping to
// the grid, statistics, the texture list and the renderer speed test).
//
// Every command is an int function of the widget that delivered the click,
// which it ignores; each returns 1 but simplifyCommand, which returns the
// result of the tool it runs.  The commands reached from the top bar release
// its pressed button on every path that reaches their end.
//
// The selection walk: a command applies itself to the object of each entry of
// the selection list from its head; outside selection kind 0 (objects) it
// stops after the first entry.
#pragma once

#include "graphobj.h"

// Top bar "Undo": one step back in the undo ring.
int undoLastStep(graphObjDef *w);
// Top bar "Redo": only releases the pressed button.
int redoButton(graphObjDef *w);
// Edit > "Undo": the Undo dialog.
int editUndoDialog(graphObjDef *w);

// Edit > "Move ...": dialog "Translate parameters" (dx, dy, dz, each "0");
// logs "menu translate :", records "Translate" and moves every object of the
// selection walk.  "Ok" with the fields unchanged moves by 0 and still
// records the step.  The three transform dialogs have a "Cancel" button that
// leaves everything as it was (no log line, no undo step).
int moveSelectionDialog(graphObjDef *w);
// Edit > "Rotate ...": whole-degree angles about the selection centre, each
// a right-handed turn about the axis its field names.
int rotateSelectionDialog(graphObjDef *w);
// Edit > "Scale x, y, z...": three factors about the selection centre.
int scaleSelectionDialog(graphObjDef *w);
// Edit > "Scale ...": one factor for all axes; a factor of exactly 1 does
// nothing at all (no log line, no undo step, no refresh).
int uniformScaleDialog(graphObjDef *w);
// Edit > "Center selected objects": moves the selection centre to the origin.
int centerSelection(graphObjDef *w);
// Edit > "Invert faces": reverses every face of each selected object once.
int invertFaces(graphObjDef *w);
// Edit > "Fix normals": consistent face orientation on each object of the
// selection walk.
int fixNormals(graphObjDef *w);

// The Edit clipboard; its domain follows the tool id: 208..223 the 2D shapes,
// 224..239 the 3D curve, any other the scene objects.
//
// Copy: empties the whole clipboard, then holds copies of the selected 2D
// shapes (each once, however many of its points are selected), a copy of
// the 3D curve, or a deep copy of the object of the first
// selection entry (selection kinds 0, 1, 2 and 11 only; an empty selection
// copies nothing and keeps the clipboard).
int editCopy(graphObjDef *w);
// Paste: appends copies of the clipboard's shapes to the edited set, replaces
// the edited 3D curve by a copy of the clipboard's, or (selection kind 0
// only) adds a copy of the clipboard object beside it, by (maximum - centre)
// of its box, as the only selection, recording "Duplicate" (kind added)
// after.  The clipboard stays, so one copy pastes many times.
int editPaste(graphObjDef *w);
// Delete: the selected 2D curve points (tools 209..212, curve2dPtDel) or
// curves (curve2dDel), the selected 3D curve points (curve3dPtDel), or, with a non-empty selection, what the
// selection kind names: the selected objects (objDel), faces (faceDel),
// vertices (vtxDel) or edges (edgeRm), each recording its own step.
int editDelete(graphObjDef *w);
// Cut: editCopy, then editDelete.
int editCut(graphObjDef *w);

// Edit > "Show All Faces": no face of the selected objects stays hidden (the
// first entry's object only outside kind 0).  No undo step.
int unhideFaces(graphObjDef *w);
// Materials > "Textures ...": the texture list window, nothing preselected.
int texturesCommand(graphObjDef *w);
// Effects > "Reinit. objects": cleans up the definition trees and meshes of
// the selection walk and rebuilds their planes, bounds and edges (a
// subdivision object with sharp edges asks whether to rebuild its edges or
// keep them).  No undo step; only the status line and the first view are
// redrawn.
int reinitObjects(graphObjDef *w);
// Effects > "Simplify": the tools toolbox's coplanar face merge; its result.
int simplifyCommand(graphObjDef *w);
// Effects > "Decimation ...": the decimation window on the first selected
// object's mesh.  When the window gives a new mesh, the undo step
// "Decimation" (a copy taken before the window opened) stays, a history
// step is pushed on the object and the new mesh replaces the object's own in
// place (same object, same list node, its history kept).  A cancelled window,
// or no window at all, changes and records nothing.  The views are not
// refreshed.
int decimateCommand(graphObjDef *w);
// Effects > "Vertex to Grid": records "Vertices to grid", snaps every vertex
// of the object of every selection entry to the document's grid (through the
// last shown view), then brings planes and bounds up to date.  When the
// objects came out as they were (every vertex on the grid already), the
// step is dropped.
int verticesToGrid(graphObjDef *w);
// Options > "Statistics ...": the statistics window on the scene objects,
// then a full refresh.
int statisticsCommand(graphObjDef *w);
// Rendering > "Test speed ...": asks the step count, the drawing mode (8:
// painter's pipeline into an 8-bit canvas, anything else: depth-buffer
// pipeline into a 32-bit raster) and the camera distance, then draws every
// object of the scene in a 320 x 200 blit window for every camera turn of
// the angle step (360 / steps, at least 1) about three axes.  Escape stops
// the run; End toggles single-stepping (Right draws the next frame).  A run
// that went through appends the renderer's timing report to "3dtime.txt";
// every run ends with the "Speed" dialog giving frames, time and rate.
int speedTest(graphObjDef *w);

// Installs the commands of this module in the command table.
void editCommandsInstall();
// Tests: every hook back to NULL.
void editCommandsReset();
