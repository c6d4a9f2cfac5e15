// The 2D shape and point tools of the views.
#include "shapetool.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "actlog.h"
#include "deftool.h"
#include "inputdlg.h"
#include "list.h"
#include "moddoc.h"
#include "msgdlg.h"
#include "patchmode.h"
#include "reqlimit.h"
#include "plantool.h"
#include "shape2d.h"
#include "shapeint.h"
#include "shapemode.h"
#include "tables.h"
#include "view.h"
#include "wingraph.h"

namespace {

// The one drag of the whole program.
struct shapeDragDef {
  int grabbed;                // point index (215..217: running number), -1 none
  curve2dDef *curve;          // the grabbed point's curve
  shape2dDef *shape;          // its shape; in 208 the shape held by its handle
  int pressX, pressY;
  float pivot[2];
  std::vector<float> saved;   // x, y of every selected shape's points (215..217)
  float sx, sy;               // factors of the last scale drag
  int angle;                  // angle of the last rotate drag
  // What a drag the views end puts back: the shape set at the press that
  // grabbed (owned, NULL outside such a drag) and the selection a Duplicate
  // replaced.
  shapeSetDef *atPress;
  std::vector<selectionDef> selectionAtPress;
};

// Filled by position, so the values must keep the order of the members of shapeDragDef. The
// resting state is no grabbed point and factors of 1, which scale nothing.
shapeDragDef drag = {-1, NULL, NULL, 0, 0, {0, 0}, {}, 1.0f, 1.0f, 0, NULL, {}};

// The copy in atPress belongs to the drag and is freed here. The vector is also shrunk, since
// clear alone would keep its memory between drags.
void dropPressState()
{
  shapeSetFree(drag.atPress);
  drag.atPress = NULL;
  drag.selectionAtPress.clear();
  drag.selectionAtPress.shrink_to_fit();
}

// The curve and shape are merely forgotten, as they belong to the document's shape set. The press
// pixel and the pivot are left as they are; a press that needs them writes them anew.
void resetDrag()
{
  drag.grabbed = -1;
  drag.curve = NULL;
  drag.shape = NULL;
  drag.saved.clear();
  drag.saved.shrink_to_fit();
  drag.sx = drag.sy = 1.0f;
  drag.angle = 0;
  dropPressState();
}

// ---- screen and plane ----

bool hitPoint(graphObjDef *view, const curve2dPointDef &p, int x, int y)
{
  vec3dDef w = {p.x, p.y, 0.0f};
  int sx, sy;
  viewPixelOf(view, &w, &sx, &sy);
  return shapeHitPixel(sx, sy, x, y);
}

// The shape handle's pixel: the point's own x and y at the view's zoom,
// without the view's matrix.
bool hitHandle(graphObjDef *view, const curve2dPointDef &p, int x, int y)
{
  float zoom = viewOf(view)->zoom;
  int sx = view->left + view->width / 2 + viewTrunc(p.x * zoom);
  // Pixel rows grow downward while y grows upward, hence the minus. In a view 400 by 300 at left 0
  // and top 0 with zoom 2, the point (10, 10) lands on pixel (220, 130).
  int sy = view->top + view->height / 2 - viewTrunc(p.y * zoom);
  return shapeHitPixel(sx, sy, x, y);
}

// The world point of the plane z = 0 under the pointer, snapped to the grid
// when asked; false when the ray misses the plane.
bool planePoint(graphObjDef *view, int x, int y, bool snap, float out[2])
{
  // The zeroed record with a normal along z describes the plane z = 0. When the ray misses it, out
  // is left unwritten, so callers must test the result before reading it.
  plane3dDef plane = {};
  plane.normal.z = 1.0f;
  point3dDef p = {};
  if (!viewUnprojectOnPlane(view, x, y, &plane, &p))
    return false;
  vec3dDef v = {p.x, p.y, p.z};
  if (snap)
    viewSnapToGrid(view, &v);
  out[0] = v.x;
  out[1] = v.y;
  return true;
}

// Index i taken modulo n into 0 .. n - 1.
int wrap(int i, int n) { return ((i % n) + n) % n; }

// ---- selection records ----

selectionDef *recordOf(listDef *l) { return (selectionDef *)l->item; }

// Point records carry no shape and are skipped, so in the point modes this visits nothing. The
// next link is read after fn returns; fn must therefore not remove records from the selection.
template <typename F> void eachSelectedShape(F fn)
{
  for (listDef *l = modDoc.selection; l; l = l->next)
    if (recordOf(l)->shape)
      fn(recordOf(l)->shape);
}

// A kind-7 record's point, or NULL when it names none of its curve.
curve2dPointDef *recordPoint(const selectionDef *s)
{
  if (!s->curve || s->index < 0 || s->index >= s->curve->count)
    return NULL;
  return &s->curve->points[s->index];
}

// Finds the curve by address, not by content. A NULL shape or a curve that belongs to another
// shape gives -1.
int curveIndex(const shape2dDef *shape, const curve2dDef *curve)
{
  for (int i = 0; shape && i < shape->count; i++)
    if (shape->curves[i] == curve)
      return i;
  return -1;
}

selectionDef *newRecord(shape2dDef *shape, curve2dDef *curve, int index)
{
  selectionDef *s = selectionNew(NULL);
  if (s) {
    s->shape = shape;
    s->curve = curve;
    s->index = index;
  }
  return s;
}

// A press that starts a drag keeps the shapes as they are (and, for a
// Duplicate, the selection it replaces).
void keepPressState(bool keepSelection)
{
  // An earlier copy is freed first, so the drag owns at most one. The whole set is copied, not
  // just the selected shapes, which lets cancelDrag pair shapes by their index.
  dropPressState();
  drag.atPress = modDoc.shapeSet ? shapeSetCopy(modDoc.shapeSet) : NULL;
  if (keepSelection)
    for (listDef *l = modDoc.selection; l; l = l->next)
      drag.selectionAtPress.push_back(*(selectionDef *)l->item);
}

// A drag the views ended: the shapes, and the selection a Duplicate
// replaced, as they were at the press; its step goes.  The copies a
// Duplicate appended are freed after the records naming them.
void cancelDrag()
{
  // Restoring writes into the existing shapes and curves and does not swap in the copied set, so
  // pointers to them held by selection records stay valid.
  shapeSetDef *set = modDoc.shapeSet, *was = drag.atPress;
  if (set && was) {
    // The set has grown only when a Duplicate added copies. With 3 shapes at the press and 2
    // copies, the count is 5 and the loop removes index 4, then 3, leaving the original three in
    // their places.
    if (set->count > was->count) {
      selectionClear(&modDoc);
      for (const selectionDef &r : drag.selectionAtPress)
        if (selectionDef *s = newRecord(r.shape, r.curve, r.index))
          listAppend(&modDoc.selection, s);
      while (set->count > was->count)
        shapeSetRemoveAt(set, set->count - 1);
    }
    for (int i = 0; i < set->count && i < was->count; i++) {
      shape2dDef *s = set->shapes[i];
      const shape2dDef *w = was->shapes[i];
      for (int k = 0; k < s->count && k < w->count; k++)
        curve2dAssign(s->curves[k], w->curves[k]);
      // The box is copied back along with the points, because assigning the curves one by one does
      // not touch the shape's own bounds.
      s->minX = w->minX, s->minY = w->minY, s->maxX = w->maxX, s->maxY = w->maxY;
    }
    viewDropPressStep();
    viewRefreshAll();
  }
  // Runs even when there was nothing to restore, and comes last because it frees the copy that was
  // points to.
  resetDrag();
}

// ---- tool 208 ----

int selectShapesTool(int event, int x, int y, int key, graphObjDef *view)
{
  // Looks for a curve's first point, the handle a shape is held by, among the selected shapes in
  // list order. Curves without points are passed over, and the two outputs are written only on a
  // hit.
  auto handleUnder = [&](shape2dDef **shape, curve2dDef **curve) {
    for (listDef *l = modDoc.selection; l; l = l->next) {
      shape2dDef *s = recordOf(l)->shape;
      for (int i = 0; s && i < s->count; i++)
        if (s->curves[i]->count > 0 && hitHandle(view, s->curves[i]->points[0], x, y)) {
          *shape = s;
          *curve = s->curves[i];
          return true;
        }
    }
    return false;
  };
  shape2dDef *shape = NULL;
  curve2dDef *curve = NULL;
  switch (event) {
    case VIEW_EV_KEY:
      if (key == ZVKEY_DELETE)
        curve2dDel();
      else if (key == ZVKEY_RETURN)
        curve2dOk();
      else if (key == ZVKEY_ESCAPE)
        shapeEscape(modDoc.shapeSet->count > 0, "shapes", curve2dCancel);
      return 1;
    case VIEW_EV_HOVER:
      if (handleUnder(&shape, &curve)) {
        viewSetCursor(VIEW_CURSOR_MOVE);
      } else {
        // Leaving the handles lets go of the held shape, so a drag event that follows finds
        // nothing to move.
        drag.shape = NULL;
        viewSetCursor(VIEW_CURSOR_VIEW);
      }
      return 1;
    case VIEW_EV_LEFT_DOWN: {
      if (handleUnder(&shape, &curve)) {
        // The undo step and the copy are both taken before anything moves; taken later they would
        // hold shapes already shifted.
        viewUndoRecord(UNDO_SHAPES, "Move Shape", TOOL_SHAPE2D_SELECT);
        keepPressState(false);
        drag.shape = shape;
        drag.curve = curve;
        drag.pressX = x;
        drag.pressY = y;
        return 1;
      }
      drag.shape = NULL;
      viewSetCursor(VIEW_CURSOR_VIEW);
      shapeSetDef *set = modDoc.shapeSet;
      for (int i = 0; i < set->count; i++) {
        shape2dDef *s = set->shapes[i];
        for (int k = 0; k < s->count; k++) {
          curve2dDef *c = s->curves[k];
          int hit = -1;
          // Only points whose selected flag is set can be hit here; in this code that flag marks a
          // shown point. The search stops at the curve's first match.
          for (int j = 0; j < c->count && hit < 0; j++)
            if (c->points[j].selected && hitPoint(view, c->points[j], x, y))
              hit = j;
          if (hit < 0)
            continue;
          // The record names the shape and this curve with index 0, but the match looks at the
          // shape alone: a shape picked through another of its curves counts as the same selection
          // entry.
          shapeSelectRecord(newRecord(s, c, 0), [s](const selectionDef *r) { return r->shape == s; }, i,
                       "point: add shape %d to seleted list", "point: remove shape %d from selected list",
                       "point: select shape %d");
          viewRefreshAll();
          viewInfof(NULL, "shape :\n# curves=%d\n# pts=%d", s->count, shape2dPointCount(s));
        }
      }
      return 1;
    }
    case VIEW_EV_DRAG: {
      float q[2];
      if (!drag.shape || !drag.curve || drag.curve->count < 1 || !planePoint(view, x, y, true, q))
        return 1;
      const curve2dPointDef &p0 = drag.curve->points[0];
      // The shift is measured from where the first point is now, so it lands on the snapped
      // pointer and successive drags do not add up. With the point at (2, 3) and the pointer at
      // (5, 3) the shape moves by (3, 0); a second event at the same place moves it by (0, 0).
      shape2dMove(drag.shape, q[0] - p0.x, q[1] - p0.y);
      viewRefreshAll();
      viewInfof(NULL, "pos :\nx=%g\ny=%g\nz=%g", drag.curve->points[0].x, drag.curve->points[0].y, 0.0);
      return 1;
    }
    case VIEW_EV_LEFT_UP:
      if (!drag.shape)
        return 1;
      shapeDropStepIfSame(drag.atPress);
      // A release on the pixel of the press is a click on the handle and takes the shape out of
      // the selection. The loop must stop there, since the record it stands on has just been
      // removed.
      if (x == drag.pressX && y == drag.pressY)
        for (listDef *l = modDoc.selection; l; l = l->next)
          if (recordOf(l)->shape == drag.shape) {
            shapeRemoveRecord(recordOf(l));
            break;
          }
      drag.shape = NULL;
      viewSetCursor(VIEW_CURSOR_VIEW);
      return 1;
  }
  return 1;
}

// ---- tools 213 and 214 ----

// The first shown point of the selected shapes under the pointer becomes
// the grabbed point, its index written into its record; false for none.
bool grabScan(graphObjDef *view, int x, int y)
{
  for (listDef *l = modDoc.selection; l; l = l->next) {
    shape2dDef *s = recordOf(l)->shape;
    for (int k = 0; s && k < s->count; k++) {
      curve2dDef *c = s->curves[k];
      for (int j = 0; j < c->count; j++)
        if (c->points[j].selected && hitPoint(view, c->points[j], x, y)) {
          // The index goes into the record as well as into the drag, so the selection remembers
          // which point was taken hold of.
          recordOf(l)->index = j;
          drag.grabbed = j;
          drag.curve = c;
          drag.shape = s;
          return true;
        }
    }
  }
  return false;
}

// Every selected shape is copied into the set and the copies become the
// selection, the grabbed point following its copy.
void duplicateSelection()
{
  // The copies gather in a list of their own, so the walk over the selection never meets them. The
  // old records are cleared only after the walk, when nothing reads them any more.
  listDef *copies = NULL;
  int n = 0;
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = recordOf(l);
    n++;
    if (!s->shape)
      continue;
    shape2dDef *copy = shape2dCopy(s->shape);
    if (!copy)
      continue;
    shapeSetAdd(modDoc.shapeSet, copy);
    // The record's curve is carried over by its position in the shape, since the copy's curves
    // have other addresses. If the record's curve is not one of the shape's, the copy's first
    // curve stands in.
    int k = curveIndex(s->shape, s->curve);
    curve2dDef *curve = copy->count > 0 ? copy->curves[k >= 0 ? k : 0] : NULL;
    selectionDef *r = newRecord(copy, curve, 0);
    if (r)
      listAdd(&copies, r);
    // From here the drag moves the copy and the original stays put. drag.grabbed needs no change,
    // as the copy's curve has its points in the same order.
    if (s->shape == drag.shape) {
      int g = curveIndex(s->shape, drag.curve);
      drag.shape = copy;
      drag.curve = g >= 0 ? copy->curves[g] : NULL;
    }
  }
  logPrintInt("shape: dup %d shapes", n);
  selectionClear(&modDoc);
  modDoc.selection = copies;
}

