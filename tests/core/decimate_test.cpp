// Mesh decimation: costs, the collapse and its refusals, what survives, and
// the result's shape.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "decimate.h"
#include "meshkit.h"
#include "testkit.h"
#include "triangul.h"
#include "zvmem.h"

namespace {

// Every case runs with the costs taking the processor's widest lanes and
// again with the portable four-lane code forced: both give the same results
// (the fingerprints below hold for both).
class DecimateTest : public MeshTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override
  {
    MeshTest::SetUp();
    wasPortable = decimaForcePortableLanes(GetParam());
  }
  void TearDown() override
  {
    decimaForcePortableLanes(wasPortable);
  }
  int wasPortable = 0;
};

typedef std::tuple<float, float, float> posDef;

posDef posOf(const vertex3dDef &p)
{
  return posDef(p.x, p.y, p.z);
}

std::set<posDef> positions(const obj3dDef *m)
{
  std::set<posDef> s;
  for (int v = 0; v < m->nbVertices; v++)
    s.insert(posOf(m->vertices[v]));
  return s;
}

// A UV sphere of radius 1: rings - 1 bands of segments quads split into
// triangles, closed by fans at the poles; 2 segments (rings - 1) triangles.
// edit, when given, changes the positions (x, y, z per vertex) first.
// copies > 1 gives that many such spheres side by side along x, apart.
obj3dDef *sphere(int rings, int segments, void (*edit)(std::vector<float> &xyz) = NULL, int copies = 1)
{
  std::vector<float> xyz = {0, 0, 1};
  std::vector<std::vector<int>> faces;
  for (int r = 1; r < rings; r++)
    for (int s = 0; s < segments; s++) {
      double th = M_PI * r / rings, ph = 2 * M_PI * s / segments;
      xyz.insert(xyz.end(), {(float)(sin(th) * cos(ph)), (float)(sin(th) * sin(ph)), (float)cos(th)});
    }
  xyz.insert(xyz.end(), {0, 0, -1});
  int south = (int)xyz.size() / 3 - 1;
  auto at = [segments](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
  for (int s = 0; s < segments; s++)
    faces.push_back({0, at(1, s), at(1, s + 1)});
  for (int r = 1; r + 1 < rings; r++)
    for (int s = 0; s < segments; s++) {
      faces.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1)});
      faces.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1)});
    }
  for (int s = 0; s < segments; s++)
    faces.push_back({south, at(rings - 1, s + 1), at(rings - 1, s)});
  int nbPoints = (int)xyz.size() / 3, nbFaces = (int)faces.size();
  for (int c = 1; c < copies; c++) {
    for (int v = 0; v < nbPoints; v++)
      xyz.insert(xyz.end(), {xyz[3 * v] + 3 * c, xyz[3 * v + 1], xyz[3 * v + 2]});
    for (int f = 0; f < nbFaces; f++) {
      std::vector<int> face = faces[f];
      for (int &v : face)
        v += c * nbPoints;
      faces.push_back(face);
    }
  }
  if (edit)
    edit(xyz);
  return meshkitBuild(xyz, faces);
}

// What every decimation result must show: triangles only, a valid mesh of
// the same Euler characteristic, positions taken from the input, the
// border and colour-boundary vertices kept (keep), and either the target
// reached or no collapse left to make.
void expectSound(const obj3dDef *in, const obj3dDef *out, int target, const std::set<posDef> &keep,
                 const std::string &what)
{
  for (int f = 0; f < out->nbFaces; f++)
    ASSERT_EQ(out->faces[f].nbPoints, 3) << what << " face " << f;
  EXPECT_TRUE(meshkitValidate(out, MESHKIT_EDGES, meshkitEuler(in))) << what;
  std::set<posDef> before = positions(in), after = positions(out);
  for (auto &p : after)
    EXPECT_TRUE(before.count(p)) << what << ": a new position";
  for (auto &p : keep)
    EXPECT_TRUE(after.count(p)) << what << ": a kept vertex went";
  if (out->nbVertices <= target)
    return;
  obj3dDef *probe = obj3dCopy(out);
  decimaDef *d = decimaNew(probe);
  decimaSortAll(d);
  while (d->nbOrder > 0) {
    int v = d->order[0].vertex;
    ASSERT_EQ(decimaCollapse(d, v), 0) << what << ": vertex " << v << " could still go";
  }
  decimaFree(d);
  obj3dFree(probe);
}

// The vertices that must never go: those with a border edge, and those with
// an edge between faces of different colours.
std::set<posDef> fixedVertices(const obj3dDef *m)
{
  std::set<posDef> s;
  for (int j = 0; j < m->nbEdges; j++) {
    const segmentDef *e = &m->edges[j];
    const face3dDef *f0 = &m->faces[e->face0], *f1 = &m->faces[e->face1];
    if (e->face0 == e->face1 || f0->red != f1->red || f0->blue != f1->blue) {
      s.insert(posOf(m->vertices[e->vertex0]));
      s.insert(posOf(m->vertices[e->vertex1]));
    }
  }
  return s;
}

std::vector<int> progressSeen;
void recordProgress(int step, int total)
{
  progressSeen.push_back(step);
  progressSeen.push_back(total);
}

// ---- Whole decimation -----------------------------------------------------------------

