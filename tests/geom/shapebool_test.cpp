// 2D shape booleans: a table of operand pairs checked by curve counts, holes,
// areas from independent formulas and point samples; segment crossings;
// crossing insertion; nodes where three curves meet; degenerate input; and
// an oracle run against Clipper on random pairs.
#include <math.h>

#include <chrono>
#include <functional>
#include <random>
#include <vector>

#include "geomkit.h"
#include "shapebool.h"
#include "testkit.h"

#ifdef ZV_HAVE_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

class ShapeBoolTest : public GeomTest {
 protected:
  void TearDown() override { boolReset(); }
};

// ---- Building shapes --------------------------------------------------------------

curve2dDef *rectAt(float w, float h, float cx, float cy)
{
  curve2dDef *c = curve2dNewRect(w, h);
  curve2dTranslate(c, cx, cy);
  return c;
}

curve2dDef *circleAt(float r, float cx, float cy)
{
  curve2dDef *c = curve2dNewCircle(r);
  curve2dTranslate(c, cx, cy);
  return c;
}

curve2dDef *polyCurve(const std::vector<float> &xy, int smooth = 0)
{
  poly2dDef *p = poly2dNew((int)xy.size() / 2);
  for (int i = 0; i < p->count; i++) {
    p->points[i].x = xy[2 * i];
    p->points[i].y = xy[2 * i + 1];
  }
  curve2dDef *c = curve2dFromPoly2d(p, 1, smooth);
  poly2dFree(p);
  return c;
}

shape2dDef *shapeOf(std::initializer_list<curve2dDef *> curves)
{
  shape2dDef *s = shape2dNew();
  for (curve2dDef *c : curves)
    shape2dAddCurve(s, c);
  shape2dUpdateBounds(s);
  return s;
}

// ---- Independent measures ---------------------------------------------------------

std::vector<std::vector<float>> flatten(const shape2dDef *s, int steps = BOOL_STEPS)
{
  std::vector<std::vector<float>> out;
  for (int i = 0; s && i < s->count; i++) {
    poly2dDef *p = curve2dToPoly2d(s->curves[i], steps);
    std::vector<float> xy;
    for (int k = 0; p && k < p->count; k++) {
      xy.push_back(p->points[k].x);
      xy.push_back(p->points[k].y);
    }
    poly2dFree(p);
    out.push_back(xy);
  }
  return out;
}

double ringArea(const std::vector<float> &xy)
{
  double a = 0;
  size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; i++) {
    size_t j = (i + 1) % n;
    a += (double)xy[2 * i] * xy[2 * j + 1] - (double)xy[2 * j] * xy[2 * i + 1];
  }
  return a / 2;
}

// Sum of the curves' signed areas: the covered area when outlines run
// counter-clockwise and holes clockwise.
double netArea(const shape2dDef *s, int steps = BOOL_STEPS)
{
  double a = 0;
  for (const auto &xy : flatten(s, steps))
    a += ringArea(xy);
  return a;
}

int holeCount(const shape2dDef *s)
{
  int n = 0;
  for (const auto &xy : flatten(s))
    n += ringArea(xy) < 0;
  return n;
}

// Even-odd inside test written out here, apart from the module's own.
bool parityInside(const std::vector<std::vector<float>> &rings, double x, double y)
{
  bool in = false;
  for (const auto &xy : rings) {
    size_t n = xy.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
        in = !in;
    }
  }
  return in;
}

double segDist(double px, double py, double ax, double ay, double bx, double by)
{
  double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  double ex = ax + t * dx - px, ey = ay + t * dy - py;
  return sqrt(ex * ex + ey * ey);
}

bool nearOutline(const std::vector<std::vector<float>> &rings, double x, double y, double eps)
{
  for (const auto &xy : rings) {
    size_t n = xy.size() / 2;
    for (size_t i = 0; i < n; i++) {
      size_t j = (i + 1) % n;
      if (segDist(x, y, xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]) < eps)
        return true;
    }
  }
  return false;
}

bool expectedInside(int op, bool a, bool b)
{
  switch (op) {
  case 0:
    return a || b;
  case 1:
    return a && b;
  case 2:
    return a && !b;
  case 3:
    return b && !a;
  default:
    return a != b;
  }
}

// Result i of a set (0 union, 1 intersection, 2 a - b, 3 b - a, 4 pieces)
// against the operands at sample points away from every outline; the number
// of points that disagree.
int sampleMismatches(const shape2dDef *a, const shape2dDef *b, const shape2dDef *r, int i, int samples,
                     std::mt19937 &rng)
{
  auto ra = flatten(a), rb = flatten(b), rr = flatten(r);
  float minX = fminf(a->minX, b->minX), maxX = fmaxf(a->maxX, b->maxX);
  float minY = fminf(a->minY, b->minY), maxY = fmaxf(a->maxY, b->maxY);
  double eps = 1e-3 * fmax(maxX - minX, maxY - minY);
  std::uniform_real_distribution<double> ux(minX - 0.1, maxX + 0.1), uy(minY - 0.1, maxY + 0.1);
  int bad = 0;
  for (int k = 0; k < samples; k++) {
    double x = ux(rng), y = uy(rng);
    if (nearOutline(ra, x, y, eps) || nearOutline(rb, x, y, eps))
      continue;
    bool want = expectedInside(i, parityInside(ra, x, y), parityInside(rb, x, y));
    const float p[2] = {(float)x, (float)y};
    bad += (shape2dContainsPoint(r, p) != 0) != want;
    // The orientation rule: the result's own parity and its curves' winding agree.
    bad += parityInside(rr, x, y) != want;
  }
  return bad;
}

