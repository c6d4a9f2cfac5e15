// Shapes to flat faces and slabs: loops, hole bridging, caps and walls.
#include "shapeface.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "geomint.h"

poly2dSetDef *shape2dToPolygons(const shape2dDef *shape, int steps)
{
  if (!shape || shape->count <= 0)
    return NULL;
  poly2dSetDef *set = (poly2dSetDef *)memCalloc(1, sizeof(poly2dSetDef));
  if (!set)
    return NULL;
  set->polygons = (poly2dDef *)memCalloc(shape->count, sizeof(poly2dDef));
  if (!set->polygons) {
    memFree(set);
    return NULL;
  }
  set->count = shape->count;
  for (int i = 0; i < shape->count; i++) {
    poly2dDef *p = curve2dToPoly2d(shape->curves[i], steps);
    if (p) {
      set->polygons[i] = *p;
      memFree(p);
    }
  }
  return set;
}

poly2dDef *faceLoopToPoly2d(const faceLoopDef *loop)
{
  poly2dDef *p = poly2dNew(loop->count);
  for (int i = 0; p && i < loop->count; i++)
    p->points[i] = loop->points[loop->indices[i]];
  return p;
}

// A one-face record over the given vertex indices with the normal (0, 0, nz).
static face3dDef *newFace(const std::vector<int> &idx, float nz)
{
  face3dDef *f = face3dArrayNew(1);
  if (!f)
    return NULL;
  f->vertexIndexes = (int *)memAlloc((int64_t)idx.size() * (int64_t)sizeof(int));
  if (!f->vertexIndexes) {
    memFree(f);
    return NULL;
  }
  memcpy(f->vertexIndexes, idx.data(), idx.size() * sizeof(int));
  f->nbPoints = (int)idx.size();
  f->norm.x = f->norm.y = 0.0f;
  f->norm.z = nz;
  return f;
}

static void freeFaceItem(void *item)
{
  face3dDef *f = (face3dDef *)item;
  face3dRelease(f);
  memFree(f);
}

static void addFace(listDef **faces, const std::vector<int> &idx)
{
  face3dDef *f = newFace(idx, -1.0f);
  if (f)
    listAdd(faces, f);
}

// 1 when the open segment a-b crosses an edge of the loop or passes through
// one of its points (its own end points excepted).
static int blocks(const faceLoopDef *loop, const poly2dPointDef &a, const poly2dPointDef &b)
{
  const float p1[2] = {a.x, a.y}, p2[2] = {b.x, b.y};
  poly2dDef *poly = faceLoopToPoly2d(loop);
  int hit = poly2dSegmentCrosses(p1, p2, poly);
  // A bridge through another loop's corner would lay the bridge face over
  // that loop: a touch blocks it like a crossing.
  for (int i = 0; !hit && poly && i < poly->count; i++) {
    const float q[2] = {poly->points[i].x, poly->points[i].y};
    hit = point2dOnSegment(q, p1, p2);
  }
  poly2dFree(poly);
  return hit;
}

// 1 when a-b is blocked by the outer loop (when asked) or any hole of the
// list but `self`.
static int bridgeBlocked(const faceLoopDef *outer, int withOuter, listDef *holes, const faceLoopDef *self,
                         const poly2dPointDef &a, const poly2dPointDef &b)
{
  if (withOuter && blocks(outer, a, b))
    return 1;
  for (listDef *n = holes; n; n = n->next)
    if (n->item != self && blocks((const faceLoopDef *)n->item, a, b))
      return 1;
  return 0;
}

// Replaces the outer loop's indices by `idx`.
static void setIndices(faceLoopDef *loop, const std::vector<int> &idx)
{
  int *grown = (int *)memAlloc((int64_t)idx.size() * (int64_t)sizeof(int));
  if (!grown)
    return;
  memcpy(grown, idx.data(), idx.size() * sizeof(int));
  geomFree(loop->indices);
  loop->indices = grown;
  loop->count = (int)idx.size();
}

