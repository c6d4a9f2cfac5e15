// 3D polylines and the "poly3d  " chunk.
#include "poly3d.h"

#include <string.h>

#include "geomint.h"

// Makes, copies, transforms and stores plain lists of 3D points. Copying and chunk reading both
// get their arrays from poly3dNew, which sets count last, once the points exist, and poly3dFree
// releases array and record together. The size function, the writer and the reader must agree on 4
// bytes for the count and 12 for each point.
poly3dDef *poly3dNew(int count, const char *file, int line)
{
  if (count < 0 || count > INT32_MAX / (int)sizeof(point3dDef))
    return NULL;
  poly3dDef *poly = (poly3dDef *)memCalloc(1, sizeof(poly3dDef), file, line);
  if (!poly)
    return NULL;
  if (count > 0) {
    poly->points = (point3dDef *)memCalloc(count, sizeof(point3dDef), file, line);
    if (!poly->points) {
      memFree(poly, file, line);
      return NULL;
    }
  }
  poly->count = count;
  return poly;
}

void poly3dFree(poly3dDef *poly)
{
  if (!poly)
    return;
  geomFree(poly->points);
  memFree(poly);
}

poly3dDef *poly3dCopy(const poly3dDef *poly)
{
  if (!poly)
    return NULL;
  poly3dDef *copy = poly3dNew(poly->count);
  if (copy && poly->count > 0)
    memcpy(copy->points, poly->points, (size_t)poly->count * sizeof(point3dDef));
  return copy;
}

void poly3dTransform(poly3dDef *poly, const mat3dDef *m)
{
  if (!poly || !m)
    return;
  for (int i = 0; i < poly->count; i++) {
    // The result goes through v so that the transform does not write to the point it is reading.
    vec3dDef v;
    vec3dTransform(&v, &poly->points[i], m);
    vec3dCopy(&poly->points[i], &v);
  }
}

int poly3dChunkSize(const poly3dDef *poly) { return 4 + 12 * (poly ? poly->count : 0); }

int poly3dChunkWrite(FILE *f, const poly3dDef *poly)
{
  int n = poly ? poly->count : 0;
  int ok = chunkWriteHeader(f, "poly3d  ", poly3dChunkSize(poly)) && chunkWriteInt(f, n);
  for (int i = 0; ok && i < n; i++) {
    const point3dDef &p = poly->points[i];
    ok = chunkWriteFloat(f, p.x) && chunkWriteFloat(f, p.y) && chunkWriteFloat(f, p.z);
  }
  return ok;
}

int poly3dChunkRead(FILE *f, const chunkHeaderDef *h, poly3dDef *poly)
{
  if (!poly)
    return 0;
  geomFree(poly->points);
  poly->points = NULL;
  poly->count = 0;
  int32_t n = 0;
  // Dividing the payload avoids overflow in 12 n: a length of 44 allows (44 - 4) / 12 = 3 points,
  // and the 4 bytes left over are skipped below.
  if (!h || h->length < 4 || !chunkReadInt(f, &n) || n < 0 || n > (h->length - 4) / 12)
    return 0;
  poly3dDef *tmp = poly3dNew(n);
  int ok = tmp != NULL;
  for (int i = 0; ok && i < n; i++) {
    point3dDef &p = tmp->points[i];
    ok = chunkReadFloat(f, &p.x) && chunkReadFloat(f, &p.y) && chunkReadFloat(f, &p.z);
  }
  ok = ok && geomSkipBytes(f, (int64_t)h->length - 4 - 12 * (int64_t)n);
  if (ok) {
    poly->points = tmp->points;
    poly->count = n;
    // The array now belongs to poly; clearing it here makes the poly3dFree below release only the
    // temporary record.
    tmp->points = NULL;
  }
  poly3dFree(tmp);
  return ok;
}
