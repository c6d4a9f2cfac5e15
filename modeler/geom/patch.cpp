// Bezier patch meshes: records, the builders (from a mesh, plane, cube), the
// cage and the tessellation, and the continuity-keeping edits.
#include "patch.h"

#include <limits.h>
#include <string.h>

#include <unordered_map>

#include "geomint.h"
#include "poly3d.h"
#include "spline.h"
#include "triangul.h"

// ---- Records --------------------------------------------------------------------

// A record with the three arrays allocated (zeroed); NULL when memory runs out.
static patchMeshDef *patchMeshAlloc(int64_t points, int64_t patches, int64_t links)
{
  // The counts arrive as 64-bit values so that callers can add them up without overflow. Each is
  // limited so that the count and the array's size in bytes both fit an int.
  if (points < 0 || patches < 0 || links < 0 || points > INT_MAX / (int)sizeof(point3dDef) ||
      patches > INT_MAX / (int)sizeof(patchDef) || links > INT_MAX / (int)sizeof(patchLinkDef))
    return NULL;
  patchMeshDef *m = (patchMeshDef *)memCalloc(1, sizeof(patchMeshDef));
  if (!m)
    return NULL;
  // A count of zero leaves its array NULL without any allocation, so the check below pairs each
  // NULL with its count to tell an empty array from a failed one.
  m->points = points ? (point3dDef *)memCalloc(points, sizeof(point3dDef)) : NULL;
  m->patches = patches ? (patchDef *)memCalloc(patches, sizeof(patchDef)) : NULL;
  m->links = links ? (patchLinkDef *)memCalloc(links, sizeof(patchLinkDef)) : NULL;
  if ((points && !m->points) || (patches && !m->patches) || (links && !m->links)) {
    // The record was zeroed on allocation, so an array that could not be had is NULL here and the
    // ordinary free handles the half-built mesh.
    patchMeshFree(m);
    return NULL;
  }
  m->pointCount = (int)points;
  m->patchCount = (int)patches;
  m->linkCount = (int)links;
  return m;
}

void patchMeshFree(patchMeshDef *mesh)
{
  if (!mesh)
    return;
  geomFree(mesh->points);
  geomFree(mesh->patches);
  geomFree(mesh->links);
  memFree(mesh);
}

// Patches and links refer to points and to each other by index, not by pointer, so copying the
// three arrays byte for byte gives an independent mesh.
patchMeshDef *patchMeshCopy(const patchMeshDef *mesh)
{
  if (!mesh)
    return NULL;
  patchMeshDef *c = patchMeshAlloc(mesh->pointCount, mesh->patchCount, mesh->linkCount);
  if (!c)
    return NULL;
  // An empty array is NULL on both sides, and memcpy must not be given NULL even for zero bytes.
  if (mesh->pointCount)
    memcpy(c->points, mesh->points, (size_t)mesh->pointCount * sizeof(point3dDef));
  if (mesh->patchCount)
    memcpy(c->patches, mesh->patches, (size_t)mesh->patchCount * sizeof(patchDef));
  if (mesh->linkCount)
    memcpy(c->links, mesh->links, (size_t)mesh->linkCount * sizeof(patchLinkDef));
  return c;
}

// ---- Links ------------------------------------------------------------------------

static int validPoint(const patchMeshDef *m, int i) { return i >= 0 && i < m->pointCount; }

// The controls of patch p next to the edge, in the edge's order, when the
// edge is a first or last row or column of p's grid; 0 (row all -1)
// otherwise, and for triangular patches.
static int patchRowBeside(const patchDef *p, const int32_t edge[4], int32_t row[4])
{
  // The -1 entries fail the check in linkUsable. That is how a link beside a triangular patch, or
  // one whose edge is not on the grid's border, is kept out of the continuity edits.
  for (int j = 0; j < 4; j++)
    row[j] = -1;
  if (p->triangular)
    return 0;
  const int32_t *g = p->controls;
  // Each side: its first control, the step along it and the step inwards.
  static const int sides[4][3] = {{0, 1, 4}, {12, 1, -4}, {0, 4, 1}, {3, 4, -1}};
  // The edge may run along the side either way, so both directions are tried. With controls
  // numbered by grid index, edge 12 8 4 0 matches the third side backwards and gives the row 13 9
  // 5 1.
  for (const auto &s : sides)
    for (int dir = 0; dir < 2; dir++) {
      int match = 1;
      for (int j = 0; j < 4 && match; j++)
        match = g[s[0] + s[1] * (dir ? 3 - j : j)] == edge[j];
      if (!match)
        continue;
      // The same walk shifted one step inwards, so row[j] lies directly beside edge[j]. The
      // continuity edits depend on this pairing.
      for (int j = 0; j < 4; j++)
        row[j] = g[s[0] + s[1] * (dir ? 3 - j : j) + s[2]];
      return 1;
    }
  return 0;
}

