// Polygon tests and splits: convexity, diagonals, convex parts, fans,
// planarity, the 2D form, and the convex copy against the face-by-face walk
// and against the mass properties of closed meshes.
#include <math.h>

#include "facerepl.h"
#include "massprop.h"
#include "polysplit.h"
#include "topokit.h"
#include "zvmem.h"

namespace {

class PolySplitTest : public MeshTest {};

// An arrow pointing up: a pentagon with one reflex corner (vertex 3) in z = 0.
obj3dDef *arrow()
{
  return meshkitBuild({0, 0, 0, 2, 0, 0, 2, 2, 0, 1, 1, 0, 0, 2, 0}, {{0, 1, 2, 3, 4}});
}

// The L-shaped hexagon (unit cells at (0,0), (1,0), (0,1)) extruded to a
// closed prism of height 1: volume 3.
obj3dDef *lPrism()
{
  std::vector<float> xyz;
  const float l[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  for (int z = 0; z < 2; z++)
    for (auto &p : l)
      xyz.insert(xyz.end(), {p[0], p[1], (float)z});
  cornerList faces = {{5, 4, 3, 2, 1, 0}, {6, 7, 8, 9, 10, 11}};
  for (int i = 0; i < 6; i++)
    faces.push_back({i, (i + 1) % 6, 6 + (i + 1) % 6, 6 + i});
  return meshkitBuild(xyz, faces);
}

// A star-shaped prism: a 10-corner star (every other corner pulled in)
// extruded by 0.5; its caps have five reflex corners each.
obj3dDef *starPrism()
{
  std::vector<float> xyz;
  for (int z = 0; z < 2; z++)
    for (int i = 0; i < 10; i++) {
      double a = M_PI * i / 5, r = i % 2 ? 0.4 : 1.0;
      xyz.insert(xyz.end(), {(float)(r * cos(a)), (float)(r * sin(a)), 0.5f * z});
    }
  cornerList faces = {{}, {}};
  for (int i = 0; i < 10; i++) {
    faces[0].push_back(9 - i);
    faces[1].push_back(10 + i);
    faces.push_back({i, (i + 1) % 10, 10 + (i + 1) % 10, 10 + i});
  }
  return meshkitBuild(xyz, faces);
}

TEST_F(PolySplitTest, ConvexityOfSquareLAndArrow)
{
  obj3dDef *q = meshkitQuad(), *l = meshkitLHex(), *a = arrow();
  EXPECT_EQ(face3dIsConvex(4, q->faces[0].vertexIndexes, q->vertices), 1);
  EXPECT_EQ(face3dIsConvex(6, l->faces[0].vertexIndexes, l->vertices), 0);
  EXPECT_EQ(face3dIsConvex(5, a->faces[0].vertexIndexes, a->vertices), 0);
  const int line[4] = {0, 1, 1, 0};  // collinear corners pass
  EXPECT_EQ(face3dIsConvex(3, line, q->vertices), 1);
  obj3dFree(q);
  obj3dFree(l);
  obj3dFree(a);
}

TEST_F(PolySplitTest, DiagonalsInsideOutsideAndOnSides)
{
  obj3dDef *l = meshkitLHex();
  const face3dDef *f = &l->faces[0];
  struct {
    int a, b, want;
  } rows[] = {
      {0, 1, 0},  // a side
      {0, 3, 1},  // from a corner to the reflex corner, inside
      {1, 3, 1},
      {2, 4, 2},  // across the notch: outside
      {5, 2, 0},  // crosses the side 3-4
  };
  for (auto &r : rows)
    EXPECT_EQ(face3dDiagonalInside(f, l->vertices, r.a, r.b), r.want) << r.a << "-" << r.b;
  EXPECT_EQ(face3dDiagonalInside(NULL, l->vertices, 0, 3), -1);
  EXPECT_EQ(face3dDiagonalInside(f, NULL, 0, 3), -1);
  l->vertices[3].z = 0.01f;  // off the plane
  EXPECT_EQ(face3dDiagonalInside(f, l->vertices, 0, 3), -1);
  obj3dFree(l);
}

TEST_F(PolySplitTest, LHexagonBecomesTwoConvexQuads)
{
  obj3dDef *m = meshkitLHex();
  EXPECT_EQ(obj3dFaceToConvex(m, 0), 1);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  ASSERT_EQ(m->nbFaces, 2);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(m->faces[i].nbPoints, 4);
    EXPECT_EQ(face3dIsConvex(4, m->faces[i].vertexIndexes, m->vertices), 1);
  }
  EXPECT_EQ(obj3dFaceToConvex(m, 0), 0);  // convex now
  EXPECT_EQ(obj3dFaceToConvex(m, 2), 0);
  EXPECT_EQ(obj3dFaceToConvex(NULL, 0), 0);
  obj3dFree(m);
}

TEST_F(PolySplitTest, ArrowSplitsAtItsReflexCornerTowardsTheNearestCandidate)
{
  obj3dDef *m = arrow();
  face3dDef *parts;
  ASSERT_EQ(face3dConvexParts(&m->faces[0], m->vertices, &parts), 2);
  // From the reflex corner (position 3) to vertex 0: the candidates 0 and 1
  // lie equally far from the line through it, and 0 comes first.
  EXPECT_EQ(std::vector<int>(parts[0].vertexIndexes, parts[0].vertexIndexes + parts[0].nbPoints),
            (std::vector<int>{0, 3, 4}));
  EXPECT_EQ(std::vector<int>(parts[1].vertexIndexes, parts[1].vertexIndexes + parts[1].nbPoints),
            (std::vector<int>{0, 1, 2, 3}));
  for (int i = 0; i < 2; i++)
    face3dRelease(&parts[i]);
  memFree(parts);
  face3dDef *none;
  obj3dDef *q = meshkitQuad();
  EXPECT_EQ(face3dConvexParts(&q->faces[0], q->vertices, &none), 0);
  EXPECT_EQ(none, nullptr);
  obj3dFree(q);
  obj3dFree(m);
}

TEST_F(PolySplitTest, NonPlanarQuadsSplitAboveTheTolerance)
{
  struct {
    float lift;
    int added;
  } rows[] = {{0.01f, 1}, {0.001f, 0}};
  for (auto &r : rows) {
    obj3dDef *m = meshkitQuad();
    m->vertices[2].z = r.lift;
    EXPECT_EQ(obj3dFaceIsPlanar(m, 0), r.added ? 0 : 1) << r.lift;
    EXPECT_EQ(obj3dSplitNonPlanarFace(m, 0), r.added) << r.lift;
    EXPECT_EQ(m->nbFaces, 1 + r.added);
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
    obj3dFree(m);
  }
  obj3dDef *t = meshkitTetra();
  t->vertices[3].z = 5;  // a triangle is always planar
  EXPECT_EQ(obj3dFaceIsPlanar(t, 1), 1);
  EXPECT_EQ(obj3dSplitNonPlanarFace(t, 1), 0);
  EXPECT_EQ(obj3dSplitNonPlanarFace(t, 9), 0);
  obj3dFree(t);
}

TEST_F(PolySplitTest, HexagonFanFromAGivenCornerOrTheLongestPair)
{
  obj3dDef *m = meshkitBuild({2, 0, 0, 1, 1.7f, 0, -1, 1.7f, 0, -2, 0, 0, -1, -1.7f, 0, 1, -1.7f, 0},
                             {{0, 1, 2, 3, 4, 5}});
  face3dDef *tris;
  ASSERT_EQ(face3dFan(m->vertices, &m->faces[0], 2, &tris), 4);
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(tris[k].vertexIndexes[0], 2);
    face3dRelease(&tris[k]);
  }
  EXPECT_EQ(tris[0].nbPoints, 0);
  memFree(tris);
  // Without a vertex: the first corner of the longest pair (0 and 3).
  ASSERT_EQ(face3dFan(m->vertices, &m->faces[0], -1, &tris), 4);
  EXPECT_EQ(tris[0].vertexIndexes[0], 0);
  EXPECT_EQ(tris[0].vertexIndexes[1], 1);
  EXPECT_EQ(tris[3].vertexIndexes[2], 5);
  for (int k = 0; k < 4; k++)
    face3dRelease(&tris[k]);
  memFree(tris);
  obj3dFree(m);
}