curve2dPointDef *grabbedPoint()
{
  // The index is checked against the curve's present count at each call, so a missing or shortened
  // curve gives NULL and callers stop there.
  if (drag.grabbed < 0 || !drag.curve || drag.grabbed >= drag.curve->count)
    return NULL;
  return &drag.curve->points[drag.grabbed];
}

void grabbedInfo()
{
  if (curve2dPointDef *p = grabbedPoint())
    viewInfof(NULL, "vertex :\nx=%g\ny=%g\nz=%g", p->x, p->y, 0.0);
}

int moveShapesTool(int event, int x, int y, int key, graphObjDef *view)
{
  int tool = modDoc.toolId;
  switch (event) {
    case VIEW_EV_LEFT_DOWN:
      // A press that grabs nothing changes nothing: no step, no drag.
      if (!modDoc.selection || !grabScan(view, x, y))
        return 1;
      // The step and the press state must come before duplicateSelection. cancelDrag recognises a
      // Duplicate by the set holding more shapes than the copy, and needs the selection from
      // before it was replaced.
      viewUndoRecord(UNDO_SHAPES, tool == TOOL_SHAPE2D_DUP ? "Duplicate shapes" : "Move Shapes", TOOL_SHAPE2D_SELECT);
      keepPressState(tool == TOOL_SHAPE2D_DUP);
      if (tool == TOOL_SHAPE2D_DUP)
        duplicateSelection();
      return 1;
    case VIEW_EV_DRAG: {
      curve2dPointDef *g = grabbedPoint();
      float q[2];
      if (!g || !planePoint(view, x, y, true, q))
        return 1;
      // Measured from the grabbed point's present place, so each event adds just what the pointer
      // moved since the last one. All selected shapes take the same shift and keep their
      // distances.
      float dx = q[0] - g->x, dy = q[1] - g->y;
      eachSelectedShape([&](shape2dDef *s) {
        if (tool == TOOL_SHAPE2D_MOVE) {
          shape2dMove(s, dx, dy);
          return;
        }
        // Duplicated shapes have only their points shifted during the drag. Their boxes are out of
        // date until the release, which updates the bounds of the selected shapes.
        for (int k = 0; k < s->count; k++)
          for (int j = 0; j < s->curves[k]->count; j++) {
            s->curves[k]->points[j].x += dx;
            s->curves[k]->points[j].y += dy;
          }
      });
      viewRefreshAll();
      grabbedInfo();
      return 1;
    }
    case VIEW_EV_LEFT_UP:
      if (drag.grabbed < 0)
        return 1;
      eachSelectedShape([](shape2dDef *s) { shape2dUpdateBounds(s); });
      shapeDropStepIfSame(drag.atPress);
      viewRefreshAll();
      grabbedInfo();
      drag.grabbed = -1;
      return 1;
    case VIEW_EV_KEY: {
      if (key != ZVKEY_RETURN || tool != TOOL_SHAPE2D_MOVE)
        return 1;
      inputFieldDef f[2] = {{"dx :", "0"}, {"dy :", "0"}};
      multiInputDialog("Shape Move", 2, f);
      // Two fields are typed, but the log call is given a vector of three, so the third stays 0.
      float v[3] = {0.0f, 0.0f, 0.0f};
      if (!reqTypedFloatFields("Shape Move", f, 2, v))
        return 1;
      logPrintVector("shape: move by ", v);
      shapeTypedChange("Move Shape", TOOL_SHAPE2D_SELECT,
                       [&] { eachSelectedShape([&](shape2dDef *s) { shape2dMove(s, v[0], v[1]); }); });
      viewRefreshAll();
      return 1;
    }
  }
  return 1;
}

