// Face replacement and removal, the faces of a vertex, face reversal, corner
// rotation, the clean-up pass, and the corner-array helpers every topology
// module shares.
#include "facerepl.h"

#include <assert.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "coreint.h"
#include "topoint.h"

// ---- Corner arrays ------------------------------------------------------------

int topoCornerArraysNew(int n, int withNormals, const face3dDef *maps, int textured, int **vi, int **ni,
                        face3dTexDef **tb, int (**tp)[2], const char *file, int line)
{
  *vi = n > 0 ? (int *)memAlloc((int64_t)n * sizeof(int), file, line) : NULL;
  *ni = withNormals && n > 0 ? (int *)memAlloc((int64_t)n * sizeof(int), file, line) : NULL;
  *tb = n > 0 ? face3dTexNew(maps, n, textured) : NULL;
  *tp = face3dTexels(*tb);
  if (*vi && (!withNormals || *ni) && (*tb || n <= 0 || !face3dTexKept(maps, textured)))
    return 1;
  coreFree(*vi);
  coreFree(*ni);
  coreFree(*tb);
  *vi = *ni = NULL;
  *tb = NULL;
  *tp = NULL;
  return 0;
}

int topoFaceFromCorners(face3dDef *dst, face3dDef *src, const int *pos, int n, const char *file, int line)
{
  *dst = *src;
  dst->nbPoints = 0;
  dst->vertexIndexes = NULL;
  dst->normalIndexes = NULL;
  dst->tex = NULL;
  if (n < 1)
    return 0;
  int *vi, *ni, (*tp)[2];
  face3dTexDef *tb;
  if (!topoCornerArraysNew(n, src->normalIndexes != NULL, src, topoTextured(src), &vi, &ni, &tb, &tp, file, line))
    return 0;
  topoCornersCopy(src, pos, n, vi, ni, tp);
  dst->nbPoints = n;
  dst->vertexIndexes = vi;
  dst->normalIndexes = ni;
  dst->tex = tb;
  return 1;
}

// A copy of n entries of size bytes with count free entries opened before
// entry at; NULL when memory runs out.
static void *arrayOpen(const void *src, int n, int at, int count, int size)
{
  char *p = (char *)memAlloc((int64_t)(n + count) * size);
  if (!p)
    return NULL;
  memcpy(p, src, (size_t)at * size);
  memcpy(p + (size_t)(at + count) * size, (const char *)src + (size_t)at * size, (size_t)(n - at) * size);
  return p;
}

int topoCornersInsert(face3dDef *face, int at, int count)
{
  int n = face->nbPoints;
  assert(at >= 0 && at <= n && count >= 0 && "corners open inside the face");
  int *vi = (int *)arrayOpen(face->vertexIndexes, n, at, count, sizeof(int));
  int *ni = face->normalIndexes ? (int *)arrayOpen(face->normalIndexes, n, at, count, sizeof(int)) : NULL;
  face3dTexDef *tb = face3dTexNew(face, n + count, 1);
  if (!vi || (face->normalIndexes && !ni) || (face->tex && !tb)) {
    coreFree(vi);
    coreFree(ni);
    coreFree(tb);
    return 0;
  }
  int(*old)[2] = face3dTexturePos(face), (*tp)[2] = face3dTexels(tb);
  if (old) {
    memcpy(tp, old, (size_t)at * sizeof(int[2]));
    memcpy(tp + at + count, old + at, (size_t)(n - at) * sizeof(int[2]));
  }
  coreFree(face->vertexIndexes);
  coreFree(face->normalIndexes);
  face->vertexIndexes = vi;
  face->normalIndexes = ni;
  face3dTexSet(face, tb);
  face->nbPoints = n + count;
  return 1;
}

void topoCornerRemove(face3dDef *face, int at)
{
  int n = face->nbPoints;
  assert(at >= 0 && at < n && "the corner removed is one of the face's");
  for (int k = at; k + 1 < n; k++) {
    face->vertexIndexes[k] = face->vertexIndexes[k + 1];
    if (face->normalIndexes)
      face->normalIndexes[k] = face->normalIndexes[k + 1];
    if (topoTextured(face)) {
      face3dTexturePos(face)[k][0] = face3dTexturePos(face)[k + 1][0];
      face3dTexturePos(face)[k][1] = face3dTexturePos(face)[k + 1][1];
    }
  }
  face->nbPoints = n - 1;
}

