// Edge doubling, tripling and opening, and edge extrusion.
#include <math.h>

#include "dbledge.h"
#include "reqlimit.h"
#include "solidkit.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

class DoubleEdgesTest : public MeshTest {};

// A list of the edges joining the given vertex pairs.
listDef *edgeList(const obj3dDef *m, const std::vector<std::pair<int, int>> &pairs)
{
  std::vector<int> idx;
  for (auto &p : pairs) {
    int e = solidEdge(m, p.first, p.second);
    EXPECT_GE(e, 0) << p.first << "-" << p.second;
    idx.push_back(e);
  }
  return solidList(idx);
}

int facesUsing(const obj3dDef *m, int v)
{
  int n = 0;
  for (int i = 0; i < m->nbFaces; i++)
    for (int k = 0; k < m->faces[i].nbPoints; k++)
      n += m->faces[i].vertexIndexes[k] == v;
  return n;
}

TEST_F(DoubleEdgesTest, RefusesWhatCannotOpen)
{
  obj3dDef *m = meshkitGrid(3, 2);
  EXPECT_EQ(obj3dDoubleEdges(NULL, NULL, 0), nullptr);
  EXPECT_EQ(obj3dDoubleEdges(m, NULL, 0), nullptr);
  // Two inner edges without a common end.
  listDef *l = edgeList(m, {{4, 5}, {6, 7}});
  EXPECT_EQ(obj3dDoubleEdges(m, l, DOUBLE_EDGES_BAND), nullptr);
  listFree(&l);
  // Two border edges meeting at a corner, and a border edge beside an inner one.
  l = edgeList(m, {{0, 1}, {1, 2}, {4, 5}, {0, 4}});
  EXPECT_EQ(obj3dDoubleEdges(m, l, DOUBLE_EDGES_BAND), nullptr);
  listFree(&l);
  EXPECT_EQ(m->nbVertices, 12);
  EXPECT_EQ(m->nbFaces, 6);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  obj3dFree(m);
}

// Two inner edges of a 3 x 2 grid meeting at vertex 5.
TEST_F(DoubleEdgesTest, ChainOfTwoEdges)
{
  obj3dDef *m = meshkitGrid(3, 2);
  listDef *l = edgeList(m, {{4, 5}, {5, 6}});
  doubleEdgesDef *d = obj3dDoubleEdges(m, l, DOUBLE_EDGES_BAND);
  listFree(&l);
  ASSERT_NO_FATAL_FAILURE(solidExpectEdit(m, d, 2, 14, 8, 1, false, 0.0f));
  ASSERT_EQ(m->nbFaces, 8);
  EXPECT_EQ(d->distance, 0.0f);
  // The ends of the chain keep their vertex; 5 stays only in the bands.
  EXPECT_EQ(facesUsing(m, 4), 3);
  EXPECT_EQ(facesUsing(m, 5), 2);
  for (int i = 6; i < 8; i++) {
    EXPECT_EQ(m->faces[i].nbPoints, 4);
    EXPECT_EQ(m->faces[i].normalIndexes, nullptr);
  }
  // Each copy moves towards its own side of the chain.
  float dy[2] = {d->entries[0].direction.y, d->entries[1].direction.y};
  EXPECT_NEAR(dy[0] * dy[1], -1.0f, 1e-6);
  doubleEdgesSetDistance(d, 0.5f);
  EXPECT_NEAR(m->vertices[d->entries[0].index].y, 1.0f + 0.5f * dy[0], 1e-6);
  doubleEdgesSetDistance(d, 0.0f);
  for (int i = 0; i < d->count; i++) {
    EXPECT_EQ(m->vertices[d->entries[i].index].x, 1.0f);
    EXPECT_EQ(m->vertices[d->entries[i].index].y, 1.0f);
  }
  doubleEdgesFree(d);
  obj3dFree(m);
}

// The middle ring of a tube of two rings of quads.
listDef *middleLoop(const obj3dDef *m)
{
  std::vector<std::pair<int, int>> loop;
  for (int i = 0; i < 6; i++)
    loop.push_back({6 + i, 6 + (i + 1) % 6});
  return edgeList(m, loop);
}