// ---- tools 215, 216, 217 ----

// Every point of the selected shapes in one running order: records in list
// order, curves, points.
template <typename F> void eachRunningPoint(F fn)
{
  // The running number holds only while the selection and the point counts stay unchanged between
  // press and release, since drag.saved is indexed by it. With two selected shapes of one
  // four-point curve each, the second shape's third point is number 6 and its coordinates are
  // saved[12] and saved[13].
  int n = 0;
  eachSelectedShape([&](shape2dDef *s) {
    for (int k = 0; k < s->count; k++)
      for (int j = 0; j < s->curves[k]->count; j++)
        fn(n++, s, s->curves[k], s->curves[k]->points[j]);
  });
}

// T(pivot) x m x T(-pivot).
mat23Def aboutPivot(const mat23Def *m, const float pivot[2])
{
  // Each mat23Mul puts its matrix in front of what out already holds, so the point is first
  // brought to the origin, then changed, then taken back. With pivot (10, 0) and a scale of 2, the
  // point (13, 0) goes to (3, 0), (6, 0) and finally (16, 0).
  mat23Def out, t;
  mat23Translate(&out, -pivot[0], -pivot[1]);
  mat23Mul(&out, m);
  mat23Mul(&out, mat23Translate(&t, pivot[0], pivot[1]));
  return out;
}