TEST_P(DecimateTest, TargetAtOrAboveTheVertexCount)
{
  obj3dDef *m = meshkitCube();
  progressSeen.clear();
  obj3dDef *r = obj3dDecimate(m, 8, recordProgress);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nbFaces, 6);  // a plain copy, still quads
  EXPECT_TRUE(progressSeen.empty());
  obj3dFree(r);
  r = obj3dDecimate(m, 20, recordProgress);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nbVertices, 8);
  EXPECT_EQ(r->nbFaces, 12);  // triangulated, nothing removed
  EXPECT_TRUE(meshkitValidate(r, MESHKIT_EDGES, 2));
  EXPECT_EQ(progressSeen, (std::vector<int>{0, -12}));
  obj3dFree(r);
  EXPECT_EQ(m->nbFaces, 6);  // the input stays
  EXPECT_EQ(obj3dDecimate(NULL, 3, NULL), nullptr);
  obj3dFree(m);
}

TEST_P(DecimateTest, FlatGridKeepsItsBorder)
{
  obj3dDef *m = meshkitGrid(6, 5);
  std::set<posDef> border = fixedVertices(m);
  EXPECT_EQ(border.size(), 22u);
  progressSeen.clear();
  obj3dDef *r = obj3dDecimate(m, 22, recordProgress);
  ASSERT_NE(r, nullptr);
  expectSound(m, r, 22, border, "grid");
  // Every interior vertex costs 0 here: all of them go.
  EXPECT_EQ(r->nbVertices, 22);
  ASSERT_EQ(progressSeen.size(), 2u * 21);
  EXPECT_EQ(progressSeen[0], 0);
  EXPECT_EQ(progressSeen[1], 20);
  EXPECT_EQ(progressSeen[2 * 20], 20);
  obj3dFree(r);
  obj3dFree(m);
}

TEST_P(DecimateTest, ColourBoundariesSurvive)
{
  obj3dDef *m = meshkitGrid(6, 6);
  for (int f = 0; f < m->nbFaces; f++)
    if (f % 6 >= 3)
      m->faces[f].red = 0;  // right half another colour
  std::set<posDef> fixed = fixedVertices(m);
  obj3dDef *r = obj3dDecimate(m, 4, NULL);
  ASSERT_NE(r, nullptr);
  expectSound(m, r, 4, fixed, "two colours");
  EXPECT_EQ(r->nbVertices, (int)fixed.size());
  obj3dFree(r);
  // A cube of six colours keeps every corner.
  obj3dFree(m);
  m = meshkitCube();
  for (int f = 0; f < 6; f++)
    m->faces[f].red = 40 * f;
  r = obj3dDecimate(m, 4, NULL);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nbVertices, 8);
  expectSound(m, r, 4, positions(m), "six colours");
  obj3dFree(r);
  obj3dFree(m);
}

TEST_P(DecimateTest, EveryFixture)
{
  for (int i = 0; i < meshkitNbFixtures; i++) {
    const meshkitFixtureDef &fx = meshkitFixtures[i];
    obj3dDef *m = fx.make();
    for (int target = m->nbVertices - 1; target >= 0; target -= 3) {
      obj3dDef *r = obj3dDecimate(m, target, NULL);
      ASSERT_NE(r, nullptr) << fx.name;
      expectSound(m, r, target, fixedVertices(m), std::string(fx.name) + " to " + std::to_string(target));
      obj3dFree(r);
    }
    obj3dFree(m);
  }
}

TEST_P(DecimateTest, SphereToATenth)
{
  // 10k triangles here (sanitizers); the benchmark reduces 100k.
  obj3dDef *m = sphere(71, 71);
  EXPECT_EQ(m->nbFaces, 2 * 71 * 70);
  int target = m->nbVertices / 10;
  obj3dDef *r = obj3dDecimate(m, target, NULL);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nbVertices, target);
  EXPECT_EQ(r->nbFaces, 2 * target - 4);  // a closed surface of genus 0
  expectSound(m, r, target, {}, "sphere");
  // Still round: every vertex is on the sphere and the result spans it.
  vec3dDef lo, hi;
  obj3dBoundingBox(r, &lo, &hi);
  EXPECT_LT(lo.z, -0.9f);
  EXPECT_GT(hi.z, 0.9f);
  obj3dFree(r);
  obj3dFree(m);
}

TEST_P(DecimateTest, TexturePositionsGoWithTheCorner)
{
  // A textured 2 x 2 grid (texture positions 16 x the position): the centre
  // moves onto a neighbour, and the four corners that held it keep its
  // texture position (16, 16) there.
  obj3dDef *m = meshkitGrid(2, 2);
  m->nbTextures = 1;
  m->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  for (int f = 0; f < m->nbFaces; f++) {
    face3dDef *face = &m->faces[f];
    face3dSetTexture(face, 0);
    face->drawFunc = draw3dFaceTexture;
    for (int k = 0; k < 4; k++) {
      const vertex3dDef &p = m->vertices[face->vertexIndexes[k]];
      face3dTexturePos(face)[k][0] = (int)(16 * p.x);
      face3dTexturePos(face)[k][1] = (int)(16 * p.y);
    }
  }
  obj3dDef *r = obj3dDecimate(m, 8, NULL);
  ASSERT_NE(r, nullptr);
  expectSound(m, r, 8, fixedVertices(m), "textured grid");
  ASSERT_EQ(r->nbVertices, 8);
  ASSERT_EQ(r->nbFaces, 6);
  int centreCorners = 0, w = -1;
  for (int f = 0; f < r->nbFaces; f++)
    for (int k = 0; k < 3; k++) {
      const face3dDef *face = &r->faces[f];
      const vertex3dDef &p = r->vertices[face->vertexIndexes[k]];
      if (face3dTexturePos(face)[k][0] == 16 && face3dTexturePos(face)[k][1] == 16) {
        centreCorners++;
        EXPECT_TRUE(w < 0 || w == face->vertexIndexes[k]);
        w = face->vertexIndexes[k];
      } else {
        EXPECT_EQ(face3dTexturePos(face)[k][0], (int)(16 * p.x)) << "face " << f;
        EXPECT_EQ(face3dTexturePos(face)[k][1], (int)(16 * p.y)) << "face " << f;
      }
    }
  EXPECT_EQ(centreCorners, 4);
  obj3dFree(r);
  obj3dFree(m);
}

