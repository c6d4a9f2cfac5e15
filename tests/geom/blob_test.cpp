// Blobs: the field and box of every kind of component, transformations and
// copies, the spline's samples, and the polygonisers (a closed sphere mesh
// on the iso surface, grid sizes, meshes against cubes traced by hand over
// the field, one cube traced by hand, shared iso points, empty blobs).
#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "blob.h"
#include "geomkit.h"
#include "meshkit.h"
#include "objgen.h"
#include "zvmem.h"

namespace {

class BlobTest : public GeomTest {
 protected:
  void SetUp() override
  {
    GeomTest::SetUp();
    blobPolygonizeReset();
  }
};

point3dDef at(float x, float y, float z)
{
  point3dDef p{};
  static_cast<vec3dDef &>(p) = {x, y, z};
  return p;
}

float blobAt(const blobDef *b, float x, float y, float z)
{
  const float p[3] = {x, y, z};
  return blobField(p, b);
}

float fieldAt(blobCompDef *c, float x, float y, float z)
{
  const float p[3] = {x, y, z};
  return c->field(c, p);
}

// The same vertices (bit for bit), normals and faces in the same order.
testing::AssertionResult meshkitSame(const obj3dDef *a, const obj3dDef *b)
{
  if (a->nbVertices != b->nbVertices || a->nbNormals != b->nbNormals || a->nbFaces != b->nbFaces)
    return testing::AssertionFailure() << "counts " << a->nbVertices << "/" << a->nbFaces << " against "
                                       << b->nbVertices << "/" << b->nbFaces;
  for (int v = 0; v < a->nbVertices; v++)
    if (memcmp(&a->vertices[v], &b->vertices[v], sizeof(vec3dDef)) != 0)
      return testing::AssertionFailure() << "vertex " << v;
  for (int v = 0; v < a->nbNormals; v++)
    if (memcmp(&a->normals[v], &b->normals[v], sizeof(vec3dDef)) != 0)
      return testing::AssertionFailure() << "normal " << v;
  for (int f = 0; f < a->nbFaces; f++) {
    const face3dDef &fa = a->faces[f], &fb = b->faces[f];
    if (fa.nbPoints != fb.nbPoints ||
        memcmp(fa.vertexIndexes, fb.vertexIndexes, (size_t)fa.nbPoints * sizeof(int)) != 0)
      return testing::AssertionFailure() << "face " << f;
  }
  return testing::AssertionSuccess();
}

TEST_F(BlobTest, FieldsOfEachKind)
{
  point3dDef o = at(0, 0, 0);
  blobCompDef *s = blobSphereNew(&o, 10, 1), *e = blobEllipseNew(&o, 10, 2);
  blobCompDef *box = blobFaceNew(10, 1);
  vec3dDef size = {4, 4, 4};
  ((blobFaceDef *)box)->mesh = obj3dNewBox(&size, 1, 1, 1);
  blobCompDef *spline = blobSplineNew(1);
  struct {
    const char *name;
    blobCompDef *c;
    float x, y, z, field;
  } rows[] = {
      {"sphere at 5", s, 5, 0, 0, 0.75f},
      {"sphere at 10", s, 0, 10, 0, 0},
      {"sphere beyond", s, 0, 0, 12, 0},
      {"ellipse at 5 (linear)", e, 0, 5, 0, 1.0f},
      {"ellipse at 10", e, 10, 0, 0, 0},
      {"solid box inside", box, 1, 1, 1, 1},
      {"solid box 1 outside a side", box, 3, 0, 0, 0.99f},
      {"solid box far", box, 30, 0, 0, 0},
      {"spline 5 from its middle", spline, 5, 0, 0, 1 - 25.0f / 225.0f},
      {"spline beyond its radius", spline, 16, 0, 0, 0},
  };
  for (auto &r : rows)
    EXPECT_NEAR(fieldAt(r.c, r.x, r.y, r.z), r.field, 1e-5) << r.name;
  const float origin[3] = {0, 0, 0};
  EXPECT_EQ(s->field(e, origin), 0.0f);  // another kind
  EXPECT_EQ(s->copy(e), nullptr);
  for (blobCompDef *c : {s, e, box, spline})
    c->free(c);
}

TEST_F(BlobTest, BoxesAndBlobField)
{
  blobDef *b = blobNew(0.5f);
  float lo[3], hi[3];
  blobBounds(b, lo, hi);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(lo[i] + hi[i], 0.0f);
  EXPECT_EQ(blobAt(b, 0, 0, 0), 0.0f);
  point3dDef c1 = at(0, 0, 0), c2 = at(30, 0, 0);
  blobAddComponent(b, blobSphereNew(&c1, 10, 1));
  blobAddComponent(b, blobEllipseNew(&c2, 5, 1));
  // An ellipse of radii 1, 2, 3 turned 90 degrees about y: its x extent is 3.
  blobEllipseDef *el = (blobEllipseDef *)b->components[1];
  el->radii[0] = 1;
  el->radii[1] = 2;
  el->radii[2] = 3;
  el->saveRef(el);
  mat3dDef turn;
  vec3dDef yAxis = {0, 1, 0};
  mat3dFromAxisAngle(&yAxis, 90, &turn);
  mat3dDef aroundC2 = turn;
  aroundC2.m[3] = 30 - 30 * turn.m[0];
  aroundC2.m[11] = -30 * turn.m[8];
  el->rotate(el, &aroundC2);
  blobBounds(b, lo, hi);
  EXPECT_NEAR(el->boxMin.x, 27, 1e-4);
  EXPECT_NEAR(el->boxMax.x, 33, 1e-4);
  EXPECT_NEAR(el->boxMax.y, 2, 1e-4);
  EXPECT_NEAR(el->boxMax.z, 1, 1e-4);
  EXPECT_NEAR(lo[0], -10, 1e-5);
  EXPECT_NEAR(hi[0], 33, 1e-4);
  // Inside the ellipse along world x (its own z) up to 3.
  EXPECT_GT(blobAt(b, 32.5f, 0, 0), 0.0f);
  EXPECT_EQ(blobAt(b, 30, 0, 1.5f), 0.0f);
  EXPECT_NEAR(blobAt(b, 5, 0, 0), 0.75f, 1e-6);
  blobRemoveComponent(b, -1);
  blobRemoveComponent(b, 2);
  EXPECT_EQ(b->count, 2);
  blobRemoveComponent(b, 0);
  ASSERT_EQ(b->count, 1);
  EXPECT_EQ(b->components[0]->kind, BLOB_ELLIPSE);
  blobFree(b);
  blobFree(NULL);
  EXPECT_EQ(blobCopy(NULL), nullptr);
}

TEST_F(BlobTest, TransformsAndCopies)
{
  point3dDef c = at(1, 2, 3);
  blobCompDef *s = blobSphereNew(&c, 2, 1);
  s->saveRef(s);
  mat3dDef m;
  mat3dIdentity(&m);
  m.m[0] = 2;
  m.m[5] = -3;
  s->scale(s, &m);
  EXPECT_EQ(((blobSphereDef *)s)->radius, 6.0f);
  EXPECT_EQ(((blobSphereDef *)s)->centre.y, -6.0f);
  const float off[3] = {1, 0, 0};
  s->translate(s, off);  // from the reference, not accumulated
  EXPECT_EQ(((blobSphereDef *)s)->centre.x, 2.0f);
  EXPECT_EQ(((blobSphereDef *)s)->centre.y, 2.0f);
  s->restoreRef(s);
  EXPECT_EQ(((blobSphereDef *)s)->radius2, 4.0f);
  EXPECT_EQ(((blobSphereDef *)s)->centre.x, 1.0f);

  // A face component moves its mesh and keeps the placement.
  blobCompDef *f = blobFaceNew(1, 1);
  vec3dDef size = {2, 2, 2};
  ((blobFaceDef *)f)->mesh = obj3dNewBox(&size, 1, 1, 1);
  f->saveRef(f);
  const float up[3] = {0, 0, 5};
  f->translate(f, up);
  EXPECT_EQ(((blobFaceDef *)f)->matrix.m[11], 5.0f);
  EXPECT_NEAR(fieldAt(f, 0, 0, 5), 1.0f, 1e-6);
  EXPECT_EQ(fieldAt(f, 0, 0, 0), 0.0f);

  // A spline follows its reference; restore before any save changes nothing.
  blobCompDef *sp = blobSplineNew(1);
  sp->restoreRef(sp);
  sp->saveRef(sp);
  sp->translate(sp, up);
  EXPECT_EQ(((blobSplineDef *)sp)->curve->points[1].z, 15.0f);

  blobDef *b = blobNew(0.5f);
  for (blobCompDef *x : {s, f, sp})
    blobAddComponent(b, x);
  blobDef *copy = blobCopy(b);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->count, 3);
  EXPECT_NE(((blobFaceDef *)copy->components[1])->mesh, ((blobFaceDef *)f)->mesh);
  EXPECT_EQ(((blobFaceDef *)copy->components[1])->matrix.m[11], 5.0f);
  EXPECT_EQ(((blobSplineDef *)copy->components[2])->radii[1], 20.0f);
  EXPECT_EQ(((blobSplineDef *)copy->components[2])->refPoints, nullptr);
  blobFree(copy);
  blobFree(b);
}