mat23Def scaleAbout(float sx, float sy, const float pivot[2])
{
  mat23Def s;
  mat23Scale(&s, sx, sy);
  return aboutPivot(&s, pivot);
}

mat23Def rotateAbout(int degrees, const float pivot[2])
{
  mat23Def r;
  // The angle is brought into 0..359 first, so a typed -90 is turned as 270.
  mat23Rotate(&r, wrap(degrees, 360));
  return aboutPivot(&r, pivot);
}

// One axis's factor from the pivot, the pointer and the grabbed point's
// start: held at 0.01 and above; for a start on the pivot's axis 1 (or
// 1000 for the uniform scale, so that the other axis decides).
float scaleFactor(float pivot, float q, float o, bool uniform)
{
  // With the pivot at 10 and the start at 14, a pointer at 18 gives (10 - 18) / (10 - 14) = 2. A
  // pointer at 6, across the pivot, would give -1 and is held at 0.01, so a drag cannot mirror or
  // flatten the shape. The first test also keeps the division away from zero.
  float d = pivot - o;
  if (fabsf(d) <= 0.01f)
    return uniform ? 1000.0f : 1.0f;
  float f = (pivot - q) / d;
  return f < 0.01f ? 0.01f : f;
}

// Whole degrees, 0..359, turning from the grabbed point's start o to the
// pointer q about the pivot.
int turnAngle(const float q[2], const float o[2], const float pivot[2])
{
  float d[2] = {q[0] - pivot[0], q[1] - pivot[1]}, h[2] = {o[0] - pivot[0], o[1] - pivot[1]};
  vec2dNormalize(d);
  vec2dNormalize(h);
  float dot = vec2dDot(d, h);
  // Rounding can leave the product of two unit vectors slightly outside -1..1, where the arc
  // cosine has no value.
  dot = dot > 1.0f ? 1.0f : dot < -1.0f ? -1.0f : dot;
  int a = (int)(acosDeg(dot) + 0.5f);
  // The arc cosine gives 0..180 without a direction; the sign of the cross product tells the side.
  // From (1, 0) to (0, -1) the angle is 90 and the cross product -1, so the turn is 270. Adding
  // 0.5 before the cut to int rounds to the nearest degree.
  if (a != 0 && vec2dCross(h, d) < 0.0f)
    a = 360 - a;
  return wrap(a, 360);
}

void restoreSaved()
{
  eachRunningPoint([](int n, shape2dDef *, curve2dDef *, curve2dPointDef &p) {
    // Points numbered beyond the saved values are left alone, which keeps the read inside the
    // vector should the shapes hold more points than at the press.
    if (2 * n + 1 < (int)drag.saved.size()) {
      p.x = drag.saved[2 * n];
      p.y = drag.saved[2 * n + 1];
    }
  });
}

// Every point of the selected shapes through m, bounds refreshed, the
// curves' own matrices unchanged.
void transformPoints(const mat23Def *m)
{
  // Serves the typed scale and rotate. Bounds are refreshed in a second pass, after the last point
  // of each shape has moved.
  eachRunningPoint([m](int, shape2dDef *, curve2dDef *, curve2dPointDef &p) {
    float v[2] = {p.x, p.y};
    vec2dTransform(v, m);
    p.x = v[0];
    p.y = v[1];
  });
  eachSelectedShape([](shape2dDef *s) { shape2dUpdateBounds(s); });
}