// Fills every link's rows from its two patches' grids.
static void patchMeshDeriveRows(patchMeshDef *m)
{
  // The patch controls and the link edges must be filled in first, and both patch indices must be
  // in range since they are used unchecked. On a border link both patches are the same, so its two
  // rows are equal.
  for (int i = 0; i < m->linkCount; i++) {
    patchLinkDef *l = &m->links[i];
    patchRowBeside(&m->patches[l->patchA], l->edge, l->rowA);
    patchRowBeside(&m->patches[l->patchB], l->edge, l->rowB);
  }
}

// 1 when the link's edge and both rows name points of the mesh.
static int linkUsable(const patchMeshDef *m, const patchLinkDef *l)
{
  for (int j = 0; j < 4; j++)
    if (!validPoint(m, l->edge[j]) || !validPoint(m, l->rowA[j]) || !validPoint(m, l->rowB[j]))
      return 0;
  return 1;
}

// ---- From a polygon mesh -------------------------------------------------------------

static void setXyz(point3dDef *p, float x, float y, float z)
{
  p->x = x;
  p->y = y;
  p->z = z;
}

// (1 - t)((1 - s) p0 + s p1) + t((1 - s) p3 + s p2)
static void bilinear(point3dDef *out, const vertex3dDef *p0, const vertex3dDef *p1, const vertex3dDef *p2,
                     const vertex3dDef *p3, float s, float t)
{
  // Parameter s runs from p0 to p1 and from p3 to p2, and t runs from the first of these lines to
  // the second. The corners therefore go round the quad in order.
  for (int c = 0; c < 3; c++) {
    float a = (1 - s) * vec3dGet(p0, c) + s * vec3dGet(p1, c);
    float b = (1 - s) * vec3dGet(p3, c) + s * vec3dGet(p2, c);
    *vec3dAt(out, c) = (1 - t) * a + t * b;
  }
}

static uint64_t pairKey(int a, int b)
{
  // The smaller index goes first, so an edge is found from either end: (7, 3) and (3, 7) give the
  // same key.
  if (a > b) {
    int t = a;
    a = b;
    b = t;
  }
  return ((uint64_t)(uint32_t)a << 32) | (uint32_t)b;
}

// The patch builder's view of a quad copy of the mesh: edge lookup by vertex
// pair (the first edge of the list holding the pair, as a walk of the list
// would find) and the edge points at the thirds.
struct fromMeshDef {
  // Belongs to patchMeshFromMesh, which frees it; it must outlive every lookup made through this
  // record.
  const obj3dDef *q;
  std::unordered_map<uint64_t, int> edgeOf;
  int nv;
};

// The edge joining face vertices a and b; -1 when the list has none.
static int edgeIndex(const fromMeshDef *fm, int a, int b)
{
  auto it = fm->edgeOf.find(pairKey(a, b));
  return it == fm->edgeOf.end() ? -1 : it->second;
}

// The edge point at one third (second 0) or two thirds (1) of the way from a to b.
static int third(const fromMeshDef *fm, int e, int a, int second)
{
  // Edge e owns points nv + 2e and nv + 2e + 1, stored from its lower vertex to its higher one.
  // With nv 8 and edge 5 joining 3 and 7, the first third seen from 3 is point 18, and seen from 7
  // it is point 19.
  const segmentDef *s = &fm->q->edges[e];
  int low = s->vertex0 < s->vertex1 ? s->vertex0 : s->vertex1;
  return fm->nv + 2 * e + (a == low ? second : 1 - second);
}

// Patch p with n controls (10: triangular; unused ones -1) and its side links.
static void setPatch(patchDef *p, const int32_t *controls, int n, const int32_t links[4])
{
  // Triangular patches leave the last six controls at -1, so code that reads controls has to take
  // the count from the triangular flag.
  for (int i = 0; i < 16; i++)
    p->controls[i] = i < n ? controls[i] : -1;
  p->triangular = n == 10;
  memcpy(p->links, links, sizeof p->links);
}

