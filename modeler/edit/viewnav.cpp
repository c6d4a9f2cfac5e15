// View navigation tools and the measure tool.
#include "viewnav.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "draw.h"
#include "moddoc.h"
#include "view.h"
#include "viewpopup.h"
#include "wingraph.h"

// The previous pointer position of one tool's drag (the pan tool's press);
// x is -1 outside a drag.
struct navDragDef {
  int x, y;
};

// One drag state per tool.  ORDER NAVTOOL
enum { NAV_ROTATE, NAV_TURN, NAV_ZOOM, NAV_PAN, NAV_MOVE, NAV_COUNT };
static navDragDef drags[NAV_COUNT] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};

// The measure tool's start point, the pointer's last position and whether
// the rubber line is on the screen.
static struct {
  point3dDef start;
  int lastX, lastY;
  int drawn;
} measure;

void viewNavReset()
{
  for (navDragDef &d : drags)
    d.x = d.y = -1;
  measure = {};
}

// The common frame: the view's window made current, the popup on a right
// release, the press remembered, the release forgotten.  1 when the event
// is a drag of a pressed tool, which the caller handles.
static int navFrame(navDragDef *d, int event, int x, int y, graphObjDef *view)
{
  if (view->window)
    selectWindow(*view->window);
  switch (event) {
    case VIEW_EV_RIGHT_UP: openViewPopup(view, x, y); return 0;
    case VIEW_EV_LEFT_DOWN: d->x = x, d->y = y; return 0;
    case VIEW_EV_LEFT_UP: d->x = d->y = -1; return 0;
    case VIEW_EV_DRAG: return d->x >= 0;
    default: return 0;
  }
}

// After a drag step: the pointer becomes the previous position, the view is
// drawn again.
static int navStep(navDragDef *d, int x, int y, graphObjDef *view)
{
  d->x = x;
  d->y = y;
  viewDraw(view);
  return 1;
}

// Whole degrees of a motion from `from` to `to`, within 0..359 for motions
// under 360 pixels (viewTurn reduces longer ones).
static int motionDegrees(int from, int to) { return to < from ? from - to : from - to + 360; }

// Turns the view about matrix row `row` by the motion from `from` to `to`
// (none when the pointer did not move along that axis).
static void turnBy(viewDef *v, int row, int from, int to, vec3dDef centre)
{
  if (to != from)
    viewTurn(v, row, motionDegrees(from, to), centre);
}

static vec3dDef turnCentre()
{
  vec3dDef c;
  selectionCenter(&c);
  return c;
}

int viewRotateTool(int event, int x, int y, int, graphObjDef *view)
{
  navDragDef *d = &drags[NAV_ROTATE];
  if (!navFrame(d, event, x, y, view))
    return 1;
  viewDef *v = viewOf(view);
  vec3dDef c = turnCentre();
  turnBy(v, 0, d->y, y, c);
  turnBy(v, 1, d->x, x, c);
  return navStep(d, x, y, view);
}

int viewTurnTool(int event, int x, int y, int, graphObjDef *view)
{
  navDragDef *d = &drags[NAV_TURN];
  if (!navFrame(d, event, x, y, view))
    return 1;
  viewDef *v = viewOf(view);
  vec3dDef c = turnCentre();
  switch (v->doc->toolId) {
    case TOOL_VIEW_TURN_UP_DOWN: turnBy(v, 0, d->y, y, c); break;
    case TOOL_VIEW_TURN_RIGHT_LEFT: turnBy(v, 1, d->x, x, c); break;
    case TOOL_VIEW_TURN: turnBy(v, 2, d->x, x, c); break;
    default: break;
  }
  return navStep(d, x, y, view);
}

int viewZoomTool(int event, int x, int y, int, graphObjDef *view)
{
  navDragDef *d = &drags[NAV_ZOOM];
  if (!navFrame(d, event, x, y, view))
    return 1;
  viewDef *v = viewOf(view);
  float dy = (float)(d->y - y);
  if (v->orthographic) {
    float z = v->zoom + dy / (v->zoom > 1.0f ? 4.0f : 16.0f);
    if (z > 0.0f)
      v->zoom = z;
  } else {
    v->matrix.m[11] -= dy / 4.0f;
  }
  return navStep(d, x, y, view);
}

int viewMoveTool(int event, int x, int y, int, graphObjDef *view)
{
  navDragDef *d = &drags[NAV_MOVE];
  if (!navFrame(d, event, x, y, view))
    return 1;
  viewDef *v = viewOf(view);
  float k = v->orthographic ? v->zoom : 4.0f;
  v->matrix.m[3] += (float)(x - d->x) / k;
  v->matrix.m[7] += (float)(d->y - y) / k;
  return navStep(d, x, y, view);
}

