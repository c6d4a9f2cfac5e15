// The curve graph widget.
#include "grcurved.h"

#include <math.h>
#include <string.h>

#include "draw.h"
#include "spline.h"
#include "wingraph.h"
#include "zvmem.h"

// Shows a polyline on a scrollable, zoomable plot and turns mouse and key events into edits of its
// points. curveGraphPixel takes points to the screen for drawing, and curveGraphWorld takes the
// pointer back for editing. Drawing and event handling both start by loading the two scroll bar
// records from the widget, because all graphs share those records. An event goes to the bars
// first, then to the zoom keys, then to the points. An edit of the points ends in changed, which
// redraws and then calls the owner. The grabbed index is shared too, so it must be checked against
// the graph that uses it.
enum { SCROLL_SIZE = 15, MARGIN = 18, BOX_HALF = 3, MAX_GRID_LINES = 4096 };
static const float MIN_ZOOM = 1e-6f;

// One drag at a time for every graph of the program.
static int grabbed = -1;
// The scroll bars are drawn and driven as temporary widgets.
static graphObjDef vBar, hBar;

void curveGraphReset()
{
  grabbed = -1;
  memset(&vBar, 0, sizeof vBar);
  memset(&hBar, 0, sizeof hBar);
}

// Only the widget type is tested: the user data of any GO_FREE widget is taken for a graph record,
// so pass no other kind of free widget.
curveGraphDef *curveGraphOf(graphObjDef *w)
{
  return w && w->type == GO_FREE ? (curveGraphDef *)w->app.userData : NULL;
}

graphObjDef *curveGraphNew(const graphObjHeaderDef *header)
{
  if (!header)
    return NULL;
  graphObjDef *w = (graphObjDef *)memCalloc(1, sizeof(graphObjDef));
  curveGraphDef *g = (curveGraphDef *)memCalloc(1, sizeof(curveGraphDef));
  if (!w || !g) {
    if (w)
      memFree(w);
    if (g)
      memFree(g);
    return NULL;
  }
  // The header is copied over the start of the widget, so the type must be set after it or the
  // template's type would win.
  memcpy(w, header, sizeof *header);
  w->type = GO_FREE;
  w->app.userData = g;
  w->app.drawFn = curveGraphDraw;
  w->app.eventFn = curveGraphEvent;
  // Fields not set here stay 0 from memCalloc. That includes xMin..yMax, so the maker must set the
  // range: until then a drag puts an unlocked or locked coordinate at 0.
  g->hScroll = g->vScroll = 500;
  g->curveColor = 210;
  g->axesColor = 180;
  g->gridLineColor = 172;
  g->zoom = 1.0f;
  g->gridStep = 0.1f;
  return w;
}

int curveGraphFree(graphObjDef *w)
{
  if (!w)
    return 0;
  curveGraphDef *g = curveGraphOf(w);
  if (g) {
    poly2dFree(g->points);
    memFree(g);
  }
  memFree(w);
  return 1;
}

// ---- geometry ----------------------------------------------------------------------

static float offsetX(const curveGraphDef *g)
{
  // The offset is added to x before zooming, so the x in the middle of the plot is minus the
  // offset. In units, hScroll 600 gives -100 and x = 100 is in the middle. Over a range of -1..1,
  // hScroll 750 gives 2 * 250 / 1000 - 1 = -0.5 and x = 0.5 is in the middle.
  if (g->scrollUnits)
    return (float)(500 - g->hScroll);
  return (g->xMax - g->xMin) * (float)(1000 - g->hScroll) / 1000.0f + g->xMin;
}
static float offsetY(const curveGraphDef *g)
{
  // Runs the other way from offsetX: a larger vScroll raises the offset, so lower y values come to
  // the middle. Over -1..1, vScroll 250 gives -0.5 and y = 0.5 is in the middle.
  if (g->scrollUnits)
    return (float)(g->vScroll - 500);
  return g->yMin + (g->yMax - g->yMin) * (float)g->vScroll / 1000.0f;
}
// The middle of the plot without the strip of MARGIN pixels at the right and bottom that holds the
// bars. Both conversions must measure from this same point to stay inverse to each other.
static int centreX(const graphObjDef *w) { return w->left + (w->width - MARGIN) / 2; }
static int centreY(const graphObjDef *w) { return w->top + (w->height - MARGIN) / 2; }

