// Plane cut.
//
// The working lists keep the defined order (every record pushed at the
// front); finding a record by its vertex pair goes through hash maps kept
// beside them, so a cut stays linear in the size of the mesh.
#include "planecut.h"

#include <string.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "coreint.h"
#include "dblint.h"
#include "facerepl.h"
#include "polysplit.h"
#include "topoint.h"

struct planeCutIndexDef {
  std::unordered_map<uint64_t, planeCutSegDef *> edges;    // source pair -> newest edge record
  std::unordered_map<uint64_t, planeCutSegDef *> borders;  // new pair -> border record
  int capacity;                                            // of the new vertex array
};

// Signed value of each source vertex, from planeCutStart.
static std::vector<float> cutValues;

static planeCutDef cut = {NULL, NULL, 0, NULL, NULL, NULL, 0, NULL, 0.01f, NULL};

planeCutDef *planeCutWork()
{
  return &cut;
}

void planeCutItemFree(void *item)
{
  coreFree(item);
}

// Frees face records of the face list together with their arrays (faces
// that never reached a mesh).
static void freeFaceItem(void *item)
{
  face3dDef *f = (face3dDef *)item;
  face3dRelease(f);
  memFree(f);
}

void planeCutReset()
{
  listFreeWith(&cut.edges, planeCutItemFree);
  listFreeWith(&cut.borders, planeCutItemFree);
  listFreeWith(&cut.faces, freeFaceItem);
  coreFree(cut.vertices);
  coreFree(cut.map);
  coreFree(cut.classes);
  delete cut.index;
  memset(&cut, 0, sizeof cut);
  cut.tolerance = 0.01f;
  std::vector<float>().swap(cutValues);
}

// The class of a point of signed value s.
static int classifyValue(float s, const plane3dDef *plane)
{
  if (s - plane->D > cut.tolerance)
    return PLANE_CUT_ABOVE;
  if (plane->D - s > cut.tolerance)
    return PLANE_CUT_BELOW;
  return PLANE_CUT_ON;
}

int planeCutStart(obj3dDef *mesh, const plane3dDef *plane)
{
  planeCutReset();
  cut.tolerance = 0.01f;
  int n = mesh->nbVertices;
  for (int v = 0; v < n; v++)
    cutValues.resize((size_t)n);
  for (int v = 0; v < n; v++)
    cutValues[v] = vec3dDot(&mesh->vertices[v], &plane->normal);
  cut.index = new planeCutIndexDef();
  cut.index->capacity = 0;
  if (n > 0) {
    cut.map = (int *)memAlloc((int64_t)n * sizeof(int));
    cut.classes = (uint8_t *)memAlloc(n);
    if (!cut.map || !cut.classes)
      return 0;
  }
  for (int v = 0; v < n; v++) {
    cut.map[v] = -1;
    cut.classes[v] = (uint8_t)classifyValue(cutValues[v], plane);
  }
  return 1;
}

int planeCutClassify(const point3dDef *point, const plane3dDef *plane)
{
  return classifyValue(point->eye.x, plane);
}

// Appends a point to the new vertex array; its index, -1 when memory runs out.
static int addVertex(const vertex3dDef *p)
{
  planeCutIndexDef *ix = cut.index;
  if (cut.nbVertices == ix->capacity) {
    int cap = ix->capacity ? 2 * ix->capacity : 64;
    vertex3dDef *grown = (vertex3dDef *)memAlloc((int64_t)cap * sizeof(vertex3dDef));
    if (!grown)
      return -1;
    if (cut.nbVertices)
      memcpy(grown, cut.vertices, (size_t)cut.nbVertices * sizeof(vertex3dDef));
    coreFree(cut.vertices);
    cut.vertices = grown;
    ix->capacity = cap;
  }
  cut.vertices[cut.nbVertices] = *p;
  return cut.nbVertices++;
}

static int keepVertex(obj3dDef *mesh, int v)
{
  if (cut.map[v] < 0)
    cut.map[v] = addVertex(&mesh->vertices[v]);
  return cut.map[v];
}

