// 3D polylines and curves: the smooth curve through a polyline, flattening
// against the closed-form Bezier, de Casteljau insertion, the deletion key
// table, straightening, spline spans, selection, transforms and the chunks.
#include <math.h>

#include <vector>

#include "curve3d.h"
#include "geomkit.h"

namespace {

class Curve3dTest : public GeomTest {};

struct pt {
  float x, y, z;
  int on;
};

curve3dDef *curve3dOf(std::initializer_list<pt> pts, int closed)
{
  curve3dDef *c = curve3dNew((int)pts.size());
  int i = 0;
  for (const pt &p : pts) {
    c->points[i].x = p.x;
    c->points[i].y = p.y;
    c->points[i].z = p.z;
    c->points[i].onCurve = (uint8_t)p.on;
    i++;
  }
  c->closed = (uint8_t)closed;
  return curve3dUpdateBounds(c);
}

vec3dDef bezier(const curve3dPointDef *p, float t)
{
  float s = 1 - t, w[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
  vec3dDef r = {0, 0, 0};
  for (int k = 0; k < 4; k++) {
    r.x += w[k] * p[k].x;
    r.y += w[k] * p[k].y;
    r.z += w[k] * p[k].z;
  }
  return r;
}

TEST_F(Curve3dTest, SmoothCurveThroughAnOpenPolyline)
{
  poly3dDef *poly = poly3dNew(3);
  poly->points[1].x = 6;
  poly->points[2].x = 6;
  poly->points[2].y = 6;
  curve3dDef *c = curve3dFromPoly3d(poly, 0, 1);
  const float want[7][3] = {{0, 0, 0}, {1, 0, 0}, {5, -1, 0}, {6, 0, 0}, {7, 1, 0}, {6, 5, 0}, {6, 6, 0}};
  const int on[7] = {1, 0, 0, 1, 0, 0, 1};
  ASSERT_EQ(c->count, 7);
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(c->points[i].x, want[i][0]) << i;
    EXPECT_EQ(c->points[i].y, want[i][1]) << i;
    EXPECT_EQ(c->points[i].onCurve, on[i]) << i;
    EXPECT_EQ(c->points[i].selected, on[i]) << i;
  }
  EXPECT_EQ(c->boundsMin.y, -1.0f);
  EXPECT_EQ(c->boundsMax.x, 7.0f);
  curve3dFree(c);
  c = curve3dFromPoly3d(poly, 1, 1);
  EXPECT_EQ(c->count, 9);
  EXPECT_EQ(c->closed, 1);
  curve3dFree(c);
  c = curve3dFromPoly3d(poly, 0, 0);
  EXPECT_EQ(c->count, 3);
  curve3dFree(c);
  poly3dFree(poly);
  EXPECT_EQ(curve3dFromPoly3d(NULL, 0, 1), nullptr);
}

TEST_F(Curve3dTest, FlatteningMatchesTheClosedForm)
{
  curve3dDef *tri = curve3dOf({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, 1);
  for (int steps : {1, 4, 24}) {
    poly3dDef *p = curve3dToPoly3d(tri, steps);
    ASSERT_EQ(p->count, 3);
    EXPECT_EQ(p->points[2].y, 1.0f);
    poly3dFree(p);
  }
  curve3dFree(tri);
  curve3dDef *c = curve3dOf({{0, 0, 0, 1}, {1, 3, 1, 0}, {4, 3, -2, 0}, {5, 0, 2, 1}}, 0);
  poly3dDef *p = curve3dToPoly3d(c, 4);
  ASSERT_EQ(p->count, 5);
  EXPECT_EQ(p->points[4].x, 5.0f);
  poly3dFree(p);
  for (int steps : {4, 32, 64}) {
    p = curve3dToPoly3d(c, steps);
    for (int k = 0; k < steps; k++) {
      vec3dDef b = bezier(c->points, (float)k / steps);
      EXPECT_NEAR(p->points[k].x, b.x, 1e-5) << steps << " " << k;
      EXPECT_NEAR(p->points[k].y, b.y, 1e-5) << steps << " " << k;
      EXPECT_NEAR(p->points[k].z, b.z, 1e-5) << steps << " " << k;
    }
    poly3dFree(p);
  }
  curve3dDef *empty = curve3dNew(0);
  EXPECT_EQ(curve3dToPoly3d(empty, 4), nullptr);
  curve3dFree(empty);
  curve3dFree(c);
}

TEST_F(Curve3dTest, InsertingSplitsSpansOnTheOldCurve)
{
  curve3dDef *line = curve3dOf({{0, 0, 0, 1}, {2, 4, 6, 1}}, 0);
  EXPECT_EQ(curve3dInsertPoint(line, 0, 0.5f), 1);
  EXPECT_EQ(line->points[1].y, 2.0f);
  EXPECT_EQ(line->points[1].continuity, CURVE_CORNER);
  EXPECT_EQ(curve3dInsertPoint(line, 9, 0.5f), -1);
  curve3dFree(line);

  // A span in the tilted plane x + y + z = 3.
  curve3dDef *c = curve3dOf({{3, 0, 0, 1}, {0, 3, 0, 0}, {0, 0, 3, 0}, {1, 1, 1, 1}}, 0);
  curve3dPointDef old[4];
  memcpy(old, c->points, sizeof old);
  for (float t : {0.5f, 0.25f}) {
    curve3dDef *d = curve3dCopy(c);
    ASSERT_EQ(curve3dInsertPoint(d, 0, t), 3);
    ASSERT_EQ(d->count, 7);
    EXPECT_EQ(d->points[3].continuity, CURVE_SMOOTH);
    EXPECT_EQ(d->points[3].onCurve, 1);
    for (int i = 1; i <= 5; i++)
      EXPECT_NEAR(d->points[i].x + d->points[i].y + d->points[i].z, 3.0f, 1e-5) << i;
    // Both halves trace the old curve.
    for (float s = 0; s <= 1.0f; s += 0.125f) {
      vec3dDef left = bezier(d->points, s), right = bezier(d->points + 3, s);
      vec3dDef l0 = bezier(old, s * t), r0 = bezier(old, t + s * (1 - t));
      EXPECT_NEAR(left.x, l0.x, 1e-5);
      EXPECT_NEAR(left.z, l0.z, 1e-5);
      EXPECT_NEAR(right.y, r0.y, 1e-5);
      EXPECT_NEAR(right.z, r0.z, 1e-5);
    }
    curve3dFree(d);
  }
  // A cubic span whose fourth point is a handle is refused with 0.
  curve3dDef *bad = curve3dOf({{0, 0, 0, 1}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}}, 0);
  EXPECT_EQ(curve3dInsertPoint(bad, 0, 0.5f), 0);
  EXPECT_EQ(bad->count, 4);
  EXPECT_EQ(curve3dInsertPoint(bad, 1, 0.5f), -1);  // a handle
  curve3dFree(bad);
  curve3dFree(c);
}

TEST_F(Curve3dTest, AddingNearAPickedPoint)
{
  curve3dDef *c = curve3dOf({{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 10, 0, 1}}, 0);
  int index = 0;
  float t = curve3dAddPointNear(c, 10.5f, 4.0f, 0.0f, &index);
  EXPECT_FLOAT_EQ(t, 1.4f);
  EXPECT_EQ(index, 2);
  EXPECT_FLOAT_EQ(c->points[2].y, 4.0f);
  curve3dFree(c);
  // Coincident points give segments of zero length: no NaN parameter.
  c = curve3dOf({{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, 1);
  t = curve3dAddPointNear(c, 0, 0, 0, &index);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(index, 1);
  curve3dFree(c);
  curve3dDef *empty = curve3dNew(0);
  EXPECT_EQ(curve3dAddPointNear(empty, 0, 0, 0, &index), -1.0f);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(curve3dAddPointNear(NULL, 0, 0, 0, &index), -1.0f);
  curve3dFree(empty);
}

// Labels (x) of the points left after deleting the point at index 3 of the
// closed curve A, prev2, prev, X, next, next2, B whose four neighbours'
// on-curve flags come from the key.
std::vector<int> afterDelete(int key)
{
  curve3dDef *c = curve3dOf({{0, 0, 0, 1},
                         {1, 0, 0, key & 1},
                         {2, 0, 0, (key >> 1) & 1},
                         {3, 0, 0, 1},
                         {4, 0, 0, (key >> 2) & 1},
                         {5, 0, 0, (key >> 3) & 1},
                         {6, 0, 0, 1}},
                        1);
  curve3dDeletePoint(c, 3);
  std::vector<int> labels;
  for (int i = 0; i < c->count; i++)
    labels.push_back((int)c->points[i].x);
  curve3dFree(c);
  return labels;
}

TEST_F(Curve3dTest, DeletionKeyTable)
{
  struct {
    int key;  // next2 next prev prev2
    int before, after;
  } rows[] = {{0b0000, 1, 1}, {0b0001, 0, 1}, {0b0010, 0, 2}, {0b0011, 0, 2}, {0b0100, 2, 0}, {0b1100, 2, 0},
              {0b0101, 1, 0}, {0b1101, 1, 0}, {0b1000, 1, 0}, {0b1010, 0, 1}, {0b1011, 0, 1}, {0b1001, 0, 0},
              {0b0110, 0, 0}, {0b0111, 0, 0}, {0b1110, 0, 0}, {0b1111, 0, 0}};
  for (auto &r : rows) {
    std::vector<int> want;
    for (int i = 0; i < 7; i++)
      if (i < 3 - r.before || i > 3 + r.after)
        want.push_back(i);
    EXPECT_EQ(afterDelete(r.key), want) << "key " << r.key;
  }
}

TEST_F(Curve3dTest, DeletionAtTheEndsAndRefusals)
{
  // Middle of on, 2 handles, on, 2 handles, on: the first span's first
  // handle and the second span's second handle stay.
  curve3dDef *c = curve3dOf({{0, 0, 0, 1}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 1}, {4, 0, 0, 0}, {5, 0, 0, 0}, {6, 0, 0, 1}}, 0);
  curve3dDeletePoint(c, 3);
  ASSERT_EQ(c->count, 4);
  const float left[4] = {0, 1, 5, 6};
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(c->points[i].x, left[i]);
  // Two on-curve points left: nothing happens, whatever the handles.
  curve3dDeletePoint(c, 0);
  curve3dDeletePoint(c, 3);
  EXPECT_EQ(c->count, 4);
  curve3dFree(c);
  // Open curve ends: the first point goes with its handles, the last too.
  c = curve3dOf({{0, 0, 0, 1}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 1}, {4, 0, 0, 1}, {5, 0, 0, 0}, {6, 0, 0, 0}, {7, 0, 0, 1}}, 0);
  curve3dDeletePoint(c, 0);
  EXPECT_EQ(c->count, 5);
  EXPECT_EQ(c->points[0].x, 3.0f);
  curve3dDeletePoint(c, 4);
  EXPECT_EQ(c->count, 2);
  EXPECT_EQ(c->points[1].x, 4.0f);
  curve3dDeletePoint(c, 1);  // a handle-free two-point curve stays
  EXPECT_EQ(c->count, 2);
  curve3dFree(c);
  // Closed curve, point 0: the points turn until an on-curve point leads.
  c = curve3dOf({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}}, 1);
  curve3dDeletePoint(c, 0);
  ASSERT_EQ(c->count, 3);
  EXPECT_EQ(c->points[0].x, 2.0f);
  EXPECT_EQ(c->points[1].x, 3.0f);
  EXPECT_EQ(c->points[2].x, 1.0f);
  curve3dDeletePoint(c, 1);
  curve3dDeletePoint(NULL, 0);
  curve3dFree(c);
}

