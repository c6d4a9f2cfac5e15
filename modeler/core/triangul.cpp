// Triangulation, quads and edge editing.
#include "triangul.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "coreint.h"
#include "facerepl.h"
#include "midmap.h"
#include "polysplit.h"
#include "topoint.h"

// ---- Triangles and quads ------------------------------------------------------------

// Piece p of a face of n corners: its corner positions in out and their
// number; 0 past the last piece.
typedef int (*pieceFn)(int n, int p, int out[4]);

static int trianglePiece(int n, int p, int out[4])
{
  int l = p + 1;
  if (l + 1 >= n)
    return 0;
  out[0] = 0;
  out[1] = l;
  out[2] = l + 1;
  return 3;
}

static int quadPiece(int n, int p, int out[4])
{
  int c = 1 + 2 * p;
  if (c >= n - 1)
    return 0;
  out[0] = 0;
  out[1] = c;
  out[2] = c + 1;
  out[3] = c + 2;
  return c + 1 < n - 1 ? 4 : 3;
}

// A new face array of the pieces of every face of src, in order; *count its
// size.  0 when memory runs out (nothing kept).
static int piecesOf(face3dDef *src, int nbSrc, pieceFn piece, face3dDef **out, int *count)
{
  int total = 0, pos[4];
  for (int i = 0; i < nbSrc; i++)
    for (int p = 0; piece(src[i].nbPoints, p, pos); p++)
      total++;
  *out = NULL;
  *count = 0;
  if (!total)
    return 1;
  face3dDef *faces = face3dArrayNew(total);
  if (!faces)
    return 0;
  int t = 0;
  for (int i = 0; i < nbSrc; i++)
    for (int p = 0, size; (size = piece(src[i].nbPoints, p, pos)); p++)
      if (!topoFaceFromCorners(&faces[t++], &src[i], pos, size, __FILE__, __LINE__)) {
        for (int k = 0; k < t; k++)
          face3dRelease(&faces[k]);
        memFree(faces);
        return 0;
      }
  *out = faces;
  *count = total;
  return 1;
}

void face3dFanRoom(const face3dDef *s, int64_t *blocks, int64_t *bytes)
{
  int64_t pieces = s->nbPoints - 2;
  if (pieces <= 0)
    return;
  int lists = 1 + (s->normalIndexes != NULL);
  *blocks += pieces * (lists + (s->tex != NULL));
  *bytes += pieces * (3 * (int64_t)lists * (int64_t)sizeof(int) + (s->tex ? face3dTexBytes(3) : 0));
}

int face3dFanPiece(const face3dDef *s, int l, memPoolDef *pool, face3dDef *d)
{
  memcpy(d, s, sizeof *d);
  d->nbPoints = 0;
  int *vi = (int *)memPoolAlloc(pool, 3 * sizeof(int));
  int *ni = s->normalIndexes ? (int *)memPoolAlloc(pool, 3 * sizeof(int)) : NULL;
  face3dTexDef *tb = s->tex ? (face3dTexDef *)memPoolAlloc(pool, face3dTexBytes(3)) : NULL;
  if (tb)
    memcpy(tb->maps, s->tex->maps, sizeof tb->maps);
  d->vertexIndexes = vi;
  d->normalIndexes = ni;
  d->tex = tb;
  if (!vi || (s->normalIndexes && !ni) || (s->tex && !tb))
    return 0;
  d->nbPoints = 3;
  const int pos[3] = {0, l, l + 1};
  topoCornersCopy(s, pos, 3, vi, ni, face3dTexels(tb));
  return 1;
}