// A face component without a reference for its vertices (none saved yet, or
// the save ran out of memory) stays where it is: its mesh is not moved from
// positions it never had.
TEST_F(BlobTest, FaceComponentWithoutAReferenceStaysPut)
{
  const float up[3] = {0, 0, 5};
  struct {
    const char *name;
    int failingSave;  // 0: no save before the step
    bool translate;   // else restore
  } cases[] = {{"restore before any save", 0, false},
               {"move before any save", 0, true},
               {"move after a save without memory", 1, true}};
  for (auto &c : cases) {
    blobCompDef *f = blobFaceNew(1, 1);
    vec3dDef size = {2, 2, 2};
    blobFaceDef *fc = (blobFaceDef *)f;
    fc->mesh = obj3dNewBox(&size, 1, 1, 1);
    ASSERT_NE(fc->mesh, nullptr);
    obj3dDef *before = obj3dCopy(fc->mesh);
    mat3dDef matrix = fc->matrix;
    if (c.failingSave) {
      memFailNth(c.failingSave);
      f->saveRef(f);
      memFailNth(0);
    }
    if (c.translate)
      f->translate(f, up);
    else
      f->restoreRef(f);
    ASSERT_EQ(before->nbVertices, fc->mesh->nbVertices);
    EXPECT_EQ(memcmp(before->vertices, fc->mesh->vertices, sizeof(vertex3dDef) * before->nbVertices), 0)
        << c.name;
    EXPECT_EQ(memcmp(&matrix, &fc->matrix, sizeof matrix), 0) << c.name;
    obj3dFree(before);
    f->free(f);
  }
}

