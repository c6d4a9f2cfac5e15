// Vertex operations: insertion on an edge, merging, collapsing, deleting,
// short-edge merging (against the restarting walk it replaces), fans and the
// vertex-normal lookups.
#include <math.h>

#include "facerepl.h"
#include "topokit.h"
#include "vertops.h"
#include "zvmem.h"

namespace {

class VertOpsTest : public MeshTest {};

bool samePlace(const vertex3dDef &p, float x, float y, float z)
{
  return p.x == x && p.y == y && p.z == z;
}

// The corner positions of every face, for comparisons across renumbering.
std::vector<std::vector<std::vector<float>>> facePlaces(const obj3dDef *m)
{
  std::vector<std::vector<std::vector<float>>> r;
  for (int i = 0; i < m->nbFaces; i++) {
    r.emplace_back();
    for (int k = 0; k < m->faces[i].nbPoints; k++) {
      const vertex3dDef &p = m->vertices[m->faces[i].vertexIndexes[k]];
      r.back().push_back({p.x, p.y, p.z});
    }
  }
  return r;
}

TEST_F(VertOpsTest, InsertingAQuarterOfTheWayInBothFaces)
{
  obj3dDef *m = meshkitTagged();
  const segmentDef *s = topoInnerEdge(m);
  int a = s->vertex1, b = s->vertex0;  // from the higher vertex, against the edge
  const vertex3dDef pa = m->vertices[a], pb = m->vertices[b];
  obj3dInsertVertexOnEdge(m, a, b, 0.25f);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES | MESHKIT_TAGS, 2));
  ASSERT_EQ(m->nbVertices, 9);
  EXPECT_FLOAT_EQ(m->vertices[8].x, 0.75f * pa.x + 0.25f * pb.x);
  EXPECT_FLOAT_EQ(m->vertices[8].y, 0.75f * pa.y + 0.25f * pb.y);
  EXPECT_FLOAT_EQ(m->vertices[8].z, 0.75f * pa.z + 0.25f * pb.z);
  ASSERT_EQ(m->nbNormals, 9);  // one normal, not normalised
  EXPECT_FLOAT_EQ(m->normals[8].x, 0.75f * a + 0.25f * b);
  EXPECT_EQ(m->nbEdges, 13);
  int faces = 0;
  for (int i = 0; i < m->nbFaces; i++) {
    const face3dDef *f = &m->faces[i];
    for (int k = 0; k < f->nbPoints; k++) {
      if (f->vertexIndexes[k] != 8)
        continue;
      faces++;
      EXPECT_EQ(f->nbPoints, 5);
      EXPECT_EQ(f->normalIndexes[k], 8);
      EXPECT_EQ(face3dTexturePos(f)[k][0], (int)(0.75f * (3 * a + 1) + 0.25f * (3 * b + 1))) << "face " << i;
      EXPECT_EQ(face3dTexturePos(f)[k][1], (int)(0.75f * (7 * a + 2) + 0.25f * (7 * b + 2))) << "face " << i;
    }
  }
  EXPECT_EQ(faces, 2);
  obj3dFree(m);
}

TEST_F(VertOpsTest, InsertionRatioIsClampedAndOtherPairsOnlyAppend)
{
  struct {
    float t;
    int at;  // vertex whose place the new one takes
  } rows[] = {{-1.0f, 0}, {2.0f, 1}};
  for (auto &r : rows) {
    obj3dDef *m = meshkitQuad();
    obj3dInsertVertexOnEdge(m, 0, 1, r.t);
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
    const vertex3dDef &p = m->vertices[4], &q = m->vertices[r.at];
    EXPECT_TRUE(samePlace(p, q.x, q.y, q.z)) << r.t;
    obj3dFree(m);
  }
  obj3dDef *m = meshkitCube();
  cornerList before = topoCorners(m);
  obj3dInsertVertexOnEdge(m, 0, 7, 0.5f);  // a diagonal of the cube: no face has it
  EXPECT_EQ(m->nbVertices, 9);
  EXPECT_EQ(topoCorners(m), before);
  EXPECT_EQ(m->nbEdges, 12);
  obj3dInsertVertexOnEdge(m, 0, 99, 0.5f);
  EXPECT_EQ(m->nbVertices, 9);
  obj3dFree(m);
}

