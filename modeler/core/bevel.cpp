// Vertex and edge bevels.
#include "bevel.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "coreint.h"
#include "dblint.h"
#include "facerepl.h"
#include "topoint.h"

int faceIndexCompare(void *x, void *y)
{
  intptr_t a = (intptr_t)x, b = (intptr_t)y;
  return a > b ? 1 : a < b ? -1 : 0;
}

void obj3dDropVertex(obj3dDef *mesh, int v)
{
  if (!mesh || v < 0 || v >= mesh->nbVertices)
    return;
  std::vector<uint8_t> keep((size_t)mesh->nbVertices, 1);
  keep[v] = 0;
  topoRemoveVertices(mesh, keep.data());
}

static std::vector<int> listItems(listDef *l)
{
  std::vector<int> out;
  for (; l; l = l->next)
    out.push_back((int)(intptr_t)l->item);
  return out;
}


// The common end of both bevels: the new points join the vertex array, each
// face of order (indices that only the last replacement shifts) gives way
// to its made face, the last one to the last two made faces, and the
// removed vertices' entries follow the renumbering.  NULL (the mesh
// unchanged, everything freed) when memory runs out.
static doubleEdgesDef *bevelApply(obj3dDef *mesh, doubleEdgesDef *rec, std::vector<face3dDef> &made,
                                  const std::vector<int> &order, std::vector<vertex3dDef> &points)
{
  if (!topoAppendPoints(&mesh->vertices, &mesh->nbVertices, points.data(), (int)points.size())) {
    dblReleaseAll(made);
    doubleEdgesFree(rec);
    return NULL;
  }
  for (size_t i = 0; i < order.size(); i++) {
    bool last = i + 1 == order.size();
    obj3dReplaceFace(mesh, order[i], &made[i], last ? 2 : 1, NULL, 0, NULL, 0);
  }
  return rec;
}

// The new face after the faces made so far: the record of face attr with k
// corners, ring entry k - 1 - c at corner c (corner(face, c, entry) writes
// it); then a record of k entries.  NULL when ok is false or memory runs
// out, the made faces then released.
template <typename C>
static doubleEdgesDef *bevelCap(obj3dDef *mesh, std::vector<face3dDef> &made, bool ok, int attr, int k, C corner)
{
  face3dDef cap;
  if (ok && dblFaceShaped(&cap, &mesh->faces[attr], k)) {
    for (int c = 0; c < k; c++)
      corner(&cap, c, k - 1 - c);
    made.push_back(cap);
  } else {
    ok = false;
  }
  doubleEdgesDef *rec = ok ? doubleEdgesNew(mesh, k) : NULL;
  if (!rec)
    dblReleaseAll(made);
  return rec;
}

// Drops vertex v and moves the entries above it down with the vertices.
static void bevelDrop(obj3dDef *mesh, doubleEdgesDef *rec, int v)
{
  obj3dDropVertex(mesh, v);
  for (int i = 0; i < rec->count; i++)
    if (rec->entries[i].index > v)
      rec->entries[i].index--;
}

// ---- Vertex bevel ----------------------------------------------------------------

int bevelRingOrder(const obj3dDef *mesh, int k, int *ring, listDef *faces, int v, int depth)
{
  std::vector<int> fs = listItems(faces), chain;
  for (; depth < k; depth++) {
    // The chain from ring[0]: in the first face where the last entry comes
    // just before v, the corner after v is the next entry.
    chain.assign(1, ring[0]);
    while ((int)chain.size() < k) {
      int c = chain.back(), next = -1;
      for (int fi : fs) {
        const face3dDef *f = &mesh->faces[fi];
        int n = f->nbPoints;
        for (int j = 0; j < n && next < 0; j++)
          if (f->vertexIndexes[j] == c && f->vertexIndexes[(j + 1) % n] == v)
            next = f->vertexIndexes[(j + 2) % n];
        if (next >= 0)
          break;
      }
      // A corner met twice would close the chain early: no ring from here.
      if (next < 0 || std::find(chain.begin(), chain.end(), next) != chain.end())
        break;
      chain.push_back(next);
    }
    if ((int)chain.size() == k) {
      std::copy(chain.begin(), chain.end(), ring);
      return 1;
    }
    intArrayRotateLeft(ring, k);
  }
  return 0;
}