// Works on a copy cut into triangles and quads. Face f becomes patch f and edge e becomes link e,
// so the indices carry over directly. The points are laid out as all vertices, then two per edge,
// then the inner ones per face (one for a triangle, four for a quad). Any failure frees everything
// and gives NULL.
patchMeshDef *patchMeshFromMesh(const obj3dDef *mesh)
{
  if (!mesh || mesh->nbFaces <= 0)
    return NULL;
  obj3dDef *q = obj3dCopyQuads(mesh);
  if (!q)
    return NULL;
  patchMeshDef *pm = NULL;
  fromMeshDef fm;
  fm.q = q;
  fm.nv = q->nbVertices;
  int64_t count = 0;
  int ok = q->nbEdges > 0 || obj3dBuildEdges(q, NULL);
  // Vertex indices are checked here, before the loops below use them to reach into the vertex
  // array. The same pass adds up the inner points needed to size the mesh.
  for (int f = 0; ok && f < q->nbFaces; f++) {
    const face3dDef *face = &q->faces[f];
    ok = face->nbPoints == 3 || face->nbPoints == 4;
    for (int k = 0; ok && k < face->nbPoints; k++)
      ok = face->vertexIndexes[k] >= 0 && face->vertexIndexes[k] < q->nbVertices;
    count += face->nbPoints == 3 ? 1 : 4;
  }
  if (ok) {
    fm.edgeOf.reserve((size_t)q->nbEdges);
    // emplace leaves an existing entry alone, so when two edges join the same vertices the lower
    // edge index is kept.
    for (int e = 0; e < q->nbEdges; e++)
      fm.edgeOf.emplace(pairKey(q->edges[e].vertex0, q->edges[e].vertex1), e);
    pm = patchMeshAlloc((int64_t)q->nbVertices + 2 * (int64_t)q->nbEdges + count, q->nbFaces, q->nbEdges);
    ok = pm != NULL;
  }
  if (!ok) {
    obj3dFree(q);
    return NULL;
  }

  // Points: vertices, edge thirds, inner points.
  point3dDef *pt = pm->points;
  for (int v = 0; v < q->nbVertices; v++)
    setXyz(pt++, q->vertices[v].x, q->vertices[v].y, q->vertices[v].z);
  for (int e = 0; e < q->nbEdges; e++) {
    const segmentDef *s = &q->edges[e];
    // Combining both ends with a by exclusive or leaves the other end: for 7 and 3, a is 3 and 7 ^
    // 3 ^ 3 is 7. Starting from the lower vertex gives the order that third() counts on.
    int a = s->vertex0 < s->vertex1 ? s->vertex0 : s->vertex1, b = s->vertex0 ^ s->vertex1 ^ a;
    const vertex3dDef *A = &q->vertices[a], *B = &q->vertices[b];
    float dx = (B->x - A->x) * 0.33333334f, dy = (B->y - A->y) * 0.33333334f, dz = (B->z - A->z) * 0.33333334f;
    setXyz(pt, A->x + dx, A->y + dy, A->z + dz);
    // Steps on from the point just written, so the first third must be stored before this line.
    setXyz(pt + 1, pt->x + dx, pt->y + dy, pt->z + dz);
    pt += 2;
  }
  // Index of the next inner point. It has to advance in step with pt, by 1 for a triangle and by 4
  // for a quad, or the controls would name the wrong points.
  int inner = q->nbVertices + 2 * q->nbEdges;
  for (int f = 0; f < q->nbFaces && ok; f++) {
    const face3dDef *face = &q->faces[f];
    const int *v = face->vertexIndexes;
    const vertex3dDef *P0 = &q->vertices[v[0]], *P1 = &q->vertices[v[1]], *P2 = &q->vertices[v[2]];
    patchDef *p = &pm->patches[f];
    int e01 = edgeIndex(&fm, v[0], v[1]), e12 = edgeIndex(&fm, v[1], v[2]);
    if (face->nbPoints == 3) {
      setXyz(pt++, (P0->x + P1->x + P2->x) / 3, (P0->y + P1->y + P2->y) / 3, (P0->z + P1->z + P2->z) / 3);
      int e02 = edgeIndex(&fm, v[0], v[2]);
      // A missing edge gives -1, which third() would use as an array index, so this check has to
      // come before the control list is built.
      ok = e01 >= 0 && e12 >= 0 && e02 >= 0;
      if (!ok)
        break;
      // Rows of 1, 2, 3 and 4 controls going from v[0] down to the side v[1] to v[2]. The left
      // side follows e01, the right side e02, and the single inner point sits in the middle of the
      // third row.
      const int32_t c[10] = {v[0],
                             third(&fm, e01, v[0], 0), third(&fm, e02, v[0], 0),
                             third(&fm, e01, v[0], 1), inner, third(&fm, e02, v[0], 1),
                             v[1], third(&fm, e12, v[1], 0), third(&fm, e12, v[1], 1), v[2]};
      const int32_t links[4] = {e01, e12, e02, -1};
      setPatch(p, c, 10, links);
      inner += 1;
      continue;
    }
    const vertex3dDef *P3 = &q->vertices[v[3]];
    // The order must match the grid below, where rows step from v[0] towards v[1] (s) and columns
    // from v[0] towards v[3] (t). The second point, at s 1/3 and t 2/3, is therefore row 1, column
    // 2.
    bilinear(pt++, P0, P1, P2, P3, 1.0f / 3, 1.0f / 3);
    bilinear(pt++, P0, P1, P2, P3, 1.0f / 3, 2.0f / 3);
    bilinear(pt++, P0, P1, P2, P3, 2.0f / 3, 1.0f / 3);
    bilinear(pt++, P0, P1, P2, P3, 2.0f / 3, 2.0f / 3);
    int e23 = edgeIndex(&fm, v[2], v[3]), e30 = edgeIndex(&fm, v[3], v[0]);
    ok = e01 >= 0 && e12 >= 0 && e23 >= 0 && e30 >= 0;
    if (!ok)
      break;
    // The side points come from the shared edges, so neighbouring patches name the same points
    // along a common edge and stay joined when one of them moves.
    const int32_t c[16] = {v[0], third(&fm, e30, v[0], 0), third(&fm, e30, v[0], 1), v[3],
                           third(&fm, e01, v[0], 0), inner, inner + 1, third(&fm, e23, v[3], 0),
                           third(&fm, e01, v[0], 1), inner + 2, inner + 3, third(&fm, e23, v[3], 1),
                           v[1], third(&fm, e12, v[1], 0), third(&fm, e12, v[1], 1), v[2]};
    const int32_t links[4] = {e01, e12, e23, e30};
    setPatch(p, c, 16, links);
    inner += 4;
  }

  for (int e = 0; ok && e < q->nbEdges; e++) {
    const segmentDef *s = &q->edges[e];
    patchLinkDef *l = &pm->links[e];
    int a = s->vertex0 < s->vertex1 ? s->vertex0 : s->vertex1, b = s->vertex0 ^ s->vertex1 ^ a;
    l->patchA = s->face0;
    // An edge with one face names that face twice. Equal patch indices are what mark a border
    // link, and the continuity edits skip those.
    l->patchB = s->face1 >= 0 ? s->face1 : l->patchA;
    // patchMeshDeriveRows uses these indices to reach the patches without checking them, so a bad
    // one must stop the build here.
    ok = l->patchA >= 0 && l->patchA < q->nbFaces && l->patchB >= 0 && l->patchB < q->nbFaces;
    l->continuity = 0;
    // Runs from the lower vertex to the higher, as the edge points were stored. A patch may hold
    // the same edge the other way round, which patchRowBeside allows for.
    const int32_t edge[4] = {a, q->nbVertices + 2 * e, q->nbVertices + 2 * e + 1, b};
    memcpy(l->edge, edge, sizeof edge);
  }
  // The patch mesh holds only its own copies of coordinates and indices, so the quad copy can go
  // before the result is known to be good.
  obj3dFree(q);
  if (!ok) {
    patchMeshFree(pm);
    return NULL;
  }
  patchMeshDeriveRows(pm);
  return pm;
}