int scaleRotateTool(int event, int x, int y, int key, graphObjDef *view)
{
  int tool = modDoc.toolId;
  bool rotate = tool == TOOL_SHAPE2D_ROTATE;
  switch (event) {
    case VIEW_EV_LEFT_DOWN: {
      if (!modDoc.selection)
        return 1;
      drag.grabbed = -1;
      drag.pivot[0] = drag.pivot[1] = 0.0f;
      // The pivot is fixed at the press. Working it out again during the drag would let it wander
      // as the points move.
      selectedShapesPivot(drag.pivot);
      drag.saved.clear();
      drag.sx = drag.sy = 1.0f;
      drag.angle = 0;
      // The walk does not stop at a hit, because the coordinates of all points must be saved.
      // Where several shown points lie under the pointer, the last in running order is therefore
      // the grabbed one.
      eachRunningPoint([&](int n, shape2dDef *s, curve2dDef *c, curve2dPointDef &p) {
        if (p.selected && hitPoint(view, p, x, y)) {
          drag.grabbed = n;
          drag.curve = c;
          drag.shape = s;
        }
        drag.saved.push_back(p.x);
        drag.saved.push_back(p.y);
      });
      // A press that grabs nothing changes nothing: no step, no drag.
      if (drag.grabbed < 0)
        return 1;
      viewUndoRecord(UNDO_SHAPES, rotate ? "Rotate shapes" : "Scale shape", TOOL_SHAPE2D_SELECT);
      keepPressState(false);
      return 1;
    }
    case VIEW_EV_DRAG: {
      float q[2];
      // Both saved coordinates of the grabbed point must exist before they are read below. The
      // pointer snaps to the grid for a scale but not for a turn.
      if (drag.grabbed < 0 || 2 * drag.grabbed + 1 >= (int)drag.saved.size() || !planePoint(view, x, y, !rotate, q))
        return 1;
      const float o[2] = {drag.saved[2 * drag.grabbed], drag.saved[2 * drag.grabbed + 1]};
      mat23Def m;
      if (rotate) {
        drag.angle = turnAngle(q, o, drag.pivot);
        m = rotateAbout(drag.angle, drag.pivot);
      } else {
        bool uniform = tool == TOOL_SHAPE2D_UNIF_SCALE;
        drag.sx = scaleFactor(drag.pivot[0], q[0], o[0], uniform);
        drag.sy = scaleFactor(drag.pivot[1], q[1], o[1], uniform);
        if (uniform)
          drag.sx = drag.sy = fminf(drag.sx, drag.sy);
        m = scaleAbout(drag.sx, drag.sy, drag.pivot);
      }
      // The factors and the angle are counted from the press, so the points go back there before
      // each preview. Without this, two drag events at a factor of 2 would scale by 4.
      restoreSaved();
      eachRunningPoint([&m](int, shape2dDef *, curve2dDef *, curve2dPointDef &p) {
        float v[2] = {p.x, p.y};
        vec2dTransform(v, &m);
        p.x = v[0];
        p.y = v[1];
      });
      viewRefreshAll();
      if (rotate)
        viewInfof(NULL, "rotate :\nt=%d", drag.angle);
      else
        viewInfof(NULL, "scale :\nsx=%g\nsy=%g", drag.sx, drag.sy);
      return 1;
    }
    case VIEW_EV_LEFT_UP: {
      if (drag.grabbed < 0)
        return 1;
      // Built from the last drag's values. A press released without a drag still has angle 0 and
      // factors of 1, which leave the shapes where they were.
      mat23Def m = rotate ? rotateAbout(drag.angle, drag.pivot) : scaleAbout(drag.sx, drag.sy, drag.pivot);
      // The preview moved bare points; it is undone here so that shape2dTransform applies the
      // whole change once, starting from the press positions.
      restoreSaved();
      eachSelectedShape([&m](shape2dDef *s) { shape2dTransform(s, &m); });
      shapeDropStepIfSame(drag.atPress);
      viewRefreshAll();
      if (drag.shape)
        viewInfof(NULL, "shape :\n# curves=%d\n# pts=%d", drag.shape->count, shape2dPointCount(drag.shape));
      // Must come after the step comparison and the info text, which still use atPress and the
      // grabbed shape.
      resetDrag();
      return 1;
    }
    case VIEW_EV_KEY: {
      if (key != ZVKEY_RETURN)
        return 1;
      // A local pivot, taken from the shapes as they stand after the dialog; the drag's own pivot
      // is not involved. A refused input returns before anything is logged or changed.
      float pivot[2] = {0.0f, 0.0f};
      mat23Def m;
      const char *message = "Scale Shape";
      if (rotate) {
        inputFieldDef f[1] = {{"angle :", "0"}};
        multiInputDialog("Shape Rotate", 1, f);
        float typed;
        if (!reqTypedFloatFields("Shape Rotate", f, 1, &typed))
          return 1;
        int angle = degWhole(typed);
        logPrintInt("shape: rotate by %d", angle);
        message = "Rotate shapes";
        selectedShapesPivot(pivot);
        m = rotateAbout(angle, pivot);
      } else {
        float s[2];
        int typed;
        if (tool == TOOL_SHAPE2D_UNIF_SCALE) {
          const char *prompt = "Scale factor :";
          typed = reqTypedFloatOrWarn("Shape Scale", prompt, inputDialog("Shape Scale", prompt, "1.0"), &s[0]);
          // One typed factor serves both axes, so the rest of the branch is the same for the
          // uniform and the free scale.
          s[1] = s[0];
        } else {
          inputFieldDef f[2] = {{"sx :", "1"}, {"sy :", "1"}};
          multiInputDialog("Shape Scale", 2, f);
          typed = reqTypedFloatFields("Shape Scale", f, 2, s);
        }
        if (!typed)
          return 1;
        float v[3] = {s[0], s[1], 0.0f};
        logPrintVector("shape: scale by ", v);
        selectedShapesPivot(pivot);
        m = scaleAbout(s[0], s[1], pivot);
      }
      shapeTypedChange(message, TOOL_SHAPE2D_SELECT, [&m] { transformPoints(&m); });
      viewRefreshAll();
      return 1;
    }
  }
  return 1;
}

