// Generators from shapes and paths: the lathe about an axis (ends on and off
// the axis), the turn about z, the skin and the extrusion (closed, outward,
// caps, convex caps, short paths) and the mesh of a height grid (counts,
// edges as the edge builder would make them, texture positions).
#include <math.h>

#include <algorithm>

#include "curve2d.h"
#include "geomkit.h"
#include "meshkit.h"
#include "midmap.h"
#include "shapegen.h"
#include "zvmem.h"

namespace {

class ShapeGenTest : public GeomTest {};

// An open (closed 0) or closed shape through the points, corners only.
shape2dDef *shapeThrough(std::initializer_list<float> xy, int closed)
{
  poly2dDef *p = poly2dNew((int)xy.size() / 2);
  int i = 0;
  for (auto it = xy.begin(); it != xy.end(); it += 2, i++) {
    p->points[i].x = it[0];
    p->points[i].y = it[1];
  }
  curve2dDef *c = curve2dFromPoly2d(p, closed, 0);
  poly2dFree(p);
  shape2dDef *s = shape2dNew();
  shape2dAddCurve(s, c);
  return s;
}

curve3dDef *pathThrough(std::initializer_list<float> xyz)
{
  poly3dDef *p = poly3dNew((int)xyz.size() / 3);
  int i = 0;
  for (auto it = xyz.begin(); it != xyz.end(); it += 3, i++) {
    p->points[i].x = it[0];
    p->points[i].y = it[1];
    p->points[i].z = it[2];
  }
  curve3dDef *c = curve3dFromPoly3d(p, 0, 0);
  poly3dFree(p);
  return c;
}

int countFacesOf(const obj3dDef *m, int points)
{
  int n = 0;
  for (int f = 0; f < m->nbFaces; f++)
    n += m->faces[f].nbPoints == points;
  return n;
}

// A square swept over three layers with both ends closed: a closed solid of
// outward faces.
void expectBoxTube(const obj3dDef *m)
{
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbVertices, 4 * 3);
  EXPECT_EQ(m->nbFaces, 2 * 4 + 2);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  EXPECT_TRUE(meshkitClosed(m));
  EXPECT_TRUE(meshkitFacesFacing(m));
}

TEST_F(ShapeGenTest, LatheAboutAnAxis)
{
  struct {
    const char *name;
    std::initializer_list<float> profile;
    float ax, ay;
    int sections, vertices, triangles, quads, closed;
  } rows[] = {
      // Both ends on the axis: single vertices, a ring of 4 at distance 2.
      {"both ends on the axis", {0, 0, 2, 1, 0, 2}, 0, 1, 4, 6, 8, 0, 1},
      // The first end on the axis, the last not: sections (points - 1) + 1.
      {"first end on the axis", {0, 0, 1, 1, 1, 2}, 0, 1, 4, 9, 4, 4, 0},
      {"last end on the axis", {1, 2, 1, 1, 0, 0}, 0, 1, 4, 9, 4, 4, 0},
      // Equal distances: both ends count as on the axis.
      {"ends as far", {0, 2, 3, 3, 6, 2}, 1, 0, 3, 5, 6, 0, 1},
      // Fewer than three sections count as three; an axis given unnormalised.
      {"sections clamped", {0, 0, 2, 1, 0, 2}, 0, 5, 0, 5, 6, 0, 1},
  };
  for (auto &r : rows) {
    shape2dDef *s = shapeThrough(r.profile, 0);
    obj3dDef *m = obj3dNewLatheAxis(s, r.sections, r.ax, r.ay, 1);
    ASSERT_NE(m, nullptr) << r.name;
    EXPECT_EQ(m->nbVertices, r.vertices) << r.name;
    EXPECT_EQ(countFacesOf(m, 3), r.triangles) << r.name;
    EXPECT_EQ(countFacesOf(m, 4), r.quads) << r.name;
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES)) << r.name;
    if (r.closed) {
      EXPECT_TRUE(meshkitClosed(m)) << r.name;
    }
    obj3dFree(m);
    shape2dFree(s);
  }
  // The ring of the first row lies at distance 2 from the y axis.
  shape2dDef *s = shapeThrough({0, 0, 2, 1, 0, 2}, 0);
  obj3dDef *m = obj3dNewLatheAxis(s, 4, 0, 1, 1);
  for (int v = 1; v <= 4; v++) {
    EXPECT_NEAR(hypotf(m->vertices[v].x, m->vertices[v].z), 2.0f, 1e-5) << v;
    EXPECT_NEAR(m->vertices[v].y, 1.0f, 1e-6) << v;
  }
  obj3dFree(m);
  shape2dFree(s);
  // Two points both on the axis make no surface; a NULL shape none either.
  s = shapeThrough({0, 0, 0, 2}, 0);
  EXPECT_EQ(obj3dNewLatheAxis(s, 4, 0, 1, 1), nullptr);
  EXPECT_EQ(obj3dNewLatheAxis(NULL, 4, 0, 1, 1), nullptr);
  shape2dFree(s);
  // Two points, one off the axis: a disc of triangles joined into one face.
  s = shapeThrough({0, 0, 1, 0}, 0);
  m = obj3dNewLatheAxis(s, 4, 0, 1, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbVertices, 5);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES));
  obj3dFree(m);
  shape2dFree(s);
}

