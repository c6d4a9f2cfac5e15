// Planes: through three points, vertices above one or several planes, and
// plane-frame coordinates.
#include <math.h>
#include <stdint.h>

#include <vector>

#include "meshkit.h"
#include "plane.h"

namespace {

class PlaneTest : public MeshTest {};

std::vector<int> indices(listDef *l)
{
  std::vector<int> r;
  for (; l; l = l->next)
    r.push_back((int)(intptr_t)l->item);
  return r;
}

TEST_F(PlaneTest, FromThreePoints)
{
  plane3dDef p;
  vec3dDef o = {0, 0, 0}, x = {1, 0, 0}, y = {0, 1, 0};
  ASSERT_EQ(plane3dFromPoints(&o, &x, &y, &p), 1);
  EXPECT_EQ(p.normal.x, 0);
  EXPECT_EQ(p.normal.y, 0);
  EXPECT_EQ(p.normal.z, 1);
  EXPECT_EQ(p.D, 0);
  vec3dDef a = {0, 0, 2}, b = {0, 3, 2}, c = {3, 0, 2};  // clockwise from +z
  ASSERT_EQ(plane3dFromPoints(&a, &b, &c, &p), 1);
  EXPECT_EQ(p.normal.z, -1);
  EXPECT_EQ(p.D, -2);
}

// Repeated or collinear points (and non-finite ones) are refused; the plane
// is then all zero, so no point lies above it.
TEST_F(PlaneTest, DegeneratePointsGiveAZeroPlane)
{
  float inf = INFINITY;
  struct {
    const char *what;
    vec3dDef p0, p1, p2;
  } rows[] = {
      {"three equal", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {"two equal", {1, 2, 3}, {1, 2, 3}, {4, 0, 0}},
      {"collinear", {0, 0, 0}, {1, 1, 1}, {5, 5, 5}},
      {"nearly collinear", {0, 0, 0}, {1, 0, 0}, {2, 0.0004f, 0}},
      {"infinite", {0, 0, 0}, {inf, 0, 0}, {0, 1, 0}},
      {"not a number", {0, 0, 0}, {NAN, 0, 0}, {0, 1, 0}},
  };
  for (auto &r : rows) {
    plane3dDef p;
    p.normal.x = p.normal.y = p.normal.z = 7;
    p.D = 7;
    EXPECT_EQ(plane3dFromPoints(&r.p0, &r.p1, &r.p2, &p), 0) << r.what;
    EXPECT_TRUE(p.normal.x == 0 && p.normal.y == 0 && p.normal.z == 0 && p.D == 0) << r.what;
    obj3dDef *m = meshkitCube();
    EXPECT_EQ(obj3dVerticesAbovePlane(m, &p), nullptr) << r.what;
    obj3dFree(m);
  }
}

TEST_F(PlaneTest, VerticesAbovePlanes)
{
  obj3dDef *m = meshkitGrid(4, 0);  // x = 0 .. 4 on y = 0
  plane3dDef left = {}, right = {}, none = {};
  left.normal.x = 1;  // x > 0; the vertex on the plane is not above it
  right.normal.x = -1;
  right.D = -2;       // x < 2
  none.normal.x = -1;
  none.D = 5;         // x < -5
  listDef *l = obj3dVerticesAbovePlane(m, &left);
  EXPECT_EQ(indices(l), (std::vector<int>{4, 3, 2, 1}));
  listFree(&l);

  listDef *planes = NULL;
  listAppend(&planes, &left);
  listAppend(&planes, &right);
  l = obj3dVerticesAbovePlanes(m, planes);
  EXPECT_EQ(indices(l), (std::vector<int>{1}));
  listFree(&l);
  listAppend(&planes, &none);
  EXPECT_EQ(obj3dVerticesAbovePlanes(m, planes), nullptr);
  listFree(&planes);
  listAppend(&planes, &left);
  l = obj3dVerticesAbovePlanes(m, planes);
  EXPECT_EQ(indices(l), (std::vector<int>{4, 3, 2, 1}));
  listFree(&l);
  listFree(&planes);
  EXPECT_EQ(obj3dVerticesAbovePlanes(m, NULL), nullptr);
  obj3dFree(m);
}

TEST_F(PlaneTest, PlaneFrameCoordinates)
{
  vec3dDef n = {0, 0, 1};
  point3dDef pts[2] = {};
  pts[0].x = 2, pts[0].y = 3, pts[0].z = 9;
  pts[1].x = -1, pts[1].y = 0.5f;
  point3dProjectOnPlaneFrame(2, pts, &n);
  // a = perpendicular (0, -1, 0) -> (-y); b = n x a = (1, 0, 0) -> x.
  EXPECT_FLOAT_EQ(pts[0].eye.x, -3);
  EXPECT_FLOAT_EQ(pts[0].eye.y, 2);
  EXPECT_FLOAT_EQ(pts[1].eye.x, -0.5f);
  EXPECT_FLOAT_EQ(pts[1].eye.y, -1);
  EXPECT_EQ(pts[0].eye.z, 0);
  EXPECT_EQ(pts[0].z, 9);
}

}  // namespace
