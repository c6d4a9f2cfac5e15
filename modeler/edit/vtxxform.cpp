// The vertex scale, rotate and bevel tools: scaling and rotating the
// selection from the positions it had when the tool began, their centre and
// handle gizmos, and the bevel percentage drag.
#include <math.h>
#include <stdio.h>

#include "actlog.h"
#include "draw.h"
#include "iconart.h"
#include "raster.h"
#include "tables.h"
#include "vtxint.h"

// The centre and handle of the scale or rotate tool.  The handle's saved
// position is where it was when the tool began.
struct gizmoDef {
  vec3dDef centre;
  vec3dDef handle;
  vec3dDef handleSaved;
  int grab;           // -1 none, 0 centre, 1 handle
  int downX, downY;
};

static struct {
  gizmoDef g;
  float factor;
  float reference;    // |saved handle - centre|
} scl = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, -1, 0, 0}, 0.0f, 0.0f};

static struct {
  gizmoDef g;
  vec3dDef axis;
  vec3dDef reference; // unit direction of the handle across the axis at the press
  int angle;          // whole degrees 0..359
} rot = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, -1, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0};

static struct {
  int downX;
  float downPercent;
  float percent;
} bev = {0, 50.0f, 50.0f};

// The three tools' states as their press found them, for its cancel, from
// the press (pressed 1) to its release or cancel.
static struct {
  int pressed;
  decltype(scl) scale;
  decltype(rot) turn;
  decltype(bev) bevel;
} atPress = {0, scl, rot, bev};

// A reference distance below this gives no scale factor: the handle lies on
// the centre.
static const float minReference = 1e-6f;

void vtxXformReset()
{
  scl = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, -1, 0, 0}, 0.0f, 0.0f};
  rot = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, -1, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0};
  bev = {0, 50.0f, 50.0f};
  atPress = {0, scl, rot, bev};
}

// A press of the three tools: their states as it finds them (the grab it
// makes is no part of what a cancel gives back).  A press whose drag
// changes the mesh (a handle, the bevel; the centre moves the gizmo alone)
// keeps the object too (vtxPressKeep).
static void notePress()
{
  atPress = {1, scl, rot, bev};
  atPress.scale.g.grab = atPress.turn.g.grab = -1;
}

// The release: what the drag did stays.
static void releasePress()
{
  atPress.pressed = 0;
  vtxPressForget();
}

void vtxXformCancel()
{
  if (!atPress.pressed)
    return;
  scl = atPress.scale;
  rot = atPress.turn;
  bev = atPress.bevel;
  atPress.pressed = 0;
}

// The records naming vertices of the first record's object, with their
// indices (a vertex named twice comes twice).
template <typename Fn>
static void eachNamed(modDocDef *doc, modObjDef *obj, Fn fn)
{
  for (listDef *n = doc->selection; n; n = n->next) {
    selectionDef *s = (selectionDef *)n->item;
    int v = s->object == obj ? vtxIndexOf(s, &obj->mesh) : -1;
    if (v >= 0)
      fn(v);
  }
}

// Centre (mean of the named positions, a vertex named twice counting twice)
// and handle (their component-wise maximum); the saved positions taken.
static void gizmoBegin(modDocDef *doc, gizmoDef *g)
{
  selectionDef *first = doc->selection ? (selectionDef *)doc->selection->item : NULL;
  modObjDef *obj = first ? first->object : NULL;
  g->centre = g->handle = g->handleSaved = vec3dDef{0, 0, 0};
  g->grab = -1;
  if (!obj || !obj3dReserveSaved(&obj->mesh))
    return;
  obj3dDef *mesh = &obj->mesh;
  int count = 0;
  eachNamed(doc, obj, [&](int v) {
    const vec3dDef &p = mesh->vertices[v];
    if (count++ == 0)
      g->handle = p;
    vec3dAdd(&g->centre, &g->centre, &p);
    vec3dMax(&g->handle, &g->handle, &p);
    mesh->saved[v] = p;
  });
  if (count)
    vec3dScale(&g->centre, 1.0f / (float)count);
  g->handleSaved = g->handle;
}

// Every named vertex becomes its saved position carried by fn, the handle
// too.
template <typename Fn>
static void gizmoApply(modDocDef *doc, gizmoDef *g, Fn fn)
{
  modObjDef *obj = doc->selection ? ((selectionDef *)doc->selection->item)->object : NULL;
  if (!obj)
    return;
  obj3dDef *mesh = &obj->mesh;
  vtxMakeMesh(obj);
  eachNamed(doc, obj, [&](int v) {
    vec3dDef saved = obj3dSavedPosition(mesh, v);
    fn(&mesh->vertices[v], saved);
  });
  fn(&g->handle, g->handleSaved);
  vtxGeometryChanged(obj);
}

