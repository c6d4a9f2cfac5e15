// Patch mode: the control-point tools, the overlay and the toolbox commands.
#include "patchmode.h"

#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "draw.h"
#include "inputdlg.h"
#include "list.h"
#include "moddoc.h"
#include "msgdlg.h"
#include "patch.h"
#include "reqlimit.h"
#include "view.h"
#include "wingraph.h"

namespace {

// The point being dragged by 177, -1 when none.
int dragIndex = -1;
// Every control point at that drag's press, which a drag the views end puts
// back (a point's move may carry its neighbours across a link).
std::vector<point3dDef> pointsAtPress;

// With dragIndex at -1, moveDrag and moveRelease do nothing until movePress grabs a point again.
// The saved points are given back too, since clear() alone keeps their memory.
void forgetPress()
{
  dragIndex = -1;
  pointsAtPress.clear();
  pointsAtPress.shrink_to_fit();
}

// Half the side of the pick box and the size given to the markers. The floor of 1 leaves at least
// 3 x 3 pixels to hit, even if the view's setting is zero or negative.
int boxSize()
{
  int b = viewSelBoxSize();
  return b < 1 ? 1 : b;
}

// Selection records hold plain indices that can outlast the patches they were made for, so an
// index is checked here before it reaches points[]. With no patches, or for -1, the answer is 0.
int validPoint(int index) { return modDoc.patchMesh && index >= 0 && index < modDoc.patchMesh->pointCount; }

void showPoint(graphObjDef *view, int index)
{
  if (!validPoint(index))
    return;
  const point3dDef &p = modDoc.patchMesh->points[index];
  viewInfof(view, "x=%g\ny=%g\nz=%g", p.x, p.y, p.z);
}

int shiftHeld() { return keyPressed(ZVKEY_SHIFT) || keyPressed(ZVKEY_RSHIFT); }

// Whether control point index's pixel is within the pick box of (x, y).
int hits(graphObjDef *view, int index, int x, int y)
{
  // A copy is projected, so the projection's results do not land in the mesh.
  point3dDef p = modDoc.patchMesh->points[index];
  viewProjectPoint(view, &p, viewDrawFocal(view));
  int px, py;
  viewPointPixel(view, &p, &px, &py);
  int b = boxSize();
  // Both edges count: with b = 3, a point at pixel column 100 is hit from 97 to 103.
  return abs(px - x) <= b && abs(py - y) <= b;
}

// The selection record of control point index, or NULL.
listDef *selectedNode(int index)
{
  for (listDef *l = modDoc.selection; l; l = l->next)
    if (((selectionDef *)l->item)->index == index)
      return l;
  return NULL;
}

// Adds a record that names no object, just the point's index. If the list cannot take it, the
// record is freed here, as nothing else would own it.
void selectPoint(int index)
{
  selectionDef *s = selectionNew(NULL);
  if (!s)
    return;
  s->index = index;
  if (!listAdd(&modDoc.selection, s))
    selectionFree(s);
}

// Where several points lie under the pointer, the one with the lowest index wins. A press that
// hits nothing keeps the selection; Shift toggles the hit point, and a plain press makes it the
// whole selection.
int selectPress(int x, int y, graphObjDef *view)
{
  patchMeshDef *m = modDoc.patchMesh;
  if (!m)
    return 1;
  int hit = -1;
  for (int i = 0; i < m->pointCount && hit < 0; i++)
    if (hits(view, i, x, y))
      hit = i;
  if (hit < 0)
    return 1;
  if (shiftHeld()) {
    listDef *node = selectedNode(hit);
    if (node) {
      selectionDef *s = (selectionDef *)node->item;
      listRemove(&modDoc.selection, s);
      selectionFree(s);
    } else {
      selectPoint(hit);
    }
  } else {
    selectionClear(&modDoc);
    selectPoint(hit);
  }
  viewRefreshAll();
  showPoint(view, hit);
  return 1;
}

// A drag starts on a point that is already selected; a press elsewhere leaves dragIndex alone, so
// the drag events that follow move nothing.
int movePress(int x, int y, graphObjDef *view)
{
  if (!modDoc.patchMesh)
    return 1;
  int grabbed = -1;
  for (listDef *l = modDoc.selection; l && grabbed < 0; l = l->next) {
    int i = ((selectionDef *)l->item)->index;
    if (validPoint(i) && hits(view, i, x, y))
      grabbed = i;
  }
  if (grabbed < 0)
    return 1;
  dragIndex = grabbed;
  pointsAtPress.assign(modDoc.patchMesh->points, modDoc.patchMesh->points + modDoc.patchMesh->pointCount);
  // The drag measures from where each point was at the press.
  for (listDef *l = modDoc.selection; l; l = l->next) {
    int i = ((selectionDef *)l->item)->index;
    if (validPoint(i)) {
      point3dDef &p = modDoc.patchMesh->points[i];
      // During the drag, world holds the position at the press while x, y and z follow the
      // pointer.
      p.world.x = p.x;
      p.world.y = p.y;
      p.world.z = p.z;
    }
  }
  return 1;
}

// Control point index to its saved position + delta.
void moveFromSaved(int index, const vec3dDef &delta)
{
  // The target is the saved position plus the whole delta, so steps do not add up: from x = 10,
  // deltas of 3 and then 5 give 13 and then 15, not 18. The change goes through patchMeshMovePoint
  // so that linked neighbours can follow.
  point3dDef p = modDoc.patchMesh->points[index];
  p.x = p.world.x + delta.x;
  p.y = p.world.y + delta.y;
  p.z = p.world.z + delta.z;
  patchMeshMovePoint(modDoc.patchMesh, index, &p);
}

int moveDrag(int x, int y, graphObjDef *view)
{
  // The patches may have gone since the press (entry 8, a new set).
  if (dragIndex < 0 || !validPoint(dragIndex))
    return 1;
  // Projecting the grabbed point gives its depth in this view; the pointer is then taken back to
  // space at that depth, and the distance from the saved position becomes the delta for the whole
  // selection.
  point3dDef p = modDoc.patchMesh->points[dragIndex];
  viewProjectPoint(view, &p, viewDrawFocal(view));
  viewUnprojectAtDepth(view, x, y, &p);
  vec3dDef delta = {p.x - p.world.x, p.y - p.world.y, p.z - p.world.z};
  for (listDef *l = modDoc.selection; l; l = l->next) {
    int i = ((selectionDef *)l->item)->index;
    if (i != dragIndex && validPoint(i))
      moveFromSaved(i, delta);
  }
  // The grabbed point goes last, so that a neighbour's move across a link cannot leave it away
  // from the pointer.
  moveFromSaved(dragIndex, delta);
  patchModeRebuild();
  // While dragging, just this view is redrawn; moveRelease refreshes them all.
  viewDraw(view);
  showPoint(view, dragIndex);
  return 1;
}

// A drag the views ended: the points as they were at the press.
void cancelDrag(graphObjDef *view)
{
  patchMeshDef *m = modDoc.patchMesh;
  // The counts must agree before the copy, because the patches may have been replaced since the
  // press and a smaller set would be overrun.
  if (dragIndex >= 0 && m && (int)pointsAtPress.size() == m->pointCount) {
    std::copy(pointsAtPress.begin(), pointsAtPress.end(), m->points);
    patchModeRebuild();
    viewRefreshAll();
    showPoint(view, dragIndex);
  }
  forgetPress();
}

int moveRelease(graphObjDef *view)
{
  if (dragIndex < 0)
    return 1;
  // Kept aside because forgetPress sets dragIndex to -1.
  int index = dragIndex;
  forgetPress();
  viewRefreshAll();
  showPoint(view, index);
  return 1;
}

// The overlay's pixel of a projected point: the whole offset rounded once.
void overlayPixel(graphObjDef *view, const point3dDef &p, int *x, int *y)
{
  float z = viewOf(view)->zoom;
  float cx = (float)(view->left + view->width / 2), cy = (float)(view->top + view->height / 2);
  *x = viewTrunc(p.eye.x * z + cx);
  *y = viewTrunc(cy - p.eye.y * z);
}

void marker(graphObjDef *view, const vec3dDef &at)
{
  point3dDef p = {};
  p.x = at.x;
  p.y = at.y;
  p.z = at.z;
  viewProjectPoint(view, &p, viewDrawFocal(view));
  int x, y;
  overlayPixel(view, p, &x, &y);
  drawSquareMarker(x, y, boxSize());
}

void wire(graphObjDef *view, obj3dDef *mesh)
{
  if (!mesh)
    return;
  viewDef *v = viewOf(view);
  // The mesh must be projected for this view before either drawing call, since each view has its
  // own matrix.
  viewProjectMesh(view, mesh, &v->matrix, viewLight(&modDoc));
  if (v->drawMode == VIEW_WIRE_VISIBLE)
    drawMeshWireVisible(view, mesh);
  else
    drawMeshWire(view, mesh);
}

// Asks a size with the input dialog: 1 with its answer read as a number in
// *size, or 0 after the warning that refuses one past the float range.
int askSize(const char *title, const char *prompt, float *size)
{
  return reqTypedFloatOrWarn(title, prompt, inputDialog(title, prompt, "10.0"), size);
}

}  // namespace