// Edges whose two ends both satisfy in.
template <typename F>
int edgesWithin(const obj3dDef *m, F in)
{
  int n = 0;
  for (int i = 0; i < m->nbEdges; i++)
    n += in(m->edges[i].vertex0) && in(m->edges[i].vertex1);
  return n;
}

TEST_F(DoubleEdgesTest, CylinderLoop)
{
  struct caseDef {
    int mode, faces, ringEdges;
  } cases[] = {{DOUBLE_EDGES_BAND, 18, 0}, {DOUBLE_EDGES_TRIPLE, 24, 6}, {DOUBLE_EDGES_HOLE, 12, 0}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.mode);
    obj3dDef *m = solidTube(6, 2);
    listDef *l = middleLoop(m);
    doubleEdgesDef *d = obj3dDoubleEdges(m, l, c.mode);
    listFree(&l);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->count, 12);
    EXPECT_EQ(m->nbVertices, 30);
    EXPECT_EQ(m->nbFaces, c.faces);
    doubleEdgesSetDistance(d, 1.0f);
    obj3dComputeFacePlanes(m);
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 0));
    EXPECT_TRUE(solidSidesOk(m, false));
    for (int i = 12; c.mode == DOUBLE_EDGES_BAND && i < m->nbFaces; i++)
      EXPECT_EQ(m->faces[i].nbPoints, 6);
    for (int i = 12; c.mode == DOUBLE_EDGES_TRIPLE && i < m->nbFaces; i++)
      EXPECT_EQ(m->faces[i].nbPoints, 4);
    // Rings of edges: the copies above, the copies below, and the old ring
    // only where two band faces meet along it.
    auto old = [](int v) { return v >= 6 && v < 12; };
    auto above = [m](int v) { return v >= 18 && m->vertices[v].z > 1.5f; };
    auto below = [m](int v) { return v >= 18 && m->vertices[v].z < 0.5f; };
    EXPECT_EQ(edgesWithin(m, old), c.ringEdges);
    EXPECT_EQ(edgesWithin(m, above), 6);
    EXPECT_EQ(edgesWithin(m, below), 6);
    int border = 0;
    for (int i = 0; i < m->nbEdges; i++)
      border += m->edges[i].face0 == m->edges[i].face1;
    EXPECT_EQ(border, c.mode == DOUBLE_EDGES_HOLE ? 24 : 12);
    doubleEdgesFree(d);
    obj3dFree(m);
  }
}

// The per-corner arrays of the faces that move to a copy stay with it.
TEST_F(DoubleEdgesTest, CopiesKeepTheCornerValues)
{
  obj3dDef *m = meshkitTagged();
  listDef *l = edgeList(m, {{0, 1}, {0, 2}});
  doubleEdgesDef *d = obj3dDoubleEdges(m, l, DOUBLE_EDGES_BAND);
  listFree(&l);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->count, 2);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  EXPECT_TRUE(solidSidesOk(m, true));
  // The cube's faces keep their tags; a copy of vertex 0 carries 0's.  The
  // two bands are default faces.
  ASSERT_EQ(m->nbFaces, 8);
  int copies = 0;
  for (int i = 0; i < 6; i++) {
    const face3dDef *f = &m->faces[i];
    ASSERT_NE(f->normalIndexes, nullptr);
    for (int k = 0; k < f->nbPoints; k++) {
      int v = f->vertexIndexes[k];
      copies += v >= 8;
      if (v >= 8)
        v = 0;
      EXPECT_EQ(m->normals[f->normalIndexes[k]].x, (float)v);
      EXPECT_EQ(face3dTexturePos(f)[k][0], 3 * v + 1);
      EXPECT_EQ(face3dTexturePos(f)[k][1], 7 * v + 2);
    }
  }
  EXPECT_EQ(m->faces[6].normalIndexes, nullptr);
  EXPECT_EQ(face3dTextureIndex(&m->faces[7]), -1);
  EXPECT_EQ(copies, 3);
  doubleEdgesFree(d);
  obj3dFree(m);
}