TEST_F(ShapeGenTest, TurnAboutZ)
{
  vec3dDef p = {1, 2, 3}, q = {5, 0, 0}, x = {1, 0, 0};
  struct {
    vec3dDef to;
    vec3dDef expect;  // where p + x lands
  } rows[] = {
      {{0, 1, 0}, {5, 1, 0}},   // 90 degrees counter-clockwise
      {{0, -1, 0}, {5, -1, 0}}, // 270
      {{1, 0, 0}, {6, 0, 0}},   // no turn: only the move
      {{-1, 0, 0}, {4, 0, 0}},  // half a turn
  };
  for (auto &r : rows) {
    mat3dDef m;
    mat3dAlignZ(&p, &x, &q, &r.to, &m);
    vec3dDef a, b = {p.x + 1, p.y, p.z};
    vec3dTransform(&a, &p, &m);
    EXPECT_NEAR(a.x, q.x, 1e-5);
    EXPECT_NEAR(a.y, q.y, 1e-5);
    EXPECT_NEAR(a.z, q.z, 1e-5);
    vec3dTransform(&a, &b, &m);
    EXPECT_NEAR(a.x, r.expect.x, 1e-5);
    EXPECT_NEAR(a.y, r.expect.y, 1e-5);
    EXPECT_NEAR(a.z, r.expect.z, 1e-5);
  }
}

TEST_F(ShapeGenTest, Skin)
{
  shape2dDef *sq = shape2dNew();
  shape2dAddCurve(sq, curve2dNewRect(2, 2));
  curve3dDef *up = pathThrough({0, 0, 0, 0, 0, 1, 0, 0, 3});
  obj3dDef *m = obj3dNewSkin(sq, up, 1, 1, 1, 1);
  expectBoxTube(m);
  for (int t = 0; t < 4; t++) {  // a vertical path keeps the outline
    EXPECT_EQ(m->vertices[8 + t].x, m->vertices[t].x);
    EXPECT_EQ(m->vertices[8 + t].z, 3.0f);
  }
  obj3dFree(m);
  // Without caps: the open tube.
  m = obj3dNewSkin(sq, up, 1, 1, 0, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbFaces, 2 * 4);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES));
  obj3dFree(m);
  // A path leaning along +x moves every outline point by its offset turned
  // along the outline there: each corner moves by 1 in the plane.
  curve3dDef *lean = pathThrough({0, 0, 0, 1, 0, 2});
  m = obj3dNewSkin(sq, lean, 1, 1, 1, 1);
  ASSERT_NE(m, nullptr);
  for (int t = 0; t < 4; t++)
    EXPECT_NEAR(hypotf(m->vertices[4 + t].x - m->vertices[t].x, m->vertices[4 + t].y - m->vertices[t].y), 1.0f,
                1e-5);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES));
  obj3dFree(m);
  curve3dFree(lean);
  // A single path point: the outline at the path's height and the caps only.
  curve3dDef *dot = pathThrough({7, 7, 5});
  m = obj3dNewSkin(sq, dot, 1, 1, 1, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbVertices, 4);
  EXPECT_EQ(m->nbFaces, 2);
  EXPECT_EQ(m->vertices[0].z, 5.0f);
  EXPECT_EQ(m->vertices[0].x, 1.0f);
  obj3dFree(m);
  EXPECT_EQ(obj3dNewSkin(sq, dot, 1, 1, 0, 0), nullptr);  // no face at all
  EXPECT_EQ(obj3dNewSkin(sq, NULL, 1, 1, 1, 1), nullptr);
  EXPECT_EQ(obj3dNewSkin(NULL, up, 1, 1, 1, 1), nullptr);
  curve3dFree(dot);
  curve3dFree(up);
  shape2dFree(sq);
}

