// 2D curves: records, primitives, editing, flattening, transforms, the
// parallel curve and the chunks.
#include "curve2d.h"

#include <math.h>
#include <string.h>

#include "geomint.h"
#include "tables.h"

// Builds, edits, flattens, transforms, offsets and stores 2D curves held as one array of on-curve
// points and handles. Point edits and flattening pass through view, which hands the array to the
// cv routines; those work on three-component vectors, so z is 0 here. Translating, resizing and
// transforming change the points directly and also multiply the step into the curve's matrix. The
// box in the record is a cache: creation from points, transforms and chunk reading bring it along,
// while edits made through view leave it until curve2dUpdateBounds runs.
static inline struct cvVec cvGet(const curve2dPointDef &p);
// Both accessors are declared ahead of curveint.h, with cvVec named through struct because a
// declaration can use an incomplete type. The bodies need its members and so follow the include.
static inline void cvPut(curve2dPointDef *p, struct cvVec v);

#include "curveint.h"

static inline cvVec cvGet(const curve2dPointDef &p) { return {p.x, p.y, 0.0f}; }
static inline void cvPut(curve2dPointDef *p, cvVec v)
{
  p->x = v.x;
  p->y = v.y;
}

// Holds the addresses of points and count, so a cv routine that inserts or deletes can replace the
// array and the count in the record itself. closed is copied by value, and the box, matrix and
// clockwise flag are out of its reach. The cast drops const, so functions taking a const curve
// must pass the view to reading routines only.
static cvCurve<curve2dPointDef> view(const curve2dDef *c)
{
  curve2dDef *w = (curve2dDef *)c;
  return {&w->points, &w->count, w->closed};
}

curve2dDef *curve2dNew(int count, const char *file, int line)
{
  // Keeps the array's byte size within an int; a negative count is refused too.
  if (count < 0 || count > INT32_MAX / (int)sizeof(curve2dPointDef))
    return NULL;
  curve2dDef *c = (curve2dDef *)memCalloc(1, sizeof(curve2dDef), file, line);
  if (!c)
    return NULL;
  // A count of 0 is a valid curve whose points stay NULL from the zeroed record.
  if (count > 0) {
    c->points = (curve2dPointDef *)memCalloc(count, sizeof(curve2dPointDef), file, line);
    if (!c->points) {
      memFree(c, file, line);
      return NULL;
    }
  }
  c->count = count;
  mat23Identity(&c->matrix);
  return c;
}

void curve2dFree(curve2dDef *curve)
{
  if (!curve)
    return;
  geomFree(curve->points);
  memFree(curve);
}

curve2dDef *curve2dCopy(const curve2dDef *curve)
{
  if (!curve)
    return NULL;
  curve2dDef *c = curve2dNew(curve->count);
  if (c)
    curve2dAssign(c, curve);
  return c;
}

// Works only between curves of equal count, because the target keeps its own array and nothing is
// reallocated; otherwise 0 comes back and the target is unchanged.
int curve2dAssign(curve2dDef *curve, const curve2dDef *from)
{
  if (!curve || !from || curve->count != from->count)
    return 0;
  // The record copy overwrites the points pointer as well. Without putting the old one back, both
  // curves would own the same array and the target's would be lost.
  curve2dPointDef *pts = curve->points;
  *curve = *from;
  curve->points = pts;
  if (from->count > 0)
    memcpy(pts, from->points, (size_t)from->count * sizeof(curve2dPointDef));
  return 1;
}

void curve2dUpdateBounds(curve2dDef *curve)
{
  if (!curve)
    return;
  cvVec lo, hi;
  cvBounds(view(curve), &lo, &hi);
  curve->minX = lo.x;
  curve->minY = lo.y;
  curve->maxX = hi.x;
  curve->maxY = hi.y;
}

void curve2dSelectCorners(curve2dDef *curve)
{
  // The last argument of cvSelectSet picks the mode: 2 here, 1 in curve2dSelectAll, 0 in
  // curve2dDeselectAll.
  if (curve)
    cvSelectSet(view(curve), 2);
}

void curve2dSelectAll(curve2dDef *curve)
{
  if (curve)
    cvSelectSet(view(curve), 1);
}

void curve2dDeselectAll(curve2dDef *curve)
{
  if (curve)
    cvSelectSet(view(curve), 0);
}

void curve2dMovePointWithHandles(curve2dDef *curve, int index, float dx, float dy)
{
  if (curve)
    cvMoveWithHandles(view(curve), index, {dx, dy, 0.0f});
}

