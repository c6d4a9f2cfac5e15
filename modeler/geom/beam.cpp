// The camera-facing beam.
#include "beam.h"

#include <string.h>

#include "geomint.h"

// Places one flat six-corner outline with two frames that share a rotation and differ only in
// their origin, P0 or P1, then joins the corners into three faces. The caller owns the returned
// mesh.
obj3dDef *obj3dNewBeam(const obj3dDef *path, float width, const mat3dDef *view)
{
  if (!path || path->nbVertices < 2 || !path->vertices || !view)
    return NULL;
  const float *v = view->m;
  vec3dDef P0 = path->vertices[0], P1 = path->vertices[1];
  vec3dDef D, E, C, N, M, eye = {v[3], v[7], v[11]}, R = {v[0], v[1], v[2]};
  vec3dSub(&D, &P0, &P1);
  vec3dSub(&E, &eye, &P0);
  vec3dCross(&C, &D, &E);
  vec3dCross(&N, &R, &C);
  vec3dNormalize(&N);
  vec3dCross(&M, &R, &N);
  mat3dDef T[2];
  for (int k = 0; k < 2; k++) {
    const vec3dDef &P = k ? P1 : P0;
    const float m[12] = {R.x, R.y, R.z, P.x, N.x, N.y, N.z, P.y, M.x, M.y, M.z, P.z};
    memcpy(T[k].m, m, sizeof m);
  }
  const float w = width;
  // The width acts as a half-width: a width of 2 puts the side corners at local x -2 and 2, 4
  // apart.
  const struct {
    int frame;
    vec3dDef at;
  } corners[6] = {{0, {0, w, 0}}, {0, {-w, 0, 0}}, {0, {w, 0, 0}}, {1, {-w, 0, 0}}, {1, {w, 0, 0}}, {1, {0, -w, 0}}};
  obj3dDef *o = geomMeshNew(6, 3, 0);
  if (!o)
    return NULL;
  for (int i = 0; i < 6; i++) {
    vec3dDef p;
    vec3dTransform(&p, &corners[i].at, &T[corners[i].frame]);
    o->vertices[i].x = p.x;
    o->vertices[i].y = p.y;
    o->vertices[i].z = p.z;
  }
  // Neighbouring faces walk their shared edge in opposite directions (1 to 2, then 2 to 1), which
  // keeps the winding consistent.
  const int cap0[3] = {0, 1, 2}, middle[4] = {2, 1, 3, 4}, cap1[3] = {4, 3, 5};
  int ok = geomSetFace(&o->faces[0], cap0, 3) && geomSetFace(&o->faces[1], middle, 4) &&
           geomSetFace(&o->faces[2], cap1, 3);
  for (int f = 0; ok && f < 3; f++)
    face3dComputePlane(o, &o->faces[f]);
  ok = ok && obj3dBuildEdges(o, NULL);
  // A failure in any step above lands here, so the partly built mesh is freed once.
  if (!ok) {
    obj3dFree(o);
    return NULL;
  }
  o->nbBoundSpheres = path->nbBoundSpheres;
  for (int i = 0; i < 3; i++) {
    o->boundCentres[i] = path->boundCentres[i];
    o->boundRadii[i] = path->boundRadii[i];
  }
  return o;
}
