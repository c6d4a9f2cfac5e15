// View projection: focal rule, projection round trips, grid snap, standard
// orientations, turning and framing.
#include <math.h>

#include <gtest/gtest.h>

#include "meshkit.h"
#include "tables.h"
#include "viewkit.h"

class ViewGeomTest : public viewTest {};

TEST_F(ViewGeomTest, FocalLengthForWidth400AndFov66)
{
  openViews(400, 300);
  EXPECT_NEAR(viewFocal(&views[3]), 307.97f, 0.01f);
  EXPECT_EQ(viewDrawFocal(&views[0]), 1.0f);  // orthographic
}

TEST_F(ViewGeomTest, SnapTable)
{
  openViews();
  modDoc.gridStep[0] = 1.0f;
  modDoc.gridStep[1] = 0.0f;
  modDoc.gridStep[2] = 1.0f;
  struct {
    float in, out;
  } cases[] = {{0.5f, 1.0f}, {-0.5f, -1.0f}, {0.49f, 0.0f}, {1.5f, 2.0f}, {-1.49f, -1.0f}, {2.0f, 2.0f}};
  for (auto c : cases) {
    point3dDef p = {};
    p.x = c.in;
    p.y = c.in;
    p.z = c.in;
    viewSnapToGrid(&views[0], &p);
    EXPECT_EQ(p.x, c.out) << c.in;
    EXPECT_EQ(p.y, c.in) << "a step of 0 leaves the axis";
    EXPECT_EQ(p.z, c.out) << c.in;
  }
}

// A step that is no number, infinite, or so small that the coordinate holds
// more steps than an int counts leaves every coordinate finite and on (or
// at) its place: the old cast turned them into -infinity or near 0.
TEST_F(ViewGeomTest, SnapWithExtremeSteps)
{
  openViews();
  struct {
    float step, in, out;
  } cases[] = {
      {INFINITY, 3.0f, 3.0f},      {NAN, 3.0f, 3.0f},           {-INFINITY, -3.0f, -3.0f},
      {1e-30f, 1.0f, 1.0f},        {1e-3f, 5e6f, 5e6f},         {1e-3f, -5e6f, -5e6f},
      {1e-3f, 2.0004f, 2.0f},
  };
  for (auto c : cases) {
    for (int i = 0; i < 3; i++)
      modDoc.gridStep[i] = c.step;
    point3dDef p = {};
    p.x = p.y = p.z = c.in;
    viewSnapToGrid(&views[0], &p);
    EXPECT_NEAR(c.out, p.x, fabsf(c.out) * 1e-6f + 1e-6f) << c.step << " " << c.in;
    EXPECT_EQ(p.x, p.z);
  }
}

TEST_F(ViewGeomTest, PerspectiveAtEyeDepthZero)
{
  openViews();
  viewDef *v = view(3);
  mat3dIdentity(&v->matrix);
  point3dDef p = {};
  p.y = -3.0f;
  viewProjectPoint(&views[3], &p, 300.0f);
  EXPECT_EQ(p.eye.x, 1024.0f);
  EXPECT_EQ(p.eye.y, -1024.0f);
  EXPECT_EQ(p.eye.z, 0.0f);
}

TEST_F(ViewGeomTest, ProjectUnprojectRoundTripsWithinAPixel)
{
  openViews(400, 300);
  view(0)->zoom = 2.0f;
  const float pts[][3] = {{0, 0, 0}, {10, -20, 5}, {-33.3f, 12.5f, 40}, {60, 60, -60}};
  for (int vi : {0, 1, 3}) {
    graphObjDef *w = &views[vi];
    float F = viewDrawFocal(w);
    for (auto &q : pts) {
      point3dDef p = {};
      p.x = q[0];
      p.y = q[1];
      p.z = q[2];
      viewProjectPoint(w, &p, F);
      int x, y;
      viewPointPixel(w, &p, &x, &y);
      point3dDef back = p;
      viewUnprojectAtDepth(w, x, y, &back);
      // One pixel at that depth, in world units.
      float pixel = view(vi)->orthographic ? 1.0f / view(vi)->zoom : p.eye.z / F;
      float d = sqrtf((back.x - q[0]) * (back.x - q[0]) + (back.y - q[1]) * (back.y - q[1]) +
                      (back.z - q[2]) * (back.z - q[2]));
      EXPECT_LE(d, 1.5f * pixel) << "view " << vi << " point " << q[0];
    }
  }
}

