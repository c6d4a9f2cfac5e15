// Plane cut.
#include <math.h>

#include "planecut.h"
#include "polysplit.h"
#include "solidkit.h"

namespace {

class PlaneCutTest : public MeshTest {
 protected:
  void TearDown() override { planeCutReset(); }
};

plane3dDef makePlane(float nx, float ny, float nz, float D)
{
  plane3dDef p;
  memset(&p, 0, sizeof p);
  vec3dDef n = {nx, ny, nz};
  vec3dNormalize(&n);
  p.normal.x = n.x;
  p.normal.y = n.y;
  p.normal.z = n.z;
  p.D = D;
  return p;
}

// The cut is a closed mesh whose caps face away from the kept side.
testing::AssertionResult closedCut(const obj3dDef *cut)
{
  testing::AssertionResult r = meshkitValidate(cut, MESHKIT_EDGES, 2);
  if (!r)
    return r;
  return solidSidesOk(cut, true);
}

// The cut of m by p, expected closed, with its sizes and volume.
obj3dDef *closedCutOf(obj3dDef *m, plane3dDef p, int vertices, int faces, double volume)
{
  obj3dDef *c = obj3dCutByPlane(m, &p);
  EXPECT_NE(c, nullptr);
  if (!c)
    return obj3dNew();
  EXPECT_EQ(c->nbVertices, vertices);
  EXPECT_EQ(c->nbFaces, faces);
  EXPECT_TRUE(closedCut(c));
  EXPECT_NEAR(solidVolume(c), volume, 1e-6);
  return c;
}

TEST_F(PlaneCutTest, HalfACube)
{
  obj3dDef *m = meshkitBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
  obj3dDef *c = closedCutOf(m, makePlane(0, 0, 1, 0), 8, 6, 0.5);
  ASSERT_EQ(c->nbFaces, 6);
  // The cap comes first, a square at z = 0 facing down.
  EXPECT_EQ(c->faces[0].nbPoints, 4);
  EXPECT_NEAR(c->faces[0].norm.z, -1.0f, 1e-6);
  for (int k = 0; k < 4; k++)
    EXPECT_EQ(c->vertices[c->faces[0].vertexIndexes[k]].z, 0.0f);
  for (int i = 0; i < c->nbFaces; i++) {
    EXPECT_EQ(c->faces[i].drawFunc, draw3dFaceFlat);
    EXPECT_EQ(c->faces[i].normalIndexes, nullptr);
  }
  EXPECT_EQ(c->nbNormals, 0);
  EXPECT_EQ(m->nbFaces, 6);  // the source stays
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  obj3dFree(c);
  obj3dFree(m);
}

// Closed convex solids cut anywhere are closed, with the analytic volume.
TEST_F(PlaneCutTest, ConvexCutsAreClosedWithTheirVolume)
{
  const float s3 = sqrtf(3.0f);
  struct caseDef {
    const char *name;
    plane3dDef plane;
    double volume;
    int capCorners;
  } cases[] = {
      {"z above 0.25", makePlane(0, 0, 1, 0.25f), 0.75, 4},
      {"hexagon", makePlane(1, 1, 1, 1.5f / s3), 0.5, 6},
      {"corner", makePlane(-1, -1, -1, -0.5f / s3), 1.0 / 48, 3},
      {"all but the corner", makePlane(1, 1, 1, 0.5f / s3), 1 - 1.0 / 48, 3},
      {"through two edges", makePlane(0, 1, 1, sqrtf(0.5f)), 0.5, 4},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    obj3dDef *m = meshkitCube();
    obj3dDef *cut = obj3dCutByPlane(m, &c.plane);
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(closedCut(cut));
    EXPECT_NEAR(solidVolume(cut), c.volume, 1e-5);
    EXPECT_EQ(cut->faces[0].nbPoints, c.capCorners);
    EXPECT_LT(vec3dDot(&cut->faces[0].norm, &c.plane.normal), -0.999f);
    obj3dFree(cut);
    obj3dFree(m);
  }

  // The two sides of any plane through a sphere add up to the sphere.
  obj3dDef *sphere = solidSphere(24, 12);
  double whole = solidVolume(sphere);
  for (float d : {-0.6f, 0.0f, 0.37f}) {
    SCOPED_TRACE(d);
    plane3dDef up = makePlane(0.3f, -0.2f, 0.93f, d), down = up;
    vec3dNeg(&down.normal);
    down.D = -d;
    obj3dDef *a = obj3dCutByPlane(sphere, &up), *b = obj3dCutByPlane(sphere, &down);
    EXPECT_TRUE(closedCut(a));
    EXPECT_TRUE(closedCut(b));
    EXPECT_NEAR(solidVolume(a) + solidVolume(b), whole, 1e-4);
    EXPECT_GT(solidVolume(a), 0.0);
    obj3dFree(a);
    obj3dFree(b);
  }
  obj3dFree(sphere);
}

TEST_F(PlaneCutTest, PlaneBeyondTheMesh)
{
  obj3dDef *m = meshkitTagged();
  plane3dDef above = makePlane(0, 0, 1, 5), below = makePlane(0, 0, 1, -5);
  obj3dDef *none = obj3dCutByPlane(m, &above);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->nbFaces, 0);
  EXPECT_EQ(none->nbVertices, 0);
  obj3dFree(none);
  obj3dDef *all = obj3dCutByPlane(m, &below);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->nbFaces, 6);
  EXPECT_EQ(all->nbVertices, 8);
  EXPECT_TRUE(closedCut(all));
  for (int i = 0; i < all->nbFaces; i++) {
    EXPECT_EQ(all->faces[i].drawFunc, draw3dFaceFlat);
    EXPECT_EQ(face3dMaterial(&all->faces[i]), &defaultMat);
    EXPECT_EQ(face3dTextureIndex(&all->faces[i]), -1);
  }
  obj3dFree(all);
  obj3dFree(m);
  EXPECT_EQ(obj3dCutByPlane(NULL, &above), nullptr);
}