// ---- Plane and cube ------------------------------------------------------------------

// The 4 x 4 grid of a square face at height z: point 4 r + c at x =
// (-h, -q, q, h)[c], y = (h, q, -q, -h)[r], all about centre.
static void squareGrid(point3dDef *out, float h, float z, const float centre[3])
{
  // The offset is subtracted for y, so rows run from high y to low y. With h 2 and centre 0, point
  // 0 is at (-2, 2), point 5 at (-1, 1) and point 15 at (2, -2).
  const float at[4] = {-h, -h / 2, h / 2, h};
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      setXyz(&out[4 * r + c], centre[0] + at[c], centre[1] - at[r], centre[2] + z);
}

static void setLink(patchLinkDef *l, int a, int b, const int32_t edge[4])
{
  l->patchA = a;
  l->patchB = b;
  l->continuity = 0;
  // The rows beside the edge are not set here; patchMeshDeriveRows fills them once all patches
  // have their controls.
  memcpy(l->edge, edge, sizeof l->edge);
}

patchMeshDef *patchMeshNewPlane(float size, const float centre[3], const float *)
{
  patchMeshDef *m = patchMeshAlloc(16, 1, 4);
  if (!m)
    return NULL;
  float h = size / 2;
  // The plane lies half its size above centre in z, the same place as the first face of the cube.
  squareGrid(m->points, h, h, centre);
  patchDef *p = &m->patches[0];
  for (int i = 0; i < 16; i++)
    p->controls[i] = i;
  // First row, first column, last row and last column of the grid, so each link's edge can be
  // found on the patch's border.
  static const int32_t edges[4][4] = {{0, 1, 2, 3}, {0, 4, 8, 12}, {12, 13, 14, 15}, {3, 7, 11, 15}};
  for (int i = 0; i < 4; i++) {
    // The lone patch stands on both sides of each link, which makes all four border links.
    setLink(&m->links[i], 0, 0, edges[i]);
    p->links[i] = i;
  }
  patchMeshDeriveRows(m);
  return m;
}