static planeCutSegDef *addSeg(listDef **list, int kind, int first, int second, segmentDef *edge)
{
  planeCutSegDef *s = (planeCutSegDef *)memAlloc(sizeof(planeCutSegDef));
  if (!s)
    return NULL;
  s->kind = kind;
  s->first = first;
  s->second = second;
  s->edge = edge;
  listAdd(list, s);
  return s;
}

static void addEdgeRecord(int kind, int first, int second, segmentDef *edge)
{
  planeCutSegDef *s = addSeg(&cut.edges, kind, first, second, edge);
  if (s)
    cut.index->edges[topoPairKey(edge->vertex0, edge->vertex1)] = s;
}

static bool vertexIn(const obj3dDef *mesh, int v)
{
  return v >= 0 && v < mesh->nbVertices;
}

void planeCutEdge(obj3dDef *mesh, segmentDef *edge, const plane3dDef *plane)
{
  int a = edge->vertex0, b = edge->vertex1;
  if (!vertexIn(mesh, a) || !vertexIn(mesh, b))
    return;
  int ca = cut.classes[a], cb = cut.classes[b];
  if (ca != PLANE_CUT_BELOW)
    keepVertex(mesh, a);
  if (cb != PLANE_CUT_BELOW)
    keepVertex(mesh, b);
  if (ca != PLANE_CUT_BELOW && cb != PLANE_CUT_BELOW) {
    addEdgeRecord(PLANE_CUT_WHOLE, cut.map[a], cut.map[b], edge);
    return;
  }
  if (ca != PLANE_CUT_ABOVE && cb != PLANE_CUT_ABOVE)
    return;
  // One end above, the other below: the crossing point.
  const vertex3dDef *A = &mesh->vertices[a], *B = &mesh->vertices[b];
  float t = (plane->D - cutValues[a]) / (cutValues[b] - cutValues[a]);
  vertex3dDef x;
  memset(&x, 0, sizeof x);
  x.x = A->x + t * (B->x - A->x);
  x.y = A->y + t * (B->y - A->y);
  x.z = A->z + t * (B->z - A->z);
  int xi = addVertex(&x);
  if (ca == PLANE_CUT_ABOVE)
    addEdgeRecord(PLANE_CUT_CROSSED, cut.map[a], xi, edge);
  else
    addEdgeRecord(PLANE_CUT_CROSSED, xi, cut.map[b], edge);
}

void planeCutKeepEdge(obj3dDef *mesh, segmentDef *edge)
{
  int a = edge->vertex0, b = edge->vertex1;
  if (!vertexIn(mesh, a) || !vertexIn(mesh, b))
    return;
  keepVertex(mesh, a);
  keepVertex(mesh, b);
  addEdgeRecord(PLANE_CUT_WHOLE, cut.map[a], cut.map[b], edge);
}

planeCutSegDef *planeCutFindEdge(int a, int b)
{
  if (!cut.index)
    return NULL;
  auto it = cut.index->edges.find(topoPairKey(a, b));
  return it == cut.index->edges.end() ? NULL : it->second;
}

planeCutSegDef *planeCutFindBorder(int a, int b)
{
  if (!cut.index)
    return NULL;
  auto it = cut.index->borders.find(topoPairKey(a, b));
  return it == cut.index->borders.end() ? NULL : it->second;
}

// A border segment from a to b unless one joins them already.
static void addBorder(int a, int b)
{
  if (a == b || planeCutFindBorder(a, b))
    return;
  planeCutSegDef *s = addSeg(&cut.borders, PLANE_CUT_WHOLE, a, b, NULL);
  if (s)
    cut.index->borders[topoPairKey(a, b)] = s;
}

// The point that the edge record of the side from source vertex kept to
// source vertex other puts in place of other; -1 when the side has none.
static int crossingOf(int kept, int other)
{
  planeCutSegDef *s = planeCutFindEdge(kept, other);
  if (!s)
    return -1;
  return s->first == cut.map[kept] ? s->second : s->first;
}