// Every result's area: union A + B - I, intersection I, A - I, B - I, pieces
// A + B - 2 I.
double expectedArea(int i, double a, double b, double inter)
{
  const double k[5][3] = {{1, 1, -1}, {0, 0, 1}, {1, 0, -1}, {0, 1, -1}, {1, 1, -2}};
  return k[i][0] * a + k[i][1] * b + k[i][2] * inter;
}

// Lens of two circles of radius r whose centres lie d apart.
double lensArea(double r, double d) { return 2 * r * r * acos(d / (2 * r)) - d / 2 * sqrt(4 * r * r - d * d); }

// ---- The table -----------------------------------------------------------------------

struct boolCaseDef {
  const char *name;
  std::function<shape2dDef *()> a, b;
  double a_area, b_area, inter;  // exact areas of the operands and their intersection
  double tolerance;              // absolute, for the flattened curves
  int curves[5];                 // curves of each result, -1 unchecked
  int holes[5];                  // clockwise curves of each result, -1 unchecked
};

const double PI = 3.14159265358979;

TEST_F(ShapeBoolTest, TableOfOperandPairs)
{
  auto ring = [] { return shapeOf({rectAt(4, 4, 0, 0), rectAt(2, 2, 0, 0)}); };
  const boolCaseDef cases[] = {
      {"overlapping circles", [] { return shapeOf({circleAt(1, 0, 0)}); }, [] { return shapeOf({circleAt(1, 1, 0)}); },
       PI, PI, lensArea(1, 1), 0.01, {1, 1, 1, 1, -1}, {0, 0, 0, 0, -1}},
      {"inner inside outer", [] { return shapeOf({rectAt(4, 4, 0, 0)}); }, [] { return shapeOf({rectAt(1, 1, 0, 0)}); },
       16, 1, 1, 1e-4, {1, 1, 2, 0, 2}, {0, 0, 1, 0, 1}},
      {"outer around inner", [] { return shapeOf({rectAt(1, 1, 0, 0)}); }, [] { return shapeOf({rectAt(4, 4, 0, 0)}); },
       1, 16, 1, 1e-4, {1, 1, 0, 2, 2}, {0, 0, 0, 1, 1}},
      {"disjoint", [] { return shapeOf({rectAt(1, 1, 0, 0)}); }, [] { return shapeOf({rectAt(1, 1, 3, 0)}); }, 1, 1, 0,
       1e-4, {2, 0, 1, 1, 2}, {0, 0, 0, 0, 0}},
      {"overlapping squares", [] { return shapeOf({rectAt(2, 2, 1, 1)}); }, [] { return shapeOf({rectAt(2, 2, 2, 2)}); },
       4, 4, 1, 1e-4, {1, 1, 1, 1, 2}, {0, 0, 0, 0, 0}},
      {"square crossed by a bar", [] { return shapeOf({rectAt(4, 4, 0, 0)}); },
       [] { return shapeOf({rectAt(6, 1, 0, 0)}); }, 16, 6, 4, 1e-4, {1, 1, 2, 2, -1}, {0, 0, 0, 0, -1}},
      {"touching edges", [] { return shapeOf({rectAt(1, 1, 0.5f, 0.5f)}); },
       [] { return shapeOf({rectAt(1, 1, 1.5f, 0.5f)}); }, 1, 1, 0, 1e-4, {-1, 0, 1, 1, -1}, {0, 0, 0, 0, -1}},
      {"shared vertex", [] { return shapeOf({rectAt(1, 1, 0.5f, 0.5f)}); },
       [] { return shapeOf({rectAt(1, 1, 1.5f, 1.5f)}); }, 1, 1, 0, 1e-4, {-1, 0, 1, 1, -1}, {0, 0, 0, 0, -1}},
      {"collinear overlapping edges", [] { return shapeOf({rectAt(2, 1, 1, 0.5f)}); },
       [] { return shapeOf({rectAt(2, 1, 2, 0.5f)}); }, 2, 2, 1, 1e-4, {1, 1, 1, 1, -1}, {0, 0, 0, 0, -1}},
      {"equal squares", [] { return shapeOf({rectAt(2, 2, 0, 0)}); }, [] { return shapeOf({rectAt(2, 2, 0, 0)}); }, 4,
       4, 4, 1e-4, {-1, -1, 0, 0, -1}, {-1, -1, -1, -1, -1}},
      {"bar across the ring and its hole", ring, [] { return shapeOf({rectAt(2, 1, 1.5f, 0)}); }, 12, 2, 1, 1e-4,
       {2, 1, 1, 2, -1}, {1, 0, 0, 0, -1}},
      {"square in the ring's hole", ring, [] { return shapeOf({rectAt(1, 1, 0, 0)}); }, 12, 1, 0, 1e-4,
       {3, 0, 2, 1, 3}, {1, 0, 1, 0, 1}},
      {"circle over a square's corner", [] { return shapeOf({rectAt(2, 2, 0, 0)}); },
       [] { return shapeOf({circleAt(1, 1, 1)}); }, 4, PI, PI / 4, 0.01, {1, 1, 1, 1, -1}, {0, 0, 0, 0, -1}},
  };
  std::mt19937 rng(7);
  for (const boolCaseDef &c : cases) {
    SCOPED_TRACE(c.name);
    shape2dDef *a = c.a(), *b = c.b();
    shape2dDef *a0 = shape2dCopy(a), *b0 = shape2dCopy(b);
    shapeSetDef *set = shape2dBooleanAll(a, b);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, BOOL_RESULT_COUNT);
    for (int i = 0; i < BOOL_RESULT_COUNT; i++) {
      SCOPED_TRACE(i);
      const shape2dDef *r = set->shapes[i];
      if (c.curves[i] >= 0) {
        EXPECT_EQ(r->count, c.curves[i]);
      }
      if (c.holes[i] >= 0) {
        EXPECT_EQ(holeCount(r), c.holes[i]);
      }
      EXPECT_NEAR(netArea(r), expectedArea(i, c.a_area, c.b_area, c.inter), c.tolerance);
      EXPECT_EQ(sampleMismatches(a, b, r, i, 400, rng), 0);
      for (int k = 0; k < r->count; k++)
        EXPECT_EQ(r->curves[k]->closed, 1);
      // shape2dBoolean gives the same result alone (b - a with the operands swapped).
      shape2dDef *one = i == 3 ? shape2dBoolean(b, a, 2) : shape2dBoolean(a, b, i == 4 ? 3 : i);
      EXPECT_EQ(one ? one->count : 0, r->count);
      EXPECT_NEAR(one ? netArea(one) : 0.0, netArea(r), 1e-6);
      shape2dFree(one);
    }
    // The operands are untouched.
    EXPECT_EQ(shape2dPointCount(a), shape2dPointCount(a0));
    EXPECT_EQ(shape2dPointCount(b), shape2dPointCount(b0));
    shapeSetFree(set);
    shape2dFree(a);
    shape2dFree(b);
    shape2dFree(a0);
    shape2dFree(b0);
  }
}

