// 2D curves: primitives, flattening with quadratic spans, insertion and
// elevation keeping the shape, the parallel curve, turns by any angle and the
// chunks.
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "curve2d.h"
#include "geomkit.h"

namespace {

// Exercises the 2D curve library through its public calls. Each test builds a curve, from a
// primitive constructor or from the literal points given to the helper below, applies one or more
// operations, then checks the stored points, the bounds or the flattened polyline. Shape-keeping
// operations are judged by flattening before and after and comparing the two. Curves and polylines
// are heap records that each test frees itself, so an early ASSERT exit leaves them allocated.
class Curve2dTest : public GeomTest {};

// Each inner list must hold three floats, x, y and the on-curve flag (1 on the curve, 0 for a
// handle), because they are read by position without a length check.
curve2dDef *curve(std::initializer_list<std::initializer_list<float>> pts, int closed)
{
  curve2dDef *c = curve2dNew((int)pts.size());
  int i = 0;
  for (auto &p : pts) {
    c->points[i].x = p.begin()[0];
    c->points[i].y = p.begin()[1];
    c->points[i].onCurve = (uint8_t)p.begin()[2];
    i++;
  }
  c->closed = (uint8_t)closed;
  // The points were written directly into the record, so the bounds have to be brought up to date
  // before a test reads them.
  curve2dUpdateBounds(c);
  return c;
}

// Largest distance from the points of a to the polyline b (closed).
float hausdorff(const poly2dDef *a, const poly2dDef *b)
{
  // The measure is one-sided: a stretch of b far from all points of a goes unnoticed.
  float worst = 0;
  for (int i = 0; i < a->count; i++) {
    float best = 1e30f;
    for (int k = 0; k < b->count; k++) {
      const float p[2] = {a->points[i].x, a->points[i].y};
      const float s[2] = {b->points[k].x, b->points[k].y};
      // The modulo joins the last point back to point 0, which closes b.
      const float e[2] = {b->points[(k + 1) % b->count].x, b->points[(k + 1) % b->count].y};
      float out[2];
      best = fminf(best, segment2dClosestPoint(out, p, s, e));
    }
    // The distances compared in the inner loop are squared, so the root is taken once per point,
    // here.
    worst = fmaxf(worst, sqrtf(best));
  }
  return worst;
}

TEST_F(Curve2dTest, Primitives)
{
  curve2dDef *r = curve2dNewRect(4, 2);
  EXPECT_EQ(curve2dSignedArea(r), 8.0f);
  EXPECT_EQ(r->minX, -2.0f);
  EXPECT_EQ(r->maxY, 1.0f);
  curve2dReverse(r);
  const float rev[4][2] = {{2, 1}, {2, -1}, {-2, -1}, {-2, 1}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(r->points[i].x, rev[i][0]);
    EXPECT_EQ(r->points[i].y, rev[i][1]);
  }
  EXPECT_EQ(r->clockwise, 1);
  curve2dFree(r);

  curve2dDef *c = curve2dNewCircle(1);
  poly2dDef *p = curve2dToPoly2d(c, 4);
  // Four cubic quarter spans at 4 steps each give 16 points; the closing point is not repeated.
  ASSERT_EQ(p->count, 16);
  for (int i = 0; i < 16; i++) {
    float d = hypotf(p->points[i].x, p->points[i].y);
    // A cubic can only approximate a quarter circle and strays from the radius by a little under
    // 0.0003 between the exact places.
    EXPECT_NEAR(d, 1.0f, 0.0003f) << i;
    if (i % 2 == 0) {
      EXPECT_NEAR(d, 1.0f, 2e-6f) << i;  // on-curve points and span midpoints
    }
  }
  EXPECT_EQ(c->points[3].continuity, CURVE_SMOOTH);
  EXPECT_EQ(c->points[4].selected, 1);
  poly2dFree(p);
  curve2dFree(c);

  // Two sides are too few, and the count is raised to 3.
  curve2dDef *tri = curve2dNewPolygon(1, 2);
  EXPECT_EQ(tri->count, 3);
  curve2dFree(tri);
  curve2dDef *hept = curve2dNewPolygon(2, 7);
  // Multiples of 360/7 cut to whole degrees: 2 * 360/7 is 102.86 and becomes 102.
  const int angles[7] = {0, 51, 102, 154, 205, 257, 308};
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(hept->points[i].x, 2 * cosDeg(angles[i]));
    EXPECT_EQ(hept->points[i].y, 2 * sinDeg(angles[i]));
  }
  curve2dFree(hept);