patchMeshDef *patchMeshNewCube(float size, const float centre[3])
{
  // 16 points for the top face, two rings of 12 around the sides and 16 for the bottom face.
  patchMeshDef *m = patchMeshAlloc(56, 6, 12);
  if (!m)
    return NULL;
  float h = size / 2, q = size / 4;
  squareGrid(m->points, h, h, centre);
  // The bottom grid is laid out exactly like the top one, so point 40 + i lies straight below
  // point i.
  squareGrid(m->points + 40, h, -h, centre);
  // The side rings at z = +q and -q.
  const float ring[12][2] = {{-h, h}, {-h, q}, {-h, -q}, {-h, -h}, {-q, -h}, {q, -h},
                             {h, -h}, {h, -q}, {h, q},   {h, h},   {q, h},   {-q, h}};
  // The ring starts below point 0 and passes the corners at every third step: points 16, 19, 22
  // and 25 lie below 0, 12, 15 and 3. The grids below rely on this numbering.
  for (int i = 0; i < 12; i++) {
    setXyz(&m->points[16 + i], centre[0] + ring[i][0], centre[1] + ring[i][1], centre[2] + q);
    setXyz(&m->points[28 + i], centre[0] + ring[i][0], centre[1] + ring[i][1], centre[2] - q);
  }
  // Neighbouring faces name the same points along their common edge, so the cube is closed without
  // any welding. The tables after this one must agree with it: each link's edge has to appear, in
  // either direction, on a border of both its patches, or its rows would stay at -1.
  static const int32_t grids[6][16] = {
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
      {40, 28, 16, 0, 44, 29, 17, 4, 48, 30, 18, 8, 52, 31, 19, 12},
      {12, 13, 14, 15, 19, 20, 21, 22, 31, 32, 33, 34, 52, 53, 54, 55},
      {3, 25, 37, 43, 7, 24, 36, 47, 11, 23, 35, 51, 15, 22, 34, 55},
      {40, 41, 42, 43, 28, 39, 38, 37, 16, 27, 26, 25, 0, 1, 2, 3},
      {43, 42, 41, 40, 47, 46, 45, 44, 51, 50, 49, 48, 55, 54, 53, 52},
  };
  static const int32_t patchLinks[6][4] = {{0, 1, 2, 3}, {0, 7, 8, 4},   {1, 4, 9, 5},
                                           {2, 5, 10, 6}, {3, 6, 11, 7}, {8, 9, 10, 11}};
  static const int32_t linkPatches[12][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {2, 3},
                                             {3, 4}, {1, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5}};
  static const int32_t linkEdges[12][4] = {{0, 4, 8, 12},   {12, 13, 14, 15}, {3, 7, 11, 15},   {0, 1, 2, 3},
                                           {52, 31, 19, 12}, {15, 22, 34, 55}, {3, 25, 37, 43},  {0, 16, 28, 40},
                                           {40, 44, 48, 52}, {52, 53, 54, 55}, {43, 47, 51, 55}, {40, 41, 42, 43}};
  for (int p = 0; p < 6; p++) {
    memcpy(m->patches[p].controls, grids[p], sizeof grids[p]);
    memcpy(m->patches[p].links, patchLinks[p], sizeof patchLinks[p]);
  }
  for (int l = 0; l < 12; l++)
    setLink(&m->links[l], linkPatches[l][0], linkPatches[l][1], linkEdges[l]);
  patchMeshDeriveRows(m);
  return m;
}

