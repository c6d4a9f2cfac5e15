// Inside the UV editor: what its view, tools and popup share.  A UV view
// places the texture's top-left corner at O (the cached image centred on
// the view centre plus the pan); texture pixel (u, v) lies at
// O + trunc((u, v) x zoom).
#pragma once

#include <vector>

#include "graphobj.h"

struct face3dDef;
struct obj3dDef;
struct txtProjDef;
struct txtProjSeamDef;

// Pick tolerance of the UV tools, both axes, limits included.
enum { UV_PICK = 5 };

// The screen frame of a UV view.
struct uvPlaceDef {
  int ox, oy;    // texture pixel (0, 0) on the screen
  float zoom;    // screen pixels per texture pixel, above 0
};
uvPlaceDef uvPlace(graphObjDef *view);
void uvToScreen(const uvPlaceDef &pl, float u, float v, int *x, int *y);
// The texture pixel under (x, y), truncated, and its float form.
void uvFromScreen(const uvPlaceDef &pl, int x, int y, int out[2]);
void uvFromScreenF(const uvPlaceDef &pl, int x, int y, float out[2]);
// 1 when the screen points lie within UV_PICK pixels on both axes.
int uvNear(int x, int y, int px, int py);

// The edited object's mesh (NULL outside the mode) and the current UV
// projector's state.
obj3dDef *uvMesh();
// 1 when seam i of p names UV points, vertices, an edge, faces and corners
// that exist (in mesh when given): a stale record is skipped everywhere.
int uvSeamValid(const txtProjDef *p, const obj3dDef *mesh, int i);
// 1 when i is a UV point of p.
int uvPointValid(const txtProjDef *p, int i);

// The document's UV selection as ints, and back (the list rewritten).
std::vector<int> uvSelectionItems();
void uvSelectionSet(const std::vector<int> &items);
// The selected UV points of the current projector that exist (selection
// order), once each.
std::vector<int> uvSelectedPoints();
// Appends a record of the edited object naming index (and face when given)
// to the mesh selection.
void uvAddRecord(int index, face3dDef *face);
// Copies the UV points into the faces, then the shell's refresh.
void uvPointsChanged();
void uvCursor(int which);
int uvShiftHeld();
// The manipulator frame back on the selection's centre, along u.
void uvManipulatorReset();
// The selection tools' and transform tools' drag state back to idle.
void uvToolsReset();
// A drag the views ended: the current projector's UV points and the
// manipulator as its press left them, copied into the faces when the drag
// had moved them.
void uvToolsCancel();
// The tool part of the UV view: tools 1025..1031.
int uvViewTool(int event, int x, int y, int key, graphObjDef *view);