// Fingerprint of a result: positions, corners, planes and edges, byte by
// byte (64-bit FNV-1a).
uint64_t fingerprint(const obj3dDef *m)
{
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void *p, size_t n) {
    for (size_t i = 0; i < n; i++)
      h = (h ^ ((const uint8_t *)p)[i]) * 1099511628211ull;
  };
  // A vertex was a point record with two working copies between its
  // position and its extra word, zero in every result: the prints were taken
  // over them.
  static const uint8_t formerVertexCopies[24] = {};
  for (int v = 0; v < m->nbVertices; v++) {
    mix(&m->vertices[v], sizeof(vec3dDef));
    mix(formerVertexCopies, sizeof formerVertexCopies);
    mix(&m->vertices[v].extra, sizeof m->vertices[v].extra);
  }
  for (int f = 0; f < m->nbFaces; f++) {
    const face3dDef *face = &m->faces[f];
    mix(face->vertexIndexes, (size_t)face->nbPoints * sizeof(int));
    mix(&face->norm, sizeof face->norm);
    // The plane normal was a point record whose working copies and extra
    // word were zero in every result: the prints were taken over them.
    static const uint8_t formerCopies[28] = {};
    mix(formerCopies, sizeof formerCopies);
    mix(&face->D, sizeof face->D);
  }
  for (int j = 0; j < m->nbEdges; j++) {
    const segmentDef *e = &m->edges[j];
    int ends[4] = {e->vertex0, e->vertex1, e->face0, e->face1};
    mix(ends, sizeof ends);
  }
  return h;
}

// A 24 x 24 grid of quads over a bump, its faces in bands of three colours.
obj3dDef *bumpyBands()
{
  std::vector<float> xyz;
  std::vector<std::vector<int>> faces;
  for (int j = 0; j <= 24; j++)
    for (int i = 0; i <= 24; i++)
      xyz.insert(xyz.end(), {(float)i, (float)j, (float)(3 * sin(i * 0.2) * cos(j * 0.15))});
  for (int j = 0; j < 24; j++)
    for (int i = 0; i < 24; i++) {
      int v = j * 25 + i;
      faces.push_back({v, v + 1, v + 26, v + 25});
    }
  obj3dDef *m = meshkitBuild(xyz, faces);
  for (int f = 0; f < m->nbFaces; f++)
    m->faces[f].red = (uint8_t)(100 + (f / 24 + f % 24) / 9 % 3);
  return m;
}

obj3dDef *sphere71()
{
  return sphere(71, 71);
}

// A sphere with points at infinity, not a number, huge and tiny: costs that
// are not numbers or infinite, and their ties, go as they always went.
obj3dDef *oddSphere()
{
  return sphere(30, 30, [](std::vector<float> &xyz) {
    xyz[3 * 17] = INFINITY;
    xyz[3 * 40] = xyz[3 * 40 + 1] = NAN;
    xyz[3 * 100 + 2] = 1e30f;
    xyz[3 * 200] = -INFINITY;
    xyz[3 * 300 + 1] = 1e-40f;
  });
}

// Large enough that the structure's arrays take 2 MB pages of their own.
obj3dDef *sphere130()
{
  return sphere(130, 130);
}

obj3dDef *flatGrid()
{
  return meshkitGrid(12, 12);
}

TEST_P(DecimateTest, ResultsKeepTheirFingerprints)
{
  // Whatever is done for speed, the same collapses happen in the same
  // order: each result is the one these fingerprints were taken from.  The
  // flat grid ties every cost at 0 and the sphere ties rings of vertices,
  // so tie order counts as much as the costs.
  struct {
    const char *name;
    obj3dDef *(*make)();
    int divide;  // target = vertices / divide; 0 for a target of 0
    uint64_t print;
  } cases[] = {
      {"sphere to a tenth", sphere71, 10, 18194696769640600711ull},
      {"sphere to a hundredth", sphere71, 100, 2225529756590268620ull},
      {"flat grid to nothing", flatGrid, 0, 18319990073106873227ull},
      {"bumpy bands to a fifth", bumpyBands, 5, 3795025711243698361ull},
      {"odd sphere to a tenth", oddSphere, 10, 6260940088908915913ull},
      {"large sphere to a tenth", sphere130, 10, 5935937667878308574ull},
  };
  for (auto &c : cases) {
    obj3dDef *m = c.make();
    obj3dDef *r = obj3dDecimate(m, c.divide ? m->nbVertices / c.divide : 0, NULL);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(fingerprint(r), c.print) << c.name << ": " << r->nbVertices << " vertices";
    obj3dFree(r);
    obj3dFree(m);
  }
}