TEST_F(BlobTest, SplineSamples)
{
  blobCompDef *sp = blobSplineNew(1);
  point3dDef *pts;
  float *r;
  ASSERT_EQ(blobSplineSample(sp, &pts, &r), 2);
  EXPECT_EQ(r[0], 10.0f);
  EXPECT_EQ(r[1], 20.0f);
  memFree(pts);
  memFree(r);
  EXPECT_EQ(blobSplineAnchorCount(sp), 2);
  // A Bezier span, Linear: 24 radii from 10 by 10/23, then the end's 20.
  blobSplineDef *s = (blobSplineDef *)sp;
  ASSERT_EQ(curve3dMakeSpline(s->curve, 0, 1), 2);
  EXPECT_EQ(blobSplineFlaggedBefore(sp, 3), 1);
  EXPECT_EQ(blobSplineFlaggedBefore(sp, 4), -1);
  int n = blobSplineSample(sp, &pts, &r);
  ASSERT_EQ(n, 25);
  for (int l = 0; l < 24; l++)
    EXPECT_NEAR(r[l], 10 + l * 10.0f / 23, 1e-5) << l;
  EXPECT_EQ(r[24], 20.0f);
  memFree(pts);
  memFree(r);
  // Smooth: the ends' radii repeat as their own neighbours.
  s->radiusMode = 0;
  n = blobSplineSample(sp, &pts, &r);
  EXPECT_EQ(r[0], 10.0f);
  EXPECT_NEAR(r[12], 15.0f, 1e-4);
  EXPECT_LT(r[23], 20.0f);
  memFree(pts);
  memFree(r);
  // A curve of one anchor: one sample, which adds no field.
  curve3dFree(s->curve);
  s->curve = curve3dNew(1);
  s->curve->points[0].onCurve = 1;
  EXPECT_EQ(blobSplineSample(sp, &pts, &r), 1);
  memFree(pts);
  memFree(r);
  EXPECT_EQ(fieldAt(sp, 0, 0, 0), 0.0f);
  sp->free(sp);
}

