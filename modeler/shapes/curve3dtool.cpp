// The 3D curve point tools of the views.
#include "curve3dtool.h"

#include <stdlib.h>

#include <initializer_list>

#include "curve3d.h"
#include "inputdlg.h"
#include "poly2d.h"
#include "reqlimit.h"
#include "shapeint.h"
#include "shapemode.h"
#include "view.h"
#include "wingraph.h"

namespace {

// The one drag of the whole program.
struct curve3dDragDef {
  int grabbed;          // point index, -1 none
  int pressX, pressY;   // where 224's grabbing press was
  curve3dDef *atPress;  // owned copy of the curve at a grabbing press, or NULL
};

curve3dDragDef drag = {-1, 0, 0, NULL};

void dropPressState()
{
  curve3dFree(drag.atPress);
  drag.atPress = NULL;
}

// A drag the views ended: the curve as it was at the press, the press's
// step dropped.
void cancelDrag()
{
  if (drag.atPress && curve3dAssign(modDoc.curve3d, drag.atPress)) {
    viewDropPressStep();
    viewRefreshAll();
  }
  dropPressState();
  drag.grabbed = -1;
}

int wrap(int i, int n) { return ((i % n) + n) % n; }

curve3dDef *curve() { return modDoc.curve3d; }

// A record's point index, or -1 when it names no point of the curve.
int recordIndex(const listDef *l)
{
  int i = ((const selectionDef *)l->item)->index;
  return i >= 0 && i < curve()->count ? i : -1;
}

curve3dPointDef *grabbedPoint()
{
  curve3dDef *c = curve();
  return c && drag.grabbed >= 0 && drag.grabbed < c->count ? &c->points[drag.grabbed] : NULL;
}

bool hitPoint(graphObjDef *view, int i, int x, int y)
{
  const curve3dPointDef &p = curve()->points[i];
  vec3dDef w = {p.x, p.y, p.z};
  int sx, sy;
  viewPixelOf(view, &w, &sx, &sy);
  return shapeHitPixel(sx, sy, x, y);
}

void pointInfo(const curve3dPointDef *p)
{
  if (p)
    viewInfof(NULL, "vertex :\nx=%g\ny=%g\nz=%g", p->x, p->y, p->z);
}

// A selected point or one of its handles under the pointer, or -1.  The
// select tool (224) tests every record's point, then the previous and the
// next handle of a shown on-curve point; the move tool (225) only shown
// points, and the next handle first.
int pointUnder(graphObjDef *view, int x, int y, bool moveTool)
{
  curve3dDef *c = curve();
  for (listDef *l = modDoc.selection; l; l = l->next) {
    int i = recordIndex(l);
    if (i < 0)
      continue;
    const curve3dPointDef &p = c->points[i];
    if (moveTool && !p.selected)
      continue;
    if (hitPoint(view, i, x, y))
      return i;
    if (!p.selected || !p.onCurve)
      continue;
    int prev = wrap(i - 1, c->count), next = wrap(i + 1, c->count);
    for (int k : {moveTool ? next : prev, moveTool ? prev : next})
      if (k != i && !c->points[k].onCurve && hitPoint(view, k, x, y))
        return k;
  }
  return -1;
}

// A working point at (x, y, z), projected into the view.
point3dDef projected(graphObjDef *view, float x, float y, float z)
{
  point3dDef q = {};
  q.x = x;
  q.y = y;
  q.z = z;
  viewProjectPoint(view, &q, viewDrawFocal(view));
  return q;
}

// The pointer in the eye-depth plane of p, snapped to the grid.
vec3dDef pointerAtDepthOf(graphObjDef *view, const curve3dPointDef &p, int x, int y)
{
  point3dDef q = projected(view, p.x, p.y, p.z);
  viewUnprojectAtDepth(view, x, y, &q);
  vec3dDef v = {q.x, q.y, q.z};
  viewSnapToGrid(view, &v);
  return v;
}

// Every selected on-curve point with its handles moved by d.
void moveSelected(const vec3dDef &d)
{
  for (listDef *l = modDoc.selection; l; l = l->next) {
    int i = recordIndex(l);
    if (i >= 0 && curve()->points[i].onCurve)
      curve3dMovePointWithHandles(curve(), i, d.x, d.y, d.z);
  }
}

// The grabbed point follows the snapped pointer: an on-curve point with its
// handles (225: every selected on-curve point by the same delta), a handle
// by the continuity of its anchor.
void dragGrabbed(graphObjDef *view, int x, int y, bool all)
{
  curve3dPointDef *g = grabbedPoint();
  if (!g)
    return;
  vec3dDef q = pointerAtDepthOf(view, *g, x, y);
  vec3dDef d = {q.x - g->x, q.y - g->y, q.z - g->z};
  if (!g->onCurve)
    curve3dDragHandle(curve(), drag.grabbed, q.x, q.y, q.z);
  else if (all)
    moveSelected(d);
  else
    curve3dMovePointWithHandles(curve(), drag.grabbed, d.x, d.y, d.z);
  viewRefreshAll();
  pointInfo(grabbedPoint());
}

// A press that grabbed a point records its step and keeps the curve as it
// is; a press that grabbed nothing changes nothing and records none.
void keepPressState()
{
  dropPressState();
  if (drag.grabbed < 0)
    return;
  viewUndoRecord(UNDO_CURVE, "Move points", TOOL_CURVE3D_SELECT);
  drag.atPress = curve3dCopy(curve());
}

// ---- tool 224 ----

// The first shown on-curve point of the curve under the pointer is selected
// (shift adds or removes it) and the selected points' handles are shown.
void selectUnder(graphObjDef *view, int x, int y)
{
  curve3dDef *c = curve();
  int hit = -1;
  for (int j = 0; j < c->count && hit < 0; j++)
    if (c->points[j].selected && c->points[j].onCurve && hitPoint(view, j, x, y))
      hit = j;
  if (hit < 0)
    return;
  selectionDef *rec = selectionNew(NULL);
  if (rec)
    rec->index = hit;
  shapeSelectRecord(rec, [hit](const selectionDef *r) { return r->index == hit; }, hit,
                    "point: add point nu %d to seleted list", "point: remove vertex nu %d from selected list",
                    "point: select vertex nu %d");
  curve3dSelectCorners(c);
  for (listDef *l = modDoc.selection; l; l = l->next)
    if (recordIndex(l) >= 0)
      curve3dSelectWithHandles(c, recordIndex(l));
  viewRefreshAll();
  pointInfo(&c->points[hit]);
}

int selectTool(int event, int x, int y, int key, graphObjDef *view)
{
  switch (event) {
    case VIEW_EV_KEY:
      if (key == ZVKEY_DELETE)
        curve3dPtDel();
      else if (key == ZVKEY_RETURN)
        curve3dPtOk();
      else if (key == ZVKEY_ESCAPE)
        shapeEscape(curve() != NULL, "curve", curve3dPtCancel);
      return 1;
    case VIEW_EV_HOVER:
      viewSetCursor(pointUnder(view, x, y, false) >= 0 ? VIEW_CURSOR_MOVE : VIEW_CURSOR_VIEW);
      return 1;
    case VIEW_EV_LEFT_DOWN: {
      drag.grabbed = pointUnder(view, x, y, false);
      keepPressState();
      if (drag.grabbed >= 0) {
        drag.pressX = x;
        drag.pressY = y;
        return 1;
      }
      viewSetCursor(VIEW_CURSOR_VIEW);
      selectUnder(view, x, y);
      return 1;
    }
    case VIEW_EV_DRAG:
      dragGrabbed(view, x, y, false);
      return 1;
    case VIEW_EV_LEFT_UP:
      if (drag.grabbed < 0)
        return 1;
      // A click without motion deselects the point; a drag that left the
      // curve as it was leaves no step.
      curve3dDropStepIfSame(drag.atPress);
      if (x == drag.pressX && y == drag.pressY) {
        for (listDef *l = modDoc.selection; l; l = l->next)
          if (((selectionDef *)l->item)->index == drag.grabbed) {
            shapeRemoveRecord((selectionDef *)l->item);
            break;
          }
      }
      drag.grabbed = -1;
      viewSetCursor(VIEW_CURSOR_VIEW);
      return 1;
  }
  return 1;
}

// ---- tool 225 ----

int moveTool(int event, int x, int y, int key, graphObjDef *view)
{
  switch (event) {
    case VIEW_EV_LEFT_DOWN: {
      if (!modDoc.selection)
        return 1;
      drag.grabbed = pointUnder(view, x, y, true);
      keepPressState();
      return 1;
    }
    case VIEW_EV_DRAG:
      dragGrabbed(view, x, y, true);
      return 1;
    case VIEW_EV_LEFT_UP:
      if (drag.grabbed < 0)
        return 1;
      curve3dDropStepIfSame(drag.atPress);
      viewRefreshAll();
      pointInfo(grabbedPoint());
      drag.grabbed = -1;
      return 1;
    case VIEW_EV_KEY: {
      if (key != ZVKEY_RETURN)
        return 1;
      inputFieldDef f[3] = {{"dx :", "0"}, {"dy :", "0"}, {"dz :", "0"}};
      multiInputDialog("Shape Move point", 3, f);
      float v[3];
      if (!reqTypedFloatFields("Shape Move point", f, 3, v))
        return 1;
      logPrintVector("shape: move by ", v);
      curve3dTypedChange("Move points", TOOL_CURVE3D_SELECT, [&v] { moveSelected(vec3dDef{v[0], v[1], v[2]}); });
      viewRefreshAll();
      return 1;
    }
  }
  return 1;
}

// ---- tool 226 ----

// The point of the flattened curve nearest to the pointer: each segment is
// met at the mean eye depth of its ends, the first of equal distances wins.
// False for a curve that gives no segment.
bool nearestOnCurve(graphObjDef *view, int x, int y, vec3dDef *out)
{
  poly3dDef *poly = curve3dToPoly3d(curve(), 24);
  if (!poly)
    return false;
  float best = 0.0f;
  bool found = false;
  for (int i = 0; i + 1 < poly->count; i++) {
    const vec3dDef &a = poly->points[i], &b = poly->points[i + 1];
    point3dDef pa = projected(view, a.x, a.y, a.z), pb = projected(view, b.x, b.y, b.z);
    point3dDef w = {};
    w.eye.z = (pa.eye.z + pb.eye.z) / 2.0f;
    viewUnprojectAtDepth(view, x, y, &w);
    vec3dDef wp = {w.x, w.y, w.z}, c;
    segment3dClosestPoint(&c, &wp, &a, &b);
    vec3dDef d = {c.x - wp.x, c.y - wp.y, c.z - wp.z};
    float dist = vec3dLength(&d);
    if (!found || dist < best) {
      best = dist;
      *out = c;
      found = true;
    }
  }
  poly3dFree(poly);
  return found;
}

int addTool(int event, int x, int y, int, graphObjDef *view)
{
  vec3dDef c;
  if (event != VIEW_EV_LEFT_DOWN || curve()->count < 2 || !nearestOnCurve(view, x, y, &c))
    return 1;
  int recorded = viewUndoRecord(UNDO_CURVE, "Add point", TOOL_CURVE3D_SELECT);
  int index = -1;
  float t = curve3dAddPointNear(curve(), c.x, c.y, c.z, &index);
  // 0 is no new point: a point goes in after the span's start.  None went
  // in: nothing changed, no step.
  if (index <= 0 && recorded)
    viewUndoDropLast();
  if (index > 0) {
    selectionClear(&modDoc);
    selectionDef *rec = selectionNew(NULL);
    if (rec) {
      rec->index = index;
      listAdd(&modDoc.selection, rec);
    }
    // A borrowing mode keeps data per point: it hears of a point only when
    // one went in.
    if (modDoc.curveHookPointAdded)
      modDoc.curveHookPointAdded(t, modDoc.curveHookContext);
  }
  viewRefreshAll();
  viewInfof(NULL, "vertex :\nx=%g\ny=%g\nz=%g", c.x, c.y, c.z);
  return 1;
}

}  // namespace