void curve2dDragHandle(curve2dDef *curve, int index, float x, float y)
{
  if (curve)
    cvDragHandle(view(curve), index, {x, y, 0.0f});
}

void curve2dSelectWithHandles(curve2dDef *curve, int index)
{
  if (curve)
    cvSelectWithHandles(view(curve), index);
}

void curve2dReverse(curve2dDef *curve)
{
  if (!curve || curve->count <= 0)
    return;
  cvReverse(view(curve));
  // The flag is measured again from the new point order instead of being toggled, so a wrong
  // earlier value does not survive. An area of exactly 0 counts as clockwise.
  curve->clockwise = curve2dSignedArea(curve) > 0.0f ? 0 : 1;
}

poly2dDef *curve2dToPoly2d(const curve2dDef *curve, int steps)
{
  if (!curve)
    return NULL;
  std::vector<cvVec> out;
  cvFlatten(view(curve), steps, 1, out);
  // A curve that flattens to no samples gives NULL, not an empty polygon.
  if (out.empty())
    return NULL;
  poly2dDef *poly = poly2dNew((int)out.size());
  if (!poly)
    return NULL;
  for (size_t i = 0; i < out.size(); i++)
    poly->points[i] = {out[i].x, out[i].y};
  return poly;
}

float curve2dSignedArea(const curve2dDef *curve)
{
  // poly2dNormal's sum over the flattening with 4 steps, taken as the points
  // come instead of from a stored polygon: the booleans ask it of every
  // outline they trace, several times.
  if (!curve || cvFlatCount(view(curve), 4, 1) == 0)
    return 0.0f;
  float z = 0.0f;
  cvVec first = {0.0f, 0.0f, 0.0f}, prev = first;
  int started = 0;
  cvFlattenEach(view(curve), 4, 1, [&](cvVec b) {
    if (started)
      z += (prev.x - b.x) * (prev.y + b.y);
    else
      first = b;
    started = 1;
    prev = b;
  });
  // The edge from the last sample back to the first completes the sum, on an open curve too. For a
  // 2 by 2 rectangle with corners (1, 1), (-1, 1), (-1, -1), (1, -1) the terms are 4, 0, 4 and 0,
  // so the result is 4: positive means counterclockwise with y up.
  z += (prev.x - first.x) * (prev.y + first.y);
  return z / 2.0f;
}

int curve2dInsertPoint(curve2dDef *curve, int index, float t)
{
  return curve ? cvInsertPoint(view(curve), index, t, 1) : -1;
}

int curve2dAddPointNear(curve2dDef *curve, float x, float y)
{
  // Stays -1 for a NULL curve.
  int index = -1;
  if (curve)
    cvAddPointNear(view(curve), {x, y, 0.0f}, &index, 1);
  return index;
}

float curve2dParamFromPoly(const curve2dDef *curve, int steps, float u)
{
  return curve ? cvParamFromPoly(view(curve), steps < 1 ? 1 : steps, u, 1) : 0.0f;
}

void curve2dDeletePoint(curve2dDef *curve, int index)
{
  if (curve)
    cvDeletePoint(view(curve), index);
}

int curve2dMakeStraight(curve2dDef *curve, int a, int b)
{
  return curve ? cvMakeStraight(view(curve), a, b) : 0;
}

int curve2dMakeSpline(curve2dDef *curve, int a, int b)
{
  return curve ? cvMakeSpline(view(curve), a, b) : 0;
}

// Turns a quadratic span (point, one handle, point) into the cubic of the same shape by replacing
// its handle with two. Other spans are left alone.
void curve2dElevateSpan(curve2dDef *curve, int index)
{
  if (!curve || curve->count <= 0 || index < 0 || index >= curve->count)
    return;
  cvCurve<curve2dPointDef> c = view(curve);
  // The end point may wrap round to the start of a closed curve, but the handle must lie inside
  // the array, since the splice happens at its position.
  if (!cvOn(c, index) || cvOn(c, index + 1) || !cvOn(c, index + 2) || index + 1 >= curve->count)
    return;
  const curve2dPointDef *p = curve->points;
  // Taken by value before the splice, which may change the array.
  cvVec p0 = cvGet(p[index]), q = cvGet(p[index + 1]), p2 = cvGet(p[cvMod(c, index + 2)]);
  curve2dPointDef made[2];
  // Zeroed records have onCurve 0, which makes both new points unselected handles.
  memset(made, 0, sizeof made);
  // Each new handle lies two thirds of the way from its end point to the old one. Ends (0, 0) and
  // (6, 0) with handle (3, 3) give (2, 2) and (4, 2).
  cvPut(&made[0], cvAdd(cvMul(p0, 0.33333334f), cvMul(q, 0.6666667f)));
  cvPut(&made[1], cvAdd(cvMul(p2, 0.33333334f), cvMul(q, 0.6666667f)));
  cvSplice(c, index + 1, 1, made, 2);
}

