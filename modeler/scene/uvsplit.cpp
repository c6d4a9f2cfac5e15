// UV seam split.  A candidate face is checked against the seam edges it has
// itself, indexed per face, rather than against every seam of the mesh: a
// seam joins the candidate with a listed face exactly when it is one of the
// candidate's seams whose other face is in the piece being built.
#include "uvsplit.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "zvmem.h"

namespace {

// Cuts a mesh into pieces inside which texture positions agree across edges. obj3dSplitUvSeams
// lists the edges, has edgeCorners find each edge's corners in its two faces and
// uvEdgeIsContinuous compare the positions there, then grows pieces over the continuous edges.
// Edges are looked up by vertex while growing and seams by face when a candidate is tested; both
// tables hold indices into the one edge vector. buildPiece copies the faces of a finished piece
// and gatherPoints shrinks its points to those used. With nothing to cut, singleCopy returns the
// whole mesh.
struct uvEdgeDef {
  // Both become -1 for an edge whose faces or vertices are out of range; such an edge enters
  // neither lookup table.
  int firstFace, secondFace;
  int firstLow, firstHigh, secondLow, secondHigh;
  int continuous;
};

// Corner positions of the edge (v0 lower, v1 higher) in a face; low = n
// when the face does not hold v0.
void edgeCorners(const face3dDef *f, int v0, int v1, int *low, int *high)
{
  int n = f->nbPoints, k = 0;
  while (k < n && f->vertexIndexes[k] != v0)
    k++;
  *low = k;
  if (k == n) {
    *high = n;
    return;
  }
  // The edge may run either way round the face. With corners 7, 4, 9, edge 4-9 gives low 1 and
  // high 2; edge 4-7 finds 9 after the 4 and so takes the corner before, high 0. Adding n keeps
  // the step back from corner 0 non-negative.
  int next = (k + 1) % n;
  *high = f->vertexIndexes[next] == v1 ? next : (k + n - 1) % n;
}

int *copyInts(const int *src, int n, int *ok)
{
  // NULL with ok untouched means there was nothing to copy; only a failed allocation clears ok.
  if (!src || n <= 0)
    return NULL;
  int *d = (int *)memAlloc((int64_t)n * sizeof(int));
  if (!d) {
    *ok = 0;
    return NULL;
  }
  memcpy(d, src, (size_t)n * sizeof(int));
  return d;
}

// The points (vertices or normals) that the listed faces use, in their old
// order, as a new array, and the faces' indices renumbered to it: the same
// as copying the whole array and moving the used points to its front.
int gatherPoints(const vertex3dDef *src, int count, obj3dDef *piece, int normals, vertex3dDef **out, int *outCount)
{
  std::vector<int> used;
  for (int i = 0; i < piece->nbFaces; i++) {
    const face3dDef *f = &piece->faces[i];
    const int *ix = normals ? f->normalIndexes : f->vertexIndexes;
    for (int k = 0; ix && k < f->nbPoints; k++)
      if (ix[k] >= 0 && ix[k] < count)
        used.push_back(ix[k]);
  }
  // Sorted and without duplicates, an index's place in used is its new number: indices 9, 4, 9, 2
  // become 2, 4, 9, so old point 9 turns into 2.
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  *outCount = 0;
  *out = NULL;
  if (used.empty())
    return 1;
  if (!(*out = (vertex3dDef *)memAlloc((int64_t)used.size() * sizeof(vertex3dDef))))
    return 0;
  for (size_t i = 0; i < used.size(); i++)
    (*out)[i] = src[used[i]];
  *outCount = (int)used.size();
  for (int i = 0; i < piece->nbFaces; i++) {
    face3dDef *f = &piece->faces[i];
    int *ix = normals ? f->normalIndexes : f->vertexIndexes;
    for (int k = 0; ix && k < f->nbPoints; k++)
      if (ix[k] >= 0 && ix[k] < count)
        ix[k] = (int)(std::lower_bound(used.begin(), used.end(), ix[k]) - used.begin());
  }
  return 1;
}

obj3dDef *buildPiece(const obj3dDef *mesh, const std::vector<int> &faces)
{
  obj3dDef *p = obj3dNew();
  int ok = p != NULL;
  if (ok)
    ok = (p->faces = face3dArrayNew((int)faces.size())) != NULL;
  for (size_t i = 0; ok && i < faces.size(); i++) {
    const face3dDef *src = &mesh->faces[faces[i]];
    face3dDef *f = &p->faces[i];
    *f = *src;
    // The struct copy above brought the mesh's own pointers along. They are cleared before nbFaces
    // counts this face, so that obj3dFree on a later failure cannot release arrays of the source
    // mesh.
    f->vertexIndexes = f->normalIndexes = NULL;
    f->tex = NULL;
    p->nbFaces = (int)i + 1;
    f->vertexIndexes = copyInts(src->vertexIndexes, src->nbPoints, &ok);
    f->normalIndexes = copyInts(src->normalIndexes, src->nbPoints, &ok);
    if (!f->vertexIndexes)
      f->nbPoints = 0;
    if (ok && face3dTextureIndex(src) >= 0 && face3dTexturePos(src)) {
      // The first textured face fills the piece's only slot with the mesh's own pyramid pointer,
      // or NULL when its index is past the mesh's slots; later textured faces use the same slot.
      if (p->nbTextures == 0) {
        ok = (p->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *))) != NULL;
        if (ok) {
          p->nbTextures = 1;
          p->textures[0] = face3dTextureIndex(src) < mesh->nbTextures ? mesh->textures[face3dTextureIndex(src)] : NULL;
        }
      }
      if (ok && face3dSetTexture(f, 0))
        memcpy(face3dTexturePos(f), face3dTexturePos(src), (size_t)src->nbPoints * sizeof(int[2]));
      else
        ok = 0;
    }
  }
  ok = ok && gatherPoints(mesh->vertices, mesh->nbVertices, p, 0, &p->vertices, &p->nbVertices);
  if (ok && mesh->nbNormals > 0 && mesh->normals)
    ok = gatherPoints(mesh->normals, mesh->nbNormals, p, 1, &p->normals, &p->nbNormals);
  if (!ok) {
    obj3dFree(p);
    return NULL;
  }
  return obj3dUpdateGeometry(p);
}