int topoCornerOf(const face3dDef *face, int v)
{
  for (int k = 0; k < face->nbPoints; k++)
    if (face->vertexIndexes[k] == v)
      return k;
  return -1;
}

void topoLerpPoint(const vertex3dDef *a, const vertex3dDef *b, float s, vertex3dDef *out)
{
  vertex3dDef p;
  memset(&p, 0, sizeof p);
  p.x = (1.0f - s) * a->x + s * b->x;
  p.y = (1.0f - s) * a->y + s * b->y;
  p.z = (1.0f - s) * a->z + s * b->z;
  *out = p;
}

uint64_t topoPairKey(int a, int b)
{
  int lo = a < b ? a : b, hi = a < b ? b : a;
  return ((uint64_t)(uint32_t)lo << 32) | (uint32_t)hi;
}

int topoAppendPoints(vertex3dDef **array, int *count, const vertex3dDef *add, int n)
{
  assert(*count >= 0 && (n <= 0 || add) && "points are appended from an array to an array");
  if (n <= 0)
    return 1;
  vertex3dDef *p = (vertex3dDef *)memAlloc((int64_t)(*count + n) * sizeof(vertex3dDef));
  if (!p)
    return 0;
  if (*count > 0)
    memcpy(p, *array, (size_t)*count * sizeof(vertex3dDef));
  memcpy(p + *count, add, (size_t)n * sizeof(vertex3dDef));
  coreFree(*array);
  *array = p;
  *count += n;
  return 1;
}

// Removes the points whose keep entry is 0 from an array of *count records;
// below[v] (v = 0 .. old count) becomes the number removed below v.  0 when
// memory runs out (unchanged).
static int compactPoints(vertex3dDef **array, int *count, const uint8_t *keep, std::vector<int> &below)
{
  int n = *count;
  below.assign((size_t)n + 1, 0);
  int removed = 0;
  for (int v = 0; v < n; v++) {
    below[v] = removed;
    removed += !keep[v];
  }
  below[n] = removed;
  if (!removed)
    return 1;
  vertex3dDef *p = NULL;
  if (n - removed > 0) {
    p = (vertex3dDef *)memAlloc((int64_t)(n - removed) * sizeof(vertex3dDef));
    if (!p)
      return 0;
    for (int v = 0, k = 0; v < n; v++)
      if (keep[v])
        p[k++] = (*array)[v];
  }
  coreFree(*array);
  *array = p;
  *count = n - removed;
  return 1;
}

// An index after compactPoints: shifted down by the removed points below it.
static int shiftIndex(const std::vector<int> &below, int v)
{
  int n = (int)below.size() - 1;
  if (v < 0)
    return v;
  return v - below[v < n ? v : n];
}

// ---- Vertex traces ------------------------------------------------------------------

// The innermost running trace; each holds the one begun before it.
static obj3dVertexTraceDef *traces = NULL;

int obj3dVertexTraceBegin(obj3dVertexTraceDef *trace, const obj3dDef *mesh)
{
  trace->mesh = NULL;
  trace->nbOld = 0;
  trace->outer = NULL;
  trace->to = (int *)memAlloc((mesh->nbVertices > 0 ? mesh->nbVertices : 1) * (int64_t)sizeof(int));
  if (!trace->to)
    return 0;
  trace->nbOld = mesh->nbVertices;
  for (int v = 0; v < mesh->nbVertices; v++)
    trace->to[v] = v;
  trace->mesh = mesh;
  trace->outer = traces;
  traces = trace;
  return 1;
}

void obj3dVertexTraceEnd(obj3dVertexTraceDef *trace)
{
  if (!trace->mesh)
    return;
  assert(traces == trace && "vertex traces end in the reverse order of their start");
  traces = trace->outer;
  trace->mesh = NULL;
  trace->outer = NULL;
}