TEST_F(VertOpsTest, MergingKeepsTheSecondAlongAnEdgeAndTheFirstOtherwise)
{
  obj3dDef *m = meshkitCube();
  obj3dMergeVertices(m, 0, 1);  // an edge joins them: 0 goes into 1
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  EXPECT_EQ(m->nbVertices, 7);
  EXPECT_TRUE(samePlace(m->vertices[0], 1, 0, 0));
  obj3dFree(m);

  m = meshkitGrid(2, 1);
  obj3dMergeVertices(m, 0, 5);  // no edge: 5 goes into 0
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES));
  EXPECT_EQ(m->nbVertices, 5);
  EXPECT_EQ(topoCorners(m), (cornerList{{0, 1, 4, 3}, {1, 2, 0, 4}}));
  obj3dMergeVertices(m, 0, 0);
  obj3dMergeVertices(m, 0, 9);
  EXPECT_EQ(m->nbVertices, 5);
  obj3dFree(m);
}

TEST_F(VertOpsTest, CollapsingAnEdgeBetweenTwoQuads)
{
  obj3dDef *m = meshkitGrid(2, 1);  // (0 1 4 3) (1 2 5 4)
  EXPECT_EQ(obj3dCollapseEdge(m, 1, 4), 1);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  // The quads became fans around 1; the two triangles on 1-4 went; 1 is gone
  // and the vertices above it moved down.
  EXPECT_EQ(topoCorners(m), (cornerList{{3, 2, 0}, {3, 1, 4}}));
  EXPECT_EQ(m->nbVertices, 5);
  EXPECT_EQ(obj3dCollapseEdge(m, 0, 4), 0);  // no edge joins them
  EXPECT_EQ(obj3dCollapseEdge(m, 0, 0), 0);
  EXPECT_EQ(obj3dCollapseEdge(NULL, 0, 1), 0);
  obj3dFree(m);
}

// Two pentagons sharing a side with an extra point on it.  The extra point
// is vertex 2, and vertex 3 comes before it in the first pentagon: renumbering
// before removing would take out vertex 3's corner instead.
obj3dDef *pentagons()
{
  return meshkitBuild({0, 0, 0, 1, 0, 0, 1, 0.5f, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0},
                      {{3, 4, 0, 1, 2}, {1, 5, 6, 3, 2}});
}

TEST_F(VertOpsTest, DeletingTheExtraPointOfAChainRemovesTheRightCorner)
{
  obj3dDef *m = pentagons();
  EXPECT_EQ(m->nbEdges, 8);
  EXPECT_EQ(obj3dDeleteVertex(m, 2), 1);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  EXPECT_EQ(m->nbEdges, 7);
  EXPECT_EQ(facePlaces(m), (std::vector<std::vector<std::vector<float>>>{
                               {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}},
                               {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}}));
  obj3dFree(m);
}