TEST_F(Curve3dTest, StraightAndSplineSpans)
{
  curve3dDef *c = curve3dOf({{0, 0, 0, 1}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 1}, {4, 0, 0, 1}}, 0);
  EXPECT_EQ(curve3dMakeStraight(c, 0, 4), 0);  // an on-curve point lies between
  EXPECT_EQ(c->count, 5);
  EXPECT_EQ(curve3dMakeStraight(c, 3, 0), 2);
  EXPECT_EQ(c->count, 3);
  // The first span of an open curve takes its outer neighbour before the
  // span from the last point.
  EXPECT_EQ(curve3dMakeSpline(c, 0, 1), 2);
  ASSERT_EQ(c->count, 5);
  EXPECT_EQ(c->points[1].x, -4.0f);  // 2 P0 - P(last)
  EXPECT_EQ(c->points[2].x, 2.0f);   // 2 P1 - P(next)
  EXPECT_EQ(c->points[1].onCurve, 0);
  EXPECT_EQ(curve3dMakeSpline(c, 0, 1), 0);  // a handle now
  EXPECT_EQ(curve3dMakeSpline(c, 0, 4), 0);  // not neighbours
  curve3dFree(c);
  // The closing span of a closed curve: the handles go after the last point,
  // and straightening takes them out again.
  c = curve3dOf({{0, 0, 0, 1}, {4, 0, 0, 1}, {4, 4, 0, 1}}, 1);
  EXPECT_EQ(curve3dMakeSpline(c, 2, 0), 2);
  ASSERT_EQ(c->count, 5);
  EXPECT_EQ(c->points[3].y, 8.0f);
  EXPECT_EQ(curve3dMakeStraight(c, 0, 2), 2);
  EXPECT_EQ(c->count, 3);
  curve3dFree(c);
}