// The fan triangles (0, l, l + 1) of faces first to end - 1 of src into out
// from position *at on, as the triangulation makes them: each a copy of its
// face's record with its own corner lists, from one pool for the run, and
// its plane normalised over its corners (the vertices of mesh).  With
// keepTriangles a face of three corners is its own piece and keeps its lists.
// 0 when memory runs out (the records made so far hold their lists).
static int trianglesOfRun(const face3dDef *src, int first, int end, int keepTriangles, const obj3dDef *mesh,
                          face3dDef *out, int *at)
{
  int64_t blocks = 0, bytes = 0;
  for (int i = first; i < end; i++) {
    corePrefetchAhead(src, i, end);
    if (src[i].nbPoints != 3 || !keepTriangles)
      face3dFanRoom(&src[i], &blocks, &bytes);
  }
  memPoolDef *pool = blocks > 0 ? memPoolNew(blocks, bytes) : NULL;
  if (blocks > 0 && !pool)
    return 0;
  int ok = 1;
  for (int i = first; i < end && ok; i++) {
    const face3dDef *s = &src[i];
    if (s->nbPoints == 3 && keepTriangles) {
      face3dDef *d = &out[(*at)++];
      memcpy(d, s, sizeof *d);
      face3dNormalizePlane(mesh, d);
      continue;
    }
    for (int l = 1; l + 1 < s->nbPoints && ok; l++) {
      face3dDef *d = &out[(*at)++];
      ok = face3dFanPiece(s, l, pool, d);
      if (ok)
        face3dNormalizePlane(mesh, d);
    }
  }
  memPoolDone(pool);
  return ok;
}

// The triangles of the nbSrc faces of src in a new array of exactly *count
// records, planes normalised over the vertices of mesh; NULL with *count 0
// for none.  *fallback is set when a face of three corners or more has no
// corner list: nothing is made then.  0 when memory runs out (nothing kept:
// the lists made are freed, the kept ones stay with src).
static int trianglesOf(const face3dDef *src, int nbSrc, int keepTriangles, const obj3dDef *mesh,
                       face3dDef **out, int *count, int *fallback)
{
  *out = NULL;
  *count = 0;
  *fallback = 0;
  int64_t total = 0;
  for (int i = 0; i < nbSrc; i++) {
    if (src[i].nbPoints >= 3 && !src[i].vertexIndexes) {
      *fallback = 1;
      return 1;
    }
    total += src[i].nbPoints > 2 ? src[i].nbPoints - 2 : 0;
  }
  if (total > INT32_MAX)
    return 0;
  if (!total)
    return 1;
  // Written whole, in runs of source faces that stay in cache.
  face3dDef *faces = (face3dDef *)memAlloc(total * (int64_t)sizeof(face3dDef));
  if (!faces)
    return 0;
  memPopulate(faces, total * (int64_t)sizeof(face3dDef));
  const int RUN = 4096;
  int at = 0, ok = 1;
  for (int first = 0; first < nbSrc && ok; first += RUN)
    ok = trianglesOfRun(src, first, nbSrc - first > RUN ? first + RUN : nbSrc, keepTriangles, mesh, faces, &at);
  if (!ok) {
    for (int i = 0, made = 0; made < at; i++) {
      int pieces = src[i].nbPoints > 2 ? src[i].nbPoints - 2 : 0;
      for (int p = 0; p < pieces && made < at; p++, made++)
        if (pieces > 1 || !keepTriangles)
          face3dRelease(&faces[made]);
    }
    memFree(faces);
    return 0;
  }
  *out = faces;
  *count = at;
  return 1;
}

void obj3dTriangulate(obj3dDef *mesh)
{
  topoCheckDef check(mesh, "obj3dTriangulate");
  if (!mesh)
    return;
  int triangles = mesh->nbFaces > 0;
  for (int i = 0; i < mesh->nbFaces && triangles; i++)
    triangles = mesh->faces[i].nbPoints == 3;
  if (triangles) {
    // Each triangle is its own single piece: the records stay.
    for (int i = 0; i < mesh->nbFaces; i++)
      face3dNormalizePlane(mesh, &mesh->faces[i]);
  } else {
    // The triangles among other faces keep their records and lists too.
    face3dDef *faces;
    int count, fallback;
    if (!trianglesOf(mesh->faces, mesh->nbFaces, 1, mesh, &faces, &count, &fallback))
      return;
    // A face without its corner list: the pieces made one by one.
    if (fallback && !piecesOf(mesh->faces, mesh->nbFaces, trianglePiece, &faces, &count))
      return;
    for (int i = 0; i < mesh->nbFaces; i++)
      if (fallback || mesh->faces[i].nbPoints != 3)
        face3dRelease(&mesh->faces[i]);
    coreFree(mesh->faces);
    mesh->faces = faces;
    mesh->nbFaces = count;
    if (fallback)
      obj3dNormalizeFacePlanes(mesh);
  }
  if (mesh->nbEdges > 0)
    topoRebuildEdges(mesh);
}