// ---- tool 221 ----

int parallelTool(int event, int, int, int key, graphObjDef *)
{
  // This tool has no pointer action: Return asks for a distance, and other events are taken and
  // ignored.
  if (event != VIEW_EV_KEY || key != ZVKEY_RETURN)
    return 1;
  const char *prompt = "Distance to move the shape : ";
  float v[3] = {0.0f, 0.0f, 0.0f};
  if (!reqTypedFloatOrWarn("Parallel", prompt, inputDialog("Parallel", prompt, "0.0"), &v[0]))
    return 1;
  logPrintVector("shape: // by ", v);
  shapeTypedChange("Paralell", TOOL_SHAPE2D_SELECT,
                   [&v] { eachSelectedShape([&v](shape2dDef *s) { shape2dParallel(s, v[0]); }); });
  viewRefreshAll();
  return 1;
}

// ---- point tools 209, 210, 211 ----

// The selected point or one of its handles under the pointer: the record's
// curve and the index, or -1.  The select tool (209) tests every record's
// point and then the previous and the next handle of a shown on-curve point;
// the move tool (210) only shown points, and the next handle first.
int pointUnder(graphObjDef *view, int x, int y, bool moveTool, curve2dDef **curve, bool *tangent)
{
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = recordOf(l);
    curve2dPointDef *p = recordPoint(s);
    // Records whose index no longer fits their curve are skipped, and so are hidden points when
    // the move tool asks. curve and tangent are written even for records that miss, so they mean
    // something only when the result is not -1.
    if (!p || (moveTool && !p->selected))
      continue;
    *curve = s->curve;
    *tangent = false;
    if (hitPoint(view, *p, x, y))
      return s->index;
    if (!p->selected || !p->onCurve)
      continue;
    // Neighbours wrap around the ends: on a curve of 12 points, index 0 has 11 before it and 1
    // after it. On a curve of one point both wrap to the point itself, which the test below
    // excludes.
    int n = s->curve->count, prev = wrap(s->index - 1, n), next = wrap(s->index + 1, n);
    for (int k : {moveTool ? next : prev, moveTool ? prev : next})
      if (k != s->index && !s->curve->points[k].onCurve && hitPoint(view, s->curve->points[k], x, y)) {
        *tangent = true;
        return k;
      }
  }
  return -1;
}

void pointInfo(const curve2dPointDef *p)
{
  if (p)
    viewInfof(NULL, "vertex :\nx=%g\ny=%g", p->x, p->y);
}

// The grabbed point follows the snapped pointer: an on-curve point with its
// handles (with every selected on-curve point in 210), a handle by the
// continuity of its anchor.
void dragPoints(graphObjDef *view, int x, int y, bool all)
{
  curve2dPointDef *g = grabbedPoint();
  float q[2];
  if (!g || !planePoint(view, x, y, true, q))
    return;
  if (!g->onCurve) {
    if (!all)
      drag.curve->primitive = CURVE2D_FREE;
    curve2dDragHandle(drag.curve, drag.grabbed, q[0], q[1]);
  } else if (!all) {
    // A curve with a point moved by hand is no longer a generated circle, rectangle or polygon, so
    // it is marked free.
    drag.curve->primitive = CURVE2D_FREE;
    curve2dMovePointWithHandles(drag.curve, drag.grabbed, q[0] - g->x, q[1] - g->y);
  } else {
    // The shift of the grabbed point is applied to the whole selection. selectedPointsMove marks
    // the curves free itself.
    selectedPointsMove(q[0] - g->x, q[1] - g->y);
  }
  viewRefreshAll();
  pointInfo(grabbedPoint());
}