TEST_F(BlobTest, SpherePolygonized)
{
  blobDef *b = blobNew(0.5f);
  point3dDef o = at(0, 0, 0);
  blobAddComponent(b, blobSphereNew(&o, 10, 1));
  obj3dDef *m = blobPolygonize(b, 5);
  ASSERT_NE(m, nullptr);
  EXPECT_GT(m->nbFaces, 0);
  EXPECT_EQ(m->nbNormals, m->nbVertices);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  EXPECT_TRUE(meshkitClosed(m));
  EXPECT_TRUE(meshkitFacesFacing(m));
  for (int v = 0; v < m->nbVertices; v++) {
    EXPECT_NEAR(vec3dLength(&m->vertices[v]), 10 * sqrtf(0.5f), 0.01f) << v;
    EXPECT_GT(vec3dDot(&m->normals[v], &m->vertices[v]), 0.0f) << v;  // outward
  }
  EXPECT_EQ(m->faces[0].drawFunc, draw3dFacePhong);
  ASSERT_NE(m->faces[0].normalIndexes, nullptr);
  // A step larger than the box still samples 5 per axis: the same mesh.
  obj3dDef *coarse = blobPolygonize(b, 1000);
  ASSERT_NE(coarse, nullptr);
  EXPECT_EQ(coarse->nbVertices, m->nbVertices);
  EXPECT_EQ(coarse->nbFaces, m->nbFaces);
  obj3dFree(coarse);
  obj3dFree(m);
  // The preview: one flat polygon per cube, no normals, capped at 25 samples.
  m = blobPolygonizePreview(b, 0.01f);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbNormals, 0);
  EXPECT_EQ(m->faces[0].drawFunc, draw3dFaceFlat);
  EXPECT_EQ(m->faces[0].normalIndexes, nullptr);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES));
  EXPECT_TRUE(meshkitClosed(m));
  const float cell = 20.0f / 24;
  int onLine = 0;
  for (int v = 0; v < m->nbVertices; v++) {
    float k = (m->vertices[v].x + 10) / cell;
    onLine += fabsf(k - roundf(k)) < 1e-3f;
  }
  EXPECT_GT(onLine, m->nbVertices / 3);
  obj3dFree(m);
  // A grid past the limit gives nothing.
  EXPECT_EQ(blobPolygonize(b, 0.001f), nullptr);
  // A step of 0 or below, or NaN, samples the coarsest grid: the mesh of a
  // step larger than the box, in both polygonisers.
  for (auto make : {blobPolygonize, blobPolygonizePreview}) {
    obj3dDef *want = make(b, 1000);
    ASSERT_NE(want, nullptr);
    for (float step : {0.0f, -2.0f, NAN}) {
      obj3dDef *got = make(b, step);
      ASSERT_NE(got, nullptr) << step;
      EXPECT_TRUE(meshkitSame(got, want)) << step;
      obj3dFree(got);
    }
    obj3dFree(want);
  }
  blobFree(b);
  // Bounds that are infinite or reversed past every count give nothing.
  point3dDef at = {};
  for (float radius : {-3e38f, INFINITY}) {
    blobDef *wild = blobNew(0.5f);
    blobAddComponent(wild, blobSphereNew(&at, radius, 1));
    EXPECT_EQ(blobPolygonize(wild, 1), nullptr) << radius;
    blobFree(wild);
  }
  // An empty blob: a mesh without vertices and faces.
  blobDef *empty = blobNew(0.5f);
  m = blobPolygonize(empty, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbVertices, 0);
  EXPECT_EQ(m->nbFaces, 0);
  obj3dFree(m);
  blobFree(empty);
}