// The pan rectangle's other y: the view's proportions from the press to x.
static int panBottom(graphObjDef *view, int x)
{
  const navDragDef *d = &drags[NAV_PAN];
  float r = (float)view->height / (float)view->width;
  return d->y + (int)((float)(x - d->x) * r);
}

static void panRelease(graphObjDef *view, int x)
{
  const navDragDef *d = &drags[NAV_PAN];
  if (x == d->x || view->width <= 0)
    return;
  viewDef *v = viewOf(view);
  int y2 = panBottom(view, x);
  // A rectangle dragged to the left of the press zooms like its mirror.
  float s = (float)abs(x - d->x) / (float)view->width;
  vec3dDef c0 = turnCentre();
  point3dDef c = {};
  c.x = c0.x, c.y = c0.y, c.z = c0.z;
  viewProjectPoint(view, &c, viewDrawFocal(view));
  viewUnprojectAtDepth(view, (x + d->x) / 2, (y2 + d->y) / 2, &c);
  if (v->orthographic)
    v->zoom /= s;
  const float *m = v->matrix.m;
  v->matrix.m[3] = -(m[0] * c.x + m[1] * c.y + m[2] * c.z);
  v->matrix.m[7] = -(m[4] * c.x + m[5] * c.y + m[6] * c.z);
  if (!v->orthographic)
    v->matrix.m[11] *= s;
}

int viewPanTool(int event, int x, int y, int, graphObjDef *view)
{
  navDragDef *d = &drags[NAV_PAN];
  if (event == VIEW_EV_LEFT_UP && d->x >= 0) {
    if (view->window)
      selectWindow(*view->window);
    panRelease(view, x);
    d->x = d->y = -1;
    viewDraw(view);
    return 1;
  }
  if (!navFrame(d, event, x, y, view))
    return 1;
  viewDraw(view);  // takes the previous rectangle away
  setColor(215);
  if (x != d->x) {
    int y2 = panBottom(view, x);
    drawXorLine(d->x, d->y, d->x, y2);
    drawXorLine(d->x, y2, x, y2);
    drawXorLine(x, y2, x, d->y);
    drawXorLine(x, d->y, d->x, d->y);
  }
  return 1;
}

// ---- measure ------------------------------------------------------------------------------

static void measureStartPixel(graphObjDef *view, int *px, int *py)
{
  point3dDef s = measure.start;
  viewProjectPoint(view, &s, viewDrawFocal(view));
  viewPointPixel(view, &s, px, py);
}

// The rubber line from the start to the last pointer position, drawn or
// taken away (XOR).
static void measureLine(graphObjDef *view)
{
  int sx, sy;
  measureStartPixel(view, &sx, &sy);
  setColor(215);
  drawXorLine(sx, sy, measure.lastX, measure.lastY);
}

int measureTool(int event, int x, int y, int, graphObjDef *view)
{
  viewDef *v = viewOf(view);
  // The plane through the origin facing the view.
  plane3dDef plane = {};
  plane.normal.x = v->matrix.m[8];
  plane.normal.y = v->matrix.m[9];
  plane.normal.z = v->matrix.m[10];
  switch (event) {
    case VIEW_EV_LEFT_DOWN:
      measure.start = point3dDef{};
      viewUnprojectOnPlane(view, x, y, &plane, &measure.start);
      measure.lastX = x;
      measure.lastY = y;
      measure.drawn = 0;
      break;
    case VIEW_EV_DRAG: {
      point3dDef p = {};
      viewUnprojectOnPlane(view, x, y, &plane, &p);
      vec3dDef d = {measure.start.x - p.x, measure.start.y - p.y, measure.start.z - p.z};
      if (measure.drawn)
        measureLine(view);
      measure.lastX = x;
      measure.lastY = y;
      measureLine(view);
      measure.drawn = 1;
      char text[160];
      snprintf(text, sizeof text, "len=%g\ndx=%g\ndy=%g\ndz=%g", (double)vec3dLength(&d), (double)d.x, (double)d.y,
               (double)d.z);
      if (v->infoText)
        v->infoText(1, text);
      break;
    }
    case VIEW_EV_LEFT_UP:
      // A press released where it was drew no line: drawing one now would
      // leave it behind.
      if (measure.drawn)
        measureLine(view);
      measure.drawn = 0;
      break;
    default: break;
  }
  return 1;
}
