// 3D curves: records, editing, flattening, transforms and chunks.
#include "curve3d.h"

#include <string.h>

#include "geomint.h"

// Declared ahead of the include so that the shared curve code in curveint.h can name both
// accessors. The struct cvVec is only introduced by name here, and the bodies follow once its
// members are known.
static inline struct cvVec cvGet(const curve3dPointDef &p);
static inline void cvPut(curve3dPointDef *p, struct cvVec v);

#include "curveint.h"

static inline cvVec cvGet(const curve3dPointDef &p) { return {p.x, p.y, p.z}; }
// Writes the coordinates only, so onCurve, selected, continuity and spare survive a transform such
// as curve3dRotate.
static inline void cvPut(curve3dPointDef *p, cvVec v)
{
  p->x = v.x;
  p->y = v.y;
  p->z = v.z;
}

// Hands the shared cv functions the addresses of points and count, so an edit that inserts or
// deletes points can replace the array and update the count in the curve itself. The closed flag
// goes by value. It dereferences c, so callers test for NULL first.
static cvCurve<curve3dPointDef> view(curve3dDef *c) { return {&c->points, &c->count, c->closed}; }

curve3dDef *curve3dNew(int count, const char *file, int line)
{
  // Keeps the array's byte size within an int: at 16 bytes a point the largest accepted count is
  // 134217727.
  if (count < 0 || count > INT32_MAX / (int)sizeof(curve3dPointDef))
    return NULL;
  curve3dDef *c = (curve3dDef *)memCalloc(1, sizeof(curve3dDef), file, line);
  if (!c)
    return NULL;
  // A count of 0 skips the allocation and leaves points NULL, as the record requires.
  if (count > 0) {
    c->points = (curve3dPointDef *)memCalloc(count, sizeof(curve3dPointDef), file, line);
    if (!c->points) {
      memFree(c, file, line);
      return NULL;
    }
  }
  c->count = count;
  // The zeroed allocation leaves an all-zero matrix, and products with that would stay zero, so
  // the identity has to be set explicitly.
  mat3dIdentity(&c->matrix);
  return c;
}

void curve3dFree(curve3dDef *curve)
{
  if (!curve)
    return;
  geomFree(curve->points);
  memFree(curve);
}

curve3dDef *curve3dCopy(const curve3dDef *curve)
{
  if (!curve)
    return NULL;
  // Allocating with the source's count satisfies the equal-count test in curve3dAssign, so its
  // result needs no check.
  curve3dDef *c = curve3dNew(curve->count);
  if (c)
    curve3dAssign(c, curve);
  return c;
}

int curve3dAssign(curve3dDef *curve, const curve3dDef *from)
{
  if (!curve || !from || curve->count != from->count)
    return 0;
  // The struct assignment below overwrites points with the source's pointer. Without saving and
  // restoring it, both curves would own one array and this curve's own would leak.
  curve3dPointDef *pts = curve->points;
  *curve = *from;
  curve->points = pts;
  if (from->count > 0)
    memcpy(pts, from->points, (size_t)from->count * sizeof(curve3dPointDef));
  return 1;
}

curve3dDef *curve3dNewSegment(float length)
{
  curve3dDef *c = curve3dNew(2);
  if (!c)
    return NULL;
  // A length of 4 gives z = -2 and z = 2; x and y stay zero from the allocation.
  c->points[0].z = -length / 2.0f;
  c->points[1].z = length / 2.0f;
  for (int i = 0; i < 2; i++)
    c->points[i].onCurve = c->points[i].selected = 1;
  return curve3dUpdateBounds(c);
}

curve3dDef *curve3dFromPoly3d(const poly3dDef *poly, int closed, int smooth)
{
  if (!poly)
    return NULL;
  std::vector<cvVec> v;
  for (int i = 0; i < poly->count; i++)
    v.push_back({poly->points[i].x, poly->points[i].y, poly->points[i].z});
  std::vector<curve3dPointDef> pts;
  cvFromPolygon(v, closed, smooth, pts);
  curve3dDef *c = curve3dNew((int)pts.size());
  if (!c)
    return NULL;
  if (!pts.empty())
    memcpy(c->points, pts.data(), pts.size() * sizeof(curve3dPointDef));
  c->closed = closed ? 1 : 0;
  return curve3dUpdateBounds(c);
}

curve3dDef *curve3dUpdateBounds(curve3dDef *curve)
{
  if (!curve)
    return NULL;
  cvVec lo, hi;
  // The view is built from the live fields, so this has to run after the points have reached their
  // final values.
  cvBounds(view(curve), &lo, &hi);
  curve->boundsMin = {lo.x, lo.y, lo.z};
  curve->boundsMax = {hi.x, hi.y, hi.z};
  return curve;
}