void obj3dVertexTraceFree(obj3dVertexTraceDef *trace)
{
  obj3dVertexTraceEnd(trace);
  coreFree(trace->to);
  trace->to = NULL;
  trace->nbOld = 0;
}

void obj3dVertexTraceReset() { traces = NULL; }

// keep and below describe one removal from obj (below as compactPoints
// gives it): every trace of obj follows it.
static void tracesFollow(const obj3dDef *obj, const uint8_t *keep, const std::vector<int> &below)
{
  for (obj3dVertexTraceDef *t = traces; t; t = t->outer) {
    if (t->mesh != obj)
      continue;
    for (int i = 0; i < t->nbOld; i++) {
      int v = t->to[i];
      if (v >= 0)
        t->to[i] = keep[v] ? shiftIndex(below, v) : -1;
    }
  }
}

int topoRemoveVertices(obj3dDef *obj, const uint8_t *keep)
{
  std::vector<int> below;
  if (!compactPoints(&obj->vertices, &obj->nbVertices, keep, below))
    return 0;
  if (below.back() == 0)
    return 1;
  tracesFollow(obj, keep, below);
  for (int i = 0; i < obj->nbFaces; i++) {
    face3dDef *f = &obj->faces[i];
    for (int k = 0; k < f->nbPoints && f->vertexIndexes; k++)
      f->vertexIndexes[k] = shiftIndex(below, f->vertexIndexes[k]);
  }
  for (int i = 0; i < obj->nbEdges; i++) {
    obj->edges[i].vertex0 = shiftIndex(below, obj->edges[i].vertex0);
    obj->edges[i].vertex1 = shiftIndex(below, obj->edges[i].vertex1);
  }
  return 1;
}

void topoRebuildEdges(obj3dDef *obj)
{
  coreFree(obj->edges);
  obj->edges = NULL;
  obj->nbEdges = 0;
  obj3dBuildEdges(obj, NULL);
}

int topoFindEdge(const obj3dDef *obj, int a, int b)
{
  for (int i = 0; i < obj->nbEdges; i++) {
    const segmentDef *e = &obj->edges[i];
    if ((e->vertex0 == a && e->vertex1 == b) || (e->vertex0 == b && e->vertex1 == a))
      return i;
  }
  return -1;
}

// ---- Lookups and small edits ------------------------------------------------------

listDef *obj3dFacesOfVertex(const obj3dDef *mesh, int vertex, const char *file, int line)
{
  listDef *list = NULL;
  for (int i = 0; mesh && i < mesh->nbFaces; i++) {
    const face3dDef *f = &mesh->faces[i];
    for (int k = 0; k < f->nbPoints; k++)
      if (f->vertexIndexes[k] == vertex)
        listAdd(&list, (void *)(intptr_t)i, file, line);
  }
  return list;
}

template <typename T>
static void reverseRun(T *a, int n)
{
  for (int i = 0, j = n - 1; i < j; i++, j--)
    std::swap(a[i], a[j]);
}

face3dDef *face3dReverse(face3dDef *face)
{
  int n = face->nbPoints;
  if (face->vertexIndexes)
    reverseRun(face->vertexIndexes, n);
  if (face->normalIndexes)
    reverseRun(face->normalIndexes, n);
  if (topoTextured(face))
    for (int i = 0, j = n - 1; i < j; i++, j--)
      for (int c = 0; c < 2; c++)
        std::swap(face3dTexturePos(face)[i][c], face3dTexturePos(face)[j][c]);
  face->norm.x = -face->norm.x;
  face->norm.y = -face->norm.y;
  face->norm.z = -face->norm.z;
  face->D = -face->D;
  return face;
}

void intArrayRotateLeft(int *values, int n)
{
  if (n > 1)
    std::rotate(values, values + 1, values + n);
}

void intArrayRotateRight(int *values, int n)
{
  if (n > 1)
    std::rotate(values, values + n - 1, values + n);
}

void texPosRotateLeft(int (*pairs)[2], int n)
{
  intArrayRotateLeft(&pairs[0][0], 2 * n);
  intArrayRotateLeft(&pairs[0][0], 2 * n);
}