  curve2dDef *half = curve2dNewHalfCircle(10);
  EXPECT_EQ(half->count, 7);
  EXPECT_EQ(half->closed, 0);
  EXPECT_EQ(half->minX, 0.0f);
  EXPECT_EQ(half->maxY, 10.0f);
  curve2dFree(half);
}

// The signed area summed as the flattening walks is poly2dNormal's over the
// stored flattening, to the bit: straight, quadratic and cubic spans, open
// and closed curves, one point, a far coordinate and a negative zero.
TEST_F(Curve2dTest, SignedAreaIsTheFlatteningsNormal)
{
  // The fixed seed gives the same curves on each run, so a failing t can be reproduced.
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> coord(-100, 100);
  for (int t = 0; t < 2000; t++) {
    int n = 1 + t % 40;
    curve2dDef *c = curve2dNew(n);
    for (int i = 0; i < n; i++)
      c->points[i] = {coord(rng), coord(rng), (uint8_t)(rng() % 3 != 0), 0, 0, 0};
    c->points[0].x = t % 7 == 0 ? 1e30f : c->points[0].x;
    c->points[n - 1].y = t % 11 == 0 ? -0.0f : c->points[n - 1].y;
    c->closed = t % 5 != 0;
    // The step count must agree with the one the area walk uses, or curved spans would not match
    // to the bit.
    poly2dDef *flat = curve2dToPoly2d(c, 4);
    vec3dDef normal;
    poly2dNormal(flat, &normal);
    float area = curve2dSignedArea(c);
    // Comparing bytes tells -0 from 0, which a float comparison would treat as equal.
    EXPECT_EQ(memcmp(&area, &normal.z, sizeof area), 0) << t << ": " << area << " against " << normal.z;
    poly2dFree(flat);
    curve2dFree(c);
  }
  EXPECT_EQ(curve2dSignedArea(nullptr), 0.0f);
}

TEST_F(Curve2dTest, QuadraticSpansFlattenInsertAndElevate)
{
  curve2dDef *q = curve({{0, 0, 1}, {2, 2, 0}, {4, 0, 1}, {2, -3, 0}}, 1);
  poly2dDef *p = curve2dToPoly2d(q, 3);
  ASSERT_EQ(p->count, 6);
  poly2dFree(p);
  // Forward differences against the closed form.
  p = curve2dToPoly2d(q, 64);
  for (int k = 0; k < 64; k++) {
    float t = k / 64.0f, s = 1 - t;
    // With x values 0, 2, 4 this reduces to 4t, and y to 4t(1-t); k = 32 gives (2, 1). Only the
    // first span is checked.
    EXPECT_NEAR(p->points[k].x, s * s * 0 + 2 * t * s * 2 + t * t * 4, 1e-5);
    EXPECT_NEAR(p->points[k].y, 2 * t * s * 2, 1e-5);
  }
  poly2dFree(p);
  poly2dDef *before = curve2dToPoly2d(q, 48);

  curve2dDef *ins = curve2dCopy(q);
  // The span's one handle gives way to handle, new point, handle, so the new point lands at index
  // 2 and the count grows from 4 to 6.
  EXPECT_EQ(curve2dInsertPoint(ins, 0, 0.5f), 2);
  ASSERT_EQ(ins->count, 6);
  EXPECT_EQ(ins->points[2].continuity, CURVE_CONTINUOUS);
  EXPECT_EQ(ins->points[2].x, 2.0f);
  EXPECT_EQ(ins->points[2].y, 1.0f);
  poly2dDef *after = curve2dToPoly2d(ins, 48);
  // The split span is sampled twice as densely, so its extra points fall between the old ones, up
  // to about 0.0004 off the old chords.
  EXPECT_LT(hausdorff(after, before), 1e-3f);
  poly2dFree(after);

  curve2dDef *up = curve2dCopy(q);
  // One handle becomes two without changing the parametrisation, so the flattenings can be
  // compared index by index.
  curve2dElevateSpan(up, 0);
  EXPECT_EQ(up->count, 5);
  after = curve2dToPoly2d(up, 48);
  for (int k = 0; k < 48; k++) {
    EXPECT_NEAR(after->points[k].x, before->points[k].x, 1e-5);
    EXPECT_NEAR(after->points[k].y, before->points[k].y, 1e-5);
  }
  poly2dFree(after);
  curve2dElevateSpan(up, 0);  // cubic now: nothing
  EXPECT_EQ(up->count, 5);
  poly2dFree(before);
  curve2dFree(up);
  curve2dFree(ins);
  curve2dFree(q);
}

