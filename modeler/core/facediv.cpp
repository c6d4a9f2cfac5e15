// Face subdivision and inset.
#include "facediv.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "coreint.h"
#include "dblint.h"
#include "facerepl.h"
#include "topoint.h"
#include "vertops.h"

namespace {

// The centre values of a face: position, normal (mean, when the face has
// normal indices) and texture pair (integer mean, while textured).  The face
// loses a texture index that has no positions.
struct centreDef {
  point3dDef pos;
  point3dDef normal;
  int pair[2];
  bool hasNormal;
};

void faceCentre(const obj3dDef *mesh, face3dDef *f, centreDef *c)
{
  topoClearBadTexture(f);
  memset(c, 0, sizeof *c);
  int n = f->nbPoints;
  int64_t sum[2] = {0, 0};
  c->hasNormal = f->normalIndexes != NULL;
  for (int k = 0; k < n; k++) {
    vec3dAdd(&c->pos, &c->pos, &mesh->vertices[f->vertexIndexes[k]]);
    if (c->hasNormal)
      vec3dAdd(&c->normal, &c->normal, &mesh->normals[f->normalIndexes[k]]);
    if (topoTextured(f)) {
      sum[0] += f->texturePos[k][0];
      sum[1] += f->texturePos[k][1];
    }
  }
  if (n > 0) {
    vec3dDivInt(&c->pos, n);
    if (c->hasNormal)
      vec3dDivInt(&c->normal, n);
    c->pair[0] = (int)(sum[0] / n);
    c->pair[1] = (int)(sum[1] / n);
  }
}

bool faceIn(const obj3dDef *mesh, int index)
{
  return mesh && index >= 0 && index < mesh->nbFaces && mesh->faces[index].nbPoints >= 3;
}

// Corner k of dst is a new point: vertex, normal index, texture pair.
void newCorner(face3dDef *dst, int k, int vertex, int normal, const int pair[2])
{
  dst->vertexIndexes[k] = vertex;
  if (dst->normalIndexes)
    dst->normalIndexes[k] = normal;
  if (dst->textureIndex >= 0 && dst->texturePos) {
    dst->texturePos[k][0] = pair[0];
    dst->texturePos[k][1] = pair[1];
  }
}

void releaseAll(std::vector<face3dDef> &faces)
{
  for (face3dDef &f : faces)
    face3dRelease(&f);
}

}  // namespace

void obj3dFaceSplitMiddle(obj3dDef *mesh, int index)
{
  if (!faceIn(mesh, index))
    return;
  face3dDef *f = &mesh->faces[index];
  centreDef c;
  faceCentre(mesh, f, &c);
  int n = f->nbPoints, nv = mesh->nbVertices, nn = mesh->nbNormals;
  std::vector<face3dDef> tris((size_t)n);
  for (int i = 0; i < n; i++) {
    if (!dblFaceShaped(&tris[i], f, 3)) {
      tris.resize((size_t)i);
      releaseAll(tris);
      return;
    }
    newCorner(&tris[i], 0, nv, nn, c.pair);
    dblCopyCorner(&tris[i], 1, f, i);
    dblCopyCorner(&tris[i], 2, f, (i + 1) % n);
  }
  obj3dReplaceFace(mesh, index, tris.data(), n, &c.pos, 1, c.hasNormal ? &c.normal : NULL, c.hasNormal ? 1 : 0);
}

