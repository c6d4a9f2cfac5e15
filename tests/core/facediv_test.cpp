// Face subdivision and inset.
#include <math.h>

#include <algorithm>

#include "facediv.h"
#include "facerepl.h"
#include "solidkit.h"
#include "testkit.h"
#include "topokit.h"
#include "vertops.h"
#include "zvmem.h"

namespace {

// Small meshes go through the four ways of dividing a face: a fan to its centre, a split into
// quads, an inset ring and a notch at one edge. The tests then check counts, positions and mesh
// validity by numbers worked out by hand. New vertices are appended, so a test can name them by
// index, while the faces after a divided one move up. The last test needs no hand-made numbers: it
// builds two equal meshes, divides one with obj3dFacesDivide and the other step by step with
// divideOneByOne, and expects the same mesh, results and input lists.
class FaceDivTest : public MeshTest {};

bool holdsVertex(const face3dDef *f, int v)
{
  return std::find(f->vertexIndexes, f->vertexIndexes + f->nbPoints, v) != f->vertexIndexes + f->nbPoints;
}

TEST_F(FaceDivTest, SplitMiddleMakesAFan)
{
  obj3dDef *m = meshkitQuad();
  obj3dFaceSplitMiddle(m, 0);
  ASSERT_EQ(m->nbFaces, 4);
  // The quad's four vertices gain the centre, and its four edges gain one spoke per corner, which
  // makes 5 and 8.
  EXPECT_EQ(m->nbVertices, 5);
  EXPECT_EQ(m->nbEdges, 8);
  EXPECT_FLOAT_EQ(m->vertices[4].x, 0.5f);
  EXPECT_FLOAT_EQ(m->vertices[4].y, 0.5f);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(m->faces[i].nbPoints, 3);
    EXPECT_EQ(m->faces[i].vertexIndexes[0], 4);
    EXPECT_NEAR(m->faces[i].norm.z, 1.0f, 1e-6);
  }
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  // The faces are now 0 to 3, so 4 is one past the end. Both calls must leave the mesh alone.
  obj3dFaceSplitMiddle(m, 4);
  obj3dFaceSplitMiddle(m, -1);
  EXPECT_EQ(m->nbFaces, 4);
  obj3dFree(m);

  // Normals and texture positions of a tagged face follow their corners;
  // the centre gets the mean normal and the integer mean texture position.
  m = meshkitTagged();
  obj3dFaceSplitMiddle(m, 1);  // the top face 4, 5, 7, 6
  // One of six faces becomes four, 6 - 1 + 4 = 9, and the eight normals gain one for the centre.
  EXPECT_EQ(m->nbFaces, 9);
  EXPECT_EQ(m->nbNormals, 9);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES | MESHKIT_TAGS, 2));
  // The corners' normals have x values 4, 5, 7 and 6, whose mean is 22 / 4 = 5.5.
  EXPECT_FLOAT_EQ(m->normals[8].x, 5.5f);
  const face3dDef *t = &m->faces[1];
  EXPECT_EQ(t->normalIndexes[0], 8);
  // Integer division drops the rest: 70 / 4 gives 17 here, and 162 / 4 gives 40 below.
  EXPECT_EQ(face3dTexturePos(t)[0][0], (13 + 16 + 22 + 19) / 4);
  EXPECT_EQ(face3dTexturePos(t)[0][1], (30 + 37 + 51 + 44) / 4);
  obj3dFree(m);
}

TEST_F(FaceDivTest, DivideOneFaceOfACube)
{
  obj3dDef *m = meshkitCube();
  listDef *in = solidList({1});
  listDef *out = obj3dFacesDivide(m, in);
  EXPECT_EQ(listCount(out), 4);
  // Eight corners, four side midpoints (8 to 11) and one centre, added last as vertex 12.
  EXPECT_EQ(m->nbVertices, 13);
  ASSERT_EQ(m->nbFaces, 9);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  EXPECT_TRUE(solidSidesOk(m, true));
  int quads = 0, pentagons = 0;
  for (int i = 0; i < m->nbFaces; i++) {
    quads += m->faces[i].nbPoints == 4;
    pentagons += m->faces[i].nbPoints == 5;
  }
  EXPECT_EQ(quads, 5);  // the bottom and the four new quads
  // The four side faces each share one edge with the top, and take its midpoint as a fifth corner
  // so that no gap opens along the divided edge.
  EXPECT_EQ(pentagons, 4);
  for (listDef *l = out; l; l = l->next) {
    const face3dDef *f = &m->faces[(intptr_t)l->item];
    EXPECT_EQ(f->nbPoints, 4);
    EXPECT_TRUE(holdsVertex(f, 12));
    EXPECT_NEAR(f->norm.z, 1.0f, 1e-6);
  }
  EXPECT_FLOAT_EQ(m->vertices[12].z, 1.0f);
  listFree(&in);
  listFree(&out);
  obj3dFree(m);
}

