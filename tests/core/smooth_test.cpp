// Vertex-normal smoothing by crease angle and by smoothing group.
#include <math.h>
#include <string.h>

#include "meshkit.h"
#include "obj3d.h"
#include "tables.h"
#include "zvmem.h"

namespace {

class SmoothTest : public MeshTest {};

void expectNormal(const obj3dDef *m, int n, float x, float y, float z, const char *what = "")
{
  ASSERT_LT(n, m->nbNormals) << what;
  vec3dDef want = {x, y, z};
  vec3dNormalize(&want);
  EXPECT_NEAR(m->normals[n].x, want.x, 1e-6) << what << " normal " << n;
  EXPECT_NEAR(m->normals[n].y, want.y, 1e-6) << what << " normal " << n;
  EXPECT_NEAR(m->normals[n].z, want.z, 1e-6) << what << " normal " << n;
}

// The normal index of the corner of face f at vertex v.
int normalAt(const obj3dDef *m, int f, int v)
{
  const face3dDef *face = &m->faces[f];
  for (int k = 0; k < face->nbPoints; k++)
    if (face->vertexIndexes[k] == v)
      return face->normalIndexes ? face->normalIndexes[k] : -2;
  return -3;
}

void expectAllFaces(const obj3dDef *m, draw3dFunc f, bool withNormals, const char *what)
{
  for (int i = 0; i < m->nbFaces; i++) {
    EXPECT_EQ(m->faces[i].drawFunc, f) << what << " face " << i;
    EXPECT_EQ(m->faces[i].normalIndexes != NULL, withNormals) << what << " face " << i;
  }
}

// ---- By angle -----------------------------------------------------------------

TEST_F(SmoothTest, AngleOnTheFixtures)
{
  struct {
    const char *name;
    int degrees;
    int nbNormals;
  } rows[] = {
      {"cube", 0, 0},      // dot 0 is not above cos 0
      {"cube", 89, 0},     // nor above cos 89
      {"cube", 91, 8},
      {"cube", -269, 8},   // reduced to 91
      {"cube", 451, 8},
      {"tetra", 130, 4},   // dihedral angles 90 and about 125
      {"grid", 45, 0},     // coplanar neighbours never smooth
      {"fan", 90, 0},
      {"lhex", 90, 0},     // border edges only
      {"quad", 90, 0},
      {"ring", 59, 0},     // neighbours 60 degrees apart
      {"ring", 61, 12},
      {"twocubes", 91, 16},
      {"tagged", 91, 8},
  };
  for (auto &r : rows) {
    const meshkitFixtureDef *fx = NULL;
    for (int i = 0; i < meshkitNbFixtures; i++)
      if (!strcmp(meshkitFixtures[i].name, r.name))
        fx = &meshkitFixtures[i];
    ASSERT_NE(fx, nullptr);
    obj3dDef *m = fx->make();
    obj3dSmoothByAngle(m, r.degrees);
    EXPECT_EQ(m->nbNormals, r.nbNormals) << r.name << " " << r.degrees;
    expectAllFaces(m, r.nbNormals ? draw3dFacePhong : draw3dFaceFlat, r.nbNormals > 0, r.name);
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, fx->euler)) << r.name;
    obj3dFree(m);
  }
}

TEST_F(SmoothTest, AngleNormalsPointAlongTheSurface)
{
  obj3dDef *cube = meshkitCube();
  obj3dSmoothByAngle(cube, 91);
  for (int v = 0; v < 8; v++) {
    expectNormal(cube, v, v & 1 ? 1 : -1, v & 2 ? 1 : -1, v & 4 ? 1 : -1, "cube");
    for (int f = 0; f < 6; f++) {
      int n = normalAt(cube, f, v);
      EXPECT_TRUE(n == v || n == -3) << "face " << f << " vertex " << v;
    }
  }
  obj3dFree(cube);

  obj3dDef *ring = meshkitCylinderRing(6);
  obj3dSmoothByAngle(ring, 61);
  for (int v = 0; v < 12; v++)
    expectNormal(ring, v, ring->vertices[v].x, ring->vertices[v].y, 0, "ring");
  obj3dFree(ring);
}

// Faces 0 and 1 meet at about 11 degrees, faces 1 and 2 at about 67.
TEST_F(SmoothTest, AngleSmoothsOnlyShallowEdges)
{
  obj3dDef *m = meshkitGrid(3, 1);
  m->vertices[2].z = m->vertices[6].z = 0.2f;
  m->vertices[3].z = m->vertices[7].z = 5;
  obj3dComputeFacePlanes(m);
  obj3dSmoothByAngle(m, 30);
  ASSERT_EQ(m->nbNormals, 6);  // vertices 0, 1, 2, 4, 5, 6
  EXPECT_EQ(m->faces[0].drawFunc, draw3dFacePhong);
  EXPECT_EQ(m->faces[1].drawFunc, draw3dFacePhong);
  EXPECT_EQ(m->faces[2].drawFunc, draw3dFaceFlat);
  EXPECT_EQ(m->faces[2].normalIndexes, nullptr);
  EXPECT_EQ(normalAt(m, 0, 0), 0);
  EXPECT_EQ(normalAt(m, 0, 4), 3);
  EXPECT_EQ(normalAt(m, 1, 6), 5);
  const vec3dDef &n0 = m->faces[0].norm, &n1 = m->faces[1].norm;
  expectNormal(m, 0, n0.x, n0.y, n0.z);
  expectNormal(m, 1, n0.x + n1.x, n0.y + n1.y, n0.z + n1.z);
  expectNormal(m, 2, n1.x, n1.y, n1.z);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  obj3dFree(m);
}