// ---- Cage and surface ------------------------------------------------------------------

// The number of controls patch p uses, 0 when one lies outside the points.
static int patchControls(const patchMeshDef *m, const patchDef *p)
{
  // A valid patch gives 10 or 16, which leaves 0 free to report a bad index.
  int n = p->triangular ? 10 : 16;
  for (int i = 0; i < n; i++)
    if (!validPoint(m, p->controls[i]))
      return 0;
  return n;
}

obj3dDef *patchMeshToCage(const patchMeshDef *mesh)
{
  if (!mesh || mesh->patchCount <= 0)
    return NULL;
  for (int p = 0; p < mesh->patchCount; p++)
    if (!patchControls(mesh, &mesh->patches[p]))
      return NULL;
  obj3dDef *o = geomMeshNew(mesh->pointCount, 9 * (int64_t)mesh->patchCount, 0);
  if (!o)
    return NULL;
  // Cage vertex v is point v of the mesh, so the two can be matched by index, and the controls
  // serve directly as face corners.
  for (int v = 0; v < mesh->pointCount; v++)
    o->vertices[v] = vertex3dOfPoint(mesh->points[v]);
  // The triangular patch's nine triangles over its rows w1 / w2 w3 / w4 w5 w6 / w7 .. w10.
  static const int tri[9][3] = {{0, 1, 2}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}, {3, 6, 7},
                                {3, 7, 4}, {4, 7, 8}, {4, 8, 5}, {5, 8, 9}};
  int ok = 1, f = 0;
  for (int p = 0; p < mesh->patchCount && ok; p++) {
    const int32_t *g = mesh->patches[p].controls;
    // Both kinds of patch give nine faces, which is why the mesh was sized at 9 per patch.
    for (int k = 0; k < 9 && ok; k++, f++) {
      if (mesh->patches[p].triangular) {
        const int idx[3] = {g[tri[k][0]], g[tri[k][1]], g[tri[k][2]]};
        ok = geomSetFace(&o->faces[f], idx, 3);
      } else {
        // Face k covers one cell of the 3 x 3 cells between the controls: k 5 is row 1, column 2,
        // with corners 6, 10, 11 and 7.
        int r = k / 3, c = k % 3;
        const int idx[4] = {g[4 * r + c], g[4 * (r + 1) + c], g[4 * (r + 1) + c + 1], g[4 * r + c + 1]};
        ok = geomSetFace(&o->faces[f], idx, 4);
      }
    }
  }
  return geomMeshFinish(o, ok);
}

// The four rows of four control positions of patch p; a triangular patch
// raised to a degenerate bicubic one.
static void patchRows(const patchMeshDef *m, const patchDef *p, point3dDef rows[4][4])
{
  const int32_t *g = p->controls;
  if (!p->triangular) {
    for (int i = 0; i < 16; i++)
      rows[i / 4][i % 4] = m->points[g[i]];
    return;
  }
  const point3dDef *w = m->points;
  // The tip of the triangle is repeated four times, so the first row shrinks to a point.
  for (int i = 0; i < 4; i++)
    rows[0][i] = w[g[0]];
  auto mix = [](point3dDef *out, const point3dDef &a, float wa, const point3dDef &b, float wb) {
    // Clears the whole record first, because setXyz writes the three coordinates only.
    memset(out, 0, sizeof *out);
    setXyz(out, (wa * a.x + wb * b.x) / 3, (wa * a.y + wb * b.y) / 3, (wa * a.z + wb * b.z) / 3);
  };
  rows[1][0] = w[g[1]];
  // The two controls of this row form a straight line, raised here to a cubic with the same shape:
  // x values 0 and 3 become 0, 1, 2, 3.
  mix(&rows[1][1], w[g[1]], 2, w[g[2]], 1);
  mix(&rows[1][2], w[g[1]], 1, w[g[2]], 2);
  rows[1][3] = w[g[2]];
  rows[2][0] = w[g[3]];
  // The three controls of this row form a quadratic curve, raised to the equal cubic: x values 0,
  // 3, 6 become 0, 2, 4, 6. The last row has four controls already and is taken as it is.
  mix(&rows[2][1], w[g[3]], 1, w[g[4]], 2);
  mix(&rows[2][2], w[g[4]], 2, w[g[5]], 1);
  rows[2][3] = w[g[5]];
  for (int i = 0; i < 4; i++)
    rows[3][i] = w[g[6 + i]];
}