listDef *singleCopy(const obj3dDef *mesh)
{
  obj3dDef *c = obj3dCopy(mesh);
  listDef *l = NULL;
  if (!c || listAdd(&l, c) < 0) {
    obj3dFree(c);
    return NULL;
  }
  return l;
}

}  // namespace

int uvEdgeIsContinuous(const face3dDef *a, const face3dDef *b, int al, int ah, int bl, int bh)
{
  if (face3dTextureIndex(a) < 0 || face3dTextureIndex(b) < 0)
    return 1;
  if (face3dTextureIndex(a) != face3dTextureIndex(b))
    return 0;
  // edgeCorners reports a missing corner as nbPoints, which these tests catch before the positions
  // are read.
  if (!face3dTexturePos(a) || !face3dTexturePos(b) || al >= a->nbPoints || ah >= a->nbPoints || bl >= b->nbPoints ||
      bh >= b->nbPoints)
    return 0;  // corners that are not there: no agreement to rely on
  return face3dTexturePos(a)[al][0] == face3dTexturePos(b)[bl][0] && face3dTexturePos(a)[al][1] == face3dTexturePos(b)[bl][1] &&
         face3dTexturePos(a)[ah][0] == face3dTexturePos(b)[bh][0] && face3dTexturePos(a)[ah][1] == face3dTexturePos(b)[bh][1];
}