TEST_F(Curve2dTest, AddingNearAndParameters)
{
  curve2dDef *c = curve2dNewRect(4, 4);
  EXPECT_EQ(curve2dAddPointNear(c, 0, 2.5f), 1);
  EXPECT_EQ(c->points[1].x, 0.0f);
  EXPECT_EQ(c->points[1].y, 2.0f);
  // A straight span flattens to a single step, so here the polyline parameter equals the curve
  // parameter.
  EXPECT_EQ(curve2dParamFromPoly(c, 24, 2.5f), 2.5f);
  curve2dFree(c);
  c = curve2dNewCircle(1);
  // 30 is 24 steps for the first span plus 6 of the second: point 3 plus 6/24.
  EXPECT_FLOAT_EQ(curve2dParamFromPoly(c, 24, 30.0f), 3.25f);  // second span
  // Nearest to the middle of the first quarter: that span is split there.
  EXPECT_EQ(curve2dAddPointNear(c, 1.5f, 1.5f), 3);
  EXPECT_EQ(c->count, 15);
  EXPECT_NEAR(c->points[3].x, sqrtf(0.5f), 1e-3);
  EXPECT_NEAR(c->points[3].y, sqrtf(0.5f), 1e-3);
  curve2dFree(c);
  EXPECT_EQ(curve2dAddPointNear(NULL, 0, 0), -1);
}

