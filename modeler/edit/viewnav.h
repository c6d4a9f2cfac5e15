// The view navigation tools (tool ids 560..566, chosen from the view
// toolbox; the views also run the rotate tool on a Ctrl drag and the move
// tool on an Alt drag whatever the tool) and the measure tool (the views run
// it while L was held at a left press).
//
// Each navigation tool keeps its own drag state, shared by the four views:
// the previous pointer position (the pan tool: the press), -1 outside a
// drag, so a drag event without a press changes nothing.  A right release
// opens the View popup.  Angles are one degree per pixel of pointer motion,
// about the selection centre.
#pragma once

#include "graphobj.h"

// 560: a vertical motion turns about the view's row 0, then a horizontal
// one about the (turned) row 1.
int viewRotateTool(int event, int x, int y, int key, graphObjDef *view);
// 561 (horizontal motion about row 2), 562 (vertical, row 0), 563
// (horizontal, row 1): the turn the document's tool id names.
int viewTurnTool(int event, int x, int y, int key, graphObjDef *view);
// 564: pointer up zooms in (orthographic: zoom + dy/4 above 1.0, else + dy/16,
// kept above 0; perspective: the depth translation decreases by dy/4).
int viewZoomTool(int event, int x, int y, int key, graphObjDef *view);
// 565: a rubber rectangle of the view's proportions; the release zooms into
// it and centres the view on its centre at the selection centre's depth.
int viewPanTool(int event, int x, int y, int key, graphObjDef *view);
// 566: the scene follows the pointer (orthographic: pixels / zoom;
// perspective: pixels / 4).
int viewMoveTool(int event, int x, int y, int key, graphObjDef *view);
// The distance between the press and the pointer on the plane through the
// origin facing the view: a rubber line and the info text
// "len=..\ndx=..\ndy=..\ndz=.." (start minus current point).
int measureTool(int event, int x, int y, int key, graphObjDef *view);

// Tests: every drag state back to none.
void viewNavReset();