void vtxScaleBegin(modDocDef *doc)
{
  gizmoBegin(doc, &scl.g);
  scl.factor = 0.0f;
  vec3dDef d;
  vec3dSub(&d, &scl.g.handle, &scl.g.centre);
  scl.reference = vec3dLength(&d);
}

void vtxScaleApply(modDocDef *doc, float f)
{
  const vec3dDef c = scl.g.centre;
  scl.factor = f;
  gizmoApply(doc, &scl.g, [&](vec3dDef *out, vec3dDef saved) {
    vec3dDef d;
    vec3dSub(&d, &saved, &c);
    vec3dScale(&d, f);
    vec3dAdd(out, &c, &d);
  });
}

float getVtxScaleFactor() { return scl.factor; }

void vtxRotateBegin(modDocDef *doc)
{
  gizmoBegin(doc, &rot.g);
  rot.angle = 0;
  rot.axis = vec3dDef{0, 0, 0};
}

void vtxRotateApply(modDocDef *doc, const vec3dDef *axis, int degrees)
{
  int a = degrees % 360;
  if (a < 0)
    a += 360;
  rot.axis = *axis;
  rot.angle = a;
  mat3dDef m;
  viewTurnMatrix(axis, a, &rot.g.centre, &m);
  gizmoApply(doc, &rot.g, [&](vec3dDef *out, vec3dDef saved) { vec3dTransform(out, &saved, &m); });
}

int getVtxRotateAngle() { return rot.angle; }

vec3dDef getVtxRotateAxis() { return rot.axis; }

float getVtxBevelPercent() { return bev.percent; }

void setVtxBevelPercent(float percent) { bev.percent = percent; }

// ---- the gizmo tools' common events ----------------------------------------------------------------

// Hover and press on the centre (tested first) or the handle; the cursor
// over the handle is handleCursor.  Returns the grab of a press (-1 none).
static int gizmoPoint(gizmoDef *g, int event, int x, int y, graphObjDef *view, int handleCursor)
{
  int on = vtxUnder(view, &g->centre, x, y) ? 0 : vtxUnder(view, &g->handle, x, y) ? 1 : -1;
  if (on < 0) {
    g->grab = -1;
    viewSetCursor(VIEW_CURSOR_VIEW);
    return -1;
  }
  if (event == VIEW_EV_HOVER) {
    viewSetCursor(on == 0 ? VIEW_CURSOR_MOVE : handleCursor);
    return -1;
  }
  g->grab = on;
  g->downX = x;
  g->downY = y;
  return on;
}

// A drag of the centre: to the pointer at its depth, on the grid.
static void dragCentre(gizmoDef *g, int x, int y, graphObjDef *view)
{
  vec3dDef at = vtxUnprojectAt(view, &g->centre, x, y);
  viewSnapToGrid(view, &at);
  g->centre = at;
  viewRefreshAll();
  vtxInfoPoint("center :", &g->centre);
}

static void gizmoRelease(gizmoDef *g)
{
  g->grab = -1;
  releasePress();
  viewSetCursor(VIEW_CURSOR_VIEW);
}

int vtxScaleTool(int event, int x, int y, int, graphObjDef *view)
{
  if (!vtxPrologue(event, x, y, view, 0))
    return 1;
  char text[256];
  switch (event) {
    case VIEW_EV_HOVER:
      gizmoPoint(&scl.g, event, x, y, view, VIEW_CURSOR_SCALE);
      return 1;
    case VIEW_EV_LEFT_DOWN:
      notePress();
      if (gizmoPoint(&scl.g, event, x, y, view, VIEW_CURSOR_SCALE) == 1)
        vtxPressKeep(vtxObject());
      return 1;
    case VIEW_EV_DRAG:
      if (scl.g.grab == 0) {
        dragCentre(&scl.g, x, y, view);
      } else if (scl.g.grab == 1) {
        // With the handle on the centre no factor is defined.
        if (!(scl.reference >= minReference))
          return 1;
        vec3dDef at = vtxUnprojectAt(view, &scl.g.handle, x, y), d;
        vec3dSub(&d, &at, &scl.g.centre);
        vtxScaleApply(&modDoc, vec3dLength(&d) / scl.reference);
        viewRefreshAll();
        snprintf(text, sizeof text, "scale=%g\nx=%g\ny=%g\nz=%g", scl.factor, scl.g.centre.x, scl.g.centre.y,
                 scl.g.centre.z);
        viewShowInfo(text);
      }
      return 1;
    case VIEW_EV_LEFT_UP:
      if (scl.g.grab == 0) {
        vec3dDef d;
        vec3dSub(&d, &scl.g.handleSaved, &scl.g.centre);
        scl.reference = vec3dLength(&d);
      }
      if (scl.g.grab >= 0)
        gizmoRelease(&scl.g);
      releasePress();
      return 1;
    default:
      return 1;
  }
}

