// The edge builder: the defined order, the face references, progress and
// the bare face-array form.
#include <string.h>

#include <vector>

#include "coreint.h"
#include "decimate.h"
#include "meshkit.h"
#include "obj3d.h"
#include "zvmem.h"

namespace {

class EdgesTest : public MeshTest {};

typedef std::vector<meshkitEdgeDef> edgesList;

void expectEdges(const obj3dDef *m, const edgesList &want, const char *what)
{
  edgesList have = meshkitEdges(m);
  EXPECT_TRUE(have == want) << what << "\n have " << meshkitEdgeText(have) << "\n want " << meshkitEdgeText(want);
}

TEST_F(EdgesTest, HandComputedOrder)
{
  obj3dDef *quad = meshkitQuad();
  // One bucket; the corner pairs (0,3), (0,1), (1,2), (2,3) each go in front.
  expectEdges(quad, {{2, 3, 0, 0}, {1, 2, 0, 0}, {0, 1, 0, 0}, {0, 3, 0, 0}}, "quad");
  for (int i = 0; i < quad->nbEdges; i++) {
    const uint8_t want[4] = {1, 215, 0, 0};
    EXPECT_EQ(memcmp(quad->edges[i].attr, want, 4), 0);
  }
  obj3dFree(quad);

  obj3dDef *tetra = meshkitTetra();
  expectEdges(tetra, {{2, 3, 2, 3}, {1, 3, 1, 3}, {0, 3, 1, 2}, {1, 2, 0, 3}, {0, 2, 0, 2}, {0, 1, 0, 1}},
              "tetra");
  obj3dFree(tetra);
}

TEST_F(EdgesTest, SharedEdgesNameFirstAndLastFace)
{
  struct {
    const char *what;
    std::vector<std::vector<int>> faces;
    int nbEdges;
    meshkitEdgeDef shared;
  } rows[] = {
      {"one triangle", {{0, 1, 2}}, 3, {0, 1, 0, 0}},
      {"two triangles", {{0, 1, 2}, {2, 1, 3}}, 5, {1, 2, 0, 1}},
      {"three faces on one edge", {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, 7, {0, 1, 0, 2}},
      {"repeated vertex", {{0, 1, 1, 2}}, 4, {1, 1, 0, 0}},
  };
  for (auto &r : rows) {
    std::vector<float> xyz(15 * 3);
    for (size_t i = 0; i < xyz.size(); i++)
      xyz[i] = (float)((i * 7) % 5);
    obj3dDef *m = meshkitBuild(xyz, r.faces);
    EXPECT_EQ(m->nbEdges, r.nbEdges) << r.what;
    edgesList have = meshkitEdges(m);
    bool found = false;
    for (auto &e : have)
      found |= e == r.shared;
    EXPECT_TRUE(found) << r.what << ": " << meshkitEdgeText(have);
    for (auto &e : have)
      EXPECT_LE(e.v0, e.v1);
    obj3dFree(m);
  }
  obj3dDef *empty = meshkitBuild({0, 0, 0}, {});
  EXPECT_EQ(empty->nbEdges, 0);
  EXPECT_EQ(empty->edges, nullptr);
  obj3dFree(empty);
}

// Every fixture, and meshes with many buckets or one long chain, against the
// literal chained-hash construction.
TEST_F(EdgesTest, OrderEqualsTheLiteralConstruction)
{
  std::vector<obj3dDef *> meshes;
  for (int i = 0; i < meshkitNbFixtures; i++)
    meshes.push_back(meshkitFixtures[i].make());
  meshes.push_back(meshkitGrid(40, 30));
  meshes.push_back(meshkitGrid(300, 300));
  meshes.push_back(meshkitFan(500));
  meshes.push_back(meshkitCylinderRing(97));
  std::vector<float> xyz;
  std::vector<int> ring;
  for (int i = 0; i < 3000; i++) {
    xyz.insert(xyz.end(), {(float)i, (float)(i % 2), 0});
    ring.push_back(i);
  }
  meshes.push_back(meshkitBuild(xyz, {ring}));
  for (obj3dDef *m : meshes) {
    edgesList want = meshkitReferenceEdges(m->faces, m->nbFaces);
    ASSERT_EQ((int)want.size(), m->nbEdges);
    EXPECT_TRUE(meshkitEdges(m) == want) << "faces " << m->nbFaces;
    obj3dFree(m);
  }
}

// Corners the builder takes apart from the usual: indices below zero or past
// the vertices, sums beyond 32 bits, repeated corners, and vertices with so
// many pairs that they leave their short lists, met again afterwards.  The
// edge array and the bare face-array list both follow the literal order.
TEST_F(EdgesTest, OddIndicesAndCrowdedVertices)
{
  const int big = 2147483647, least = -2147483647 - 1;
  std::vector<int> ring;
  for (int i = 0; i < 40; i++)
    ring.insert(ring.end(), {0, 1 + i});
  std::vector<std::vector<int>> crowded;
  for (int i = 1; i <= 30; i++)
    crowded.push_back({0, i, i + 1});
  crowded.push_back({31, 5, 0});
  crowded.push_back({0, 12, 13, 14});
  struct {
    const char *what;
    std::vector<std::vector<int>> faces;
  } rows[] = {
      {"below zero", {{-3, 0, 2}, {2, 0, -3}, {-5, -5, 1}}},
      {"past the vertices", {{0, 7, 9}, {9, 7, 3}, {3, 40, 2}}},
      {"sums past 31 bits", {{big, big - 1, 0}, {least, least + 1, 5}, {big - 1, big, 3}, {least, big, 1}}},
      {"repeated corners", {{3, 3, 3, 3}, {1, 2, 1, 2, 1, 2}, {2, 1, 4}}},
      {"a vertex in every pair of one face", {ring}},
      {"a crowded vertex met again", crowded},
  };
  for (auto &r : rows) {
    // Met again and again, with enough faces for several buckets.
    std::vector<std::vector<int>> faces;
    while (faces.size() < 36)
      faces.insert(faces.end(), r.faces.begin(), r.faces.end());
    std::vector<float> xyz(5 * 3, 0.0f);
    obj3dDef *m = meshkitBuild(xyz, faces);
    edgesList want = meshkitReferenceEdges(m->faces, m->nbFaces);
    EXPECT_TRUE(meshkitEdges(m) == want) << r.what << "\n have " << meshkitEdgeText(meshkitEdges(m)) << "\n want "
                                         << meshkitEdgeText(want);
    listDef *list = segmentListBuild(m->faces, m->nbFaces, NULL);
    edgesList listed;
    for (listDef *n = list; n; n = n->next) {
      const segmentDef *s = (const segmentDef *)n->item;
      listed.push_back({s->vertex0, s->vertex1, s->face0, s->face1});
    }
    EXPECT_TRUE(listed == want) << r.what << ": list " << meshkitEdgeText(listed);
    listFreeWith(&list, listFreeItem);
    obj3dFree(m);
  }
}

// Field by field: the record has padding, whose bytes memcmp would compare.
static bool sameSegment(const segmentDef &a, const segmentDef &b)
{
  return a.vertex0 == b.vertex0 && a.vertex1 == b.vertex1 && a.face0 == b.face0 && a.face1 == b.face1 &&
         memcmp(a.attr, b.attr, 4) == 0;
}

TEST_F(EdgesTest, OldArrayIsLeftToTheCaller)
{
  obj3dDef *m = meshkitCube();
  segmentDef *old = m->edges;
  obj3dBuildEdges(m, NULL);
  EXPECT_NE(m->edges, old);
  EXPECT_TRUE(memIsLive(old));
  for (int i = 0; i < 12; i++)
    EXPECT_TRUE(sameSegment(old[i], m->edges[i])) << "edge " << i;
  memFree(old);
  obj3dFree(m);
}

std::vector<std::pair<int, int>> calls;
void record(int done, int total)
{
  calls.push_back({done, total});
}

// A fixture's mesh with its edge array freed, ready to be built again.
obj3dDef *withoutEdges(obj3dDef *m)
{
  memFree(m->edges);
  m->edges = NULL;
  m->nbEdges = 0;
  return m;
}

TEST_F(EdgesTest, ProgressEveryTwentyFacesThenEdges)
{
  obj3dDef *m = withoutEdges(meshkitGrid(10, 10));  // 100 faces, 220 edges
  calls.clear();
  obj3dBuildEdges(m, record);
  std::vector<std::pair<int, int>> want = {{20, 132}, {40, 132}, {60, 132}, {80, 132}};
  // The counter carries over: 20 faces since the last call when the copy
  // starts, so the first copied edge reports at once, then every 20th.
  for (int e = 0; e <= 200; e += 20)
    want.push_back({e + 3 * 220 + 1, 4 * 220});
  EXPECT_EQ(calls, want);
  obj3dFree(m);

  calls.clear();
  obj3dDef *q = withoutEdges(meshkitQuad());
  obj3dBuildEdges(q, record);
  EXPECT_TRUE(calls.empty());
  obj3dFree(q);
}

TEST_F(EdgesTest, SegmentListOfABareFaceArray)
{
  obj3dDef *m = meshkitGrid(7, 4);
  calls.clear();
  listDef *list = segmentListBuild(m->faces, m->nbFaces, record);
  ASSERT_EQ(calls.size(), 28u);
  for (int i = 0; i < 28; i++)
    EXPECT_EQ(calls[i], std::make_pair(i, 27));
  ASSERT_EQ(listCount(list), m->nbEdges);
  int i = 0;
  for (listDef *n = list; n; n = n->next, i++)
    EXPECT_TRUE(sameSegment(*(segmentDef *)n->item, m->edges[i])) << "edge " << i;
  listFreeWith(&list, listFreeItem);
  EXPECT_EQ(segmentListBuild(m->faces, 0, record), nullptr);
  EXPECT_EQ(segmentListBuild(NULL, 3, NULL), nullptr);
  obj3dFree(m);
}

}  // namespace

namespace {

// The decimation's edge records come from the builder's own scan and
// placement, its working records (20 bytes, 64k a chunk) in the caller's
// room as far as whole chunks fit: the same edges in the same order whatever
// the room, and each vertex's corners and edges counted.
TEST_F(EdgesTest, DecimationRecordsAreTheBuildersEdges)
{
  obj3dDef *m = meshkitGrid(200, 200);  // 80,400 edges: two chunks
  std::vector<int> corners(m->nbVertices), ends(m->nbVertices);
  for (int f = 0; f < m->nbFaces; f++)
    for (int k = 0; k < m->faces[f].nbPoints; k++)
      corners[m->faces[f].vertexIndexes[k]]++;
  for (int j = 0; j < m->nbEdges; j++)
    ends[m->edges[j].vertex0]++, ends[m->edges[j].vertex1]++;
  const int64_t chunk = (int64_t)20 << 16;
  for (int64_t roomBytes : {(int64_t)0, chunk - 20, chunk + 100, 3 * chunk}) {
    void *room = roomBytes ? memAlloc(roomBytes) : NULL;
    std::vector<decimaVertDef> verts(m->nbVertices, decimaVertDef{});
    int count;
    void *block;
    decimaEdgeDef *edges = decimaEdgesOf(m, room, roomBytes, verts.data(), &count, &block);
    ASSERT_NE(edges, nullptr) << roomBytes;
    ASSERT_EQ(count, m->nbEdges) << roomBytes;
    int differ = 0;
    for (int j = 0; j < count; j++) {
      const segmentDef *e = &m->edges[j];
      const decimaEdgeDef *de = &edges[j];
      differ += de->vertex0 != e->vertex0 || de->vertex1 != e->vertex1 || de->face0 != e->face0 ||
                de->face1 != e->face1;
    }
    for (int v = 0; v < m->nbVertices; v++)
      differ += verts[v].faces.size != corners[v] || verts[v].edges.size != ends[v];
    EXPECT_EQ(differ, 0) << roomBytes;
    memFree(block);
    coreFree(room);
  }
  obj3dFree(m);
}

// Blocks for the decimation's large arrays: the array lies inside its block
// (every byte written, so the sanitizer sees an overrun), a large one starts
// on a 2 MB boundary, a small one is the block itself, and a block that
// cannot be made gives NULL for both.
TEST_F(EdgesTest, HugeBlocksHoldTheirArrays)
{
  const int64_t mb = (int64_t)1 << 20;
  const struct {
    int64_t size;
    bool aligned;
  } cases[] = {{1, false}, {mb - 1, false}, {mb, true}, {2 * mb, true}, {3 * mb + 5, true}, {5 * mb - 3, true}};
  for (const auto &c : cases) {
    void *block = NULL;
    char *a = (char *)coreHugeAlloc(c.size, &block);
    ASSERT_NE(a, nullptr) << c.size;
    memset(a, 0x5a, (size_t)c.size);
    if (c.aligned)
      EXPECT_EQ((uintptr_t)a % (2 * mb), 0u) << c.size;
    else
      EXPECT_EQ((void *)a, block) << c.size;
    memFree(block);
    memFailNth(1);
    block = a;
    EXPECT_EQ(coreHugeAlloc(c.size, &block), nullptr) << c.size;
    EXPECT_EQ(block, nullptr) << c.size;
    memFailNth(0);
  }
}

// A million faces: edges in the defined order, copy, check and free in
// seconds (the builder is linear in the corners).
TEST_F(EdgesTest, MillionFaces)
{
  obj3dDef *m = meshkitGrid(1000, 1000);
  ASSERT_EQ(m->nbFaces, 1000000);
  EXPECT_EQ(m->nbEdges, 2 * 1000 * 1001);
  EXPECT_TRUE(meshkitEdges(m) == meshkitReferenceEdges(m->faces, m->nbFaces));
  obj3dDef *c = obj3dCopy(m);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->edges[123456].face1, m->edges[123456].face1);
  obj3dFree(m);
  EXPECT_TRUE(meshkitValidate(c, MESHKIT_EDGES, 1));
  obj3dFree(c);
}

}  // namespace