obj3dDef *obj3dCopyTriangles(const obj3dDef *mesh)
{
  if (!mesh)
    return NULL;
  obj3dDef *r = obj3dCopyBare(mesh);
  if (!r)
    return NULL;
  // Made from the source's faces, as the triangulation of a copy makes them.
  int fallback, faces = mesh->faces ? mesh->nbFaces : 0;
  if (!trianglesOf(mesh->faces, faces, 0, r, &r->faces, &r->nbFaces, &fallback)) {
    obj3dFree(r);
    return NULL;
  }
  if (fallback) {
    // A face without its corner list: the copy and the triangulation as such.
    obj3dFree(r);
    r = obj3dCopy(mesh);
    if (r)
      obj3dTriangulate(r);
    return r;
  }
  // The edges are built for the triangles when the mesh has them, once.
  if (mesh->nbEdges > 0 && mesh->edges && !obj3dBuildEdges(r, NULL)) {
    obj3dFree(r);
    return NULL;
  }
  return r;
}

obj3dDef *obj3dCopyQuads(const obj3dDef *mesh)
{
  if (!mesh)
    return NULL;
  obj3dDef *r = obj3dNew();
  if (!r)
    return NULL;
  int ok = topoAppendPoints(&r->vertices, &r->nbVertices, mesh->vertices, mesh->nbVertices) &&
           topoAppendPoints(&r->normals, &r->nbNormals, mesh->normals, mesh->nbNormals);
  if (ok && mesh->nbTextures > 0 && mesh->textures) {
    r->textures = (midmapDef **)memAlloc((int64_t)mesh->nbTextures * sizeof(midmapDef *));
    ok = r->textures != NULL;
    if (ok) {
      memcpy(r->textures, mesh->textures, (size_t)mesh->nbTextures * sizeof(midmapDef *));
      r->nbTextures = mesh->nbTextures;
    }
  }
  r->nbBoundSpheres = mesh->nbBoundSpheres;
  memcpy(r->boundCentres, mesh->boundCentres, sizeof r->boundCentres);
  memcpy(r->boundRadii, mesh->boundRadii, sizeof r->boundRadii);
  // The pieces copy the source's face records, each with its own lists.
  if (!ok || !piecesOf(mesh->faces, mesh->nbFaces, quadPiece, &r->faces, &r->nbFaces)) {
    obj3dFree(r);
    return NULL;
  }
  obj3dNormalizeFacePlanes(r);
  if (mesh->nbEdges > 0)
    obj3dBuildEdges(r, NULL);
  return r;
}

// ---- Adding and removing edges --------------------------------------------------------

void obj3dAddEdge(obj3dDef *mesh, int a, int b)
{
  topoCheckDef check(mesh, "obj3dAddEdge");
  if (!mesh || a < 0 || b < 0 || a >= mesh->nbVertices || b >= mesh->nbVertices || a == b)
    return;
  if (topoFindEdge(mesh, a, b) >= 0)
    return;
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *f = &mesh->faces[i];
    int pa = -1, pb = -1;
    for (int k = 0; k < f->nbPoints; k++) {
      if (f->vertexIndexes[k] == a)
        pa = k;
      if (f->vertexIndexes[k] == b)
        pb = k;
    }
    if (pa < 0 || pb < 0)
      continue;
    // Neighbours already share a side: a mesh without edges shows it only here.
    int gap = abs(pa - pb);
    if (gap == 1 || gap == f->nbPoints - 1)
      return;
    face3dDef *two;
    if (face3dSplitDiagonal(f, pa, pb, &two)) {
      obj3dReplaceFace(mesh, i, two, 2, NULL, 0, NULL, 0);
      memFree(two);
    }
    return;
  }
}

