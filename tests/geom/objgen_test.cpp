// Object generators: the defined counts and clamps, every closed primitive
// checked as a solid (validator, two faces per edge, Euler characteristic,
// positive volume, outward faces), the open cone, the lathe square, the
// one-face polygon mesh and alignment.
#include <math.h>

#include "geomkit.h"
#include "massprop.h"
#include "meshkit.h"
#include "objgen.h"

namespace {

class ObjGenTest : public GeomTest {};

shape2dDef *objgenShapeOf(curve2dDef *c)
{
  shape2dDef *s = shape2dNew();
  shape2dAddCurve(s, c);
  return s;
}

TEST_F(ObjGenTest, CountsAndClamps)
{
  vec3dDef two = {2, 2, 2};
  struct {
    const char *name;
    obj3dDef *mesh;
    int vertices, faces;
  } rows[] = {
      {"box 0 0 0", obj3dNewBox(&two, 0, 0, 0), 8, 6},
      {"box 3 1 2", obj3dNewBox(&two, 3, 1, 2), 24, 22},
      {"box 2 3 4", obj3dNewBox(&two, 2, 3, 4), 5 * 10 + 2 * 2, 2 * (6 + 8 + 12)},
      {"cylinder sides 2, rings -1, capped", obj3dNewCylinder(1, 2, -1, 2, 1, 1), 6, 5},
      {"cylinder open", obj3dNewCylinder(1, 2, 3, 5, 0, 0), 20, 15},
      {"sphere 8 2", obj3dNewSphere(1, 8, 2), 18, 24},
      {"grid 1 1", obj3dNewGrid(1, 1, 1, 1, 0), 4, 1},
      {"grid 1 1 two-sided", obj3dNewGrid(1, 1, 1, 1, 1), 4, 2},
      {"grid 4 3", obj3dNewGrid(3, 2, 4, 3, 0), 12, 6},
  };
  for (auto &r : rows) {
    ASSERT_NE(r.mesh, nullptr) << r.name;
    EXPECT_EQ(r.mesh->nbVertices, r.vertices) << r.name;
    EXPECT_EQ(r.mesh->nbFaces, r.faces) << r.name;
    EXPECT_TRUE(meshkitValidate(r.mesh, MESHKIT_EDGES)) << r.name;
    obj3dFree(r.mesh);
  }
  obj3dDef *cube = obj3dNewBox(&two, 0, 0, 0);
  const float top[4][3] = {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(cube->vertices[i].x, top[i][0]);
    EXPECT_EQ(cube->vertices[i].y, top[i][1]);
    EXPECT_EQ(cube->vertices[i].z, top[i][2]);
  }
  obj3dFree(cube);
  obj3dDef *grid = obj3dNewGrid(2, 4, 2, 2, 0);
  EXPECT_EQ(grid->vertices[3].x, 1.0f);
  EXPECT_EQ(grid->vertices[3].y, 2.0f);
  EXPECT_EQ(grid->faces[0].norm.z, 1.0f);
  obj3dFree(grid);
}

// The checks every closed primitive passes; frees the mesh.
void expectSolid(obj3dDef *m, const char *name, int euler, int convex)
{
  ASSERT_NE(m, nullptr) << name;
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, euler)) << name;
  for (int e = 0; e < m->nbEdges; e++)
    ASSERT_NE(m->edges[e].face0, m->edges[e].face1) << name << " edge " << e << " on one face";
  massPropsDef *mp = obj3dMassProperties(m, 1.0f);
  EXPECT_GT(mp->mass, 0.0f) << name;
  massPropsFree(mp);
  if (convex) {
    EXPECT_TRUE(meshkitFacesFacing(m)) << name;
  }
  obj3dFree(m);
}

TEST_F(ObjGenTest, ClosedPrimitivesAreSolids)
{
  for (int n : {1, 2, 5}) {
    vec3dDef size = {3, 2, 1};
    std::string tag = std::to_string(n);
    expectSolid(obj3dNewBox(&size, n, n + 1, n + 2), ("box " + tag).c_str(), 2, 1);
    expectSolid(obj3dNewCylinder(2, 3, n, n + 3, 1, 1), ("cylinder " + tag).c_str(), 2, 1);
    expectSolid(obj3dNewSphere(2, n + 3, n + 2), ("sphere " + tag).c_str(), 2, 1);
    expectSolid(obj3dNewCone(2, 3, n, 1), ("cone " + tag).c_str(), 2, 1);
    expectSolid(obj3dNewTorus(5, 1, n + 3, n), ("torus " + tag).c_str(), 0, 0);
    shape2dDef *sq = objgenShapeOf(curve2dNewRect(4, 2));
    expectSolid(obj3dNewPyramid(sq, 10, n), ("pyramid " + tag).c_str(), 2, 1);
    shape2dFree(sq);
    shape2dDef *hept = objgenShapeOf(curve2dNewPolygon(3, 7));
    expectSolid(obj3dNewPyramid(hept, 4, n), ("pyramid on a heptagon " + tag).c_str(), 2, 1);
    shape2dFree(hept);
  }
  // A torus whose section has no size or reaches the axis is none.
  for (float r : {0.0f, -1.0f, NAN, 5.0f, 6.0f})
    EXPECT_EQ(nullptr, obj3dNewTorus(5, r, 4, 3)) << r;
  EXPECT_EQ(nullptr, obj3dNewTorus(0, 2, 4, 3));
  // A box is the right size.
  vec3dDef size = {3, 2, 1};
  obj3dDef *box = obj3dNewBox(&size, 2, 2, 2);
  massPropsDef *mp = obj3dMassProperties(box, 1.0f);
  EXPECT_NEAR(mp->mass, 6.0f, 1e-4);
  massPropsFree(mp);
  obj3dFree(box);
}