// Two overlapping squares, pieces: the part of each outside the other, each
// traced along its own outline; never the union outline with a hole.
TEST_F(ShapeBoolTest, PiecesOfOverlappingSquaresFollowTheirOwnOutlines)
{
  shape2dDef *a = shapeOf({rectAt(2, 2, 1, 1)}), *b = shapeOf({rectAt(2, 2, 2, 2)});
  shape2dDef *r = shape2dBoolean(a, b, BOOL_PIECES);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->count, 2);
  for (int k = 0; k < 2; k++) {
    auto rings = flatten(r);
    EXPECT_NEAR(fabs(ringArea(rings[k])), 3.0, 1e-4);
  }
  // One piece lies in [0, 2] x [0, 2], the other in [1, 3] x [1, 3].
  const curve2dDef *lo = r->curves[0], *hi = r->curves[1];
  if (lo->minX > hi->minX)
    std::swap(lo, hi);
  EXPECT_EQ(lo->minX, 0.0f);
  EXPECT_EQ(lo->maxY, 2.0f);
  EXPECT_EQ(hi->minX, 1.0f);
  EXPECT_EQ(hi->maxY, 3.0f);
  shape2dFree(r);
  shape2dFree(a);
  shape2dFree(b);
}

TEST_F(ShapeBoolTest, SegmentCrossings)
{
  struct {
    const char *name;
    float a0[2], a1[2], b0[2], b1[2];
    int result, count;
    float p1[2], t1, u1;
  } rows[] = {
      {"cross", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, 1, {1, 1}, 0.5f, 0.5f},
      {"touch at an end", {0, 0}, {1, 0}, {1, 0}, {1, 1}, 1, 1, {1, 0}, 1, 0},
      {"end short by 0.0005", {0, 0}, {1, 0}, {1.0005f, -1}, {1.0005f, 1}, 1, 1, {1.0005f, 0}, 1, 0.5f},
      {"both ends short", {0, 0}, {1, 0}, {1.0005f, 0.0005f}, {2, 1}, 1, 1, {1.0f, 0}, 1, 0},
      {"short by 0.002", {0, 0}, {1, 0}, {1.002f, -1}, {1.002f, 1}, 0, 0, {0, 0}, 0, 0},
      {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 0, 0, {0, 0}, 0, 0},
      {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 1, 2, {1, 0}, 0.5f, 0},
      {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, 0, 0, {0, 0}, 0, 0},
      {"equal, reversed", {0, 0}, {2, 0}, {2, 0}, {0, 0}, 1, 4, {2, 0}, 1, 0},
      {"zero length on the other", {1, 0}, {1, 0}, {0, 0}, {2, 0}, 1, 2, {1, 0}, 0, 0.5f},
      {"both zero length", {1, 0}, {1, 0}, {1, 0}, {1, 0}, 0, 0, {0, 0}, 0, 0},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    segmentCrossingDef s;
    EXPECT_EQ(segment2dIntersect(r.a0, r.a1, r.b0, r.b1, &s), r.result);
    EXPECT_EQ(s.count, r.count);
    if (r.count) {
      EXPECT_NEAR(s.p1[0], r.p1[0], 1e-3);
      EXPECT_NEAR(s.p1[1], r.p1[1], 1e-3);
      EXPECT_NEAR(s.t1, r.t1, 1e-4);
      EXPECT_NEAR(s.u1, r.u1, 1e-4);
    }
  }
  // The collinear overlap's second point is a's end on b.
  const float a0[2] = {0, 0}, a1[2] = {2, 0}, b0[2] = {1, 0}, b1[2] = {3, 0};
  segmentCrossingDef s;
  segment2dIntersect(a0, a1, b0, b1, &s);
  EXPECT_EQ(s.p2[0], 2.0f);
  EXPECT_EQ(s.t2, 1.0f);
  EXPECT_EQ(s.u2, 0.5f);
}

float maxRadiusError(const curve2dDef *c, float r)
{
  poly2dDef *p = curve2dToPoly2d(c, BOOL_STEPS);
  float worst = 0;
  for (int i = 0; i < p->count; i++)
    worst = fmaxf(worst, fabsf(hypotf(p->points[i].x, p->points[i].y) - r));
  poly2dFree(p);
  return worst;
}

int anchorNear(const curve2dDef *c, float x, float y, float d2)
{
  for (int i = 0; i < c->count; i++) {
    float dx = c->points[i].x - x, dy = c->points[i].y - y;
    if (c->points[i].onCurve && dx * dx + dy * dy <= d2)
      return 1;
  }
  return 0;
}