// ---- Primitives --------------------------------------------------------------------

// A closed curve of the given points (x, y, onCurve, continuity), all selected.
static curve2dDef *primitive(const float (*pts)[4], int n, int closed)
{
  curve2dDef *c = curve2dNew(n);
  if (!c)
    return NULL;
  for (int i = 0; i < n; i++) {
    c->points[i].x = pts[i][0];
    c->points[i].y = pts[i][1];
    c->points[i].onCurve = (uint8_t)pts[i][2];
    c->points[i].continuity = (uint8_t)pts[i][3];
    c->points[i].selected = 1;
  }
  c->closed = (uint8_t)closed;
  curve2dUpdateBounds(c);
  return c;
}

curve2dDef *curve2dNewRect(float width, float height)
{
  // Half sizes centre the rectangle on the origin; the corners run counterclockwise, matching the
  // clockwise flag that curve2dNew leaves at 0.
  float w = width / 2.0f, h = height / 2.0f;
  const float pts[4][4] = {{w, h, 1, 0}, {-w, h, 1, 0}, {-w, -h, 1, 0}, {w, -h, 1, 0}};
  return primitive(pts, 4, 1);
}

// The handle distance of a quarter circle of radius r as a cubic span.
static float quarterHandle(float r) { return r * (sqrtf(2.0f) - 1.0f) * 4.0f / 3.0f; }

curve2dDef *curve2dNewCircle(float radius)
{
  // For radius 10, k is about 5.523, so the first quarter runs from (10, 0) over (10, 5.523) and
  // (5.523, 10) to (0, 10). This length puts the middle of each span exactly on the circle. The
  // last handle leads back to the first point.
  float r = radius, k = quarterHandle(r);
  const float pts[12][4] = {{r, 0, 1, 2},   {r, k, 0, 0},   {k, r, 0, 0},   {0, r, 1, 2},
                            {-k, r, 0, 0},  {-r, k, 0, 0},  {-r, 0, 1, 2},  {-r, -k, 0, 0},
                            {-k, -r, 0, 0}, {0, -r, 1, 2},  {k, -r, 0, 0},  {r, -k, 0, 0}};
  return primitive(pts, 12, 1);
}

curve2dDef *curve2dNewPolygon(float radius, int count)
{
  if (count < 3)
    count = 3;
  // Compares with 1 << 20, so more than 1048576 corners give NULL, while fewer than 3 were already
  // raised to 3.
  if (count > 1 << 20)
    return NULL;
  std::vector<float> pts(4 * (size_t)count);
  for (int i = 0; i < count; i++) {
    // Corners sit on whole degrees, rounded down: 7 corners give 0, 51, 102, 154, 205, 257 and
    // 308.
    int a = (int)(((int64_t)i * 360) / count);
    pts[4 * i] = radius * cosDeg(a);
    pts[4 * i + 1] = radius * sinDeg(a);
    pts[4 * i + 2] = 1;
    pts[4 * i + 3] = 0;
  }
  return primitive((const float(*)[4])pts.data(), count, 1);
}

curve2dDef *curve2dNewHalfCircle(float radius)
{
  float r = radius, k = quarterHandle(r);
  // Two cubic spans sharing (r, 0), from the bottom through the right side to the top; the curve
  // stays open, so no edge joins the ends.
  const float pts[7][4] = {{0, -r, 1, 2}, {k, -r, 0, 0}, {r, -k, 0, 0}, {r, 0, 1, 2},
                           {r, k, 0, 0},  {k, r, 0, 0},  {0, r, 1, 2}};
  return primitive(pts, 7, 0);
}

curve2dDef *curve2dFromPoly2d(const poly2dDef *poly, int closed, int smooth)
{
  if (!poly)
    return NULL;
  std::vector<cvVec> v;
  for (int i = 0; i < poly->count; i++)
    v.push_back({poly->points[i].x, poly->points[i].y, 0.0f});
  std::vector<curve2dPointDef> pts;
  cvFromPolygon(v, closed, smooth, pts);
  // Sized by what cvFromPolygon produced, which need not match the polygon's count.
  curve2dDef *c = curve2dNew((int)pts.size());
  if (!c)
    return NULL;
  if (!pts.empty())
    memcpy(c->points, pts.data(), pts.size() * sizeof(curve2dPointDef));
  c->closed = closed ? 1 : 0;
  curve2dUpdateBounds(c);
  return c;
}