void obj3dRemoveEdge(obj3dDef *mesh, int a, int b)
{
  topoCheckDef check(mesh, "obj3dRemoveEdge");
  if (!mesh || a < 0 || b < 0 || a >= mesh->nbVertices || b >= mesh->nbVertices)
    return;
  int e = topoFindEdge(mesh, a, b);
  if (e < 0)
    return;
  face3dDef *f0 = obj3dFaceAt(mesh, mesh->edges[e].face0), *f1 = obj3dFaceAt(mesh, mesh->edges[e].face1);
  if (!f0 || !f1 || f0 == f1 || f0->drawFunc != f1->drawFunc)
    return;
  if (f0->drawFunc == draw3dFaceTexture && face3dTextureIndex(f0) != face3dTextureIndex(f1))
    return;
  obj3dJoinFacesAtEdge(mesh, f0, f1);
}

// ---- Joining faces ------------------------------------------------------------------------

int face3dCanJoin(const face3dDef *a, const face3dDef *b)
{
  if (a->drawFunc != b->drawFunc)
    return 0;
  int sameLook = a->red == b->red && a->green == b->green && a->blue == b->blue &&
                 face3dSameLevels(a, b);
  // The rules go by the routine's kind, so a mesh drawn by the raster row
  // (every smoothed or subdivided mesh) keeps its colour boundaries too.
  int kind = draw3dFuncKind(a->drawFunc);
  if (kind == draw3dFuncKind(draw3dFaceFlat) || kind == draw3dFuncKind(draw3dFacePhong))
    return sameLook;
  if (kind != draw3dFuncKind(draw3dFaceTexture))
    return 1;
  if (face3dTextureIndex(a) != face3dTextureIndex(b))
    return 0;
  if (!topoTextured(a) || !topoTextured(b))
    return 1;
  for (int k = 0; k < a->nbPoints; k++) {
    int q = topoCornerOf(b, a->vertexIndexes[k]);
    if (q >= 0 && (face3dTexturePos(a)[k][0] != face3dTexturePos(b)[q][0] || face3dTexturePos(a)[k][1] != face3dTexturePos(b)[q][1]))
      return 0;
  }
  return 1;
}

// Rotates every corner array of face left (by > 0) or right (by < 0).
static void rotateCorners(face3dDef *f, int by)
{
  int n = f->nbPoints;
  if (n < 2)
    return;
  int s = ((by % n) + n) % n;
  std::rotate(f->vertexIndexes, f->vertexIndexes + s, f->vertexIndexes + n);
  if (f->normalIndexes)
    std::rotate(f->normalIndexes, f->normalIndexes + s, f->normalIndexes + n);
  if (topoTextured(f))
    std::rotate(&face3dTexturePos(f)[0][0], &face3dTexturePos(f)[s][0], &face3dTexturePos(f)[0][0] + 2 * n);
}

// Steps 1 to 5 of a merge: rotates both faces so that the shared run starts
// both, *a being the face whose second corner continues it, and returns k,
// the number of shared vertices (1 when only a corner is shared or the two
// run the same way); 0 when no vertex is shared or the two faces are one
// cycle (nothing left to merge into).
static int mergeSetup(face3dDef **pa, face3dDef **pb)
{
  face3dDef *a = *pa, *b = *pb;
  int na = a->nbPoints, nb = b->nbPoints, p = -1, q = -1;
  if (na < 2 || nb < 2)
    return 0;
  for (int i = 0; i < na && p < 0; i++)
    for (int j = 0; j < nb && p < 0; j++)
      if (a->vertexIndexes[i] == b->vertexIndexes[j]) {
        p = i;
        q = j;
      }
  if (p < 0)
    return 0;
  rotateCorners(a, p);
  rotateCorners(b, q);
  const int *av = a->vertexIndexes, *bv = b->vertexIndexes;
  int turns = 0;
  while (av[0] == bv[0] && av[1] == bv[nb - 1] && av[na - 1] == bv[1]) {
    if (++turns > na)
      return 0;
    rotateCorners(a, 1);
    rotateCorners(b, -1);
  }
  if (av[1] != bv[nb - 1]) {
    std::swap(a, b);
    std::swap(na, nb);
    av = a->vertexIndexes;
    bv = b->vertexIndexes;
  }
  int k = 1;
  while (k < std::min(na, nb) && av[k] == bv[nb - k])
    k++;
  *pa = a;
  *pb = b;
  return k;
}