void texPosRotateRight(int (*pairs)[2], int n)
{
  intArrayRotateRight(&pairs[0][0], 2 * n);
  intArrayRotateRight(&pairs[0][0], 2 * n);
}

// ---- Replacement sessions ------------------------------------------------------------
//
// Each step follows obj3dReplaceFace on one face:
//   1. append the new vertices and normals; compute the new faces' planes;
//   2. the new faces take the replaced face's place in the face order;
//   3. the new faces' own edge list (segmentListBuild): one entry per vertex
//      pair with the first and the last new face holding it;
//   4. every edge that refers to the replaced face (in edge order) takes the
//      entry of its pair: the first reference becomes the entry's first face,
//      the second the entry's last; without an entry the edge becomes a
//      border edge of its other face, or goes when it had no other;
//   5. entries left over join an edge of the same pair held by other faces
//      (first and last holder in face order) or are appended.
// Edges that do not touch the replaced face keep their faces.  The face
// order is the order of the slots: a replaced face's slot holds its new
// faces, so ids never shift and one rebuild at the end gives the arrays.

namespace {

struct editEdgeDef {
  int v0, v1;      // as stored
  int f0, f1;      // face ids; -1 for a reference outside the face array
  uint8_t attr[4];
  uint8_t alive;
};

struct localEdgeDef {
  int v0, v1, first, last;
  uint8_t attr[4];
  uint8_t used;
};

// Vertex pair -> edge index, open addressing; a removed entry stays as a
// tombstone so that later probes pass it.
struct pairTableDef {
  std::vector<uint64_t> keys;
  std::vector<int> values;  // -1 empty, -2 removed
  size_t filled = 0;         // slots not empty

  static uint64_t mix(uint64_t k)
  {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return k;
  }
  void reset(size_t expected)
  {
    size_t cap = 16;
    while (cap < 2 * expected + 16)
      cap *= 2;
    keys.assign(cap, 0);
    values.assign(cap, -1);
    filled = 0;
  }
  int find(uint64_t key) const
  {
    size_t mask = keys.size() - 1;
    for (size_t h = mix(key) & mask; values[h] != -1; h = (h + 1) & mask)
      if (values[h] >= 0 && keys[h] == key)
        return values[h];
    return -1;
  }
  // Adds a pair not in the table.
  void add(uint64_t key, int value)
  {
    if (2 * (filled + 1) > keys.size()) {
      std::vector<uint64_t> k = keys;
      std::vector<int> v = values;
      reset(keys.size());
      for (size_t i = 0; i < k.size(); i++)
        if (v[i] >= 0)
          add(k[i], v[i]);
    }
    size_t mask = keys.size() - 1, h = mix(key) & mask;
    while (values[h] >= 0)
      h = (h + 1) & mask;
    filled += values[h] == -1;
    keys[h] = key;
    values[h] = value;
  }
  void remove(uint64_t key, int value)
  {
    size_t mask = keys.size() - 1;
    for (size_t h = mix(key) & mask; values[h] != -1; h = (h + 1) & mask)
      if (values[h] == value && keys[h] == key) {
        values[h] = -2;
        return;
      }
  }
};

}  // namespace

struct faceEditDef {
  obj3dDef *obj;
  int nbOld;                          // ids below are the mesh's faces
  std::vector<face3dDef> added;       // id nbOld + k
  std::vector<int> parent;            // per id: the face it replaced, -1
  std::vector<int> rank;              // per id: place among its siblings
  std::vector<int> childStart;        // per id: first of its faces in children
  std::vector<int> childCount;        // per id: -1 while not replaced
  std::vector<int> children;
  std::vector<editEdgeDef> edges;     // in edge order; dropped ones not alive
  std::vector<int> incHead;           // per id: the edges that may name it
  std::vector<int> incEdge, incNext;  // the incidence nodes
  pairTableDef byPair;                // built on first need
  bool pairsBuilt;
  std::vector<localEdgeDef> local;    // working lists of one replacement
  std::vector<int> touching;
  pairTableDef localByPair;
  bool changed;                       // a face was replaced
};

static int nbIds(const faceEditDef *ed)
{
  return ed->nbOld + (int)ed->added.size();
}