TEST_F(FaceDivTest, DivideTwoNeighbours)
{
  obj3dDef *m = meshkitCube();
  listDef *in = solidList({1, 3});  // the top, then the side y = 1
  listDef *out = obj3dFacesDivide(m, in);
  ASSERT_EQ(listCount(out), 8);
  // The two faces have eight sides but share one edge, which gets a single midpoint: seven
  // midpoints (8 to 14), then the centres 15 and 16.
  EXPECT_EQ(m->nbVertices, 8 + 7 + 2);
  EXPECT_EQ(m->nbFaces, 12);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  EXPECT_TRUE(solidSidesOk(m, true));
  // Every result index names one of the new quads, each around its centre.
  std::vector<int> seen;
  for (listDef *l = out; l; l = l->next) {
    int i = (int)(intptr_t)l->item;
    ASSERT_TRUE(i >= 0 && i < m->nbFaces);
    seen.push_back(i);
    const face3dDef *f = &m->faces[i];
    EXPECT_EQ(f->nbPoints, 4);
    // With two bools, != means exactly one of them: a quad touching both centres, or neither,
    // fails.
    EXPECT_TRUE(holdsVertex(f, 15) != holdsVertex(f, 16));
  }
  std::sort(seen.begin(), seen.end());
  // In a sorted list std::unique returns the end only if nothing repeats. Dividing the second face
  // moves faces, so an index left unadjusted could show up here as a repeat.
  EXPECT_TRUE(std::unique(seen.begin(), seen.end()) == seen.end());
  listFree(&in);
  listFree(&out);
  obj3dFree(m);
}

TEST_F(FaceDivTest, InsetAtHalf)
{
  obj3dDef *m = meshkitBuild({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}, {{0, 1, 2, 3}});
  doubleEdgesDef *d = obj3dFaceInsertSmall(m, 0, 50);
  // A fatal failure inside the helper ends only the helper. The wrapper ends the test too, before
  // d is read below.
  ASSERT_NO_FATAL_FAILURE(solidExpectEdit(m, d, 4, 8, 5, 1, false, 0.5f));
  ASSERT_EQ(m->nbFaces, 5);
  EXPECT_FLOAT_EQ(d->distance, 0.5f);
  // The centre is (1, 1), and 50 percent moves each corner half way to it: (2, 0) becomes (1.5,
  // 0.5).
  const float want[4][2] = {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}};
  for (int i = 0; i < 4; i++) {
    EXPECT_FLOAT_EQ(m->vertices[4 + i].x, want[i][0]);
    EXPECT_FLOAT_EQ(m->vertices[4 + i].y, want[i][1]);
    // The inner face keeps index 0 and the four quads of the ring follow as faces 1 to 4. Inner
    // vertex 4 + i belongs to outer corner i.
    EXPECT_EQ(m->faces[0].vertexIndexes[i], 4 + i);
    EXPECT_EQ(m->faces[1 + i].nbPoints, 4);
    EXPECT_NEAR(m->faces[1 + i].norm.z, 1.0f, 1e-6);
  }
  // Dragging: d = 0.25 puts inner corner 0 a quarter of the way in.
  doubleEdgesSetDistance(d, 0.25f);
  EXPECT_FLOAT_EQ(m->vertices[4].x, 0.25f);
  EXPECT_FLOAT_EQ(m->vertices[6].y, 1.75f);
  doubleEdgesFree(d);
  // Five faces exist by now, so 5 is out of range and there is no handle to free.
  EXPECT_EQ(obj3dFaceInsertSmall(m, 5, 50), nullptr);
  obj3dFree(m);

  // At 100 percent the inner face stands one unit off along the normal.
  m = meshkitQuad();
  obj3dFaceInsertSmallOnce(m, 0, 100);
  ASSERT_EQ(m->nbVertices, 8);
  for (int i = 4; i < 8; i++) {
    EXPECT_FLOAT_EQ(m->vertices[i].z, 1.0f);
    // The inner corner stays over its outer one, so at 100 percent the face is moved but not
    // shrunk.
    EXPECT_FLOAT_EQ(m->vertices[i].x, m->vertices[i - 4].x);
  }
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  obj3dFree(m);
}