// A face record for the face list copying src's plane, shading values and
// colours; NULL when memory runs out.
static face3dDef *newFaceRecord(const face3dDef *src, const std::vector<int> &corners)
{
  face3dDef *f = face3dArrayNew(1);
  if (!f)
    return NULL;
  f->vertexIndexes = (int *)memAlloc((int64_t)corners.size() * sizeof(int));
  if (!f->vertexIndexes) {
    memFree(f);
    return NULL;
  }
  f->nbPoints = (int)corners.size();
  memcpy(f->vertexIndexes, corners.data(), corners.size() * sizeof(int));
  if (src) {
    f->norm = src->norm;
    f->D = src->D;
    face3dCopyLevels(f, src);
    f->red = src->red;
    f->green = src->green;
    f->blue = src->blue;
    f->colorIndex = src->colorIndex;
  }
  return f;
}

int planeCutFace(obj3dDef *mesh, int index, const plane3dDef *plane)
{
  (void)plane;
  if (index < 0 || index >= mesh->nbFaces)
    return 0;
  const face3dDef *src = &mesh->faces[index];
  int n = src->nbPoints;
  const int *vi = src->vertexIndexes;
  for (int k = 0; k < n; k++)
    if (!vertexIn(mesh, vi[k]))
      return 0;
  auto cls = [&](int k) { return (int)cut.classes[vi[k % n]]; };

  // 1. and 2. The size of the kept part and where its walk starts.
  int j = 0, start = -1;
  for (int k = 0; k < n; k++) {
    int c = cls(k), d = cls(k + 1);
    j += c != PLANE_CUT_BELOW;
    j += (c == PLANE_CUT_ABOVE && d == PLANE_CUT_BELOW) || (c == PLANE_CUT_BELOW && d == PLANE_CUT_ABOVE);
    if (start < 0 && c == PLANE_CUT_ABOVE)
      start = k;
  }
  if (j < 3 || start < 0)
    return 0;

  // 4. The walk.  Past a run of points below the plane, b is the first
  // point not below; the point that closes the run is b itself when on the
  // plane, else the crossing on the side into b.
  std::vector<int> pts;
  pts.reserve((size_t)j);
  int a = start;
  bool failed = false;
  auto closeRun = [&](int from, int *next) {
    int b = (from + 1) % n;
    while (cls(b) == PLANE_CUT_BELOW)
      b = (b + 1) % n;
    if (cls(b) == PLANE_CUT_ON) {
      *next = b + 1;
      return cut.map[vi[b]];
    }
    *next = b;
    return crossingOf(vi[b], vi[(b + n - 1) % n]);
  };
  for (int steps = 0; (int)pts.size() < j && !failed; steps++) {
    if (steps > 2 * n + 2) {
      failed = true;
      break;
    }
    int c = cls(a), d = cls(a + 1), va = vi[a % n];
    if (c == PLANE_CUT_ABOVE) {
      pts.push_back(cut.map[va]);
      if (d != PLANE_CUT_BELOW) {
        a++;
        continue;
      }
      int o = crossingOf(va, vi[(a + 1) % n]);
      int p = closeRun(a % n, &a);
      if (o < 0 || p < 0) {
        failed = true;
        break;
      }
      pts.push_back(o);
      pts.push_back(p);
      addBorder(o, p);
    } else if (c == PLANE_CUT_ON) {
      pts.push_back(cut.map[va]);
      if (d == PLANE_CUT_BELOW) {
        int p = closeRun(a % n, &a);
        if (p < 0) {
          failed = true;
          break;
        }
        pts.push_back(p);
        addBorder(cut.map[va], p);
        continue;
      }
      if (d == PLANE_CUT_ON)
        addBorder(cut.map[va], cut.map[vi[(a + 1) % n]]);
      a++;
    } else {
      a++;
    }
  }
  if (failed || (int)pts.size() != j)
    return 0;

  // Points that repeat their neighbour (a face that kept an end of an edge
  // left whole) stand once.
  std::vector<int> corners;
  for (int k = 0; k < j; k++)
    if (pts[k] != pts[(k + 1) % j])
      corners.push_back(pts[k]);
  if (corners.size() < 3)
    return 0;
  face3dDef *f = newFaceRecord(src, corners);
  if (!f)
    return 0;
  listAdd(&cut.faces, f);
  cut.nbFaces++;
  return 1;
}

