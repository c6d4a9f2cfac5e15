// Mesh decimation by edge collapse.
#include "decimate.h"

#include <math.h>
#include <string.h>

#include "decimaint.h"
#include "triangul.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

int face3dHasVertex(const face3dDef *face, int vertex)
{
  for (int k = 0; k < face->nbPoints; k++)
    if (face->vertexIndexes[k] == vertex)
      return 1;
  return 0;
}

namespace {

// ---- Runs in the pool ---------------------------------------------------------------

// A vertex's two runs share one block of the pool, faces first, so that
// what a cost reads of the vertex lies together.  Free room: a block left
// by a vertex whose runs move or which goes is kept on the list of its size
// class k (room of at least 2^k entries) for a later vertex to take; a free
// block's first entry holds the next block's place (-1 at the end), its
// second the block's room.  A block of fewer than two entries is not kept.
void vertRelease(decimaDef *d, decimaVertDef *v)
{
  int size = v->faces.size + v->edges.size;
  if (size >= 2) {
    int k = 31 - __builtin_clz((unsigned)size);
    d->pool[v->faces.at] = d->freeRuns[k];
    d->pool[v->faces.at + 1] = size;
    d->freeRuns[k] = v->faces.at;
  }
  v->faces.size = v->faces.count = v->edges.size = v->edges.count = 0;
}

// Closes the gaps between the blocks in use, which keep their order and
// their room: the free lists are emptied, and the room the gaps held lies at
// the pool's end again (its pages mapped already).  A block's place is
// marked in a bit table, its first entry holding its vertex meanwhile (the
// entry waits in the vertex's faces.at).  Every run address is then stale.
// 0 when memory runs out (nothing changed).
int poolCompact(decimaDef *d)
{
  int V = d->mesh->nbVertices;
  int64_t words = ((int64_t)d->poolUsed + 63) / 64;
  uint64_t *starts = (uint64_t *)memCalloc(words + 1, sizeof(uint64_t));
  if (!starts)
    return 0;
  int *pool = d->pool;
  for (int v = 0; v < V; v++) {
    decimaVertDef *dv = &d->verts[v];
    if (dv->faces.size + dv->edges.size == 0)
      continue;
    int at = dv->faces.at;
    starts[at >> 6] |= 1ull << (at & 63);
    dv->faces.at = pool[at];
    pool[at] = v;
  }
  int to = 0;
  for (int64_t w = 0; w < words; w++)
    for (uint64_t bits = starts[w]; bits; bits &= bits - 1) {
      int at = (int)(w * 64 + __builtin_ctzll(bits));
      decimaVertDef *dv = &d->verts[pool[at]];
      pool[at] = dv->faces.at;
      // The faces never reach where the edges come from: to <= at.
      memmove(pool + to, pool + at, (size_t)dv->faces.count * sizeof(int));
      memmove(pool + to + dv->faces.size, pool + at + dv->faces.size, (size_t)dv->edges.count * sizeof(int));
      dv->faces.at = to;
      dv->edges.at = to + dv->faces.size;
      to += dv->faces.size + dv->edges.size;
    }
  memFree(starts);
  d->poolUsed = to;
  for (int k = 0; k < 31; k++)
    d->freeRuns[k] = -1;
  return 1;
}

// Room for extraFaces and extraEdges more entries: runs too small move to a
// block of the room both need rounded up to a power of two, from the free
// list of that class or the end of the pool, each run with half the room
// left over.  Past the pool's limit the blocks are first pushed together
// (poolCompact), and the limit rises when that leaves less than a
// sixteenth of the entries in use free: a vertex that goes leaves a block
// too small for most that grow, and a pool only taken from at its end would
// keep growing while the runs in it shrink.  Earlier run addresses are then
// stale.  0 when memory runs out (nothing changed).
int vertReserve(decimaDef *d, decimaVertDef *v, int extraFaces, int extraEdges)
{
  int64_t needFaces = (int64_t)v->faces.count + extraFaces, needEdges = (int64_t)v->edges.count + extraEdges;
  if (needFaces <= v->faces.size && needEdges <= v->edges.size)
    return 1;
  int64_t want = needFaces + needEdges;
  int k = want <= 2 ? 1 : 64 - __builtin_clzll((uint64_t)want - 1);
  if (k > 30)
    return 0;
  int at = d->freeRuns[k], size;
  if (at >= 0) {
    d->freeRuns[k] = d->pool[at];
    size = d->pool[at + 1];
  } else {
    size = 1 << k;
    if ((int64_t)d->poolUsed + size > d->poolLimit) {
      // Without the memory for the marks the pool grows instead.
      poolCompact(d);
      int64_t limit = (int64_t)d->poolUsed + size + d->poolUsed / 16;
      if (limit > d->poolLimit)
        d->poolLimit = limit < INT32_MAX ? (int)limit : INT32_MAX;
    }
    if ((int64_t)d->poolUsed + size > d->poolSize) {
      int64_t grown = 2 * ((int64_t)d->poolSize + size);
      void *block = NULL;
      int *pool = grown <= INT32_MAX ? (int *)coreHugeAlloc(grown * (int64_t)sizeof(int), &block,
                                                           (int64_t)d->poolUsed * (int64_t)sizeof(int))
                                     : NULL;
      if (!pool)
        return 0;
      memcpy(pool, d->pool, (size_t)d->poolUsed * sizeof(int));
      coreFree(d->poolBlock);
      d->pool = pool;
      d->poolBlock = block;
      d->poolSize = (int)grown;
    }
    at = d->poolUsed;
    d->poolUsed += size;
    poolMap(d, at, d->poolUsed);
  }
  int roomFaces = (int)(needFaces + (size - want) / 2), faces = v->faces.count, edges = v->edges.count;
  memcpy(d->pool + at, runItems(d, &v->faces), (size_t)faces * sizeof(int));
  memcpy(d->pool + at + roomFaces, runItems(d, &v->edges), (size_t)edges * sizeof(int));
  vertRelease(d, v);
  v->faces = {at, faces, roomFaces};
  v->edges = {at + roomFaces, edges, size - roomFaces};
  return 1;
}

// Drops every entry of v[0 .. count) equal to item, keeping the others'
// order; the count left.
int arrayDrop(int *v, int count, int item)
{
  // One pass without a branch on the entries: where the item lies is
  // anyone's guess, and a wrong guess costs more than the stores.
  int keep = 0;
  for (int i = 0; i < count; i++) {
    int x = v[i];
    v[keep] = x;
    keep += x != item;
  }
  return keep;
}

// arrayDrop of a face's list of at most three: all three places gone
// through, those past count left out of the count.
int arrayDrop3(int *v, int count, int item)
{
  int keep = 0;
  for (int i = 0; i < 3; i++) {
    int x = v[i];
    v[keep] = x;
    keep += (x != item) & (i < count);
  }
  return keep;
}

void runDrop(decimaDef *d, decimaRunDef *r, int item)
{
  r->count = arrayDrop(runItems(d, r), r->count, item);
}

// runDrop of a, b and c in one pass.
void runDrop3(decimaDef *d, decimaRunDef *r, int a, int b, int c)
{
  int *v = runItems(d, r), keep = 0, count = r->count;
  for (int i = 0; i < count; i++) {
    int x = v[i];
    v[keep] = x;
    keep += (x != a) & (x != b) & (x != c);
  }
  r->count = keep;
}

void arrayReplace(int *v, int n, int from, int to)
{
  for (int i = 0; i < n; i++)
    v[i] = v[i] == from ? to : v[i];
}

// arrayReplace of a face's list of at most three: all three places gone
// through (those past the count hold nothing anyone reads).
void arrayReplace3(int *v, int from, int to)
{
  for (int i = 0; i < 3; i++)
    v[i] = v[i] == from ? to : v[i];
}

// ---- The heap ------------------------------------------------------------------------

// Every vertex in the heap but the one being placed has its cost as the heap
// holds it, so the heap compares its own copies.
void heapSet(decimaDef *d, int slot, int v)
{
  d->order[slot] = {d->verts[v].cost, v};
  d->heapPos[v] = slot;
}

// Sifts the vertex at slot up by cost c; 1 when it moved.
int heapUp(decimaDef *d, int slot, float c)
{
  decimaSlotDef *order = d->order;
  int *heapPos = d->heapPos;
  int v = order[slot].vertex, from = slot;
  while (slot > 0) {
    int parent = (slot - 1) / 2;
    if (!(order[parent].cost > c))
      break;
    order[slot] = order[parent];
    heapPos[order[slot].vertex] = slot;
    slot = parent;
  }
  order[slot] = {c, v};
  heapPos[v] = slot;
  return slot != from;
}

// Sifts the vertex at slot down by cost c.
void heapDown(decimaDef *d, int slot, float c)
{
  decimaSlotDef *order = d->order;
  int *heapPos = d->heapPos;
  int n = d->nbOrder, v = order[slot].vertex;
  // The place past the end (there is room for it) holds a cost never taken
  // over a left child's, so a left child without a sibling needs no test.
  order[n].cost = INFINITY;
  for (;;) {
    int child = 2 * slot + 1;
    if (child >= n)
      break;
    // The next level's costs are asked for before this one's are compared
    // (the root's place past the end): the four grandchildren share a line.
    int next = 2 * child + 1;
    __builtin_prefetch(&order[next < n ? next : 0]);
    // The smaller child, the left one on a tie, without a branch.
    float least = order[child].cost, right = order[child + 1].cost;
    int take = right < least;
    child += take;
    least = take ? right : least;
    if (!(least < c))
      break;
    order[slot] = order[child];
    heapPos[order[slot].vertex] = slot;
    slot = child;
  }
  order[slot] = {c, v};
  heapPos[v] = slot;
}

// Takes the vertex out of the heap.  settled: every vertex in the heap holds
// its cost as the heap holds it (no cost changed since its last placing), so
// the last slot's vertex moves with its slot's copy.
void heapRemove(decimaDef *d, int v, int settled)
{
  int slot = d->heapPos[v];
  if (slot < 0)
    return;
  d->heapPos[v] = -1;
  decimaSlotDef last = d->order[--d->nbOrder];
  if (slot == d->nbOrder)
    return;
  if (!settled)
    last.cost = d->verts[last.vertex].cost;
  d->order[slot] = last;
  d->heapPos[last.vertex] = slot;
  if (!heapUp(d, slot, last.cost))
    heapDown(d, slot, last.cost);
}

// Puts the vertex where its stored cost belongs: in the heap when it can be
// removed, out of it otherwise.
void heapUpdate(decimaDef *d, int v)
{
  float c = d->verts[v].cost;
  if (!d->vertAlive[v] || c < 0) {
    heapRemove(d, v, 0);
    return;
  }
  int slot = d->heapPos[v];
  if (slot < 0) {
    slot = d->nbOrder++;
    heapSet(d, slot, v);
  }
  // A vertex that rose has only larger costs below it.
  if (!heapUp(d, slot, c))
    heapDown(d, slot, c);
}

// ---- Collapse helpers ------------------------------------------------------------------

int otherEnd(const decimaEdgeDef *e, int v)
{
  uint32_t at0 = 0u - (uint32_t)(e->vertex0 == v);  // a select, not a branch
  return (int)(((uint32_t)e->vertex1 & at0) | ((uint32_t)e->vertex0 & ~at0));
}

// Asks for edge record j and its state (inlined always: the compiler drops
// a call whose only effect is a prefetch).
__attribute__((always_inline)) inline void edgeAhead(const decimaDef *d, int j)
{
  __builtin_prefetch(&d->edges[j]);
  __builtin_prefetch(&d->edgeState[j]);
}

// Asks for face record f: both its lines when it lies across two.
__attribute__((always_inline)) inline void faceAhead(const decimaDef *d, int f)
{
  __builtin_prefetch(&d->faces[f]);
  __builtin_prefetch((const char *)&d->faces[f] + sizeof(decimaFaceDef) - 1);
}

// The corner of triangle f that is neither a nor b; -1 when there is none.
int thirdCorner(const decimaFaceDef *f, int a, int b)
{
  for (int k = 0; k < f->nbCorners; k++)
    if (f->corners[k] != a && f->corners[k] != b)
      return f->corners[k];
  return -1;
}

// face3dHasVertex from the packed corners where they are kept.
inline int hasCorner(const decimaDef *d, int f, int v)
{
  const decimaFaceDef *df = &d->faces[f];
  if (df->nbCorners == 3)
    return (df->corners[0] == v) | (df->corners[1] == v) | (df->corners[2] == v);
  if (df->nbCorners > 3)
    return face3dHasVertex(&d->mesh->faces[f], v);
  for (int k = 0; k < df->nbCorners; k++)
    if (df->corners[k] == v)
      return 1;
  return 0;
}

struct sideDef {
  int nw, nu;  // neighbour faces holding w / not holding w
  int ew, eu;  // edges ending at w / not ending at w
  int plain;   // 1 when the face's neighbours are the other face, nw and nu,
               // its edges the collapsing edge, ew and eu, and eu lies
               // between the face and nu (the way of a closed surface)
};

// The neighbours and edges of face f (other than the collapsing edge e and
// the other face g), the last found of each kind.  0 when one is missing.
int sideOf(decimaDef *d, int f, int g, int e, int w, sideDef *s)
{
  const decimaFaceDef *df = &d->faces[f];
  // Chosen with selects: which kind an entry is is anyone's guess.
  int nw = -1, nu = -1, ew = -1, eu = -1, others = 0;
  // All three places gone through, one past the count standing for g or e.
  for (int i = 2; i >= 0; i--) {
    int n = i < df->nbNeighbours ? df->neighbours[i] : g, other = n != g, has = hasCorner(d, n, w);
    nw = other & has ? n : nw;
    nu = (other & !has) ? n : nu;
    others += other;
  }
  for (int i = 2; i >= 0; i--) {
    int j = i < df->nbEdges ? df->edges[i] : e, other = j != e;
    const decimaEdgeDef *se = &d->edges[j];
    int at = (se->vertex0 == w) | (se->vertex1 == w);
    ew = other & at ? j : ew;
    eu = (other & !at) ? j : eu;
    others += other << 2;
  }
  s->nw = nw, s->nu = nu, s->ew = ew, s->eu = eu;
  int found = (nw >= 0) & (nu >= 0) & (ew >= 0) & (eu >= 0);
  if (found) {
    const decimaEdgeDef *se = &d->edges[eu];
    s->plain = (others == (2 | 2 << 2)) & ((se->face0 == f) | (se->face0 == nu)) &
               ((se->face1 == f) | (se->face1 == nu));
  }
  return found;
}

int faceHasBoth(const decimaDef *d, int f, int a, int b)
{
  return hasCorner(d, f, a) & hasCorner(d, f, b);
}

typedef int cornerLanesDef __attribute__((vector_size(16)));

// Which of a, b and c are corners of face f: bit 0 a, bit 1 b, bit 2 c.
// A triangle's three corners are compared with the three at once.
inline int cornersAmong(const decimaDef *d, int f, int a, int b, int c)
{
  const decimaFaceDef *df = &d->faces[f];
  if (df->nbCorners != 3)
    return hasCorner(d, f, a) | hasCorner(d, f, b) << 1 | hasCorner(d, f, c) << 2;
  cornerLanesDef k, abc = {a, b, c, a};
  memcpy(&k, df->corners, sizeof k);  // the three corners and the word after them
  cornerLanesDef m = (abc == __builtin_shufflevector(k, k, 0, 0, 0, 0)) |
                     (abc == __builtin_shufflevector(k, k, 1, 1, 1, 1)) |
                     (abc == __builtin_shufflevector(k, k, 2, 2, 2, 2));
#if defined(__x86_64__)
  return _mm_movemask_ps((__m128)m) & 7;
#else
  return (m[0] & 1) | (m[1] & 2) | (m[2] & 4);
#endif
}

// 1 when moving u onto w keeps the surface a surface: exactly the two faces
// A and B hold both, the two share no neighbour but x and z (the third
// corners of A and B, which differ), and no triangle x, z around u meets one
// around w (they would become one face twice).  0 as well when the marks it
// needs cannot be made (outOfMemory set).
int collapseKeepsSurface(decimaDef *d, int u, int w, int A, int B)
{
  int x = thirdCorner(&d->faces[A], u, w), z = thirdCorner(&d->faces[B], u, w);
  if (x < 0 || z < 0 || x == z)
    return 0;
  const decimaVertDef *vu = &d->verts[u], *vw = &d->verts[w];
  const int *uf = runItems(d, &vu->faces), *wf = runItems(d, &vw->faces);
  const int *ue = runItems(d, &vu->edges), *we = runItems(d, &vw->edges);
  // w's edges are read last: they are asked for first.
  for (int i = 0; i < vw->edges.count; i++)
    edgeAhead(d, we[i]);
  int holding = 0, uxz = 0, wxz = 0;
  for (int i = 0; i < vu->faces.count; i++) {
    int has = cornersAmong(d, uf[i], w, x, z);
    holding += (uf[i] != A) & (uf[i] != B) & has;
    uxz |= (has & 6) == 6;
  }
  // w's faces matter only when one of u's holds both x and z (rarely).
  for (int i = 0; uxz && !holding && i < vw->faces.count; i++)
    wxz |= faceHasBoth(d, wf[i], x, z);
  if (holding || (uxz && wxz))
    return 0;
  // u's neighbours are looked up among a few kept at hand (u itself filling
  // the rest: it is never looked for), or by a mark on each when many.
  if (vu->edges.count <= 16) {
    int ends[16];
    for (int i = 0; i < 16; i++)
      ends[i] = i < vu->edges.count ? otherEnd(&d->edges[ue[i]], u) : u;
    cornerLanesDef near[4];
    memcpy(near, ends, sizeof near);
    for (int i = 0; i < vw->edges.count; i++) {
      int o = otherEnd(&d->edges[we[i]], w);
      cornerLanesDef hit = (near[0] == o) | (near[1] == o) | (near[2] == o) | (near[3] == o);
      if (o != u && o != x && o != z && (hit[0] | hit[1] | hit[2] | hit[3]))
        return 0;
    }
    return 1;
  }
  // The marks are made when a vertex of many edges first needs them.
  if (!d->stamp) {
    d->stamp = (int *)memCalloc((int64_t)d->mesh->nbVertices + 1, sizeof(int));
    if (!d->stamp) {
      d->outOfMemory = 1;
      return 0;
    }
  }
  int mark = ++d->stampNow;
  for (int i = 0; i < vu->edges.count; i++) {
    int o = otherEnd(&d->edges[ue[i]], u);
    d->stamp[o] = mark;
  }
  for (int i = 0; i < vw->edges.count; i++) {
    int o = otherEnd(&d->edges[we[i]], w);
    if (o != u && o != x && o != z && d->stamp[o] == mark)
      return 0;
  }
  return 1;
}

void refuse(decimaDef *d, int u)
{
  d->verts[u].cost = -1;
  heapRemove(d, u, 0);
}

// Re-links the neighbourhood of face f (collapsing away) as step 2 asks.
void relinkSide(decimaDef *d, int f, const sideDef *s)
{
  // Across a border edge f names itself; the face taking its place then
  // names itself there.
  int nwTarget = s->nw == f ? s->nu : s->nw;
  decimaFaceDef *nw = &d->faces[s->nw], *nu = &d->faces[s->nu];
  arrayReplace3(nw->neighbours, f, s->nu);
  arrayReplace3(nu->neighbours, f, nwTarget);
  arrayReplace3(nu->edges, s->eu, s->ew);
  decimaEdgeDef *de = &d->edges[s->ew];
  if (de->face0 == f)
    de->face0 = s->nu;
  if (de->face1 == f)
    de->face1 = s->nu;
  settleJoin(d, s->ew);
}

// Moves the face's corner u onto w.  A packed triangle that face3dCanJoin
// never reads the corners of (its join class settles every question) only
// changes here; its record catches up in syncFaces.
void moveCorner(decimaDef *d, int face, int u, int w)
{
  decimaFaceDef *df = &d->faces[face];
  face3dDef *f = &d->mesh->faces[face];
  if (df->nbCorners > 3) {
    arrayReplace(f->vertexIndexes, f->nbPoints, u, w);
    return;
  }
  arrayReplace3(df->corners, u, w);
  if (d->faceClass[face] == DECIMA_CLASS_ASK) {
    arrayReplace(f->vertexIndexes, f->nbPoints, u, w);
  } else if (!df->stale) {
    df->stale = 1;
    d->nbStale++;
  }
}

typedef float planeLanesDef __attribute__((vector_size(16)));

// face3dComputePlane of a triangle with corners c, norm and D its plane
// before: the same operations in the same order, so the same bits (save the
// sign of a NaN, which the compiler's choice of operand order decides), the
// three coordinates side by side (lanes x, y, z; the fourth repeats x).
void trianglePlane(const vertex3dDef *vertices, const int c[3], vec3dDef *norm, float *D)
{
  planeLanesDef p[3], zero = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int k = 0; k < 3; k++) {
    planeLanesDef v;
    memcpy(&v, &vertices[c[k]], sizeof v);
    p[k] = __builtin_shufflevector(v, v, 0, 1, 2, 0);
  }
  planeLanesDef sum = ((zero + p[0]) + p[1]) + p[2], n = zero;
  for (int k = 0; k < 3; k++) {
    const planeLanesDef &q = p[k < 2 ? k + 1 : 0];
    // Per lane x, y, z: (p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x),
    // (p.x - q.x) * (p.y + q.y).
    planeLanesDef a = __builtin_shufflevector(p[k], p[k], 1, 2, 0, 1) - __builtin_shufflevector(q, q, 1, 2, 0, 1);
    planeLanesDef b = __builtin_shufflevector(p[k], p[k], 2, 0, 1, 2) + __builtin_shufflevector(q, q, 2, 0, 1, 2);
    n = n + a * b;
  }
  if (n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f) {
    *norm = {0.0f, 0.0f, 0.0f};
    return;
  }
  planeLanesDef squares = n * n;
  float len = sqrtf(squares[0] + squares[1] + squares[2]);
  if (len != 0.0f)
    n = n / len;
  *norm = {n[0], n[1], n[2]};
  planeLanesDef t = sum * n;
  *D = (t[0] + t[1] + t[2]) / 3.0f;
}

