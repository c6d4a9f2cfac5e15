// The "Tree Draw" window: lays a tree record (treedraw.h) out top-down and
// shows it with scroll bars, a background grid, right-button dragging of
// nodes and clicks on button-shaped nodes.  Its client is the construction
// tree of an object's definition (csg3dTreeView).
#pragma once

#include "graphobj.h"
#include "treedraw.h"

// Measures the node texts and sets every node's centre and the record's
// width and height; hGap and vGap are the gaps between boxes in pixels.
void treeLayout(treeDrawDef *tree, int hGap, int vGap);
// The node's box in tree coordinates (see treeLayout for the sizes).
void treeNodeBox(const treeDrawDef *tree, const treeNodeDef *node, int *left, int *top, int *right, int *bottom);
// Lays the tree out (gaps 7 and 10) and shows it in the modal window until
// it closes; the record stays the caller's.
void treeWindow(treeDrawDef *tree);

// The canvas callbacks; the canvas's user data is the record.
int treeDraw(graphObjDef *canvas);
int treeEvent(int kind, int x, int y, int key, graphObjDef *canvas);

// Tests: forgets a window a failed test left open.
void treeWindowReset();