// What obj3dDecimate gives with one allocation failing: no mesh, the
// undisturbed result, or another mesh.
enum decimateOutcomeDef { NO_MESH, SAME_MESH, OTHER_MESH };

// obj3dDecimate of m to target with each allocation failing in turn; check
// sees each run's outcome with the failing allocation's number.  Returns the
// outcome of the last run, in which nothing failed.
int decimateEachAllocationFailing(obj3dDef *m, int target, const std::function<void(int n, int got)> &check)
{
  obj3dDef *want = obj3dDecimate(m, target, NULL);
  EXPECT_NE(want, nullptr);
  uint64_t print = want ? fingerprint(want) : 0;
  obj3dFree(want);
  return testEachAllocationFailing(
      [&] {
        obj3dDef *r = obj3dDecimate(m, target, NULL);
        int got = !r ? NO_MESH : fingerprint(r) == print ? SAME_MESH : OTHER_MESH;
        obj3dFree(r);
        return got;
      },
      [&](int n, int got) {
        EXPECT_NE(got, OTHER_MESH) << "allocation " << n;
        check(n, got);
      });
}

TEST_P(DecimateTest, OutOfMemoryGivesNoMeshOrTheSameOne)
{
  // Memory running out at any allocation, those of the collapses included,
  // gives no mesh rather than one reduced otherwise; the input stays.  The
  // fan's centre, of many edges, collapses: the surface test's marks are
  // made then.  The stacked tetrahedron has too many faces for its vertices'
  // records to hold the compaction's new indices.
  struct {
    const char *name;
    obj3dDef *(*make)();
    int divide;
  } cases[] = {
      {"sphere", [] { return sphere(12, 14); }, 5},
      {"fan of 24", [] { return meshkitFan(24); }, 0},
      {"tetrahedron stacked ten times", [] {
         obj3dDef *t = meshkitTetra();
         std::vector<float> xyz;
         for (int v = 0; v < t->nbVertices; v++)
           xyz.insert(xyz.end(), {t->vertices[v].x, t->vertices[v].y, t->vertices[v].z});
         std::vector<std::vector<int>> faces;
         for (int k = 0; k < 10; k++)
           for (int f = 0; f < t->nbFaces; f++)
             faces.push_back(std::vector<int>(t->faces[f].vertexIndexes, t->faces[f].vertexIndexes + 3));
         obj3dFree(t);
         return meshkitBuild(xyz, faces);
       }, 2},
  };
  for (auto &c : cases) {
    obj3dDef *m = c.make();
    uint64_t input = fingerprint(m);
    int last = decimateEachAllocationFailing(m, c.divide ? m->nbVertices / c.divide : 0, [&](int n, int) {
      EXPECT_EQ(fingerprint(m), input) << c.name << ": allocation " << n;
    });
    EXPECT_EQ(last, SAME_MESH) << c.name;
    obj3dFree(m);
  }
}

// A triangulated copy of m reduced step by step through the structure, as
// obj3dDecimate reduces any mesh.
obj3dDef *decimatedCopy(const obj3dDef *m, int target)
{
  obj3dDef *c = obj3dCopyTriangles(m);
  decimaDef *d = decimaNew(c);
  decimaSortAll(d);
  while (d->nbLive > target && d->nbOrder > 0)
    decimaCollapse(d, d->order[0].vertex);
  EXPECT_EQ(decimaCompact(d), 1);
  decimaFree(d);
  return c;
}

// Every field of a and b alike: records byte by byte, corner lists by
// content, edges' faces by index.
void expectSameMesh(const obj3dDef *a, const obj3dDef *b, const std::string &what)
{
  auto same = [](const void *p, const void *q, size_t n) { return n == 0 || memcmp(p, q, n) == 0; };
  ASSERT_EQ(a->nbVertices, b->nbVertices) << what;
  EXPECT_TRUE(same(a->vertices, b->vertices, (size_t)a->nbVertices * sizeof(vertex3dDef))) << what;
  ASSERT_EQ(a->nbNormals, b->nbNormals) << what;
  EXPECT_TRUE(same(a->normals, b->normals, (size_t)a->nbNormals * sizeof(vertex3dDef))) << what;
  ASSERT_EQ(a->nbSaved, b->nbSaved) << what;
  EXPECT_TRUE(same(a->saved, b->saved, (size_t)a->nbSaved * sizeof(vec3dDef))) << what;
  ASSERT_EQ(a->nbTextures, b->nbTextures) << what;
  EXPECT_TRUE(same(a->textures, b->textures, (size_t)a->nbTextures * sizeof(midmapDef *))) << what;
  EXPECT_EQ(a->nbBoundSpheres, b->nbBoundSpheres) << what;
  ASSERT_EQ(a->nbFaces, b->nbFaces) << what;
  for (int f = 0; f < a->nbFaces; f++) {
    face3dDef x = a->faces[f], y = b->faces[f];
    int n = x.nbPoints;
    std::string at = what + " face " + std::to_string(f);
    EXPECT_TRUE(same(x.vertexIndexes, y.vertexIndexes, (size_t)n * sizeof(int))) << at;
    ASSERT_EQ(!x.normalIndexes, !y.normalIndexes) << at;
    EXPECT_TRUE(!x.normalIndexes || same(x.normalIndexes, y.normalIndexes, (size_t)n * sizeof(int))) << at;
    ASSERT_EQ(!face3dTexturePos(&x), !face3dTexturePos(&y)) << at;
    EXPECT_TRUE(!face3dTexturePos(&x) || same(face3dTexturePos(&x), face3dTexturePos(&y), (size_t)n * sizeof(int[2]))) << at;
    x.vertexIndexes = y.vertexIndexes = x.normalIndexes = y.normalIndexes = NULL;
    EXPECT_TRUE(face3dSameMaps(&x, &y)) << at;
    x.tex = y.tex = NULL;
    EXPECT_TRUE(same(&x, &y, sizeof x)) << at;
  }
  ASSERT_EQ(a->nbEdges, b->nbEdges) << what;
  for (int j = 0; j < a->nbEdges; j++) {
    const segmentDef *x = &a->edges[j], *y = &b->edges[j];
    EXPECT_EQ(x->vertex0, y->vertex0) << what << " edge " << j;
    EXPECT_EQ(x->vertex1, y->vertex1) << what << " edge " << j;
    EXPECT_EQ(x->face0, y->face0) << what << " edge " << j;
    EXPECT_EQ(x->face1, y->face1) << what << " edge " << j;
    EXPECT_TRUE(same(x->attr, y->attr, sizeof x->attr)) << what << " edge " << j;
  }
}