// face3dComputePlane of the face as it stands.
void replane(decimaDef *d, int face)
{
  decimaFaceDef *df = &d->faces[face];
  if (!df->stale) {
    face3dDef *f = &d->mesh->faces[face];
    face3dComputePlane(d->mesh, f);
    planeIn(f, df);
    return;
  }
  if (df->nbCorners == 3) {
    trianglePlane(d->mesh->vertices, df->corners, &df->plane.norm, &df->plane.D);
    return;
  }
  face3dDef t;
  memset(&t, 0, sizeof t);
  t.nbPoints = df->nbCorners;
  t.vertexIndexes = df->corners;
  planeOut(df, &t);
  face3dComputePlane(d->mesh, &t);
  planeIn(&t, df);
}

inline float dot3(const vec3dDef *a, const vec3dDef *b)
{
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

// face3dCanJoin of faces a and b.  Two faces of one join class always merge,
// which settles almost every edge without reading the face records.
inline int facesJoin(const decimaDef *d, int a, int b)
{
  int ca = d->faceClass[a];
  return (ca < DECIMA_CLASS_OWN && ca == d->faceClass[b]) || face3dCanJoin(&d->mesh->faces[a], &d->mesh->faces[b]);
}

// Whether edge j may collapse: it has two faces, and they may merge.
inline int mayCollapse(const decimaDef *d, int j)
{
  int join = d->edgeState[j] & DECIMA_JOIN_MASK;
  return join == 1 || (join == 2 && facesJoin(d, d->edges[j].face0, d->edges[j].face1));
}

// The length of edge j when it may collapse, else -1.
float collapseLength(const decimaDef *d, int j)
{
  if (!mayCollapse(d, j))
    return -1;
  return lengthOf(d->mesh, &d->edges[j]);
}

// How much the surface bends around u seen from edge e: the worst over u's
// faces of how far the face turns from the nearer of e's faces.
float curvatureAlong(const decimaDef *d, const decimaEdgeDef *e, int u)
{
  float curvature = 0;
  const decimaVertDef *vu = &d->verts[u];
  const int *faces = d->pool + vu->faces.at;
  const decimaFaceDef *records = d->faces;
  const vec3dDef *n0 = &records[e->face0].plane.norm, *n1 = &records[e->face1].plane.norm;
  for (int i = vu->faces.count - 1; i >= 0; i--) {
    const vec3dDef *n = &records[faces[i]].plane.norm;
    float a = dot3(n, n0), b = dot3(n, n1);
    float c = (1 - (a > b ? a : b)) / 2;
    if (c > curvature)
      curvature = c;
  }
  return curvature;
}

}  // namespace