// Pixels of huge coordinates stay in the int range.
// What is no number (a zoom so small that a division overflowed) is 0.
static int pixelOffset(float v)
{
  // Every comparison with NaN is false, so NaN gets past both limits and is caught by v == v. The
  // limits come before the cast because converting a float outside the int range is undefined.
  return v > 1e6f ? 1000000 : v < -1e6f ? -1000000 : v == v ? (int)v : 0;
}

void curveGraphPixel(graphObjDef *w, float x, float y, int *px, int *py)
{
  // The widget must be a graph, as the record is used unchecked. Pixel rows grow downwards, so y
  // is subtracted: at zoom 100 and offset 0, y = 0.5 lies 50 pixels above the middle.
  curveGraphDef *g = curveGraphOf(w);
  *px = centreX(w) + pixelOffset(g->zoom * (offsetX(g) + x));
  *py = centreY(w) - pixelOffset(g->zoom * (offsetY(g) + y));
}

void curveGraphWorld(graphObjDef *w, int px, int py, float *x, float *y)
{
  // Undoes curveGraphPixel up to its rounding to whole pixels. It divides by the zoom, which must
  // not be 0; the '-' key keeps a positive zoom positive.
  curveGraphDef *g = curveGraphOf(w);
  *x = (float)(px - centreX(w)) / g->zoom - offsetX(g);
  *y = (float)(centreY(w) - py) / g->zoom - offsetY(g);
}

static void placeBars(graphObjDef *w, const curveGraphDef *g)
{
  vBar.type = GO_VSCROLL;
  vBar.window = w->window;
  vBar.parent = w->parent;
  vBar.left = w->left + w->width - SCROLL_SIZE;
  vBar.top = w->top;
  vBar.width = SCROLL_SIZE;
  vBar.height = w->height - SCROLL_SIZE;
  // The bars report nothing themselves: barEvent finds a move by comparing the bar's value with
  // the graph's after the event.
  vBar.scrollBar.callback = noAction;
  hBar.type = GO_HSCROLL;
  hBar.window = w->window;
  hBar.parent = w->parent;
  hBar.left = w->left;
  hBar.top = w->top + w->height - SCROLL_SIZE;
  hBar.width = w->width - SCROLL_SIZE;
  hBar.height = SCROLL_SIZE;
  hBar.scrollBar.callback = noAction;
  if (g) {
    vBar.scrollBar.value = g->vScroll;
    hBar.scrollBar.value = g->hScroll;
  }
}

// ---- drawing ----------------------------------------------------------------------

void drawPointBox(int x, int y, int half)
{
  drawLine(x - half, y - half, x + half, y - half);
  drawLine(x + half, y - half, x + half, y + half);
  drawLine(x + half, y + half, x - half, y + half);
  drawLine(x - half, y + half, x - half, y - half);
}