TEST_F(PolySplitTest, PolygonOfARectangleFitsTheUnitSquare)
{
  obj3dDef *m = meshkitBuild({0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}, {{0, 1, 2, 3}});
  poly2dDef *p = obj3dFaceToPoly2d(m, 0);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->count, 4);
  float lo = 1, hi = 0;
  for (int k = 0; k < 4; k++)
    for (float c : {p->points[k].x, p->points[k].y}) {
      EXPECT_TRUE(c == 0.0f || c == 0.5f || c == 1.0f) << c;
      lo = std::min(lo, c);
      hi = std::max(hi, c);
    }
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 1.0f);
  poly2dFree(p);
  EXPECT_EQ(obj3dFaceToPoly2d(m, 1), nullptr);
  // All points in one place: every point at the origin.
  for (int v = 1; v < 4; v++)
    m->vertices[v] = m->vertices[0];
  p = obj3dFaceToPoly2d(m, 0);
  for (int k = 0; k < 4; k++)
    EXPECT_EQ(p->points[k].x + p->points[k].y, 0.0f);
  poly2dFree(p);
  poly2dFree(NULL);
  obj3dFree(m);
}

TEST_F(PolySplitTest, Coplanarity)
{
  obj3dDef *g = meshkitGrid(2, 1), *c = meshkitCube();
  EXPECT_EQ(face3dCoplanar(&g->faces[0], &g->faces[1], g->vertices), 1);
  EXPECT_EQ(face3dCoplanar(&c->faces[0], &c->faces[2], c->vertices), 0);
  g->vertices[5].z = 0.002f;  // within 1/256 of the other plane
  obj3dComputeFacePlanes(g);
  EXPECT_EQ(face3dCoplanar(&g->faces[0], &g->faces[1], g->vertices), 1);
  obj3dFree(g);
  obj3dFree(c);
}

