// Vertex and edge bevels.
#include <math.h>

#include "bevel.h"
#include "solidkit.h"

namespace {

class BevelTest : public MeshTest {};

int facesOfSize(const obj3dDef *m, int n)
{
  int c = 0;
  for (int i = 0; i < m->nbFaces; i++)
    c += m->faces[i].nbPoints == n;
  return c;
}

TEST_F(BevelTest, CubeCorner)
{
  obj3dDef *m = meshkitCube();
  doubleEdgesDef *d = obj3dBevelVertex(m, 7);
  ASSERT_NO_FATAL_FAILURE(solidExpectEdit(m, d, 3, 10, 7, 2, true, 0.5f));
  ASSERT_EQ(m->nbFaces, 7);
  EXPECT_EQ(d->distance, 0.0f);
  EXPECT_EQ(facesOfSize(m, 5), 3);
  // The triangle follows the quad of the highest index (5, x = 1).
  EXPECT_EQ(m->faces[6].nbPoints, 3);
  EXPECT_NEAR(m->faces[6].norm.x, 1 / sqrtf(3.0f), 1e-6);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(d->entries[i].base.x, 1.0f);
    EXPECT_NEAR(vec3dLength(&d->entries[i].direction), 1.0f, 1e-6);
  }
  doubleEdgesSetDistance(d, 0.25f);
  EXPECT_TRUE(solidEntriesAt(d, 0.25f));
  doubleEdgesFree(d);

  // The corner at vertex 0 of what is left: the renumbering keeps the
  // entries pointing at the new vertices.
  d = obj3dBevelVertex(m, 0);
  ASSERT_NO_FATAL_FAILURE(solidExpectEdit(m, d, 3, 12, 8, 2, true, 0.5f));
  doubleEdgesFree(d);
  obj3dFree(m);
}

TEST_F(BevelTest, VertexRefusals)
{
  obj3dDef *m = meshkitQuad();
  EXPECT_EQ(obj3dBevelVertex(m, 0), nullptr);  // one face
  EXPECT_EQ(obj3dBevelVertex(m, 4), nullptr);
  EXPECT_EQ(obj3dBevelVertex(NULL, 0), nullptr);
  EXPECT_EQ(m->nbVertices, 4);
  obj3dFree(m);

  // A border vertex between two faces: the open fan orders from its end.
  m = meshkitGrid(3, 2);
  doubleEdgesDef *d = obj3dBevelVertex(m, 1);
  ASSERT_NO_FATAL_FAILURE(solidExpectEdit(m, d, 3, 14, 7, 1, false, 0.5f));
  doubleEdgesFree(d);
  obj3dFree(m);
}