face3dDef *faceEditFace(faceEditDef *ed, int id)
{
  return id < ed->nbOld ? &ed->obj->faces[id] : &ed->added[id - ed->nbOld];
}

static void linkEdge(faceEditDef *ed, int id, int e)
{
  if (id < 0)
    return;
  ed->incEdge.push_back(e);
  ed->incNext.push_back(ed->incHead[id]);
  ed->incHead[id] = (int)ed->incEdge.size() - 1;
}

static void addIds(faceEditDef *ed, int count)
{
  size_t n = ed->parent.size() + count;
  ed->parent.resize(n, -1);
  ed->rank.resize(n, 0);
  ed->childStart.resize(n, 0);
  ed->childCount.resize(n, -1);
  ed->incHead.resize(n, -1);
}

faceEditDef *faceEditBegin(obj3dDef *obj)
{
  faceEditDef *ed = new faceEditDef();
  ed->obj = obj;
  ed->nbOld = obj->faces ? obj->nbFaces : 0;
  ed->pairsBuilt = false;
  ed->changed = false;
  addIds(ed, ed->nbOld);
  for (int i = 0; i < ed->nbOld; i++)
    ed->rank[i] = i;
  int n = obj->edges ? obj->nbEdges : 0;
  ed->edges.resize(n);
  ed->incEdge.reserve(2 * (size_t)n);
  ed->incNext.reserve(2 * (size_t)n);
  for (int i = 0; i < n; i++) {
    const segmentDef *s = &obj->edges[i];
    editEdgeDef *e = &ed->edges[i];
    e->v0 = s->vertex0;
    e->v1 = s->vertex1;
    int64_t f0 = s->face0, f1 = s->face1;
    e->f0 = f0 >= 0 && f0 < ed->nbOld ? (int)f0 : -1;
    e->f1 = f1 >= 0 && f1 < ed->nbOld ? (int)f1 : -1;
    memcpy(e->attr, s->attr, 4);
    e->alive = 1;
    linkEdge(ed, e->f0, i);
    if (e->f1 != e->f0)
      linkEdge(ed, e->f1, i);
  }
  return ed;
}

// 1 when face a comes before face b in the final order: compare the chains
// of places from the original slots down.
static bool faceBefore(const faceEditDef *ed, int a, int b)
{
  if (a < 0 || b < 0)
    return a < b;
  std::vector<int> pa, pb;
  for (int x = a; x >= 0; x = ed->parent[x])
    pa.push_back(ed->rank[x]);
  for (int x = b; x >= 0; x = ed->parent[x])
    pb.push_back(ed->rank[x]);
  return std::lexicographical_compare(pa.rbegin(), pa.rend(), pb.rbegin(), pb.rend());
}

static void buildPairs(faceEditDef *ed)
{
  ed->byPair.reset(ed->edges.size());
  for (int i = 0; i < (int)ed->edges.size(); i++) {
    uint64_t key = topoPairKey(ed->edges[i].v0, ed->edges[i].v1);
    if (ed->edges[i].alive && ed->byPair.find(key) < 0)
      ed->byPair.add(key, i);
  }
  ed->pairsBuilt = true;
}

static void dropEdge(faceEditDef *ed, int e)
{
  ed->edges[e].alive = 0;
  if (!ed->pairsBuilt)
    return;
  ed->byPair.remove(topoPairKey(ed->edges[e].v0, ed->edges[e].v1), e);
}

// The local entry of a vertex pair, -1 when none: a scan for the few entries
// of a usual replacement, a table for many.
static int localFind(faceEditDef *ed, uint64_t key)
{
  if (ed->local.size() > 32)
    return ed->localByPair.find(key);
  for (size_t i = 0; i < ed->local.size(); i++)
    if (topoPairKey(ed->local[i].v0, ed->local[i].v1) == key)
      return (int)i;
  return -1;
}