TEST_F(VertOpsTest, DeletingOtherVertices)
{
  // Used by no face: only renumbering.
  obj3dDef *m = meshkitBuild({0, 0, 0, 1, 0, 0, 7, 7, 7, 1, 1, 0, 0, 1, 0}, {{0, 1, 3, 4}});
  EXPECT_EQ(obj3dDeleteVertex(m, 2), 1);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  EXPECT_EQ(topoCorners(m), (cornerList{{0, 1, 2, 3}}));
  obj3dFree(m);

  // A vertex of many edges collapses into its nearest neighbour.
  m = meshkitGrid(2, 2);
  m->vertices[5].x = 1.5f;  // now nearest to the centre 4
  EXPECT_EQ(obj3dDeleteVertex(m, 4), 1);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  EXPECT_EQ(m->nbVertices, 8);
  EXPECT_EQ(m->nbFaces, 6);
  // The corner of a single triangle: no chain to shorten, it collapses.
  obj3dDef *t = meshkitBuild({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
  EXPECT_EQ(obj3dDeleteVertex(t, 0), 1);
  EXPECT_TRUE(meshkitValidate(t));
  EXPECT_EQ(t->nbFaces, 0);
  EXPECT_EQ(obj3dDeleteVertex(t, 0), 0);  // no edges left
  EXPECT_EQ(obj3dDeleteVertex(m, -1), 0);
  obj3dFree(t);
  obj3dFree(m);
}

TEST_F(VertOpsTest, FanAroundTheCentreOfAGrid)
{
  obj3dDef *m = meshkitGrid(2, 2);
  obj3dFanAroundVertex(m, 4);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  EXPECT_EQ(m->nbFaces, 8);
  for (int i = 0; i < m->nbFaces; i++)
    EXPECT_EQ(m->faces[i].vertexIndexes[0], 4);
  obj3dFanAroundVertex(m, 4);
  EXPECT_EQ(m->nbFaces, 8);
  obj3dFree(m);
}

TEST_F(VertOpsTest, NormalLookups)
{
  obj3dDef *m = meshkitTagged();
  for (int v = 0; v < 8; v++)
    EXPECT_EQ(obj3dVertexNormalIndex(m, v), 7 - v);
  EXPECT_EQ(obj3dVertexNormalIndex(m, 8), -1);
  m->faces[5].normalIndexes[0] = 99;  // vertex 1: clamped to 7 first
  int *map = obj3dNormalVertexMap(m);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(m->faces[5].normalIndexes[0], 7);
  for (int n = 0; n < 8; n++)
    EXPECT_EQ(map[n], n == 7 ? 1 : 7 - n) << n;
  memFree(map);
  obj3dFree(m);
  m = meshkitCube();
  EXPECT_EQ(obj3dVertexNormalIndex(m, 0), -1);
  EXPECT_EQ(obj3dNormalVertexMap(m), nullptr);
  obj3dFree(m);
}

// ---- Short edges ------------------------------------------------------------------------

// The walk as first written: after each deletion, start again at edge 0.
void restartingMerge(obj3dDef *m, float distance)
{
  for (int i = 0; i < m->nbEdges; i++) {
    const segmentDef *e = &m->edges[i];
    vec3dDef d;
    vec3dSub(&d, &m->vertices[e->vertex0], &m->vertices[e->vertex1]);
    if (!(vec3dLength(&d) < distance))
      continue;
    listDef *l0 = obj3dFacesOfVertex(m, e->vertex0), *l1 = obj3dFacesOfVertex(m, e->vertex1);
    int v = listCount(l0) < listCount(l1) ? e->vertex0 : e->vertex1;
    listFree(&l0);
    listFree(&l1);
    if (obj3dDeleteVertex(m, v))
      i = -1;
  }
}

// A grid of 8 x 6 with short edges whose deletions touch no common face.
obj3dDef *gridWithShortEdges()
{
  obj3dDef *m = meshkitGrid(8, 6);  // vertex j * 9 + i at (i, j)
  m->vertices[10].x += 0.9f;        // (1, 1) towards (2, 1)
  m->vertices[33].y -= 0.92f;       // (6, 3) towards (6, 2)
  m->vertices[46].x += 0.95f;       // (1, 5) towards (2, 5)
  m->vertices[6].x += 0.97f;        // (6, 0) towards (7, 0), on the border
  obj3dComputeFacePlanes(m);
  // Extra points close to a corner: chains of two edges, on the border and
  // inside.
  obj3dInsertVertexOnEdge(m, 60, 61, 0.05f);
  obj3dInsertVertexOnEdge(m, 40, 49, 0.04f);
  return m;
}

TEST_F(VertOpsTest, ShortEdgesMergeAsTheRestartingWalkDoes)
{
  struct {
    const char *name;
    obj3dDef *(*make)();
    float distance;
    int vertices;  // left after the merge
    int merged;    // what the merge answers
  } rows[] = {
      {"grid", gridWithShortEdges, 0.2f, 59, 1},
      {"ring", []() {
         obj3dDef *m = meshkitCylinderRing(12);
         m->vertices[3] = m->vertices[2];
         m->vertices[3].z = 0.05f;
         return m;
       },
       0.1f, 23, 1},
      {"nothing short", meshkitTwoCubes, 0.5f, 16, 0},
  };
  for (auto &r : rows) {
    obj3dDef *fast = r.make(), *slow = r.make();
    EXPECT_EQ(r.merged, obj3dMergeShortEdges(fast, r.distance)) << r.name;
    restartingMerge(slow, r.distance);
    ASSERT_TRUE(meshkitValidate(fast, MESHKIT_EDGES, meshkitEuler(slow))) << r.name;
    EXPECT_TRUE(topoSameMesh(fast, slow, false)) << r.name;
    EXPECT_EQ(fast->nbVertices, r.vertices) << r.name;
    EXPECT_GE(topoShortestEdge(fast), r.distance) << r.name;
    obj3dFree(fast);
    obj3dFree(slow);
  }
}

TEST_F(VertOpsTest, ShortEdgesMergeUntilNoneIsShorter)
{
  for (int i = 0; i < meshkitNbFixtures; i++) {
    obj3dDef *m = meshkitFixtures[i].make();
    obj3dMergeShortEdges(m, 100.0f);  // longer than every edge
    EXPECT_TRUE(meshkitValidate(m)) << meshkitFixtures[i].name;
    EXPECT_EQ(m->nbEdges, 0) << meshkitFixtures[i].name;
    obj3dFree(m);
  }
  // Deletions that share faces: the result has no short edge and is whole.
  obj3dDef *m = meshkitGrid(6, 6);
  for (int v = 0; v < m->nbVertices; v += 3)
    m->vertices[v].x += 0.85f;
  obj3dMergeShortEdges(m, 0.3f);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  EXPECT_GE(topoShortestEdge(m), 0.3f);
  obj3dFree(m);
  EXPECT_EQ(0, obj3dMergeShortEdges(NULL, 1.0f));
}

}  // namespace