float decimaEdgeCost(decimaDef *d, int edge, int fromFirst)
{
  const decimaEdgeDef *e = &d->edges[edge];
  float length = collapseLength(d, edge);
  if (length < 0)
    return -1;
  return curvatureAlong(d, e, fromFirst ? e->vertex0 : e->vertex1) * length;
}

namespace {

// Four floats worked on at once; every lane gives what the same operations
// on one float give.
typedef float lanesDef __attribute__((vector_size(16)));
typedef int laneIndexDef __attribute__((vector_size(16)));

// The normals of four faces, coordinate by coordinate.
struct laneNormalsDef {
  lanesDef x, y, z;
};

// A face's normal and distance as one lane group (x, y, z, D).
static_assert(sizeof(decimaPlaneDef) == sizeof(lanesDef), "a plane is four lanes");

lanesDef planeLanes(const decimaPlaneDef *p)
{
  lanesDef r;
  memcpy(&r, p, sizeof r);
  return r;
}

void laneNormals(const decimaDef *d, const int f[4], laneNormalsDef *n)
{
  lanesDef p0 = planeLanes(&d->faces[f[0]].plane), p1 = planeLanes(&d->faces[f[1]].plane);
  lanesDef p2 = planeLanes(&d->faces[f[2]].plane), p3 = planeLanes(&d->faces[f[3]].plane);
  lanesDef xy01 = __builtin_shufflevector(p0, p1, 0, 4, 1, 5);
  lanesDef xy23 = __builtin_shufflevector(p2, p3, 0, 4, 1, 5);
  lanesDef zw01 = __builtin_shufflevector(p0, p1, 2, 6, 3, 7);
  lanesDef zw23 = __builtin_shufflevector(p2, p3, 2, 6, 3, 7);
  n->x = __builtin_shufflevector(xy01, xy23, 0, 1, 4, 5);
  n->y = __builtin_shufflevector(xy01, xy23, 2, 3, 6, 7);
  n->z = __builtin_shufflevector(zw01, zw23, 0, 1, 4, 5);
}

// curvatureAlong of edges one a lane, x0 .. z1 the normals of their two
// faces, faces[0 .. m) the faces around the vertex.  Each lane keeps the
// smallest t over the faces, t the larger of the face's dots with the
// edge's two normals; the curvature, the largest (1 - t) / 2, is then
// (1 - t) / 2 of that smallest t (rounding being monotone), or 0 when that
// is not above 0.  A NaN t is passed over in both.
// t of faces with normals (x, y, z) against edges whose faces have normals
// (x0, y0, z0) and (x1, y1, z1), a lane each: the larger of the two dots.
// Every lane loop takes t from here, so a kept t and a new one agree to the
// bit.
template <typename L>
__attribute__((always_inline)) inline void laneT(const L &x, const L &y, const L &z, const L &x0, const L &y0,
                                                 const L &z0, const L &x1, const L &y1, const L &z1, L *t)
{
  L a = x * x0 + y * y0 + z * z0, b = x * x1 + y * y1 + z * z1;
  *t = a > b ? a : b;
}

template <typename L>
__attribute__((always_inline)) inline void laneCurvatures(const decimaFaceDef *records, const int *faces, int m,
                                                          const L &x0, const L &y0, const L &z0, const L &x1,
                                                          const L &y1, const L &z1, float *curvature)
{
  const L zero = {};
  L least = zero + INFINITY;
#pragma GCC unroll 2
  for (int f = 0; f < m; f++) {
    const vec3dDef *n = &records[faces[f]].plane.norm;
    L x = n->x - zero, y = n->y - zero, z = n->z - zero;  // exact: v - 0 is v
    L t;
    laneT(x, y, z, x0, y0, z0, x1, y1, z1, &t);
    least = t < least ? t : least;
  }
  L c = (1 - least) / 2;
  c = c > zero ? c : zero;
  memcpy(curvature, &c, sizeof c);
}

// Four edges at [at, at + 4) of f0 and f1.
void laneCurvatures4(const decimaDef *d, const int *faces, int m, const int *f0, const int *f1, int at,
                     float *curvature)
{
  laneNormalsDef n0, n1;
  laneNormals(d, f0 + at, &n0);
  laneNormals(d, f1 + at, &n1);
  laneCurvatures<lanesDef>(d->faces, faces, m, n0.x, n0.y, n0.z, n1.x, n1.y, n1.z, curvature + at);
}

#if defined(__x86_64__)
#define DECIMA_AVX 1
// The eight edges in one register where the processor has AVX.
typedef float lanes8Def __attribute__((vector_size(32)));

// The first three of the four floats at each of p[0 .. 8), coordinate by
// coordinate: lane l of x from p[l].
__attribute__((target("avx"), always_inline)) inline void lanes3of8(const float *const p[8], lanes8Def *x,
                                                                    lanes8Def *y, lanes8Def *z)
{
  __m256 q[4];
  for (int i = 0; i < 4; i++)
    q[i] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p[i])), _mm_loadu_ps(p[i + 4]), 1);
  __m256 xy01 = _mm256_unpacklo_ps(q[0], q[1]), xy23 = _mm256_unpacklo_ps(q[2], q[3]);
  __m256 zw01 = _mm256_unpackhi_ps(q[0], q[1]), zw23 = _mm256_unpackhi_ps(q[2], q[3]);
  *x = (lanes8Def)_mm256_shuffle_ps(xy01, xy23, 0x44);
  *y = (lanes8Def)_mm256_shuffle_ps(xy01, xy23, 0xee);
  *z = (lanes8Def)_mm256_shuffle_ps(zw01, zw23, 0x44);
}