static void drawGrid(graphObjDef *w, const curveGraphDef *g, int left, int top, int right, int bottom)
{
  // Pixels per grid step. The negated tests below also turn away NaN, which would pass plain ones.
  double unit = (double)g->zoom * g->gridStep;
  if (!(g->gridStep > 0.0f) || !(unit > 0.0) || !(unit < 1e9))
    return;
  // The smallest multiple of the step at least 10 pixels wide (in double, so
  // that a tiny zoom's huge multiple still counts in ones).  Past 2^53 a
  // double no longer counts in ones: k then moves to its neighbouring
  // doubles, as ceil put it within a few of them of the answer.
  auto less = [](double v) { return v - 1.0 != v ? v - 1.0 : nextafter(v, 0.0); };
  auto more = [](double v) { return v + 1.0 != v ? v + 1.0 : nextafter(v, HUGE_VAL); };
  // At zoom 30 and step 0.1 a step is 3 pixels: ceil(10 / 3) = 4 gives 12 pixels, while 3 would
  // give 9, so lines stand 0.4 units apart. The two loops after it only correct a rounding error
  // of the division.
  double k = ceil(10.0 / unit);
  if (k < 1.0)
    k = 1.0;
  while (k > 1.0 && trunc(less(k) * unit) >= 10.0)
    k = less(k);
  while (trunc(k * unit) < 10.0)
    k = more(k);
  float step = (float)(k * g->gridStep);
  setColor(g->gridLineColor);
  float wx, wy;
  curveGraphWorld(w, left, top, &wx, &wy);
  // Truncation goes towards 0, so the first line may fall outside the left or top edge: with step
  // 0.4, a left edge at 0.95 starts at 0.8. The tests against left and top skip such a line.
  float x0 = truncf(wx / step) * step, y0 = truncf(wy / step) * step;
  // Each position is computed from n, so rounding errors do not add up. The cap ends the loop when
  // the step is too small beside x0 to change the sum, where px would never pass the right edge.
  for (int n = 0; n < MAX_GRID_LINES; n++) {
    int px, py;
    curveGraphPixel(w, x0 + (float)n * step, 0.0f, &px, &py);
    if (px > right)
      break;
    if (px >= left)
      drawLine(px, top, px, bottom);
  }
  for (int n = 0; n < MAX_GRID_LINES; n++) {
    int px, py;
    curveGraphPixel(w, 0.0f, y0 - (float)n * step, &px, &py);
    if (py > bottom)
      break;
    if (py >= top)
      drawLine(left, py, right, py);
  }
}

int curveGraphDraw(graphObjDef *w)
{
  curveGraphDef *g = curveGraphOf(w);
  if (!g) {
    graphObjPaintBegin(w);
    goFill(0, w->left, w->top, w->left + w->width - 1, w->top + w->height - 1);
    graphObjPaintEnd(w);
    return 1;
  }
  placeBars(w, g);
  graphObjDraw(&vBar);
  graphObjDraw(&hBar);
  graphObjPaintBegin(w);
  int left = w->left, top = w->top, right = left + w->width - MARGIN - 1, bottom = top + w->height - MARGIN - 1;
  // Keeps lines and labels that run out of the plot from painting over the bars drawn just before.
  setClipRect(left, top, right, bottom);
  goFill(0, left, top, right, bottom);
  drawGrid(w, g, left, top, right, bottom);
  int ox, oy;
  curveGraphPixel(w, 0.0f, 0.0f, &ox, &oy);
  setColor(g->axesColor);
  drawLine(left, oy, right, oy);
  drawLine(ox, top, ox, bottom);
  if (g->xLabel)
    goDrawText(g->axesColor, g->xLabel, right - goTextWidthN(g->xLabel, (int)strlen(g->xLabel)), oy - 2);
  if (g->yLabel)
    goDrawText(g->axesColor, g->yLabel, ox + 2, top + lineHeight);
  poly2dDef *p = g->points;
  if (p && p->count > 0 && p->points) {
    setColor(g->curveColor);
    // When no spline can be made the plain polyline is drawn instead, so a smooth graph still
    // shows its curve.
    poly2dDef *spline = g->smooth ? poly2dSpline(p, 4, 0) : NULL;
    const poly2dDef *line = spline ? spline : p;
    int lx = 0, ly = 0;
    for (int i = 0; i < line->count; i++) {
      int px, py;
      curveGraphPixel(w, line->points[i].x, line->points[i].y, &px, &py);
      if (i > 0)
        drawLine(lx, ly, px, py);
      lx = px;
      ly = py;
    }
    // line may point to the spline, so it must not be used after this. Without smoothing the
    // argument is NULL.
    poly2dFree(spline);
    // The boxes mark the editable points, not the spline's samples, and come last so that they lie
    // on top of the curve.
    for (int i = 0; i < p->count; i++) {
      int px, py;
      curveGraphPixel(w, p->points[i].x, p->points[i].y, &px, &py);
      drawPointBox(px, py, BOX_HALF);
    }
  }
  setClipRect(0, 0, 0, 0);
  graphObjPaintEnd(w);
  return 1;
}