int selectPointsTool(int event, int x, int y, int key, graphObjDef *view)
{
  curve2dDef *curve = NULL;
  bool tangent = false;
  switch (event) {
    case VIEW_EV_KEY:
      if (key == ZVKEY_DELETE)
        curve2dPtDel();
      else if (key == ZVKEY_RETURN)
        curve2dPtOk();
      return 1;
    case VIEW_EV_HOVER:
      viewSetCursor(pointUnder(view, x, y, false, &curve, &tangent) >= 0 ? VIEW_CURSOR_MOVE : VIEW_CURSOR_VIEW);
      return 1;
    case VIEW_EV_LEFT_DOWN: {
      int i = pointUnder(view, x, y, false, &curve, &tangent);
      // A hit on a selected point or its handle starts a drag and leaves the selection alone.
      // Picking other points, further down, happens only when nothing selected is under the
      // pointer.
      if (i >= 0) {
        viewUndoRecord(UNDO_SHAPES, "Move Points", TOOL_SHAPE2D_PT_SELECT);
        keepPressState(false);
        drag.grabbed = i;
        drag.curve = curve;
        drag.pressX = x;
        drag.pressY = y;
        return 1;
      }
      viewSetCursor(VIEW_CURSOR_VIEW);
      shape2dDef *shape = modDoc.selectedShape;
      for (int k = 0; shape && k < shape->count; k++) {
        curve2dDef *c = shape->curves[k];
        int hit = -1;
        for (int j = 0; j < c->count && hit < 0; j++)
          if (c->points[j].selected && c->points[j].onCurve && hitPoint(view, c->points[j], x, y))
            hit = j;
        if (hit < 0)
          continue;
        // Point records name a curve and an index and leave the shape NULL, which is why the walks
        // over selected shapes pass them by. Two records are the same when both curve and index
        // agree.
        shapeSelectRecord(newRecord(NULL, c, hit), [c, hit](const selectionDef *r) { return r->curve == c && r->index == hit; },
                     hit, "point: add point nu %d to seleted list", "point: remove vertex nu %d from selected list",
                     "point: select vertex nu %d");
        shape2dSelectCorners(shape);
        // Runs after the selection has changed, so the handles belong to the new set of points.
        // Records that name no valid point are left out.
        for (listDef *l = modDoc.selection; l; l = l->next)
          if (recordPoint(recordOf(l)))
            curve2dSelectWithHandles(recordOf(l)->curve, recordOf(l)->index);
        viewRefreshAll();
        const curve2dPointDef &p = c->points[hit];
        viewInfof(NULL, p.onCurve ? "vertex :\nx=%g\ny=%g\nonCurve" : "vertex :\nx=%g\ny=%g\noffCurve", p.x, p.y);
      }
      return 1;
    }
    case VIEW_EV_DRAG:
      dragPoints(view, x, y, false);
      return 1;
    case VIEW_EV_LEFT_UP:
      if (drag.grabbed < 0)
        return 1;
      shapeDropStepIfSame(drag.atPress);
      // A click without movement deselects the point. The match needs the grabbed index itself, so
      // a click on a handle does not remove the record of the point it belongs to.
      if (x == drag.pressX && y == drag.pressY) {
        for (listDef *l = modDoc.selection; l; l = l->next)
          if (recordOf(l)->curve == drag.curve && recordOf(l)->index == drag.grabbed) {
            shapeRemoveRecord(recordOf(l));
            break;
          }
      }
      drag.grabbed = -1;
      viewSetCursor(VIEW_CURSOR_VIEW);
      return 1;
  }
  return 1;
}

int movePointsTool(int event, int x, int y, int key, graphObjDef *view)
{
  curve2dDef *curve = NULL;
  bool tangent = false;
  switch (event) {
    case VIEW_EV_LEFT_DOWN: {
      int i = pointUnder(view, x, y, true, &curve, &tangent);
      if (i < 0)
        return 1;
      // The step is named after what was grabbed: a handle gives "Move Tangents", a point "Move
      // Points".
      viewUndoRecord(UNDO_SHAPES, tangent ? "Move Tangents" : "Move Points", TOOL_SHAPE2D_PT_SELECT);
      keepPressState(false);
      drag.grabbed = i;
      drag.curve = curve;
      return 1;
    }
    case VIEW_EV_DRAG:
      dragPoints(view, x, y, true);
      return 1;
    case VIEW_EV_LEFT_UP:
      if (drag.grabbed < 0)
        return 1;
      shapeDropStepIfSame(drag.atPress);
      viewRefreshAll();
      pointInfo(grabbedPoint());
      drag.grabbed = -1;
      return 1;
    case VIEW_EV_KEY: {
      if (key != ZVKEY_RETURN)
        return 1;
      inputFieldDef f[2] = {{"dx :", "0"}, {"dy :", "0"}};
      multiInputDialog("Shape Move point", 2, f);
      float v[3] = {0.0f, 0.0f, 0.0f};
      if (!reqTypedFloatFields("Shape Move point", f, 2, v))
        return 1;
      logPrintVector("shape: move by ", v);
      shapeTypedChange("Move Points", TOOL_SHAPE2D_PT_SELECT, [&v] { selectedPointsMove(v[0], v[1]); });
      viewRefreshAll();
      return 1;
    }
  }
  return 1;
}

int addPointTool(int event, int x, int y, int, graphObjDef *view)
{
  if (event != VIEW_EV_LEFT_DOWN)
    return 1;
  selectionDef *first = selectionFirst(&modDoc);
  curve2dDef *curve = first ? first->curve : NULL;
  shapeSetDef *set = modDoc.shapeSet;
  // With nothing selected, the curve is still clear if the document has a single shape with a
  // single curve. In other cases without a selection the user is asked to pick one.
  if (!first && set->count == 1 && set->shapes[0]->count == 1)
    curve = set->shapes[0]->curves[0];
  if (!first && !curve) {
    warningDialog("Add Point on Curve", "Please, select a Curve before adding points.", "Ok", NULL, NULL);
    return 1;
  }
  float q[2];
  // The pointer is not snapped here: the point goes in near the place clicked on the curve, which
  // need not lie on the grid.
  if (!curve || !planePoint(view, x, y, false, q))
    return 1;
  int recorded = viewUndoRecord(UNDO_SHAPES, "Add Point", TOOL_SHAPE2D_PT_SELECT);
  int index = curve2dAddPointNear(curve, q[0], q[1]);
  // No point went in: nothing changed, no step.
  if (index < 0 && recorded)
    viewUndoDropLast();
  // The new point becomes the sole selection. The old records are cleared after the insertion,
  // which may have shifted the indices they held.
  if (index >= 0) {
    curve->primitive = CURVE2D_FREE;
    selectionClear(&modDoc);
    listAdd(&modDoc.selection, newRecord(NULL, curve, index));
  }
  viewRefreshAll();
  viewInfof(NULL, "vertex :\nx=%g\ny=%g", q[0], q[1]);
  return 1;
}

}  // namespace

// ---- shared with the panels ----

void selectedPointsMove(float dx, float dy)
{
  // On-curve points take their handles along. A record naming an off-curve point is not shifted
  // itself.
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = recordOf(l);
    curve2dPointDef *p = recordPoint(s);
    if (!p)
      continue;
    s->curve->primitive = CURVE2D_FREE;
    if (p->onCurve)
      curve2dMovePointWithHandles(s->curve, s->index, dx, dy);
  }
}

