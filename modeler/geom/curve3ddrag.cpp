// Dragging a 3D curve point with its handles.
#include "curve3ddrag.h"

static int inCurve(const curve3dDef *c, int i) { return c && i >= 0 && i < c->count; }

static vec3dDef at(const curve3dPointDef *p) { return vec3dDef{p->x, p->y, p->z}; }

static void put(curve3dPointDef *p, const vec3dDef *v)
{
  p->x = v->x;
  p->y = v->y;
  p->z = v->z;
}

static void shift(curve3dPointDef *p, const vec3dDef *d)
{
  p->x += d->x;
  p->y += d->y;
  p->z += d->z;
}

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

void curve3dDragHandle(curve3dDef *c, int g, const vec3dDef *delta)
{
  if (!inCurve(c, g))
    return;
  int o;
  int a = curve3dHandleAnchor(c, g, &o);
  shift(&c->points[g], delta);
  if (a < 0 || o < 0)
    return;
  vec3dDef anchor = at(&c->points[a]), handle = at(&c->points[g]), to;
  if (c->points[a].continuity == CURVE_CONTINUOUS) {
    vec3dDef old = at(&c->points[o]), arm;
    vec3dSub(&arm, &old, &anchor);
    float length = vec3dLength(&arm);
    vec3dSub(&to, &anchor, &handle);
    vec3dNormalize(&to);
    vec3dScale(&to, length);
    vec3dAdd(&to, &anchor, &to);
    put(&c->points[o], &to);
  } else if (c->points[a].continuity == CURVE_SMOOTH) {
    to = vec3dDef{2 * anchor.x - handle.x, 2 * anchor.y - handle.y, 2 * anchor.z - handle.z};
    put(&c->points[o], &to);
  }
}

void curve3dDragPoint(curve3dDef *c, int i, const vec3dDef *delta)
{
  if (!inCurve(c, i))
    return;
  if (!c->points[i].onCurve) {
    curve3dDragHandle(c, i, delta);
    return;
  }
  int n = c->count;
  shift(&c->points[i], delta);
  int next = (i + 1) % n, prev = (i + n - 1) % n;
  if (next != i && !c->points[next].onCurve)
    shift(&c->points[next], delta);
  if (prev != i && prev != next && !c->points[prev].onCurve)
    shift(&c->points[prev], delta);
}
