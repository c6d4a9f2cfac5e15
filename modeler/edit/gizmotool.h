// The temporary gizmo tool (tool ids 144 "Ellipse" and 145 "Rect"): the
// user moves, turns and scales the document's guide shape (modDoc.toolGizmo)
// by its three guide points, the centre, the turn handle and the scale
// handle, before the duplicate-on-ellipse or duplicate-on-rectangle command
// makes its copies around it.
//
// A command that places a guide puts it in the document's slot
// (toolGizmoSet), makes tool 144 or 145 current and rebuilds the toolbox
// column; the views then draw the guide (drawToolGizmo) and hand their
// events to the tool.  The drag state is one record shared by the views.
#pragma once

#include "graphobj.h"
#include "modobj.h"

// The document's guide becomes gizmo (taken over; the one before freed).
void toolGizmoSet(toolGizmoDef *gizmo);
// Frees the document's guide; the slot becomes NULL.
void toolGizmoClear();

// The tool: hover shows what a press would grab, a press on a guide point
// starts the move (centre), turn (turn handle, whole degrees about the
// view's depth axis) or scale (scale handle, per axis) and each drag step
// sets the guide's matrix to the drag applied after the matrix at the
// press.  name ("Ellipse", "Rect") heads the info text.  1.
int tempGizmoTool(int event, int x, int y, int key, graphObjDef *view, const char *name);
// The overlay of tools 144 and 145: the guide's wireframe and a marker at
// each guide point; nothing without a guide.
void drawToolGizmo(graphObjDef *view);

// Fills the views' handlers of tools 144 and 145 and the gizmo overlay.
void gizmoToolInstall();
// Tests: the drag state back to its start.
void gizmoToolReset();