doubleEdgesDef *obj3dBevelVertex(obj3dDef *mesh, int v)
{
  if (!mesh || v < 0 || v >= mesh->nbVertices)
    return NULL;
  listDef *F = obj3dFacesOfVertex(mesh, v);
  if (!F || !F->next) {
    listFree(&F);
    return NULL;
  }

  // 3. The distinct neighbours, previous corner then next corner per face.
  std::vector<int> fs = listItems(F), ring;
  for (int fi : fs) {
    const face3dDef *f = &mesh->faces[fi];
    int n = f->nbPoints, j = topoCornerOf(f, v);
    int around[2] = {f->vertexIndexes[(j + n - 1) % n], f->vertexIndexes[(j + 1) % n]};
    for (int w : around)
      if (std::find(ring.begin(), ring.end(), w) == ring.end())
        ring.push_back(w);
  }
  int k = (int)ring.size();
  if (!bevelRingOrder(mesh, k, ring.data(), F, v, 0)) {
    listFree(&F);
    return NULL;
  }
  listFree(&F);

  // 6. and 7. Every new face is made before the mesh changes: the faces of
  // v lowest index first, each with v replaced by the midpoints towards the
  // corners before and after it, and the new face through the midpoints in
  // reverse ring order with the record of the highest-index face.
  int nv = mesh->nbVertices;
  std::reverse(fs.begin(), fs.end());
  std::vector<face3dDef> made;
  bool ok = true;
  for (int fi : fs) {
    face3dDef *f = &mesh->faces[fi];
    int n = f->nbPoints, j = topoCornerOf(f, v);
    int before = f->vertexIndexes[(j + n - 1) % n];
    int i = (int)(std::find(ring.begin(), ring.end(), before) - ring.begin()) % k;
    int i2 = (i + 1) % k;
    face3dDef g;
    if (!dblFaceShaped(&g, f, n + 1)) {
      ok = false;
      break;
    }
    for (int c = 0, at = 0; c < n; c++) {
      if (c != j) {
        dblCopyCorner(&g, at++, f, c);
        continue;
      }
      dblSetCorner(&g, at++, nv + i, f, v, ring[i], v, 0.5f);
      dblSetCorner(&g, at++, nv + i2, f, v, ring[i2], v, 0.5f);
    }
    made.push_back(g);
  }
  const face3dDef *top = &mesh->faces[fs.back()];
  doubleEdgesDef *rec = bevelCap(mesh, made, ok, fs.back(), k, [&](face3dDef *cap, int c, int i) {
    dblSetCorner(cap, c, nv + i, top, v, ring[i], v, 0.5f);
  });
  if (!rec)
    return NULL;

  // 5. The midpoints; 8. the entries.
  std::vector<vertex3dDef> mids((size_t)k);
  const vertex3dDef *pv = &mesh->vertices[v];
  for (int i = 0; i < k; i++) {
    memset(&mids[i], 0, sizeof mids[i]);
    const vertex3dDef *pw = &mesh->vertices[ring[i]];
    mids[i].x = 0.5f * (pv->x + pw->x);
    mids[i].y = 0.5f * (pv->y + pw->y);
    mids[i].z = 0.5f * (pv->z + pw->z);
    doubleEdgesEntryDef *en = &rec->entries[i];
    en->index = nv + i;
    en->base = *pv;
    vec3dSub(&en->direction, pw, pv);
  }
  // 7. Lowest index first: only the last replacement adds a face, so the
  // indices still to come stay valid.  9. v goes.
  if (!bevelApply(mesh, rec, made, fs, mids))
    return NULL;
  bevelDrop(mesh, rec, v);
  return rec;
}

// ---- Edge bevel --------------------------------------------------------------------

namespace {

struct ringEntryDef {
  int from, to;
};

// The first entry from from to to; failing that the first one to to.  -1
// when none.
int entryTo(const std::vector<ringEntryDef> &ring, int from, int to)
{
  for (size_t i = 0; i < ring.size(); i++)
    if (ring[i].from == from && ring[i].to == to)
      return (int)i;
  for (size_t i = 0; i < ring.size(); i++)
    if (ring[i].to == to)
      return (int)i;
  return -1;
}

}  // namespace

