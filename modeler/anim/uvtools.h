// The UV editor's tools: choosing the selection tools (1025 points, 1026
// points by lasso, 1030 faces, 1031 UV edges) and the transform tools (1027
// move, 1028 rotate, 1029 scale), the two selections kept in step (the
// document's mesh selection of the edited object and its uvSelection), the
// manipulator handlers and the split and merge of the UV layout.
//
// uvSelection holds UV point indices in the vertex and face tools and UV
// edge (seam) indices in the edge tool.  The manipulator frame lives in
// modDoc.uvManipulator: slot 0 its centre (x = u, y = v, texture pixels),
// slot 1 its first arm's unit direction, the handle slots placed by the UV
// view's drawing (drawManipulators): 3, 6, 12 move along the first arm, the
// second arm and free; 4, 7 the arm ends (rotation); 5, 8, 14, 15 scale
// along the first arm, the second arm, free and uniform.
//
// Seam records come from files and outlive mesh edits: every tool skips a
// seam whose UV points, vertices, edge, faces or corners do not exist.
#pragma once

#include "graphobj.h"

struct face3dDef;

// Tool choices (toolbox rows and popup items); each 1.
int textureProjVtxRectSel();
int textureProjFaceSel();
int textureProjEdgeSel();
int textureProjVtxMove();
int textureProjVtxRot();
int textureProjVtxScale();
// Cuts the layout along the selected UV edges (edge tool with edges) or
// joins the selected UV points of each vertex (vertex tools with vertices);
// otherwise a warning.  1.
int textureProjEdgeSplit();
int textureProjVtxMerge();

// The mesh selection from uvSelection: the vertices of the selected UV
// points (kind vertices) or the mesh edges of the selected UV edges (kind
// edges), each once; empty for other kinds.
void meshSelectionFromUvSelection();
// 1 when uvSelection holds item.
int uvSelectionHas(int item);
// 1 when a selection record names element (a face index for kind faces, else
// the record's index).
int meshSelectionHas(int element);
// Centre of the selection in texture pixels (integer means); (0, 0) with
// nothing selected.
void uvSelectionCenter(int out[2]);
// 1 when uv lies inside the face's texture-position polygon (crossing
// parity, integer arithmetic); 0 for a face without positions.
int uvFaceContainsPoint(const face3dDef *face, const int uv[2]);
// Moves the UV points of the selection (of its faces, points or edges) by
// delta and copies them to the faces; nothing for (0, 0).  1 when points
// moved.
int uvSelectionTranslate(const int delta[2]);

// The manipulator handlers of the UV view: (event, x, y, state, press x,
// press y, view) -> 1 when taken.  state: -1 idle; move 5 free, 2 first arm,
// 3 second arm; rotate 1 centre, 6 first arm, 7 second arm; scale 1 centre,
// 10 first arm, 11 second arm, 13 free, 14 uniform.
int uvMoveManipulator(int event, int x, int y, int *state, int *pressX, int *pressY, graphObjDef *view);
int uvRotateManipulator(int event, int x, int y, int *state, int *pressX, int *pressY, graphObjDef *view);
int uvScaleManipulator(int event, int x, int y, int *state, int *pressX, int *pressY, graphObjDef *view);