int faceEditReplace(faceEditDef *ed, int id, face3dDef *newFaces, int count, const vertex3dDef *newVertices,
                    int nbVertices, const vertex3dDef *newNormals, int nbNormals)
{
  if (id < 0 || id >= nbIds(ed) || ed->childCount[id] >= 0 || count < 0)
    return -1;
  obj3dDef *obj = ed->obj;
  if (!topoAppendPoints(&obj->vertices, &obj->nbVertices, newVertices, nbVertices) ||
      !topoAppendPoints(&obj->normals, &obj->nbNormals, newNormals, nbNormals))
    return -1;
  for (int k = 0; k < count; k++)
    face3dComputePlane(obj, &newFaces[k]);

  // The new faces' own edges, in the builder's order.
  std::vector<localEdgeDef> &local = ed->local;
  local.clear();
  listDef *segs = count > 0 ? segmentListBuild(newFaces, count, NULL) : NULL;
  for (listDef *l = segs; l; l = l->next) {
    const segmentDef *s = (const segmentDef *)l->item;
    localEdgeDef le = {s->vertex0, s->vertex1, s->face0, s->face1, {0}, 0};
    memcpy(le.attr, s->attr, 4);
    local.push_back(le);
  }
  listFreeWith(&segs, listFreeItem);
  if (local.size() > 32) {
    ed->localByPair.reset(local.size());
    for (size_t i = 0; i < local.size(); i++)
      ed->localByPair.add(topoPairKey(local[i].v0, local[i].v1), (int)i);
  }

  int base = nbIds(ed);
  ed->changed = true;
  addIds(ed, count);
  ed->childStart[id] = (int)ed->children.size();
  ed->childCount[id] = count;
  for (int k = 0; k < count; k++) {
    ed->added.push_back(newFaces[k]);
    ed->parent[base + k] = id;
    ed->rank[base + k] = k;
    ed->children.push_back(base + k);
  }

  // Step 4: the edges naming the replaced face, in edge order.
  std::vector<int> &touching = ed->touching;
  touching.clear();
  for (int n = ed->incHead[id]; n >= 0; n = ed->incNext[n]) {
    const editEdgeDef &e = ed->edges[ed->incEdge[n]];
    if (e.alive && (e.f0 == id || e.f1 == id))
      touching.push_back(ed->incEdge[n]);
  }
  std::sort(touching.begin(), touching.end());
  touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
  for (int ei : touching) {
    editEdgeDef *e = &ed->edges[ei];
    int li = localFind(ed, topoPairKey(e->v0, e->v1));
    if (li >= 0 && !local[li].used) {
      localEdgeDef *le = &local[li];
      le->used = 1;
      if (e->f0 == id)
        e->f0 = base + le->first;
      if (e->f1 == id)
        e->f1 = base + le->last;
      linkEdge(ed, base + le->first, ei);
      if (le->last != le->first)
        linkEdge(ed, base + le->last, ei);
    } else if (e->f0 == id && e->f1 == id) {
      dropEdge(ed, ei);
    } else if (e->f0 == id) {
      e->f0 = e->f1;
    } else {
      e->f1 = e->f0;
    }
  }

  // Step 5: the pairs left over.
  for (const localEdgeDef &le : local) {
    if (le.used)
      continue;
    if (!ed->pairsBuilt)
      buildPairs(ed);
    int f0 = base + le.first, f1 = base + le.last;
    uint64_t key = topoPairKey(le.v0, le.v1);
    int found = ed->byPair.find(key);
    if (found >= 0) {
      editEdgeDef *e = &ed->edges[found];
      if (faceBefore(ed, f0, e->f0))
        e->f0 = f0;
      if (faceBefore(ed, e->f1, f1))
        e->f1 = f1;
      linkEdge(ed, f0, found);
      linkEdge(ed, f1, found);
      continue;
    }
    editEdgeDef e = {le.v0, le.v1, f0, f1, {0}, 1};
    memcpy(e.attr, le.attr, 4);
    int ei = (int)ed->edges.size();
    ed->edges.push_back(e);
    ed->byPair.add(key, ei);
    linkEdge(ed, f0, ei);
    if (f1 != f0)
      linkEdge(ed, f1, ei);
  }
  return base;
}