TEST_F(FaceDivTest, InsetKeepsCornerValuesParallel)
{
  obj3dDef *m = meshkitTagged();
  doubleEdgesDef *d = obj3dFaceInsertSmall(m, 1, 50);  // top face 4, 5, 7, 6
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(m->nbFaces, 10);
  // Only the four inner corners add normals, 8 + 4. The mean normal at the centre is used for the
  // arithmetic but not stored, unlike in obj3dFaceSplitMiddle.
  EXPECT_EQ(m->nbNormals, 12);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES | MESHKIT_TAGS, 2));
  EXPECT_TRUE(solidSidesOk(m, true));
  // Inner corner 0 (from vertex 4): half way to the centre in normal and
  // texture position.
  const face3dDef *inner = &m->faces[1];
  EXPECT_EQ(inner->vertexIndexes[0], 8);
  EXPECT_FLOAT_EQ(m->normals[inner->normalIndexes[0]].x, 4.0f + 0.5f * (5.5f - 4.0f));
  // 17 is the integer mean of the four corners, so the result is 13 + 2 = 15. The step towards the
  // centre is cut to an integer before it is added.
  EXPECT_EQ(face3dTexturePos(inner)[0][0], 13 + (int)(0.5f * (17 - 13)));
  doubleEdgesFree(d);
  obj3dFree(m);
}

TEST_F(FaceDivTest, EdgeToFaceNotchesTheFace)
{
  obj3dDef *m = meshkitQuad();
  int e = solidEdge(m, 0, 1);
  obj3dEdgeToFace(m, e, 1);
  ASSERT_EQ(m->nbFaces, 2);
  EXPECT_EQ(m->nbVertices, 5);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  EXPECT_TRUE(solidSidesOk(m, false));
  // The new vertex goes between 0 and 1 in the old face, and the triangle fills the notch. The
  // face runs 0 to 4 and the triangle 4 to 0, so the shared side is passed in opposite directions.
  EXPECT_EQ(solidCorners(m, 0), (std::vector<int>{0, 4, 1, 2, 3}));
  EXPECT_EQ(solidCorners(m, 1), (std::vector<int>{4, 0, 1}));
  EXPECT_FLOAT_EQ(m->vertices[4].x, 0.5f);
  EXPECT_FLOAT_EQ(m->vertices[4].y, 0.5f);
  // An edge index one past the end and a null mesh are both ignored.
  obj3dEdgeToFace(m, m->nbEdges, 1);
  obj3dEdgeToFace(NULL, 0, 1);
  EXPECT_EQ(m->nbFaces, 2);
  obj3dFree(m);
}

}  // namespace