// The convex copy is the same mesh as obj3dFaceToConvex applied index by
// index; it keeps the volume of a closed mesh.
TEST_F(PolySplitTest, ConvexCopyIsTheFaceByFaceWalkAndKeepsTheVolume)
{
  struct {
    const char *name;
    obj3dDef *(*make)();
    float volume;
    int added;  // faces the split adds
  } rows[] = {{"L prism", lPrism, 3.0f, 2}, {"star prism", starPrism, 0, 10}, {"cube", meshkitCube, 1.0f, 0}};
  for (auto &r : rows) {
    obj3dDef *m = r.make();
    obj3dDef *copy = obj3dConvexCopy(m);
    obj3dDef *walk = obj3dCopy(m);
    for (int i = 0; i < walk->nbFaces; i++)
      obj3dFaceToConvex(walk, i);
    ASSERT_TRUE(meshkitValidate(copy, MESHKIT_EDGES, 2)) << r.name;
    EXPECT_EQ(copy->nbFaces, m->nbFaces + r.added) << r.name;
    EXPECT_TRUE(topoSameMesh(copy, walk, true)) << r.name;
    for (int i = 0; i < copy->nbFaces; i++)
      EXPECT_EQ(face3dIsConvex(copy->faces[i].nbPoints, copy->faces[i].vertexIndexes, copy->vertices), 1)
          << r.name << " face " << i;
    massPropsDef *a = obj3dMassProperties(m, 1), *b = obj3dMassProperties(copy, 1);
    if (r.volume > 0) {
      EXPECT_NEAR(a->mass, r.volume, 1e-5) << r.name;
    }
    EXPECT_NEAR(b->mass, a->mass, 1e-5) << r.name;
    EXPECT_NEAR(b->center.x, a->center.x, 1e-5) << r.name;
    EXPECT_NEAR(b->center.y, a->center.y, 1e-5) << r.name;
    for (int k = 0; k < 9; k++)
      EXPECT_NEAR(b->inertia[k], a->inertia[k], 1e-5) << r.name;
    massPropsFree(a);
    massPropsFree(b);
    obj3dFree(walk);
    obj3dFree(copy);
    obj3dFree(m);
  }
  EXPECT_EQ(obj3dConvexCopy(NULL), nullptr);
}

TEST_F(PolySplitTest, SplitDiagonalCarriesTheCornerArrays)
{
  obj3dDef *m = meshkitTagged();
  face3dDef *two;
  ASSERT_EQ(face3dSplitDiagonal(&m->faces[1], 3, 1, &two), 2);
  obj3dReplaceFace(m, 1, two, 2, NULL, 0, NULL, 0);
  memFree(two);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES | MESHKIT_TAGS, 2));
  EXPECT_EQ(m->faces[1].nbPoints, 3);
  EXPECT_EQ(m->faces[2].nbPoints, 3);
  // Maps without a texture go to both pieces, each its own group.
  face3dSetTexture(&m->faces[0], -1);
  face3dSetMap(&m->faces[0], FACE3D_ALPHA, 0);
  ASSERT_EQ(face3dSplitDiagonal(&m->faces[0], 0, 2, &two), 2);
  EXPECT_EQ(face3dTextureIndex(&two[0]), -1);
  EXPECT_EQ(face3dAlphaIndex(&two[0]), 0);
  EXPECT_EQ(face3dAlphaIndex(&two[1]), 0);
  EXPECT_NE(two[0].tex, two[1].tex);
  EXPECT_NE(two[0].tex, m->faces[0].tex);
  EXPECT_EQ(face3dTexturePos(&two[1]), nullptr);
  face3dRelease(&two[0]);
  face3dRelease(&two[1]);
  memFree(two);
  obj3dFree(m);
}

TEST_F(PolySplitTest, DiagonalCandidatesOrderByKeyAndKeepTies)
{
  listDef *l = NULL;
  const float keys[] = {2, 1, 2, 0.5f};
  for (int i = 0; i < 4; i++)
    listAddSorted(&l, diagonalCandidateNew(i, keys[i]), diagonalCandidateCompare);
  std::vector<int> order;
  for (listDef *n = l; n; n = n->next)
    order.push_back(((diagonalCandidateDef *)n->item)->position);
  EXPECT_EQ(order, (std::vector<int>{3, 1, 0, 2}));
  for (listDef *n = l; n; n = n->next)
    diagonalCandidateFree((diagonalCandidateDef *)n->item);
  listFree(&l);
}

}  // namespace
