// The cloth record.
#include "tissue.h"

#include "geomint.h"
#include "objgen.h"

clothDef *clothNew(int nx, int ny, float size)
{
  // The negated test also turns away a NaN size. The product is taken in 64 bits because 50000 x
  // 50000 = 2500000000 would overflow an int before the limit could reject it.
  if (nx < 2 || ny < 2 || !(size > 0) || (int64_t)nx * ny > INT32_MAX / (int)sizeof(point3dDef))
    return NULL;
  clothDef *c = (clothDef *)memCalloc(1, sizeof(clothDef));
  if (!c)
    return NULL;
  c->nx = nx;
  c->ny = ny;
  c->pointCount = nx * ny;
  const float params[7] = {0.0001f, size, 10.0f, 1.0f, 0.0f, 0.0f, 9.8f};
  for (int i = 0; i < 7; i++)
    c->params[i] = params[i];
  c->workA = (point3dDef *)memCalloc(c->pointCount, sizeof(point3dDef));
  c->workB = (point3dDef *)memCalloc(c->pointCount, sizeof(point3dDef));
  c->mesh = obj3dNewGrid(size, size, nx, ny, 0);
  // clothStep indexes points up to pointCount, so a grid with any other vertex count is refused.
  if (!c->workA || !c->workB || !c->mesh || c->mesh->nbVertices != c->pointCount) {
    clothFree(c);
    return NULL;
  }
  c->points = c->mesh->vertices;
  return c;
}

void clothFree(clothDef *cloth)
{
  if (!cloth)
    return;
  geomFree(cloth->workA);
  geomFree(cloth->workB);
  // The vertices go with the mesh: points only borrows its array, so it is not freed separately.
  obj3dFree(cloth->mesh);
  memFree(cloth);
}

void clothStep(clothDef *cloth)
{
  if (!cloth)
    return;
  // The simulation is not written yet: each particle is visited and left.
  for (int i = 0; i < cloth->pointCount; i++)
    (void)cloth->points[i];
}