TEST_F(PlaneCutTest, PointsNearThePlaneAreOnIt)
{
  // No crossing point: the bottom corners stay, and the bottom sides of the
  // walls close into a cap where the bottom face was.
  obj3dDef *m = meshkitCube();
  obj3dDef *c = closedCutOf(m, makePlane(0, 0, 1, 0.005f), 8, 6, 1.0);

  point3dDef q;
  memset(&q, 0, sizeof q);
  plane3dDef z = makePlane(0, 0, 1, 1);
  const struct {
    float s;
    int cls;
  } cls[] = {{1.011f, PLANE_CUT_ABOVE}, {1.009f, PLANE_CUT_ON}, {0.991f, PLANE_CUT_ON}, {0.989f, PLANE_CUT_BELOW}};
  for (auto &c2 : cls) {
    q.eye.x = c2.s;
    EXPECT_EQ(planeCutClassify(&q, &z), c2.cls) << c2.s;
  }
  obj3dFree(c);
  obj3dFree(m);
}

// A wall standing on the plane has a border that never closes: no cap from
// it, and the cube cut after it still gets its own.
TEST_F(PlaneCutTest, AnOpenBorderDoesNotStopLaterCaps)
{
  std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
  obj3dDef *wall = meshkitBuild(xyz, {{0, 1, 2, 3}});
  plane3dDef p = makePlane(0, 0, 1, 0);
  obj3dDef *c = obj3dCutByPlane(wall, &p);
  EXPECT_EQ(c->nbFaces, 1);
  EXPECT_EQ(c->nbVertices, 4);
  obj3dFree(c);
  obj3dFree(wall);

  // The wall crossing the plane first (its border is made first), then a
  // cube further along.
  xyz = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
  std::vector<std::vector<int>> faces = {{0, 1, 2, 3}};
  obj3dDef *cube = meshkitBox(3, 0, 0, 4, 1, 1);
  for (int v = 0; v < cube->nbVertices; v++)
    xyz.insert(xyz.end(), {cube->vertices[v].x, cube->vertices[v].y, cube->vertices[v].z});
  for (int i = 0; i < cube->nbFaces; i++) {
    std::vector<int> f = solidCorners(cube, i);
    for (int &v : f)
      v += 4;
    faces.push_back(f);
  }
  obj3dFree(cube);
  obj3dDef *m = meshkitBuild(xyz, faces);
  plane3dDef half = makePlane(0, 0, 1, 0.5f);
  c = obj3dCutByPlane(m, &half);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->nbFaces, 1 + 5 + 1);
  EXPECT_TRUE(meshkitValidate(c, MESHKIT_EDGES, 1 + 2));
  EXPECT_TRUE(solidSidesOk(c, false));
  int caps = 0;
  for (int i = 0; i < c->nbFaces; i++)
    caps += c->faces[i].norm.z < -0.999f;
  EXPECT_EQ(caps, 1);
  obj3dFree(c);
  obj3dFree(m);
}