int curve3dTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (!view)
    return 1;
  if (view->window)
    selectWindow(*view->window);
  // A press starts from nothing; a drag the views ended is cancelled.
  if (event == VIEW_EV_LEFT_DOWN) {
    drag.grabbed = -1;
    dropPressState();
  }
  if (event == VIEW_EV_CANCEL) {
    cancelDrag();
    return 1;
  }
  if (!curve())
    return 1;
  if (event == VIEW_EV_RIGHT_DOWN) {
    openCurve3dPointPopup(view, x, y);
    return 1;
  }
  int r = 1;
  switch (modDoc.toolId) {
    case TOOL_CURVE3D_SELECT: r = selectTool(event, x, y, key, view); break;
    case TOOL_CURVE3D_MOVE: r = moveTool(event, x, y, key, view); break;
    case TOOL_CURVE3D_ADD: r = addTool(event, x, y, key, view); break;
  }
  // A released drag keeps what it did.
  if (event == VIEW_EV_LEFT_UP)
    dropPressState();
  return r;
}

void curve3dToolsInstall()
{
  viewSetToolHandler(TOOL_CURVE3D_SELECT, TOOL_CURVE3D_LAST, curve3dTool);
  viewSetOverlay(OVERLAY_CURVE3D, curve3dDraw);
}

void curve3dToolsReset()
{
  dropPressState();
  drag = {-1, 0, 0, NULL};
}
