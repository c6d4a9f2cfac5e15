// Edge mode: the view tools that pick, move, lasso and add the edges of one
// mesh object (tool ids 256-258 and 260), the drags of the bevel (259) and
// of doubled, tripled, holed or extruded edge paths (261-264), the edge
// popup with its selection commands, and the edge toolbox's commands.
//
// The selection (kind 11) names edges by index in the mesh of its first
// record's object (the edited object).  Tools 256-258 and 260 ignore every
// event while the selection is empty; a right press in any edge tool opens
// the edge popup.  Each tool keeps its drag state in this module, one set
// shared by the four views.  Every edit first makes the object a plain mesh
// (history kind Mesh, "Edit") and leaves the planes of the faces it moved
// current.
//
// The commands that hand over to a tool with work pending (add edge, bevel,
// double, triple, hole, extrude) register the finishing step as the pending
// tool's (switchToolWithCancel), which runs when the tool is left.  Running such a command again while
// its tool is current first finishes the earlier work, so every working
// record is committed and freed once.
#pragma once

#include "graphobj.h"
#include "list.h"
#include "vec3d.h"

struct modDocDef;
struct modObjDef;
struct obj3dDef;

// ---- tools (the views' toolHandler form; each returns 1) ----

int edgeSelectTool(int event, int x, int y, int key, graphObjDef *view);  // 256
int edgeMoveTool(int event, int x, int y, int key, graphObjDef *view);    // 257
int edgeAddTool(int event, int x, int y, int key, graphObjDef *view);     // 258
int edgeBevelTool(int event, int x, int y, int key, graphObjDef *view);   // 259
int edgeLassoTool(int event, int x, int y, int key, graphObjDef *view);   // 260
int edgePathTool(int event, int x, int y, int key, graphObjDef *view);    // 261-264

// The edge of the first record's object whose handle (midpoint) lies in the
// pick box of (x, y): the first in index order, replaced by a later one only
// when that one's eye depth is above 0 and below the kept one's.  Edges
// whose faces are both hidden are passed over.  -1 for none.
int edgePick(graphObjDef *view, int x, int y);
// The far corners of the faces around vertex v of the object's mesh: the
// corners that are neither v nor its neighbours along the face, each once.
// Returns them as a list of (intptr_t) vertex indices, the last found first
// (free with listFree), and replaces doc's selection by one vertex record
// per candidate, also the last found first (empty when v has none).
listDef *edgeAddCandidates(int v, modObjDef *obj, modDocDef *doc);

// ---- the edge popup ----

// Builds the edge popup (the View popup as its "View" submenu) and opens it
// at (x, y); nothing when the widget's window has no dialog.
void openEdgePopup(graphObjDef *view, int x, int y);
// The popup record (tests).
graphObjDef *edgePopupMenu();
// The popup's selection commands; each replaces the selection by a new list
// (the records pushed, so in reverse order of discovery) and returns 1.
// The edges sharing an end with a selected edge, the selected ones left out
// (tool 256).
int edgeSelectConnected();
// The shown faces of the selected edges (face mode, tool 32).
int edgeSelectConnectedFaces();
// The end vertices of the selected edges (vertex mode, tool 48).
int edgeSelectConnectedVertices();
// The border edges of the first record's object, may be none (tool 256).
int edgeSelectBorder();

// ---- commands (toolbox entries and popup items; each returns 1) ----

// Tools 256 (with a refresh of everything), 260 and 257.
int edgeSelect();
int edgeLasso();
int edgeMove();
// Asks in how many parts to cut every selected edge (undo step "Cut edge");
// answers below 2 change nothing, answers above EDGE_CUT_MAX_PARTS are
// refused with the request limits' warning; either leaves no undo step.
// Tool 256.
int edgeCut();
enum { EDGE_CUT_MAX_PARTS = 100000 };
// Tool 258 over a vertex selection: the edge selection is kept aside
// (edgeAddBegin) until the tool is left (edgeAddEnd gives it back).
int edgeAdd();
void edgeAddBegin();
int edgeAddEnd();
// The first record's edge becomes a triangle on the centre of one of its
// faces; with two faces the user picks the side, "Cancel" keeps the mesh
// and leaves no undo step.
int edgeToFace();
// Joins the two faces of the first record's edge when they draw alike.
int edgeRm();
// Bevels the first record's edge at 50 % and hands over to tool 259; a
// bevel still pending is finished first.
int edgeBevel();
// Every bevel record freed (the bevelled mesh stays as its percentage
// left it).  1.
int edgeBevelEnd();
// Every bevel record at p percent of its travel.
void edgeBevelSetPercent(float p);
// The selected edge paths opened as a band, a double band or a hole, or
// extruded into a strip (the "Extrude Edges" dialog asks its subdivisions),
// then tools 261, 262, 263 or 264 drag the new vertices.  Subdivisions
// above EDGE_CUT_MAX_PARTS, or a strip of more faces than one request may
// make (reqlimit.h), are refused with a warning, as is a strip memory cannot
// hold; the mesh is then unchanged, no undo step is left and the edge
// selection tool comes back.
int edgeDouble();
int edgeTriple();
int edgeHole();
int edgeBorder();
// The current edge-doubling record's mesh gets its face planes back, the
// record is freed.  1.
int edgeDoublingEnd();
// Puts the current record's vertices at distance d; nothing without one.
void edgeDoublingSetDistance(float d);
// The crease byte of every selected edge: 255 (sharp: subdivision keeps the
// edge) or 0 (smooth); the panels and views show the change.  Nothing with
// an empty selection.  No undo step.
int edgeSetSharp();
int edgeSetSmooth();
// Moves the end vertices of the selected edges by d, each vertex once: every
// object touched becomes a plain mesh and gets the planes of the faces it
// moved and its bounds current.  Nothing for a zero or non-finite d.  The
// number of vertices moved.
int edgeTranslateSelection(const vec3dDef *d);
// 1 while an edge-doubling record is current; the number of bevel records.
int edgeDoublingInProgress();
int edgeBevelCount();

// The library's edge-mode slots: the handlers of tools 256-264.
void edgeToolsInstall();
// Tests: the tools' state, the working records, the kept selection and the
// popup back to their start.
void edgeToolsReset();
