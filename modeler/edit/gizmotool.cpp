// The temporary gizmo tool and its overlay.
#include "gizmotool.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "actlog.h"
#include "draw.h"
#include "tables.h"
#include "view.h"
#include "wingraph.h"

enum { GUIDE_CENTRE, GUIDE_TURN, GUIDE_SCALE, GUIDE_COUNT };
enum { DRAG_NONE = -1, DRAG_MOVE, DRAG_TURN, DRAG_SCALE };

static struct {
  int state;              // DRAG_...
  toolGizmoDef *gizmo;    // the guide the press grabbed
  mat3dDef saved;         // its matrix at the press
  mat3dDef drag;          // the transform of the drag so far
} giz = {DRAG_NONE, NULL, {}, {}};

void toolGizmoSet(toolGizmoDef *gizmo)
{
  if (modDoc.toolGizmo != gizmo)
    toolGizmoFree(modDoc.toolGizmo);
  modDoc.toolGizmo = gizmo;
}

void toolGizmoClear() { toolGizmoSet(NULL); }

// Guide point i carried by m; (0, 0, 0) when the guide lacks it.
static vec3dDef guide(const toolGizmoDef *g, int i, const mat3dDef *m)
{
  vec3dDef out = {0, 0, 0};
  if (i < g->guideCount && g->guides)
    vec3dTransform(&out, &g->guides[i], m);
  return out;
}

// The first guide point (centre, turn, scale) whose pixel lies within the
// pick box of (x, y); -1 for none.
static int guideUnder(graphObjDef *view, const toolGizmoDef *g, int x, int y)
{
  int box = viewSelBoxSize();
  for (int i = 0; i < GUIDE_COUNT; i++) {
    vec3dDef p = guide(g, i, &g->matrix);
    int px, py;
    viewPixelOf(view, &p, &px, &py);
    if (abs(px - x) <= box && abs(py - y) <= box)
      return i;
  }
  return -1;
}

static void infoCentre(const char *name, const mat3dDef *m)
{
  char text[256];
  snprintf(text, sizeof text, "%s center :\nx=%g\ny=%g\nz=%g", name, m->m[3], m->m[7], m->m[11]);
  viewShowInfo(text);
}

// The pointer at the eye depth of ref, on the grid.
static vec3dDef pointerAt(graphObjDef *view, const vec3dDef *ref, int x, int y)
{
  point3dDef q = {};
  q.x = ref->x, q.y = ref->y, q.z = ref->z;
  viewProjectPoint(view, &q, viewDrawFocal(view));
  viewUnprojectAtDepth(view, x, y, &q);
  vec3dDef p = {q.x, q.y, q.z};
  viewSnapToGrid(view, &p);
  return p;
}

// The whole-degree turn about n that carries the direction a toward w
// (both about the centre), 0..359; w is q - c with its part along n taken
// away.
static int turnAngle(const vec3dDef *a, vec3dDef w, vec3dDef n)
{
  vec3dNormalize(&n);
  float along = vec3dDot(&w, &n);
  w.x -= along * n.x, w.y -= along * n.y, w.z -= along * n.z;
  if (vec3dLength(&w) == 0.0f)
    return 0;
  vec3dNormalize(&w);
  // Rounding can carry the dot product of two unit vectors past 1.
  float dot = vec3dDot(&w, a);
  dot = dot > 1.0f ? 1.0f : dot < -1.0f ? -1.0f : dot;
  int angle = (int)floorf(acosDeg(dot) + 0.5f);
  vec3dDef side;
  vec3dCross(&side, a, &w);
  if (angle != 0 && vec3dDot(&side, &n) < 0.0f)
    angle = 360 - angle;
  return angle % 360;
}

static void dragStep(graphObjDef *view, toolGizmoDef *g, int x, int y, const char *name)
{
  vec3dDef c = guide(g, GUIDE_CENTRE, &giz.saved);
  mat3dIdentity(&giz.drag);
  switch (giz.state) {
    case DRAG_MOVE: {
      vec3dDef q = pointerAt(view, &c, x, y);
      giz.drag.m[3] = q.x - c.x, giz.drag.m[7] = q.y - c.y, giz.drag.m[11] = q.z - c.z;
      break;
    }
    case DRAG_TURN: {
      vec3dDef h = guide(g, GUIDE_TURN, &giz.saved);
      vec3dDef q = pointerAt(view, &h, x, y), a, w;
      vec3dSub(&a, &h, &c);
      vec3dNormalize(&a);
      vec3dSub(&w, &q, &c);
      const float *m = viewOf(view)->matrix.m;
      vec3dDef n = {m[8], m[9], m[10]};
      vec3dNormalize(&n);
      viewTurnMatrix(&n, turnAngle(&a, w, n), &c, &giz.drag);
      break;
    }
    case DRAG_SCALE: {
      vec3dDef s = guide(g, GUIDE_SCALE, &giz.saved);
      vec3dDef q = pointerAt(view, &s, x, y);
      float f[3];
      for (int k = 0; k < 3; k++) {
        float sk = vec3dGet(&s, k), ck = vec3dGet(&c, k);
        f[k] = sk != ck ? fabsf((vec3dGet(&q, k) - ck) / (sk - ck)) : 1.0f;
      }
      // Scale about c: x' = c + f (x - c).
      giz.drag.m[0] = f[0], giz.drag.m[5] = f[1], giz.drag.m[10] = f[2];
      giz.drag.m[3] = c.x - f[0] * c.x, giz.drag.m[7] = c.y - f[1] * c.y, giz.drag.m[11] = c.z - f[2] * c.z;
      break;
    }
    default:
      return;
  }
  mat3dMul(&g->matrix, &giz.saved, &giz.drag);
  if (giz.state == DRAG_MOVE)
    infoCentre(name, &g->matrix);
}