// laneNormals of eight faces.
__attribute__((target("avx"), always_inline)) inline void laneNormals8(const decimaFaceDef *records, const int f[8],
                                                                       lanes8Def *x, lanes8Def *y, lanes8Def *z)
{
  const float *p[8];
  for (int l = 0; l < 8; l++)
    p[l] = &records[f[l]].plane.norm.x;
  lanes3of8(p, x, y, z);
}

// lengthOf of eight edges, a lane each: the same operations, so the same
// bits (a vertex record's fourth word is read, and left out).
__attribute__((target("avx"))) inline void laneLengths8(const vertex3dDef *vertices, const decimaEdgeDef *const e[8],
                                                        lanes8Def *length)
{
  static_assert(sizeof(vertex3dDef) == 4 * sizeof(float), "a vertex is four lanes");
  const float *p[8], *q[8];
  for (int l = 0; l < 8; l++)
    p[l] = &vertices[e[l]->vertex0].x, q[l] = &vertices[e[l]->vertex1].x;
  lanes8Def px, py, pz, qx, qy, qz;
  lanes3of8(p, &px, &py, &pz);
  lanes3of8(q, &qx, &qy, &qz);
  lanes8Def dx = px - qx, dy = py - qy, dz = pz - qz;
  *length = (lanes8Def)_mm256_sqrt_ps((__m256)(dx * dx + dy * dy + dz * dz));
}

__attribute__((target("avx"))) inline void laneCurvatures8(const decimaFaceDef *records, const int *faces, int m,
                                                           const int f0[8], const int f1[8], float curvature[8])
{
  lanes8Def x0, y0, z0, x1, y1, z1;
  laneNormals8(records, f0, &x0, &y0, &z0);
  laneNormals8(records, f1, &x1, &y1, &z1);
  laneCurvatures<lanes8Def>(records, faces, m, x0, y0, z0, x1, y1, z1, curvature);
}

// The choice of edge below for eight lanes of lengths and curvatures, the
// first n real: in list order the first edge is taken while none is, then
// an edge only when strictly cheaper, so a cost that is not a number, once
// taken, is never replaced and is never taken after a number.  The cheapest
// of the lanes that are numbers, the first of equals, is the one the list
// order picks.  Lane l's edge is j[-l].
__attribute__((target("avx"))) inline void pickCheapest8(const lanes8Def &length, const float curvature[8],
                                                         const int *j, int n, float *best, int *bestEdge)
{
  __m256 c = _mm256_mul_ps((__m256)length, _mm256_loadu_ps(curvature));
  float b = *best;
  if (b != b)
    return;
  if (b < 0) {
    b = _mm256_cvtss_f32(c);
    *bestEdge = j[0];
    if (b != b) {
      *best = b;
      return;
    }
  }
  __m256 valid = _mm256_cmp_ps(_mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_ps((float)n), _CMP_LT_OQ);
  valid = _mm256_and_ps(valid, _mm256_cmp_ps(c, c, _CMP_ORD_Q));
  __m256 cc = _mm256_or_ps(_mm256_and_ps(valid, c), _mm256_andnot_ps(valid, _mm256_set1_ps(INFINITY)));
  __m256 m = _mm256_min_ps(cc, _mm256_permute2f128_ps(cc, cc, 1));
  m = _mm256_min_ps(m, _mm256_shuffle_ps(m, m, 0x4e));
  m = _mm256_min_ps(m, _mm256_shuffle_ps(m, m, 0xb1));
  // Whether the group wins is anyone's guess: taken with selects (lane 0
  // read when no lane is the least, which then does not win).
  float least = _mm256_cvtss_f32(m);
  int at = __builtin_ctz(_mm256_movemask_ps(_mm256_and_ps(valid, _mm256_cmp_ps(cc, m, _CMP_EQ_OQ))) | 1 << 8) & 7;
  int take = least < b, edge = j[-at];
  *bestEdge = take ? edge : *bestEdge;
  *best = take ? least : b;
}
#else
#define DECIMA_AVX 0
#endif

