// Dragging a 3D curve point with its handles, by an offset.
#include "curve3ddrag.h"

static int inCurve(const curve3dDef *c, int i) { return c && i >= 0 && i < c->count; }

int curve3dHandleAnchor(const curve3dDef *c, int g, int *opposite)
{
  if (opposite)
    *opposite = -1;
  if (!inCurve(c, g) || c->points[g].onCurve)
    return -1;
  int n = c->count;
  int anchor = -1, across = -1;
  if (c->points[(g + 1) % n].onCurve) {
    anchor = (g + 1) % n;
    across = (g + 2) % n;
  } else if (c->points[(g + n - 1) % n].onCurve) {
    anchor = (g + n - 1) % n;
    across = (g + 2 * n - 2) % n;
  }
  if (anchor < 0)
    return -1;
  if (opposite && across != g && across != anchor && !c->points[across].onCurve)
    *opposite = across;
  return anchor;
}

// Both drags are the curve editors' own rules (curve3d.h), taken by offset.
void curve3dDragHandle(curve3dDef *c, int g, const vec3dDef *delta)
{
  if (!inCurve(c, g))
    return;
  const curve3dPointDef &p = c->points[g];
  curve3dDragHandle(c, g, p.x + delta->x, p.y + delta->y, p.z + delta->z);
}

void curve3dDragPoint(curve3dDef *c, int i, const vec3dDef *delta)
{
  if (!inCurve(c, i))
    return;
  if (c->points[i].onCurve)
    curve3dMovePointWithHandles(c, i, delta->x, delta->y, delta->z);
  else
    curve3dDragHandle(c, i, delta);
}
