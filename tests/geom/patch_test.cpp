// Bezier patch meshes: the builders' layouts, the cage and tessellation
// against an independent double-precision evaluation, and the continuity
// edits.
#include "patch.h"

#include <gtest/gtest.h>
#include <math.h>

#include <set>

#include "geomkit.h"
#include "meshkit.h"

namespace {

class PatchTest : public GeomTest {};

const float origin[3] = {0, 0, 0};
const float up[3] = {0, 0, 1};

struct dvec {
  double x, y, z;
};

dvec lerp(dvec a, dvec b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}; }

// de Casteljau on four points in doubles.
dvec casteljau(dvec p[4], double t)
{
  dvec a[4] = {p[0], p[1], p[2], p[3]};
  for (int n = 3; n > 0; n--)
    for (int i = 0; i < n; i++)
      a[i] = lerp(a[i], a[i + 1], t);
  return a[0];
}

dvec patchAt(const patchMeshDef *m, int i) { return {m->points[i].x, m->points[i].y, m->points[i].z}; }

// Patch p's bicubic rows as the tessellation reads them (a triangle raised).
void rowsOf(const patchMeshDef *m, const patchDef *p, dvec rows[4][4])
{
  const int32_t *g = p->controls;
  if (!p->triangular) {
    for (int i = 0; i < 16; i++)
      rows[i / 4][i % 4] = patchAt(m, g[i]);
    return;
  }
  auto mix = [&](int a, double wa, int b, double wb) {
    dvec A = patchAt(m, g[a]), B = patchAt(m, g[b]);
    return dvec{(wa * A.x + wb * B.x) / 3, (wa * A.y + wb * B.y) / 3, (wa * A.z + wb * B.z) / 3};
  };
  for (int i = 0; i < 4; i++)
    rows[0][i] = patchAt(m, g[0]);
  rows[1][0] = patchAt(m, g[1]), rows[1][1] = mix(1, 2, 2, 1), rows[1][2] = mix(1, 1, 2, 2), rows[1][3] = patchAt(m, g[2]);
  rows[2][0] = patchAt(m, g[3]), rows[2][1] = mix(3, 1, 4, 2), rows[2][2] = mix(4, 2, 5, 1), rows[2][3] = patchAt(m, g[5]);
  for (int i = 0; i < 4; i++)
    rows[3][i] = patchAt(m, g[6 + i]);
}

// Every tessellated point against the tensor-product evaluation in doubles:
// point (j, k) lies at row parameter j / n and column parameter k / n.
void expectTessellationExact(const patchMeshDef *m, int n)
{
  obj3dDef *o = patchMeshTessellate(m, n);
  ASSERT_NE(nullptr, o);
  ASSERT_EQ((n + 1) * (n + 1) * m->patchCount, o->nbVertices);
  ASSERT_EQ(n * n * m->patchCount, o->nbFaces);
  EXPECT_TRUE(meshkitValidate(o));
  double scale = 1;
  for (int i = 0; i < m->pointCount; i++)
    scale = fmax(scale, fmax(fabs(m->points[i].x), fmax(fabs(m->points[i].y), fabs(m->points[i].z))));
  for (int p = 0; p < m->patchCount; p++) {
    dvec rows[4][4];
    rowsOf(m, &m->patches[p], rows);
    for (int j = 0; j <= n; j++) {
      dvec column[4];
      for (int r = 0; r < 4; r++)
        column[r] = casteljau(rows[r], (double)j / n);
      for (int k = 0; k <= n; k++) {
        dvec e = casteljau(column, (double)k / n);
        const vertex3dDef &v = o->vertices[(n + 1) * (n + 1) * p + (n + 1) * j + k];
        double tol = 2e-6 * scale * n;
        ASSERT_NEAR(e.x, v.x, tol) << "patch " << p << " (" << j << ", " << k << ")";
        ASSERT_NEAR(e.y, v.y, tol);
        ASSERT_NEAR(e.z, v.z, tol);
      }
    }
  }
  obj3dFree(o);
}