// A border edge names one face twice: its "dot product" is the normal's own
// squared length, which rounding can put just under 1.0.  Such edges never
// smooth.
TEST_F(SmoothTest, BorderEdgesNeverSmooth)
{
  obj3dDef *m = NULL;
  for (int a = 1; a < 50 && !m; a++)
    for (int b = 1; b < 50 && !m; b++) {
      obj3dDef *t = meshkitBuild({0, 0, 0, 1, 0, 0, 0, (float)a, (float)b / 7}, {{0, 1, 2}});
      float d = vec3dDot(&t->faces[0].norm, &t->faces[0].norm);
      if (d < 1.0f && d > cosDeg(10))
        m = t;
      else
        obj3dFree(t);
    }
  ASSERT_NE(m, nullptr) << "no triangle whose unit normal squares below 1 in the sample";
  obj3dSmoothByAngle(m, 10);
  EXPECT_EQ(m->nbNormals, 0);
  EXPECT_EQ(m->faces[0].drawFunc, draw3dFaceFlat);
  EXPECT_EQ(m->faces[0].normalIndexes, nullptr);
  obj3dFree(m);
}

TEST_F(SmoothTest, AngleReplacesEarlierNormals)
{
  obj3dDef *m = meshkitTagged();
  obj3dSmoothByAngle(m, 0);
  EXPECT_EQ(m->nbNormals, 0);
  expectAllFaces(m, draw3dFaceFlat, false, "tagged");
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES));
  obj3dFree(m);
}

// ---- By group -----------------------------------------------------------------

class GroupTest : public SmoothTest {
 protected:
  rawMaterialDef mats[4];
  // Material of group g (0, 1, 2 or -1).
  rawMaterialDef *group(int g)
  {
    rawMaterialDef *m = &mats[g < 0 ? 3 : g];
    *m = defaultMat;
    m->smoothGroup = (int8_t)g;
    return m;
  }
};

TEST_F(GroupTest, GroupZeroMakesNoNormals)
{
  obj3dDef *m = meshkitTagged();
  obj3dSmoothByGroup(m);
  EXPECT_EQ(m->nbNormals, 0);
  EXPECT_EQ(m->normals, nullptr);
  expectAllFaces(m, draw3dFaceFlatRaster, false, "all group 0");
  obj3dFree(m);
}

TEST_F(GroupTest, OneGroupMakesOneNormalPerVertex)
{
  for (int g : {1, -1}) {
    obj3dDef *m = meshkitTwoCubes();
    for (int i = 0; i < m->nbFaces; i++)
      face3dSetMaterial(&m->faces[i], group(g));
    obj3dSmoothByGroup(m);
    ASSERT_EQ(m->nbNormals, 16);
    expectAllFaces(m, draw3dFacePhongRaster, true, "one group");
    for (int i = 0; i < m->nbFaces; i++)
      for (int k = 0; k < 4; k++)
        EXPECT_EQ(m->faces[i].normalIndexes[k], m->faces[i].vertexIndexes[k]);
    for (int v = 0; v < 8; v++)
      expectNormal(m, v, v & 1 ? 1 : -1, v & 2 ? 1 : -1, v & 4 ? 1 : -1);
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 4));
    obj3dFree(m);
  }
}

// More vertices than corners (points no face uses, as imported files
// hold): the per-vertex work stays inside its array and nothing is left behind.
TEST_F(GroupTest, VerticesBeyondTheCornersAreLeftAlone)
{
  obj3dDef *m = meshkitBuild({0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5, 6, 6, 6, 7, 7, 7}, {{0, 1, 2}});
  face3dSetMaterial(&m->faces[0], group(1));
  obj3dSmoothByGroup(m);
  ASSERT_EQ(m->nbNormals, 3);
  expectAllFaces(m, draw3dFacePhongRaster, true, "one triangle");
  obj3dFree(m);
}

TEST_F(GroupTest, OneGroupOnEveryFixture)
{
  for (int i = 0; i < meshkitNbFixtures; i++) {
    obj3dDef *m = meshkitFixtures[i].make();
    for (int f = 0; f < m->nbFaces; f++)
      face3dSetMaterial(&m->faces[f], group(1));
    obj3dSmoothByGroup(m);
    EXPECT_EQ(m->nbNormals, m->nbVertices) << meshkitFixtures[i].name;
    expectAllFaces(m, draw3dFacePhongRaster, true, meshkitFixtures[i].name);
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, meshkitFixtures[i].euler)) << meshkitFixtures[i].name;
    obj3dFree(m);
  }
}

