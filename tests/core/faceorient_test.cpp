// Face separation and orientation.
#include <stdio.h>
#include <time.h>

#include <random>

#include "faceorient.h"
#include "facerepl.h"
#include "solidkit.h"

namespace {

class FaceOrientTest : public MeshTest {};

// ---- Separation ------------------------------------------------------------------

TEST_F(FaceOrientTest, SeparateTheTopOfACube)
{
  obj3dDef *m = meshkitCube();
  listDef *l = solidList({1});
  obj3dDef *top = obj3dSeparateFaces(m, l, 1);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->nbFaces, 1);
  EXPECT_EQ(top->nbVertices, 4);
  ASSERT_EQ(top->nbEdges, 4);
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(top->edges[i].face0, top->edges[i].face1);
  EXPECT_EQ(solidCorners(top, 0), (std::vector<int>{0, 1, 3, 2}));
  EXPECT_EQ(top->vertices[3].x, 1.0f);
  EXPECT_EQ(top->faces[0].drawFunc, draw3dFaceFlatRaster);
  EXPECT_EQ(top->nbBoundSpheres, 1);
  EXPECT_TRUE(meshkitValidate(top, MESHKIT_EDGES, 1));
  // Every top vertex is also used by a side face, so the cube keeps all 8.
  EXPECT_EQ(m->nbFaces, 5);
  EXPECT_EQ(m->nbVertices, 8);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  obj3dFree(top);
  obj3dFree(m);
  listFree(&l);
}

TEST_F(FaceOrientTest, SeparateKeepsOrMovesPoints)
{
  // remove 0: the source keeps everything; the copies lose their texture.
  obj3dDef *m = meshkitTagged();
  listDef *l = solidList({0, 1});
  obj3dDef *part = obj3dSeparateFaces(m, l, 0);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(m->nbFaces, 6);
  EXPECT_EQ(m->nbVertices, 8);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES | MESHKIT_TAGS, 2));
  EXPECT_EQ(part->nbFaces, 2);
  EXPECT_EQ(part->nbVertices, 8);
  EXPECT_EQ(part->nbNormals, 8);
  EXPECT_EQ(part->nbTextures, 0);
  for (int i = 0; i < 2; i++) {
    const face3dDef *f = &part->faces[i];
    EXPECT_EQ(f->drawFunc, draw3dFacePhongRaster);
    EXPECT_EQ(face3dTextureIndex(f), -1);
    EXPECT_EQ(face3dTexturePos(f), nullptr);
    for (int k = 0; k < f->nbPoints; k++)
      EXPECT_EQ(part->normals[f->normalIndexes[k]].x, part->vertices[f->vertexIndexes[k]].x +
                                                         2 * part->vertices[f->vertexIndexes[k]].y +
                                                         4 * part->vertices[f->vertexIndexes[k]].z);
  }
  EXPECT_TRUE(meshkitValidate(part, MESHKIT_EDGES, 2));
  obj3dFree(part);
  listFree(&l);
  obj3dFree(m);

  // remove 1 of a whole cube of two: each mesh holds one cube.
  m = meshkitTwoCubes();
  l = solidList({6, 7, 8, 9, 10, 11, 99, -1});
  part = obj3dSeparateFaces(m, l, 1);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(m->nbVertices, 8);
  EXPECT_EQ(part->nbVertices, 8);
  EXPECT_EQ(part->vertices[0].x, 3.0f);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  EXPECT_TRUE(meshkitValidate(part, MESHKIT_EDGES, 2));
  EXPECT_TRUE(solidSidesOk(part, true));
  obj3dFree(part);
  listFree(&l);
  obj3dFree(m);
  EXPECT_EQ(obj3dSeparateFaces(NULL, NULL, 1), nullptr);
}

// ---- Orientation ------------------------------------------------------------------

// The defined walk: restart from the first edge after every change.
void restartingWalk(obj3dDef *m)
{
  std::vector<int> marked(m->nbFaces, 0);
  int count = 0;
  auto idx = [m](const face3dDef *f) { return (int)(f - m->faces); };
  while (count < m->nbFaces) {
    int first = 0;
    while (first < m->nbFaces && marked[first])
      first++;
    if (first == m->nbFaces)
      break;
    marked[first] = 1;
    count++;
    for (int e = 0; e < m->nbEdges; e++) {
      const segmentDef *s = &m->edges[e];
      int f0 = s->face0, f1 = s->face1;
      if (marked[f0] == marked[f1])
        continue;
      face3dDef *U = &m->faces[marked[f0] ? f1 : f0], *V = &m->faces[marked[f0] ? f0 : f1];
      int a = -1, pe = -1;
      for (int k = 0; k < V->nbPoints; k++)
        if (V->vertexIndexes[k] == s->vertex0 && a < 0)
          a = k;
      for (int k = 0; k < U->nbPoints; k++)
        if (U->vertexIndexes[k] == s->vertex0 && pe < 0)
          pe = k;
      int c = V->vertexIndexes[(a + 1) % V->nbPoints];
      int after = U->vertexIndexes[(pe + 1) % U->nbPoints];
      int before = U->vertexIndexes[(pe + U->nbPoints - 1) % U->nbPoints];
      if ((c == s->vertex1 && after == s->vertex1) || (c != s->vertex1 && before == s->vertex1))
        face3dReverse(U);
      marked[idx(U)] = 1;
      count++;
      e = -1;
    }
  }
}

