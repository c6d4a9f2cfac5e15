// The vertex tools: the view tools of vertex mode (select, move, grab, move
// parallel to or along the normal of the current plane, edit a vertex
// normal, add a vertex on an edge, lasso, scale, rotate, bevel), the vertex
// popup with its selection commands, and the callbacks that choose a tool
// (shared by the popup and the vertex toolbox).
//
// The tools edit the mesh of the selection's first record's object; the
// selection (kind 2) names vertices by index.  Each tool keeps its drag
// state in this module, one set shared by the four views.  Every edit of a
// vertex first makes the object a plain mesh (history kind Mesh, "Edit")
// and leaves the planes of the faces it touched current.  The shell's
// services come through viewHooks; the popup and the keys call the vertex
// toolbox's commands (vtxtbx.h) and the bevel directly.
#pragma once

#include "graphobj.h"
#include "moddoc.h"
#include "modobj.h"

// ---- view tools (toolHandler form; each returns 1) ----

int vtxSelectTool(int event, int x, int y, int key, graphObjDef *view);      // 48
int vtxMoveTool(int event, int x, int y, int key, graphObjDef *view);        // 49
int vtxGrabTool(int event, int x, int y, int key, graphObjDef *view);        // 50
int vtxAddTool(int event, int x, int y, int key, graphObjDef *view);         // 51
int vtxPlaneMoveTool(int event, int x, int y, int key, graphObjDef *view);   // 54
int vtxNormalMoveTool(int event, int x, int y, int key, graphObjDef *view);  // 56
int vtxEditNormalTool(int event, int x, int y, int key, graphObjDef *view);  // 57
int vtxLassoTool(int event, int x, int y, int key, graphObjDef *view);       // 58
int vtxScaleTool(int event, int x, int y, int key, graphObjDef *view);       // 59
int vtxRotateTool(int event, int x, int y, int key, graphObjDef *view);      // 60
int vtxBevelTool(int event, int x, int y, int key, graphObjDef *view);       // 61

// Inserts a vertex on the edge point nearest the pointer among the edges of
// faces found visible, within 10 squared pixels; records "Add Vertex".  1
// when a vertex was added (the mesh's last), else 0.
int vtxAddOnNearestEdge(graphObjDef *view, int x, int y, modObjDef *obj);
// a - b: the order of the face-index lists.
int compareInts(int a, int b);

// ---- the vertex popup ----

// Builds the vertex popup (the View popup as its "View" submenu) and opens
// it at (x, y); nothing when the widget's window has no dialog.
void openVertexPopup(graphObjDef *view, int x, int y);
// The popup record (tests).
graphObjDef *vertexPopupMenu();
// The selection commands: each builds a new list, frees the old selection
// and installs the new one (which may be empty).  The ring of neighbours
// outside the selection; the selection with its neighbours; the vertices of
// border edges; the faces using the selected vertices (face mode, tool 32).
int selectConnectedVertices(graphObjDef *menu);
int selectConnectedVerticesInclude(graphObjDef *menu);
int selectBorderVertices(graphObjDef *menu);
int vtxPopupSelectFaces(graphObjDef *menu);

// ---- tool-choosing callbacks (() -> 1; set the tool, rebuild the column) ----

int vtxSelect();
int vtxLasso();
int vtxMove();
// The grab radius becomes 10 when not above 0 (logged).
int vtxGrab();
int vtxAdd();
int vtxNormal();
// With two or more records: the undo step, the begin operation and tool 59
// (60); otherwise tool 48 and no undo step.
int vtxScale();
int vtxRotate();
// Tool 48.
int vtxBackToSelect();

// ---- scaling and rotating the selection from its saved positions ----

// The centre is the mean of the named positions, the handle their
// component-wise maximum; each named vertex's saved position is its
// position; factor 0 (angle 0, axis 0).
void vtxScaleBegin(modDocDef *doc);
// Every named vertex becomes centre + f (saved - centre), the handle too.
void vtxScaleApply(modDocDef *doc, float factor);
float getVtxScaleFactor();
void vtxRotateBegin(modDocDef *doc);
// Rotates the saved positions about the centre by degrees (brought into
// 0..359) about the axis.
void vtxRotateApply(modDocDef *doc, const vec3dDef *axis, int degrees);
int getVtxRotateAngle();
vec3dDef getVtxRotateAxis();
// The handle and centre icons of tools 59 and 60 (the views call them while
// markers show).
void drawVtxScaleGizmo(graphObjDef *view);
void drawVtxRotateGizmo(graphObjDef *view);
// The bevel percentage the bevel tool drags (the "Bevel" panel shows and
// sets it; the bevel command sets it back to 50); 50 at the start.
float getVtxBevelPercent();
void setVtxBevelPercent(float percent);

// The bevel command (beside the edge bevel, in edgecmd.cpp): bevels every
// selected vertex, with an undo step and its log line even on an empty
// selection, and leaves bevel records that tool 61 drags; 1.
int vtxBevel();
// Every bevel record places its new points at percent / 100 along their
// edges, the planes of their meshes made again.
void vtxBevelSetPercent(float percent);
// Frees the bevel records (the geometry stays): the bevel tool's cancel
// step.  1.
int vtxBevelEnd();
// The number of bevel records alive (tests).
int vtxBevelCount();

// Fills the views' handlers of the vertex tools and their two overlays.
void vtxToolsInstall();
// Tests: the tools' state and the popup back to their start.
void vtxToolsReset();