namespace {

// The division as defined, one step at a time: each midpoint through
// obj3dInsertVertexOnEdge, each face through obj3dReplaceFace, the list
// entries moved as the faces move.
listDef *divideOneByOne(obj3dDef *mesh, listDef *faces)
{
  // The edges are noted as vertex pairs before any is cut, because inserting vertices changes the
  // edge table that the loop reads.
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < mesh->nbEdges; i++) {
    const segmentDef *e = &mesh->edges[i];
    for (listDef *l = faces; l; l = l->next)
      if ((intptr_t)l->item >= 0 && (intptr_t)l->item < mesh->nbFaces &&
          (e->face0 == (intptr_t)l->item || e->face1 == (intptr_t)l->item)) {
        // Inserting at the front reverses the order, so the last edge found gets the first new
        // vertex. The break gives an edge between two listed faces one midpoint, not two.
        pairs.insert(pairs.begin(), {e->vertex0, e->vertex1});
        break;
      }
  }
  for (auto &p : pairs)
    obj3dInsertVertexOnEdge(mesh, p.first, p.second, 0.5f);
  std::vector<int> result;
  for (listDef *l = faces; l; l = l->next) {
    int f = (int)(intptr_t)l->item;
    // An index already in the result is a face listed twice. With six quads and the list 5, 0, 5,
    // face 5 becomes 5 to 8, then dividing face 0 moves those to 8 to 11 and the last entry to 8,
    // which is found and skipped.
    if (f < 0 || f >= mesh->nbFaces || std::find(result.begin(), result.end(), f) != result.end())
      continue;
    face3dDef *face = &mesh->faces[f];
    // With a midpoint on each side, a face of k corners has n = 2k points and gives m = k quads.
    int n = face->nbPoints, m = n / 2;
    if (n < 6 || n % 2)
      continue;
    for (int &r : result)
      r += r > f ? m - 1 : 0;
    // One face becomes m, so later faces move up by m - 1. The caller's list is changed in place.
    for (listDef *rest = l->next; rest; rest = rest->next)
      if ((intptr_t)rest->item > f)
        rest->item = (void *)((intptr_t)rest->item + m - 1);
    vertex3dDef c, cn;
    memset(&c, 0, sizeof c);
    memset(&cn, 0, sizeof cn);
    for (int k = 0; k < n; k++) {
      vec3dAdd(&c, &c, &mesh->vertices[face->vertexIndexes[k]]);
      if (face->normalIndexes)
        vec3dAdd(&cn, &cn, &mesh->normals[face->normalIndexes[k]]);
    }
    vec3dDivInt(&c, n);
    vec3dNormalize(&cn);
    face3dDef *quads = face3dArrayNew(m);
    for (int i = 0; i < m; i++) {
      // A quad joins an even position with its two neighbours and the centre, marked -1. For n = 8
      // the first takes positions 7, 0, 1 and the second 1, 2, 3.
      int e = 2 * i, at[4] = {(e + n - 1) % n, e, e + 1, -1};
      quads[i].nbPoints = 4;
      quads[i].vertexIndexes = (int *)memAlloc(4 * sizeof(int));
      quads[i].normalIndexes = face->normalIndexes ? (int *)memAlloc(4 * sizeof(int)) : NULL;
      for (int k = 0; k < 4; k++) {
        // The centre is not in the mesh yet; nbVertices is the index it gets when obj3dReplaceFace
        // appends it.
        quads[i].vertexIndexes[k] = at[k] < 0 ? mesh->nbVertices : face->vertexIndexes[at[k]];
        if (quads[i].normalIndexes)
          quads[i].normalIndexes[k] = at[k] < 0 ? mesh->nbNormals : face->normalIndexes[at[k]];
      }
    }
    bool normals = face->normalIndexes != NULL;
    obj3dReplaceFace(mesh, f, quads, m, &c, 1, normals ? &cn : NULL, normals ? 1 : 0);
    // Only the array of records is released here, not the index arrays the quads point to.
    memFree(quads);
    for (int i = 0; i < m; i++)
      result.push_back(f + i);
  }
  listDef *out = NULL;
  for (int r : result)
    listAdd(&out, (void *)(intptr_t)r);
  return out;
}

TEST_F(FaceDivTest, DivideAsOneStepAtATime)
{
  for (int fx = 0; fx < meshkitNbFixtures; fx++) {
    // A throwaway copy, made to learn the face count that the lists below depend on.
    obj3dDef *probe = meshkitFixtures[fx].make();
    int nf = probe->nbFaces;
    obj3dFree(probe);
    // A single face, a list with a repeat whose index moves in between, and one that starts with
    // an index past the end and a negative one.
    std::vector<std::vector<int>> lists = {{0}, {nf - 1, 0, nf - 1}, {nf, -1, 0}};
    std::vector<int> all, back;
    for (int i = 0; i < nf; i++) {
      all.push_back(i);
      back.insert(back.begin(), i);
    }
    lists.push_back(all);
    lists.push_back(back);
    for (auto &ids : lists) {
      SCOPED_TRACE(testing::Message() << meshkitFixtures[fx].name << " " << ids.size() << " faces from " << ids[0]);
      // Both ways change their mesh and their list, so each gets its own copy.
      obj3dDef *a = meshkitFixtures[fx].make(), *b = meshkitFixtures[fx].make();
      listDef *la = solidList(ids), *lb = solidList(ids);
      listDef *ra = obj3dFacesDivide(a, la), *rb = divideOneByOne(b, lb);
      EXPECT_TRUE(topoSameMesh(a, b, true));
      EXPECT_EQ(testListItems(ra), testListItems(rb));
      EXPECT_EQ(testListItems(la), testListItems(lb));
      // Division keeps the Euler number: a midpoint adds a vertex and an edge, and a centre in a
      // face of k corners adds one vertex, k edges and k - 1 faces.
      EXPECT_TRUE(meshkitValidate(a, MESHKIT_EDGES, meshkitFixtures[fx].euler));
      listFree(&la);
      listFree(&lb);
      listFree(&ra);
      listFree(&rb);
      obj3dFree(a);
      obj3dFree(b);
    }
  }
}

}  // namespace
