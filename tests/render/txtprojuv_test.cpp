// UV maps of texture projectors on small meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "meshkit.h"
#include "projkit.h"
#include "testkit.h"
#include "txtproj.h"
#include "zvmem.h"

namespace {

int seamOf(const txtProjDef *p, int a, int b)
{
  for (int i = 0; i < p->seamCount; i++)
    if ((p->seams[i].vertexA == a && p->seams[i].vertexB == b) || (p->seams[i].vertexA == b && p->seams[i].vertexB == a))
      return i;
  return -1;
}

// The UV points the seams give a vertex.
std::set<int> pointsOf(const txtProjDef *p, int v)
{
  std::set<int> s;
  for (int i = 0; i < p->seamCount; i++) {
    if (p->seams[i].vertexA == v)
      s.insert(p->seams[i].uvA);
    if (p->seams[i].vertexB == v)
      s.insert(p->seams[i].uvB);
  }
  return s;
}

// The map as (vertex, u, v) per seam end, sorted: what a map means whatever
// its numbering.
std::vector<std::vector<int>> mapOf(const txtProjDef *p)
{
  std::vector<std::vector<int>> ends;
  for (int i = 0; i < p->seamCount; i++) {
    const txtProjSeamDef &s = p->seams[i];
    std::vector<int> e = {s.vertexA, p->uvPoints[s.uvA][0], p->uvPoints[s.uvA][1],
                          s.vertexB, p->uvPoints[s.uvB][0], p->uvPoints[s.uvB][1]};
    if (e[0] > e[3])
      std::rotate(e.begin(), e.begin() + 3, e.end());
    ends.push_back(e);
  }
  std::sort(ends.begin(), ends.end());
  return ends;
}

// Copying the map into the faces and rebuilding it from them gives the same
// map.
void expectFacesKeepMap(txtProjDef *p, obj3dDef *m)
{
  int points = p->uvCount, seams = p->seamCount;
  std::vector<std::vector<int>> before = mapOf(p);
  txtProjUvToFaces(p, m);
  EXPECT_EQ(txtProjUvRecompute(p, m), 1);
  EXPECT_EQ(p->uvCount, points);
  EXPECT_EQ(p->seamCount, seams);
  EXPECT_EQ(mapOf(p), before);
}

class TxtProjUvTest : public testing::Test {
 protected:
  void SetUp() override
  {
    m = meshkitCube();
    projkitTexturize(m);
    p = txtProjNew(NULL, "uv");
  }
  void TearDown() override
  {
    txtProjFree(p);
    obj3dFree(m);
    txtProjReset();
  }
  int split(std::vector<std::pair<int, int>> edges)
  {
    std::vector<int> sel;
    for (auto &e : edges)
      sel.push_back(seamOf(p, e.first, e.second));
    return txtProjUvSplitEdges(p, sel.data(), (int)sel.size(), m);
  }
  obj3dDef *m = NULL;
  txtProjDef *p = NULL;
};

TEST_F(TxtProjUvTest, BuildOverEveryFace)
{
  txtProjUvBuild(p, m);
  EXPECT_EQ(p->kind, TXTPROJ_UV);
  EXPECT_EQ(p->oldKind, TXTPROJ_PLANE);
  EXPECT_EQ(p->uvCount, 8);
  EXPECT_EQ(p->seamCount, 12);
  for (int i = 0; i < 12; i++) {
    EXPECT_EQ(p->seams[i].edge, i);
    EXPECT_EQ(p->seams[i].uvA, p->seams[i].vertexA);
  }
  // Vertex 7 is (1, 1, 1).
  EXPECT_EQ(p->uvPoints[7][0], 150);
  EXPECT_EQ(p->uvPoints[7][1], 130);
  expectFacesKeepMap(p, m);
  // A UV projector stays as it is.
  p->uvPoints[0][0] = 77;
  txtProjUvBuild(p, m);
  EXPECT_EQ(p->uvPoints[0][0], 77);
}

TEST_F(TxtProjUvTest, BuildOverAFaceList)
{
  // Faces 1 and 3 share no edge on the cube, or one: either way their
  // vertices alone get points, and each built edge its mesh edge.
  int *faces = (int *)memAlloc(2 * sizeof(int));
  faces[0] = 0;
  faces[1] = 2;
  p->faces = faces;
  p->faceCount = 2;
  txtProjUvBuild(p, m);
  std::set<int> used;
  for (int f : {0, 2})
    for (int c = 0; c < 4; c++)
      used.insert(m->faces[f].vertexIndexes[c]);
  EXPECT_EQ(p->uvCount, (int)used.size());
  for (int i = 0; i < p->seamCount; i++) {
    const txtProjSeamDef &s = p->seams[i];
    const segmentDef &e = m->edges[s.edge];
    EXPECT_EQ(std::min(s.vertexA, s.vertexB), e.vertex0);
    EXPECT_EQ(std::max(s.vertexA, s.vertexB), e.vertex1);
    EXPECT_TRUE(s.face1 == 0 || s.face1 == 2);
  }
  expectFacesKeepMap(p, m);
}

TEST_F(TxtProjUvTest, SplitAlongChains)
{
  struct {
    const char *what;
    std::vector<std::pair<int, int>> edges;  // in any order
    int points, seams;
    std::vector<int> shared, cut;
  } cases[] = {
      {"closed loop of the bottom face", {{1, 3}, {0, 1}, {2, 0}, {3, 2}}, 4, 4, {4, 5, 6, 7}, {0, 1, 2, 3}},
      {"open path", {{3, 7}, {1, 3}, {0, 1}, {7, 6}}, 3, 4, {0, 6, 2, 4, 5}, {1, 3, 7}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    txtProjFree(p);
    p = txtProjNew(NULL, NULL);
    txtProjUvBuild(p, m);
    EXPECT_EQ(split(c.edges), 1);
    EXPECT_EQ(p->uvCount, 8 + c.points);
    EXPECT_EQ(p->seamCount, 12 + c.seams);
    for (int v : c.shared)
      EXPECT_EQ(pointsOf(p, v).size(), 1u) << v;
    for (int v : c.cut)
      EXPECT_EQ(pointsOf(p, v).size(), 2u) << v;
    expectFacesKeepMap(p, m);
  }
}

TEST_F(TxtProjUvTest, SplitOffsetsAndRefusals)
{
  txtProjUvBuild(p, m);
  // Open path 0 - 1 - 3: point 1's neighbours 0 and 3 lie 10 texels apart
  // along u.
  p->uvPoints[0][0] = 0, p->uvPoints[0][1] = 0;
  p->uvPoints[1][0] = 5, p->uvPoints[1][1] = 0;
  p->uvPoints[3][0] = 10, p->uvPoints[3][1] = 0;
  EXPECT_EQ(split({{0, 1}, {1, 3}}), 1);
  ASSERT_EQ(p->uvCount, 9);
  EXPECT_EQ(p->uvPoints[8][0], 5);
  EXPECT_EQ(p->uvPoints[8][1], -1);
  EXPECT_EQ(p->uvPoints[1][0], 5);
  EXPECT_EQ(p->uvPoints[1][1], 1);

  // Neighbours on the same texel or one apart give no offset (no division
  // by zero).
  for (int apart : {0, 1}) {
    txtProjFree(p);
    p = txtProjNew(NULL, NULL);
    txtProjUvBuild(p, m);
    p->uvPoints[0][0] = 0, p->uvPoints[0][1] = 0;
    p->uvPoints[1][0] = 4, p->uvPoints[1][1] = 4;
    p->uvPoints[3][0] = apart, p->uvPoints[3][1] = 0;
    EXPECT_EQ(split({{0, 1}, {1, 3}}), 1);
    EXPECT_EQ(p->uvPoints[8][0], 4);
    EXPECT_EQ(p->uvPoints[8][1], 4);
    EXPECT_EQ(p->uvPoints[1][0], 4);
  }

  // One seam, seams that make no chain of 3 points, a bad index, none.
  int one[] = {0}, apartSeams[] = {seamOf(p, 0, 1), seamOf(p, 6, 7)}, bad[] = {-1, 400};
  int points = p->uvCount, seams = p->seamCount;
  EXPECT_EQ(txtProjUvSplitEdges(p, one, 1, m), 0);
  EXPECT_EQ(txtProjUvSplitEdges(p, apartSeams, 2, m), 0);
  EXPECT_EQ(txtProjUvSplitEdges(p, bad, 2, m), 0);
  EXPECT_EQ(txtProjUvSplitEdges(NULL, one, 1, m), 0);
  EXPECT_EQ(p->uvCount, points);
  EXPECT_EQ(p->seamCount, seams);
}

// Two quads side by side (vertices 0 1 2 over 3 4 5); the right quad's
// positions are shifted by cut along u, so a cut splits the shared edge.
obj3dDef *twoQuads(int cut)
{
  obj3dDef *g = meshkitGrid(2, 1);
  projkitTexturize(g);
  for (int c = 0; c < 4; c++)
    face3dTexturePos(&g->faces[1])[c][0] += cut;
  return g;
}

TEST_F(TxtProjUvTest, RecomputeFromFaces)
{
  struct {
    int cut, points, seams;
  } cases[] = {{0, 6, 7}, {20, 8, 8}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.cut);
    obj3dDef *g = twoQuads(c.cut);
    txtProjDef *q = txtProjNew(NULL, NULL);
    q->kind = TXTPROJ_UV;
    EXPECT_EQ(txtProjUvRecompute(q, g), 1);
    EXPECT_EQ(q->uvCount, c.points);
    EXPECT_EQ(q->seamCount, c.seams);
    expectFacesKeepMap(q, g);
    txtProjFree(q);
    obj3dFree(g);
  }
  EXPECT_EQ(txtProjUvRecompute(p, m), 0);  // not a UV projector
  EXPECT_EQ(txtProjUvRecompute(NULL, m), 0);
}

TEST_F(TxtProjUvTest, MergeTakesTheMean)
{
  obj3dDef *g = twoQuads(20);
  txtProjDef *q = txtProjNew(NULL, NULL);
  q->kind = TXTPROJ_UV;
  txtProjUvRecompute(q, g);
  std::set<int> shared = pointsOf(q, 1);
  ASSERT_EQ(shared.size(), 2u);
  std::vector<int> sel(shared.begin(), shared.end());
  q->uvPoints[sel[0]][0] = 10, q->uvPoints[sel[0]][1] = 20;
  q->uvPoints[sel[1]][0] = 15, q->uvPoints[sel[1]][1] = 31;
  EXPECT_EQ(txtProjUvMergeVertices(q, sel.data(), 2, g), 1);
  std::set<int> merged = pointsOf(q, 1);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(q->uvPoints[*merged.begin()][0], 12);
  EXPECT_EQ(q->uvPoints[*merged.begin()][1], 25);
  EXPECT_EQ(pointsOf(q, 4).size(), 2u);
  EXPECT_EQ(q->uvCount, 7);
  expectFacesKeepMap(q, g);
  txtProjFree(q);
  obj3dFree(g);
}

std::string readText(const std::string &path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(TxtProjUvTest, SplitTrace)
{
  std::string dir = testTempDir("uvsplit");
  txtProjUvSetTraceFolder(dir.c_str());
  txtProjUvBuild(p, m);
  EXPECT_EQ(split({{3, 7}, {1, 3}, {0, 1}, {7, 6}}), 1);
  std::string golden = std::string(ZV_TEST_DATA) + "/render/uvsplit-open.dbg";
  if (getenv("ZV_UPDATE_GOLDEN"))
    std::ofstream(golden) << readText(dir + "/uvsplit.dbg");
  EXPECT_EQ(readText(dir + "/uvsplit.dbg"), readText(golden));
  // A folder that cannot take the trace: the rebuild goes on.
  txtProjUvSetTraceFolder((dir + "/missing").c_str());
  txtProjUvToFaces(p, m);
  EXPECT_EQ(txtProjUvRecompute(p, m), 1);
  EXPECT_EQ(p->uvCount, 11);
}

}  // namespace