// ---- editing ----------------------------------------------------------------------

void lineFootPoint(const poly2dPointDef *a, const poly2dPointDef *b, const poly2dPointDef *p, poly2dPointDef *out)
{
  float dx = a->x - b->x, dy = a->y - b->y, l = dx * dx + dy * dy;
  if (l == 0.0f) {
    *out = *a;
    return;
  }
  // k1 is p measured along a - b and k2 the constant that fixes the line; the foot is the one
  // point that meets both. For a = (2, 1), b = (0, 1), p = (1, 3): l = 4, k1 = 2, k2 = 2, and the
  // foot is (4 / 4, 4 / 4) = (1, 1).
  float k1 = p->y * (a->y - b->y) + p->x * (a->x - b->x);
  float k2 = b->y * a->x - a->y * b->x;
  poly2dPointDef f = {(k1 * dx - k2 * dy) / l, (k1 * dy + k2 * dx) / l};
  *out = f;
}

static float sq(float v) { return v * v; }

void segmentClosestPoint(const poly2dPointDef *a, const poly2dPointDef *b, const poly2dPointDef *p,
                         poly2dPointDef *out)
{
  poly2dPointDef f;
  lineFootPoint(a, b, p, &f);
  // The foot is on the line already, so lying in the box of the two ends means lying between them.
  if (fminf(a->x, b->x) <= f.x && f.x <= fmaxf(a->x, b->x) && fminf(a->y, b->y) <= f.y && f.y <= fmaxf(a->y, b->y)) {
    *out = f;
    return;
  }
  // Measuring from the foot picks the same end as measuring from p, since both distances from p
  // hold the same perpendicular part. A tie goes to b.
  float da = sq(f.x - a->x) + sq(f.y - a->y), db = sq(f.x - b->x) + sq(f.y - b->y);
  *out = da < db ? *a : *b;
}

// The polygon with point `at` removed (remove) or c inserted before `at`.
static int editPoints(curveGraphDef *g, int at, int remove, const poly2dPointDef *c)
{
  // The graph must have points. For an insertion, at must be below the count: at the count itself
  // c would never be written and the last new point would stay unset.
  poly2dDef *old = g->points;
  poly2dDef *now = poly2dNew(old->count + (remove ? -1 : 1));
  if (!now)
    return 0;
  int n = 0;
  for (int i = 0; i < old->count; i++) {
    if (i == at && !remove)
      now->points[n++] = *c;
    if (i != at || !remove)
      now->points[n++] = old->points[i];
  }
  // The old polygon goes only once the new one is filled, so a failed allocation leaves the graph
  // as it was. A caller's pointer to the old points is dead from here on.
  poly2dFree(old);
  g->points = now;
  return 1;
}

static void changed(graphObjDef *w, curveGraphDef *g)
{
  // The redraw comes first, so the callback runs with the edited curve already shown.
  graphObjDraw(w);
  if (g->onChange)
    g->onChange(w);
}

static int barEvent(int kind, int x, int y, int key, graphObjDef *w, curveGraphDef *g, graphObjDef *bar,
                    int *dragging, int *value)
{
  // An idle bar takes only a press inside it. Once dragging it takes each event, wherever the
  // pointer is, until the release, so a drag that slips off the bar does not move points.
  if (!*dragging && !(kind == 0 && graphObjContains(bar, x, y)))
    return 0;
  if (kind == 0)
    *dragging = 1;
  else if (kind == 1)
    *dragging = 0;
  graphObjEvent(kind, x, y, key, bar);
  if (bar->scrollBar.value != *value) {
    *value = bar->scrollBar.value;
    graphObjDraw(w);
  }
  (void)g;
  return 1;
}

int curveGraphEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  curveGraphDef *g = curveGraphOf(w);
  if (!g)
    return 1;
  placeBars(w, g);
  // The vertical bar is asked first, and the horizontal one only when it declines.
  if (barEvent(kind, x, y, key, w, g, &vBar, &g->vDragging, &g->vScroll) ||
      barEvent(kind, x, y, key, w, g, &hBar, &g->hDragging, &g->hScroll))
    return 1;
  // The keys work on an empty graph too, which is why they come before the test for points. From
  // zoom 1, '-' gives 0.75, 0.5 and 0.25 and then halves to 0.125.
  if (kind == 3) {
    if (key == '+')
      g->zoom += 0.25f;
    else if (key == '-')
      // Halving stops short of the float range's end, where it would reach 0.
      g->zoom = g->zoom > 0.25f ? g->zoom - 0.25f : g->zoom / 2.0f >= MIN_ZOOM ? g->zoom / 2.0f : g->zoom;
    else if (key == 'w' || key == 'W')
      g->hScroll = g->vScroll = 500;
    else
      return 1;
    graphObjDraw(w);
    return 1;
  }
  poly2dDef *p = g->points;
  if (!p || p->count <= 0 || !p->points)
    return 1;
  // Three pixels expressed in units, so the grab area keeps its size on screen at any zoom: at
  // zoom 100 it is 0.03.
  float wx, wy, r = 3.0f / g->zoom;
  curveGraphWorld(w, x, y, &wx, &wy);
  auto hit = [&](int i) {
    return p->points[i].x - r < wx && wx < p->points[i].x + r && p->points[i].y - r < wy && wy < p->points[i].y + r;
  };
  int last = p->count - 1;
  switch (kind) {
    case 0:
      for (int i = 0; i <= last; i++)
        if (hit(i)) {
          grabbed = i;
          break;
        }
      return 1;
    case 2: {
      // The index may come from a press in another graph or from before a point was removed, so it
      // is checked against this graph's points.
      if (grabbed < 0 || grabbed > last)
        return 1;
      poly2dPointDef *q = &p->points[grabbed];
      // A lone point is both first and last and obeys all four locks.
      int first = grabbed == 0, end = grabbed == last;
      float nx = (first && g->lockFirstX) || (end && g->lockLastX) ? q->x : wx;
      float ny = (first && g->lockFirstY) || (end && g->lockLastY) ? q->y : wy;
      // The range is applied after the locks, so even a locked coordinate is pulled into it.
      q->x = fminf(fmaxf(nx, g->xMin), g->xMax);
      q->y = fminf(fmaxf(ny, g->yMin), g->yMax);
      changed(w, g);
      return 1;
    }
    case 1:
      grabbed = -1;
      return 1;
    case 4: {
      // Starts at 1 and stops before last: the two ends cannot be removed.
      for (int i = 1; i < last; i++)
        if (hit(i)) {
          if (editPoints(g, i, 1, NULL))
            changed(w, g);
          return 1;
        }
      if (last < 1)
        return 1;
      poly2dPointDef at = {wx, wy}, best = p->points[0];
      int bestSeg = -1;
      float bestD = 0.0f;
      for (int i = 0; i < last; i++) {
        poly2dPointDef c;
        segmentClosestPoint(&p->points[i], &p->points[i + 1], &at, &c);
        float dd = sq(c.x - wx) + sq(c.y - wy);
        // Only a strictly smaller distance replaces the best, so at a joint shared by two segments
        // the earlier one wins.
        if (bestSeg < 0 || dd < bestD) {
          bestSeg = i;
          bestD = dd;
          best = c;
        }
      }
      // The new point goes between the ends of its segment: for segment 2, from point 2 to point
      // 3, it is inserted before point 3. The highest value is last, which editPoints accepts.
      if (editPoints(g, bestSeg + 1, 0, &best))
        changed(w, g);
      return 1;
    }
  }
  return 1;
}