int patchTool(int event, int x, int y, int, graphObjDef *view)
{
  // Handled ahead of the tool switch, so a drag is put back whichever tool is current by then.
  if (event == VIEW_EV_CANCEL) {
    cancelDrag(view);
    return 1;
  }
  switch (modDoc.toolId) {
    case TOOL_PATCH_FIRST:
      if (event == VIEW_EV_RIGHT_UP)
        return viewSetTool(TOOL_PATCH_2);
      if (event == VIEW_EV_LEFT_DOWN)
        return selectPress(x, y, view);
      return 1;
    case TOOL_PATCH_2:
      switch (event) {
        case VIEW_EV_RIGHT_UP: return viewSetTool(TOOL_PATCH_FIRST);
        case VIEW_EV_LEFT_DOWN: return movePress(x, y, view);
        case VIEW_EV_DRAG: return moveDrag(x, y, view);
        case VIEW_EV_LEFT_UP: return moveRelease(view);
        default: return 1;
      }
    default:
      return 1;
  }
}

void patchDraw(graphObjDef *view)
{
  patchMeshDef *m = modDoc.patchMesh;
  if (!m || m->pointCount < 1)
    return;
  vec3dDef mean = {0, 0, 0};
  for (int i = 0; i < m->pointCount; i++)
    vec3dAdd(&mean, &mean, &m->points[i]);
  // The early return on an empty mesh keeps this from dividing by zero.
  vec3dScale(&mean, 1.0f / (float)m->pointCount);
  setColor(viewColors.selectedBoxColor);
  marker(view, mean);
  setColor(viewColors.unselectedColor);
  // Bit 2 of patchShow shows the tessellated preview, bit 1 the cage with the selected points. The
  // preview comes first, so the cage is drawn over it.
  if (modDoc.patchShow & 2)
    wire(view, modDoc.patchPreview);
  setColor(viewColors.selectedColor);
  if (modDoc.patchShow & 1) {
    wire(view, modDoc.patchCage);
    for (listDef *l = modDoc.selection; l; l = l->next) {
      int i = ((selectionDef *)l->item)->index;
      if (validPoint(i))
        marker(view, m->points[i]);
    }
  }
}