TEST_F(ShapeGenTest, Extrude)
{
  shape2dDef *sq = shape2dNew();
  shape2dAddCurve(sq, curve2dNewRect(2, 4));
  obj3dDef *flat = obj3dNewFace(sq, 1);
  curve3dDef *up = pathThrough({0, 0, 0, 0, 0, 2, 0, 0, 4});
  obj3dDef *m = obj3dNewExtrude(sq, up, 0, 1, 1);
  expectBoxTube(m);
  for (int k = 0; k < 3; k++)  // toward +z every section lies as the shape
    for (int i = 0; i < 4; i++) {
      EXPECT_NEAR(m->vertices[4 * k + i].x, flat->vertices[i].x, 1e-6);
      EXPECT_NEAR(m->vertices[4 * k + i].y, flat->vertices[i].y, 1e-6);
      EXPECT_NEAR(m->vertices[4 * k + i].z, 2.0f * k, 1e-6);
    }
  obj3dFree(m);
  // Toward -z every section is turned half a turn about y.
  curve3dDef *down = pathThrough({0, 0, 0, 0, 0, -3});
  m = obj3dNewExtrude(sq, down, 0, 1, 1);
  ASSERT_NE(m, nullptr);
  for (int i = 0; i < 4; i++) {
    EXPECT_NEAR(m->vertices[4 + i].x, -flat->vertices[i].x, 1e-5);
    EXPECT_NEAR(m->vertices[4 + i].y, flat->vertices[i].y, 1e-5);
    EXPECT_NEAR(m->vertices[4 + i].z, -3.0f, 1e-5);
  }
  EXPECT_TRUE(meshkitClosed(m));
  obj3dFree(m);
  curve3dFree(down);
  obj3dFree(flat);
  // A path of one point has no direction.
  curve3dDef *dot = pathThrough({1, 1, 1});
  EXPECT_EQ(obj3dNewExtrude(sq, dot, 0, 1, 1), nullptr);
  curve3dFree(dot);
  shape2dFree(sq);
  // An L outline along a bent path: convex caps split the two L faces.
  shape2dDef *ell = shapeThrough({0, 0, 4, 0, 4, 1, 1, 1, 1, 4, 0, 4}, 1);
  curve3dDef *bent = pathThrough({0, 0, 0, 0, 0, 5, 3, 0, 8});
  for (int convex = 0; convex < 2; convex++) {
    m = obj3dNewExtrude(ell, bent, convex, 1, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nbFaces, 2 * 6 + 2 + 2 * convex) << convex;
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES)) << convex;
    EXPECT_TRUE(meshkitClosed(m)) << convex;
    obj3dFree(m);
  }
  curve3dFree(bent);
  shape2dFree(ell);
  curve3dFree(up);
}