doubleEdgesDef *obj3dBevelEdge(obj3dDef *mesh, int a, int b)
{
  if (!mesh || a < 0 || a >= mesh->nbVertices || b < 0 || b >= mesh->nbVertices || !mesh->edges || a == b)
    return NULL;
  int edge = topoFindEdge(mesh, a, b);
  if (edge < 0)
    return NULL;
  int f0 = obj3dFaceIndexOk(mesh, mesh->edges[edge].face0), f1 = obj3dFaceIndexOk(mesh, mesh->edges[edge].face1);
  if (f0 < 0 || f1 < 0)
    return NULL;

  // 2. U: the faces of b without a, then the faces of a, lowest first.
  listDef *Fa = obj3dFacesOfVertex(mesh, a), *Fb = obj3dFacesOfVertex(mesh, b);
  std::vector<int> U;
  for (listDef *l = Fa; l; l = l->next)
    U.insert(U.begin(), (int)(intptr_t)l->item);
  for (listDef *l = Fb; l; l = l->next) {
    int f = (int)(intptr_t)l->item;
    if (std::find(U.begin(), U.end(), f) == U.end())
      U.insert(U.begin(), f);
  }
  listFree(&Fa);
  listFree(&Fb);
  int k = (int)U.size();
  if (k == 0)
    return NULL;

  // 3. The cut normal.
  vec3dDef n;
  vec3dAdd(&n, &mesh->faces[f0].norm, &mesh->faces[f1].norm);
  vec3dNormalize(&n);

  // 4. The walk around both ends.
  auto other = [&](int m) { return m == a ? b : a; };
  std::vector<ringEntryDef> ring;
  {
    const face3dDef *f = &mesh->faces[U[0]];
    int np = f->nbPoints, p = -1;
    for (int c = 0; c < np && p < 0; c++)
      if (f->vertexIndexes[c] == a || f->vertexIndexes[c] == b)
        p = c;
    int m = f->vertexIndexes[p], u = f->vertexIndexes[(p + 1) % np];
    if (u == other(m)) {
      u = f->vertexIndexes[(p + 2) % np];
      m = other(m);
    }
    ring.push_back({m, u});
  }
  // The entry after (m, u): in the first face of U where u comes just before
  // m, the corner after m (past the edge when that is the other end).
  auto step = [&](ringEntryDef cur, ringEntryDef *next) {
    for (int fi : U) {
      const face3dDef *f = &mesh->faces[fi];
      int np = f->nbPoints;
      for (int c = 0; c < np; c++)
        if (f->vertexIndexes[c] == cur.from && f->vertexIndexes[(c + np - 1) % np] == cur.to) {
          next->from = cur.from;
          next->to = f->vertexIndexes[(c + 1) % np];
          if (next->to == other(cur.from)) {
            next->to = f->vertexIndexes[(c + 2) % np];
            next->from = other(cur.from);
          }
          return true;
        }
    }
    return false;
  };
  ringEntryDef next;
  while ((int)ring.size() < k) {
    if (!step(ring.back(), &next))
      return NULL;
    ring.push_back(next);
  }
  // U holds one face fewer than the ring when an end lies on a border: the
  // walk then reaches k entries without going round; it must close.
  if (!step(ring.back(), &next) || next.from != ring[0].from || next.to != ring[0].to)
    return NULL;

  // 5. The depth of the cut: the neighbour nearest the edge across n.
  const vertex3dDef *P = mesh->vertices;
  float da = vec3dDot(&n, &P[a]);
  int h = 0;
  for (int i = 1; i < k; i++)
    if (fabsf(vec3dDot(&n, &P[ring[i].to]) - da) < fabsf(vec3dDot(&n, &P[ring[h].to]) - da))
      h = i;
  float dh = vec3dDot(&n, &P[ring[h].to]);

  // 9. Directions, and each new corner's share of its edge at distance 0.5.
  // A neighbour edge square to n never reaches that plane: it slides along
  // its own length instead.
  int nv = mesh->nbVertices;
  std::vector<vec3dDef> dir((size_t)k);
  std::vector<float> share((size_t)k);
  for (int i = 0; i < k; i++) {
    vec3dDef e;
    vec3dSub(&e, &P[ring[i].to], &P[ring[i].from]);
    float den = vec3dDot(&n, &e), scale = 1.0f;
    if (fabsf(den) > 1e-6f * vec3dLength(&e))
      scale = (dh - da) / den;
    dir[i] = e;
    vec3dScale(&dir[i], scale);
    share[i] = std::min(1.0f, std::max(0.0f, 0.5f * scale));
  }

  // 7. and 8. The new faces, made before the mesh changes: U from the
  // highest index down, then the new face through the ring in reverse.
  std::vector<int> order = U;
  std::sort(order.begin(), order.end(), [](int x, int y) { return x > y; });
  std::vector<face3dDef> made;
  bool ok = true;
  for (int gi : order) {
    face3dDef *g = &mesh->faces[gi];
    int np = g->nbPoints;
    face3dDef out;
    if (gi == f0 || gi == f1) {
      if (!dblFaceShaped(&out, g, np)) {
        ok = false;
        break;
      }
      for (int c = 0; c < np && ok; c++) {
        int K = g->vertexIndexes[c];
        if (K != a && K != b) {
          dblCopyCorner(&out, c, g, c);
          continue;
        }
        int before = g->vertexIndexes[(c + np - 1) % np], after = g->vertexIndexes[(c + 1) % np];
        int e = entryTo(ring, K, before == other(K) ? after : before);
        if (e < 0)
          ok = false;
        else
          dblSetCorner(&out, c, nv + e, g, K, ring[e].to, other(K), share[e]);
      }
    } else {
      int p = -1;
      for (int c = 0; c < np && p < 0; c++)
        if (g->vertexIndexes[c] == a || g->vertexIndexes[c] == b)
          p = c;
      int m = p >= 0 ? g->vertexIndexes[p] : -1;
      int e1 = p >= 0 ? entryTo(ring, m, g->vertexIndexes[(p + np - 1) % np]) : -1, e2 = -1;
      for (int s = 1; e1 >= 0 && s <= k && e2 < 0; s++)
        if (ring[(e1 + s) % k].from == m)
          e2 = (e1 + s) % k;
      if (e1 < 0 || e2 < 0 || !dblFaceShaped(&out, g, np + 1)) {
        ok = false;
        break;
      }
      for (int c = 0, at = 0; c < np; c++) {
        if (c != p) {
          dblCopyCorner(&out, at++, g, c);
          continue;
        }
        dblSetCorner(&out, at++, nv + e1, g, m, ring[e1].to, other(m), share[e1]);
        dblSetCorner(&out, at++, nv + e2, g, m, ring[e2].to, other(m), share[e2]);
      }
    }
    made.push_back(out);
    if (!ok)
      break;
  }
  const face3dDef *first = &mesh->faces[U[0]];
  doubleEdgesDef *rec = bevelCap(mesh, made, ok, U[0], k, [&](face3dDef *cap, int c, int i) {
    dblSetCorner(cap, c, nv + i, first, ring[i].from, ring[i].to, other(ring[i].from), share[i]);
  });
  if (!rec)
    return NULL;

  // 6. and 10. The new vertices at distance 0.5; the entries.
  std::vector<vertex3dDef> corners((size_t)k);
  for (int i = 0; i < k; i++) {
    doubleEdgesEntryDef *en = &rec->entries[i];
    en->index = nv + i;
    en->base = P[ring[i].from];
    en->direction.x = dir[i].x;
    en->direction.y = dir[i].y;
    en->direction.z = dir[i].z;
    memset(&corners[i], 0, sizeof corners[i]);
    corners[i].x = en->base.x + 0.5f * dir[i].x;
    corners[i].y = en->base.y + 0.5f * dir[i].y;
    corners[i].z = en->base.z + 0.5f * dir[i].z;
  }
  // Highest index first; 11. a and b go.
  if (!bevelApply(mesh, rec, made, order, corners))
    return NULL;
  bevelDrop(mesh, rec, a);
  bevelDrop(mesh, rec, b > a ? b - 1 : b);
  return rec;
}