// ---- Transforms -------------------------------------------------------------------

void curve2dTranslate(curve2dDef *curve, float dx, float dy)
{
  if (!curve)
    return;
  for (int i = 0; i < curve->count; i++) {
    curve->points[i].x += dx;
    curve->points[i].y += dy;
  }
  // A move carries the box along unchanged in size, so the points need not be scanned again.
  curve->minX += dx;
  curve->maxX += dx;
  curve->minY += dy;
  curve->maxY += dy;
  mat23Def t;
  mat23Mul(&curve->matrix, mat23Translate(&t, dx, dy));
}

void curve2dResize(curve2dDef *curve, float sx, float sy)
{
  if (!curve)
    return;
  for (int i = 0; i < curve->count; i++) {
    curve->points[i].x *= sx;
    curve->points[i].y *= sy;
  }
  curve->minX *= sx;
  curve->maxX *= sx;
  curve->minY *= sy;
  curve->maxY *= sy;
  mat23Def s;
  mat23Scale(&s, sx, sy);
  mat23Mul(&curve->matrix, &s);
}

void curve2dTransform(curve2dDef *curve, const mat23Def *m)
{
  if (!curve || !m)
    return;
  for (int i = 0; i < curve->count; i++) {
    float p[2] = {curve->points[i].x, curve->points[i].y};
    vec2dTransform(p, m);
    curve->points[i].x = p[0];
    curve->points[i].y = p[1];
  }
  // A rotated or skewed box is no longer aligned with the axes, so the box has to come from the
  // moved points.
  curve2dUpdateBounds(curve);
  mat23Mul(&curve->matrix, m);
}

void curve2dRotate(curve2dDef *curve, int degrees)
{
  mat23Def r;
  curve2dTransform(curve, mat23Rotate(&r, degrees));
}

void curve2dCenter(const curve2dDef *curve, float out[2])
{
  cvVec c = {0.0f, 0.0f, 0.0f};
  if (curve)
    c = cvCenter(view(curve));
  out[0] = c.x;
  out[1] = c.y;
}

// Shifts each point sideways from the local direction of the curve, in two passes: first a unit
// direction per point, then the shift. All directions are taken before a point moves, so they
// describe the original shape. The count, box and matrix stay as they were.
void curve2dParallel(curve2dDef *curve, float distance)
{
  if (!curve || curve->count <= 0)
    return;
  int n = curve->count;
  const curve2dPointDef *p = curve->points;
  cvCurve<curve2dPointDef> c = view(curve);
  std::vector<cvVec> dir(n);
  for (int i = 0; i < n; i++) {
    // The direction runs from the previous to the next point, wrapping on a closed curve; the ends
    // of an open one use their single neighbour.
    cvVec d;
    if (n == 1)
      d = {0.0f, 0.0f, 0.0f};
    else if (curve->closed)
      d = cvSub(cvGet(p[cvMod(c, i + 1)]), cvGet(p[cvMod(c, i - 1)]));
    else if (i == 0)
      d = cvSub(cvGet(p[1]), cvGet(p[0]));
    else if (i == n - 1)
      d = cvSub(cvGet(p[n - 1]), cvGet(p[n - 2]));
    else
      d = cvSub(cvGet(p[i + 1]), cvGet(p[i - 1]));
    float v[2] = {d.x, d.y};
    vec2dNormalize(v);
    dir[i] = {v[0], v[1], 0.0f};
  }
  // Neighbours of a handle: modulo the count on a closed curve, absent past
  // the ends of an open one.
  auto onCurveAt = [&](int i) { return (curve->closed || (i >= 0 && i < n)) && cvOn(c, i); };
  std::vector<cvVec> moved(n);
  for (int i = 0; i < n; i++) {
    cvVec u;
    // A handle borrows the direction of the on-curve point beside it, so both shift by the same
    // vector and the tangent there is kept. A quadratic handle between two such points takes their
    // average, and one with neither stays put.
    int prevOn = onCurveAt(i - 1), nextOn = onCurveAt(i + 1);
    if (p[i].onCurve)
      u = dir[i];
    else if (prevOn && nextOn)
      u = cvMul(cvAdd(dir[cvMod(c, i - 1)], dir[cvMod(c, i + 1)]), 0.5f);
    else if (nextOn)
      u = dir[cvMod(c, i + 1)];
    else if (prevOn)
      u = dir[cvMod(c, i - 1)];
    else
      u = {0.0f, 0.0f, 0.0f};
    // (u.y, -u.x) is the direction turned a quarter to the right: going up, (0, 1), moves the
    // point by +distance in x. On a counterclockwise outline a positive distance therefore goes
    // outward.
    moved[i] = cvAdd(cvGet(p[i]), cvMul({u.y, -u.x, 0.0f}, distance));
  }
  for (int i = 0; i < n; i++)
    cvPut(&curve->points[i], moved[i]);
}

