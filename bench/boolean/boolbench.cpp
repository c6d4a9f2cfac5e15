// The 2D shape booleans against Clipper on the same input: the five results
// (union, intersection, both differences, pieces / xor) of two glyph
// outlines (an "O" and a "D" drawn in TrueType's quadratic spans, holes
// included, overlapping as a tight kerning would put them), of two
// overlapping 500-point circles and of two identical spline circles (the
// shape mode's "Circle" added twice: their outlines coincide all along).  Ours: shape2dBooleanAll on the shapes (it
// flattens them itself).  Peer: the shapes flattened with 24 steps per span,
// as ours flattens them, and converted to Clipper's integer paths, then
// Clipper's five operations, even-odd filling.  Both sides start the clock
// on the shapes, so the flattening is timed on both.  Both count the
// results' total area in thousandths, which must agree within 1%.  Run by
// benchrun.h: each sample in its own process; the last line is the time
// ratio ours / peer.
#include <math.h>
#include <stdio.h>

#include <polyclipping/clipper.hpp>

#include <vector>

#include "benchrun.h"
#include "shapebool.h"
#include "tables.h"

namespace {

// A closed curve of n quadratic spans around an ellipse: on-curve points on
// it, each handle where the tangents of its span's ends meet.
curve2dDef *quadEllipse(float cx, float cy, float rx, float ry, int n)
{
  curve2dDef *c = curve2dNew(2 * n);
  float h = 1.0f / cosf((float)M_PI / n);
  for (int i = 0; i < n; i++) {
    float a = 2 * (float)M_PI * i / n, m = a + (float)M_PI / n;
    c->points[2 * i] = {cx + rx * cosf(a), cy + ry * sinf(a), 1, 0, 0, 0};
    c->points[2 * i + 1] = {cx + rx * h * cosf(m), cy + ry * h * sinf(m), 0, 0, 0, 0};
  }
  c->closed = 1;
  curve2dUpdateBounds(c);
  return c;
}

// The right half of an ellipse from (cx, cy - ry) to (cx, cy + ry) in n
// quadratic spans, closed by the stem's straight edge.
curve2dDef *quadBowl(float cx, float cy, float rx, float ry, int n)
{
  curve2dDef *c = curve2dNew(2 * n + 1);
  float h = 1.0f / cosf((float)M_PI / (2 * n));
  for (int i = 0; i <= n; i++) {
    float a = -(float)M_PI / 2 + (float)M_PI * i / n;
    c->points[2 * i] = {cx + rx * cosf(a), cy + ry * sinf(a), 1, 0, 0, 0};
    if (i < n) {
      float m = a + (float)M_PI / (2 * n);
      c->points[2 * i + 1] = {cx + rx * h * cosf(m), cy + ry * h * sinf(m), 0, 0, 0, 0};
    }
  }
  c->closed = 1;
  curve2dUpdateBounds(c);
  return c;
}

curve2dDef *polygonCircle(float cx, float cy, float r, int n)
{
  curve2dDef *c = curve2dNew(n);
  for (int i = 0; i < n; i++) {
    float a = 2 * (float)M_PI * i / n;
    c->points[i] = {cx + r * cosf(a), cy + r * sinf(a), 1, 0, 0, 0};
  }
  c->closed = 1;
  curve2dUpdateBounds(c);
  return c;
}

shape2dDef *shapeOf(std::initializer_list<curve2dDef *> curves)
{
  shape2dDef *s = shape2dNew();
  for (curve2dDef *c : curves)
    shape2dAddCurve(s, c);
  return shape2dUpdateBounds(s);
}

void makePair(int kind, shape2dDef **a, shape2dDef **b)
{
  if (kind == 0) {
    // "O": two ellipses of 8 spans.  "D": a stem and a bowl, with its counter.
    *a = shapeOf({quadEllipse(300, 350, 280, 350, 8), quadEllipse(300, 350, 170, 250, 8)});
    *b = shapeOf({quadBowl(480, 350, 420, 350, 6), quadBowl(580, 350, 260, 230, 6)});
  } else if (kind == 1) {
    *a = shapeOf({polygonCircle(0, 0, 100, 500)});
    *b = shapeOf({polygonCircle(50, 20, 100, 500)});
  } else {
    *a = shapeOf({curve2dNewCircle(10)});
    *b = shapeOf({curve2dNewCircle(10)});
  }
}

double netArea(const shape2dDef *s)
{
  double area = 0;
  for (int i = 0; i < s->count; i++) {
    poly2dDef *p = curve2dToPoly2d(s->curves[i], BOOL_STEPS);
    for (int k = 0; p && k < p->count; k++) {
      const poly2dPointDef &u = p->points[k], &v = p->points[(k + 1) % p->count];
      area += ((double)u.x * v.y - (double)v.x * u.y) / 2;
    }
    poly2dFree(p);
  }
  return area;
}

const double SCALE = 1 << 16;

ClipperLib::Paths clipperPaths(const shape2dDef *s)
{
  ClipperLib::Paths paths;
  for (int i = 0; i < s->count; i++) {
    poly2dDef *p = curve2dToPoly2d(s->curves[i], BOOL_STEPS);
    ClipperLib::Path path;
    for (int k = 0; p && k < p->count; k++)
      path.push_back(ClipperLib::IntPoint((ClipperLib::cInt)llround(p->points[k].x * SCALE),
                                          (ClipperLib::cInt)llround(p->points[k].y * SCALE)));
    poly2dFree(p);
    paths.push_back(path);
  }
  return paths;
}

long ours(int kind)
{
  shape2dDef *a, *b;
  makePair(kind, &a, &b);
  benchStart();
  shapeSetDef *set = shape2dBooleanAll(a, b);
  benchStop();
  double area = 0;
  for (int i = 0; set && i < set->count; i++)
    area += netArea(set->shapes[i]);
  shapeSetFree(set);
  shape2dFree(a);
  shape2dFree(b);
  return set ? lround(area * 1000) : -1;
}

long peer(int kind)
{
  shape2dDef *a, *b;
  makePair(kind, &a, &b);
  static const ClipperLib::ClipType types[5] = {ClipperLib::ctUnion, ClipperLib::ctIntersection,
                                                ClipperLib::ctDifference, ClipperLib::ctDifference,
                                                ClipperLib::ctXor};
  ClipperLib::Paths out[5];
  benchStart();
  ClipperLib::Paths pa = clipperPaths(a), pb = clipperPaths(b);
  for (int i = 0; i < 5; i++) {
    ClipperLib::Clipper c;
    c.AddPaths(i == 3 ? pb : pa, ClipperLib::ptSubject, true);
    c.AddPaths(i == 3 ? pa : pb, ClipperLib::ptClip, true);
    c.Execute(types[i], out[i], ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  }
  benchStop();
  double area = 0;
  for (const auto &paths : out)
    for (const auto &p : paths)
      area += ClipperLib::Area(p) / (SCALE * SCALE);
  shape2dFree(a);
  shape2dFree(b);
  return lround(area * 1000);
}

template <int kind>
long run(int side, long, char *, int)
{
  trigInit();
  return side == BENCH_PEER ? peer(kind) : ours(kind);
}

const benchCaseDef cases[] = {
    {"glyphs O and D, quadratic spans", run<0>, 0.01},
    {"two 500-point circles", run<1>, 0.01},
    {"identical spline circles, radius 10", run<2>, 0.01},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv,
                   "2D shape booleans, all five results: ours (shape2dBooleanAll) against Clipper (the "
                   "shapes flattened, then five operations on the polygons); total area counted",
                   "Clipper", cases, sizeof cases / sizeof cases[0]);
}