TEST_F(ShapeBoolTest, CrossingInsertion)
{
  // The line x + y = 1.3 cuts the circle's first span twice: both crossings
  // become anchors (over two passes) and the circle keeps its shape.
  curve2dDef *circle = curve2dNewCircle(1);
  curve2dDef *tri = polyCurve({3, -1.7f, 3, 3, -1.7f, 3});
  curve2dInsertIntersections(circle, tri);
  EXPECT_EQ(circle->count, 12 + 3 + 3);
  EXPECT_EQ(tri->count, 5);
  float d = sqrtf(6.76f - 5.52f);
  for (float x : {(2.6f - d) / 4, (2.6f + d) / 4}) {
    EXPECT_TRUE(anchorNear(circle, x, 1.3f - x, 1e-4f)) << x;
    EXPECT_TRUE(anchorNear(tri, x, 1.3f - x, 1e-4f)) << x;
  }
  EXPECT_LT(maxRadiusError(circle, 1), 2e-3f);
  // Again: everything is already within reach of an anchor.
  curve2dInsertIntersections(circle, tri);
  EXPECT_EQ(circle->count, 18);
  EXPECT_EQ(tri->count, 5);
  curve2dFree(circle);
  curve2dFree(tri);

  // A crossing 0.02 from a corner (squared 0.0004) adds nothing to that
  // curve; the other curve, far from its own anchors, gets its point.
  curve2dDef *sq = rectAt(2, 2, 1, 1);
  curve2dDef *slant = polyCurve({1.5f, 0.02f, 3, 0.02f, 2.46f, -0.02f});
  curve2dInsertIntersections(sq, slant);
  EXPECT_EQ(sq->count, 4);
  EXPECT_EQ(slant->count, 5);
  EXPECT_TRUE(anchorNear(slant, 2, 0.02f, 1e-8f));
  EXPECT_TRUE(anchorNear(slant, 1.98f, 0, 1e-8f));
  curve2dFree(sq);
  curve2dFree(slant);

  curve2dInsertIntersections(NULL, NULL);
  curve2dDef *empty = curve2dNew(0), *one = rectAt(1, 1, 0, 0);
  curve2dInsertIntersections(empty, one);
  EXPECT_EQ(one->count, 4);
  curve2dFree(empty);
  curve2dFree(one);
}

TEST_F(ShapeBoolTest, InsertOperationWorksInPlace)
{
  // Shapes that do not cross stay byte for byte what they were.
  shape2dDef *a = shapeOf({circleAt(1, 0, 0)}), *b = shapeOf({rectAt(1, 1, 5, 0)});
  shape2dDef *a0 = shape2dCopy(a), *b0 = shape2dCopy(b);
  EXPECT_EQ(shape2dBoolean(a, b, BOOL_INSERT), nullptr);
  ASSERT_EQ(a->curves[0]->count, a0->curves[0]->count);
  EXPECT_EQ(memcmp(a->curves[0]->points, a0->curves[0]->points, 12 * (size_t)a0->curves[0]->count), 0);
  EXPECT_EQ(memcmp(b->curves[0]->points, b0->curves[0]->points, 12 * 4), 0);
  shape2dFree(a);
  shape2dFree(b);
  shape2dFree(a0);
  shape2dFree(b0);

  // Crossing squares: both get the two crossing anchors.
  a = shapeOf({rectAt(2, 2, 1, 1)});
  b = shapeOf({rectAt(2, 2, 2, 2)});
  EXPECT_EQ(shape2dBoolean(a, b, BOOL_INSERT), nullptr);
  EXPECT_EQ(a->curves[0]->count, 6);
  EXPECT_EQ(b->curves[0]->count, 6);
  for (const shape2dDef *s : {a, b}) {
    EXPECT_TRUE(anchorNear(s->curves[0], 2, 1, 1e-10f));
    EXPECT_TRUE(anchorNear(s->curves[0], 1, 2, 1e-10f));
  }
  shape2dFree(a);
  shape2dFree(b);
}

// Three curves at one place (two corner-touching squares of one operand and
// a square of the other): one node holds all three anchors, and no vertex
// belongs to two nodes.
TEST_F(ShapeBoolTest, ThreeCurvesMeetingShareOneNode)
{
  shape2dDef *a = shapeOf({rectAt(1, 1, 0.5f, 0.5f), rectAt(1, 1, 1.5f, 1.5f)});
  shape2dDef *b = shapeOf({rectAt(1, 1, 1.5f, 0.5f)});
  boolGraphDef *g = boolGraphNew(a, b, BOOL_UNION);
  ASSERT_NE(g, nullptr);
  boolNodeListDef *nodes = boolFindNodes(g);
  ASSERT_NE(nodes, nullptr);
  std::vector<int> seen;
  int atCorner = -1;
  for (int id = 0; id < nodes->nextId; id++) {
    const boolNodeDef *node = nodes->nodes[id];
    if (!node)
      continue;
    for (int e = 0; e < node->count; e++) {
      const boolNodeEntryDef &en = node->entries[e];
      boolOperandDef *op = en.tag == 1 ? g->operand1 : g->operand2;
      boolVertexDef *v = op->curves[en.curveIndex]->vertices[en.pointIndex];
      EXPECT_EQ(v->node, id);
      int key = en.tag * 10000 + en.curveIndex * 100 + en.pointIndex;
      EXPECT_EQ(std::count(seen.begin(), seen.end(), key), 0);
      seen.push_back(key);
      if (v->point->x == 1.0f && v->point->y == 1.0f)
        atCorner = id;
    }
  }
  ASSERT_GE(atCorner, 0);
  EXPECT_EQ(nodes->nodes[atCorner]->count, 3);
  boolNodeListFree(nodes);
  boolGraphFree(g);

  // The booleans of that pair cover what they should.
  shapeSetDef *set = shape2dBooleanAll(a, b);
  ASSERT_NE(set, nullptr);
  std::mt19937 rng(3);
  for (int i = 0; i < BOOL_RESULT_COUNT; i++) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(netArea(set->shapes[i]), expectedArea(i, 2, 1, 0), 1e-4);
    EXPECT_EQ(sampleMismatches(a, b, set->shapes[i], i, 300, rng), 0);
  }
  shapeSetFree(set);
  shape2dFree(a);
  shape2dFree(b);
}

