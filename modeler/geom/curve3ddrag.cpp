// Dragging a 3D curve point with its handles, by an offset.
#include "curve3ddrag.h"

static int inCurve(const curve3dDef *c, int i) { return c && i >= 0 && i < c->count; }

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