// The merged polygon of a and b after mergeSetup: positions 0 .. nb - k + 1
// of b, then k .. na - 1 of a.  The corner source of merged corner m is
// (face, position).
static void mergedCorners(const face3dDef *a, const face3dDef *b, int k,
                          std::vector<std::pair<const face3dDef *, int>> &out)
{
  out.clear();
  for (int m = 0; m < b->nbPoints - k + 2; m++)
    out.push_back({b, m});
  for (int m = k; m < a->nbPoints; m++)
    out.push_back({a, m});
}

// Steps 6 to 8: the merged corners go to the face of lower index, the other
// face is removed and the edges follow.
static void mergeApply(obj3dDef *mesh, face3dDef *a, face3dDef *b, int k)
{
  std::vector<std::pair<const face3dDef *, int>> corners;
  mergedCorners(a, b, k, corners);
  int n = (int)corners.size();
  int withNormals = a->normalIndexes && b->normalIndexes;
  int textured = topoTextured(a) && topoTextured(b);
  int *vi, *ni, (*tp)[2];
  face3dTexDef *tb;
  if (!topoCornerArraysNew(n, withNormals, a < b ? a : b, textured, &vi, &ni, &tb, &tp, __FILE__, __LINE__))
    return;
  for (int m = 0; m < n; m++) {
    const face3dDef *f = corners[m].first;
    int at = corners[m].second;
    vi[m] = f->vertexIndexes[at];
    if (ni)
      ni[m] = f->normalIndexes[at];
    if (tp) {
      tp[m][0] = face3dTexturePos(f)[at][0];
      tp[m][1] = face3dTexturePos(f)[at][1];
    }
  }
  int kept = (int)(std::min(a, b) - mesh->faces), gone = (int)(std::max(a, b) - mesh->faces);
  face3dDef *keep = &mesh->faces[kept];
  coreFree(keep->vertexIndexes);
  coreFree(keep->normalIndexes);
  keep->nbPoints = n;
  keep->vertexIndexes = vi;
  keep->normalIndexes = ni;
  face3dTexSet(keep, tb);

  face3dRelease(&mesh->faces[gone]);
  memmove(&mesh->faces[gone], &mesh->faces[gone + 1], (size_t)(mesh->nbFaces - gone - 1) * sizeof(face3dDef));
  mesh->nbFaces--;
  int w = 0;
  for (int i = 0; i < mesh->nbEdges; i++) {
    segmentDef e = mesh->edges[i];
    int f0 = e.face0, f1 = e.face1;
    if ((f0 == kept && f1 == gone) || (f0 == gone && f1 == kept))
      continue;
    f0 = f0 == gone ? kept : f0 > gone ? f0 - 1 : f0;
    f1 = f1 == gone ? kept : f1 > gone ? f1 - 1 : f1;
    e.face0 = f0;
    e.face1 = f1;
    mesh->edges[w++] = e;
  }
  mesh->nbEdges = w;
  if (!w) {
    coreFree(mesh->edges);
    mesh->edges = NULL;
  }
}

static int faceOfMesh(const obj3dDef *mesh, const face3dDef *f)
{
  if (!mesh || !mesh->faces || f < mesh->faces || f >= mesh->faces + mesh->nbFaces)
    return 0;
  return 1;
}

void obj3dJoinFacesAtEdge(obj3dDef *mesh, face3dDef *a, face3dDef *b)
{
  topoCheckDef check(mesh, "obj3dJoinFacesAtEdge");
  if (!faceOfMesh(mesh, a) || !faceOfMesh(mesh, b) || a == b)
    return;
  int k = mergeSetup(&a, &b);
  if (k >= 2 && a->nbPoints + b->nbPoints - 2 * k + 2 >= 3)
    mergeApply(mesh, a, b, k);
}