// The top face in group 2, the others in group 1.  Vertex 4 lies on faces 1
// (top), 2 and 4; its list runs 4, 2, 1 (most recent first), face 4 is taken
// for group 1 and face 1 for group 2, and the representatives are held most
// recent first: group 2's normal comes before group 1's.
TEST_F(GroupTest, TwoGroupsSplitTheirVertices)
{
  obj3dDef *m = meshkitCube();
  for (int i = 0; i < 6; i++)
    face3dSetMaterial(&m->faces[i], group(i == 1 ? 2 : 1));
  obj3dSmoothByGroup(m);
  ASSERT_EQ(m->nbNormals, 12);
  for (int v = 0; v < 4; v++)
    expectNormal(m, v, v & 1 ? 1 : -1, v & 2 ? 1 : -1, -1);
  expectNormal(m, 4, 0, 0, 1, "vertex 4, group 2");
  expectNormal(m, 5, -1, -1, 0, "vertex 4, group 1");
  EXPECT_EQ(normalAt(m, 1, 4), 4);
  EXPECT_EQ(normalAt(m, 2, 4), 5);
  EXPECT_EQ(normalAt(m, 4, 4), 5);
  EXPECT_EQ(normalAt(m, 1, 7), 10);
  expectNormal(m, 11, 1, 1, 0, "vertex 7, group 1");
  expectAllFaces(m, draw3dFacePhongRaster, true, "two groups");
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  obj3dFree(m);
}

// Group -1 matches every group: its normal sums all faces of the vertex, a
// group-0 face too, but a group-0 face gets no normal of its own.
TEST_F(GroupTest, MatchAllGroupSumsEveryFace)
{
  obj3dDef *m = meshkitCube();
  for (int i = 0; i < 6; i++)
    face3dSetMaterial(&m->faces[i], group(i == 0 ? 0 : -1));
  obj3dSmoothByGroup(m);
  ASSERT_EQ(m->nbNormals, 8);
  for (int v = 0; v < 8; v++)
    expectNormal(m, v, v & 1 ? 1 : -1, v & 2 ? 1 : -1, v & 4 ? 1 : -1);
  EXPECT_EQ(m->faces[0].normalIndexes, nullptr);
  EXPECT_EQ(m->faces[0].drawFunc, draw3dFaceFlatRaster);
  for (int i = 1; i < 6; i++)
    EXPECT_EQ(m->faces[i].drawFunc, draw3dFacePhongRaster);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  obj3dFree(m);
}

// A face that names a vertex twice: both corners take the same normal, and
// a face with a corner out of range gets none.  Vertex 0 lies on face 1
// (group 2) and twice on face 0 (group 1); its list runs face 1, face 0,
// face 0, so group 1's normal comes first.
TEST_F(GroupTest, RepeatedCornersShareTheirNormal)
{
  obj3dDef *m = obj3dNew();
  m->nbVertices = 4;
  m->vertices = (vertex3dDef *)memCalloc(4, sizeof(vertex3dDef));
  const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int v = 0; v < 4; v++) {
    m->vertices[v].x = xy[v][0];
    m->vertices[v].y = xy[v][1];
  }
  const int corners[3][4] = {{0, 1, 0, 2}, {0, 2, 3, -1}, {1, 2, 9, -1}};
  const int counts[3] = {4, 3, 3};
  m->nbFaces = 3;
  m->faces = face3dArrayNew(3);
  for (int i = 0; i < 3; i++) {
    m->faces[i].nbPoints = counts[i];
    m->faces[i].vertexIndexes = (int *)memAlloc(counts[i] * (int)sizeof(int));
    memcpy(m->faces[i].vertexIndexes, corners[i], counts[i] * sizeof(int));
    face3dSetMaterial(&m->faces[i], group(i == 1 ? 2 : 1));
  }
  obj3dComputeFacePlanes(m);
  obj3dSmoothByGroup(m);
  ASSERT_EQ(m->nbNormals, 6);
  const int want0[4] = {0, 2, 0, 3}, want1[3] = {1, 4, 5};
  ASSERT_NE(m->faces[0].normalIndexes, nullptr);
  ASSERT_NE(m->faces[1].normalIndexes, nullptr);
  for (int k = 0; k < 4; k++)
    EXPECT_EQ(m->faces[0].normalIndexes[k], want0[k]) << "face 0 corner " << k;
  for (int k = 0; k < 3; k++)
    EXPECT_EQ(m->faces[1].normalIndexes[k], want1[k]) << "face 1 corner " << k;
  EXPECT_EQ(m->faces[0].drawFunc, draw3dFacePhongRaster);
  EXPECT_EQ(m->faces[2].normalIndexes, nullptr);
  EXPECT_EQ(m->faces[2].drawFunc, draw3dFaceFlatRaster);
  obj3dFree(m);
}

}  // namespace