// The hash finds the vertices the linear search finds, numbered alike: the
// same meshes in the same order.
TEST_F(BlobTest, HashedLookupGivesTheLinearMeshes)
{
  blobDef *b = blobNew(0.6f);
  unsigned seed = 12345;
  auto rnd = [&](float lo, float hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * (float)((seed >> 8) & 0xFFFF) / 65535.0f;
  };
  for (int i = 0; i < 100; i++) {
    point3dDef c = at(rnd(-50, 50), rnd(-50, 50), rnd(-50, 50));
    blobAddComponent(b, blobSphereNew(&c, rnd(4, 15), rnd(0.5f, 2)));
  }
  for (auto make : {blobPolygonize, blobPolygonizePreview}) {
    obj3dDef *hashed = make(b, 4);
    blobPolygonizeLinearLookup(1);
    obj3dDef *linear = make(b, 4);
    blobPolygonizeLinearLookup(0);
    ASSERT_NE(hashed, nullptr);
    ASSERT_NE(linear, nullptr);
    EXPECT_GT(hashed->nbFaces, 100);
    EXPECT_TRUE(meshkitSame(hashed, linear));
    obj3dFree(hashed);
    obj3dFree(linear);
  }
  blobFree(b);
}

// The polygonisers' meshes are those of every cube traced by hand over
// blobField's samples, the points found by the linear search and placed by
// blobBisect, the normals from blobNormal: sampling component by component
// and reading the field through the components near a point change no bit.
// A blob of every kind, among them a sphere of negative strength, a turned
// ellipse and a sphere of radius 0.
TEST_F(BlobTest, PolygonisersMatchCubesTracedOverTheField)
{
  blobDef *b = blobNew(0.5f);
  const point3dDef centres[] = {at(0, 0, 0), at(9, 2, -3), at(4, 4, 4), at(-12, 5, 0)};
  blobAddComponent(b, blobSphereNew(&centres[0], 8, 1));
  blobAddComponent(b, blobSphereNew(&centres[1], 6, 1.5f));
  blobAddComponent(b, blobSphereNew(&centres[2], 5, -0.8f));
  blobAddComponent(b, blobSphereNew(&centres[2], 0, 1));
  blobAddComponent(b, blobEllipseNew(&centres[3], 6, 1.2f));
  blobEllipseDef *el = (blobEllipseDef *)b->components[4];
  el->radii[2] = 11;
  vec3dDef axis = {1, 1, 0};
  vec3dNormalize(&axis);
  mat3dFromAxisAngle(&axis, 35, &el->axes);
  el->axes.m[3] = el->axes.m[7] = el->axes.m[11] = 0;
  blobEllipseUpdateInverses(el);
  blobCompDef *box = blobFaceNew(3, 1);
  vec3dDef size = {6, 4, 10};
  ((blobFaceDef *)box)->mesh = obj3dNewBox(&size, 1, 1, 1);
  box->saveRef(box);
  const float offset[3] = {0, -10, 6};
  box->translate(box, offset);
  blobAddComponent(b, box);
  blobCompDef *spline = blobSplineNew(0.9f);
  blobSplineDef *sp = (blobSplineDef *)spline;
  sp->radii[0] = 3;
  sp->radii[1] = 5;
  spline->saveRef(spline);
  const float along[3] = {10, 8, 0};
  spline->translate(spline, along);
  blobAddComponent(b, spline);
  const float step = 2.0f;
  for (int preview = 0; preview < 2; preview++) {
    obj3dDef *m = preview ? blobPolygonizePreview(b, step) : blobPolygonize(b, step);
    ASSERT_NE(m, nullptr);
    // The grid as the polygonisers lay it.
    float min[3], max[3];
    blobBounds(b, min, max);
    int n[3];
    std::vector<float> lines[3];
    blobCubeDef cube;
    memset(&cube, 0, sizeof cube);
    for (int a = 0; a < 3; a++) {
      n[a] = std::max(5, (int)((max[a] - min[a]) / step + 1));
      n[a] = preview ? std::min(n[a], 25) : n[a];
      cube.cell[a] = (max[a] - min[a]) / (float)(n[a] - 1);
      for (int k = 0; k < n[a]; k++)
        lines[a].push_back(min[a] + (float)k * cube.cell[a]);
    }
    cube.nx = n[0];
    cube.ny = n[1];
    cube.nz = n[2];
    cube.nyz = n[1] * n[2];
    blobPolygonizeReset();
    for (int i = 0; i + 1 < n[0]; i++)
      for (int j = 0; j + 1 < n[1]; j++)
        for (int k = 0; k + 1 < n[2]; k++) {
          cube.base = (i * n[1] + j) * n[2] + k;
          cube.origin[0] = lines[0][i];
          cube.origin[1] = lines[1][j];
          cube.origin[2] = lines[2][k];
          for (int c = 0; c < 8; c++) {
            const float p[3] = {lines[0][i + (c >> 2)], lines[1][j + ((c >> 1) & 1)], lines[2][k + (c & 1)]};
            cube.values[c] = blobField(p, b);
          }
          if (preview)
            blobCubePolygon(&cube, b);
          else
            blobCubeTriangles(&cube, b);
        }
    ASSERT_EQ(m->nbVertices, listCount(cube.vertices)) << preview;
    EXPECT_GT(m->nbVertices, 500) << preview;
    int differ = 0;
    for (listDef *l = cube.vertices; l; l = l->next) {
      const blobVertexDef *r = (const blobVertexDef *)l->item;
      differ += memcmp(&m->vertices[r->index], &r->position, sizeof(vec3dDef)) != 0;
      if (!preview) {
        const float p[3] = {r->position.x, r->position.y, r->position.z};
        float nrm[3];
        blobNormal(nrm, p, b, 0.01f);
        differ += memcmp(&m->normals[r->index], nrm, sizeof nrm) != 0;
      }
    }
    EXPECT_EQ(differ, 0) << preview;
    ASSERT_EQ(m->nbFaces, listCount(cube.faces)) << preview;
    int f = 0;
    for (listDef *l = cube.faces; l; l = l->next, f++) {
      face3dDef *want = (face3dDef *)l->item;
      const face3dDef &got = m->faces[f];
      differ += got.nbPoints != want->nbPoints || got.drawFunc != want->drawFunc ||
                memcmp(got.vertexIndexes, want->vertexIndexes, (size_t)want->nbPoints * sizeof(int)) != 0 ||
                (got.normalIndexes == nullptr) != (want->normalIndexes == nullptr);
      face3dRelease(want);
      memFree(want);
    }
    EXPECT_EQ(differ, 0) << preview;
    listFree(&cube.faces);
    listFreeWith(&cube.vertices, listFreeItem);
    obj3dFree(m);
  }
  blobFree(b);
}

