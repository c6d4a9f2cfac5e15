// The painter's order: the sort against the unbalanced tree it replaces,
// ties at equal depth, and a million faces arriving in depth order.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "renderint.h"
#include "renderkit.h"
#include "tables.h"
#include "zvmem.h"

namespace {

// The tree the sort replaces: depths >= a node's go right; visited right,
// node, left.  Returns the order values in drawing order.
std::vector<int> treeOrder(const std::vector<float> &depth)
{
  int n = (int)depth.size();
  std::vector<int> left(n, -1), right(n, -1), out;
  for (int i = 1; i < n; i++) {
    int at = 0;
    for (;;) {
      int &next = depth[i] >= depth[at] ? right[at] : left[at];
      if (next < 0) {
        next = i;
        break;
      }
      at = next;
    }
  }
  std::vector<int> stack;
  int at = n > 0 ? 0 : -1;
  while (at >= 0 || !stack.empty()) {
    while (at >= 0) {
      stack.push_back(at);
      at = right[at];
    }
    at = stack.back();
    stack.pop_back();
    out.push_back(at);
    at = left[at];
  }
  return out;
}

std::vector<int> sortedOrder(const std::vector<float> &depth)
{
  std::vector<render3dNodeDef> nodes(depth.size());
  for (size_t i = 0; i < depth.size(); i++) {
    memset(&nodes[i], 0, sizeof nodes[i]);
    nodes[i].depth = depth[i];
    nodes[i].order = (int)i;
  }
  r3dPainterSort(nodes.data(), (int)nodes.size());
  std::vector<int> out;
  for (auto &n : nodes)
    out.push_back(n.order);
  return out;
}

class PainterTest : public RenderTest {
 protected:
  canvasDef *target = NULL;
  void setTarget(int w, int h)
  {
    target = canvasNew(w, h);
    memset(target->pixels, 1, target->size);
    ASSERT_TRUE(render3dInit(target));
    mat3dDef cam;
    mat3dIdentity(&cam);
    render3dSetCamera(&cam);
  }
  void TearDown() override
  {
    canvasFree(target);
    RenderTest::TearDown();
  }
};

TEST_F(PainterTest, SortGivesTheTreeOrder)
{
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (int)(seed >> 16 & 0x7FFF);
  };
  struct {
    const char *name;
    std::vector<float> depth;
  } cases[] = {{"random with ties", {}}, {"ascending", {}}, {"descending", {}}, {"all equal", {}}, {"one", {3}}};
  for (int i = 0; i < 3000; i++) {
    cases[0].depth.push_back((float)(next() % 40) * 0.25f);
    cases[1].depth.push_back((float)(i / 3));
    cases[2].depth.push_back((float)(-i / 3));
    cases[3].depth.push_back(7.5f);
  }
  for (auto &c : cases)
    EXPECT_EQ(sortedOrder(c.depth), treeOrder(c.depth)) << c.name;
  // Not a number counts as nearest: drawn last.
  std::vector<float> d = {5, NAN, 9, 1};
  EXPECT_EQ(sortedOrder(d), (std::vector<int>{2, 0, 3, 1}));
}

// Of two faces at exactly the same mean depth, the one taken first (earlier in
// its mesh, or in an earlier object) is painted last; a nearer face is
// painted over a farther one whatever their order.
TEST_F(PainterTest, TiesAtEqualDepth)
{
  setTarget(64, 64);
  // Face 0 over x -1..1, face 1 over x 0..2, both in z = 0, facing the eye.
  obj3dDef *m = meshkitBuild({-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0, 0, -1, 0, 0, 1, 0, 2, 1, 0, 2, -1, 0},
                             {{0, 1, 2, 3}, {4, 5, 6, 7}});
  obj3dDef *other = obj3dCopy(m);
  m->faces[0].colorIndex = 5;
  m->faces[1].colorIndex = 180;
  mat3dDef at;
  mat3dIdentity(&at);
  at.m[11] = 20;
  // Pixel (36, 32) lies where the two faces overlap.
  auto drawnColour = [this] {
    render3dDrawOutline(0, 255, 0);
    return target->rows[32][36];
  };
  render3dAddObject(m, &at);
  EXPECT_EQ(drawnColour(), 5);
  // Face 1 a little nearer: it wins.
  m->vertices[4].z = m->vertices[5].z = m->vertices[6].z = m->vertices[7].z = -0.01f;
  render3dAddObject(m, &at);
  EXPECT_EQ(drawnColour(), 180);
  // Across objects: the earlier object's face ends on top.
  m->vertices[4].z = m->vertices[5].z = m->vertices[6].z = m->vertices[7].z = 0;
  other->faces[0].colorIndex = other->faces[1].colorIndex = 100;
  mat3dDef shifted = at;
  shifted.m[3] = 0.5f;  // its face 0 covers x -0.5..1.5
  render3dAddObject(other, &shifted);
  render3dAddObject(m, &at);
  EXPECT_EQ(drawnColour(), 100);
  obj3dFree(m);
  obj3dFree(other);
}

