// The 2D shape mode's overlay in the views.
#include "shapetool.h"

#include <vector>

#include "draw.h"
#include "list.h"
#include "moddoc.h"
#include "poly2d.h"
#include "shape2d.h"
#include "shapeint.h"
#include "view.h"
#include "wingraph.h"

namespace {

// A 2D shape lies in the plane z = 0 of the scene, so its points go through the same projection as
// any 3D point.
void pixelOf(graphObjDef *view, float x, float y, int *sx, int *sy)
{
  vec3dDef p = {x, y, 0.0f};
  viewPixelOf(view, &p, sx, sy);
}

void marker(graphObjDef *view, const curve2dPointDef &p, int half)
{
  int sx, sy;
  pixelOf(view, p.x, p.y, &sx, &sy);
  drawSquareMarker(sx, sy, half);
}

// The curve flattened at steps per span, joined by lines (closed: from the
// last point back to the first as well); nothing for a curve without an
// on-curve point, which has no span to flatten.
void outline(graphObjDef *view, const curve2dDef *curve, int steps)
{
  bool spans = false;
  for (int i = 0; i < curve->count && !spans; i++)
    spans = curve->points[i].onCurve;
  poly2dDef *poly = spans ? curve2dToPoly2d(curve, steps) : NULL;
  if (!poly)
    return;
  // All points are projected before the first line is drawn, since each one serves as the end of
  // one line and the start of the next.
  int n = poly->count;
  std::vector<int> xs(n), ys(n);
  for (int i = 0; i < n; i++)
    pixelOf(view, poly->points[i].x, poly->points[i].y, &xs[i], &ys[i]);
  // With four points the loop below joins 0-1, 1-2 and 2-3, and this line adds 3-0.
  if (curve->closed && n > 0)
    drawLine(xs[n - 1], ys[n - 1], xs[0], ys[0]);
  for (int i = 0; i + 1 < n; i++)
    drawLine(xs[i], ys[i], xs[i + 1], ys[i + 1]);
  poly2dFree(poly);
}

// The selected points of the edited shape that lie on curve, with the
// tangent lines to their handles.
void selectedPointMarks(graphObjDef *view, int half)
{
  setColor(viewColors.selectedPartColor);
  // The curve is taken from each record, not from the caller, so one call marks points on every
  // curve the records name.
  for (listDef *l = modDoc.selection; l; l = l->next) {
    const selectionDef *s = (const selectionDef *)l->item;
    const curve2dDef *c = s->curve;
    if (!c || s->index < 0 || s->index >= c->count)
      continue;
    const curve2dPointDef &p = c->points[s->index];
    // A point whose shown flag is off gets no mark, even when a record selects it.
    if (!p.selected)
      continue;
    marker(view, p, half);
    if (!p.onCurve)
      continue;
    int n = c->count, px, py;
    pixelOf(view, p.x, p.y, &px, &py);
    // The neighbours wrap round the point array: with four points, index 0 looks at 3 and 1.
    // Adding n before the modulo keeps the left operand from going negative.
    for (int k : {(s->index + n - 1) % n, (s->index + 1) % n}) {
      const curve2dPointDef &h = c->points[k];
      // In a curve of one point both neighbours are the point itself; an on-curve neighbour is no
      // handle and gets no tangent line.
      if (k == s->index || h.onCurve)
        continue;
      int hx, hy;
      pixelOf(view, h.x, h.y, &hx, &hy);
      drawSquareMarker(hx, hy, half);
      drawLine(px, py, hx, hy);
    }
  }
}

// Records count as whole shapes only in the SEL_SHAPES kind; in any other kind no shape is drawn
// as selected.
bool shapeSelected(const shape2dDef *shape)
{
  if (modDoc.selKind != SEL_SHAPES)
    return false;
  for (listDef *l = modDoc.selection; l; l = l->next)
    if (((const selectionDef *)l->item)->shape == shape)
      return true;
  return false;
}

}  // namespace

void shape2dDraw(graphObjDef *view)
{
  if (!view)
    return;
  if (view->window)
    selectWindow(*view->window);
  const shapeSetDef *set = modDoc.shapeSet;
  if (!set)
    return;
  // The division drops the remainder, so a resolution of 9 gives 4 steps. Markers use the pick
  // box's half size, so what is drawn matches what a press hits.
  int steps = modDoc.splineRes / 2, half = shapeBoxSize();
  for (int i = 0; i < set->count; i++) {
    const shape2dDef *shape = set->shapes[i];
    if (modDoc.selKind == SEL_SHAPE_POINTS) {
      bool edited = shape == modDoc.selectedShape;
      for (int k = 0; k < shape->count; k++) {
        const curve2dDef *c = shape->curves[k];
        // Set again for each curve, because selectedPointMarks leaves its own colour behind.
        setColor(edited ? viewColors.selectedColor : viewColors.unselectedColor);
        outline(view, c, steps);
        if (edited) {
          for (int j = 0; j < c->count; j++)
            if (c->points[j].selected)
              marker(view, c->points[j], half);
          // Drawn after the plain markers so that the selected ones end up on top.
          selectedPointMarks(view, half);
        } else {
          for (int j = 0; j < c->count; j++)
            if (c->points[j].selected && c->points[j].onCurve)
              marker(view, c->points[j], half);
        }
      }
      continue;
    }
    bool selected = shapeSelected(shape);
    int colour = selected ? viewColors.selectedColor : viewColors.unselectedColor;
    for (int k = 0; k < shape->count; k++) {
      const curve2dDef *c = shape->curves[k];
      setColor(colour);
      outline(view, c, steps);
      for (int j = 0; j < c->count; j++) {
        if (!c->points[j].selected || !c->points[j].onCurve)
          continue;
        // The curve's first point gets a colour of its own, which shows where the curve starts;
        // the colour goes back right after it for the remaining markers.
        if (j == 0)
          setColor(selected ? viewColors.selectedPartColor : viewColors.selectedColor);
        marker(view, c->points[j], half);
        if (j == 0)
          setColor(colour);
      }
    }
  }
}
