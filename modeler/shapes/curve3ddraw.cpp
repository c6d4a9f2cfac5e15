// The 3D curve mode's overlay in the views.
#include "curve3dtool.h"

#include <initializer_list>
#include <vector>

#include "curve3d.h"
#include "draw.h"
#include "list.h"
#include "moddoc.h"
#include "shapeint.h"
#include "view.h"
#include "wingraph.h"

namespace {

void pixelOf(graphObjDef *view, const curve3dPointDef &p, int *sx, int *sy)
{
  vec3dDef w = {p.x, p.y, p.z};
  viewPixelOf(view, &w, sx, sy);
}

void marker(graphObjDef *view, const curve3dPointDef &p, int half)
{
  int sx, sy;
  pixelOf(view, p, &sx, &sy);
  drawSquareMarker(sx, sy, half);
}

// The curve flattened at steps per span, joined by lines (closed: from the
// last point back to the first as well); false for a curve that does not
// flatten.
bool outline(graphObjDef *view, const curve3dDef *curve, int steps)
{
  poly3dDef *poly = curve3dToPoly3d(curve, steps);
  if (!poly)
    return false;
  int n = poly->count;
  std::vector<int> xs(n), ys(n);
  for (int i = 0; i < n; i++)
    viewPixelOf(view, &poly->points[i], &xs[i], &ys[i]);
  if (curve->closed && n > 0)
    drawLine(xs[n - 1], ys[n - 1], xs[0], ys[0]);
  for (int i = 0; i + 1 < n; i++)
    drawLine(xs[i], ys[i], xs[i + 1], ys[i + 1]);
  poly3dFree(poly);
  return true;
}

// The shown selected points, and for the on-curve ones the tangent lines to
// their handles.
void selectedPointMarks(graphObjDef *view, const curve3dDef *c, int half)
{
  setColor(viewColors.selectedPartColor);
  for (listDef *l = modDoc.selection; l; l = l->next) {
    int i = ((const selectionDef *)l->item)->index;
    if (i < 0 || i >= c->count)
      continue;
    const curve3dPointDef &p = c->points[i];
    if (!p.selected)
      continue;
    marker(view, p, half);
    if (!p.onCurve)
      continue;
    int n = c->count, px, py;
    pixelOf(view, p, &px, &py);
    for (int k : {(i + n - 1) % n, (i + 1) % n}) {
      const curve3dPointDef &h = c->points[k];
      if (k == i || h.onCurve)
        continue;
      int hx, hy;
      pixelOf(view, h, &hx, &hy);
      drawSquareMarker(hx, hy, half);
      drawLine(px, py, hx, hy);
    }
  }
}

}  // namespace

void curve3dDraw(graphObjDef *view)
{
  if (!view)
    return;
  if (view->window)
    selectWindow(*view->window);
  const curve3dDef *c = modDoc.curve3d;
  if (!c)
    return;
  int half = shapeBoxSize();
  setColor(viewColors.selectedColor);
  if (!outline(view, c, modDoc.splineRes / 2))
    return;
  for (int i = 0; i < c->count; i++)
    if (c->points[i].selected)
      marker(view, c->points[i], half);
  selectedPointMarks(view, c, half);
}