void curve3dSelectCorners(curve3dDef *curve)
{
  if (curve)
    cvSelectSet(view(curve), 2);
}

void curve3dSelectAll(curve3dDef *curve)
{
  if (curve)
    cvSelectSet(view(curve), 1);
}

void curve3dDeselectAll(curve3dDef *curve)
{
  if (curve)
    cvSelectSet(view(curve), 0);
}

void curve3dSelectWithHandles(curve3dDef *curve, int index)
{
  if (curve)
    cvSelectWithHandles(view(curve), index);
}

void curve3dMovePointWithHandles(curve3dDef *curve, int index, float dx, float dy, float dz)
{
  if (curve)
    cvMoveWithHandles(view(curve), index, {dx, dy, dz});
}

void curve3dDragHandle(curve3dDef *curve, int index, float x, float y, float z)
{
  if (curve)
    cvDragHandle(view(curve), index, {x, y, z});
}

void curve3dReverse(curve3dDef *curve)
{
  if (curve)
    cvReverse(view(curve));
}

poly3dDef *curve3dToPoly3d(const curve3dDef *curve, int steps)
{
  if (!curve)
    return NULL;
  std::vector<cvVec> out;
  // The cast only satisfies view, which takes a non-const curve.
  cvFlatten(view((curve3dDef *)curve), steps, 0, out);
  if (out.empty())
    return NULL;
  poly3dDef *poly = poly3dNew((int)out.size());
  if (!poly)
    return NULL;
  for (size_t i = 0; i < out.size(); i++) {
    poly->points[i].x = out[i].x;
    poly->points[i].y = out[i].y;
    poly->points[i].z = out[i].z;
  }
  return poly;
}

float curve3dAddPointNear(curve3dDef *curve, float x, float y, float z, int *index)
{
  int dummy;
  // Callers may pass a NULL index; the local stands in, so the code below can store through it
  // unconditionally.
  if (!index)
    index = &dummy;
  *index = -1;
  if (!curve)
    return -1.0f;
  return cvAddPointNear(view(curve), {x, y, z}, index, 0);
}

int curve3dInsertPoint(curve3dDef *curve, int index, float t)
{
  return curve ? cvInsertPoint(view(curve), index, t, 0) : -1;
}

void curve3dDeletePoint(curve3dDef *curve, int index)
{
  if (curve)
    cvDeletePoint(view(curve), index);
}

int curve3dMakeStraight(curve3dDef *curve, int a, int b)
{
  return curve ? cvMakeStraight(view(curve), a, b) : 0;
}

int curve3dMakeSpline(curve3dDef *curve, int a, int b)
{
  return curve ? cvMakeSpline(view(curve), a, b) : 0;
}

// matrix = m x matrix.
static void composeLeft(curve3dDef *curve, const mat3dDef *m)
{
  // The product goes to a local because curve->matrix is also an input. Order matters: scaling by
  // 2 and then moving by 1 must accumulate as 2x + 1, whereas the swapped product would give 2(x +
  // 1).
  mat3dDef out;
  mat3dMul(&out, &curve->matrix, m);
  curve->matrix = out;
}

void curve3dMove(curve3dDef *curve, float dx, float dy, float dz)
{
  if (!curve)
    return;
  for (int i = 0; i < curve->count; i++) {
    curve->points[i].x += dx;
    curve->points[i].y += dy;
    curve->points[i].z += dz;
  }
  vec3dDef d = {dx, dy, dz};
  // A translation shifts both corners by the same offset, so the points need not be scanned again.
  vec3dAdd(&curve->boundsMin, &curve->boundsMin, &d);
  vec3dAdd(&curve->boundsMax, &curve->boundsMax, &d);
  mat3dDef t;
  mat3dIdentity(&t);
  // The matrix has rows of four values, so elements 3, 7 and 11 end the three rows and hold the
  // translation.
  t.m[3] = dx;
  t.m[7] = dy;
  t.m[11] = dz;
  composeLeft(curve, &t);
}

void curve3dScale(curve3dDef *curve, float sx, float sy, float sz)
{
  if (!curve)
    return;
  for (int i = 0; i < curve->count; i++) {
    curve->points[i].x *= sx;
    curve->points[i].y *= sy;
    curve->points[i].z *= sz;
  }
  // The corners are scaled as they stand, without sorting: a factor of -1 turns min 1 and max 3
  // into -1 and -3, so min then exceeds max until curve3dUpdateBounds runs.
  for (vec3dDef *b : {&curve->boundsMin, &curve->boundsMax}) {
    b->x *= sx;
    b->y *= sy;
    b->z *= sz;
  }
  mat3dDef s;
  mat3dIdentity(&s);
  // With four values to a row, the diagonal lies at elements 0, 5 and 10.
  s.m[0] = sx;
  s.m[5] = sy;
  s.m[10] = sz;
  composeLeft(curve, &s);
}