int planeCutCaps(obj3dDef *mesh, listDef *borders)
{
  // The working list: the border records in the order they were made.
  std::vector<planeCutSegDef *> work;
  for (listDef *l = borders; l; l = l->next)
    work.push_back((planeCutSegDef *)l->item);
  std::reverse(work.begin(), work.end());
  int n = (int)work.size();
  std::vector<uint8_t> removed((size_t)n, 0);
  std::unordered_map<int, std::vector<int>> at;  // vertex -> working positions, ascending
  for (int i = 0; i < n; i++) {
    at[work[i]->first].push_back(i);
    if (work[i]->second != work[i]->first)
      at[work[i]->second].push_back(i);
  }
  const face3dDef *model = mesh->nbFaces > 0 ? &mesh->faces[0] : NULL;
  int caps = 0;
  for (int first = 0; first < n; first++) {
    if (removed[first])
      continue;
    removed[first] = 1;
    int start = work[first]->first, end = work[first]->second;
    std::vector<int> chain = {end};  // built back to front
    while (end != start) {
      int found = -1;
      for (int i : at[end])
        if (!removed[i]) {
          found = i;
          break;
        }
      if (found < 0)
        break;
      removed[found] = 1;
      end = work[found]->first == end ? work[found]->second : work[found]->first;
      chain.push_back(end);
    }
    // A chain that does not close gives no cap; the others still do.
    if (end != start || chain.size() < 3)
      continue;
    std::reverse(chain.begin(), chain.end());
    face3dDef *f = newFaceRecord(model, chain);
    if (!f)
      continue;
    listAdd(&cut.faces, f);
    cut.nbFaces++;
    caps++;
  }
  return caps;
}

// The cut of mesh by plane; listed (when not NULL) marks the edges to cut,
// the others being kept whole.
static obj3dDef *cutMesh(obj3dDef *mesh, const plane3dDef *plane, const std::vector<uint8_t> *listed)
{
  if (!planeCutStart(mesh, plane)) {
    planeCutReset();
    return NULL;
  }
  // A mesh without its edge list is cut along edges built for the purpose.
  obj3dDef withEdges = *mesh;
  bool ownEdges = !mesh->edges && mesh->nbFaces > 0;
  if (ownEdges) {
    withEdges.edges = NULL;
    withEdges.nbEdges = 0;
    obj3dBuildEdges(&withEdges, NULL);
  }
  int ne = withEdges.edges ? withEdges.nbEdges : 0;
  for (int i = 0; i < ne; i++) {
    if (!listed || (*listed)[i])
      planeCutEdge(mesh, &withEdges.edges[i], plane);
    else
      planeCutKeepEdge(mesh, &withEdges.edges[i]);
  }
  for (int i = 0; i < mesh->nbFaces; i++)
    planeCutFace(mesh, i, plane);
  int nbCaps = planeCutCaps(mesh, cut.borders);
  if (ownEdges)
    coreFree(withEdges.edges);

  obj3dDef *out = obj3dNew();
  face3dDef *faces = cut.nbFaces ? face3dArrayNew(cut.nbFaces) : NULL;
  if (!out || (cut.nbFaces && !faces)) {
    coreFree(out);
    coreFree(faces);
    planeCutReset();
    return NULL;
  }
  out->nbVertices = cut.nbVertices;
  out->vertices = cut.vertices;
  cut.vertices = NULL;
  cut.nbVertices = 0;
  int k = 0;
  for (listDef *l = cut.faces; l; l = l->next)
    faces[k++] = *(const face3dDef *)l->item;
  listFreeWith(&cut.faces, planeCutItemFree);
  out->faces = faces;
  out->nbFaces = k;
  obj3dUpdateGeometry(out);
  obj3dBuildEdges(out, NULL);

  // Caps face away from the kept side, then split into convex faces; the
  // last cap first keeps the lower cap indices valid.
  for (int c = nbCaps - 1; c >= 0; c--) {
    if (vec3dDot(&plane->normal, &out->faces[c].norm) > 0.0f)
      face3dReverse(&out->faces[c]);
    obj3dFaceToConvex(out, c);
  }
  planeCutReset();
  return out;
}