// Running out of memory at any allocation of the booleans gives no result
// and leaves nothing behind.
TEST_F(ShapeBoolTest, EachAllocationFailing)
{
  shape2dDef *a = shapeOf({rectAt(2, 2, 1, 1), rectAt(1, 1, 1, 1)}), *b = shapeOf({circleAt(1, 2, 1)});
  testOomCases({{"shape2dBooleanAll", [&] {
                   shapeSetDef *set = shape2dBooleanAll(a, b);
                   int ok = set && set->count == BOOL_RESULT_COUNT && set->shapes[0]->count > 0;
                   shapeSetFree(set);
                   return ok;
                 }},
                {"shape2dBoolean", [&] {
                   shape2dDef *r = shape2dBoolean(a, b, BOOL_DIFFERENCE);
                   int ok = r && r->count > 0;
                   shape2dFree(r);
                   return ok;
                 }}});
  shape2dFree(a);
  shape2dFree(b);
}

TEST_F(ShapeBoolTest, DegenerateInput)
{
  shape2dDef *sq = shapeOf({rectAt(2, 2, 0, 0)}), *empty = shape2dNew();
  EXPECT_EQ(shape2dBoolean(NULL, sq, 0), nullptr);
  EXPECT_EQ(shape2dBoolean(sq, empty, 0), nullptr);
  EXPECT_EQ(shape2dBooleanAll(sq, NULL), nullptr);
  EXPECT_EQ(shape2dBooleanAll(empty, sq), nullptr);
  EXPECT_EQ(shape2dBoolean(sq, sq, 7), nullptr);
  // A shape with itself as both operands is left alone by the insertion.
  EXPECT_EQ(shape2dBoolean(sq, sq, BOOL_INSERT), nullptr);
  EXPECT_EQ(sq->curves[0]->count, 4);

  // Repeated points (zero-length edges) give the result the clean curve gives.
  shape2dDef *dup = shapeOf({polyCurve({-1, -1, 1, -1, 1, -1, 1, 1, -1, 1, -1, 1, -1, -1})});
  shape2dDef *other = shapeOf({rectAt(2, 2, 1, 1)});
  std::mt19937 rng(5);
  shapeSetDef *set = shape2dBooleanAll(dup, other);
  ASSERT_NE(set, nullptr);
  for (int i = 0; i < BOOL_RESULT_COUNT; i++) {
    EXPECT_NEAR(netArea(set->shapes[i]), expectedArea(i, 4, 4, 1), 1e-4) << i;
    EXPECT_EQ(sampleMismatches(dup, other, set->shapes[i], i, 200, rng), 0) << i;
  }
  shapeSetFree(set);

  // A curve of one point, and an open curve, do not upset the trace.
  curve2dDef *dot = curve2dNew(1);
  dot->points[0].onCurve = 1;
  dot->closed = 1;
  shape2dDef *withDot = shapeOf({rectAt(2, 2, 0, 0), dot});
  curve2dDef *open = curve2dNewHalfCircle(1.5f);
  shape2dDef *halfCircle = shapeOf({open});
  set = shape2dBooleanAll(withDot, halfCircle);
  EXPECT_NE(set, nullptr);
  shapeSetFree(set);
  shape2dFree(withDot);
  shape2dFree(halfCircle);
  shape2dFree(dup);
  shape2dFree(other);
  shape2dFree(sq);
  shape2dFree(empty);
}

// ---- The oracle -------------------------------------------------------------------------

// Random operands: star polygons, the same on a half-unit grid (shared
// vertices and collinear edges with other grid shapes), grid rectangles,
// smoothed stars, ellipses, and stars with a star hole.
struct shapeMakerDef {
  std::mt19937 &rng;
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  std::vector<float> star(float cx, float cy, float rmin, float rmax, float snap)
  {
    int n = integer(3, 12);
    std::vector<float> angles;
    for (int i = 0; i < n; i++)
      angles.push_back(uniform(0, 2 * (float)PI));
    std::sort(angles.begin(), angles.end());
    std::vector<float> xy;
    for (float a : angles) {
      float r = uniform(rmin, rmax), x = cx + r * cosf(a), y = cy + r * sinf(a);
      if (snap > 0) {
        x = roundf(x / snap) * snap;
        y = roundf(y / snap) * snap;
      }
      xy.push_back(x);
      xy.push_back(y);
    }
    return xy;
  }

  // 1 when the closed polygon has distinct points, no zero area and no two
  // edges that meet except neighbours at their common end.
  static bool simple(const std::vector<float> &xy)
  {
    size_t n = xy.size() / 2;
    if (n < 3 || fabs(ringArea(xy)) < 1e-3)
      return false;
    for (size_t i = 0; i < n; i++)
      for (size_t j = i + 1; j < n; j++) {
        if (xy[2 * i] == xy[2 * j] && xy[2 * i + 1] == xy[2 * j + 1])
          return false;
        size_t i1 = (i + 1) % n, j1 = (j + 1) % n;
        if (j == i + 1 || j1 == i)
          continue;
        segmentCrossingDef s;
        if (segment2dIntersect(&xy[2 * i], &xy[2 * i1], &xy[2 * j], &xy[2 * j1], &s))
          return false;
      }
    return true;
  }

  // The booleans snap a crossing within 0.0316 (squared 0.001) of an anchor
  // onto it; on operands some 20 units wide that moves areas by far less
  // than the tolerance.
  shape2dDef *make(int kind)
  {
    shape2dDef *s = makeUnit(kind);
    shape2dScale(s, 10, 10);
    return shape2dUpdateBounds(s);
  }

