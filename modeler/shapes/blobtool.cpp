// The blob mode's view tools (see blobtool.h).
#include "blobtool.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "actlog.h"
#include "blob.h"
#include "blobmode.h"
#include "curve3d.h"
#include "curve3ddrag.h"
#include "list.h"
#include "moddoc.h"
#include "plane.h"
#include "shapeint.h"
#include "toolid.h"
#include "view.h"
#include "wingraph.h"

namespace {

// The one gesture in progress.
struct blobToolStateDef {
  int splinePoint, splineComp;   // the selected spline point and its component
  int grabPoint, grabComp;       // what a select drag moves
  int pressX, pressY;            // the grabbing press
  int moving, scaling, rotating, duplicating, adding;
  vec3dDef centre, corner;       // the selection's handles at the press
  vec3dDef grabbed;              // the grabbed marker or point at the press
  vec3dDef axis, start;          // rotate: the view direction, the start vector
  // What a drag the views end puts back: a Duplicate's component count and
  // selected indices before it.
  int countAtPress;
  std::vector<int> selectionAtPress;
};

blobToolStateDef state;

// The blob as a grabbing press found it: a release that leaves it so (a
// press without motion, a drag back to where it began) drops the press's
// step, which Undo would seem to take back for nothing.
blobDef *atPress;

void forgetPress()
{
  blobFree(atPress);
  atPress = NULL;
}

void keepPress()
{
  forgetPress();
  atPress = modDoc.blob ? blobCopy(modDoc.blob) : NULL;
}

// The release of a gesture: its press's step goes when the blob is as the
// press found it.
void dropStepIfSame()
{
  if (atPress && blobSame(atPress, modDoc.blob))
    viewDropPressStep();
}

void resetState()
{
  state = blobToolStateDef();
  state.splinePoint = state.splineComp = state.grabPoint = state.grabComp = -1;
}

struct stateInit {
  stateInit() { resetState(); }
} stateInitOnce;

int half()
{
  int h = viewSelBoxSize();
  return h < 1 ? 1 : h;
}

void info(const char *text) { viewInfoShow(NULL, text); }

vec3dDef v3(float x, float y, float z)
{
  vec3dDef v = {x, y, z};
  return v;
}

vec3dDef sub(const vec3dDef &a, const vec3dDef &b) { return v3(a.x - b.x, a.y - b.y, a.z - b.z); }
float dot(const vec3dDef &a, const vec3dDef &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

vec3dDef markerOf(blobCompDef *c)
{
  float min[3], max[3];
  c->bounds(c, min, max);
  return v3((min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2);
}

bool hit(graphObjDef *view, const vec3dDef &p, int x, int y)
{
  vec3dDef q = p;
  int px, py;
  viewPixelOf(view, &q, &px, &py);
  int r = half();
  return px - x <= r && x - px <= r && py - y <= r && y - py <= r;
}

// The pointer at p's eye depth, snapped to the grid when asked.  The depth
// is p's projection's: unprojected at eye depth 0, the point would land on
// the camera's plane.
vec3dDef pointerAt(graphObjDef *view, int x, int y, const vec3dDef &depth, bool snap)
{
  point3dDef p = {};
  static_cast<vec3dDef &>(p) = depth;
  viewProjectPoint(view, &p, viewDrawFocal(view));
  viewUnprojectAtDepth(view, x, y, &p);
  if (snap)
    viewSnapToGrid(view, &p);
  return static_cast<vec3dDef &>(p);
}

const curve3dDef *splineCurve(int comp)
{
  blobCompDef *c = blobComponentAt(comp);
  return c && c->kind == BLOB_SPLINE ? ((const blobSplineDef *)c)->curve : NULL;
}

vec3dDef pointOf(const curve3dDef *c, int i) { return v3(c->points[i].x, c->points[i].y, c->points[i].z); }

// The neighbour of point i one step along dir (-1, 1); -1 past an open end.
int neighbour(const curve3dDef *c, int i, int dir)
{
  int k = i + dir;
  if (k < 0 || k >= c->count)
    return c->closed && c->count > 0 ? (k + c->count) % c->count : -1;
  return k;
}

// The selected spline point, then its control neighbours: the first hit, or -1.
int splinePointHit(graphObjDef *view, int comp, int x, int y)
{
  const curve3dDef *c = splineCurve(comp);
  if (!c || comp != state.splineComp || state.splinePoint < 0 || state.splinePoint >= c->count)
    return -1;
  const int p = state.splinePoint;
  if (hit(view, pointOf(c, p), x, y))
    return p;
  for (int dir : {-1, 1}) {
    int k = neighbour(c, p, dir);
    if (k >= 0 && k != p && !c->points[k].onCurve && hit(view, pointOf(c, k), x, y))
      return k;
  }
  return -1;
}

// Hover and the first part of a press: a selected component's marker, or
// the selected spline point or one of its handles.  1 with comp and point
// (-1 for the marker).
bool grabTest(graphObjDef *view, int x, int y, int *comp, int *point)
{
  for (listDef *l = modDoc.selection; l; l = l->next) {
    const int i = ((const selectionDef *)l->item)->index;
    blobCompDef *c = blobComponentAt(i);
    if (!c)
      continue;
    if (hit(view, markerOf(c), x, y)) {
      *comp = i;
      *point = -1;
      return true;
    }
    int p = splinePointHit(view, i, x, y);
    if (p >= 0) {
      *comp = i;
      *point = p;
      return true;
    }
  }
  return false;
}

void textXyz(const char *head, const vec3dDef &p)
{
  char text[160];
  snprintf(text, sizeof text, "%sx=%g\ny=%g\nz=%g", head, p.x, p.y, p.z);
  info(text);
}

// The end of every drag: the preview follows, the view is redrawn.
void dragDone(graphObjDef *view, bool everyView)
{
  blobPreviewRefresh();
  if (everyView)
    viewRefreshAll();
  else
    viewDraw(view);
}

bool rightRelease(int event, int x, int y, graphObjDef *view)
{
  if (event != VIEW_EV_RIGHT_UP)
    return false;
  blobPopup(view, x, y);
  return true;
}

// ---- select ----

void selectPress(graphObjDef *view, int x, int y)
{
  int comp, point;
  if (grabTest(view, x, y, &comp, &point)) {
    blobCompDef *c = blobComponentAt(comp);
    // The reference is what a drag the views end puts back.
    blobUndo(point < 0 ? "Move" : "Move curve point");
    c->saveRef(c);
    state.grabbed = point < 0 ? markerOf(c) : pointOf(splineCurve(comp), point);
    state.grabComp = comp;
    state.grabPoint = point;
    state.pressX = x;
    state.pressY = y;
    return;
  }
  state.grabComp = state.grabPoint = -1;
  viewSetCursor(VIEW_CURSOR_VIEW);
  state.splinePoint = -1;
  const blobDef *b = modDoc.blob;
  for (int i = 0; b && i < b->count; i++) {
    vec3dDef m = markerOf(b->components[i]);
    if (!hit(view, m, x, y))
      continue;
    state.splineComp = -1;
    if (keyPressed(ZVKEY_SHIFT) || keyPressed(ZVKEY_RSHIFT)) {
      if (blobIsSelected(i)) {
        logPrintInt("blob: unselect compo nu %d", i);
        for (listDef *l = modDoc.selection; l; l = l->next)
          if (((selectionDef *)l->item)->index == i) {
            selectionDef *s = (selectionDef *)l->item;
            listRemove(&modDoc.selection, s);
            selectionFree(s);
            break;
          }
      } else {
        logPrintInt("blob: select compo nu %d", i);
        blobSelectAdd(i);
      }
    } else {
      logPrintInt("blob: unique select compo nu %d", i);
      blobSelectOnly(i);
    }
    textXyz("", m);
    viewRefreshAll();
    return;
  }
  for (listDef *l = modDoc.selection; l; l = l->next) {
    const int i = ((const selectionDef *)l->item)->index;
    const curve3dDef *c = splineCurve(i);
    for (int p = 0; c && p < c->count; p++)
      if (c->points[p].onCurve && hit(view, pointOf(c, p), x, y)) {
        state.splinePoint = p;
        state.splineComp = i;
        viewRefreshAll();
        return;
      }
  }
  state.splineComp = -1;
}

void selectDrag(graphObjDef *view, int x, int y)
{
  blobCompDef *c = blobComponentAt(state.grabComp);
  if (!c)
    return;
  vec3dDef target = pointerAt(view, x, y, state.grabbed, true);
  curve3dDef *curve = c->kind == BLOB_SPLINE ? ((blobSplineDef *)c)->curve : NULL;
  if (state.grabPoint >= 0 && curve && state.grabPoint < curve->count) {
    // The curve editors' own rule: an anchor carries its handles, a handle
    // keeps its partner by the anchor's continuity.
    const vec3dDef d = sub(target, pointOf(curve, state.grabPoint));
    curve3dDragPoint(curve, state.grabPoint, &d);
  } else {
    const vec3dDef d = sub(target, state.grabbed);
    const float offset[3] = {d.x, d.y, d.z};
    c->translate(c, offset);
  }
  dragDone(view, true);
  textXyz("object :\n", target);
}

void selectRelease(int x, int y)
{
  if (state.grabComp < 0)
    return;
  if (x == state.pressX && y == state.pressY) {
    // A click without a drag changed nothing and unselects.
    viewUndoDropLast();
    for (listDef *l = modDoc.selection; l; l = l->next)
      if (((selectionDef *)l->item)->index == state.grabComp) {
        selectionDef *s = (selectionDef *)l->item;
        listRemove(&modDoc.selection, s);
        selectionFree(s);
        break;
      }
  } else {
    dropStepIfSame();
  }
  state.grabComp = state.grabPoint = -1;
  viewSetCursor(VIEW_CURSOR_VIEW);
  viewRefreshAll();
}

// ---- transforms of the selection ----

void saveRefs()
{
  for (listDef *l = modDoc.selection; l; l = l->next)
    if (blobCompDef *c = blobComponentAt(((const selectionDef *)l->item)->index))
      c->saveRef(c);
}

enum { OP_TRANSLATE, OP_SCALE, OP_ROTATE };

void applyToSelection(int op, const vec3dDef &offset, const mat3dDef *m)
{
  const float o[3] = {offset.x, offset.y, offset.z};
  for (listDef *l = modDoc.selection; l; l = l->next) {
    blobCompDef *c = blobComponentAt(((const selectionDef *)l->item)->index);
    if (!c)
      continue;
    if (op == OP_TRANSLATE)
      c->translate(c, o);
    else if (op == OP_SCALE)
      c->scale(c, m);
    else
      c->rotate(c, m);
  }
}

// m's translation so that it keeps centre in place: c - R c.
void aboutCentre(mat3dDef *m, const vec3dDef &c)
{
  for (int r = 0; r < 3; r++) {
    const float *row = &m->m[r * 4];
    m->m[r * 4 + 3] = vec3dGet(&c, r) - (row[0] * c.x + row[1] * c.y + row[2] * c.z);
  }
}

}  // namespace

int blobSelectedSplinePoint()
{
  const curve3dDef *c = splineCurve(state.splineComp);
  return c && state.splinePoint < c->count && blobIsSelected(state.splineComp) ? state.splinePoint : -1;
}

int blobSelectedSplineComponent()
{
  return blobSelectedSplinePoint() >= 0 ? state.splineComp : -1;
}

int blobSelectionBounds(graphObjDef *, vec3dDef *centre, vec3dDef *corner)
{
  bool any = false;
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (listDef *l = modDoc.selection; l; l = l->next) {
    blobCompDef *c = blobComponentAt(((const selectionDef *)l->item)->index);
    if (!c)
      continue;
    float min[3], max[3];
    c->bounds(c, min, max);
    for (int i = 0; i < 3; i++) {
      lo[i] = any && lo[i] < min[i] ? lo[i] : min[i];
      hi[i] = any && hi[i] > max[i] ? hi[i] : max[i];
    }
    any = true;
  }
  if (!any)
    return 0;
  *centre = v3((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
  *corner = v3(hi[0], hi[1], hi[2]);
  return 1;
}

int blobSelectTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (rightRelease(event, x, y, view))
    return 1;
  switch (event) {
    case VIEW_EV_KEY:
      if (key == 'a' || key == 'A') {
        logPrint("blob: select all");
        selectionClear(&modDoc);
        for (int i = 0; modDoc.blob && i < modDoc.blob->count; i++)
          blobSelectAdd(i);
        viewRefreshAll();
      } else if (key == ZVKEY_DELETE) {
        blobDelete();
      }
      break;
    case VIEW_EV_HOVER: {
      int comp, point;
      if (grabTest(view, x, y, &comp, &point)) {
        viewSetCursor(VIEW_CURSOR_MOVE);
        break;
      }
      state.grabComp = -1;
      viewSetCursor(VIEW_CURSOR_VIEW);
      break;
    }
    case VIEW_EV_LEFT_DOWN: selectPress(view, x, y); break;
    case VIEW_EV_DRAG: selectDrag(view, x, y); break;
    case VIEW_EV_LEFT_UP: selectRelease(x, y); break;
  }
  return 1;
}

int blobMoveTool(int event, int x, int y, int, graphObjDef *view)
{
  if (rightRelease(event, x, y, view))
    return 1;
  vec3dDef centre, corner;
  switch (event) {
    case VIEW_EV_LEFT_DOWN:
      if (!blobSelectionBounds(view, &centre, &corner) || !hit(view, centre, x, y))
        break;
      blobUndo("Move");
      logPrint("blob: move selected");
      saveRefs();
      state.centre = centre;
      state.moving = 1;
      textXyz("", centre);
      break;
    case VIEW_EV_DRAG: {
      if (!state.moving)
        break;
      vec3dDef target = pointerAt(view, x, y, state.centre, true);
      applyToSelection(OP_TRANSLATE, sub(target, state.centre), NULL);
      dragDone(view, false);
      textXyz("", target);
      break;
    }
    case VIEW_EV_LEFT_UP:
      if (state.moving) {
        state.moving = 0;
        dropStepIfSame();
        viewRefreshAll();
      }
      break;
  }
  return 1;
}

int blobScaleTool(int event, int x, int y, int, graphObjDef *view)
{
  if (rightRelease(event, x, y, view))
    return 1;
  vec3dDef centre, corner;
  switch (event) {
    case VIEW_EV_LEFT_DOWN:
      if (!blobSelectionBounds(view, &centre, &corner) || !hit(view, corner, x, y))
        break;
      blobUndo("Scale");
      saveRefs();
      state.centre = centre;
      state.corner = corner;
      state.scaling = 1;
      info("sx=1.0\nsy=1.0\nsz=1.0");
      break;
    case VIEW_EV_DRAG: {
      if (!state.scaling)
        break;
      vec3dDef target = pointerAt(view, x, y, state.corner, false);
      const vec3dDef &c = state.centre, &k = state.corner;
      float s[3];
      for (int i = 0; i < 3; i++) {
        float span = vec3dGet(&k, i) - vec3dGet(&c, i);
        s[i] = span != 0.0f ? (vec3dGet(&target, i) - vec3dGet(&c, i)) / span : 1.0f;
      }
      mat3dDef m;
      mat3dIdentity(&m);
      m.m[0] = s[0];
      m.m[5] = s[1];
      m.m[10] = s[2];
      aboutCentre(&m, c);
      applyToSelection(OP_SCALE, c, &m);
      dragDone(view, false);
      char text[120];
      snprintf(text, sizeof text, "sx=%g\nsy=%g\nsz=%g", s[0], s[1], s[2]);
      info(text);
      break;
    }
    case VIEW_EV_LEFT_UP:
      if (state.scaling) {
        state.scaling = 0;
        dropStepIfSame();
        viewRefreshAll();
      }
      break;
  }
  return 1;
}

// v with its part along the unit axis removed, normalised.
static vec3dDef across(vec3dDef v, const vec3dDef &axis)
{
  float a = dot(v, axis);
  v = v3(v.x - a * axis.x, v.y - a * axis.y, v.z - a * axis.z);
  vec3dNormalize(&v);
  return v;
}

int blobRotateTool(int event, int x, int y, int, graphObjDef *view)
{
  if (rightRelease(event, x, y, view))
    return 1;
  vec3dDef centre, corner;
  switch (event) {
    case VIEW_EV_LEFT_DOWN: {
      if (!blobSelectionBounds(view, &centre, &corner) || !hit(view, corner, x, y))
        break;
      blobUndo("Rotate");
      saveRefs();
      info("teta=0");
      const float *row = &viewOf(view)->matrix.m[8];
      state.axis = v3(row[0], row[1], row[2]);
      vec3dNormalize(&state.axis);
      state.centre = centre;
      state.corner = corner;
      state.start = across(sub(corner, centre), state.axis);
      state.rotating = 1;
      break;
    }
    case VIEW_EV_DRAG: {
      if (!state.rotating)
        break;
      vec3dDef p = pointerAt(view, x, y, state.corner, false);
      vec3dDef d = across(sub(p, state.centre), state.axis);
      float cosine = dot(d, state.start);
      cosine = cosine > 1.0f ? 1.0f : cosine < -1.0f ? -1.0f : cosine;
      int angle = (int)(acosf(cosine) * 180.0f / (float)M_PI + 0.5f);
      const vec3dDef &h = state.start;
      vec3dDef cross = v3(h.y * d.z - h.z * d.y, h.z * d.x - h.x * d.z, h.x * d.y - h.y * d.x);
      if (angle != 0 && dot(cross, state.axis) < 0)
        angle = 360 - angle;
      mat3dDef m;
      mat3dFromAxisAngle(&state.axis, angle, &m);
      aboutCentre(&m, state.centre);
      applyToSelection(OP_ROTATE, state.centre, &m);
      dragDone(view, false);
      char text[40];
      snprintf(text, sizeof text, "teta=%d", angle);
      info(text);
      break;
    }
    case VIEW_EV_LEFT_UP:
      if (state.rotating) {
        state.rotating = 0;
        dropStepIfSame();
        viewRefreshAll();
      }
      break;
  }
  return 1;
}

int blobDupTool(int event, int x, int y, int, graphObjDef *view)
{
  if (rightRelease(event, x, y, view))
    return 1;
  vec3dDef centre, corner;
  switch (event) {
    case VIEW_EV_LEFT_DOWN:
      logPrint("blob: duplicate");
      // A press off the handle copies nothing and records no step.
      if (!modDoc.blob || !blobSelectionBounds(view, &centre, &corner) || !hit(view, centre, x, y))
        break;
      blobUndo("Duplicate");
      state.duplicating = 1;
      state.centre = centre;
      state.countAtPress = modDoc.blob->count;
      for (listDef *l = modDoc.selection; l; l = l->next)
        state.selectionAtPress.push_back(((selectionDef *)l->item)->index);
      // Each record moves to its copy, which the drag then moves.
      for (listDef *l = modDoc.selection; l; l = l->next) {
        selectionDef *s = (selectionDef *)l->item;
        blobCompDef *c = blobComponentAt(s->index);
        blobCompDef *copy = c ? c->copy(c) : NULL;
        if (!copy)
          continue;
        if (!blobAddComponent(modDoc.blob, copy)) {
          copy->free(copy);
          continue;
        }
        s->index = modDoc.blob->count - 1;
        copy->saveRef(copy);
      }
      textXyz("", centre);
      break;
    case VIEW_EV_DRAG: {
      if (!state.duplicating)
        break;
      vec3dDef target = pointerAt(view, x, y, state.centre, true);
      applyToSelection(OP_TRANSLATE, sub(target, state.centre), NULL);
      dragDone(view, false);
      textXyz("", state.centre);
      break;
    }
    case VIEW_EV_LEFT_UP:
      if (state.duplicating) {
        state.duplicating = 0;
        viewRefreshAll();
      }
      break;
  }
  return 1;
}

// The pointer on the plane through the origin facing the view, snapped.
static bool onViewPlane(graphObjDef *view, int x, int y, vec3dDef *out)
{
  plane3dDef plane = {};
  const float *row = &viewOf(view)->matrix.m[8];
  plane.normal.x = row[0];
  plane.normal.y = row[1];
  plane.normal.z = row[2];
  plane.D = 0.0f;
  point3dDef p = {};
  if (!viewUnprojectOnPlane(view, x, y, &plane, &p))
    return false;
  viewSnapToGrid(view, &p);
  *out = static_cast<vec3dDef &>(p);
  return true;
}

// The component an add press appended goes (a release at radius 0, a drag
// the views ended); the caller drops the press's step.
static void dropAdded(int ellipse)
{
  blobDef *b = modDoc.blob;
  logPrint(ellipse ? "blob ellipse: null radius" : "blob sphere: null radius");
  blobRemoveComponent(b, b->count - 1);
  selectionClear(&modDoc);
}

// Sphere (ellipse 0) or ellipse (1) tool.
static int addTool(int ellipse, int event, int x, int y, graphObjDef *view)
{
  if (rightRelease(event, x, y, view))
    return 1;
  blobDef *b = modDoc.blob;
  vec3dDef p;
  char text[200];
  switch (event) {
    case VIEW_EV_LEFT_DOWN: {
      if (!b || !onViewPlane(view, x, y, &p))
        break;
      blobUndo(ellipse ? "Add Ellipse" : "Add Sphere");
      point3dDef centre = {};
      static_cast<vec3dDef &>(centre) = p;
      blobCompDef *c = ellipse ? blobEllipseNew(&centre, 0.0f, 2.0f) : blobSphereNew(&centre, 0.0f, 2.0f);
      if (!c || !blobAddComponent(b, c)) {
        if (c)
          c->free(c);
        break;
      }
      blobSelectOnly(b->count - 1);
      const float at[3] = {p.x, p.y, p.z};
      logPrintVector("blob: add compo, center", at);
      state.adding = 1;
      snprintf(text, sizeof text, "x=%g\ny=%g\nz=%g\nrad=0", p.x, p.y, p.z);
      info(text);
      viewRefreshAll();
      break;
    }
    case VIEW_EV_DRAG: {
      blobCompDef *c = state.adding && b ? blobComponentAt(b->count - 1) : NULL;
      if (!c || !onViewPlane(view, x, y, &p))
        break;
      vec3dDef centre;
      float r;
      if (ellipse) {
        blobEllipseDef *e = (blobEllipseDef *)c;
        centre = e->centre;
        r = sqrtf(dot(sub(p, centre), sub(p, centre)));
        for (int i = 0; i < 3; i++)
          e->radii[i] = r;
        blobEllipseUpdateInverses(e);
      } else {
        blobSphereDef *s = (blobSphereDef *)c;
        centre = s->centre;
        r = sqrtf(dot(sub(p, centre), sub(p, centre)));
        s->radius = r;
        s->radius2 = r * r;
      }
      blobPreviewRefresh();
      viewRefreshAll();
      snprintf(text, sizeof text, "x=%g\ny=%g\nz=%g\nrad=%g", centre.x, centre.y, centre.z, r);
      info(text);
      break;
    }
    case VIEW_EV_LEFT_UP: {
      blobCompDef *c = state.adding && b ? blobComponentAt(b->count - 1) : NULL;
      state.adding = 0;
      if (!c)
        break;
      bool empty;
      if (ellipse) {
        const blobEllipseDef *e = (const blobEllipseDef *)c;
        empty = e->radii[0] == 0.0f || e->radii[1] == 0.0f || e->radii[2] == 0.0f;
      } else {
        empty = ((const blobSphereDef *)c)->radius == 0.0f;
      }
      if (empty) {
        viewUndoDropLast();
        dropAdded(ellipse);
      }
      viewRefreshAll();
      break;
    }
  }
  return 1;
}

int blobSphereTool(int event, int x, int y, int, graphObjDef *view) { return addTool(0, event, x, y, view); }
int blobEllipseTool(int event, int x, int y, int, graphObjDef *view) { return addTool(1, event, x, y, view); }

namespace {

// A drag the views ended: what it changed goes back to the press (the
// references its press saved, a Duplicate's copies and selection, an add's
// component) and the press's step goes; a press that started nothing keeps
// its step.
void cancelGesture()
{
  blobDef *b = modDoc.blob;
  bool changed = b != NULL;
  if (b && state.adding) {
    dropAdded(modDoc.toolId == TOOL_BLOB_ELLIPSE);
  } else if (b && state.duplicating) {
    while (b->count > state.countAtPress)
      blobRemoveComponent(b, b->count - 1);
    size_t k = 0;
    for (listDef *l = modDoc.selection; l && k < state.selectionAtPress.size(); l = l->next)
      ((selectionDef *)l->item)->index = state.selectionAtPress[k++];
  } else if (b && (state.moving || state.scaling || state.rotating)) {
    for (listDef *l = modDoc.selection; l; l = l->next)
      if (blobCompDef *c = blobComponentAt(((const selectionDef *)l->item)->index))
        c->restoreRef(c);
  } else if (blobCompDef *c = state.grabComp >= 0 ? blobComponentAt(state.grabComp) : NULL) {
    c->restoreRef(c);
  } else {
    changed = false;
  }
  if (changed) {
    viewDropPressStep();
    blobPreviewRefresh();
    viewRefreshAll();
  }
}

// The views' handler of every blob tool.  A press starts a gesture from
// nothing; a drag the views ended is cancelled.
int blobTool(int event, int x, int y, int key, graphObjDef *view)
{
  if (event == VIEW_EV_CANCEL)
    cancelGesture();
  if (event == VIEW_EV_LEFT_DOWN || event == VIEW_EV_CANCEL) {
    state.grabPoint = state.grabComp = -1;
    state.moving = state.scaling = state.rotating = state.duplicating = state.adding = 0;
    state.selectionAtPress.clear();
  }
  if (event == VIEW_EV_CANCEL || event == VIEW_EV_LEFT_DOWN)
    forgetPress();
  if (event == VIEW_EV_CANCEL)
    return 1;
  int r = 1;
  switch (modDoc.toolId) {
    case TOOL_BLOB_SELECT:
    case TOOL_BLOB_SELECT_2: r = blobSelectTool(event, x, y, key, view); break;
    case TOOL_BLOB_MOVE: r = blobMoveTool(event, x, y, key, view); break;
    case TOOL_BLOB_ROTATE: r = blobRotateTool(event, x, y, key, view); break;
    case TOOL_BLOB_SCALE: r = blobScaleTool(event, x, y, key, view); break;
    case TOOL_BLOB_SPHERE: r = blobSphereTool(event, x, y, key, view); break;
    case TOOL_BLOB_ELLIPSE: r = blobEllipseTool(event, x, y, key, view); break;
    case TOOL_BLOB_DUP: r = blobDupTool(event, x, y, key, view); break;
  }
  // A press that grabbed something to move, scale or rotate changed nothing
  // yet: the blob as it stands is what its release compares with.
  if (event == VIEW_EV_LEFT_DOWN && (state.moving || state.scaling || state.rotating || state.grabComp >= 0))
    keepPress();
  else if (event == VIEW_EV_LEFT_UP)
    forgetPress();
  return r;
}

}  // namespace

void blobToolsInstall()
{
  viewSetToolHandler(TOOL_BLOB_SELECT, TOOL_BLOB_ELLIPSE, blobTool);
  viewSetToolHandler(TOOL_BLOB_SELECT_2, TOOL_BLOB_DUP, blobTool);
  viewSetOverlay(OVERLAY_BLOB, blobDraw);
}

void blobPopupReset();

void blobToolsReset()
{
  forgetPress();
  resetState();
  blobPopupReset();
}