// ---- toolbox commands ----

int patchSelectTool(graphObjDef *) { return viewSetTool(TOOL_PATCH_FIRST); }
int patchMoveTool(graphObjDef *) { return viewSetTool(TOOL_PATCH_2); }

int patchShowCycle(graphObjDef *)
{
  int s = modDoc.patchShow;
  // Cycles cage, preview, both: 1, 2, 3, then 1 again. Any other value also becomes 1, so
  // something is always shown.
  modDoc.patchShow = s == 1 ? 2 : s == 2 ? 3 : 1;
  return viewSetTool(TOOL_PATCH_FIRST);
}

int patchContinuity(graphObjDef *)
{
  if (modDoc.selection) {
    int button = warningDialog("Patch continuity", "Choose the continuity :", "C0", "C1", "C2");
    // Buttons 1 to 3 stand for C0 to C2, hence button - 1 below; an answer under 1 changes
    // nothing.
    if (button >= 1 && modDoc.patchMesh) {
      for (listDef *l = modDoc.selection; l; l = l->next)
        patchMeshSetContinuity(modDoc.patchMesh, ((selectionDef *)l->item)->index, button - 1);
      patchModeRebuild();
    }
  }
  return viewSetTool(TOOL_PATCH_FIRST);
}

int patchNewFlat(graphObjDef *)
{
  float size;
  // A refused size returns before patchModeReplace, so the present patches and tool stay.
  if (!askSize("Patch size", "Size", &size))
    return 1;
  const float centre[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
  patchModeReplace(patchMeshNewPlane(size, centre, normal));
  return viewSetTool(TOOL_PATCH_FIRST);
}

int patchNewCube(graphObjDef *)
{
  float size;
  if (!askSize("Patch Cube", "Cube size", &size))
    return 1;
  const float centre[3] = {0, 0, 0};
  patchModeReplace(patchMeshNewCube(size, centre));
  return viewSetTool(TOOL_PATCH_FIRST);
}

int patchLeave(graphObjDef *)
{
  // NULL frees the mesh and, through the rebuild, its preview and cage.
  patchModeReplace(NULL);
  return viewSetTool(TOOL_OBJ_SELECT);
}

// Makes the preview and cage anew from the mesh; it must follow every change to the points, or the
// views draw the old shape. Both pointers are cleared before the early return, so none is left
// pointing at freed memory.
void patchModeRebuild()
{
  obj3dFree(modDoc.patchPreview);
  obj3dFree(modDoc.patchCage);
  modDoc.patchPreview = modDoc.patchCage = NULL;
  if (!modDoc.patchMesh)
    return;
  modDoc.patchPreview = patchMeshTessellate(modDoc.patchMesh, modDoc.patchSteps);
  modDoc.patchCage = patchMeshToCage(modDoc.patchMesh);
}

// Takes ownership of mesh and frees the old one, unless the same mesh is passed back. NULL leaves
// no patches.
void patchModeReplace(patchMeshDef *mesh)
{
  if (mesh != modDoc.patchMesh)
    patchMeshFree(modDoc.patchMesh);
  modDoc.patchMesh = mesh;
  patchModeRebuild();
}

// Forgets the drag without putting points back; the document's patches are not touched.
void patchModeReset() { forgetPress(); }
