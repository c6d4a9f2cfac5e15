// The plain 2D polygon record.
#include "poly2d.h"

#include "coreint.h"

poly2dDef *poly2dNew(int count, const char *file, int line)
{
  if (count < 0)
    return NULL;
  poly2dDef *poly = (poly2dDef *)memCalloc(1, sizeof(poly2dDef), file, line);
  if (!poly)
    return NULL;
  if (count > 0) {
    poly->points = (poly2dPointDef *)memAlloc((int64_t)count * sizeof(poly2dPointDef), file, line);
    if (!poly->points) {
      memFree(poly, file, line);
      return NULL;
    }
  }
  poly->count = count;
  return poly;
}

void poly2dFree(poly2dDef *poly)
{
  if (!poly)
    return;
  coreFree(poly->points);
  memFree(poly);
}
