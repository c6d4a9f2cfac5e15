// The object tools: the view handlers of object mode (select 0 and 10, move
// 1, rotate 2, scale 3, duplicate 4, pivot 6) and the object popup they
// share on a right press.
//
// The drag state is one record for the four views (one drag at a time).  A
// move, rotate, scale or duplicate press on the tool's handle records the
// undo step and backs up the vertex positions of the selected objects; every
// drag event rewrites the positions from that backup through the current
// matrix, and the release puts the backup back and applies the matrix once
// through modObjTransform (mesh, normals, bounds, pivot, skeleton,
// placement).  The select tool's object drag and the pivot drag change the
// scene at once, with no log line; each records one undo step at its press
// ("Move object", "Move pivot"), dropped again when the release comes where
// the press was.
//
// Handles are picked within selBoxSize pixels on both axes; of several, the
// first in list order wins (scene list for picking, selection list for the
// drag handles).  The move and duplicate handle is the selection centre; the
// rotate and scale handle is the upper corner of the selection's boxes, the
// centre of the turn or scaling being the lone object's pivot, or the mean
// of the selected objects' centres.
#pragma once

#include "graphobj.h"

// What the object tools call outside this library; the shell fills the
// slots at start-up and each NULL slot does nothing.
struct objToolHooksDef {
  // Enter: the transform dialogs (move: also the duplicate tool).
  graphObjCallbackFn moveDialog;
  graphObjCallbackFn rotateDialog;
  graphObjCallbackFn scaleDialog;
  // The Delete key of the select tool: deletes the selected objects.
  graphObjCallbackFn objDel;
  // Entries of the object popup served by the tools toolbox: the pivot
  // tool, the three symmetries and the 45-degree turns.
  graphObjCallbackFn toolPivot;
  graphObjCallbackFn toolXYSym;
  graphObjCallbackFn toolXZSym;
  graphObjCallbackFn toolYZSym;
  graphObjCallbackFn toolXRot;
  graphObjCallbackFn toolYRot;
  graphObjCallbackFn toolZRot;
};
extern objToolHooksDef objToolHooks;

// The handlers (toolHandler form; each returns 1).
int objSelectTool(int event, int x, int y, int key, graphObjDef *view);
int objMoveTool(int event, int x, int y, int key, graphObjDef *view);
int objRotateTool(int event, int x, int y, int key, graphObjDef *view);
int objScaleTool(int event, int x, int y, int key, graphObjDef *view);
int objDupTool(int event, int x, int y, int key, graphObjDef *view);
int objPivotTool(int event, int x, int y, int key, graphObjDef *view);

// Builds the 16-entry object popup (its "View" entry the View popup of the
// view) and opens it at (x, y); nothing when the view's window has no
// dialog.
void openObjectPopup(graphObjDef *view, int x, int y);
// The popup's tool entries: store tool id 0..4 and rebuild the toolbox
// column; 1.
int objPopupSelect(graphObjDef *menu);
int objPopupMove(graphObjDef *menu);
int objPopupRotate(graphObjDef *menu);
int objPopupScale(graphObjDef *menu);
int objPopupDup(graphObjDef *menu);
// The popup record (tests).
graphObjDef *objectPopupMenu();

// Tests: drag state freed and cleared, popup closed and emptied, hooks NULL.
void objToolsReset();