// A mesh of n one-pixel triangles spread over the screen whose mean depths
// grow with their index: the order in which an unbalanced tree degenerates
// into a list.
obj3dDef *depthOrderedMesh(int n)
{
  obj3dDef *m = obj3dNew();
  m->nbVertices = 3 * n;
  m->vertices = (vertex3dDef *)memCalloc(3 * (int64_t)n, sizeof(vertex3dDef));
  m->nbFaces = n;
  m->faces = face3dArrayNew(n);
  const float f = 256.0f;
  for (int i = 0; i < n; i++) {
    float z = 2.0f + (float)i * (100.0f / (float)n);
    float sx = (float)((int64_t)i * 7919 % 240 - 120), sy = (float)((int64_t)i * 104729 % 240 - 120);
    const float corner[3][2] = {{sx, sy}, {sx, sy + 1}, {sx + 1, sy + 1}};
    face3dDef *fc = &m->faces[i];
    fc->nbPoints = 3;
    fc->vertexIndexes = (int *)memAlloc(3 * sizeof(int));
    for (int k = 0; k < 3; k++) {
      vertex3dDef *p = &m->vertices[3 * i + k];
      p->x = corner[k][0] * z / f;
      p->y = corner[k][1] * z / f;
      p->z = z;
      fc->vertexIndexes[k] = 3 * i + k;
    }
    fc->norm.x = fc->norm.y = 0;
    fc->norm.z = -1;
    fc->D = -z;
    fc->colorIndex = (uint8_t)(i % 216);
  }
  return m;  // no bounding sphere: never culled
}

// The painter's drawer over a depth-ordered mesh of n faces; the comparisons
// its sort made.  Every face is drawn.
int64_t drawDepthOrdered(int n)
{
  obj3dDef *m = depthOrderedMesh(n);
  mat3dDef id;
  mat3dIdentity(&id);
  render3dTimeReset();
  render3dAddObject(m, &id);
  EXPECT_EQ(render3dDrawShaded(), 1);
  EXPECT_EQ(render3dTimeGet(RENDER3D_T_POLYGONS), n);
  obj3dFree(m);
  return r3dPainterSortSteps();
}

// Comparisons an O(n log n) sort stays under: a few n log2 n.
int64_t sortBound(int n) { return (int64_t)(3 * n * log2((double)n)); }

TEST_F(PainterTest, MillionFacesInDepthOrder)
{
  // The sort alone: a million nodes in the tree's worst order, then a
  // million ties; each sorted right in O(n log n) comparisons.
  const int n = 1000000;
  std::vector<render3dNodeDef> nodes(n);
  for (int pass = 0; pass < 2; pass++) {
    for (int i = 0; i < n; i++) {
      memset(&nodes[i], 0, sizeof nodes[i]);
      nodes[i].depth = pass ? 3.0f : (float)i;
      nodes[i].order = i;
    }
    r3dPainterSort(nodes.data(), n);
    int bad = 0;
    for (int i = 0; i < n; i++)
      bad += nodes[i].order != n - 1 - i;
    EXPECT_EQ(bad, 0) << (pass ? "ties" : "ascending");
    EXPECT_LT(r3dPainterSortSteps(), sortBound(n)) << (pass ? "ties" : "ascending");
  }
  // The whole drawer: a quarter and a whole million faces; four times the
  // faces take about four times the work, never sixteen.
  setTarget(256, 256);
  int64_t quarter = drawDepthOrdered(n / 4);
  int64_t whole = drawDepthOrdered(n);
  EXPECT_LT(quarter, sortBound(n / 4));
  EXPECT_LT(whole, sortBound(n));
  EXPECT_LT(whole, quarter * 5) << quarter << " comparisons for " << n / 4 << " faces, " << whole << " for " << n;
}

}  // namespace
