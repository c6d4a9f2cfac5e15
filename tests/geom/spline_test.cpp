// Bezier and Catmull-Rom polylines: forward differences against the closed
// forms, the defined end cases and the closed spline.
#include <math.h>

#include "geomkit.h"
#include "meshkit.h"
#include "spline.h"

namespace {

// Samples cubic Bezier and Catmull-Rom curves into polylines and compares them with the same
// polynomials evaluated directly in double precision. A count of steps gives one point more than
// that on an open span, and a closed spline drops the extra point. The test owns every polyline it
// gets back and frees it.
class SplineTest : public GeomTest {};

TEST_F(SplineTest, BezierMatchesTheClosedForm)
{
  point3dDef c[4] = {};
  for (int k = 0; k < 4; k++)
    c[k].x = 3.0f * k;
  // Evenly spaced control points 0, 3, 6, 9 make x linear in t, so x = 9t: at k = 2 of 6 it is 3.
  poly3dDef *p = bezier3dToPoly3d(c, 6);
  ASSERT_EQ(p->count, 7);
  for (int k = 0; k <= 6; k++)
    EXPECT_NEAR(p->points[k].x, 9.0f * k / 6, 1e-5) << k;
  poly3dFree(p);
  p = bezier3dToPoly3d(c, 0);  // at least one step: the end points
  ASSERT_EQ(p->count, 2);
  EXPECT_EQ(p->points[0].x, 0.0f);
  EXPECT_NEAR(p->points[1].x, 9.0f, 1e-6);
  poly3dFree(p);

  const float xyz[4][3] = {{0, 0, 0}, {1, 4, -2}, {5, 3, 7}, {6, -1, 2}};
  for (int k = 0; k < 4; k++) {
    c[k].x = xyz[k][0];
    c[k].y = xyz[k][1];
    c[k].z = xyz[k][2];
  }
  for (int n : {3, 16, 64}) {
    p = bezier3dToPoly3d(c, n);
    for (int k = 0; k <= n; k++) {
      // Bernstein weights, which sum to 1: for n = 3 and k = 1 they are 8/27, 12/27, 6/27 and
      // 1/27.
      double t = (double)k / n, s = 1 - t, w[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
      for (int a = 0; a < 3; a++) {
        double want = 0;
        for (int j = 0; j < 4; j++)
          want += w[j] * xyz[j][a];
        EXPECT_NEAR(vec3dGet(&p->points[k], a), want, 1e-5) << n << " " << k << " " << a;
      }
    }
    poly3dFree(p);
  }
}

TEST_F(SplineTest, CatmullRomOpenAndClosed)
{
  poly2dDef *seg = meshkitPolygon({0, 0, 1, 0});
  poly2dDef *s = poly2dSpline(seg, 4, 0);
  ASSERT_EQ(s->count, 5);
  // With the missing neighbours repeated from the ends, x = 0.5 * (t + 3t² - 2t³); t = 0.25 gives
  // 0.5 * 0.40625 = 0.203125.
  const float xs[5] = {0, 0.203125f, 0.5f, 0.796875f, 1};
  for (int k = 0; k < 5; k++) {
    EXPECT_NEAR(s->points[k].x, xs[k], 1e-6) << k;
    EXPECT_EQ(s->points[k].y, 0.0f);
  }
  poly2dFree(s);
  poly2dFree(seg);

  poly2dDef *zig = meshkitPolygon({0, 0, 1, 2, 3, -1, 4, 4, 6, 0});
  // One step per span leaves just the input points, so they must match exactly.
  s = poly2dSpline(zig, 1, 0);
  ASSERT_EQ(s->count, 5);
  for (int k = 0; k < 5; k++) {
    EXPECT_EQ(s->points[k].x, zig->points[k].x);
    EXPECT_EQ(s->points[k].y, zig->points[k].y);
  }
  poly2dFree(s);
  // Forward differences against the closed-form span.
  s = poly2dSpline(zig, 32, 0);
  ASSERT_EQ(s->count, 32 * 4 + 1);
  for (int i = 0; i < 4; i++) {
    // The first and last spans lack an outer neighbour and repeat the end point: i = 0 uses point
    // 0 twice, i = 3 uses point 4 twice.
    const poly2dPointDef &P0 = zig->points[i ? i - 1 : 0], &P1 = zig->points[i], &P2 = zig->points[i + 1],
                         &P3 = zig->points[i + 2 < 5 ? i + 2 : 4];
    for (int k = 0; k < 32; k++) {
      double t = k / 32.0;
      double x = 0.5 * ((2 * P1.x) + (-P0.x + P2.x) * t + (2 * P0.x - 5 * P1.x + 4 * P2.x - P3.x) * t * t +
                        (-P0.x + 3 * P1.x - 3 * P2.x + P3.x) * t * t * t);
      EXPECT_NEAR(s->points[i * 32 + k].x, x, 1e-5) << i << " " << k;
    }
  }
  poly2dFree(s);
  poly2dDef *one = meshkitPolygon({2, 3});
  s = poly2dSpline(one, 5, 0);
  ASSERT_EQ(s->count, 1);
  EXPECT_EQ(s->points[0].y, 3.0f);
  poly2dFree(s);
  poly2dFree(one);
  poly2dFree(zig);

  poly2dDef *sq = meshkitPolygon({0, 0, 1, 0, 1, 1, 0, 1});
  // Closing adds a span from the last corner to the first: 4 spans of 2 steps give 8 points, with
  // the corners at even indexes.
  s = poly2dSpline(sq, 2, 1);
  ASSERT_EQ(s->count, 8);
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(s->points[2 * k].x, sq->points[k].x);
    // The point between two corners bulges out of the square.
    const poly2dPointDef &m = s->points[2 * k + 1];
    // The larger axis distance from the centre is 0.5 on the square's edge. Between (0,0) and
    // (1,0) the spline passes (0.5, -0.125), giving 0.625.
    float d = fmaxf(fabsf(m.x - 0.5f), fabsf(m.y - 0.5f));
    EXPECT_GT(d, 0.5f) << k;
  }
  poly2dFree(s);
  poly2dFree(sq);
  EXPECT_EQ(poly2dSpline(NULL, 4, 0), nullptr);
  EXPECT_EQ(poly2dSplineClosed(NULL, 4), nullptr);
}

}  // namespace