TEST_F(DoubleEdgesTest, ExtrudeOneEdgeOfAQuad)
{
  for (int both = 0; both < 2; both++) {
    SCOPED_TRACE(both);
    obj3dDef *m = meshkitQuad();
    listDef *l = edgeList(m, {{0, 1}});
    doubleEdgesDef *d = obj3dExtrudeEdges(m, l, 123.0f, 3, both);
    listFree(&l);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->count, 8);
    EXPECT_EQ(m->nbVertices, 12);
    EXPECT_EQ(m->nbFaces, both ? 7 : 4);
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, both ? 5 : 2));
    if (!both) {
      EXPECT_TRUE(solidSidesOk(m, false));
    }
    // Two columns of four, the last row one unit above the quad.
    int top = 0;
    for (int v = 4; v < 12; v++) {
      EXPECT_NEAR(m->vertices[v].z, (float)((v - 4) % 4) / 3.0f, 1e-6);
      top += m->vertices[v].z == 1.0f;
    }
    EXPECT_EQ(top, 2);
    // Distance 1 keeps the strip, 0 lays it on its edge.
    doubleEdgesSetDistance(d, 1.0f);
    EXPECT_NEAR(m->vertices[7].z, 1.0f, 1e-6);
    doubleEdgesSetDistance(d, 0.0f);
    for (int i = 0; i < d->count; i++) {
      const vertex3dDef *p = &m->vertices[d->entries[i].index];
      EXPECT_EQ(p->z, 0.0f);
      EXPECT_EQ(p->x, d->entries[i].base.x);
    }
    doubleEdgesFree(d);
    obj3dFree(m);
  }
  EXPECT_EQ(obj3dExtrudeEdges(NULL, NULL, 0, 1, 0), nullptr);
  EXPECT_EQ(doubleEdgesSetDistance(NULL, 1.0f), nullptr);
  doubleEdgesFree(NULL);
}

// A strip past what one request may make is refused before anything is
// made (counted in 64 bits: the largest int subdivides without wrapping);
// an allocation failing on the way leaves the mesh as it was too.
TEST_F(DoubleEdgesTest, ExtrusionPastTheRequestLimitOrOutOfMemoryLeavesTheMesh)
{
  const struct {
    int edges, segments, both;
  } refused[] = {{1, INT32_MAX, 0}, {1, INT32_MAX, 1}, {2, REQ_MAX_FACES / 2 + 1, 0}, {1, REQ_MAX_FACES / 2 + 1, 1}};
  for (const auto &t : refused) {
    SCOPED_TRACE(t.segments);
    obj3dDef *m = meshkitGrid(3, 2);
    listDef *l = edgeList(m, t.edges == 1 ? std::vector<std::pair<int, int>>{{0, 1}}
                                          : std::vector<std::pair<int, int>>{{0, 1}, {1, 2}});
    EXPECT_EQ(obj3dExtrudeEdges(m, l, 0, t.segments, t.both), nullptr);
    EXPECT_EQ(m->nbVertices, 12);
    EXPECT_EQ(m->nbFaces, 6);
    listFree(&l);
    obj3dFree(m);
  }
  testEachAllocationFailing(
      [&] {
        obj3dDef *m = NULL;
        listDef *l = NULL;
        testWithoutFailures([&] {
          m = meshkitGrid(3, 2);
          l = edgeList(m, {{0, 1}});
        });
        int edges = m->nbEdges;
        doubleEdgesDef *d = obj3dExtrudeEdges(m, l, 0, 2, 1);
        if (!d) {
          EXPECT_EQ(m->nbVertices, 12);
          EXPECT_EQ(m->nbFaces, 6);
          EXPECT_EQ(m->nbEdges, edges);
        }
        doubleEdgesFree(d);
        listFree(&l);
        obj3dFree(m);
        return d != NULL;
      },
      [](int, int) {});
}

}  // namespace