obj3dDef *patchMeshTessellate(const patchMeshDef *mesh, int n)
{
  if (!mesh || mesh->patchCount <= 0 || n < 1 || n > 1 << 14)
    return NULL;
  int64_t side = n + 1, perPatch = side * side;
  // Keeps the totals small enough for the int vertex and face indices used below. There are fewer
  // faces than vertices, so one test covers both.
  if (perPatch * mesh->patchCount > INT_MAX / (int64_t)sizeof(face3dDef))
    return NULL;
  for (int p = 0; p < mesh->patchCount; p++)
    if (!patchControls(mesh, &mesh->patches[p]))
      return NULL;
  obj3dDef *o = geomMeshNew(perPatch * mesh->patchCount, (int64_t)n * n * mesh->patchCount, 0);
  if (!o)
    return NULL;
  int ok = 1, f = 0;
  for (int p = 0; p < mesh->patchCount && ok; p++) {
    point3dDef rows[4][4];
    patchRows(mesh, &mesh->patches[p], rows);
    poly3dDef *L[4] = {NULL, NULL, NULL, NULL};
    // Each row of controls becomes a curve of n + 1 points. After a failure the remaining entries
    // stay NULL.
    for (int r = 0; r < 4; r++)
      ok = ok && (L[r] = bezier3dToPoly3d(rows[r], n)) != NULL;
    int base = (int)(perPatch * p);
    // Point j of the four row curves gives the controls of a curve across the patch, and sampling
    // that one gives the surface points. Patches are sampled separately, so points on a shared
    // edge are stored once for each patch.
    for (int j = 0; j <= n && ok; j++) {
      point3dDef column[4];
      for (int r = 0; r < 4; r++)
        column[r] = L[r]->points[j];
      poly3dDef *c = bezier3dToPoly3d(column, n);
      ok = c != NULL;
      for (int k = 0; ok && k <= n; k++)
        o->vertices[base + side * j + k] = vertex3dOfPoint(c->points[k]);
      poly3dFree(c);
    }
    for (poly3dDef *l : L)
      poly3dFree(l);
    for (int j = 0; j < n && ok; j++)
      for (int k = 0; k < n && ok; k++, f++) {
        // Each strip has n + 1 vertices, so d + n + 1 is the neighbour in the next strip. With n 2
        // in patch 0, j 1 and k 0 give the quad 3, 4, 7, 6.
        int d = base + (int)side * j + k;
        const int idx[4] = {d, d + 1, d + n + 2, d + n + 1};
        ok = geomSetFace(&o->faces[f], idx, 4);
      }
  }
  return geomMeshFinish(o, ok);
}

// ---- Continuity ------------------------------------------------------------------------

// v scaled to length 1; a zero vector stays zero.
static vec3dDef unit(vec3dDef v)
{
  vec3dNormalize(&v);
  return v;
}

static void moveXyz(point3dDef *p, const vec3dDef &v)
{
  p->x = v.x;
  p->y = v.y;
  p->z = v.z;
}

// Moves point `other`, across edge point e from the point now at `moved`,
// as continuity c asks.
static void follow(patchMeshDef *m, int e, int other, const point3dDef *moved, int c)
{
  const vec3dDef E = m->points[e];
  vec3dDef d, out;
  // Continuity 1 turns the other point to lie opposite the moved one but keeps its distance from
  // the edge. With the edge point at the origin, the moved point at (0, 4, 0) and the other at
  // (-2, 0, 0), the other goes to (0, -2, 0). Continuity 2 copies the distance too, giving (0, -4,
  // 0), and 0 moves nothing.
  if (c == 1) {
    vec3dSub(&d, &E, moved);
    d = unit(d);
    vec3dDef away;
    vec3dSub(&away, &m->points[other], &E);
    vec3dScale(&d, vec3dLength(&away));
    vec3dAdd(&out, &E, &d);
    moveXyz(&m->points[other], out);
  } else if (c == 2) {
    vec3dSub(&d, &E, moved);
    vec3dAdd(&out, &E, &d);
    moveXyz(&m->points[other], out);
  }
}