void bumpy(std::vector<float> &xyz)
{
  for (size_t i = 0; i < xyz.size(); i++)
    xyz[i] *= 1 + 0.03f * (float)((i * 7919) % 13) / 13;
}

TEST_P(DecimateTest, MeshesOfTrianglesGiveWhatTheirTriangulatedCopiesGive)
{
  // A mesh of triangles is reduced without being copied first; every field
  // of the result must be what reducing its triangulated copy gives, and
  // the input must stay as it was, records and lists.  Its own edges serve
  // only when they are the ones built from its faces.
  struct {
    const char *name;
    void (*edit)(obj3dDef *m);
  } cases[] = {
      {"normals per corner, varied records",
       [](obj3dDef *m) {
         m->nbNormals = m->nbVertices;
         m->normals = (vertex3dDef *)memCalloc(m->nbNormals, sizeof(vertex3dDef));
         for (int v = 0; v < m->nbNormals; v++)
           m->normals[v].x = m->vertices[v].x, m->normals[v].z = 1;
         ASSERT_TRUE(obj3dReserveSaved(m));
         m->saved[3].y = 2;
         for (int f = 0; f < m->nbFaces; f++) {
           face3dDef *face = &m->faces[f];
           face->normalIndexes = (int *)memAlloc(3 * sizeof(int));
           memcpy(face->normalIndexes, face->vertexIndexes, 3 * sizeof(int));
           face->spare = f;
           face->mark = 3 * f;
           face->drawFunc = f % 50 ? draw3dFacePhong : draw3dFaceFlat;
           face->green = (uint8_t)(f / 60 % 2);
         }
       }},
      {"texture positions on faces drawn flat",
       [](obj3dDef *m) {
         m->nbTextures = 1;
         m->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
         for (int f = 0; f < m->nbFaces; f += 2) {
           face3dDef *face = &m->faces[f];
           face3dSetTexture(face, 0);  // every fourth with zero positions
           if (f % 4)
             continue;
           for (int k = 0; k < 3; k++)
             face3dTexturePos(face)[k][0] = f, face3dTexturePos(face)[k][1] = face->vertexIndexes[k];
         }
       }},
      {"more looks than are tracked",
       [](obj3dDef *m) {
         for (int f = 0; f < 9; f++)
           m->faces[f].red = (uint8_t)f;
       }},
      {"one face of the texture routine late among them",
       [](obj3dDef *m) {
         m->faces[m->nbFaces - 3].drawFunc = draw3dFaceTexture;
         face3dSetMap(&m->faces[m->nbFaces - 3], FACE3D_TEXTURE, -1);
       }},
      {"an edge list from before an edit, twice over",
       [](obj3dDef *m) {
         segmentDef *edges = (segmentDef *)memAlloc(2 * (int64_t)m->nbEdges * (int64_t)sizeof(segmentDef));
         for (int j = 0; j < 2 * m->nbEdges; j++) {
           edges[j] = m->edges[(j + 5) % m->nbEdges];
           edges[j].vertex0 = j % 3;
         }
         memFree(m->edges);
         m->edges = edges;
         m->nbEdges *= 2;
       }},
      // Edge lists that differ from the built one in one way each.
      {"two edges of one bucket in each other's place",
       [](obj3dDef *m) {
         auto sum = [m](int j) { return m->edges[j].vertex0 + m->edges[j].vertex1; };
         int j = 0;
         while (j + 1 < m->nbEdges && sum(j) != sum(j + 1))
           j++;
         ASSERT_LT(j + 1, m->nbEdges);
         std::swap(m->edges[j], m->edges[j + 1]);
       }},
      {"two edges of neighbouring buckets in each other's place",
       [](obj3dDef *m) {
         // The builder's buckets: the sum of the ends modulo nbFaces / 5 + 1.
         auto bucket = [m](int j) { return (m->edges[j].vertex0 + m->edges[j].vertex1) % (m->nbFaces / 5 + 1); };
         int j = 0;
         while (j + 1 < m->nbEdges && bucket(j) == bucket(j + 1))
           j++;
         ASSERT_LT(j + 1, m->nbEdges);
         std::swap(m->edges[j], m->edges[j + 1]);
       }},
      {"the first edge split in two, one for each of its faces",
       [](obj3dDef *m) {
         segmentDef *edges = (segmentDef *)memAlloc((m->nbEdges + 1) * (int64_t)sizeof(segmentDef));
         memcpy(edges + 1, m->edges, m->nbEdges * sizeof(segmentDef));
         ASSERT_LT(edges[1].face0, edges[1].face1);
         edges[0] = edges[1];
         edges[0].face0 = edges[1].face1;
         edges[1].face1 = edges[1].face0;
         memFree(m->edges);
         m->edges = edges;
         m->nbEdges++;
       }},
      {"an edge naming a face it is no side of",
       [](obj3dDef *m) {
         const face3dDef *last = &m->faces[m->nbFaces - 1];
         ASSERT_FALSE(face3dHasVertex(last, m->edges[0].vertex0) && face3dHasVertex(last, m->edges[0].vertex1));
         m->edges[0].face1 = m->nbFaces - 1;
       }},
      {"the last edge left out", [](obj3dDef *m) { m->nbEdges--; }},
      {"a face repeated, the edges built again: three faces on an edge",
       [](obj3dDef *m) {
         memcpy(m->faces[m->nbFaces - 1].vertexIndexes, m->faces[0].vertexIndexes, 3 * sizeof(int));
         memFree(m->edges);
         ASSERT_TRUE(obj3dBuildEdges(m, NULL));
       }},
  };
  for (auto &c : cases) {
    obj3dDef *m = sphere(10, 12, bumpy);
    c.edit(m);
    obj3dDef *before = obj3dCopy(m);
    // One collapse leaves most edges, in their order.
    for (int target : {m->nbVertices - 1, m->nbVertices / 4, 0}) {
      std::string what = std::string(c.name) + " to " + std::to_string(target);
      obj3dDef *got = obj3dDecimate(m, target, NULL), *want = decimatedCopy(m, target);
      ASSERT_NE(got, nullptr) << what;
      EXPECT_LT(got->nbVertices, m->nbVertices) << what;
      expectSameMesh(got, want, what);
      expectSameMesh(m, before, what + ": the input");
      obj3dFree(got);
      obj3dFree(want);
    }
    obj3dFree(before);
    obj3dFree(m);
  }
}