// New corners take the replaced corner's normal and a texture position half
// way along the side.
TEST_F(BevelTest, CornerValuesStayParallel)
{
  obj3dDef *m = meshkitTagged();
  doubleEdgesDef *d = obj3dBevelVertex(m, 7);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  EXPECT_TRUE(meshkitTagOk(m, 7));
  int seen = 0;
  for (int i = 0; i < m->nbFaces; i++) {
    const face3dDef *f = &m->faces[i];
    ASSERT_NE(f->normalIndexes, nullptr);
    ASSERT_NE(face3dTexturePos(f), nullptr);
    for (int k = 0; k < f->nbPoints; k++) {
      int v = f->vertexIndexes[k];
      if (v < 7)
        continue;
      seen++;
      EXPECT_EQ(m->normals[f->normalIndexes[k]].x, 7.0f);
      // In the rewritten faces, half way from vertex 7 towards the
      // neighbour this corner slides to (the new face takes its values from
      // one face, which holds only two of those sides).
      if (f->nbPoints != 5)
        continue;
      const doubleEdgesEntryDef *e = &d->entries[v - 7];
      int w = (int)lroundf(e->base.x + e->direction.x) + 2 * (int)lroundf(e->base.y + e->direction.y) +
              4 * (int)lroundf(e->base.z + e->direction.z);
      EXPECT_EQ(face3dTexturePos(f)[k][0], (int)(22 + 0.5f * (float)(3 * w + 1 - 22)));
      EXPECT_EQ(face3dTexturePos(f)[k][1], (int)(51 + 0.5f * (float)(7 * w + 2 - 51)));
    }
  }
  EXPECT_EQ(seen, 3 * 2 + 3);
  doubleEdgesFree(d);

  d = obj3dBevelEdge(m, 0, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  EXPECT_TRUE(solidSidesOk(m, true));
  for (int i = 0; i < m->nbFaces; i++)
    EXPECT_NE(m->faces[i].normalIndexes, nullptr);
  doubleEdgesFree(d);
  obj3dFree(m);
}

TEST_F(BevelTest, CubeEdge)
{
  obj3dDef *m = meshkitCube();
  doubleEdgesDef *d = obj3dBevelEdge(m, 0, 1);
  ASSERT_NO_FATAL_FAILURE(solidExpectEdit(m, d, 4, 10, 7, 2, true, 0.5f));
  EXPECT_EQ(facesOfSize(m, 5), 2);
  EXPECT_EQ(facesOfSize(m, 4), 5);
  // The neighbours all lie one unit across the cut: distance 1 reaches them.
  doubleEdgesSetDistance(d, 1.0f);
  for (int i = 0; i < d->count; i++) {
    EXPECT_NEAR(vec3dLength(&d->entries[i].direction), 1.0f, 1e-6);
    const vertex3dDef *p = &m->vertices[d->entries[i].index];
    EXPECT_TRUE(p->y == 1.0f || p->z == 1.0f);
  }
  obj3dComputeFacePlanes(m);
  EXPECT_NEAR(solidVolume(m), 0.5, 1e-6);
  doubleEdgesFree(d);
  obj3dFree(m);
}

TEST_F(BevelTest, EdgeOfATetrahedron)
{
  // Triangles put one neighbour next to both ends of the edge.
  obj3dDef *m = meshkitTetra();
  doubleEdgesDef *d = obj3dBevelEdge(m, 0, 1);
  ASSERT_NO_FATAL_FAILURE(solidExpectEdit(m, d, 4, 6, 5, 2, true, 0.5f));
  doubleEdgesFree(d);
  obj3dFree(m);
}

TEST_F(BevelTest, EdgeRefusals)
{
  obj3dDef *m = meshkitGrid(3, 2);
  EXPECT_EQ(obj3dBevelEdge(m, 0, 1), nullptr);   // border edge
  EXPECT_EQ(obj3dBevelEdge(m, 0, 5), nullptr);   // no edge
  EXPECT_EQ(obj3dBevelEdge(m, 0, 99), nullptr);
  EXPECT_EQ(obj3dBevelEdge(NULL, 0, 1), nullptr);
  EXPECT_EQ(m->nbVertices, 12);
  EXPECT_EQ(m->nbFaces, 6);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  obj3dFree(m);

  // An inner edge reaching the border: the walk round its outer end would
  // stop at the border one step after the count of faces; it must close.
  m = meshkitFan(5);
  EXPECT_EQ(obj3dBevelEdge(m, 0, 2), nullptr);
  EXPECT_EQ(m->nbVertices, 6);
  EXPECT_EQ(m->nbFaces, 5);
  obj3dFree(m);
}

TEST_F(BevelTest, DropVertexAndFaceOrder)
{
  obj3dDef *m = meshkitGrid(1, 1);  // the quad (0, 1, 3, 2)
  obj3dDropVertex(m, 1);
  EXPECT_EQ(m->nbVertices, 3);
  // Indices above 1 go down; the faces' own 1 is not touched.
  EXPECT_EQ(solidCorners(m, 0), (std::vector<int>{0, 1, 2, 1}));
  EXPECT_EQ(m->vertices[1].y, 1.0f);
  EXPECT_EQ(m->vertices[2].x, 1.0f);
  for (int i = 0; i < m->nbEdges; i++)
    EXPECT_LT(std::max(m->edges[i].vertex0, m->edges[i].vertex1), 3);
  obj3dFree(m);

  listDef *l = solidList({2, 5, 1, 5});
  listSort(&l, faceIndexCompare);
  EXPECT_EQ(l->item, (void *)5);
  EXPECT_EQ(l->next->next->item, (void *)2);
  EXPECT_EQ(l->next->next->next->item, (void *)1);
  listFree(&l);
}

}  // namespace