TEST_F(ShapeGenTest, HeightGrid)
{
  struct {
    int w, h, vertices, faces, edges;
  } rows[] = {{2, 2, 4, 2, 5}, {3, 2, 6, 4, 9}, {4, 5, 20, 24, 43}};
  for (auto &r : rows) {
    rasterDef *heights = rasterNew(r.w, r.h, 0);
    for (int i = 0; i < r.w * r.h; i++)
      heights->pixels[i] = (uint32_t)(i * 3 - 4);
    obj3dDef *m = obj3dFromHeightRaster(heights, 2.0f, NULL);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nbVertices, r.vertices);
    EXPECT_EQ(m->nbFaces, r.faces);
    EXPECT_EQ(m->nbEdges, r.edges);
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
    // The edges written from the grid are those the edge builder finds.
    auto norm = [](std::vector<meshkitEdgeDef> e) {
      for (auto &x : e)
        if (x.f0 > x.f1)
          std::swap(x.f0, x.f1);
      std::sort(e.begin(), e.end(), [](const meshkitEdgeDef &a, const meshkitEdgeDef &b) {
        return std::tie(a.v0, a.v1, a.f0, a.f1) < std::tie(b.v0, b.v1, b.f0, b.f1);
      });
      return e;
    };
    EXPECT_EQ(norm(meshkitEdges(m)), norm(meshkitReferenceEdges(m->faces, m->nbFaces)));
    // Centred on the grid, heights about their mid-range.
    float top = (float)(r.w * r.h - 1) * 3 - 4, mid = (top - 4) / 2;
    EXPECT_EQ(m->vertices[0].x, (float)(-(r.w / 2)) * 2.0f);
    EXPECT_EQ(m->vertices[0].z, -4 - mid);
    EXPECT_EQ(m->vertices[r.w * r.h - 1].z, top - mid);
    obj3dFree(m);
    rasterFree(heights);
  }
  // With a texture of 4 x 6 pixels over 2 x 3 heights.
  rasterDef *heights = rasterNew(2, 3, 7), *tex = rasterNew(4, 6, 0xff0000);
  obj3dDef *m = obj3dFromHeightRaster(heights, 1.0f, tex);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->nbTextures, 1);
  EXPECT_NE(m->textures[0], nullptr);
  const face3dDef &f = m->faces[3];  // second triangle of cell (1, 0)
  EXPECT_EQ(face3dTextureIndex(&f), 0);
  EXPECT_EQ(f.drawFunc, draw3dFaceTextureFlat);
  const int expect[3][2] = {{0, 4}, {2, 2}, {2, 4}};
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(face3dTexturePos(&f)[k][0], expect[k][0]) << k;
    EXPECT_EQ(face3dTexturePos(&f)[k][1], expect[k][1]) << k;
  }
  EXPECT_EQ(m->vertices[0].z, 0.0f);
  midmapFree(m->textures[0]);
  obj3dFree(m);
  rasterFree(tex);
  rasterFree(heights);
  rasterDef *thin = rasterNew(1, 5, 0);
  EXPECT_EQ(obj3dFromHeightRaster(thin, 1.0f, NULL), nullptr);
  EXPECT_EQ(obj3dFromHeightRaster(NULL, 1.0f, NULL), nullptr);
  rasterFree(thin);
}

}  // namespace