TEST_F(Curve3dTest, SelectionWithHandles)
{
  // Closed: on, h, h, on, h, h.
  curve3dDef *c = curve3dOf({{0, 0, 0, 1}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 1}, {4, 0, 0, 0}, {5, 0, 0, 0}}, 1);
  curve3dSelectWithHandles(c, 2);
  const int closedWant[6] = {0, 0, 1, 1, 1, 0};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(c->points[i].selected, closedWant[i]) << i;
  curve3dDeselectAll(c);
  curve3dSelectWithHandles(c, 0);
  const int cornerWant[6] = {1, 1, 0, 0, 0, 1};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(c->points[i].selected, cornerWant[i]) << i;
  c->closed = 0;
  curve3dDeselectAll(c);
  curve3dSelectWithHandles(c, 2);
  const int openWant[6] = {0, 1, 1, 0, 0, 0};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(c->points[i].selected, openWant[i]) << i;
  curve3dSelectCorners(c);
  EXPECT_EQ(c->points[3].selected, 1);
  EXPECT_EQ(c->points[4].selected, 0);
  curve3dSelectWithHandles(c, 6);  // out of range: nothing
  curve3dFree(c);
}

TEST_F(Curve3dTest, DraggingAHandleKeepsItsAnchorsContinuity)
{
  // Open: on, h, h, on (the anchor), h, h, on; handle 2 goes from (2, 1, 0)
  // to (3, 1, 4), straight above the anchor (3, 1, 0) along z.
  const struct {
    int continuity;
    vec3dDef opposite;
  } cases[] = {
      {CURVE_CORNER, {4, 1, 0}},
      {CURVE_CONTINUOUS, {3, 1, -1}},
      {CURVE_SMOOTH, {3, 1, -4}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.continuity);
    curve3dDef *c = curve3dOf({{0, 0, 0, 1}, {1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 1}, {4, 1, 0, 0}, {5, 1, 0, 0},
                           {6, 0, 0, 1}}, 0);
    c->points[3].continuity = (uint8_t)k.continuity;
    curve3dDragHandle(c, 2, 3, 1, 4);
    EXPECT_EQ(3.0f, c->points[2].x);
    EXPECT_EQ(4.0f, c->points[2].z);
    EXPECT_NEAR(k.opposite.x, c->points[4].x, 1e-6);
    EXPECT_NEAR(k.opposite.y, c->points[4].y, 1e-6);
    EXPECT_NEAR(k.opposite.z, c->points[4].z, 1e-6);
    EXPECT_EQ(3.0f, c->points[3].x) << "the anchor stays";
    curve3dFree(c);
  }
  // Handle 5's anchor is point 6; 5 + 2 wraps to the on-curve point 0, so
  // there is no opposite handle.
  curve3dDef *c = curve3dOf({{0, 0, 0, 1}, {1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 1}, {4, 1, 0, 0}, {5, 1, 0, 0},
                         {6, 0, 0, 1}}, 0);
  c->points[6].continuity = CURVE_SMOOTH;
  curve3dDragHandle(c, 5, 5, 2, 0);
  EXPECT_EQ(0.0f, c->points[0].y) << "an on-curve point is no opposite handle";
  curve3dDragHandle(c, 9, 0, 0, 0);  // out of range: nothing
  curve3dFree(c);
}