// An L-shaped prism cut across: the L-shaped cap is split into convex faces.
TEST_F(PlaneCutTest, ConcaveSectionGivesConvexCaps)
{
  obj3dDef *m = solidPrism({0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2}, 0, 2);
  EXPECT_NEAR(solidVolume(m), 6.0, 1e-5);
  plane3dDef p = makePlane(0, 0, 1, 0.5f);
  obj3dDef *c = obj3dCutByPlane(m, &p);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->nbFaces, 1 + 6 + 2);
  EXPECT_TRUE(closedCut(c));
  EXPECT_NEAR(solidVolume(c), 4.5, 1e-5);
  for (int i = 0; i < c->nbFaces; i++)
    EXPECT_TRUE(face3dIsConvex(c->faces[i].nbPoints, c->faces[i].vertexIndexes, c->vertices) ||
                c->faces[i].norm.z > 0.999f)
        << "face " << i;
  obj3dFree(c);
  obj3dFree(m);
}

TEST_F(PlaneCutTest, CutOnlyListedEdges)
{
  obj3dDef *m = meshkitCube();
  plane3dDef p = makePlane(0, 0, 1, 0.5f);
  // The four upright edges: the same solid as a full cut.
  listDef *uprights = NULL;
  for (int v = 0; v < 4; v++)
    listAdd(&uprights, &m->edges[solidEdge(m, v, v + 4)]);
  planeCutEdgesDef req = {m, uprights, p};
  obj3dDef *c = obj3dCutEdgesByPlane(&req);
  obj3dDef *full = obj3dCutByPlane(m, &p);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(closedCut(c));
  EXPECT_NEAR(solidVolume(c), 0.5, 1e-6);
  EXPECT_EQ(c->nbFaces, full->nbFaces);
  obj3dFree(c);
  obj3dFree(full);
  listFree(&uprights);

  // No edge listed: every wall keeps its lower corners and the cap takes
  // the bottom's place.
  req.edges = NULL;
  c = obj3dCutEdgesByPlane(&req);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->nbFaces, 6);
  EXPECT_TRUE(closedCut(c));
  EXPECT_NEAR(solidVolume(c), 1.0, 1e-6);
  obj3dFree(c);
  obj3dFree(m);
  EXPECT_EQ(obj3dCutEdgesByPlane(NULL), nullptr);
}

TEST_F(PlaneCutTest, EdgesBehindAPlane)
{
  obj3dDef *m = meshkitGrid(3, 2);
  plane3dDef p = makePlane(1, 0, 0, 1.5f);
  listDef *seeds = solidList({0});
  listDef *edges = obj3dEdgesBehindPlane(m, &p, seeds);
  // Every edge at a vertex of the columns x = 0 and x = 1.
  EXPECT_EQ(listCount(edges), 10);
  for (listDef *l = edges; l; l = l->next) {
    const segmentDef *e = (const segmentDef *)l->item;
    EXPECT_TRUE(m->vertices[e->vertex0].x <= 1.0f || m->vertices[e->vertex1].x <= 1.0f);
  }
  listFree(&edges);
  EXPECT_EQ(obj3dEdgesBehindPlane(m, &p, NULL), nullptr);
  EXPECT_EQ(obj3dEdgesBehindPlane(NULL, &p, seeds), nullptr);
  listFree(&seeds);
  obj3dFree(m);
}

}  // namespace