TEST_F(BlobTest, OneCubeByHand)
{
  blobDef *b = blobNew(0.5f);
  for (int preview = 0; preview < 2; preview++) {
    blobPolygonizeReset();
    blobCubeDef cube;
    memset(&cube, 0, sizeof cube);
    cube.nx = cube.ny = cube.nz = 2;
    cube.nyz = 4;
    cube.cell[0] = cube.cell[1] = cube.cell[2] = 1;
    cube.values[0] = 1;  // only corner 0 inside
    if (preview)
      blobCubePolygon(&cube, b);
    else
      blobCubeTriangles(&cube, b);
    ASSERT_EQ(listCount(cube.faces), 1) << preview;
    face3dDef *f = (face3dDef *)cube.faces->item;
    ASSERT_EQ(f->nbPoints, 3);
    // The points of edges 0, 1, 2 in walk order are 0, 1, 2: the triangle
    // fans the other way round, the polygon lists them reversed.
    const int expect[2][3] = {{0, 2, 1}, {2, 1, 0}};
    for (int k = 0; k < 3; k++)
      EXPECT_EQ(f->vertexIndexes[k], expect[preview][k]) << preview << " " << k;
    EXPECT_EQ(f->normalIndexes != nullptr, !preview);
    ASSERT_EQ(listCount(cube.vertices), 3);
    const blobVertexDef *first = (const blobVertexDef *)listNth(&cube.vertices, 2);
    EXPECT_EQ(first->cornerA, 0);
    EXPECT_EQ(first->cornerB, 1);
    // The next cube up shares the edge (1, 3) -> same record, same number.
    blobVertexDef again;
    memset(&again, 0, sizeof again);
    again.cornerA = 0;
    again.cornerB = 2;
    EXPECT_EQ(blobVertexLookup(&cube.vertices, &again), 0);
    EXPECT_EQ(again.index, 1);
    again.cornerB = 7;
    EXPECT_EQ(blobVertexLookup(&cube.vertices, &again), 1);
    EXPECT_EQ(again.index, 3);
    face3dRelease(f);
    memFree(f);
    listFree(&cube.faces);
    listFreeWith(&cube.vertices, listFreeItem);
  }
  blobFree(b);
}

}  // namespace