TEST_F(Curve2dTest, ParallelSquareMovesAlongTheDiagonals)
{
  for (float d : {0.5f, -0.25f}) {
    curve2dDef *sq = curve({{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}, 1);
    curve2dParallel(sq, d);
    // A corner travels d in total along its diagonal, so each axis gets d / sqrt(2): 0.5 moves 1
    // to about 1.354.
    float k = d / sqrtf(2.0f);
    EXPECT_NEAR(sq->points[0].x, 1 + k, 1e-6);
    EXPECT_NEAR(sq->points[0].y, 1 + k, 1e-6);
    EXPECT_NEAR(sq->points[2].x, -1 - k, 1e-6);
    EXPECT_NEAR(sq->points[3].y, -1 - k, 1e-6);
    EXPECT_EQ(sq->maxX, 1.0f);  // box kept
    curve2dFree(sq);
  }
  // A quadratic handle moves along the mean of its neighbours' directions.
  curve2dDef *q = curve({{0, 0, 1}, {1, 1, 0}, {2, 0, 1}}, 0);
  curve2dParallel(q, 1);
  EXPECT_NEAR(q->points[1].x, 1.0f, 1e-6);
  // The two edge normals, (0.707, -0.707) and (-0.707, -0.707), average to (0, -0.707). That mean
  // is not stretched to unit length, so y ends near 0.293.
  EXPECT_NEAR(q->points[1].y, 1.0f - sqrtf(0.5f), 1e-6);
  curve2dFree(q);
}

TEST_F(Curve2dTest, TransformsAndAnyAngle)
{
  curve2dDef *a = curve2dNewRect(2, 4), *b = curve2dCopy(a);
  curve2dRotate(a, -90);
  curve2dRotate(b, 270);
  for (int i = 0; i < 4; i++) {
    // Exact equality holds only if -90 and 270 are brought to the same angle before the sine and
    // cosine are taken.
    EXPECT_EQ(a->points[i].x, b->points[i].x);
    EXPECT_EQ(a->points[i].y, b->points[i].y);
  }
  EXPECT_NEAR(a->maxX, 2.0f, 1e-6);
  curve2dRotate(a, 450);
  curve2dRotate(b, 90);
  EXPECT_EQ(a->points[0].x, b->points[0].x);
  curve2dTranslate(a, 1, 0);
  curve2dResize(a, 2, 1);
  float c[2];
  curve2dCenter(a, c);
  // Resizing works about the origin, so the centre moved to x = 1 is doubled as well.
  EXPECT_NEAR(c[0], 2.0f, 1e-6);
  // The matrix carries the original points to the present ones.
  curve2dDef *orig = curve2dNewRect(2, 4);
  for (int i = 0; i < 4; i++) {
    float p[2] = {orig->points[i].x, orig->points[i].y};
    vec2dTransform(p, &a->matrix);
    EXPECT_NEAR(p[0], a->points[i].x, 1e-5);
    EXPECT_NEAR(p[1], a->points[i].y, 1e-5);
  }
  curve2dFree(orig);
  curve2dFree(a);
  curve2dFree(b);
}

TEST_F(Curve2dTest, ChunksRoundTripByteForByte)
{
  curve2dDef *c = curve2dNewCircle(3);
  c->primitive = CURVE2D_CIRCLE;
  c->param1 = 3;
  // A matrix other than the identity is needed for the later checks to tell a stored matrix from a
  // default one.
  curve2dTranslate(c, 1, 2);
  c->points[5].spare = 4;
  std::string bytes = geomkitWritten([&](FILE *f) { return curve2dChunkWrite(f, c); });
  ASSERT_EQ((int)bytes.size(), 12 + 64 + 12 * 12);
  curve2dDef *r = curve2dNew(0);
  ASSERT_TRUE(geomkitRead(bytes, [&](FILE *f, chunkHeaderDef *h) { return curve2dChunkRead(f, h, r) != NULL; }));
  EXPECT_EQ(geomkitWritten([&](FILE *f) { return curve2dChunkWrite(f, r); }), bytes);
  EXPECT_EQ(r->minX, c->minX);
  EXPECT_EQ(r->matrix.tx, 1.0f);
  // Without "matrix23" the matrix is the identity.
  std::string payload = geomkitPayload(bytes);
  // The matrix sub-chunk is the last 36 bytes of the payload. The record read into still holds tx
  // = 1, so the checks also prove that reading resets it.
  std::string noMatrix = geomkitChunk("curve2d ", payload.substr(0, payload.size() - 36));
  ASSERT_TRUE(geomkitRead(noMatrix, [&](FILE *f, chunkHeaderDef *h) { return curve2dChunkRead(f, h, r) != NULL; }));
  EXPECT_EQ(r->matrix.tx, 0.0f);
  EXPECT_EQ(r->matrix.a, 1.0f);
  EXPECT_EQ(r->count, 12);
  // A truncated point list is refused, leaving the record empty.
  std::string bad = geomkitChunk("curve2d ", payload.substr(0, 12) + geomkitChunk("curv2dpt", payload.substr(24, 40)));
  EXPECT_FALSE(geomkitRead(bad, [&](FILE *f, chunkHeaderDef *h) { return curve2dChunkRead(f, h, r) != NULL; }));
  EXPECT_EQ(r->count, 0);
  curve2dFree(r);
  curve2dFree(c);
}

}  // namespace