TEST_F(Curve3dTest, MovingAPointTakesItsHandlesCyclically)
{
  // Open: 0 on, 1 handle, 2 on, 3 handle (the last, next to 0 cyclically).
  curve3dDef *c = curve3dOf({{0, 0, 0, 1}, {1, 0, 0, 0}, {2, 0, 0, 1}, {3, 0, 0, 0}}, 0);
  curve3dMovePointWithHandles(c, 0, 0, 0, 1);
  const float z[] = {1, 1, 0, 1};
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(z[i], c->points[i].z) << i;
  curve3dMovePointWithHandles(c, 1, 0, 1, 0);  // a handle moves alone
  EXPECT_EQ(1.0f, c->points[1].y);
  EXPECT_EQ(0.0f, c->points[0].y);
  curve3dFree(c);
  // Two points: the one neighbour is moved once.
  c = curve3dOf({{0, 0, 0, 1}, {1, 0, 0, 0}}, 0);
  curve3dMovePointWithHandles(c, 0, 1, 0, 0);
  EXPECT_EQ(2.0f, c->points[1].x);
  curve3dMovePointWithHandles(c, -1, 1, 0, 0);  // out of range: nothing
  EXPECT_EQ(1.0f, c->points[0].x);
  curve3dFree(c);
}

TEST_F(Curve3dTest, TransformsComposeIntoTheMatrix)
{
  curve3dDef *c = curve3dOf({{1, 0, 0, 1}, {2, 0, 0, 1}}, 0);
  curve3dMove(c, 1, 2, 3);
  curve3dScale(c, 2, 2, 2);
  EXPECT_EQ(c->points[0].x, 4.0f);
  EXPECT_EQ(c->boundsMax.z, 6.0f);
  EXPECT_EQ(c->matrix.m[3], 2.0f);   // translation scaled after it
  vec3dDef z = {0, 0, 1};
  // A turn of -90 is a turn of 270.
  curve3dDef *d = curve3dCopy(c);
  curve3dRotate(c, -90, &z);
  curve3dRotate(d, 270, &z);
  EXPECT_EQ(c->points[1].x, d->points[1].x);
  EXPECT_EQ(c->points[1].y, d->points[1].y);
  EXPECT_NEAR(c->points[1].y, -6.0f, 1e-5);
  vec3dDef mid;
  curve3dCenter(c, &mid);
  EXPECT_NEAR(mid.y, -5.0f, 1e-5);
  curve3dReverse(d);
  curve3dFree(c);
  curve3dFree(d);
  curve3dCenter(NULL, &mid);
  EXPECT_EQ(mid.x, 0.0f);
  curve3dDef *seg = curve3dNewSegment(4);
  EXPECT_EQ(seg->points[0].z, -2.0f);
  EXPECT_EQ(seg->boundsMax.z, 2.0f);
  curve3dFree(seg);
}