TEST_F(PatchTest, SingleQuadGivesOnePatchOfSixteenPointsFlatInItsPlane)
{
  obj3dDef *quad = meshkitBuild({0, 0, 3, 6, 0, 3, 6, 3, 3, 0, 3, 3}, {{0, 1, 2, 3}});
  patchMeshDef *m = patchMeshFromMesh(quad);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(16, m->pointCount);
  ASSERT_EQ(1, m->patchCount);
  ASSERT_EQ(4, m->linkCount);
  EXPECT_EQ(0, m->patches[0].triangular);
  std::set<int> used(m->patches[0].controls, m->patches[0].controls + 16);
  EXPECT_EQ(16u, used.size());
  for (int l = 0; l < 4; l++) {
    EXPECT_EQ(0, m->links[l].patchA);
    EXPECT_EQ(0, m->links[l].patchB);
    EXPECT_EQ(0, m->links[l].continuity);
  }
  // Corners at the quad's corners, edge points at the thirds.
  EXPECT_EQ(0, m->patches[0].controls[0]);
  EXPECT_EQ(3, m->patches[0].controls[3]);
  EXPECT_EQ(1, m->patches[0].controls[12]);
  EXPECT_EQ(2, m->patches[0].controls[15]);
  EXPECT_FLOAT_EQ(2.0f, m->points[m->patches[0].controls[4]].x);
  EXPECT_FLOAT_EQ(1.0f, m->points[m->patches[0].controls[1]].y);
  EXPECT_FLOAT_EQ(4.0f, m->points[m->patches[0].controls[10]].x);  // inner point F(2/3, 2/3)
  EXPECT_FLOAT_EQ(2.0f, m->points[m->patches[0].controls[10]].y);

  obj3dDef *o = patchMeshTessellate(m, 8);
  ASSERT_NE(nullptr, o);
  EXPECT_EQ(81, o->nbVertices);
  EXPECT_EQ(64, o->nbFaces);
  for (int v = 0; v < o->nbVertices; v++)
    EXPECT_FLOAT_EQ(3.0f, o->vertices[v].z);
  obj3dFree(o);
  expectTessellationExact(m, 8);
  patchMeshFree(m);
  obj3dFree(quad);
}

TEST_F(PatchTest, SingleTriangleGivesATriangularPatchWhoseFirstColumnIsTheApex)
{
  obj3dDef *tri = meshkitBuild({1, 2, 0, 4, 0, 1, 5, 5, 2}, {{0, 1, 2}});
  patchMeshDef *m = patchMeshFromMesh(tri);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(10, m->pointCount);
  ASSERT_EQ(1, m->patchCount);
  EXPECT_EQ(1, m->patches[0].triangular);
  EXPECT_EQ(3, m->linkCount);
  // The centroid is the one inner point.
  const point3dDef &c = m->points[m->patches[0].controls[4]];
  EXPECT_FLOAT_EQ(10.0f / 3, c.x);
  EXPECT_FLOAT_EQ(7.0f / 3, c.y);
  obj3dDef *o = patchMeshTessellate(m, 2);
  ASSERT_NE(nullptr, o);
  EXPECT_EQ(9, o->nbVertices);
  for (int i : {0, 3, 6}) {
    EXPECT_EQ(1.0f, o->vertices[i].x) << i;
    EXPECT_EQ(2.0f, o->vertices[i].y) << i;
    EXPECT_EQ(0.0f, o->vertices[i].z) << i;
  }
  obj3dFree(o);
  expectTessellationExact(m, 5);
  // Its cage: the nine triangles over the ten controls.
  obj3dDef *cage = patchMeshToCage(m);
  ASSERT_NE(nullptr, cage);
  EXPECT_EQ(9, cage->nbFaces);
  EXPECT_TRUE(meshkitValidate(cage));
  obj3dFree(cage);
  patchMeshFree(m);
  obj3dFree(tri);
}

TEST_F(PatchTest, MeshPatchesShareTheirEdgePointsAndGetRowsAcrossQuadEdges)
{
  // A 2 x 1 grid of quads and a triangle fan: shared edges give one link of
  // two patches, and the quad links know the rows beside their edge.
  obj3dDef *grid = meshkitGrid(2, 1);
  patchMeshDef *m = patchMeshFromMesh(grid);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(6 + 2 * 7 + 8, m->pointCount);
  ASSERT_EQ(2, m->patchCount);
  int shared = 0;
  for (int l = 0; l < m->linkCount; l++) {
    const patchLinkDef &k = m->links[l];
    for (int j = 0; j < 4; j++) {
      EXPECT_GE(k.rowA[j], 0);
      EXPECT_GE(k.rowB[j], 0);
    }
    if (k.patchA == k.patchB)
      continue;
    shared++;
    // Each row point sits beside its edge point: one third of a cell away.
    for (int j = 0; j < 4; j++) {
      float da = fabsf(m->points[k.rowA[j]].x - m->points[k.edge[j]].x);
      float db = fabsf(m->points[k.rowB[j]].x - m->points[k.edge[j]].x);
      EXPECT_NEAR(1.0f / 3, da, 1e-6);
      EXPECT_NEAR(1.0f / 3, db, 1e-6);
    }
    // Mirrored through the edge with continuity 2, a move carries across.
    patchMeshSetContinuity(m, k.edge[1], 2);
    EXPECT_EQ(2, m->links[l].continuity);
    point3dDef p = m->points[k.rowA[1]];
    p.z = 1;
    patchMeshMovePoint(m, k.rowA[1], &p);
    EXPECT_FLOAT_EQ(-1.0f, m->points[k.rowB[1]].z);
  }
  EXPECT_EQ(1, shared);
  expectTessellationExact(m, 3);
  patchMeshFree(m);
  obj3dFree(grid);

  obj3dDef *fan = meshkitFan(5);
  m = patchMeshFromMesh(fan);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(5, m->patchCount);
  for (int p = 0; p < m->patchCount; p++)
    EXPECT_EQ(1, m->patches[p].triangular);
  // Triangle sides have no rows: their links stay at continuity 0.
  patchMeshSetContinuity(m, 0, 2);
  for (int l = 0; l < m->linkCount; l++)
    EXPECT_EQ(0, m->links[l].continuity);
  expectTessellationExact(m, 4);
  patchMeshFree(m);
  obj3dFree(fan);
  EXPECT_EQ(nullptr, patchMeshFromMesh(NULL));
}