obj3dDef *obj3dCutByPlane(obj3dDef *mesh, const plane3dDef *plane)
{
  if (!mesh || !plane)
    return NULL;
  return cutMesh(mesh, plane, NULL);
}

obj3dDef *obj3dCutEdgesByPlane(const planeCutEdgesDef *request)
{
  if (!request || !request->mesh)
    return NULL;
  obj3dDef *mesh = request->mesh;
  std::vector<uint8_t> listed(mesh->edges ? (size_t)mesh->nbEdges : 0, 0);
  for (listDef *l = request->edges; l; l = l->next) {
    int e = dblEdgeIndex(mesh, (const segmentDef *)l->item);
    if (e >= 0)
      listed[e] = 1;
  }
  return cutMesh(mesh, &request->plane, &listed);
}

listDef *obj3dEdgesBehindPlane(obj3dDef *mesh, const plane3dDef *plane, listDef *seeds)
{
  if (!mesh || !plane || !seeds)
    return NULL;
  cut.tolerance = 0.01f;
  int nv = mesh->nbVertices, ne = mesh->edges ? mesh->nbEdges : 0;

  // The edges at each vertex, in edge order.
  std::vector<int> start((size_t)nv + 1, 0), inc;
  for (int i = 0; i < ne; i++) {
    const segmentDef *e = &mesh->edges[i];
    if (!vertexIn(mesh, e->vertex0) || !vertexIn(mesh, e->vertex1))
      continue;
    start[e->vertex0 + 1]++;
    if (e->vertex1 != e->vertex0)
      start[e->vertex1 + 1]++;
  }
  for (int v = 0; v < nv; v++)
    start[v + 1] += start[v];
  inc.resize((size_t)start[nv]);
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int i = 0; i < ne; i++) {
    const segmentDef *e = &mesh->edges[i];
    if (!vertexIn(mesh, e->vertex0) || !vertexIn(mesh, e->vertex1))
      continue;
    inc[fill[e->vertex0]++] = i;
    if (e->vertex1 != e->vertex0)
      inc[fill[e->vertex1]++] = i;
  }

  // The to-do list takes new vertices at its front: a stack.
  enum { NONE, TODO, DONE };
  std::vector<uint8_t> state((size_t)nv, NONE), inResult((size_t)ne, 0);
  std::vector<int> todo;
  for (listDef *l = seeds; l; l = l->next) {
    intptr_t v = (intptr_t)l->item;
    if (v >= 0 && v < nv) {
      todo.push_back((int)v);
      state[v] = TODO;
    }
  }
  listDef *result = NULL;
  while (!todo.empty()) {
    int v = todo.back();
    todo.pop_back();
    state[v] = DONE;
    for (int k = start[v]; k < start[v + 1]; k++) {
      int i = inc[k];
      if (inResult[i])
        continue;
      inResult[i] = 1;
      segmentDef *e = &mesh->edges[i];
      listAdd(&result, e);
      int w = e->vertex0 == v ? e->vertex1 : e->vertex0;
      if (classifyValue(vec3dDot(&mesh->vertices[w], &plane->normal), plane) != PLANE_CUT_ABOVE && state[w] == NONE) {
        todo.push_back(w);
        state[w] = TODO;
      }
    }
  }
  return result;
}
