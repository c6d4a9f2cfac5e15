// Planes.
#include "plane.h"

#include <stdint.h>

// Builds a plane from three points, picks out mesh vertices by their side of one or several
// planes, and gives points 2D coordinates in a plane. The multi-plane filter starts from the
// single-plane list and narrows it plane by plane, so both share one strict test without
// tolerance.
int plane3dFromPoints(const vec3dDef *p0, const vec3dDef *p1, const vec3dDef *p2, plane3dDef *plane)
{
  vec3dDef a, b, n;
  vec3dSub(&a, p0, p1);
  vec3dSub(&b, p0, p2);
  vec3dCross(&n, &a, &b);
  float len = vec3dLength(&n);
  // Repeated or collinear points give no direction; a zero plane keeps every
  // later test defined (nothing is above it) instead of a short random normal.
  if (!(len >= 0.001f) || len > 3.0e38f) {
    vec3dClear(&plane->normal);
    plane->D = 0.0f;
    return 0;
  }
  vec3dNormalize(&n);
  vec3dCopy(&plane->normal, &n);
  // D needs the unit normal: (0,0,2), (1,0,2), (0,1,2) give normal (0,0,1) and D = 2.
  plane->D = vec3dDot(&n, p0);
  return 1;
}

static int above(const vec3dDef *p, const plane3dDef *plane)
{
  return vec3dDot(p, &plane->normal) - plane->D > 0.0f;
}

listDef *obj3dVerticesAbovePlane(const obj3dDef *mesh, const plane3dDef *plane)
{
  listDef *list = NULL;
  for (int i = 0; i < mesh->nbVertices && mesh->vertices; i++)
    if (above(&mesh->vertices[i], plane))
      listAdd(&list, (void *)(intptr_t)i);
  return list;
}

listDef *obj3dVerticesAbovePlanes(const obj3dDef *mesh, listDef *planes)
{
  if (!planes)
    return NULL;
  listDef *running = obj3dVerticesAbovePlane(mesh, (const plane3dDef *)planes->item);
  for (listDef *p = planes->next; p && running; p = p->next) {
    // Keep, in order, the entries above this plane too.
    const plane3dDef *plane = (const plane3dDef *)p->item;
    listDef *kept = NULL;
    // Vertex 0 is stored as a null item, so the loop tests the node instead.
    for (listDef *n = running; n; n = n->next)
      if (above(&mesh->vertices[(intptr_t)n->item], plane))
        listAdd(&kept, n->item);
    listFree(&running);
    // Adding at the front flips the order: 7, 4, 2 losing 4 becomes 2, 7, reversed to 7, 2.
    running = listReverse(&kept);
  }
  return running;
}

void point3dProjectOnPlaneFrame(int count, point3dDef *points, const vec3dDef *normal)
{
  vec3dDef a, b;
  vec3dPerpendicular(normal, &a);
  vec3dNormalize(&a);
  // Perpendicular to both, so moving a point along the normal changes neither coordinate.
  vec3dCross(&b, normal, &a);
  vec3dNormalize(&b);
  for (int i = 0; i < count; i++) {
    float x = vec3dDot(&points[i], &a), y = vec3dDot(&points[i], &b);
    points[i].eye.x = x;
    points[i].eye.y = y;
  }
}