TEST_P(DecimateTest, MeshesWithoutEdgeRecordsAreReducedAsWithThem)
{
  // The collapses walk the edges: a mesh that holds none is reduced over
  // the ones built from its faces, read as it is (triangles) or through its
  // triangulated copy (quads), and gives what it gives with them.
  struct {
    const char *name;
    obj3dDef *(*make)();
  } cases[] = {
      {"sphere of triangles", [] { return sphere(10, 12, bumpy); }},
      {"grid of quads", [] { return meshkitGrid(6, 5); }},
  };
  for (auto &c : cases) {
    obj3dDef *edged = c.make(), *bare = c.make();
    memFree(bare->edges);
    bare->edges = NULL;
    bare->nbEdges = 0;
    for (int target : {edged->nbVertices - 1, edged->nbVertices / 3}) {
      std::string what = std::string(c.name) + " to " + std::to_string(target);
      obj3dDef *got = obj3dDecimate(bare, target, NULL), *want = obj3dDecimate(edged, target, NULL);
      ASSERT_NE(got, nullptr) << what;
      ASSERT_NE(want, nullptr) << what;
      EXPECT_LT(got->nbVertices, bare->nbVertices) << what;
      expectSound(edged, got, target, fixedVertices(edged), what);
      expectSameMesh(got, want, what);
      EXPECT_EQ(bare->edges, nullptr) << what << ": the input";
      obj3dFree(got);
      obj3dFree(want);
    }
    obj3dFree(bare);
    obj3dFree(edged);
  }
}

// ---- Costs ---------------------------------------------------------------------------------

TEST_P(DecimateTest, CostsOnAFlatGrid)
{
  obj3dDef *m = meshkitGrid(3, 3);
  obj3dTriangulate(m);
  decimaDef *d = decimaNew(m);
  ASSERT_NE(d, nullptr);
  decimaSortAll(d);
  for (int v = 0; v < m->nbVertices; v++) {
    int x = v % 4, y = v / 4;
    bool inner = x > 0 && x < 3 && y > 0 && y < 3;
    EXPECT_EQ(d->verts[v].cost, inner ? 0.0f : -1.0f) << "vertex " << v;
    if (!inner)
      continue;
    // Of equal costs the first met in the edge list wins: the edge added
    // last, that is the highest edge index.
    int highest = -1;
    for (int j = 0; j < m->nbEdges; j++)
      if (m->edges[j].vertex0 == v || m->edges[j].vertex1 == v)
        highest = j;
    EXPECT_EQ(d->verts[v].bestEdge, highest) << "vertex " << v;
  }
  EXPECT_EQ(d->nbOrder, 4);
  EXPECT_EQ(d->verts[d->order[0].vertex].cost, 0.0f);
  EXPECT_EQ(face3dHasVertex(&m->faces[0], m->faces[0].vertexIndexes[2]), 1);
  EXPECT_EQ(face3dHasVertex(&m->faces[0], 15), 0);
  decimaFree(d);
  obj3dFree(m);
}