int obj3dJoinFaces(obj3dDef *mesh, int i, int j)
{
  topoCheckDef check(mesh, "obj3dJoinFaces");
  if (!mesh || i < 0 || j < 0 || i >= mesh->nbFaces || j >= mesh->nbFaces || i == j)
    return 0;
  face3dDef *a = &mesh->faces[i], *b = &mesh->faces[j];
  if (!face3dCanJoin(a, b))
    return 0;
  int k = mergeSetup(&a, &b);
  if (!k || !face3dCoplanar(a, b, mesh->vertices) || k == 1)
    return 0;
  // Faces that also meet away from their shared run (coincident faces of a
  // solid turned about its own centre) would merge into a polygon through a
  // vertex twice, whose edges the edge list no longer holds: they stay apart.
  int shared = 0;
  for (int x = 0; x < b->nbPoints; x++)
    for (int y = 0; y < a->nbPoints; y++)
      if (b->vertexIndexes[x] == a->vertexIndexes[y]) {
        shared++;
        break;
      }
  if (shared != k)
    return 0;
  std::vector<std::pair<const face3dDef *, int>> corners;
  mergedCorners(a, b, k, corners);
  std::vector<int> vi;
  for (auto &c : corners)
    vi.push_back(c.first->vertexIndexes[c.second]);
  if (vi.size() < 3 || !face3dIsConvex((int)vi.size(), vi.data(), mesh->vertices))
    return 0;
  mergeApply(mesh, a, b, k);
  return 1;
}

// ---- Cutting edges ----------------------------------------------------------------------

// Clamps texture position c into 0 .. size - 1 (size <= 0: unknown, only
// negatives are clamped).
static int clampTexel(int c, int size)
{
  if (c < 0)
    return 0;
  if (size > 0 && c >= size)
    return size - 1;
  return c;
}

int face3dInsertEdgePoints(obj3dDef *mesh, const segmentDef *edge, face3dDef *face, int parts, int normalBase)
{
  int A = edge->vertex0, B = edge->vertex1, n = face->nbPoints;
  int d = topoCornerOf(face, A);
  if (d < 0 || parts < 2)
    return 0;
  int next = (d + 1) % n, prev = (d + n - 1) % n;
  int forward = face->vertexIndexes[next] == B;
  if (!forward && face->vertexIndexes[prev] != B)
    return 0;
  int m = parts - 1;
  int at = forward ? d + 1 : prev + 1;
  int pa = d, pb = forward ? next : prev;
  int textured = topoTextured(face);
  int ta[2] = {0, 0}, tb[2] = {0, 0};
  if (textured)
    for (int c = 0; c < 2; c++) {
      ta[c] = face3dTexturePos(face)[pa][c];
      tb[c] = face3dTexturePos(face)[pb][c];
    }
  int width = 0, height = 0;
  if (textured && face3dTextureIndex(face) < mesh->nbTextures && mesh->textures && mesh->textures[face3dTextureIndex(face)]) {
    width = mesh->textures[face3dTextureIndex(face)]->width;
    height = mesh->textures[face3dTextureIndex(face)]->height;
  }
  if (!topoCornersInsert(face, at, m))
    return 0;
  for (int j = 0; j < m; j++) {
    int k = forward ? j + 1 : m - j;  // the cut point's number from A
    face->vertexIndexes[at + j] = mesh->nbVertices + k - 1;
    if (face->normalIndexes)
      face->normalIndexes[at + j] = normalBase + k - 1;
    if (textured) {
      face3dTexturePos(face)[at + j][0] = clampTexel(ta[0] + k * (tb[0] - ta[0]) / parts, width);
      face3dTexturePos(face)[at + j][1] = clampTexel(ta[1] + k * (tb[1] - ta[1]) / parts, height);
    }
  }
  return 1;
}