void curve3dRotate(curve3dDef *curve, int degrees, const vec3dDef *axis)
{
  if (!curve || !axis)
    return;
  mat3dDef r;
  mat3dFromAxisAngle(axis, degrees, &r);
  for (int i = 0; i < curve->count; i++) {
    vec3dDef p = {curve->points[i].x, curve->points[i].y, curve->points[i].z}, q;
    vec3dTransform(&q, &p, &r);
    cvPut(&curve->points[i], {q.x, q.y, q.z});
  }
  // Rotating the two old corners would not give the box of the rotated points, so it is rebuilt
  // from them.
  curve3dUpdateBounds(curve);
  composeLeft(curve, &r);
}

void curve3dCenter(const curve3dDef *curve, vec3dDef *out)
{
  // The zero default means out is written for a NULL curve too.
  cvVec c = {0.0f, 0.0f, 0.0f};
  if (curve)
    c = cvCenter(view((curve3dDef *)curve));
  *out = {c.x, c.y, c.z};
}

// ---- Chunks ----------------------------------------------------------------------

int curve3dPointsChunkSize(const curve3dDef *curve) { return 4 + 16 * (curve ? curve->count : 0); }

// Payload length without the chunk's own header: 12 bytes of fixed fields, 12 for the sub-chunk's
// header, then its payload. Two points give 24 + 36 = 60.
int curve3dChunkSize(const curve3dDef *curve) { return 12 + 12 + curve3dPointsChunkSize(curve); }

int curve3dPointsChunkWrite(FILE *f, const curve3dDef *curve)
{
  return curve ? cvPointsWrite<curve3dPointDef, 3>(f, "curv3dpt", curve->points, curve->count)
               : cvPointsWrite<curve3dPointDef, 3>(f, "curv3dpt", NULL, 0);
}

int curve3dChunkWrite(FILE *f, const curve3dDef *curve)
{
  // A NULL curve is written as a zeroed one, which yields a complete 28-byte payload with a point
  // count of 0.
  curve3dDef empty;
  memset(&empty, 0, sizeof empty);
  if (!curve)
    curve = &empty;
  const uint8_t bytes[4] = {curve->closed, curve->spare[0], curve->spare[1], curve->spare[2]};
  // The length goes out before the contents, so curve3dChunkSize must change together with the
  // fields written here. The chain stops at the first failed write.
  return chunkWriteHeader(f, "curve3d ", curve3dChunkSize(curve)) && chunkWriteBytes(f, bytes, 4) &&
         chunkWriteInt(f, curve->spareWord1) && chunkWriteInt(f, curve->spareWord2) &&
         curve3dPointsChunkWrite(f, curve);
}

int curve3dPointsChunkRead(FILE *f, const chunkHeaderDef *h, curve3dDef *curve)
{
  if (!curve)
    return 0;
  return cvPointsRead<curve3dPointDef, 3>(f, h, &curve->points, &curve->count);
}

curve3dDef *curve3dChunkRead(FILE *f, const chunkHeaderDef *h, curve3dDef *curve)
{
  if (!curve)
    return NULL;
  // The old points are freed before the record is cleared, so curve must already be initialised,
  // for example by curve3dNew.
  geomFree(curve->points);
  memset(curve, 0, sizeof *curve);
  mat3dIdentity(&curve->matrix);
  uint8_t bytes[4];
  // The length test comes first, so the 12 bytes of fixed fields are read only when the payload
  // holds them.
  int ok = h && h->length >= 12 && chunkReadBytes(f, bytes, 4) && chunkReadInt(f, &curve->spareWord1) &&
           chunkReadInt(f, &curve->spareWord2);
  if (ok) {
    curve->closed = bytes[0];
    memcpy(curve->spare, bytes + 1, 3);
  }
  // The sub-chunks take what follows the fixed fields: a length of 60 leaves 48. The conditional
  // also keeps a NULL h from being dereferenced.
  chunkReaderDef kids = chunkReaderOf(f, ok ? (int64_t)h->length - 12 : 0);
  chunkHeaderDef sh;
  while (ok && chunkNext(&kids, &sh))
    ok = chunkIs(&sh, "curv3dpt") ? curve3dPointsChunkRead(f, &sh, curve) : chunkSkip(f, &sh);
  // The loop also ends when chunkNext finds nothing more, so the reader's failed flag separates a
  // normal end from a broken one.
  ok = ok && !kids.failed;
  if (!ok) {
    // Points may already have been read when a later sub-chunk fails. They are released here,
    // while the record itself stays with the caller.
    geomFree(curve->points);
    memset(curve, 0, sizeof *curve);
    mat3dIdentity(&curve->matrix);
    return NULL;
  }
  // The bounds are not stored in the chunk, so they are derived from the points just read.
  return curve3dUpdateBounds(curve);
}
