// Dragging a 3D curve point: an on-curve point with its handles, a handle by
// its anchor's continuity, neighbours that wrap around the point list.
#include <string>
#include <vector>

#include "curve3ddrag.h"
#include "geomkit.h"

namespace {

class Curve3dDragTest : public GeomTest {};

// On-curve points a (0,0,0) and b (3,0,0) with handles, then c (6,0,0):
// a h1 h2 b h4 h5 c, b's handles at (2,0,0) and (4,0,0).
curve3dDef *twoSpans(int continuity)
{
  const float xs[7] = {0, 1, 2, 3, 4, 5, 6};
  curve3dDef *c = curve3dNew(7);
  for (int i = 0; i < 7; i++) {
    c->points[i].x = xs[i];
    c->points[i].onCurve = i % 3 == 0;
    c->points[i].selected = 1;
  }
  c->points[3].continuity = (uint8_t)continuity;
  return c;
}

struct want {
  int index;
  float x, y, z;
};

TEST_F(Curve3dDragTest, EachGrabMovesWhatBelongsToIt)
{
  const struct {
    const char *what;
    int continuity, grab;
    vec3dDef delta;
    std::vector<want> after;  // points that must have moved (every other stays)
  } cases[] = {
      {"an on-curve point carries both its handles", CURVE_CORNER, 3, {0, 1, 0}, {{2, 2, 1, 0}, {3, 3, 1, 0}, {4, 4, 1, 0}}},
      {"a handle at a Corner moves alone", CURVE_CORNER, 2, {0, 1, 0}, {{2, 2, 1, 0}}},
      {"a handle at a Smooth point mirrors the other through it", CURVE_SMOOTH, 2, {0, 1, 0},
       {{2, 2, 1, 0}, {4, 4, -1, 0}}},
      {"a handle at a Continuous point keeps the other's length, in line", CURVE_CONTINUOUS, 2, {1, 1, 0},
       {{2, 3, 1, 0}, {4, 3, -1, 0}}},
      {"the after-handle finds its anchor before it", CURVE_SMOOTH, 4, {0, 0, 2}, {{4, 4, 0, 2}, {2, 2, 0, -2}}},
      {"the first point's neighbour wraps to the last point, an on-curve point", CURVE_CORNER, 0, {1, 0, 0},
       {{0, 1, 0, 0}, {1, 2, 0, 0}}},
  };
  for (const auto &k : cases) {
    curve3dDef *c = twoSpans(k.continuity);
    std::vector<curve3dPointDef> before(c->points, c->points + c->count);
    curve3dDragPoint(c, k.grab, &k.delta);
    for (int i = 0; i < c->count; i++) {
      vec3dDef w = {before[i].x, before[i].y, before[i].z};
      for (const want &m : k.after)
        if (m.index == i)
          w = {m.x, m.y, m.z};
      EXPECT_NEAR(w.x, c->points[i].x, 1e-5) << k.what << ", point " << i;
      EXPECT_NEAR(w.y, c->points[i].y, 1e-5) << k.what << ", point " << i;
      EXPECT_NEAR(w.z, c->points[i].z, 1e-5) << k.what << ", point " << i;
    }
    curve3dFree(c);
  }
}

TEST_F(Curve3dDragTest, OutOfRangeAndTwoPointCurves)
{
  curve3dDef *c = twoSpans(CURVE_SMOOTH);
  vec3dDef d = {1, 1, 1};
  curve3dDragPoint(NULL, 0, &d);
  curve3dDragPoint(c, -1, &d);
  curve3dDragPoint(c, 7, &d);
  EXPECT_EQ(0.0f, c->points[0].y) << "out of range: nothing moves";
  curve3dFree(c);

  // Two points, a handle then an on-curve point: the handle is its own
  // opposite, which must not move twice.
  curve3dDef *two = curve3dNew(2);
  two->points[1].onCurve = 1;
  two->points[1].continuity = CURVE_SMOOTH;
  two->points[1].x = 1;
  curve3dDragPoint(two, 0, &d);
  EXPECT_EQ(1.0f, two->points[0].y);
  curve3dDragPoint(two, 1, &d);
  EXPECT_EQ(2.0f, two->points[0].y) << "the one neighbour on both sides moves once";
  curve3dFree(two);
}

}  // namespace
