// Face objects from shapes and the merge of two meshes.
#include "shapegen.h"

#include <string.h>

#include "geomint.h"
#include "shapeface.h"

// Planes, bounding sphere and a fresh edge list; NULL (mesh freed) when the
// edges cannot be built.
static obj3dDef *withEdges(obj3dDef *m)
{
  m->nbEdges = 0;
  m->edges = NULL;
  m->nbBoundSpheres = 0;
  obj3dUpdateGeometry(m);
  if (!obj3dBuildEdges(m, NULL)) {
    obj3dFree(m);
    return NULL;
  }
  return m;
}

obj3dDef *obj3dNewFace(const shape2dDef *shape, int steps)
{
  obj3dDef *m = shape2dToObj3d(shape, steps, 0.0f);
  return m ? withEdges(m) : NULL;
}

obj3dDef *obj3dNewFace2Sided(const shape2dDef *shape, int steps)
{
  obj3dDef *m = shape2dToObj3d(shape, steps, 0.0f);
  if (!m)
    return NULL;
  int n = m->nbFaces;
  face3dDef *faces = face3dArrayNew(2 * n);
  if (!faces) {
    obj3dFree(m);
    return NULL;
  }
  memcpy(faces, m->faces, (size_t)n * sizeof(face3dDef));
  int ok = 1;
  for (int i = 0; i < n; i++) {
    face3dDef *back = &faces[n + i];
    *back = faces[i];
    back->vertexIndexes = (int *)memAlloc((int64_t)back->nbPoints * (int64_t)sizeof(int));
    if (!back->vertexIndexes) {
      back->nbPoints = 0;
      ok = 0;
      continue;
    }
    for (int k = 0; k < back->nbPoints; k++)
      back->vertexIndexes[k] = faces[i].vertexIndexes[back->nbPoints - 1 - k];
  }
  memFree(m->faces);
  m->faces = faces;
  m->nbFaces = 2 * n;
  if (!ok) {
    obj3dFree(m);
    return NULL;
  }
  return withEdges(m);
}

obj3dDef *obj3dMerge(obj3dDef *a, const obj3dDef *b)
{
  if (!a || !b)
    return NULL;
  const int na = a->nbVertices, nn = a->nbNormals, nf = a->nbFaces, nt = a->nbTextures;
  const int withNormals = a->nbNormals > 0 || b->nbNormals > 0;
  const int withEdges = a->nbEdges > 0 && b->nbEdges > 0;
  int64_t v = (int64_t)na + b->nbVertices, f = (int64_t)nf + b->nbFaces, t = (int64_t)nt + b->nbTextures;
  int64_t no = withNormals ? (int64_t)nn + b->nbNormals : 0, e = withEdges ? (int64_t)a->nbEdges + b->nbEdges : 0;
  if (v > INT32_MAX / (int)sizeof(point3dDef) || f > INT32_MAX / (int)sizeof(face3dDef) || no > INT32_MAX / 40)
    return NULL;
  point3dDef *verts = v ? (point3dDef *)memAlloc(v * (int64_t)sizeof(point3dDef)) : NULL;
  point3dDef *norms = no ? (point3dDef *)memAlloc(no * (int64_t)sizeof(point3dDef)) : NULL;
  face3dDef *faces = f ? face3dArrayNew((int)f) : NULL;
  midmapDef **texs = t ? (midmapDef **)memAlloc(t * (int64_t)sizeof(midmapDef *)) : NULL;
  segmentDef *edges = e ? (segmentDef *)memAlloc(e * (int64_t)sizeof(segmentDef)) : NULL;
  if ((v && !verts) || (no && !norms) || (f && !faces) || (t && !texs) || (e && !edges)) {
    geomFree(verts);
    geomFree(norms);
    geomFree(faces);
    geomFree(texs);
    geomFree(edges);
    return NULL;
  }
  if (na)
    memcpy(verts, a->vertices, (size_t)na * sizeof(point3dDef));
  if (b->nbVertices)
    memcpy(verts + na, b->vertices, (size_t)b->nbVertices * sizeof(point3dDef));
  if (no) {
    if (nn)
      memcpy(norms, a->normals, (size_t)nn * sizeof(point3dDef));
    if (b->nbNormals)
      memcpy(norms + nn, b->normals, (size_t)b->nbNormals * sizeof(point3dDef));
  }
  if (nt)
    memcpy(texs, a->textures, (size_t)nt * sizeof(midmapDef *));
  if (b->nbTextures)
    memcpy(texs + nt, b->textures, (size_t)b->nbTextures * sizeof(midmapDef *));
  if (nf)
    memcpy(faces, a->faces, (size_t)nf * sizeof(face3dDef));
  for (int i = 0; i < b->nbFaces; i++) {
    const face3dDef *s = &b->faces[i];
    face3dDef *d = &faces[nf + i];
    *d = *s;
    int np = s->nbPoints;
    d->vertexIndexes = (int *)memAlloc((int64_t)np * (int64_t)sizeof(int));
    if (!d->vertexIndexes)
      d->nbPoints = 0;
    for (int k = 0; d->vertexIndexes && k < np; k++)
      d->vertexIndexes[k] = s->vertexIndexes[k] + na;
    d->normalIndexes = NULL;
    if (s->normalIndexes) {
      d->normalIndexes = (int *)memAlloc((int64_t)np * (int64_t)sizeof(int));
      for (int k = 0; d->normalIndexes && k < np; k++)
        d->normalIndexes[k] = s->normalIndexes[k] + nn;
    }
    d->texturePos = NULL;
    if (s->textureIndex >= 0) {
      d->textureIndex = s->textureIndex + nt;
      if (s->texturePos) {
        d->texturePos = (int(*)[2])memAlloc((int64_t)np * (int64_t)sizeof *s->texturePos);
        if (d->texturePos)
          memcpy(d->texturePos, s->texturePos, (size_t)np * sizeof *s->texturePos);
      }
    }
  }
  for (int64_t i = 0; i < e; i++) {
    int fromA = i < a->nbEdges;
    const segmentDef *s = fromA ? &a->edges[i] : &b->edges[i - a->nbEdges];
    const face3dDef *base = fromA ? a->faces : b->faces;
    int shift = fromA ? 0 : nf, vshift = fromA ? 0 : na;
    segmentDef *d = &edges[i];
    *d = *s;
    d->vertex0 = s->vertex0 + vshift;
    d->vertex1 = s->vertex1 + vshift;
    d->face0 = faces + shift + (s->face0 - base);
    d->face1 = faces + shift + (s->face1 - base);
  }
  geomFree(a->vertices);
  geomFree(a->normals);
  geomFree(a->faces);  // the records moved; their arrays stay in use
  geomFree(a->textures);
  geomFree(a->edges);
  a->vertices = verts;
  a->normals = norms;
  a->faces = faces;
  a->textures = texs;
  a->edges = edges;
  a->nbVertices = (int)v;
  a->nbNormals = (int)no;
  a->nbFaces = (int)f;
  a->nbTextures = (int)t;
  a->nbEdges = (int)e;
  return obj3dComputeBoundSphere(a);
}
