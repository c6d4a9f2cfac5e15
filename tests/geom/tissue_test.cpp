// The cloth record and the camera-facing beam.
#include <gtest/gtest.h>
#include <string.h>

#include "beam.h"
#include "geomkit.h"
#include "meshkit.h"
#include "tissue.h"

namespace {

// Checks how a cloth grid is built and stepped, and how a two-ended beam is built from a path and
// a view matrix. Both builders return NULL for input they cannot use; otherwise the test owns the
// result and frees it.
class TissueTest : public GeomTest {};

TEST_F(TissueTest, ClothNeedsTwoPointsEachWayAndAPositiveSize)
{
  EXPECT_EQ(nullptr, clothNew(1, 5, 10));
  EXPECT_EQ(nullptr, clothNew(5, 1, 10));
  EXPECT_EQ(nullptr, clothNew(5, 5, 0));
  EXPECT_EQ(nullptr, clothNew(5, 5, -1));
  clothDef *c = clothNew(3, 4, 10);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(12, c->pointCount);
  ASSERT_NE(nullptr, c->mesh);
  EXPECT_EQ(12, c->mesh->nbVertices);
  // The cloth's points are the mesh's own vertex array, so a change to one shows in the other.
  EXPECT_EQ(c->mesh->vertices, c->points);
  vec3dDef lo, hi;
  obj3dBoundingBox(c->mesh, &lo, &hi);
  EXPECT_FLOAT_EQ(10, hi.x - lo.x);
  EXPECT_FLOAT_EQ(10, hi.y - lo.y);
  EXPECT_EQ(0, hi.z - lo.z);
  const float params[7] = {0.0001f, 10, 10, 1, 0, 0, 9.8f};
  for (int i = 0; i < 7; i++)
    EXPECT_EQ(params[i], c->params[i]) << i;
  point3dDef zero;
  // The comparison is bytewise, so a negative zero in the work arrays would fail too.
  memset(&zero, 0, sizeof zero);
  for (int i = 0; i < c->pointCount; i++) {
    EXPECT_EQ(0, memcmp(&zero, &c->workA[i], sizeof zero));
    EXPECT_EQ(0, memcmp(&zero, &c->workB[i], sizeof zero));
  }
  // The copy has to be taken before the step, which works on the cloth's own mesh; a fresh cloth
  // must come out unchanged to the byte.
  obj3dDef *before = obj3dCopy(c->mesh);
  clothStep(c);
  EXPECT_EQ(0, memcmp(before->vertices, c->mesh->vertices, sizeof(vertex3dDef) * 12));
  obj3dFree(before);
  clothFree(c);
  clothFree(NULL);
}

TEST_F(TissueTest, BeamIsAStripOfTwoCapsAndAMiddleFaceTurnedToTheView)
{
  mat3dDef view;
  mat3dIdentity(&view);
  view.m[11] = -50;  // the eye on the z axis
  // A single vertex gives the beam no direction.
  obj3dDef *one = meshkitBuild({0, 0, 0}, {});
  EXPECT_EQ(nullptr, obj3dNewBeam(one, 1, &view));
  obj3dFree(one);
  EXPECT_EQ(nullptr, obj3dNewBeam(NULL, 1, &view));

  obj3dDef *path = meshkitBuild({0, 0, 0, 10, 0, 0, 3, 3, 3}, {{0, 1, 2}});
  // Needed before the beam is built, because the last checks expect the beam to carry the path's
  // sphere.
  obj3dComputeBoundSphere(path);
  obj3dDef *b = obj3dNewBeam(path, 2, &view);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(6, b->nbVertices);
  ASSERT_EQ(3, b->nbFaces);
  // Neighbouring faces run along their shared edge in opposite directions, 1-2 against 2-1 and 3-4
  // against 4-3. Two shared edges leave 3 + 4 + 3 - 2 = 8.
  const std::vector<std::vector<int>> faces = {{0, 1, 2}, {2, 1, 3, 4}, {4, 3, 5}};
  for (int f = 0; f < 3; f++) {
    ASSERT_EQ((int)faces[f].size(), b->faces[f].nbPoints);
    for (int k = 0; k < b->faces[f].nbPoints; k++)
      EXPECT_EQ(faces[f][k], b->faces[f].vertexIndexes[k]);
  }
  EXPECT_EQ(0, b->nbNormals);
  EXPECT_EQ(8, b->nbEdges);
  EXPECT_TRUE(meshkitValidate(b));
  // Along x, seen down the z axis: the frame's rows are the view's x axis,
  // -z and y, placed at each end.
  const float expect[6][3] = {{0, 0, 2}, {-2, 0, 0}, {2, 0, 0}, {8, 0, 0}, {12, 0, 0}, {10, 0, -2}};
  // Size 2 puts the corners at x = 0 ± 2 and 10 ± 2 and the tips at z = 2 and -2. The path's third
  // vertex (3, 3, 3) has no effect.
  for (int v = 0; v < 6; v++) {
    EXPECT_FLOAT_EQ(expect[v][0], b->vertices[v].x) << v;
    EXPECT_FLOAT_EQ(expect[v][1], b->vertices[v].y) << v;
    EXPECT_FLOAT_EQ(expect[v][2], b->vertices[v].z) << v;
  }
  EXPECT_EQ(path->nbBoundSpheres, b->nbBoundSpheres);
  EXPECT_EQ(path->boundRadii[0], b->boundRadii[0]);
  EXPECT_EQ(path->boundCentres[0].y, b->boundCentres[0].y);
  obj3dFree(b);
  obj3dFree(path);
}

}  // namespace
