// The plain 2D polygon, polygon sets, point tests and the "poly2d  " chunk.
#include "poly2d.h"

#include <assert.h>
#include <math.h>
#include <string.h>

#include "coreint.h"
#include "obj3d.h"

// Manages polygons and polygon sets as records that own their point arrays, answers exact
// geometric queries on them, and stores polygons as big-endian chunks. poly2dNew, poly2dCopy and
// poly2dChunkRead build on one ownership rule: an array belongs to one record, and a pointer that
// moves to another record is dropped from the old one without being freed. The predicates layer
// upwards, with point2dOnSegment serving segment2dCrosses, which in turn serves
// poly2dSegmentCrosses. Chunk writing and reading must agree with poly2dChunkSize on the payload
// length.
poly2dDef *poly2dNew(int count, const char *file, int line)
{
  if (count < 0)
    return NULL;
  // The zero-filled record already has points NULL, which is the form a polygon with count 0 must
  // have.
  poly2dDef *poly = (poly2dDef *)memCalloc(1, sizeof(poly2dDef), file, line);
  if (!poly)
    return NULL;
  if (count > 0) {
    // The count is widened before multiplying, so the byte size cannot overflow an int.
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

// Fills dst with its own copy of src's points; 0 when memory runs out (dst
// then holds no points).
static int copyPoints(poly2dDef *dst, const poly2dDef *src)
{
  // dst is emptied before anything can fail, so a failed copy still leaves a record that can be
  // freed. Its former pointer is not freed, so dst must not own points on entry.
  dst->count = 0;
  dst->points = NULL;
  if (src->count <= 0)
    return 1;
  dst->points = (poly2dPointDef *)memAlloc((int64_t)src->count * sizeof(poly2dPointDef));
  if (!dst->points)
    return 0;
  memcpy(dst->points, src->points, (size_t)src->count * sizeof(poly2dPointDef));
  dst->count = src->count;
  return 1;
}

poly2dDef *poly2dCopy(const poly2dDef *poly)
{
  if (!poly)
    return NULL;
  poly2dDef *copy = poly2dNew(0);
  if (copy && !copyPoints(copy, poly)) {
    poly2dFree(copy);
    return NULL;
  }
  return copy;
}

// ---- Sets ----------------------------------------------------------------------

// Grows the set by the n polygons of add, copied deeply behind the present
// ones, whose point arrays move over unchanged.
static void setAppend(poly2dSetDef *set, const poly2dDef *add, int n)
{
  if (n <= 0 || set->count < 0)
    return;
  int64_t total = (int64_t)set->count + n;
  poly2dDef *grown = (poly2dDef *)memCalloc(total, sizeof(poly2dDef));
  if (!grown)
    return;
  // This copies the records but not their points: ownership of the point arrays passes to grown.
  // That is why only the old record array is freed below.
  if (set->count > 0)
    memcpy(grown, set->polygons, (size_t)set->count * sizeof(poly2dDef));
  // The copies are made before the old array is freed, so add may be the set's own array, as when
  // a set is appended to itself.
  for (int i = 0; i < n; i++)
    copyPoints(&grown[set->count + i], &add[i]);
  coreFree(set->polygons);
  set->polygons = grown;
  set->count = (int)total;
}

poly2dSetDef *poly2dSetAppend(poly2dSetDef *set, poly2dSetDef *other)
{
  if (set && other && other->count > 0)
    setAppend(set, other->polygons, other->count);
  return other;
}

void poly2dSetAddPoly(poly2dSetDef *set, const poly2dDef *poly)
{
  if (set && poly)
    setAppend(set, poly, 1);
}

void poly2dSetMove(poly2dSetDef *set, const float d[2])
{
  if (!set)
    return;
  for (int i = 0; i < set->count; i++)
    for (int k = 0; k < set->polygons[i].count; k++) {
      set->polygons[i].points[k].x += d[0];
      set->polygons[i].points[k].y += d[1];
    }
}

void poly2dSetFree(poly2dSetDef *set)
{
  if (!set)
    return;
  for (int i = 0; i < set->count; i++)
    coreFree(set->polygons[i].points);
  coreFree(set->polygons);
  memFree(set);
}

// ---- Predicates ----------------------------------------------------------------

vec3dDef *line3dClosestPoint(vec3dDef *out, const vec3dDef *p, const vec3dDef *a, const vec3dDef *dir)
{
  float len2 = dir->x * dir->x + dir->y * dir->y + dir->z * dir->z;
  // Dividing by the squared length lets dir have any non-zero length. With a = (0,0,0), dir =
  // (2,0,0) and p = (3,5,0), t = 6 / 4 = 1.5 and the foot is (3,0,0).
  float t = (vec3dDot(dir, p) - vec3dDot(dir, a)) / len2;
  vec3dDef r = {a->x + t * dir->x, a->y + t * dir->y, a->z + t * dir->z};
  *out = r;
  return out;
}

float segment3dClosestPoint(vec3dDef *out, const vec3dDef *p, const vec3dDef *a, const vec3dDef *b)
{
  vec3dDef dir;
  vec3dSub(&dir, b, a);
  float t = (vec3dDot(&dir, p) - vec3dDot(&dir, a)) / vec3dDot(&dir, &dir);
  if (t > 1.0f)
    t = 1.0f;
  if (!(t >= 0.0f))  // also NaN, from a segment of zero length
    t = 0.0f;
  // The result is built apart from out, so out may be the same vector as p, a or b.
  vec3dDef r = {a->x + t * dir.x, a->y + t * dir.y, a->z + t * dir.z};
  *out = r;
  return t;
}

int point2dOnSegment(const float p[2], const float a[2], const float b[2])
{
  float dx = b[0] - a[0], dy = b[1] - a[1];
  float cross = (p[0] - a[0]) * dy - (p[1] - a[1]) * dx;
  if (cross != 0.0f)
    return 0;
  float t;
  // For a collinear point either axis gives the same parameter, so one on which the segment has
  // extent is used. With a = (0,0), b = (4,2) and p = (2,1), cross is 0 and t = 0.5.
  if (dx != 0.0f)
    t = (p[0] - a[0]) / dx;
  else if (dy != 0.0f)
    t = (p[1] - a[1]) / dy;
  else
    return 0;
  return t > 0.0f && t < 1.0f;
}

int segment2dCrosses(const float p1[2], const float p2[2], const float q1[2], const float q2[2])
{
  float d1x = p2[0] - p1[0], d1y = p2[1] - p1[1];
  float d2x = q2[0] - q1[0], d2y = q2[1] - q1[1];
  float den = d2y * d1x - d2x * d1y;
  float numU = (q1[0] - p1[0]) * d1y - (q1[1] - p1[1]) * d1x;
  float numS = (p1[0] - q1[0]) * d2y - (p1[1] - q1[1]) * d2x;
  // A zero den means parallel directions or a segment of zero length. A non-zero numU then puts q1
  // off the line of p1-p2.
  if (den == 0.0f) {
    if (numU != 0.0f)
      return 0;
    return point2dOnSegment(q1, p1, p2) || point2dOnSegment(q2, p1, p2);
  }
  // u runs along q1-q2 and s along p1-p2. For (0,0)-(4,0) against (1,-1)-(1,3), den = 16, numU = 4
  // and numS = -4, so both are 0.25 and the crossing is at (1,0).
  float u = numU / den, s = -(numS / den);
  return u > 0.0f && u < 1.0f && s > 0.0f && s < 1.0f;
}

int poly2dSegmentCrosses(const float p1[2], const float p2[2], const poly2dDef *poly)
{
  if (!poly)
    return 0;
  for (int i = 0; i < poly->count; i++) {
    const poly2dPointDef &a = poly->points[i], &b = poly->points[(i + 1) % poly->count];
    float q1[2] = {a.x, a.y}, q2[2] = {b.x, b.y};
    if (segment2dCrosses(p1, p2, q1, q2))
      return 1;
  }
  return 0;
}

void face3dDominantAxes(const vec3dDef *n, int *ca, int *cb)
{
  // Magnitudes are compared, so flipping the normal keeps the same axes: (0.2,-0.9,0.3) gives 0
  // and 2, the XZ plane.
  float ax = fabsf(n->x), ay = fabsf(n->y), az = fabsf(n->z);
  *ca = az >= ax && az >= ay ? 0 : ay >= ax && ay >= az ? 0 : 1;
  *cb = az >= ax && az >= ay ? 1 : 2;
}

int obj3dFaceContainsPoint(const vec3dDef *point, const obj3dDef *mesh, int faceIndex)
{
  if (!mesh || faceIndex < 0 || faceIndex >= mesh->nbFaces)
    return 0;
  const face3dDef *face = &mesh->faces[faceIndex];
  int n = face->nbPoints;
  if (n < 1)
    return 0;
  int cu, cv;
  face3dDominantAxes(&face->norm, &cu, &cv);
  // The corner indices are checked before a vertex is read through them. With asserts compiled
  // out, a bad index gives 0.
  for (int k = 0; k < n; k++) {
    int vi = face->vertexIndexes[k];
    assert(vi >= 0 && vi < mesh->nbVertices && "face indices within the vertices");
    if (vi < 0 || vi >= mesh->nbVertices)
      return 0;
  }
  // Coordinates relative to the face's first vertex, as the outline is.
  const vec3dDef *o = &mesh->vertices[face->vertexIndexes[0]];
  float u = vec3dGet(point, cu) - vec3dGet(o, cu), v = vec3dGet(point, cv) - vec3dGet(o, cv);
  int count = 0;
  for (int j = 0; j < n; j++) {
    const vec3dDef *pj = &mesh->vertices[face->vertexIndexes[j]];
    const vec3dDef *pk = &mesh->vertices[face->vertexIndexes[(j + 1) % n]];
    float uj = vec3dGet(pj, cu) - vec3dGet(o, cu), vj = vec3dGet(pj, cv) - vec3dGet(o, cv);
    float uk = vec3dGet(pk, cu) - vec3dGet(o, cu), vk = vec3dGet(pk, cv) - vec3dGet(o, cv);
    // Skipping these edges also drops horizontal ones, so vj - vk below is never zero.
    if ((vj > v) == (vk > v))
      continue;
    // The edge's position at the point's height; only edges to the right of the point count, and
    // an odd number means inside. The point's distance from the plane plays no part.
    float x = uk + (uj - uk) * (v - vk) / (vj - vk);
    if (x > u)
      count++;
  }
  return count & 1;
}

void poly2dNormal(const poly2dDef *poly, vec3dDef *out)
{
  out->x = out->y = out->z = 0.0f;
  if (!poly)
    return;
  float z = 0.0f;
  for (int i = 0; i < poly->count; i++) {
    const poly2dPointDef &a = poly->points[i], &b = poly->points[(i + 1) % poly->count];
    // Twice the signed area between the edge and the x axis. For the square (0,0), (1,0), (1,1),
    // (0,1) only the top edge adds, (1 - 0) * (1 + 1) = 2, and halving gives 1.
    z += (a.x - b.x) * (a.y + b.y);
  }
  out->z = z / 2.0f;
}

int poly2dContainsPoint(const float point[2], const poly2dDef *poly)
{
  if (!poly || poly->count <= 0)
    return 0;
  int inside = 0;
  for (int i = 0; i < poly->count; i++)
    inside ^= poly2dEdgeCrossesRay(point, &poly->points[i], &poly->points[(i + 1) % poly->count]);
  return inside;
}

// ---- Chunk ---------------------------------------------------------------------

int poly2dChunkSize(const poly2dDef *poly)
{
  return 4 + 8 * (poly ? poly->count : 0);
}

int poly2dChunkWrite(FILE *f, const poly2dDef *poly)
{
  int n = poly ? poly->count : 0;
  int ok = chunkWriteHeader(f, "poly2d  ", poly2dChunkSize(poly)) && chunkWriteInt(f, n);
  for (int i = 0; ok && i < n; i++)
    ok = chunkWriteFloat(f, poly->points[i].x) && chunkWriteFloat(f, poly->points[i].y);
  return ok;
}

int poly2dChunkRead(FILE *f, const chunkHeaderDef *h, poly2dDef *poly)
{
  if (!poly)
    return 0;
  // The old points go first, so the failure returns below leave the record empty.
  coreFree(poly->points);
  poly->points = NULL;
  poly->count = 0;
  int32_t n = 0;
  if (!h || h->length < 4 || !chunkReadInt(f, &n))
    return 0;
  // Bounding n by the payload also limits the allocation and keeps 8 * n within an int. A length
  // of 28 admits at most (28 - 4) / 8 = 3 points.
  if (n < 0 || n > (h->length - 4) / 8)
    return 0;
  poly2dDef *tmp = poly2dNew(n);
  int ok = tmp != NULL;
  for (int i = 0; ok && i < n; i++)
    ok = chunkReadFloat(f, &tmp->points[i].x) && chunkReadFloat(f, &tmp->points[i].y);
  // What remains after the points: a length of 30 with 3 points leaves 2 bytes to step over.
  chunkHeaderDef rest = {"", h->length - 4 - 8 * n};
  ok = ok && chunkSkip(f, &rest);
  if (ok) {
    poly->points = tmp->points;
    poly->count = n;
    // The array now belongs to poly, so poly2dFree must find no pointer to it in tmp.
    tmp->points = NULL;
  }
  poly2dFree(tmp);
  return ok;
}