// The component of v across the unit axis, normalised.
static vec3dDef across(const vec3dDef &v, const vec3dDef &axis)
{
  vec3dDef a = axis, w;
  vec3dScale(&a, vec3dDot(&axis, &v));
  vec3dSub(&w, &v, &a);
  vec3dNormalize(&w);
  return w;
}

int vtxRotateTool(int event, int x, int y, int, graphObjDef *view)
{
  if (!vtxPrologue(event, x, y, view, 0))
    return 1;
  char text[256];
  switch (event) {
    case VIEW_EV_HOVER:
      gizmoPoint(&rot.g, event, x, y, view, VIEW_CURSOR_TURN);
      return 1;
    case VIEW_EV_LEFT_DOWN:
      notePress();
      if (gizmoPoint(&rot.g, event, x, y, view, VIEW_CURSOR_TURN) == 1) {
        vtxPressKeep(vtxObject());
        rot.axis = vtxDepthAxis(view);
        vec3dDef v;
        vec3dSub(&v, &rot.g.handle, &rot.g.centre);
        rot.reference = across(v, rot.axis);
      }
      return 1;
    case VIEW_EV_DRAG:
      if (rot.g.grab == 0) {
        dragCentre(&rot.g, x, y, view);
      } else if (rot.g.grab == 1) {
        vec3dDef axis = vtxDepthAxis(view);
        vec3dNormalize(&axis);
        vec3dDef at = vtxUnprojectAt(view, &rot.g.centre, x, y), v;
        vec3dSub(&v, &at, &rot.g.centre);
        vec3dDef w = across(v, axis), c;
        int a = (int)(acosDeg(vec3dDot(&w, &rot.reference)) + 0.5f);
        vec3dCross(&c, &rot.reference, &w);
        if (a != 0 && vec3dDot(&c, &axis) < 0.0f)
          a = 360 - a;
        vtxRotateApply(&modDoc, &axis, a);
        viewRefreshAll();
        snprintf(text, sizeof text, "angle=%d\nx=%g\ny=%g\nz=%g", rot.angle, axis.x, axis.y, axis.z);
        viewShowInfo(text);
      }
      return 1;
    case VIEW_EV_LEFT_UP:
      gizmoRelease(&rot.g);
      return 1;
    default:
      return 1;
  }
}

int vtxBevelTool(int event, int x, int y, int, graphObjDef *view)
{
  if (!vtxPrologue(event, x, y, view, 1))
    return 1;
  switch (event) {
    case VIEW_EV_LEFT_DOWN:
      notePress();
      vtxPressKeep(vtxObject());
      bev.downX = x;
      bev.downPercent = bev.percent;
      return 1;
    case VIEW_EV_DRAG: {
      float p = (float)(bev.downX - x) / 3.0f + bev.downPercent;
      bev.percent = p < 0.0f ? 0.0f : p > 100.0f ? 100.0f : p;
      viewRefreshParamArea();
      vtxBevelSetPercent(bev.percent);
      viewRefreshViews();
      viewShowInfo("Bevel tool");
      return 1;
    }
    case VIEW_EV_LEFT_UP:
      releasePress();
      viewShowInfo("Bevel tool");
      viewRefreshAll();
      logPrint("vertex: bevel");
      return 1;
    default:
      return 1;
  }
}

// ---- gizmo drawing ---------------------------------------------------------------------------------

// A 17 x 17 icon centred on the pixel of p.
static void putIconAt(graphObjDef *view, const char *file, const vec3dDef *p)
{
  rasterDef *r = iconArtBuiltin(file);
  if (!r)
    return;
  point3dDef q;
  int x, y;
  vtxProject(view, p, &q, &x, &y);
  int id = imageFromRaster(r);
  if (!id)
    return;
  putImage(id, x - (r->width - 1) / 2, y - (r->height - 1) / 2);
  freeImage(id);
}

void drawVtxScaleGizmo(graphObjDef *view)
{
  putIconAt(view, "vtxscale.tga", &scl.g.handle);
  putIconAt(view, "vtxcentre.tga", &scl.g.centre);
}

void drawVtxRotateGizmo(graphObjDef *view)
{
  putIconAt(view, "vtxrotate.tga", &rot.g.handle);
  putIconAt(view, "vtxcentre.tga", &rot.g.centre);
}