TEST_F(Curve3dTest, ChunksRoundTripByteForByte)
{
  curve3dDef *c = curve3dOf({{0, 1, 2, 1}, {3, 4, 5, 0}, {6, 7, 8, 0}, {9, 10, 11, 1}}, 1);
  c->points[1].selected = 1;
  c->points[3].continuity = 2;
  c->points[2].spare = 7;
  c->spare[1] = 9;
  c->spareWord2 = -5;
  std::string bytes = geomkitWritten([&](FILE *f) { return curve3dChunkWrite(f, c); });
  ASSERT_EQ((int)bytes.size(), 12 + 28 + 16 * 4);
  curve3dDef *r = curve3dNew(3);
  ASSERT_TRUE(geomkitRead(bytes, [&](FILE *f, chunkHeaderDef *h) { return curve3dChunkRead(f, h, r) != NULL; }));
  EXPECT_EQ(geomkitWritten([&](FILE *f) { return curve3dChunkWrite(f, r); }), bytes);
  EXPECT_EQ(r->boundsMax.z, 11.0f);
  EXPECT_EQ(r->matrix.m[0], 1.0f);
  // Another sub-chunk before the points is stepped over.
  std::string payload = geomkitPayload(bytes);
  std::string odd = geomkitChunk("curve3d ", payload.substr(0, 12) + geomkitChunk("whatever", "abc") + payload.substr(12));
  ASSERT_TRUE(geomkitRead(odd, [&](FILE *f, chunkHeaderDef *h) { return curve3dChunkRead(f, h, r) != NULL; }));
  EXPECT_EQ(r->count, 4);
  // A point count past its sub-chunk: refused, the record left empty.
  std::string bad = bytes;
  bad[12 + 12 + 12 + 3] = 5;
  EXPECT_FALSE(geomkitRead(bad, [&](FILE *f, chunkHeaderDef *h) { return curve3dChunkRead(f, h, r) != NULL; }));
  EXPECT_EQ(r->count, 0);
  EXPECT_EQ(r->points, nullptr);

  poly3dDef *p = curve3dToPoly3d(c, 3);
  std::string pb = geomkitWritten([&](FILE *f) { return poly3dChunkWrite(f, p); });
  ASSERT_EQ((int)pb.size(), 12 + poly3dChunkSize(p));
  poly3dDef *q = poly3dNew(0);
  ASSERT_TRUE(geomkitRead(pb, [&](FILE *f, chunkHeaderDef *h) { return poly3dChunkRead(f, h, q); }));
  EXPECT_EQ(geomkitWritten([&](FILE *f) { return poly3dChunkWrite(f, q); }), pb);
  mat3dDef shift;
  mat3dIdentity(&shift);
  shift.m[7] = 10;
  poly3dTransform(q, &shift);
  EXPECT_EQ(q->points[0].y, 11.0f);
  poly3dFree(p);
  poly3dFree(q);
  curve3dFree(r);
  curve3dFree(c);
}

}  // namespace