namespace {

TEST_F(ShapeGenTest, TwoSidedFaceAndMerge)
{
  shape2dDef *sq = shapeThrough({0, 0, 2, 0, 2, 2, 0, 2}, 1);
  obj3dDef *two = obj3dNewFace2Sided(sq, 1);
  ASSERT_NE(two, nullptr);
  ASSERT_EQ(two->nbFaces, 2);
  EXPECT_NEAR(two->faces[0].norm.z, -two->faces[1].norm.z, 1e-6);
  EXPECT_NEAR(fabsf(two->faces[0].norm.z), 1.0f, 1e-6);
  EXPECT_EQ(two->faces[1].vertexIndexes[0], two->faces[0].vertexIndexes[3]);
  obj3dFree(two);
  shape2dFree(sq);

  // Both with edges: b's indices and edge faces shifted after a's.
  obj3dDef *a = meshkitCube(), *b = meshkitTetra();
  int na = a->nbVertices, fa = a->nbFaces, ea = a->nbEdges;
  // b's maps index its own texture list, which goes after a's two slots.
  a->nbTextures = 2;
  a->textures = (midmapDef **)memCalloc(2, sizeof(midmapDef *));
  b->nbTextures = 1;
  b->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  const int maps[FACE3D_MAPS] = {-1, 0, -1, 0};
  ASSERT_TRUE(face3dSetMaps(&b->faces[0], maps));
  ASSERT_EQ(obj3dMerge(a, b), a);
  EXPECT_EQ(a->nbTextures, 3);
  EXPECT_EQ(face3dGlossIndex(&a->faces[fa]), 2);
  EXPECT_EQ(face3dAlphaIndex(&a->faces[fa]), 2);
  EXPECT_EQ(face3dTextureIndex(&a->faces[fa]), -1);
  EXPECT_EQ(face3dGlossIndex(&b->faces[0]), 0);  // b keeps its own
  EXPECT_EQ(a->nbVertices, na + b->nbVertices);
  EXPECT_EQ(a->nbFaces, fa + b->nbFaces);
  EXPECT_EQ(a->nbEdges, ea + b->nbEdges);
  EXPECT_EQ(a->faces[fa].vertexIndexes[0], b->faces[0].vertexIndexes[0] + na);
  EXPECT_TRUE(meshkitValidate(a, MESHKIT_EDGES, 4));  // two closed shells
  // One side without edges: the result has none.
  obj3dDef *bare = meshkitTetra();
  memFree(bare->edges);
  bare->edges = NULL;
  bare->nbEdges = 0;
  ASSERT_EQ(obj3dMerge(a, bare), a);
  EXPECT_EQ(a->nbEdges, 0);
  EXPECT_EQ(a->nbFaces, fa + 2 * b->nbFaces);
  EXPECT_EQ(obj3dMerge(a, NULL), nullptr);
  EXPECT_EQ(obj3dMerge(NULL, b), nullptr);
  EXPECT_EQ(a->nbFaces, fa + 2 * b->nbFaces);
  obj3dFree(a);
  obj3dFree(b);
  obj3dFree(bare);
}

// A merge that runs out of memory at any of its allocations, the arrays or a
// face's corner lists and maps, fails whole: a keeps its faces and arrays as
// they were, and nothing made for the merge is left.
TEST_F(ShapeGenTest, MergeOutOfMemoryLeavesTheFirstMeshAsItWas)
{
  obj3dDef *b = meshkitTetra();
  b->nbTextures = 1;
  b->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  const int maps[FACE3D_MAPS] = {-1, 0, -1, -1};
  ASSERT_TRUE(face3dSetMaps(&b->faces[1], maps));
  int failed = 0;
  for (int n = 1;; n++) {
    obj3dDef *a = meshkitCube();
    int faces = a->nbFaces, vertices = a->nbVertices, edges = a->nbEdges;
    const int *corners = a->faces[0].vertexIndexes;
    memFailNth(n);
    obj3dDef *merged = obj3dMerge(a, b);
    int reached = memFailPending() == 0;
    memFailNth(0);
    if (!reached) {
      EXPECT_EQ(merged, a);
      EXPECT_EQ(a->nbFaces, faces + b->nbFaces);
      obj3dFree(a);
      break;
    }
    EXPECT_EQ(merged, nullptr) << "allocation " << n;
    EXPECT_EQ(a->nbFaces, faces);
    EXPECT_EQ(a->nbVertices, vertices);
    EXPECT_EQ(a->nbEdges, edges);
    EXPECT_EQ(a->faces[0].vertexIndexes, corners);
    EXPECT_TRUE(meshkitValidate(a, MESHKIT_EDGES, 2)) << "allocation " << n;
    obj3dFree(a);
    failed++;
  }
  // Vertices, faces, textures and edges, then each of b's faces' corner list
  // (the tetrahedron has no normals) and the maps of the one that has them.
  EXPECT_EQ(failed, 4 + b->nbFaces + 1);
  obj3dFree(b);
}

}  // namespace