// The mean of the shapes' centres, not the middle of their common box: centres at x = 0, 2 and 10
// give 4, where the middle between the outer two would be 5. Returns 0 and leaves pivot untouched
// when no shape is selected.
int selectedShapesPivot(float pivot[2])
{
  float sum[2] = {0.0f, 0.0f};
  int n = 0;
  eachSelectedShape([&](shape2dDef *s) {
    float c[2] = {0.0f, 0.0f};
    shape2dCenter(s, c);
    sum[0] += c[0];
    sum[1] += c[1];
    n++;
  });
  if (!n)
    return 0;
  pivot[0] = sum[0] / (float)n;
  pivot[1] = sum[1] / (float)n;
  return 1;
}

// One matrix about the common pivot is used for all the shapes, so they turn or scale as a group
// and not each about its own centre.
void selectedShapesTransformAbout(const mat23Def *m, const float pivot[2])
{
  mat23Def t = aboutPivot(m, pivot);
  eachSelectedShape([&t](shape2dDef *s) { shape2dTransform(s, &t); });
}

void selectedShapesBounds(float centre[2], float half[2])
{
  centre[0] = centre[1] = half[0] = half[1] = 0.0f;
  float lo[2] = {0, 0}, hi[2] = {0, 0};
  bool any = false;
  eachSelectedShape([&](shape2dDef *s) {
    // The stored box is refreshed before it is read, since point edits can leave it behind.
    shape2dUpdateBounds(s);
    // The first shape sets the limits whatever they are; comparing with the starting zeros would
    // draw the origin into the box. Limits of 2 and 10 give centre 6 and half extent 4, and an
    // empty selection gives zeros.
    if (!any || s->minX < lo[0])
      lo[0] = s->minX;
    if (!any || s->minY < lo[1])
      lo[1] = s->minY;
    if (!any || s->maxX > hi[0])
      hi[0] = s->maxX;
    if (!any || s->maxY > hi[1])
      hi[1] = s->maxY;
    any = true;
  });
  if (!any)
    return;
  for (int i = 0; i < 2; i++) {
    centre[i] = (lo[i] + hi[i]) / 2.0f;
    half[i] = (hi[i] - lo[i]) / 2.0f;
  }
}

// ---- the handler ----

int shape2dTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (!view)
    return 1;
  // A press starts from nothing; a drag the views ended is cancelled.
  if (event == VIEW_EV_LEFT_DOWN)
    resetDrag();
  // Handled before the test for a shape set, so the drag state is let go of even when the document
  // has none.
  if (event == VIEW_EV_CANCEL) {
    cancelDrag();
    return 1;
  }
  if (view->window)
    selectWindow(*view->window);
  // The tools below read modDoc.shapeSet without testing it and rely on this check.
  if (!modDoc.shapeSet)
    return 1;
  if (event == VIEW_EV_RIGHT_DOWN) {
    if (modDoc.selKind == SEL_SHAPE_POINTS)
      openShapePointPopup(view, x, y);
    else
      openShapePopup(view, x, y);
    return 1;
  }
  int r = 1;
  switch (modDoc.toolId) {
    case TOOL_SHAPE2D_SELECT: r = selectShapesTool(event, x, y, key, view); break;
    case TOOL_SHAPE2D_PT_SELECT: r = selectPointsTool(event, x, y, key, view); break;
    case TOOL_SHAPE2D_PT_MOVE: r = movePointsTool(event, x, y, key, view); break;
    case TOOL_SHAPE2D_PT_ADD: r = addPointTool(event, x, y, key, view); break;
    case TOOL_SHAPE2D_DUP:
    case TOOL_SHAPE2D_MOVE: r = moveShapesTool(event, x, y, key, view); break;
    case TOOL_SHAPE2D_FREE_SCALE:
    case TOOL_SHAPE2D_UNIF_SCALE:
    case TOOL_SHAPE2D_ROTATE: r = scaleRotateTool(event, x, y, key, view); break;
    case TOOL_SHAPE2D_PARALLEL: r = parallelTool(event, x, y, key, view); break;
  }
  // A released drag keeps what it did.
  if (event == VIEW_EV_LEFT_UP)
    dropPressState();
  return r;
}

void shapeToolsInstall()
{
  // One handler serves the whole range and picks the tool from modDoc.toolId at each event, so a
  // new tool in the range also needs a case in shape2dTool.
  viewSetToolHandler(TOOL_SHAPE2D_SELECT, TOOL_SHAPE2D_PARALLEL, shape2dTool);
  viewSetToolHandler(TOOL_SHAPE2D_LAST, TOOL_SHAPE2D_LAST, shape2dTool);
  viewSetOverlay(OVERLAY_SHAPE2D, shape2dDraw);
  // The deformers' lattice and Tube curve tools with their overlay.
  deformerToolInstall();
  viewSetToolHandler(TOOL_PATCH_FIRST, TOOL_PATCH_LAST, patchTool);
  viewSetOverlay(OVERLAY_PATCH, patchDraw);
  viewSetToolHandler(TOOL_DRAW_PLAN, TOOL_DRAW_PLAN, planTool);
  viewSetOverlay(OVERLAY_HEIGHT_FIELD, planDraw);
}

void shapePopupsReset();

void shapeToolsReset()
{
  // resetDrag leaves the press pixel and the pivot alone, so they are cleared here to bring the
  // whole record back to its starting values.
  resetDrag();
  drag.pressX = drag.pressY = 0;
  drag.pivot[0] = drag.pivot[1] = 0.0f;
  shapePopupsReset();
  patchModeReset();
}