void faceEditEnd(faceEditDef *ed)
{
  obj3dDef *obj = ed->obj;
  if (!ed->changed) {
    delete ed;
    return;
  }
  // The final order: every slot, a replaced face by its new faces.
  std::vector<int> order, stack;
  for (int i = ed->nbOld - 1; i >= 0; i--)
    stack.push_back(i);
  while (!stack.empty()) {
    int id = stack.back();
    stack.pop_back();
    if (ed->childCount[id] < 0) {
      order.push_back(id);
      continue;
    }
    for (int k = ed->childCount[id] - 1; k >= 0; k--)
      stack.push_back(ed->children[ed->childStart[id] + k]);
  }
  int count = (int)order.size();
  int nbEdges = 0;
  for (const editEdgeDef &e : ed->edges)
    nbEdges += e.alive;
  face3dDef *faces = count ? face3dArrayNew(count) : NULL;
  segmentDef *edges = nbEdges ? (segmentDef *)memAlloc((int64_t)nbEdges * sizeof(segmentDef)) : NULL;
  if ((count && !faces) || (nbEdges && !edges)) {
    // Out of memory: the mesh keeps its faces; the new ones go.
    coreFree(faces);
    coreFree(edges);
    for (int id = ed->nbOld; id < nbIds(ed); id++)
      face3dRelease(faceEditFace(ed, id));
    delete ed;
    return;
  }
  std::vector<int> pos((size_t)nbIds(ed), -1);
  for (int i = 0; i < count; i++) {
    faces[i] = *faceEditFace(ed, order[i]);
    pos[order[i]] = i;
  }
  for (int id = 0; id < nbIds(ed); id++)
    if (ed->childCount[id] >= 0)
      face3dRelease(faceEditFace(ed, id));
  int k = 0;
  for (const editEdgeDef &e : ed->edges) {
    if (!e.alive)
      continue;
    segmentDef *s = &edges[k++];
    s->vertex0 = e.v0;
    s->vertex1 = e.v1;
    s->face0 = e.f0 >= 0 && pos[e.f0] >= 0 ? pos[e.f0] : -1;
    s->face1 = e.f1 >= 0 && pos[e.f1] >= 0 ? pos[e.f1] : -1;
    memcpy(s->attr, e.attr, 4);
  }
  coreFree(obj->faces);
  coreFree(obj->edges);
  obj->faces = faces;
  obj->nbFaces = count;
  obj->edges = edges;
  obj->nbEdges = nbEdges;
  delete ed;
}

void obj3dReplaceFace(obj3dDef *mesh, int index, face3dDef *newFaces, int count, const vertex3dDef *newVertices,
                      int nbVertices, const vertex3dDef *newNormals, int nbNormals)
{
  topoCheckDef check(mesh, "obj3dReplaceFace");
  if (!mesh || index < 0 || index >= mesh->nbFaces)
    return;
  faceEditDef *ed = faceEditBegin(mesh);
  faceEditReplace(ed, index, newFaces, count, newVertices, nbVertices, newNormals, nbNormals);
  faceEditEnd(ed);
}

void obj3dRemoveFace(obj3dDef *mesh, int index)
{
  topoCheckDef check(mesh, "obj3dRemoveFace");
  obj3dReplaceFace(mesh, index, NULL, 0, NULL, 0, NULL, 0);
}

// ---- Clean-up ----------------------------------------------------------------------

// Step 3 of the clean-up, and the bake's compaction after packing.
void obj3dCompactTextures(obj3dDef *mesh)
{
  int nt = mesh->textures ? mesh->nbTextures : 0;
  std::vector<int> number((size_t)nt, -1);  // used: new index
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *f = &mesh->faces[i];
    if (face3dTextureIndex(f) < 0)
      continue;
    if (face3dTextureIndex(f) >= nt) {
      face3dClearMaps(f);
      continue;
    }
    number[face3dTextureIndex(f)] = 0;
    for (int k = FACE3D_GLOSS; k < FACE3D_MAPS; k++) {
      int m = face3dMap(f, k);
      if (m >= nt)
        face3dSetMap(f, k, -1);
      else if (m >= 0)
        number[m] = 0;
    }
  }
  int used = 0;
  for (int t = 0; t < nt; t++)
    if (number[t] == 0)
      number[t] = used++;
  // A map index of an untextured face follows its texture while that stays,
  // and is cleared otherwise: no index may point past the compacted table.
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *f = &mesh->faces[i];
    for (int k = 0; k < FACE3D_MAPS; k++) {
      int m = face3dMap(f, k);
      if (m >= 0)
        face3dSetMap(f, k, m < nt && number[m] >= 0 ? number[m] : -1);  // never fails: the block is there
    }
  }
  if (used == nt)
    return;
  for (int t = 0; t < nt; t++)
    if (number[t] >= 0)
      mesh->textures[number[t]] = mesh->textures[t];
  mesh->nbTextures = used;
  if (!used) {
    memFree(mesh->textures);
    mesh->textures = NULL;
  }
}