// ---- Vertices of many edges ----------------------------------------------------------

// A vertex of many edges (a pole of a sphere) is costed again each time a
// neighbour goes, and its edges times its faces make most of that work.  What
// its cost was worked out from is kept instead: per edge the smallest t over
// the vertex's faces (as laneCurvatures takes it) and the face that gave it,
// beside the face run with the faces' normals and each edge's faces.  The
// next cost compares, by bits, so nothing else need report a change: an edge
// that is new, whose faces are others or changed, or whose smallest t came
// from a face that changed or went, is worked out again over every face; the
// others fold in the faces that are new or changed.  A smallest value is the
// same in any order (NaN t passed over, +0 and -0 give one curvature), so the
// costs keep their bits; the cheapest edge is then picked as vertexCost does.
const int kHubEdges = 32;    // vertices of fewer edges are costed the ordinary way
const int kHubs = 8;         // vertices kept at once
const int kHubChanges = 64;  // more faces changed or gone: every edge again

// An edge of a kept vertex as last costed.
struct hubEdgeDef {
  int edge;
  int face0, face1;  // its faces then
  int leastFace;     // the face that gave least, -1 for none
  float least;       // the smallest t over the vertex's faces, INFINITY for none
  float length;      // working: its length now
  uint8_t tracked;   // 1 when face0 and face1 were among the vertex's faces
                     // (a change of their normals then shows among those)
  uint8_t redo;      // working: 1 when it is worked out again over every face
};

// What a vertex's cost was worked out from: its face run with the faces'
// normals coordinate by coordinate (room for whole groups of eight lanes, a
// last short group filled with the first face, which changes no smallest
// value), and its edges.
struct hubViewDef {
  void *block;  // holds every array below
  int *faces;
  float *x, *y, *z;
  hubEdgeDef *edges;
  int nbFaces, nbEdges;
  int faceRoom, edgeRoom;
};

}  // namespace

struct decimaHubsDef {
  int vertex[kHubs];  // -1 for a free record
  int lastUse[kHubs];
  int clock;
  hubViewDef views[kHubs][2];  // [0] as last costed, [1] room for the next
};

void decimaHubsFree(decimaDef *d)
{
  if (!d->hubs)
    return;
  for (int i = 0; i < kHubs; i++)
    for (int k = 0; k < 2; k++)
      coreFree(d->hubs->views[i][k].block);
  memFree(d->hubs);
  d->hubs = NULL;
}