  shape2dDef *makeUnit(int kind)
  {
    float cx = uniform(-1, 1), cy = uniform(-1, 1);
    for (;;) {
      switch (kind) {
      case 0:
      case 1: {
        auto xy = star(cx, cy, 0.5f, 1.5f, kind == 1 ? 0.5f : 0);
        if (simple(xy))
          return shapeOf({polyCurve(xy)});
        break;
      }
      case 2: {
        float x0 = roundf(cx * 2) / 2, y0 = roundf(cy * 2) / 2;
        float w = (float)integer(1, 5) / 2, h = (float)integer(1, 5) / 2;
        return shapeOf({rectAt(w, h, x0 + w / 2, y0 + h / 2)});
      }
      case 3: {
        auto xy = star(cx, cy, 0.8f, 1.3f, 0);
        if (!simple(xy))
          break;
        shape2dDef *s = shapeOf({polyCurve(xy, 1)});
        if (simple(flatten(s)[0]))
          return s;
        shape2dFree(s);
        break;
      }
      case 4: {
        curve2dDef *c = curve2dNewCircle(1);
        curve2dResize(c, uniform(0.3f, 1.5f), uniform(0.3f, 1.5f));
        curve2dRotate(c, integer(0, 89));
        curve2dTranslate(c, cx, cy);
        return shapeOf({c});
      }
      default: {
        // The hole must lie inside: the curves of one shape never cross.
        auto outer = star(cx, cy, 1.0f, 1.6f, 0), inner = star(cx, cy, 0.2f, 0.6f, 0);
        auto both = outer;
        both.insert(both.end(), inner.begin(), inner.end());
        bool inside = true;
        for (size_t i = 0; i < inner.size(); i += 2)
          inside = inside && parityInside({outer}, inner[i], inner[i + 1]) && !nearOutline({outer}, inner[i], inner[i + 1], 0.05);
        if (simple(outer) && simple(inner) && inside)
          return shapeOf({polyCurve(outer), polyCurve(inner)});
        break;
      }
      }
    }
  }
};

#ifdef ZV_HAVE_CLIPPER
const double CLIP_SCALE = 1 << 20;
// Areas are measured on the operands flattened 4 times finer than the
// booleans flatten them: the result's spans are pieces of the operands', so
// at 24 steps each they follow the curve more closely than the operands do,
// and that difference alone reaches 1e-3 of the area on wide spans.
const int ORACLE_STEPS = 4 * BOOL_STEPS;

ClipperLib::Paths clipperPaths(const shape2dDef *s)
{
  ClipperLib::Paths paths;
  for (const auto &xy : flatten(s, ORACLE_STEPS)) {
    ClipperLib::Path p;
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
      p.push_back(ClipperLib::IntPoint((ClipperLib::cInt)llround(xy[i] * CLIP_SCALE),
                                       (ClipperLib::cInt)llround(xy[i + 1] * CLIP_SCALE)));
    paths.push_back(p);
  }
  return paths;
}