// The normals of the cut points: interpolated between the normals the first
// face with normals gives the edge's ends, normalised.
static void cutNormals(const obj3dDef *mesh, const segmentDef *edge, int parts, std::vector<vertex3dDef> &out)
{
  out.assign((size_t)parts - 1, vertex3dDef());
  const face3dDef *f0 = &mesh->faces[edge->face0], *f1 = &mesh->faces[edge->face1];
  const face3dDef *f = f0->normalIndexes ? f0 : f1;
  int pa = topoCornerOf(f, edge->vertex0), pb = topoCornerOf(f, edge->vertex1);
  if (pa < 0 || pb < 0)
    return;
  const vertex3dDef &na = mesh->normals[f->normalIndexes[pa]], &nb = mesh->normals[f->normalIndexes[pb]];
  for (int k = 1; k < parts; k++) {
    topoLerpPoint(&na, &nb, (float)k / (float)parts, &out[k - 1]);
    vec3dNormalize(&out[k - 1]);
  }
}

void obj3dCutEdge(obj3dDef *mesh, int edgeIndex, int parts)
{
  topoCheckDef check(mesh, "obj3dCutEdge");
  if (!mesh || edgeIndex < 0 || edgeIndex >= mesh->nbEdges || parts < 2)
    return;
  segmentDef *edge = &mesh->edges[edgeIndex];
  face3dDef *f0 = obj3dFaceAt(mesh, edge->face0), *f1 = obj3dFaceAt(mesh, edge->face1);
  if (!f0 || !f1)
    return;
  int m = parts - 1, nv = mesh->nbVertices, B = edge->vertex1;
  std::vector<vertex3dDef> verts((size_t)m, vertex3dDef());
  const vertex3dDef &pa = mesh->vertices[edge->vertex0], &pb = mesh->vertices[B];
  vec3dDef step = {(pb.x - pa.x) / parts, (pb.y - pa.y) / parts, (pb.z - pa.z) / parts};
  for (int k = 1; k <= m; k++) {
    verts[k - 1].x = pa.x + k * step.x;
    verts[k - 1].y = pa.y + k * step.y;
    verts[k - 1].z = pa.z + k * step.z;
  }
  int withNormals = f0->normalIndexes || f1->normalIndexes;
  int normalBase = withNormals ? mesh->nbNormals : 0;
  std::vector<vertex3dDef> normals;
  if (withNormals)
    cutNormals(mesh, edge, parts, normals);
  // Everything that can fail is allocated before the faces change.
  segmentDef *edges = (segmentDef *)memAlloc((int64_t)(mesh->nbEdges + m) * sizeof(segmentDef));
  vertex3dDef *vArr = NULL, *nArr = NULL;
  int nvTotal = 0, nnTotal = 0;
  int ok = edges && topoAppendPoints(&vArr, &nvTotal, mesh->vertices, nv) &&
           topoAppendPoints(&vArr, &nvTotal, verts.data(), m);
  if (ok && withNormals)
    ok = topoAppendPoints(&nArr, &nnTotal, mesh->normals, mesh->nbNormals) &&
         topoAppendPoints(&nArr, &nnTotal, normals.data(), m);
  if (!ok || !face3dInsertEdgePoints(mesh, edge, f0, parts, normalBase)) {
    coreFree(edges);
    coreFree(vArr);
    coreFree(nArr);
    return;
  }
  if (f1 != f0)
    face3dInsertEdgePoints(mesh, edge, f1, parts, normalBase);
  if (withNormals) {
    coreFree(mesh->normals);
    mesh->normals = nArr;
    mesh->nbNormals = nnTotal;
  }
  memcpy(edges, mesh->edges, (size_t)mesh->nbEdges * sizeof(segmentDef));
  memset(edges + mesh->nbEdges, 0, (size_t)m * sizeof(segmentDef));
  edges[edgeIndex].vertex1 = nv;
  for (int k = 0; k < m; k++) {
    segmentDef *e = &edges[mesh->nbEdges + k];
    e->vertex0 = nv + k;
    e->vertex1 = k + 1 < m ? nv + k + 1 : B;
    e->face0 = (int32_t)(f0 - mesh->faces);
    e->face1 = (int32_t)(f1 - mesh->faces);
  }
  memFree(mesh->edges);
  mesh->edges = edges;
  mesh->nbEdges += m;
  coreFree(mesh->vertices);
  mesh->vertices = vArr;
  mesh->nbVertices = nvTotal;
}