void patchMeshMovePoint(patchMeshDef *mesh, int index, const point3dDef *position)
{
  if (!mesh || !position || !validPoint(mesh, index))
    return;
  // Must be stored before the loop, since follow() reads the new position from the mesh.
  mesh->points[index] = *position;
  // All links are visited because a control near a patch corner can lie beside two edges. The
  // effect goes one step only: points moved by follow() do not pull their own neighbours along.
  // Moving a point of an edge does not carry the rows beside that edge.
  for (int i = 0; i < mesh->linkCount; i++) {
    patchLinkDef *l = &mesh->links[i];
    if (l->patchA == l->patchB || !linkUsable(mesh, l))
      continue;
    for (int j = 0; j < 4; j++) {
      if (index == l->rowA[j])
        follow(mesh, l->edge[j], l->rowB[j], &mesh->points[index], l->continuity);
      if (index == l->rowB[j])
        follow(mesh, l->edge[j], l->rowA[j], &mesh->points[index], l->continuity);
    }
  }
}

// Lines up (c 1) or mirrors (c 2) the link's rows through its edge points.
static void alignRows(patchMeshDef *m, const patchLinkDef *l, int c)
{
  for (int j = 0; j < 4; j++) {
    // Both offsets and their lengths are taken before either point is written, so the order of the
    // two moves does not matter.
    vec3dDef E = m->points[l->edge[j]];
    point3dDef *A = &m->points[l->rowA[j]], *B = &m->points[l->rowB[j]];
    vec3dDef a, b, u, out;
    if (c == 1) {
      vec3dSub(&a, A, &E);
      vec3dSub(&b, &E, B);
      // Both vectors point from the B side to the A side, and their sum gives the common
      // direction, with the longer one counting for more. With E at the origin, A (3, 0, 0) and B
      // (0, -4, 0), the direction is (0.6, 0.8, 0), so A goes to (1.8, 2.4, 0) and B to (-2.4,
      // -3.2, 0).
      vec3dAdd(&u, &a, &b);
      u = unit(u);
      float la = vec3dLength(&a), lb = vec3dLength(&b);
      vec3dDef s = u;
      vec3dScale(&s, la);
      vec3dAdd(&out, &E, &s);
      moveXyz(A, out);
      s = u;
      vec3dScale(&s, lb);
      vec3dSub(&out, &E, &s);
      moveXyz(B, out);
    } else {
      vec3dDef d;
      // Half the vector from B to A is laid off on both sides of the edge point. With E at 0, A at
      // 3 and B at -1 on one axis, they end at 2 and -2.
      vec3dSub(&d, A, B);
      vec3dScale(&d, 0.5f);
      vec3dAdd(&out, &E, &d);
      moveXyz(A, out);
      vec3dSub(&out, &E, &d);
      moveXyz(B, out);
    }
  }
}

void patchMeshSetContinuity(patchMeshDef *mesh, int index, int continuity)
{
  if (!mesh || !validPoint(mesh, index) || continuity < 0 || continuity > 2)
    return;
  patchLinkDef *l = NULL;
  // Takes the first link between two different patches that has the point on its edge. A corner
  // point lies on several edges, so there the order of the list decides; an inner edge point names
  // its edge without doubt.
  for (int i = 0; i < mesh->linkCount && !l; i++) {
    patchLinkDef *k = &mesh->links[i];
    if (k->patchA != k->patchB && (k->edge[0] == index || k->edge[1] == index || k->edge[2] == index ||
                                   k->edge[3] == index))
      l = k;
  }
  if (!l || !linkUsable(mesh, l))
    return;
  // Points move only when the continuity is raised, so alignRows is called with 1 or 2. Lowering
  // it leaves the shape alone and just loosens later moves.
  if (continuity > l->continuity && l->continuity < 2)
    alignRows(mesh, l, continuity);
  l->continuity = continuity;
}