namespace {

// Room in view for nbFaces faces (whole groups of eight lanes) and nbEdges
// edges; the contents are lost when it grows.  0 when memory runs out.
int viewReserve(hubViewDef *view, int nbFaces, int nbEdges)
{
  int faces = (nbFaces + 7) & ~7;
  if (faces <= view->faceRoom && nbEdges <= view->edgeRoom)
    return 1;
  int faceRoom = 2 * faces, edgeRoom = 2 * nbEdges;
  int64_t faceBytes = (int64_t)faceRoom * 4 * 4;
  void *block = memAlloc(faceBytes + (int64_t)edgeRoom * (int64_t)sizeof(hubEdgeDef));
  if (!block)
    return 0;
  coreFree(view->block);
  view->block = block;
  view->faces = (int *)block;
  view->x = (float *)(view->faces + faceRoom);
  view->y = view->x + faceRoom;
  view->z = view->y + faceRoom;
  view->edges = (hubEdgeDef *)((char *)block + faceBytes);
  view->faceRoom = faceRoom;
  view->edgeRoom = edgeRoom;
  view->nbFaces = view->nbEdges = 0;
  return 1;
}

// The two views of the vertex, a record taken for it when it has none (the
// one longest unused); NULL when memory runs out.
hubViewDef *hubOf(decimaDef *d, int vertex)
{
  decimaHubsDef *h = d->hubs;
  if (!h) {
    h = d->hubs = (decimaHubsDef *)memCalloc(1, sizeof(decimaHubsDef));
    if (!h)
      return NULL;
    for (int i = 0; i < kHubs; i++)
      h->vertex[i] = -1;
  }
  h->clock++;
  int oldest = 0;
  for (int i = 0; i < kHubs; i++) {
    if (h->vertex[i] == vertex) {
      h->lastUse[i] = h->clock;
      return h->views[i];
    }
    if (h->lastUse[i] < h->lastUse[oldest])
      oldest = i;
  }
  h->vertex[oldest] = vertex;
  h->lastUse[oldest] = h->clock;
  h->views[oldest][0].nbFaces = h->views[oldest][0].nbEdges = 0;
  return h->views[oldest];
}

inline int sameBits(float a, float b)
{
  uint32_t x, y;
  memcpy(&x, &a, sizeof x);
  memcpy(&y, &b, sizeof y);
  return x == y;
}

// The normals of the faces f[0 .. lanes) coordinate by coordinate.
inline void gatherNormals(const decimaDef *d, const int *f, lanesDef *x, lanesDef *y, lanesDef *z)
{
  laneNormalsDef n;
  laneNormals(d, f, &n);
  *x = n.x, *y = n.y, *z = n.z;
}

#if DECIMA_AVX
__attribute__((target("avx"))) inline void gatherNormals(const decimaDef *d, const int *f, lanes8Def *x, lanes8Def *y,
                                                         lanes8Def *z)
{
  laneNormals8(d->faces, f, x, y, z);
}
#endif

// 1 when face f is among faces[0 .. m) (lanes of four ints; room for them).
inline int viewHas(const int *faces, int m, int f)
{
  laneIndexDef has = {};
  for (int i = 0; i < m; i += 4) {
    laneIndexDef id;
    memcpy(&id, faces + i, sizeof id);
    has |= id == f;
  }
  return (has[0] | has[1] | has[2] | has[3]) != 0;
}

// The place of edge e in edges[from .. n), n when it is not there.
int edgeAt(const hubEdgeDef *edges, int from, int n, int e)
{
  while (from < n && edges[from].edge != e)
    from++;
  return from;
}

// decimaVertexCost of a vertex of many edges, in lanes of L (LI the lanes'
// ints), eight where the processor has AVX; 0 when memory runs out (nothing
// stored then).
template <typename L, typename LI>
inline int hubCost(decimaDef *d, decimaVertDef *v, int vertex)
{
  const int kLanes = (int)(sizeof(L) / sizeof(float));
  const int *edges = runItems(d, &v->edges), *faces = runItems(d, &v->faces);
  int k = v->edges.count, m = v->faces.count;
  const decimaEdgeDef *dEdges = d->edges;
  // collapseLength's test first, in the ordinary way's order (from the end),
  // when an edge is not settled as one that may collapse.
  const uint8_t *state = d->edgeState;
  int settled = 1;
  for (int j = 0; j < k; j++)
    settled &= (state[edges[j]] & DECIMA_JOIN_MASK) == 1;
  for (int j = k - 1; !settled && j >= 0; j--)
    if (!mayCollapse(d, edges[j])) {
      v->cost = -1;
      v->bestEdge = edges[j];
      return 1;
    }
  hubViewDef *views = hubOf(d, vertex);
  if (!views || !viewReserve(&views[1], m, k))
    return 0;
  // Copies, so that the stores below are not thought to change them.
  const hubViewDef was = views[0];
  hubViewDef now = views[1];

  // The faces, matched with those of the last cost in run order (entries
  // only leave a run or join its end; one not found starts afresh): a face
  // new or with another normal is folded in (fold: its place in now); one
  // changed or gone sends the edges that read it to be worked out again
  // (gone, with a mask of id bits that says no quickly).
  const decimaFaceDef *records = d->faces;
  int fold[kHubChanges], gone[kHubChanges], nbFold = 0, nbGone = 0, redoAll = 0;
  uint64_t goneBits = 0;
  auto markGone = [&](int f) {
    redoAll |= nbGone == kHubChanges;
    gone[nbGone < kHubChanges ? nbGone++ : 0] = f;
    goneBits |= 1ull << (f & 63);
  };
  {
    int *nf = now.faces;
    float *nx = now.x, *ny = now.y, *nz = now.z;
    const int *wf = was.faces;
    const float *wx = was.x, *wy = was.y, *wz = was.z;
    int wm = was.nbFaces, i = 0;
    for (int j = 0; j < m; j++) {
      int f = faces[j];
      const vec3dDef *n = &records[f].plane.norm;
      float x = n->x, y = n->y, z = n->z;
      nf[j] = f, nx[j] = x, ny[j] = y, nz[j] = z;
      int at = i;
      while (at < wm && wf[at] != f)
        at++;
      if (at < wm) {
        while (i < at)
          markGone(wf[i++]);
        i++;
        if (sameBits(wx[at], x) & sameBits(wy[at], y) & sameBits(wz[at], z))
          continue;
        markGone(f);
      }
      redoAll |= nbFold == kHubChanges;
      fold[nbFold < kHubChanges ? nbFold++ : 0] = j;
    }
    while (i < wm)
      markGone(wf[i++]);
    for (int j = m; m > 0 && j % kLanes; j++)
      nf[j] = nf[0], nx[j] = nx[0], ny[j] = ny[0], nz[j] = nz[0];
  }
  now.nbFaces = m;
  auto isGone = [&](int f) {
    for (int i = 0; i < nbGone; i++)
      if (gone[i] == f)
        return 1;
    return 0;
  };

  // The edges, matched likewise: one is worked out again when it is new, its
  // faces are others, or a face it read changed or went.
  int nbKept = 0;
  {
    const hubEdgeDef *we = was.edges;
    hubEdgeDef *ne = now.edges;
    int wn = was.nbEdges, i = 0;
    for (int j = 0; j < k; j++) {
      int e = edges[j];
      const decimaEdgeDef *de = &dEdges[e];
      hubEdgeDef *o = &ne[j];
      int a = de->face0, b = de->face1;
      o->edge = e, o->face0 = a, o->face1 = b, o->length = lengthOf(d->mesh, de);
      int at = i < wn && we[i].edge == e ? i : edgeAt(we, i, wn, e);
      if (at == wn) {
        o->least = INFINITY, o->leastFace = -1, o->tracked = 0, o->redo = 1;
        continue;
      }
      const hubEdgeDef *w = &we[at];
      i = at + 1;
      int c = w->leastFace, redo = redoAll | !w->tracked | (w->face0 != a) | (w->face1 != b);
      if (((goneBits >> (a & 63)) | (goneBits >> (b & 63)) | (goneBits >> (c & 63))) & 1)
        redo |= isGone(a) | isGone(b) | isGone(c);
      o->least = w->least, o->leastFace = c, o->tracked = w->tracked, o->redo = (uint8_t)redo;
      nbKept += !redo;
    }
  }
  now.nbEdges = k;

  // The new and changed faces folded into the edges kept, a lane an edge as
  // laneCurvatures goes.
  const L zero = {};
  for (int g = 0; nbKept > 0 && nbFold > 0 && g < k; g += kLanes) {
    const hubEdgeDef *ge = now.edges + g;
    int n = k - g < kLanes ? k - g : kLanes, f0[kLanes], f1[kLanes], kept = 0;
    L least;
    LI who;
    for (int l = 0; l < kLanes; l++) {
      const hubEdgeDef *o = &ge[l < n ? l : 0];
      f0[l] = o->face0, f1[l] = o->face1, least[l] = o->least, who[l] = o->leastFace;
      kept |= !o->redo;
    }
    if (!kept)
      continue;
    L x0, y0, z0, x1, y1, z1;
    gatherNormals(d, f0, &x0, &y0, &z0);
    gatherNormals(d, f1, &x1, &y1, &z1);
    for (int q = 0; q < nbFold; q++) {
      int j = fold[q];
      L x = now.x[j] - zero, y = now.y[j] - zero, z = now.z[j] - zero;
      L t;
      laneT(x, y, z, x0, y0, z0, x1, y1, z1, &t);
      LI take = t < least;
      least = take ? t : least;
      who = take ? now.faces[j] : who;
    }
    for (int l = 0; l < n; l++)
      now.edges[g + l].least = least[l], now.edges[g + l].leastFace = who[l];
  }

  // The others over every face, a lane a face.
  for (int j = 0; j < k; j++) {
    hubEdgeDef *o = &now.edges[j];
    if (!o->redo)
      continue;
    const vec3dDef *p0 = &records[o->face0].plane.norm, *p1 = &records[o->face1].plane.norm;
    L x0 = p0->x - zero, y0 = p0->y - zero, z0 = p0->z - zero;
    L x1 = p1->x - zero, y1 = p1->y - zero, z1 = p1->z - zero;
    L least = zero + INFINITY;
    LI who = {};
    for (int f = 0; f < m; f += kLanes) {
      L x, y, z;
      LI id;
      memcpy(&x, now.x + f, sizeof x);
      memcpy(&y, now.y + f, sizeof y);
      memcpy(&z, now.z + f, sizeof z);
      memcpy(&id, now.faces + f, sizeof id);
      L t;
      laneT(x, y, z, x0, y0, z0, x1, y1, z1, &t);
      LI take = t < least;
      least = take ? t : least;
      who = take ? id : who;
    }
    o->least = INFINITY, o->leastFace = -1;
    for (int l = 0; l < kLanes; l++)
      if (least[l] < o->least)
        o->least = least[l], o->leastFace = who[l];
    o->tracked = (uint8_t)(viewHas(now.faces, m, o->face0) & viewHas(now.faces, m, o->face1));
  }

  // The cheapest edge as vertexCost picks it.
  float best = -1;
  int bestEdge = 0;
  for (int j = k - 1; j >= 0; j--) {
    const hubEdgeDef *o = &now.edges[j];
    float c = (1 - o->least) / 2;
    c = o->length * (c > 0 ? c : 0);
    if (best < 0 || best > c)
      best = c, bestEdge = o->edge;
  }
  views[0] = now;
  views[1] = was;
  v->cost = best;
  v->bestEdge = bestEdge;
  return 1;
}

__attribute__((noinline, flatten)) int hubCost4(decimaDef *d, decimaVertDef *v, int vertex)
{
  return hubCost<lanesDef, laneIndexDef>(d, v, vertex);
}

#if DECIMA_AVX
typedef int laneIndex8Def __attribute__((vector_size(32)));

__attribute__((target("avx"), noinline, flatten)) int hubCost8(decimaDef *d, decimaVertDef *v, int vertex)
{
  return hubCost<lanes8Def, laneIndex8Def>(d, v, vertex);
}
#endif

}  // namespace

namespace {

// What the lanes a short group leaves read: an edge between face 0 and
// itself, from vertex 0 to itself (face 0's and vertex 0's records are
// always there); those lanes count as edges that may collapse, and what
// they give is left out.
constexpr decimaEdgeDef kPadEdge = {};

// The body of decimaVertexCost, the curvatures worked out eight lanes at a
// time where the processor has AVX (compiled for it as a whole, so nothing
// passes through a call), four elsewhere.
template <bool kAvx>
inline float vertexCost(decimaDef *d, decimaVertDef *v)
{
  const int *edges = runItems(d, &v->edges), *faces = runItems(d, &v->faces);
  int k = v->edges.count;
  const decimaEdgeDef *dEdges = d->edges;
  const uint8_t *state = d->edgeState;
  const obj3dDef *mesh = d->mesh;
  // Edges are taken from the list's end, up to eight at a time in two
  // halves (a short group fills the lanes it leaves with kPadEdge): the
  // cheapest wins, the first met winning a tie, unless an edge may not
  // collapse (collapseLength -1): the first such settles the cost.
  float best = -1;
  int bestEdge = 0;
  for (int top = k - 1; top >= 0; top -= 8) {
    int n = top + 1 < 8 ? top + 1 : 8, f0[8], f1[8], settled = 1;
    const int *j = edges + top;  // lane l's edge: j[-l]
    const decimaEdgeDef *e[8];
    for (int l = 0; l < 8; l++) {
      int at = j[-(l < n ? l : 0)];
      e[l] = l < n ? &dEdges[at] : &kPadEdge;
      settled &= l >= n || (state[at] & DECIMA_JOIN_MASK) == 1;
      f0[l] = e[l]->face0, f1[l] = e[l]->face1;
    }
    // collapseLength's test; in order only when one edge is not settled as
    // one that may.
    for (int l = 0; !settled && l < n; l++)
      if (!mayCollapse(d, j[-l])) {
        v->cost = -1;
        v->bestEdge = j[-l];
        return -1;
      }
    float curvature[8];
#if DECIMA_AVX
    if constexpr (kAvx) {
      laneCurvatures8(d->faces, faces, v->faces.count, f0, f1, curvature);
      lanes8Def lengths;
      laneLengths8(mesh->vertices, e, &lengths);
      pickCheapest8(lengths, curvature, j, n, &best, &bestEdge);
      continue;
    }
#endif
    float length[8];
    for (int l = 0; l < 8; l++)
      length[l] = lengthOf(mesh, e[l]);
    for (int at = 0; at < n; at += 4)
      laneCurvatures4(d, faces, v->faces.count, f0, f1, at, curvature);
    // Which edge wins is anyone's guess: the choice is made with masks.
    uint32_t bestBits;
    memcpy(&bestBits, &best, sizeof best);
    for (int l = 0; l < n; l++) {
      float c = length[l] * curvature[l];
      uint32_t cBits, take = 0u - (uint32_t)((best < 0) | (best > c));
      memcpy(&cBits, &c, sizeof c);
      bestBits = (cBits & take) | (bestBits & ~take);
      memcpy(&best, &bestBits, sizeof best);
      bestEdge = (int)(((uint32_t)j[-l] & take) | ((uint32_t)bestEdge & ~take));
    }
  }
  v->cost = best;
  v->bestEdge = bestEdge;
  return best;
}

// decimaVertexCost of vertices[0 .. n), one kind of lanes for them all.
template <bool kAvx>
inline void costAllOf(decimaDef *d, const int *vertices, int n)
{
  for (int i = 0; i < n; i++) {
    decimaVertDef *v = &d->verts[vertices[i]];
    if (v->edges.count >= kHubEdges) {
#if DECIMA_AVX
      if (kAvx ? hubCost8(d, v, vertices[i]) : hubCost4(d, v, vertices[i]))
        continue;
#else
      if (hubCost4(d, v, vertices[i]))
        continue;
#endif
    }
    vertexCost<kAvx>(d, v);
  }
}

#if DECIMA_AVX
__attribute__((target("avx"), flatten)) void costAllAvx(decimaDef *d, const int *vertices, int n)
{
  costAllOf<true>(d, vertices, n);
}
#endif

int forcePortableLanes = 0;

// decimaVertexCost of vertices[0 .. n), the processor asked once.
void costAll(decimaDef *d, const int *vertices, int n)
{
#if DECIMA_AVX
  if (!forcePortableLanes && __builtin_cpu_supports("avx")) {
    costAllAvx(d, vertices, n);
    return;
  }
#endif
  costAllOf<false>(d, vertices, n);
}

}  // namespace