listDef *obj3dFacesDivide(obj3dDef *mesh, listDef *faces)
{
  if (!mesh || !faces)
    return NULL;
  if (mesh->nbEdges == 0 && mesh->nbFaces > 0)
    topoRebuildEdges(mesh);

  // 1. and 2. Every side of a listed face gets its midpoint, in the order of
  // a pair list built by pushing at the front.
  std::vector<uint8_t> listed((size_t)mesh->nbFaces, 0);
  for (listDef *l = faces; l; l = l->next) {
    intptr_t f = (intptr_t)l->item;
    if (f >= 0 && f < mesh->nbFaces)
      listed[f] = 1;
  }
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < mesh->nbEdges; i++) {
    const segmentDef *e = &mesh->edges[i];
    int f0 = dblFaceIndex(mesh, e->face0), f1 = dblFaceIndex(mesh, e->face1);
    if ((f0 >= 0 && listed[f0]) || (f1 >= 0 && listed[f1]))
      pairs.emplace_back(e->vertex0, e->vertex1);
  }
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
    obj3dInsertVertexOnEdge(mesh, it->first, it->second, 0.5f);

  // 3. Each listed face: corners at even positions, midpoints between.
  std::vector<int> result;
  for (listDef *l = faces; l; l = l->next) {
    int f = (int)(intptr_t)l->item;
    if (f < 0 || f >= mesh->nbFaces || std::find(result.begin(), result.end(), f) != result.end())
      continue;
    face3dDef *face = &mesh->faces[f];
    int n = face->nbPoints, m = n / 2;
    if (n < 6 || n % 2)
      continue;
    for (int &r : result)
      if (r > f)
        r += m - 1;
    for (listDef *rest = l->next; rest; rest = rest->next)
      if ((intptr_t)rest->item > f)
        rest->item = (void *)((intptr_t)rest->item + m - 1);

    centreDef c;
    memset(&c, 0, sizeof c);
    c.hasNormal = face->normalIndexes != NULL;
    for (int k = 0; k < n; k++) {
      vec3dAdd(&c.pos, &c.pos, &mesh->vertices[face->vertexIndexes[k]]);
      if (c.hasNormal)
        vec3dAdd(&c.normal, &c.normal, &mesh->normals[face->normalIndexes[k]]);
    }
    vec3dDivInt(&c.pos, n);
    vec3dNormalize(&c.normal);

    std::vector<face3dDef> quads((size_t)m);
    bool ok = true;
    for (int i = 0; i < m && ok; i++) {
      face3dDef *q = &quads[i];
      ok = dblFaceShaped(q, NULL, 4);
      if (ok && c.hasNormal) {
        q->normalIndexes = (int *)memAlloc(4 * sizeof(int));
        ok = q->normalIndexes != NULL;
      }
      if (!ok)
        break;
      int e = 2 * i, at[3] = {(e + n - 1) % n, e, e + 1};
      for (int k = 0; k < 3; k++) {
        q->vertexIndexes[k] = face->vertexIndexes[at[k]];
        if (c.hasNormal)
          q->normalIndexes[k] = face->normalIndexes[at[k]];
      }
      q->vertexIndexes[3] = mesh->nbVertices;
      if (c.hasNormal)
        q->normalIndexes[3] = mesh->nbNormals;
    }
    if (!ok) {
      releaseAll(quads);
      break;
    }
    obj3dReplaceFace(mesh, f, quads.data(), m, &c.pos, 1, c.hasNormal ? &c.normal : NULL, c.hasNormal ? 1 : 0);
    for (int i = 0; i < m; i++)
      result.push_back(f + i);
  }
  listDef *out = NULL;
  for (int r : result)
    listAdd(&out, (void *)(intptr_t)r);
  return out;
}