void faceLoopBridgeHoles(faceLoopDef *outer, listDef **holes, listDef **faces)
{
  for (;;) {
    int n = outer->count;
    if (!*holes) {
      // A curve left with one or two points (the others removed) encloses
      // nothing: a face of fewer than three corners would be no polygon.
      if (n < 3)
        return;
      std::vector<int> rev(outer->indices, outer->indices + n);
      for (int i = 0, j = n - 1; i < j; i++, j--)
        std::swap(rev[i], rev[j]);
      addFace(faces, rev);
      return;
    }
    int joined = 0;
    for (listDef *node = *holes; node; node = node->next) {
      faceLoopDef *h = (faceLoopDef *)node->item;
      int m = h->count;
      if (m <= 0 || n <= 0)
        continue;
      int bi = 0, bj = 0;
      float best = 0.0f;
      for (int i = 0; i < n; i++)
        for (int j = 0; j < m; j++) {
          const poly2dPointDef &o = outer->points[outer->indices[i]], &p = h->points[h->indices[j]];
          float d = (o.x - p.x) * (o.x - p.x) + (o.y - p.y) * (o.y - p.y);
          if ((i == 0 && j == 0) || d < best) {
            best = d;
            bi = i;
            bj = j;
          }
        }
      auto O = [&](int i) { return outer->indices[((i % n) + n) % n]; };
      auto H = [&](int j) { return h->indices[((j % m) + m) % m]; };
      auto P = [&](int idx) -> const poly2dPointDef & { return outer->points[idx]; };
      if (bridgeBlocked(outer, 1, *holes, h, P(O(bi)), P(H(bj))))
        continue;
      std::vector<int> idx;
      if (!bridgeBlocked(outer, 1, *holes, h, P(O(bi + 1)), P(H(bj - 1)))) {
        addFace(faces, {O(bi), H(bj), H(bj - 1), O(bi + 1)});
        idx.assign(outer->indices, outer->indices + bi + 1);
        for (int k = 0; k < m; k++)
          idx.push_back(H(bj + k));
        idx.insert(idx.end(), outer->indices + bi + 1, outer->indices + n);
      } else if (!bridgeBlocked(outer, 0, *holes, h, P(O(bi - 1)), P(H(bj + 1)))) {
        addFace(faces, {O(bi - 1), H(bj + 1), H(bj), O(bi)});
        // O[0..i-1], the hole from H[j+1], O[i..n-1]; for i = 0 the outer
        // part before the hole is empty and O[n-1] closes the loop.
        idx.assign(outer->indices, outer->indices + bi);
        for (int k = 0; k < m; k++)
          idx.push_back(H(bj + 1 + k));
        idx.insert(idx.end(), outer->indices + bi, outer->indices + n);
      } else {
        continue;
      }
      setIndices(outer, idx);
      listRemove(holes, h);  // frees node: leave the walk at once
      joined = 1;
      break;
    }
    if (!joined)
      return;
  }
}

// The flattened shape as loops over one shared point array.
struct loopsDef {
  poly2dSetDef *set;
  std::vector<poly2dPointDef> points;
  std::vector<faceLoopDef> loops;
  listDef *faces;  // face3dDef records, newest first
};

static int buildLoops(const shape2dDef *shape, int steps, loopsDef *l)
{
  l->set = shape2dToPolygons(shape, steps);
  l->faces = NULL;
  if (!l->set)
    return 0;
  for (int i = 0; i < l->set->count; i++)
    for (int k = 0; k < l->set->polygons[i].count; k++)
      l->points.push_back(l->set->polygons[i].points[k]);
  int base = 0;
  for (int i = 0; i < l->set->count; i++) {
    const poly2dDef *p = &l->set->polygons[i];
    faceLoopDef loop = {l->points.data(), p->count, NULL, 1};
    if (p->count > 0) {
      loop.indices = (int *)memAlloc((int64_t)p->count * (int64_t)sizeof(int));
      if (!loop.indices)
        loop.count = 0;
      for (int k = 0; k < loop.count; k++)
        loop.indices[k] = base + k;
    }
    vec3dDef n;
    poly2dNormal(p, &n);
    loop.orientation = n.z >= 0.0f ? 1 : -1;
    l->loops.push_back(loop);
    base += p->count;
  }
  for (size_t i = 0; i < l->loops.size(); i++) {
    faceLoopDef *outer = &l->loops[i];
    if (outer->orientation != 1)
      continue;
    poly2dDef *poly = faceLoopToPoly2d(outer);
    listDef *holes = NULL;
    for (size_t k = 0; k < l->loops.size(); k++) {
      const faceLoopDef *h = &l->loops[k];
      if (k == i || h->orientation != -1 || h->count <= 0)
        continue;
      const float first[2] = {h->points[h->indices[0]].x, h->points[h->indices[0]].y};
      if (poly2dContainsPoint(first, poly))
        listAppend(&holes, (void *)h);
    }
    poly2dFree(poly);
    faceLoopBridgeHoles(outer, &holes, &l->faces);
    listFree(&holes);
  }
  return 1;
}