// ---- Chunks ----------------------------------------------------------------------

int curve2dPointsChunkSize(const curve2dDef *curve) { return 4 + 12 * (curve ? curve->count : 0); }

int curve2dChunkSize(const curve2dDef *curve)
{
  // Must equal what curve2dChunkWrite puts after its own header: 12 bytes of flags and parameters,
  // then a 12-byte header and body for the points and again for the matrix. A 12-point circle has
  // 4 + 144 = 148 bytes of points, making 184 plus the matrix body.
  return 12 + 12 + curve2dPointsChunkSize(curve) + 12 + mat23ChunkSize();
}

int curve2dPointsChunkWrite(FILE *f, const curve2dDef *curve)
{
  return curve ? cvPointsWrite<curve2dPointDef, 2>(f, "curv2dpt", curve->points, curve->count)
               : cvPointsWrite<curve2dPointDef, 2>(f, "curv2dpt", NULL, 0);
}

int curve2dChunkWrite(FILE *f, const curve2dDef *curve)
{
  // Stands in for a NULL curve, which is written as a curve without points and with an identity
  // matrix.
  curve2dDef empty;
  memset(&empty, 0, sizeof empty);
  if (!curve) {
    mat23Identity(&empty.matrix);
    curve = &empty;
  }
  const uint8_t bytes[4] = {curve->closed, curve->clockwise, curve->primitive, curve->spare};
  return chunkWriteHeader(f, "curve2d ", curve2dChunkSize(curve)) && chunkWriteBytes(f, bytes, 4) &&
         chunkWriteFloat(f, curve->param1) && chunkWriteFloat(f, curve->param2) &&
         curve2dPointsChunkWrite(f, curve) && mat23ChunkWrite(f, &curve->matrix);
}

int curve2dPointsChunkRead(FILE *f, const chunkHeaderDef *h, curve2dDef *curve)
{
  if (!curve)
    return 0;
  return cvPointsRead<curve2dPointDef, 2>(f, h, &curve->points, &curve->count);
}

// Frees the array but keeps the record, leaving a valid empty curve. The points field must be
// initialised beforehand.
static void clearCurve(curve2dDef *curve)
{
  geomFree(curve->points);
  memset(curve, 0, sizeof *curve);
  mat23Identity(&curve->matrix);
}

curve2dDef *curve2dChunkRead(FILE *f, const chunkHeaderDef *h, curve2dDef *curve)
{
  if (!curve)
    return NULL;
  // The old contents go first, so the curve is lost even when reading fails. A chunk without a
  // matrix leaves the identity set here.
  clearCurve(curve);
  uint8_t bytes[4];
  int ok = h && h->length >= 12 && chunkReadBytes(f, bytes, 4) && chunkReadFloat(f, &curve->param1) &&
           chunkReadFloat(f, &curve->param2);
  if (ok) {
    curve->closed = bytes[0];
    curve->clockwise = bytes[1];
    curve->primitive = bytes[2];
    curve->spare = bytes[3];
  }
  // The children occupy what remains after the 12 fixed bytes; h may be NULL when ok is 0, so its
  // length is not touched then.
  chunkReaderDef kids = chunkReaderOf(f, ok ? (int64_t)h->length - 12 : 0);
  chunkHeaderDef sh;
  while (ok && chunkNext(&kids, &sh)) {
    if (chunkIs(&sh, "curv2dpt"))
      ok = curve2dPointsChunkRead(f, &sh, curve);
    else if (chunkIs(&sh, "matrix23"))
      ok = mat23ChunkRead(f, &sh, &curve->matrix);
    else
      ok = chunkSkip(f, &sh);
  }
  // The loop also ends when chunkNext fails, so the reader's own flag tells that from a normal
  // end.
  ok = ok && !kids.failed;
  // A partly read curve is emptied rather than returned; the record still belongs to the caller.
  if (!ok) {
    clearCurve(curve);
    return NULL;
  }
  // The box is not stored in the chunk, so it is computed from the points read.
  curve2dUpdateBounds(curve);
  return curve;
}