doubleEdgesDef *obj3dFaceInsertSmall(obj3dDef *mesh, int index, float percent)
{
  if (!faceIn(mesh, index))
    return NULL;
  face3dDef *face = &mesh->faces[index];
  centreDef c;
  faceCentre(mesh, face, &c);
  int n = face->nbPoints, nv = mesh->nbVertices, nn = mesh->nbNormals;
  doubleEdgesDef *rec = doubleEdgesNew(mesh, n);
  if (!rec)
    return NULL;
  float f = (100.0f - percent) / 100.0f;
  rec->distance = f;

  std::vector<point3dDef> inner((size_t)n), innerNormals(c.hasNormal ? (size_t)n : 0);
  std::vector<int> innerPairs(2 * (size_t)n, 0);
  for (int i = 0; i < n; i++) {
    const point3dDef *v = &mesh->vertices[face->vertexIndexes[i]];
    doubleEdgesEntryDef *en = &rec->entries[i];
    en->index = nv + i;
    en->base = *v;
    vec3dSub(&en->direction, &c.pos, v);
    inner[i] = *v;
    if (f != 0.0f) {
      inner[i].x += f * en->direction.x;
      inner[i].y += f * en->direction.y;
      inner[i].z += f * en->direction.z;
    } else {
      vec3dAdd(&inner[i], &inner[i], &face->norm);
    }
    if (c.hasNormal) {
      const point3dDef *m = &mesh->normals[face->normalIndexes[i]];
      innerNormals[i] = *m;
      innerNormals[i].x = m->x + f * (c.normal.x - m->x);
      innerNormals[i].y = m->y + f * (c.normal.y - m->y);
      innerNormals[i].z = m->z + f * (c.normal.z - m->z);
    }
    for (int a = 0; topoTextured(face) && a < 2; a++) {
      int p = face->texturePos[i][a];
      innerPairs[2 * i + a] = f != 0.0f ? p + (int)(f * (float)(c.pair[a] - p)) : p;
    }
  }

  std::vector<face3dDef> faces((size_t)n + 1);
  for (int r = 0; r <= n; r++) {
    if (!dblFaceShaped(&faces[r], face, r == 0 ? n : 4)) {
      faces.resize((size_t)r);
      releaseAll(faces);
      doubleEdgesFree(rec);
      return NULL;
    }
  }
  for (int i = 0; i < n; i++)
    newCorner(&faces[0], i, nv + i, nn + i, &innerPairs[2 * i]);
  for (int r = 1; r <= n; r++) {
    int h = r % n;
    face3dDef *q = &faces[r];
    dblCopyCorner(q, 0, face, r - 1);
    dblCopyCorner(q, 1, face, h);
    newCorner(q, 2, nv + h, nn + h, &innerPairs[2 * h]);
    newCorner(q, 3, nv + r - 1, nn + r - 1, &innerPairs[2 * (r - 1)]);
  }
  obj3dReplaceFace(mesh, index, faces.data(), n + 1, inner.data(), n, c.hasNormal ? innerNormals.data() : NULL,
                   c.hasNormal ? n : 0);
  return rec;
}

void obj3dFaceInsertSmallOnce(obj3dDef *mesh, int index, float percent)
{
  doubleEdgesFree(obj3dFaceInsertSmall(mesh, index, percent));
}

void obj3dEdgeToFace(obj3dDef *mesh, int edge, int side)
{
  if (!mesh || !mesh->edges || edge < 0 || edge >= mesh->nbEdges)
    return;
  const segmentDef *e = &mesh->edges[edge];
  int index = dblFaceIndex(mesh, side == 1 ? e->face0 : e->face1);
  if (!faceIn(mesh, index))
    return;
  face3dDef *face = &mesh->faces[index];
  int n = face->nbPoints;
  int p = topoCornerOf(face, e->vertex0);
  if (p < 0)
    return;
  int q = (p + 1) % n;
  if (face->vertexIndexes[q] != e->vertex1) {
    p = (p + n - 1) % n;
    q = (p + 1) % n;
  }
  // The face must run along the edge at p, q.
  int a = face->vertexIndexes[p], b = face->vertexIndexes[q];
  if (!((a == e->vertex0 && b == e->vertex1) || (a == e->vertex1 && b == e->vertex0)))
    return;
  centreDef c;
  faceCentre(mesh, face, &c);
  int nv = mesh->nbVertices, nn = mesh->nbNormals;
  face3dDef two[2];
  if (!dblFaceShaped(&two[0], face, n + 1))
    return;
  if (!dblFaceShaped(&two[1], face, 3)) {
    face3dRelease(&two[0]);
    return;
  }
  // F with the centre between p and q.
  for (int k = 0, j = 0; k <= n; k++) {
    if (k == p + 1)
      newCorner(&two[0], k, nv, nn, c.pair);
    else
      dblCopyCorner(&two[0], k, face, j++);
  }
  newCorner(&two[1], 0, nv, nn, c.pair);
  dblCopyCorner(&two[1], 1, face, p);
  dblCopyCorner(&two[1], 2, face, q);
  obj3dReplaceFace(mesh, index, two, 2, &c.pos, 1, c.hasNormal ? &c.normal : NULL, c.hasNormal ? 1 : 0);
}