TEST_F(PatchTest, CubeHasItsLayoutCageAndSurface)
{
  patchMeshDef *m = patchMeshNewCube(10, origin);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(56, m->pointCount);
  EXPECT_EQ(6, m->patchCount);
  EXPECT_EQ(12, m->linkCount);
  for (int i = 0; i < m->pointCount; i++)
    for (float c : {m->points[i].x, m->points[i].y, m->points[i].z})
      EXPECT_TRUE(c == -5 || c == -2.5f || c == 2.5f || c == 5) << i << ": " << c;
  // Rows beside the edges as the grids give them.
  const int32_t row0A[4] = {1, 5, 9, 13}, row0B[4] = {16, 17, 18, 19};
  const int32_t row4A[4] = {48, 30, 18, 8}, row4B[4] = {53, 32, 20, 13};
  for (int j = 0; j < 4; j++) {
    EXPECT_EQ(row0A[j], m->links[0].rowA[j]);
    EXPECT_EQ(row0B[j], m->links[0].rowB[j]);
    EXPECT_EQ(row4A[j], m->links[4].rowA[j]);
    EXPECT_EQ(row4B[j], m->links[4].rowB[j]);
  }
  obj3dDef *cage = patchMeshToCage(m);
  ASSERT_NE(nullptr, cage);
  EXPECT_EQ(54, cage->nbFaces);
  EXPECT_EQ(56, cage->nbVertices);
  EXPECT_TRUE(meshkitValidate(cage));
  obj3dFree(cage);
  obj3dDef *o = patchMeshTessellate(m, 4);
  ASSERT_NE(nullptr, o);
  EXPECT_EQ(150, o->nbVertices);
  EXPECT_EQ(96, o->nbFaces);
  obj3dFree(o);
  expectTessellationExact(m, 4);
  EXPECT_EQ(nullptr, patchMeshTessellate(m, 0));

  // The plane is the cube's top patch.
  patchMeshDef *plane = patchMeshNewPlane(10, origin, up);
  ASSERT_NE(nullptr, plane);
  ASSERT_EQ(16, plane->pointCount);
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(m->points[i].x, plane->points[i].x);
    EXPECT_EQ(m->points[i].y, plane->points[i].y);
    EXPECT_EQ(m->points[i].z, plane->points[i].z);
  }
  const int32_t rows[4][4] = {{4, 5, 6, 7}, {1, 5, 9, 13}, {8, 9, 10, 11}, {2, 6, 10, 14}};
  for (int l = 0; l < 4; l++)
    for (int j = 0; j < 4; j++) {
      EXPECT_EQ(rows[l][j], plane->links[l].rowA[j]);
      EXPECT_EQ(rows[l][j], plane->links[l].rowB[j]);
    }
  patchMeshFree(plane);

  // A copy is deep and equal.
  patchMeshDef *c = patchMeshCopy(m);
  ASSERT_NE(nullptr, c);
  EXPECT_NE(m->points, c->points);
  EXPECT_EQ(0, memcmp(m->links, c->links, sizeof(patchLinkDef) * 12));
  EXPECT_EQ(0, memcmp(m->patches, c->patches, sizeof(patchDef) * 6));
  patchMeshFree(c);
  patchMeshFree(m);
}

// The points of a mesh as a flat list, to compare before and after.
std::vector<float> coords(const patchMeshDef *m)
{
  std::vector<float> v;
  for (int i = 0; i < m->pointCount; i++)
    v.insert(v.end(), {m->points[i].x, m->points[i].y, m->points[i].z});
  return v;
}