// Net area of Clipper's result i (the set's order) for the operands.
double clipperArea(const ClipperLib::Paths &a, const ClipperLib::Paths &b, int i)
{
  static const ClipperLib::ClipType types[5] = {ClipperLib::ctUnion, ClipperLib::ctIntersection,
                                                ClipperLib::ctDifference, ClipperLib::ctDifference,
                                                ClipperLib::ctXor};
  ClipperLib::Clipper c;
  c.AddPaths(i == 3 ? b : a, ClipperLib::ptSubject, true);
  c.AddPaths(i == 3 ? a : b, ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  c.Execute(types[i], out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  double area = 0;
  for (const auto &p : out)
    area += ClipperLib::Area(p);
  return area / (CLIP_SCALE * CLIP_SCALE);
}
#endif

// Random pairs of polygons and curved shapes: every result's area agrees with
// Clipper's on the same flattened polygons within 1e-3 of the larger
// operand's area, and random points fall inside the results exactly where
// they should.
TEST_F(ShapeBoolTest, AgreesWithClipperOnRandomPairs)
{
#ifndef ZV_HAVE_CLIPPER
  GTEST_SKIP() << "Clipper (libpolyclipping-dev) is not installed: the oracle does not run";
#else
  std::mt19937 rng(2024);
  shapeMakerDef maker{rng};
  int failures = 0;
  for (int pair = 0; pair < 300 && failures < 5; pair++) {
    // One pair in three is two grid shapes, which share vertices and edges.
    int ka = pair % 3 == 0 ? 1 + (pair / 3) % 2 : maker.integer(0, 5);
    int kb = pair % 3 == 0 ? 1 + (pair / 7) % 2 : maker.integer(0, 5);
    shape2dDef *a = maker.make(ka), *b = maker.make(kb);
    shapeSetDef *set = shape2dBooleanAll(a, b);
    ASSERT_NE(set, nullptr);
    auto pa = clipperPaths(a), pb = clipperPaths(b);
    double scale = fmax(fabs(netArea(a)), fabs(netArea(b)));
    for (int i = 0; i < BOOL_RESULT_COUNT; i++) {
      double ours = netArea(set->shapes[i], ORACLE_STEPS), theirs = clipperArea(pa, pb, i);
      int bad = sampleMismatches(a, b, set->shapes[i], i, 25, rng);
      if (fabs(ours - theirs) > 1e-3 * scale || bad) {
        ADD_FAILURE() << "pair " << pair << " (kinds " << ka << ", " << kb << ") result " << i << ": area " << ours
                      << ", Clipper " << theirs << ", " << bad << " points wrong";
        failures++;
      }
    }
    shapeSetFree(set);
    shape2dFree(a);
    shape2dFree(b);
  }
#endif
}

// ---- Degenerate pairs ---------------------------------------------------------------

// A circle whose stored points start one or two places further on, so that
// point 0 is a handle and the closing span's handles wrap past the end.
curve2dDef *wrappedCircle(float r, float cx, float cy, int shift)
{
  curve2dDef *c = circleAt(r, cx, cy), *w = curve2dCopy(c);
  for (int i = 0; i < c->count; i++)
    w->points[i] = c->points[(i + shift) % c->count];
  curve2dFree(c);
  return w;
}

// A closed curve's closing span may run over the end of its points to a
// handle at 0: splitting it keeps the outline and every index before it.
TEST_F(ShapeBoolTest, ClosingSpanWithWrappedHandlesSplits)
{
  for (int shift : {1, 2}) {
    SCOPED_TRACE(shift);
    curve2dDef *c = wrappedCircle(1, 0, 0, shift);
    int last = c->count - shift;  // the anchor (1, 0)
    ASSERT_TRUE(c->points[last].onCurve);
    ASSERT_FALSE(c->points[0].onCurve);
    std::vector<curve2dPointDef> before(c->points, c->points + c->count);
    int at = curve2dInsertPoint(c, last, 0.5f);
    ASSERT_EQ(at, last + 3);
    EXPECT_EQ(c->count, 15);
    EXPECT_NEAR(c->points[at].x, sqrtf(0.5f), 1e-3);
    EXPECT_NEAR(c->points[at].y, sqrtf(0.5f), 1e-3);
    EXPECT_LT(maxRadiusError(c, 1), 2e-3f);
    // Only the span's own handles changed.
    EXPECT_EQ(memcmp(&c->points[3 - shift], &before[3 - shift], sizeof before[0] * (last - 2 + shift)), 0);
    curve2dFree(c);
  }
  // A quadratic closing span: Q0, A1, Q2, A3 runs A3 over Q0 to A1.
  curve2dDef *q = polyCurve({1, 1, 0, 1, -1, 0, 1, -1});
  q->points[0].onCurve = q->points[2].onCurve = 0;
  EXPECT_EQ(curve2dInsertPoint(q, 3, 0.5f), 5);
  ASSERT_EQ(q->count, 6);
  EXPECT_EQ(q->points[5].x, 0.75f);
  EXPECT_EQ(q->points[5].y, 0.5f);
  EXPECT_FALSE(q->points[0].onCurve);
  curve2dFree(q);

  // The booleans find the crossing there.
  curve2dDef *c = wrappedCircle(1, 0, 0, 1), *line = polyCurve({0.5f, 0.5f, 2, 0.5f, 2, 2});
  curve2dInsertIntersections(c, line);
  EXPECT_TRUE(anchorNear(c, sqrtf(0.75f), 0.5f, 1e-4f));
  curve2dFree(c);
  curve2dFree(line);
}

struct degenerateCaseDef {
  const char *name;
  std::function<shape2dDef *()> a, b;
  int curves[5];  // curves of each result in the set's order
};

// Outlines that coincide, touch or nearly touch, for all five results: areas
// against Clipper on the same flattened outlines, the curves of each result,
// and a bounded crossing insertion (identical circles once grew without end).
TEST_F(ShapeBoolTest, DegeneratePairs)
{
  auto circle = [](float r, float x, float y) { return [=] { return shapeOf({circleAt(r, x, y)}); }; };
  auto big = circle(10, 0, 0);
  const degenerateCaseDef cases[] = {
      {"identical circles, radius 0.5", circle(0.5f, 0, 0), circle(0.5f, 0, 0), {1, 1, 0, 0, 0}},
      {"identical circles, radius 2", circle(2, 0, 0), circle(2, 0, 0), {1, 1, 0, 0, 0}},
      {"identical circles, radius 10", big, big, {1, 1, 0, 0, 0}},
      {"identical squares", [] { return shapeOf({rectAt(2, 2, 0, 0)}); }, [] { return shapeOf({rectAt(2, 2, 0, 0)}); },
       {1, 1, 0, 0, 0}},
      {"touching from inside at (10, 0)", big, circle(5, 5, 0), {1, 1, 2, 0, 2}},
      {"touching from inside at (0, 10)", big, circle(5, 0, 5), {1, 1, 2, 0, 2}},
      {"touching from outside", big, circle(5, 15, 0), {2, 0, 1, 1, 2}},
      {"a shared edge", [] { return shapeOf({rectAt(2, 2, 1, 1)}); }, [] { return shapeOf({rectAt(1, 1, 2.5f, 1)}); },
       {1, 0, 1, 1, -1}},
      {"gap 0.1", big, circle(5, 4.9f, 0), {1, 1, 2, 0, 2}},
      {"gap 0.01", big, circle(5, 4.99f, 0), {1, 1, 2, 0, 2}},
      {"gap 0.001", big, circle(5, 4.999f, 0), {1, 1, 2, 0, 2}},
      // The crossing (0.98, 1) lies 0.02 from a's corner: a place of its own
      // on shapes this small.
      {"crossing near a corner of unit squares", [] { return shapeOf({rectAt(1, 1, 0.5f, 0.5f)}); },
       [] { return shapeOf({rectAt(1, 1, 1.48f, 1)}); }, {1, 1, 1, 1, 2}},
      {"crossing on the closing span", [] { return shapeOf({wrappedCircle(1, 0, 0, 1)}); },
       [] { return shapeOf({rectAt(1, 1, 0.9f, 0.9f)}); }, {1, 1, 1, 1, 2}},
  };
  double slowest = 0;
  std::mt19937 rng(11);
  for (const degenerateCaseDef &c : cases) {
    SCOPED_TRACE(c.name);
    shape2dDef *a = c.a(), *b = c.b();
    // The crossing insertion adds a few points, never a flood of them.
    shape2dDef *ia = shape2dCopy(a), *ib = shape2dCopy(b);
    shape2dInsertIntersections(ia, ib);
    EXPECT_LE(shape2dPointCount(ia), shape2dPointCount(a) + 12);
    EXPECT_LE(shape2dPointCount(ib), shape2dPointCount(b) + 12);
    shape2dFree(ia);
    shape2dFree(ib);

    auto started = std::chrono::steady_clock::now();
    shapeSetDef *set = shape2dBooleanAll(a, b);
    slowest = fmax(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    ASSERT_NE(set, nullptr);
#ifdef ZV_HAVE_CLIPPER
    auto pa = clipperPaths(a), pb = clipperPaths(b);
    double floor = 1e-4 * fmax(fabs(netArea(a)), fabs(netArea(b)));
#endif
    for (int i = 0; i < BOOL_RESULT_COUNT; i++) {
      SCOPED_TRACE(i);
      const shape2dDef *r = set->shapes[i];
      if (c.curves[i] >= 0) {
        EXPECT_EQ(r->count, c.curves[i]);
      }
      EXPECT_EQ(sampleMismatches(a, b, r, i, 200, rng), 0);
#ifdef ZV_HAVE_CLIPPER
      double ours = netArea(r, ORACLE_STEPS), theirs = clipperArea(pa, pb, i);
      EXPECT_NEAR(ours, theirs, 0.01 * fabs(theirs) + floor);
#endif
    }
    shapeSetFree(set);
    shape2dFree(a);
    shape2dFree(b);
  }
  RecordProperty("slowest_boolean_ms", (int)ceil(slowest));
#ifndef ZV_HAVE_CLIPPER
  GTEST_SKIP() << "Clipper (libpolyclipping-dev) is not installed: areas were not compared";
#endif
}

// Curve k of s has the very points of curve k of p, for each curve of s.
void expectSamePoints(const shape2dDef *s, const shape2dDef *p, int pair)
{
  for (int k = 0; k < s->count; k++) {
    ASSERT_EQ(s->curves[k]->count, p->curves[k]->count) << pair;
    EXPECT_EQ(memcmp(s->curves[k]->points, p->curves[k]->points, 12 * (size_t)s->curves[k]->count), 0) << pair;
  }
}

// The sorted segment pair search inserts exactly what trying every pair does.
TEST_F(ShapeBoolTest, SortedCrossingSearchAgreesWithThePlainOne)
{
  std::mt19937 rng(99);
  shapeMakerDef maker{rng};
  for (int pair = 0; pair < 60; pair++) {
    shape2dDef *a = maker.make(maker.integer(0, 5)), *b = maker.make(pair % 3 ? maker.integer(0, 5) : 1);
    shape2dDef *pa = shape2dCopy(a), *pb = shape2dCopy(b);
    boolSetPlainSearch(1);
    shape2dInsertIntersections(pa, pb);
    boolSetPlainSearch(0);
    shape2dInsertIntersections(a, b);
    expectSamePoints(a, pa, pair);
    expectSamePoints(b, pb, pair);
    shape2dFree(a);
    shape2dFree(b);
    shape2dFree(pa);
    shape2dFree(pb);
  }
}

// The node search through anchors sorted along x gathers the same nodes, with
// their entries in the same order, as trying every anchor pair, and so the
// booleans come out the same to the bit.  Grid shapes share anchors, copies
// share all of them, and scaled pairs put the snap distance far from 1.
TEST_F(ShapeBoolTest, SortedNodeSearchAgreesWithThePlainOne)
{
  std::mt19937 rng(41);
  shapeMakerDef maker{rng};
  auto nodesOf = [](shape2dDef *a, shape2dDef *b) {
    std::vector<std::vector<int>> out;
    boolGraphDef *g = boolGraphNew(a, b, BOOL_UNION);
    boolNodeListDef *nodes = g ? boolFindNodes(g) : nullptr;
    for (int id = 0; nodes && id < nodes->nextId; id++) {
      out.push_back({});
      for (int e = 0; nodes->nodes[id] && e < nodes->nodes[id]->count; e++) {
        const boolNodeEntryDef &en = nodes->nodes[id]->entries[e];
        out.back().insert(out.back().end(), {en.tag, en.curveIndex, en.pointIndex, en.node});
      }
    }
    boolNodeListFree(nodes);
    boolGraphFree(g);
    return out;
  };
  int joined = 0;
  for (int pair = 0; pair < 60; pair++) {
    shape2dDef *a = maker.make(pair % 4 == 0 ? 2 : maker.integer(0, 5));
    shape2dDef *b = pair % 5 == 0 ? shape2dCopy(a) : maker.make(pair % 2 ? 1 : maker.integer(0, 5));
    if (pair % 3 == 0) {
      float scale = pair % 2 ? 1e-3f : 1e4f;
      shape2dScale(a, scale, scale);
      shape2dScale(b, scale, scale);
      shape2dUpdateBounds(a);
      shape2dUpdateBounds(b);
    }
    shape2dInsertIntersections(a, b);
    boolSetPlainSearch(1);
    auto plainNodes = nodesOf(a, b);
    shapeSetDef *plain = shape2dBooleanAll(a, b);
    boolSetPlainSearch(0);
    auto sortedNodes = nodesOf(a, b);
    shapeSetDef *sorted = shape2dBooleanAll(a, b);
    EXPECT_EQ(sortedNodes, plainNodes) << pair;
    joined += (int)plainNodes.size();
    ASSERT_TRUE(plain && sorted) << pair;
    for (int i = 0; i < BOOL_RESULT_COUNT; i++) {
      ASSERT_EQ(sorted->shapes[i]->count, plain->shapes[i]->count) << pair << " result " << i;
      expectSamePoints(sorted->shapes[i], plain->shapes[i], pair);
    }
    shapeSetFree(plain);
    shapeSetFree(sorted);
    shape2dFree(a);
    shape2dFree(b);
  }
  EXPECT_GT(joined, 100);
}

}  // namespace