TEST_F(ObjGenTest, OpenConeAndTheLatheSquare)
{
  obj3dDef *cone = obj3dNewCone(1, 2, 2, 0);
  ASSERT_NE(cone, nullptr);
  EXPECT_EQ(cone->nbFaces, 8);  // one triangle per base point, no base
  int rim = 0;
  for (int e = 0; e < cone->nbEdges; e++)
    rim += cone->edges[e].face0 == cone->edges[e].face1;
  EXPECT_EQ(rim, 8);
  EXPECT_TRUE(meshkitValidate(cone, MESHKIT_EDGES));
  obj3dFree(cone);

  poly2dDef *sq = meshkitPolygon({4, 0, 6, 0, 6, 2, 4, 2});
  shape2dDef *shape = objgenShapeOf(curve2dFromPoly2d(sq, 1, 0));
  poly2dFree(sq);
  obj3dDef *lathe = obj3dNewLathe(shape, 8, 1);
  ASSERT_NE(lathe, nullptr);
  EXPECT_EQ(lathe->nbVertices, 32);
  for (int i = 0; i < lathe->nbVertices; i++) {
    const vertex3dDef &p = lathe->vertices[i];
    float d = hypotf(p.x, p.y);
    EXPECT_TRUE(fabsf(d - 4) < 1e-4f || fabsf(d - 6) < 1e-4f) << i << " at " << d;
    EXPECT_NEAR(fabsf(p.z), 1.0f, 1e-5) << i;
  }
  // Profile point (4, 0) is mirrored about the mean x = 5 to distance 6.
  EXPECT_NEAR(lathe->vertices[0].x, 6.0f, 1e-4);
  EXPECT_NEAR(lathe->vertices[0].z, -1.0f, 1e-5);
  // The sectors swept by the horizontal sides are coplanar, but two of them
  // make a non-convex union, which the face join refuses: all 32 quads stay.
  EXPECT_EQ(lathe->nbFaces, 32);
  expectSolid(lathe, "lathe square", 0, 0);
  shape2dFree(shape);
  EXPECT_EQ(obj3dNewLathe(NULL, 8, 1), nullptr);
}

// The rectangle and the polygon Add puts in the editor lie about the lathe's axis: their copies
// coincide in pairs, and joining coplanar neighbours must leave every face
// with its edges.
TEST_F(ObjGenTest, ShapesCentredOnTheAxisLatheIntoSoundMeshes)
{
  struct {
    const char *name;
    curve2dDef *(*make)();
  } shapes[] = {
      {"rectangle", [] { return curve2dNewRect(10, 5); }},
      {"triangle", [] { return curve2dNewPolygon(10, 3); }},
  };
  for (auto &s : shapes)
    for (int sections : {4, 12}) {
      shape2dDef *shape = objgenShapeOf(s.make());
      obj3dDef *m = obj3dNewLathe(shape, sections, 12);
      ASSERT_NE(m, nullptr) << s.name;
      EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES)) << s.name << " " << sections;
      obj3dFree(m);
      shape2dFree(shape);
    }
}

TEST_F(ObjGenTest, OneFacePolygonAndAlignment)
{
  for (int reversed = 0; reversed < 2; reversed++) {
    poly2dDef *p = poly2dNew(3);
    p->points[0] = {1, 1};
    p->points[reversed ? 2 : 1] = {4, 1};
    p->points[reversed ? 1 : 2] = {1, 4};
    obj3dDef *m = obj3dFromPoly2d(p);
    EXPECT_EQ(m->faces[0].norm.z, 1.0f) << reversed;
    EXPECT_EQ(m->vertices[0].x, -1.0f);
    EXPECT_EQ(m->nbEdges, 0);
    poly2dFree(p);
    obj3dFree(m);
  }
  obj3dDef *box = obj3dNewGrid(2, 2, 2, 2, 0);
  vec3dDef p = {0, 0, 0}, up = {0, 0, 1}, q = {5, 0, 0}, x = {1, 0, 0};
  obj3dAlign(box, &p, &up, &q, &x);
  EXPECT_NEAR(box->faces[0].norm.x, 1.0f, 1e-5);
  EXPECT_NEAR(box->vertices[0].x, 5.0f, 1e-5);
  // Opposite directions turn by 180 degrees.
  vec3dDef down = {0, 0, -1};
  obj3dAlign(box, &q, &x, &q, &x);
  obj3dAlign(box, &q, &x, &q, &down);
  EXPECT_NEAR(box->faces[0].norm.z, -1.0f, 1e-5);
  obj3dFree(box);
}

}  // namespace