static void freeLoops(loopsDef *l)
{
  for (faceLoopDef &loop : l->loops)
    geomFree(loop.indices);
  listFreeWith(&l->faces, freeFaceItem);
  poly2dSetFree(l->set);
}

// A mesh of nv zeroed vertices and nf default faces.
static obj3dDef *newMesh(int nv, int nf)
{
  obj3dDef *m = obj3dNew();
  if (!m)
    return NULL;
  m->vertices = nv > 0 ? (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef)) : NULL;
  m->faces = face3dArrayNew(nf);
  if ((nv > 0 && !m->vertices) || !m->faces) {
    obj3dFree(m);
    return NULL;
  }
  m->nbVertices = nv;
  m->nbFaces = nf;
  return m;
}

// Moves a list face's index array into the mesh face, reversed and offset
// when asked; the normal is (0, 0, nz).
static void takeFace(face3dDef *dst, face3dDef *src, int reverse, int offset, float nz)
{
  int n = src->nbPoints;
  dst->nbPoints = n;
  dst->vertexIndexes = (int *)memAlloc((int64_t)n * (int64_t)sizeof(int));
  for (int k = 0; dst->vertexIndexes && k < n; k++)
    dst->vertexIndexes[k] = (reverse ? src->vertexIndexes[n - 1 - k] : src->vertexIndexes[k]) + offset;
  if (!dst->vertexIndexes)
    dst->nbPoints = 0;
  dst->norm.x = dst->norm.y = 0.0f;
  dst->norm.z = nz;
}

obj3dDef *shape2dToObj3d(const shape2dDef *shape, int steps, float)
{
  loopsDef l;
  if (!buildLoops(shape, steps, &l)) {
    freeLoops(&l);
    return NULL;
  }
  int nf = listCount(l.faces), nv = (int)l.points.size();
  obj3dDef *m = nf > 0 ? newMesh(nv, nf) : NULL;
  if (m) {
    for (int i = 0; i < nv; i++) {
      m->vertices[i].x = l.points[i].x;
      m->vertices[i].y = l.points[i].y;
    }
    int k = 0;
    for (listDef *n = l.faces; n; n = n->next)
      takeFace(&m->faces[k++], (face3dDef *)n->item, 0, 0, -1.0f);
    obj3dUpdateGeometry(m);
  }
  freeLoops(&l);
  return m;
}

obj3dDef *shape2dToSlab(const shape2dDef *shape, int steps, float thickness)
{
  loopsDef l;
  if (!buildLoops(shape, steps, &l)) {
    freeLoops(&l);
    return NULL;
  }
  int F = listCount(l.faces), N = (int)l.points.size();
  int nf = N + 2 * F;
  obj3dDef *m = nf > 0 ? newMesh(2 * N, nf) : NULL;
  if (m) {
    float h = fabsf(thickness / 2.0f);
    for (int i = 0; i < N; i++) {
      m->vertices[i].x = m->vertices[N + i].x = l.points[i].x;
      m->vertices[i].y = m->vertices[N + i].y = l.points[i].y;
      m->vertices[i].z = -h;
      m->vertices[N + i].z = h;
    }
    int k = 0;
    for (listDef *n = l.faces; n; n = n->next)
      takeFace(&m->faces[k++], (face3dDef *)n->item, 0, 0, -1.0f);
    for (listDef *n = l.faces; n; n = n->next)
      takeFace(&m->faces[k++], (face3dDef *)n->item, 1, N, 1.0f);
    // Walls follow the polygons as flattened (the loops have grown by
    // their bridged holes).
    int base = 0;
    for (int i = 0; i < l.set->count; i++) {
      int n = l.set->polygons[i].count;
      for (int p = 0; p < n; p++) {
        face3dDef *f = &m->faces[k++];
        int a = base + (p + 1) % n, b = base + p;
        f->vertexIndexes = (int *)memAlloc(4 * sizeof(int));
        if (!f->vertexIndexes)
          continue;
        const int q[4] = {a, a + N, b + N, b};
        memcpy(f->vertexIndexes, q, sizeof q);
        f->nbPoints = 4;
        face3dComputePlane(m, f);
      }
      base += n;
    }
    obj3dUpdateGeometry(m);
  }
  freeLoops(&l);
  return m;
}