listDef *obj3dSplitUvSeams(const obj3dDef *mesh)
{
  if (!mesh)
    return NULL;
  if (mesh->nbTextures == 0 || mesh->nbFaces == 0)
    return singleCopy(mesh);

  // The edges as (v0, face0, v1, face1), built on the side when the mesh has none.
  std::vector<uvEdgeDef> edges;
  std::vector<int> ev0, ev1;
  listDef *built = NULL;
  if (mesh->nbEdges > 0 && mesh->edges) {
    for (int i = 0; i < mesh->nbEdges; i++) {
      const segmentDef *s = &mesh->edges[i];
      edges.push_back({s->face0, s->face1, 0, 0, 0, 0, 0});
      ev0.push_back(s->vertex0);
      ev1.push_back(s->vertex1);
    }
  } else {
    built = segmentListBuild(mesh->faces, mesh->nbFaces, NULL);
    for (listDef *l = built; l; l = l->next) {
      const segmentDef *s = (const segmentDef *)l->item;
      edges.push_back({s->face0, s->face1, 0, 0, 0, 0, 0});
      ev0.push_back(s->vertex0);
      ev1.push_back(s->vertex1);
    }
    listFreeWith(&built, listFreeItem);
  }

  int nf = mesh->nbFaces, nv = mesh->nbVertices, seams = 0;
  std::vector<std::vector<int>> byVertex(nv > 0 ? nv : 0), seamsOf(nf);
  for (size_t i = 0; i < edges.size(); i++) {
    uvEdgeDef &e = edges[i];
    if (e.firstFace < 0 || e.firstFace >= nf || e.secondFace < 0 || e.secondFace >= nf || ev0[i] < 0 ||
        ev0[i] >= nv || ev1[i] < 0 || ev1[i] >= nv) {
      e.continuous = 0;
      e.firstFace = e.secondFace = -1;
      continue;  // an edge naming nothing joins nothing
    }
    byVertex[ev0[i]].push_back((int)i);
    byVertex[ev1[i]].push_back((int)i);
    const face3dDef *a = &mesh->faces[e.firstFace], *b = &mesh->faces[e.secondFace];
    edgeCorners(a, ev0[i], ev1[i], &e.firstLow, &e.firstHigh);
    edgeCorners(b, ev0[i], ev1[i], &e.secondLow, &e.secondHigh);
    e.continuous = uvEdgeIsContinuous(a, b, e.firstLow, e.firstHigh, e.secondLow, e.secondHigh);
    if (!e.continuous) {
      seams++;
      seamsOf[e.firstFace].push_back((int)i);
      if (e.secondFace != e.firstFace)
        seamsOf[e.secondFace].push_back((int)i);
    }
  }
  if (seams == 0)
    return singleCopy(mesh);

  // mark is 0 for a free face, 1 for one queued in the current piece and 2 once its edges were
  // followed; pieceOf stays -1 until a piece takes the face.
  std::vector<int> mark(nf, 0), pieceOf(nf, -1);
  listDef *pieces = NULL;
  int ok = 1;
  for (int start = 0, piece = 0; ok && start < nf; start++) {
    if (mark[start] != 0)
      continue;
    // The list is both the queue and the finished piece; it grows while it is walked, hence the
    // loop by position.
    std::vector<int> list = {start};
    mark[start] = 1;
    pieceOf[start] = piece;
    for (size_t at = 0; at < list.size(); at++) {
      int F = list[at];
      if (mark[F] == 2)
        continue;
      const face3dDef *f = &mesh->faces[F];
      for (int k = 0; k < f->nbPoints; k++) {
        int v = f->vertexIndexes[k];
        if (v < 0 || v >= nv)
          continue;
        for (int ei : byVertex[v]) {
          const uvEdgeDef &e = edges[ei];
          if ((e.firstFace != F && e.secondFace != F) || !e.continuous)
            continue;
          int G = F == e.secondFace ? e.firstFace : e.secondFace;
          if (mark[G] != 0)
            continue;
          // A continuous edge is not enough: G must not share a seam with a face already in this
          // piece. If edges 0-1 and 1-2 are continuous and 0-2 is a seam, face 0 takes 1, but 2 is
          // refused from 1 and starts the next piece. A refused face keeps mark 0 for that reason.
          int accepts = 1;
          for (int si : seamsOf[G]) {
            int other = edges[si].firstFace == G ? edges[si].secondFace : edges[si].firstFace;
            if (pieceOf[other] == piece)
              accepts = 0;
          }
          if (accepts) {
            list.push_back(G);
            mark[G] = 1;
            pieceOf[G] = piece;
          }
        }
      }
      mark[F] = 2;
    }
    obj3dDef *p = buildPiece(mesh, list);
    if (!p || listAdd(&pieces, p) < 0) {
      obj3dFree(p);
      ok = 0;
    }
    piece++;
  }
  if (!ok) {
    // Pieces finished before the failure are released with the list, so the caller gets all or
    // nothing.
    listFreeWith(&pieces, [](void *m) { obj3dFree((obj3dDef *)m); });
    return NULL;
  }
  return pieces;
}