void flipRandomFaces(obj3dDef *m, unsigned seed)
{
  std::mt19937 rng(seed);
  for (int i = 0; i < m->nbFaces; i++)
    if (rng() & 1)
      face3dReverse(&m->faces[i]);
}

TEST_F(FaceOrientTest, CubeWithTwoReversedFaces)
{
  obj3dDef *m = meshkitCube();
  std::vector<int> face0 = solidCorners(m, 0);
  face3dReverse(&m->faces[2]);
  face3dReverse(&m->faces[5]);
  obj3dFixOrientation(m);
  EXPECT_TRUE(solidSidesOk(m, true));
  EXPECT_EQ(solidCorners(m, 0), face0);
  EXPECT_NEAR(m->faces[2].norm.y, -1.0f, 1e-6);
  // The walk keeps its marks to itself: the faces' working storage is not made.
  EXPECT_EQ(m->shades, nullptr);
  EXPECT_EQ(m->frames, nullptr);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  obj3dFree(m);
}

TEST_F(FaceOrientTest, TwoCubesEachFromItsLowestFace)
{
  obj3dDef *m = meshkitTwoCubes();
  // The first cube's face 0 is turned inwards: that cube follows it; the
  // second keeps its outward face 6 and so stays outward.
  face3dReverse(&m->faces[0]);
  face3dReverse(&m->faces[9]);
  obj3dFixOrientation(m);
  EXPECT_TRUE(solidSidesOk(m, true));
  obj3dComputeFacePlanes(m);
  EXPECT_NEAR(solidVolume(m), -1.0 + 1.0, 1e-5);
  EXPECT_NEAR(m->faces[1].norm.z, -1.0f, 1e-6);  // first cube inward
  EXPECT_NEAR(m->faces[7].norm.z, 1.0f, 1e-6);   // second cube outward
  obj3dFree(m);
}

TEST_F(FaceOrientTest, FaceReachedOnlyThroughTheFirstEdge)
{
  obj3dDef *m = meshkitBuild({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, -1, 0}, {{0, 1, 2}, {0, 1, 3}});
  int shared = solidEdge(m, 0, 1);
  std::swap(m->edges[0], m->edges[shared]);
  obj3dFixOrientation(m);
  EXPECT_EQ(solidCorners(m, 1), (std::vector<int>{3, 1, 0}));
  EXPECT_TRUE(solidSidesOk(m, false));
  obj3dFree(m);
}

// Where the direction depends on the road it takes (a Moebius strip), the
// result is the restarting walk's.
TEST_F(FaceOrientTest, SameResultAsTheRestartingWalk)
{
  std::vector<float> xyz;
  std::vector<std::vector<int>> faces;
  const int n = 12;
  for (int i = 0; i < n; i++) {
    double a = 2.0 * M_PI * i / n, t = a / 2;
    for (int s = -1; s <= 1; s += 2)
      xyz.insert(xyz.end(), {(float)((2 + s * 0.5 * cos(t)) * cos(a)), (float)((2 + s * 0.5 * cos(t)) * sin(a)),
                             (float)(s * 0.5 * sin(t))});
  }
  for (int i = 0; i < n; i++) {
    int a = 2 * i, b = 2 * i + 1, c = 2 * ((i + 1) % n), d = c + 1;
    if (i == n - 1)
      std::swap(c, d);  // the half twist
    faces.push_back({a, c, d, b});
  }
  for (unsigned seed = 1; seed <= 20; seed++) {
    SCOPED_TRACE(seed);
    obj3dDef *m = meshkitBuild(xyz, faces);
    obj3dDef *sphere = solidSphere(7, 5);
    flipRandomFaces(m, seed);
    flipRandomFaces(sphere, seed);
    for (obj3dDef *mesh : {m, sphere}) {
      obj3dDef *ref = obj3dCopy(mesh);
      restartingWalk(ref);
      obj3dFixOrientation(mesh);
      EXPECT_EQ(solidCornerText(mesh), solidCornerText(ref));
      obj3dFree(ref);
    }
    EXPECT_TRUE(solidSidesOk(sphere, true));
    obj3dFree(m);
    obj3dFree(sphere);
  }
}

TEST_F(FaceOrientTest, LargeFlippedSphere)
{
  // A quarter of the size whose speed matters (100k faces), to keep the
  // sanitized run short; the time is printed, never asserted.
  obj3dDef *m = solidSphere(160, 158);
  ASSERT_GE(m->nbFaces, 25000);
  flipRandomFaces(m, 7);
  ASSERT_FALSE(solidSidesOk(m, true));
  clock_t t0 = clock();
  obj3dFixOrientation(m);
  double s = (double)(clock() - t0) / CLOCKS_PER_SEC;
  printf("orientation of %d faces: %.3f s\n", m->nbFaces, s);
  EXPECT_TRUE(solidSidesOk(m, true));
  obj3dFree(m);
}

}  // namespace