int tempGizmoTool(int event, int x, int y, int, graphObjDef *view, const char *name)
{
  // A drag the views ended puts the guide back where the press found it
  // and lets its handle go.
  if (event == VIEW_EV_CANCEL) {
    if (giz.state != DRAG_NONE && giz.gizmo == modDoc.toolGizmo && giz.gizmo) {
      giz.gizmo->matrix = giz.saved;
      viewRefreshViews();
    }
    giz.state = DRAG_NONE;
    giz.gizmo = NULL;
    return 1;
  }
  if (view->window)
    selectWindow(*view->window);
  toolGizmoDef *g = modDoc.toolGizmo;
  if (!g)
    return 1;
  switch (event) {
    case VIEW_EV_HOVER: {
      static const int cursors[] = {VIEW_CURSOR_MOVE, VIEW_CURSOR_TURN, VIEW_CURSOR_SCALE};
      int on = guideUnder(view, g, x, y);
      viewSetCursor(on < 0 ? VIEW_CURSOR_VIEW : cursors[on]);
      return 1;
    }
    case VIEW_EV_LEFT_DOWN: {
      static const char *const lines[] = {"tmpObject: move", "tmpObject: rotate", "tmpObject: scale"};
      int on = guideUnder(view, g, x, y);
      if (on < 0)
        return 1;
      logPrint(lines[on]);
      giz.state = on;
      giz.gizmo = g;
      giz.saved = g->matrix;
      mat3dIdentity(&giz.drag);
      viewDraw(view);
      if (on == DRAG_MOVE)
        infoCentre(name, &giz.saved);
      return 1;
    }
    case VIEW_EV_DRAG:
      if (giz.state == DRAG_NONE)
        return 1;
      dragStep(view, g, x, y, name);
      viewDraw(view);
      return 1;
    case VIEW_EV_LEFT_UP:
      if (giz.state == DRAG_NONE)
        return 1;
      mat3dMul(&g->matrix, &giz.saved, &giz.drag);
      viewDraw(view);
      giz.state = DRAG_NONE;
      giz.gizmo = NULL;
      return 1;
    default:
      return 1;
  }
}

void drawToolGizmo(graphObjDef *view)
{
  toolGizmoDef *g = modDoc.toolGizmo;
  if (!g)
    return;
  viewDef *v = viewOf(view);
  setColor(viewColors.selectedColor);
  if (g->mesh) {
    mat3dDef m;
    mat3dMul(&m, &g->matrix, &v->matrix);
    viewProjectMesh(view, g->mesh, &m, viewLight(&modDoc));
    if (v->drawMode == VIEW_WIRE_VISIBLE)
      drawMeshWireVisible(view, g->mesh);
    else
      drawMeshWire(view, g->mesh);
  }
  for (int i = 0; i < g->guideCount; i++) {
    vec3dDef p = guide(g, i, &g->matrix);
    int x, y;
    viewPixelOf(view, &p, &x, &y);
    drawSquareMarker(x, y, 2);
  }
}

static int ellipseTool(int event, int x, int y, int key, graphObjDef *view)
{
  return tempGizmoTool(event, x, y, key, view, "Ellipse");
}

static int rectTool(int event, int x, int y, int key, graphObjDef *view)
{
  return tempGizmoTool(event, x, y, key, view, "Rect");
}

void gizmoToolInstall()
{
  viewSetToolHandler(TOOL_GHOST_ELLIPSE, TOOL_GHOST_ELLIPSE, ellipseTool);
  viewSetToolHandler(TOOL_GHOST_RECT, TOOL_GHOST_RECT, rectTool);
  viewSetOverlay(OVERLAY_TOOL_GIZMO, drawToolGizmo);
}

void gizmoToolReset() { giz = {DRAG_NONE, NULL, {}, {}}; }