int decimaForcePortableLanes(int on)
{
  int was = forcePortableLanes;
  forcePortableLanes = on != 0;
  return was;
}

float decimaVertexCost(decimaDef *d, int vertex)
{
  costAll(d, &vertex, 1);
  return d->verts[vertex].cost;
}

void decimaSortAll(decimaDef *d)
{
  int V = d->mesh->nbVertices;
  d->nbOrder = 0;
  // The live vertices' costs in index order, a batch at a time.
  const int BATCH = 16;
  int batch[BATCH];
  for (int v = 0; v < V;) {
    int n = 0;
    for (; v < V && n < BATCH; v++) {
      d->heapPos[v] = -1;
      if (d->vertAlive[v])
        batch[n++] = v;
    }
    costAll(d, batch, n);
    for (int i = 0; i < n; i++)
      if (d->verts[batch[i]].cost >= 0)
        heapSet(d, d->nbOrder++, batch[i]);
  }
  for (int slot = d->nbOrder / 2 - 1; slot >= 0; slot--)
    heapDown(d, slot, d->order[slot].cost);
}

namespace {

// Marks the edge removed and drops it from its ends' runs, leaving alone
// the run of vertex spare (-1 for none), known not to hold the edge.
void unlinkEdge(decimaDef *d, int edge, int spare)
{
  d->edgeState[edge] &= ~DECIMA_EDGE_ALIVE;
  const decimaEdgeDef *e = &d->edges[edge];
  if (e->vertex0 != spare)
    runDrop(d, &d->verts[e->vertex0].edges, edge);
  if (e->vertex1 != spare && e->vertex1 != e->vertex0)
    runDrop(d, &d->verts[e->vertex1].edges, edge);
}

// decimaRemoveEdge, leaving alone the run of vertex spare as unlinkEdge.
// A run or face array is gone through once.
void dropEdge(decimaDef *d, int edge, int spare)
{
  if (!edgeAlive(d, edge))
    return;
  unlinkEdge(d, edge, spare);
  const decimaEdgeDef *e = &d->edges[edge];
  int f0 = e->face0, f1 = e->face1;
  decimaFaceDef *a = &d->faces[f0], *b = &d->faces[f1];
  a->nbEdges = (uint8_t)arrayDrop3(a->edges, a->nbEdges, edge);
  if (f1 != f0)
    b->nbEdges = (uint8_t)arrayDrop3(b->edges, b->nbEdges, edge);
}

}  // namespace

void decimaRemoveEdge(decimaDef *d, int edge)
{
  dropEdge(d, edge, -1);
}

namespace {

// Marks the face removed and drops it from its corners' runs, leaving alone
// the run of vertex spare (-1 for none), known not to hold the face.
void unlinkFace(decimaDef *d, int face, int spare)
{
  d->faceAlive[face] = 0;
  decimaFaceDef *df = &d->faces[face];
  // A corner met before has lost the face already.
  if (df->nbCorners == 3) {
    int c0 = df->corners[0], c1 = df->corners[1], c2 = df->corners[2];
    if (c0 != spare)
      runDrop(d, &d->verts[c0].faces, face);
    if (c1 != spare && c1 != c0)
      runDrop(d, &d->verts[c1].faces, face);
    if (c2 != spare && c2 != c0 && c2 != c1)
      runDrop(d, &d->verts[c2].faces, face);
  } else {
    const int *corners = df->nbCorners < 3 ? df->corners : d->mesh->faces[face].vertexIndexes;
    for (int k = 0, n = cornerCount(d, face); k < n; k++) {
      int seen = corners[k] == spare;
      for (int i = 0; i < k && df->nbCorners < 3; i++)
        seen |= corners[i] == corners[k];
      if (!seen)
        runDrop(d, &d->verts[corners[k]].faces, face);
    }
  }
  d->nbStale -= df->stale;
  df->stale = 0;
  d->nbUnreleased++;
}

// decimaRemoveFace, leaving alone the run of vertex spare as unlinkFace.
void dropFace(decimaDef *d, int face, int spare)
{
  if (!d->faceAlive[face])
    return;
  unlinkFace(d, face, spare);
  decimaFaceDef *df = &d->faces[face];
  for (int i = 0; i < df->nbNeighbours; i++) {
    decimaFaceDef *n = &d->faces[df->neighbours[i]];
    if (n != df)
      n->nbNeighbours = (uint8_t)arrayDrop3(n->neighbours, n->nbNeighbours, face);
  }
  for (int i = 0; i < df->nbEdges; i++) {
    decimaEdgeDef *de = &d->edges[df->edges[i]];
    if (de->face0 == face)
      de->face0 = de->face1;
    if (de->face1 == face)
      de->face1 = de->face0;
    settleJoin(d, df->edges[i]);
  }
  df->nbNeighbours = df->nbEdges = df->nbCorners = 0;
}

}  // namespace

void decimaRemoveFace(decimaDef *d, int face)
{
  dropFace(d, face, -1);
}

namespace {

// decimaRemoveVertex; settled as heapRemove takes it.
void removeVertex(decimaDef *d, int vertex, int settled)
{
  if (!d->vertAlive[vertex])
    return;
  d->vertAlive[vertex] = 0;
  d->nbLive--;
  decimaVertDef *v = &d->verts[vertex];
  vertRelease(d, v);
  v->cost = -1;
  heapRemove(d, vertex, settled);
}

}  // namespace

void decimaRemoveVertex(decimaDef *d, int vertex)
{
  removeVertex(d, vertex, 0);
}