TEST_P(DecimateTest, CostsAtACrease)
{
  // Two flat strips meeting at a right angle along y = 0: the floor z = 0
  // for y <= 0, the wall y = 0 for z >= 0; the crease runs along x.
  std::vector<float> xyz;
  for (int row = 0; row < 5; row++)      // rows: y = -2, -1, 0 (crease), then z = 1, 2
    for (int x = 0; x < 5; x++)
      xyz.insert(xyz.end(), {(float)x, row < 2 ? (float)(row - 2) : 0.0f, row > 2 ? (float)(row - 2) : 0.0f});
  std::vector<std::vector<int>> faces;
  for (int row = 0; row < 4; row++)
    for (int x = 0; x < 4; x++) {
      int v = row * 5 + x;
      faces.push_back({v, v + 1, v + 6, v + 5});
    }
  obj3dDef *m = meshkitBuild(xyz, faces);
  obj3dTriangulate(m);
  decimaDef *d = decimaNew(m);
  int c = 12;  // (2, 0, 0), on the crease
  for (int j = 0; j < m->nbEdges; j++) {
    const segmentDef *e = &m->edges[j];
    if (e->vertex0 != c && e->vertex1 != c)
      continue;
    int o = e->vertex0 == c ? e->vertex1 : e->vertex0;
    float cost = decimaEdgeCost(d, j, e->vertex0 == c);
    const vertex3dDef &p = m->vertices[c], &q = m->vertices[o];
    float len = sqrtf((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    bool along = q.y == 0 && q.z == 0;
    EXPECT_NEAR(cost, along ? 0.0f : 0.5f * len, 1e-6) << "edge to " << o;
  }
  decimaVertexCost(d, c);
  EXPECT_EQ(d->verts[c].cost, 0.0f);
  decimaFree(d);
  obj3dFree(m);
}

// decimaVertexCost of v as its edges' own costs give it: from the end of its
// edge list, the first edge that may not collapse settles -1, else the
// cheapest wins, the first met on a tie; bits compared.
void expectCostOfEdges(decimaDef *d, int v, const std::string &what)
{
  const decimaVertDef *dv = &d->verts[v];
  const int *edges = d->pool + dv->edges.at;
  float want = -1;
  int wantEdge = 0;
  for (int i = dv->edges.count - 1; i >= 0; i--) {
    int j = edges[i];
    float c = decimaEdgeCost(d, j, d->edges[j].vertex0 == v);
    if (c < 0) {
      want = -1, wantEdge = j;
      break;
    }
    if (want < 0 || want > c)
      want = c, wantEdge = j;
  }
  float got = decimaVertexCost(d, v);
  EXPECT_EQ(memcmp(&got, &want, sizeof got), 0) << what << ": vertex " << v << " costs " << got << ", not " << want;
  EXPECT_EQ(dv->bestEdge, wantEdge) << what << ": vertex " << v;
}

TEST_P(DecimateTest, CostsOfVerticesOfManyEdgesFollowTheCollapses)
{
  // The cost of a vertex of many edges (a pole) is brought up to date from
  // its last one as its neighbours go; after every collapse it must still be
  // what its edges' own costs give, as every other vertex's is now and then.
  struct {
    const char *name;
    obj3dDef *(*make)();
  } cases[] = {
      {"sphere", [] { return sphere(8, 40); }},
      {"bumpy sphere", [] {
         return sphere(8, 40, [](std::vector<float> &xyz) {
           for (size_t i = 0; i < xyz.size(); i++)
             xyz[i] += 0.1f * (float)sin(7.0 * (double)i);
         });
       }},
      {"odd points by a pole", [] {
         return sphere(8, 40, [](std::vector<float> &xyz) {
           xyz[3 * 1] = NAN;                  // ring 1 of the north pole
           xyz[3 * 6 + 2] = INFINITY;
           xyz[3 * 11 + 1] = -INFINITY;
           xyz[3 * 20] = 1e30f;
           xyz[3 * 281 - 4] = NAN;           // ring 7 by the south pole
         });
       }},
      {"a colour boundary through a pole", [] {
         obj3dDef *m = sphere(8, 40);
         for (int f = 0; f < 40; f++)  // the north fan, then the first band
           m->faces[f].red = m->faces[f + 40].red = (uint8_t)(f < 20);
         return m;
       }},
      {"more such vertices than are kept", [] { return sphere(5, 36, NULL, 10); }},
  };
  for (auto &c : cases) {
    obj3dDef *m = c.make();
    decimaDef *d = decimaNew(m);
    ASSERT_NE(d, nullptr) << c.name;
    decimaSortAll(d);
    for (int step = 0; d->nbLive > m->nbVertices / 10 && d->nbOrder > 0; step++) {
      decimaCollapse(d, d->order[0].vertex);
      for (int v = 0; v < m->nbVertices; v++)
        if (d->vertAlive[v] && (d->verts[v].edges.count >= 24 || step % 25 == 0))
          expectCostOfEdges(d, v, std::string(c.name) + ", step " + std::to_string(step));
      if (HasFailure())
        break;
    }
    decimaFree(d);
    obj3dFree(m);
  }
}

TEST_P(DecimateTest, KeptCostsWithoutMemory)
{
  // Memory running out for what a vertex of many edges keeps costs it the
  // ordinary way: the same result, or none when a collapse's own memory ran
  // out.
  obj3dDef *m = sphere(6, 40);
  int same = 0;
  int last = decimateEachAllocationFailing(m, m->nbVertices / 5, [&](int, int got) { same += got == SAME_MESH; });
  EXPECT_EQ(last, SAME_MESH);
  EXPECT_GT(same, 0);  // the kept costs' own allocations
  obj3dFree(m);
}

TEST_P(DecimateTest, RunsTakeNoMoreRoomThanTheyNeed)
{
  // A vertex that goes leaves a block too small for most runs that grow:
  // the blocks in use are pushed together rather than the pool taken from
  // ever further on, so the pool never reaches past its first limit while
  // the sphere loses nine tenths of its vertices (and every run keeps its
  // entries: the fingerprints above are the same).
  obj3dDef *m = sphere71();
  decimaDef *d = decimaNew(m);
  ASSERT_NE(d, nullptr);
  int limit = d->poolLimit, highest = d->poolUsed;
  decimaSortAll(d);
  while (d->nbLive > m->nbVertices / 10 && d->nbOrder > 0) {
    decimaCollapse(d, d->order[0].vertex);
    highest = std::max(highest, d->poolUsed);
  }
  EXPECT_LE(highest, limit);
  EXPECT_EQ(d->poolLimit, limit);
  for (int v = 0; v < m->nbVertices; v++) {
    const decimaVertDef *dv = &d->verts[v];
    if (!d->vertAlive[v])
      continue;
    ASSERT_EQ(dv->edges.at, dv->faces.at + dv->faces.size) << "vertex " << v;
    ASSERT_LE(dv->edges.at + dv->edges.size, d->poolUsed) << "vertex " << v;
    for (int i = 0; i < dv->faces.count; i++) {
      const decimaFaceDef *f = &d->faces[d->pool[dv->faces.at + i]];
      ASSERT_TRUE(f->nbCorners == 3 && std::count(f->corners, f->corners + 3, v) > 0) << "vertex " << v;
    }
    for (int i = 0; i < dv->edges.count; i++) {
      const decimaEdgeDef *e = &d->edges[d->pool[dv->edges.at + i]];
      ASSERT_TRUE(e->vertex0 == v || e->vertex1 == v) << "vertex " << v;
    }
  }
  decimaFree(d);
  obj3dFree(m);
}

TEST_P(DecimateTest, FaceRecordsFollowTheCollapses)
{
  // Collapses may leave the face records behind the structure for a while;
  // freeing the structure without compaction brings every live face's
  // corners and plane up to date.
  obj3dDef *m = sphere(8, 10);
  decimaDef *d = decimaNew(m);
  decimaSortAll(d);
  for (int i = 0; i < 20 && d->nbOrder > 0; i++)
    decimaCollapse(d, d->order[0].vertex);
  ASSERT_LT(d->nbLive, m->nbVertices);
  std::vector<std::vector<int>> corners(m->nbFaces);
  for (int f = 0; f < m->nbFaces; f++)
    if (d->faceAlive[f])
      corners[f].assign(d->faces[f].corners, d->faces[f].corners + d->faces[f].nbCorners);
  decimaFree(d);
  for (int f = 0; f < m->nbFaces; f++) {
    if (corners[f].empty())
      continue;
    face3dDef *face = &m->faces[f];
    ASSERT_EQ(std::vector<int>(face->vertexIndexes, face->vertexIndexes + face->nbPoints), corners[f]) << "face " << f;
    vec3dDef norm = face->norm;
    float D = face->D;
    face3dComputePlane(m, face);
    EXPECT_TRUE(norm.x == face->norm.x && norm.y == face->norm.y && norm.z == face->norm.z && D == face->D)
        << "face " << f;
  }
  obj3dFree(m);
}

TEST_P(DecimateTest, CollapseRefusals)
{
  // A tetrahedron: collapsing any edge would leave two faces on one
  // triangle, so every vertex is refused and leaves the heap.
  obj3dDef *m = meshkitTetra();
  decimaDef *d = decimaNew(m);
  decimaSortAll(d);
  EXPECT_EQ(d->nbOrder, 4);
  while (d->nbOrder > 0) {
    int v = d->order[0].vertex;
    EXPECT_EQ(decimaCollapse(d, v), 0);
    EXPECT_EQ(d->verts[v].cost, -1.0f);
  }
  EXPECT_EQ(d->nbLive, 4);
  decimaFree(d);
  obj3dFree(m);
  // A border vertex is never collapsed, even when asked.
  m = meshkitGrid(2, 2);
  obj3dTriangulate(m);
  d = decimaNew(m);
  decimaSortAll(d);
  EXPECT_EQ(decimaCollapse(d, 0), 0);
  EXPECT_EQ(decimaCollapse(d, 4), 1);  // the centre
  EXPECT_EQ(d->nbLive, 8);
  ASSERT_EQ(decimaCompact(d), 1);
  decimaFree(d);
  EXPECT_EQ(m->nbVertices, 8);
  EXPECT_EQ(m->nbFaces, 6);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  obj3dFree(m);
}

INSTANTIATE_TEST_SUITE_P(Lanes, DecimateTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return std::string(info.param ? "Portable" : "Widest");
                         });

}  // namespace