TEST_F(ViewGeomTest, UnprojectOnPlane)
{
  openViews(400, 300);
  graphObjDef *front = &views[0];  // looks along +z
  plane3dDef edgeOn = {};
  edgeOn.normal.x = 1.0f;  // perpendicular to the view axis
  point3dDef out = {};
  out.x = 7.0f;
  EXPECT_EQ(viewUnprojectOnPlane(front, 210, 140, &edgeOn, &out), 0);
  EXPECT_EQ(out.x, 7.0f);
  plane3dDef facing = {};
  facing.normal.z = 1.0f;
  facing.D = 5.0f;
  ASSERT_EQ(viewUnprojectOnPlane(front, 210, 140, &facing, &out), 1);
  EXPECT_NEAR(out.x, 10.0f, 1e-4);
  EXPECT_NEAR(out.y, 10.0f, 1e-4);
  EXPECT_NEAR(out.z, 5.0f, 1e-4);
  // Perspective: the pixel's point lies on the plane and projects back to it.
  ASSERT_EQ(viewUnprojectOnPlane(&views[3], 250, 100, &facing, &out), 1);
  EXPECT_NEAR(out.z, 5.0f, 1e-3);
  int x, y;
  viewkitPixel(&views[3], out.x, out.y, out.z, &x, &y);
  EXPECT_NEAR(x, 250 - 0, 1);
  EXPECT_NEAR(y, 100, 1);
}

TEST_F(ViewGeomTest, StandardOrientationX)
{
  openViews(400, 300);
  modDoc.viewCamera.position = {};
  modDoc.viewCamera.position.z = 150.0f;
  viewSetStdOrientation(&views[3], 'x');
  const float *m = view(3)->matrix.m;
  const float want[12] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 303.99f};
  for (int i = 0; i < 12; i++)
    EXPECT_NEAR(m[i], want[i], 0.01f) << i;
  mat3dDef before = view(3)->matrix;
  viewSetStdOrientation(&views[3], 'q');  // not a key of the table
  EXPECT_EQ(memcmp(&before, &view(3)->matrix, sizeof before), 0);
}

static float matrixDistance(const mat3dDef &a, const mat3dDef &b)
{
  float d = 0;
  for (int i = 0; i < 12; i++)
    d = fmaxf(d, fabsf(a.m[i] - b.m[i]));
  return d;
}

TEST_F(ViewGeomTest, TurnsComeBack)
{
  openViews();
  viewDef *v = view(3);
  mat3dDef start = v->matrix;
  viewSetStdOrientation(&views[3], 'f');
  EXPECT_GT(matrixDistance(start, v->matrix), 1.0f);
  viewSetStdOrientation(&views[3], 'f');
  EXPECT_LT(matrixDistance(start, v->matrix), 1e-3f);
  vec3dDef c = {3, -4, 5};
  viewTurn(v, 0, 5, c);
  viewTurn(v, 0, 355, c);
  EXPECT_LT(matrixDistance(start, v->matrix), 1e-3f);
  // Angles out of 0..359 are reduced: -5 is 355 and 725 is 5.
  viewTurn(v, 2, 725, c);
  viewTurn(v, 2, -5, c);
  EXPECT_LT(matrixDistance(start, v->matrix), 1e-3f);
  EXPECT_EQ(degIndex(-5), 355);
  EXPECT_EQ(degIndex(-725), 355);
  EXPECT_EQ(degIndex(360), 0);
}

TEST_F(ViewGeomTest, FrameOneFace)
{
  openViews(400, 300);
  modObjDef *o = modObjNew(&modDoc, 128, "Cube", meshkitCube());
  ASSERT_NE(o, nullptr);
  modDoc.selKind = SEL_FACES;
  selectionDef *s = (selectionDef *)modDoc.selection->item;
  face3dDef *f = s->face;
  viewFrameSelection(&views[3]);
  viewDef *v = view(3);
  // Looking against the face normal: row 2 is -n.
  EXPECT_NEAR(v->matrix.m[8], -f->norm.x, 1e-5);
  EXPECT_NEAR(v->matrix.m[9], -f->norm.y, 1e-5);
  EXPECT_NEAR(v->matrix.m[10], -f->norm.z, 1e-5);
  // The face's first edge points up on the screen.
  const vertex3dDef &a = o->mesh.vertices[f->vertexIndexes[0]], &b = o->mesh.vertices[f->vertexIndexes[1]];
  int ax, ay, bx, by;
  viewkitPixel(&views[3], a.x, a.y, a.z, &ax, &ay);
  viewkitPixel(&views[3], b.x, b.y, b.z, &bx, &by);
  EXPECT_EQ(ax, bx);
  EXPECT_LT(by, ay);
  // The face's centre is in front of the eye.
  point3dDef g = {};
  for (int i = 0; i < f->nbPoints; i++) {
    g.x += o->mesh.vertices[f->vertexIndexes[i]].x / f->nbPoints;
    g.y += o->mesh.vertices[f->vertexIndexes[i]].y / f->nbPoints;
    g.z += o->mesh.vertices[f->vertexIndexes[i]].z / f->nbPoints;
  }
  viewProjectPoint(&views[3], &g, viewFocal(&views[3]));
  EXPECT_GT(g.eye.z, 0.0f);
}