// Step 5: normals that no face uses leave the array.
static void cleanNormals(obj3dDef *mesh)
{
  int any = 0;
  for (int i = 0; i < mesh->nbFaces; i++)
    any |= mesh->faces[i].normalIndexes != NULL;
  if (!any)
    return;
  if (mesh->nbNormals <= 0 || !mesh->normals) {
    vertex3dDef zero;
    memset(&zero, 0, sizeof zero);
    mesh->nbNormals = 0;
    if (!topoAppendPoints(&mesh->normals, &mesh->nbNormals, &zero, 1))
      return;
  }
  std::vector<uint8_t> keep((size_t)mesh->nbNormals, 0);
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *f = &mesh->faces[i];
    for (int k = 0; f->normalIndexes && k < f->nbPoints; k++) {
      int &n = f->normalIndexes[k];
      if (n < 0 || n >= mesh->nbNormals)
        n = 0;
      keep[n] = 1;
    }
  }
  std::vector<int> below;
  if (!compactPoints(&mesh->normals, &mesh->nbNormals, keep.data(), below))
    return;
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *f = &mesh->faces[i];
    for (int k = 0; f->normalIndexes && k < f->nbPoints; k++)
      f->normalIndexes[k] = shiftIndex(below, f->normalIndexes[k]);
  }
}

obj3dDef *obj3dCleanUp(obj3dDef *mesh)
{
  if (!mesh)
    return NULL;
  // Faces that no index repair can make whole go first.
  int hasVertices = mesh->nbVertices > 0 && mesh->vertices;
  faceEditDef *ed = NULL;
  for (int i = 0; i < mesh->nbFaces; i++) {
    const face3dDef *f = &mesh->faces[i];
    if (f->nbPoints >= 3 && f->vertexIndexes && hasVertices)
      continue;
    if (!ed)
      ed = faceEditBegin(mesh);
    faceEditReplace(ed, i, NULL, 0, NULL, 0, NULL, 0);
  }
  if (ed)
    faceEditEnd(ed);

  int repaired = 0;
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *f = &mesh->faces[i];
    if (!face3dMaterial(f))
      face3dSetMaterial(f, &defaultMat);
    for (int k = 0; k < f->nbPoints; k++)
      if (f->vertexIndexes[k] < 0 || f->vertexIndexes[k] >= mesh->nbVertices) {
        f->vertexIndexes[k] = 0;
        repaired = 1;
      }
    for (int k = 0; f->normalIndexes && mesh->nbNormals > 0 && k < f->nbPoints; k++)
      if (f->normalIndexes[k] < 0 || f->normalIndexes[k] >= mesh->nbNormals)
        f->normalIndexes[k] = 0;
  }
  obj3dCompactTextures(mesh);

  // Vertices: those some face uses stay.
  std::vector<uint8_t> keep((size_t)mesh->nbVertices);
  for (int i = 0; i < mesh->nbFaces; i++)
    for (int k = 0; k < mesh->faces[i].nbPoints; k++)
      keep[mesh->faces[i].vertexIndexes[k]] = 1;
  topoRemoveVertices(mesh, keep.data());
  for (int v = 0; v < mesh->nbVertices; v++)
    if (vec3dDef *e = obj3dVertexEye(mesh, v))
      e->x = 1.0f;  // the mark of a kept vertex

  cleanNormals(mesh);
  if (repaired && mesh->nbEdges > 0)
    topoRebuildEdges(mesh);
  return mesh;
}