TEST_F(PatchTest, ContinuityMovesOnlyWhatItsLinksAsk)
{
  patchMeshDef *m = patchMeshNewCube(10, origin);
  m->links[0].continuity = 2;
  std::vector<float> before = coords(m);
  point3dDef p = m->points[5];
  p.x += 1, p.y -= 0.5f, p.z += 2;
  patchMeshMovePoint(m, 5, &p);
  vec3dDef E = m->points[4], d, mirror;
  vec3dSub(&d, &E, &p);
  vec3dAdd(&mirror, &E, &d);
  std::vector<float> after = coords(m);
  for (int i = 0; i < m->pointCount; i++) {
    if (i == 5 || i == 17)
      continue;
    for (int c = 0; c < 3; c++)
      EXPECT_EQ(before[3 * i + c], after[3 * i + c]) << "point " << i;
  }
  EXPECT_EQ(p.x, m->points[5].x);
  EXPECT_EQ(p.z, m->points[5].z);
  EXPECT_EQ(mirror.x, m->points[17].x);
  EXPECT_EQ(mirror.y, m->points[17].y);
  EXPECT_EQ(mirror.z, m->points[17].z);
  // Out of range: nothing.
  patchMeshMovePoint(m, 56, &p);
  patchMeshMovePoint(m, -1, &p);
  EXPECT_EQ(after, coords(m));
  patchMeshFree(m);

  // A lone patch's border joins no two patches.
  patchMeshDef *plane = patchMeshNewPlane(10, origin, up);
  plane->points[5].z += 3;
  before = coords(plane);
  patchMeshSetContinuity(plane, 1, 1);
  EXPECT_EQ(before, coords(plane));
  for (int l = 0; l < 4; l++)
    EXPECT_EQ(0, plane->links[l].continuity);
  patchMeshFree(plane);

  // C2 then C1 on one edge: the mirrored rows stay, the link says 1.
  m = patchMeshNewCube(10, origin);
  m->points[5].x += 1;  // bend patch 0 beside edge point 4 of link 0
  patchMeshSetContinuity(m, 4, 2);
  EXPECT_EQ(2, m->links[0].continuity);
  for (int j = 0; j < 4; j++) {
    const point3dDef &A = m->points[m->links[0].rowA[j]], &B = m->points[m->links[0].rowB[j]];
    const point3dDef &e = m->points[m->links[0].edge[j]];
    EXPECT_FLOAT_EQ(2 * e.x, A.x + B.x) << j;
    EXPECT_FLOAT_EQ(2 * e.z, A.z + B.z) << j;
  }
  std::vector<float> mirrored = coords(m);
  patchMeshSetContinuity(m, 4, 1);
  EXPECT_EQ(1, m->links[0].continuity);
  EXPECT_EQ(mirrored, coords(m));
  // C1 from C0 lines the rows up with their edge points and keeps distances.
  patchMeshSetContinuity(m, 4, 0);
  m->points[5].y += 1;
  patchMeshSetContinuity(m, 4, 1);
  for (int j = 0; j < 4; j++) {
    vec3dDef a, b, x;
    vec3dSub(&a, &m->points[m->links[0].rowA[j]], &m->points[m->links[0].edge[j]]);
    vec3dSub(&b, &m->points[m->links[0].edge[j]], &m->points[m->links[0].rowB[j]]);
    vec3dCross(&x, &a, &b);
    EXPECT_NEAR(0, vec3dLength(&x), 1e-4) << j;
  }
  // Unknown continuities and points change nothing.
  before = coords(m);
  patchMeshSetContinuity(m, 4, 3);
  patchMeshSetContinuity(m, 99, 2);
  EXPECT_EQ(1, m->links[0].continuity);
  EXPECT_EQ(before, coords(m));
  patchMeshFree(m);
}

TEST_F(PatchTest, ControlsOutsideThePointsAreRefused)
{
  patchMeshDef *m = patchMeshNewCube(10, origin);
  m->patches[3].controls[7] = 56;
  EXPECT_EQ(nullptr, patchMeshToCage(m));
  EXPECT_EQ(nullptr, patchMeshTessellate(m, 2));
  m->patches[3].controls[7] = 47;
  m->links[0].rowB[2] = -1;
  m->links[0].continuity = 2;
  point3dDef p = m->points[9];
  p.z = 40;
  patchMeshMovePoint(m, 9, &p);  // a link without its rows moves nothing
  EXPECT_EQ(-5.0f, m->points[18].x);
  EXPECT_EQ(2.5f, m->points[18].z);
  patchMeshFree(m);
}

}  // namespace