int decimaCollapse(decimaDef *d, int u)
{
  obj3dDef *mesh = d->mesh;
  decimaVertDef *vu = &d->verts[u];
  if (!d->vertAlive[u] || vu->cost < 0 || vu->edges.count == 0 || vu->bestEdge < 0 ||
      vu->bestEdge >= mesh->nbEdges || !edgeAlive(d, vu->bestEdge)) {
    refuse(d, u);
    return 0;
  }
  int e = vu->bestEdge;
  const decimaEdgeDef *se = &d->edges[e];
  int w = otherEnd(se, u);
  int A = se->face0, B = se->face1;
  sideDef sa, sb;
  // What the tests below read lies one step from records already at hand:
  // it is all asked for at once.
  {
    const decimaFaceDef *fa = &d->faces[A], *fb = &d->faces[B];
    for (int k = 0; k < 3; k++) {
      faceAhead(d, fa->neighbours[k]);
      faceAhead(d, fb->neighbours[k]);
      edgeAhead(d, fa->edges[k]);
      edgeAhead(d, fb->edges[k]);
    }
    const decimaVertDef *vw = &d->verts[w];
    __builtin_prefetch(d->pool + vw->edges.at);
    __builtin_prefetch(d->pool + vw->faces.at);
    const int *ue = runItems(d, &vu->edges);
    for (int i = 0; i < vu->edges.count; i++) {
      int o = otherEnd(&d->edges[ue[i]], u);
      __builtin_prefetch(&d->verts[o]);
      __builtin_prefetch(&d->mesh->vertices[o]);
    }
  }
  if (w == u || A == B || d->faces[A].nbCorners != 3 || d->faces[B].nbCorners != 3 ||
      !sideOf(d, A, B, e, w, &sa) || !sideOf(d, B, A, e, w, &sb) || !collapseKeepsSurface(d, u, w, A, B)) {
    refuse(d, u);
    return 0;
  }
  // Room first, so that nothing below can fail halfway.
  decimaVertDef *vw = &d->verts[w];
  int gatherSize = vu->edges.count + 3;
  if (gatherSize > d->workSize) {
    int *work = (int *)memAlloc(2 * (int64_t)gatherSize * (int64_t)sizeof(int));
    if (!work) {
      d->outOfMemory = 1;
      refuse(d, u);
      return 0;
    }
    coreFree(d->work);
    d->work = work;
    d->workSize = 2 * gatherSize;
  }
  // w's runs lose A, B and e and take u's other entries: room for what
  // they grow by (their entries are copied whole when they move, so no
  // less than they hold).
  int grownFaces = 0, grownEdges = 0;
  {
    const int *uf = runItems(d, &vu->faces), *ue = runItems(d, &vu->edges);
    const int *wf = runItems(d, &vw->faces), *we = runItems(d, &vw->edges);
    for (int i = 0; i < vu->faces.count; i++)
      grownFaces += (uf[i] != A) & (uf[i] != B);
    for (int i = 0; i < vw->faces.count; i++)
      grownFaces -= (wf[i] == A) | (wf[i] == B);
    for (int i = 0; i < vu->edges.count; i++)
      grownEdges += (ue[i] != e) & (ue[i] != sa.eu) & (ue[i] != sb.eu);
    for (int i = 0; i < vw->edges.count; i++)
      grownEdges -= we[i] == e;
  }
  if (!vertReserve(d, vw, grownFaces > 0 ? grownFaces : 0, grownEdges > 0 ? grownEdges : 0)) {
    d->outOfMemory = 1;
    refuse(d, u);
    return 0;
  }

  // 2. The neighbours of A and B close over the gap.
  relinkSide(d, A, &sa);
  relinkSide(d, B, &sb);

  // 3. u moves onto w, and its runs pass to w, front first, all but A and
  // B, e and the two edges closing over A and B; w's runs lose e, A and B
  // first, so that those faces' removals leave w's run alone.
  runDrop(d, &vw->edges, e);
  runDrop3(d, &vw->faces, A, B, B);
  int *uf = runItems(d, &vu->faces), nbMoved = 0;
  for (int i = 0; i < vu->faces.count; i++) {
    int f = uf[i];
    moveCorner(d, f, u, w);
    uf[nbMoved] = f;
    nbMoved += (f != A) & (f != B);
  }
  vu->faces.count = nbMoved;
  // The faces that moved, whose planes are worked out again below.
  const int *moved = runItems(d, &vw->faces) + vw->faces.count;
  for (int i = nbMoved - 1; i >= 0; i--)
    runAdd(d, &vw->faces, uf[i]);
  // What must be measured again: the far ends of u's edges and w.
  int *ue = runItems(d, &vu->edges), *gather = d->work, nbKept = 0, nbGather = 0;
  for (int i = 0; i < vu->edges.count; i++) {
    int j = ue[i];
    decimaEdgeDef *x = &d->edges[j];
    if (x->vertex0 == u)
      x->vertex0 = w;
    if (x->vertex1 == u)
      x->vertex1 = w;
    int keep = (j != sa.eu) & (j != sb.eu) & (j != e), o = otherEnd(x, w);
    ue[nbKept] = j;
    nbKept += keep;
    gather[nbGather] = o;
    nbGather += keep;
    // The neighbourhood lies scattered: its runs are asked for a step ahead
    // of their use (those of x and z with the edges left behind, w's are at
    // hand).
    const decimaVertDef *g = &d->verts[o];
    __builtin_prefetch(d->pool + g->edges.at);
    __builtin_prefetch(d->pool + g->faces.at);
  }
  vu->edges.count = nbKept;
  for (int i = nbKept - 1; i >= 0; i--)
    runAdd(d, &vw->edges, ue[i]);
  gather[nbGather++] = otherEnd(&d->edges[sa.eu], w);
  gather[nbGather++] = otherEnd(&d->edges[sb.eu], w);
  gather[nbGather++] = w;

  // 4. Removals.  The three edges' runs at w and the faces' run at w hold
  // none of them any more.
  if (sa.plain & sb.plain) {
    // Re-linked, no live face lists A, B or the three edges any more, and
    // no live edge names A or B: only the runs hold them.
    unlinkEdge(d, sa.eu, w);
    unlinkEdge(d, sb.eu, w);
    unlinkEdge(d, e, w);
    unlinkFace(d, A, w);
    unlinkFace(d, B, w);
    d->faces[A].nbNeighbours = d->faces[A].nbEdges = 0;
    d->faces[B].nbNeighbours = d->faces[B].nbEdges = 0;
    d->faces[A].nbCorners = d->faces[B].nbCorners = 0;
  } else {
    dropEdge(d, sa.eu, w);
    dropEdge(d, sb.eu, w);
    dropEdge(d, e, w);
    dropFace(d, A, w);
    dropFace(d, B, w);
  }
  // No cost has changed since the heap last placed its vertices: the costs
  // around w are worked out below.
  removeVertex(d, u, 1);
  // The vertex now on top of the heap is likely the next to go.
  if (d->nbOrder > 0)
    __builtin_prefetch(&d->verts[d->order[0].vertex]);

  // What the costs read, asked for while the planes are worked out (not
  // w's edge records: the surface test read them, the moves wrote u's).
  for (int i = 0; i < nbGather; i++) {
    const decimaVertDef *g = &d->verts[gather[i]];
    const int *ge = runItems(d, &g->edges), *gf = runItems(d, &g->faces);
    __builtin_prefetch(&d->heapPos[gather[i]]);
    // Only the edge records and the planes' first lines: the state bytes
    // are few, a plane rarely lies across two lines, and the prefetches
    // themselves take a good part of a collapse's instructions.
    for (int k = 0, cold = gather[i] != w ? g->edges.count : 0; k < cold; k++)
      __builtin_prefetch(&d->edges[ge[k]]);
    for (int k = 0; k < g->faces.count; k++)
      __builtin_prefetch(&d->faces[gf[k]].plane);
  }

  // 5. Planes and costs around w, then their places in the heap.
  for (int i = 0; i < nbMoved; i++)
    replane(d, moved[i]);
  const decimaVertDef *next = d->nbOrder > 0 ? &d->verts[d->order[0].vertex] : NULL;
  if (next) {
    __builtin_prefetch(d->pool + next->faces.at);
    __builtin_prefetch(d->pool + next->edges.at);
    if (next->bestEdge >= 0 && next->bestEdge < mesh->nbEdges) {
      edgeAhead(d, next->bestEdge);

    }
  }
  costAll(d, gather, nbGather);
  if (next && next->bestEdge >= 0 && next->bestEdge < mesh->nbEdges) {
    const decimaEdgeDef *ne = &d->edges[next->bestEdge];
    faceAhead(d, ne->face0);
    faceAhead(d, ne->face1);
    __builtin_prefetch(&d->verts[ne->vertex0]);
    __builtin_prefetch(&d->verts[ne->vertex1]);
    const int *nf = runItems(d, &next->faces), *nj = runItems(d, &next->edges);
    for (int i = 0; i < next->faces.count; i++)
      faceAhead(d, nf[i]);
    for (int i = 0; i < next->edges.count; i++)
      edgeAhead(d, nj[i]);
  }
  // Their places in the heap, asked for before the first is moved.
  for (int i = 0; i < nbGather; i++) {
    int slot = d->heapPos[gather[i]];
    __builtin_prefetch(&d->order[slot > 0 ? slot : 0]);
  }
  for (int i = 0; i < nbGather; i++)
    heapUpdate(d, gather[i]);
  return 1;
}
