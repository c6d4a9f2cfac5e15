// Vertex operations.
#include "vertops.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "coreint.h"
#include "facerepl.h"
#include "polysplit.h"
#include "topoint.h"

static int vertexIn(const obj3dDef *mesh, int v)
{
  return mesh && v >= 0 && v < mesh->nbVertices;
}

static int hasEdges(const obj3dDef *mesh)
{
  return mesh->nbEdges > 0 && mesh->edges;
}

static float distance2(const obj3dDef *mesh, int a, int b)
{
  vec3dDef d;
  vec3dSub(&d, &mesh->vertices[a], &mesh->vertices[b]);
  return vec3dDot(&d, &d);
}

// Removes one vertex (indices above it move down).
static int removeVertex(obj3dDef *mesh, int v)
{
  std::vector<uint8_t> keep((size_t)mesh->nbVertices, 1);
  keep[v] = 0;
  return topoRemoveVertices(mesh, keep.data());
}

// ---- Inserting on an edge ---------------------------------------------------------

void obj3dInsertVertexOnEdge(obj3dDef *mesh, int a, int b, float t)
{
  topoCheckDef check(mesh, "obj3dInsertVertexOnEdge");
  if (!vertexIn(mesh, a) || !vertexIn(mesh, b))
    return;
  float s = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
  vertex3dDef p;
  topoLerpPoint(&mesh->vertices[a], &mesh->vertices[b], s, &p);
  int n = mesh->nbVertices;
  if (!topoAppendPoints(&mesh->vertices, &mesh->nbVertices, &p, 1))
    return;
  vertex3dDef normal;
  int newNormal = 0;
  for (int i = 0; a != b && i < mesh->nbFaces; i++) {
    face3dDef *f = &mesh->faces[i];
    for (int k = 0; k < f->nbPoints; k++) {
      int j = (k + 1) % f->nbPoints;
      int vk = f->vertexIndexes[k], vj = f->vertexIndexes[j];
      if (!((vk == a && vj == b) || (vk == b && vj == a)))
        continue;
      int ka = vk == a ? k : j, kb = vk == a ? j : k;
      int na = f->normalIndexes ? f->normalIndexes[ka] : 0, nb = f->normalIndexes ? f->normalIndexes[kb] : 0;
      int ta[2] = {0, 0}, tb[2] = {0, 0};
      int textured = topoTextured(f);
      if (textured)
        for (int c = 0; c < 2; c++) {
          ta[c] = face3dTexturePos(f)[ka][c];
          tb[c] = face3dTexturePos(f)[kb][c];
        }
      if (!topoCornersInsert(f, k + 1, 1))
        break;
      f->vertexIndexes[k + 1] = n;
      if (f->normalIndexes) {
        if (!newNormal) {
          topoLerpPoint(&mesh->normals[na], &mesh->normals[nb], s, &normal);
          newNormal = 1;
        }
        f->normalIndexes[k + 1] = mesh->nbNormals;
      }
      if (textured)
        for (int c = 0; c < 2; c++)
          face3dTexturePos(f)[k + 1][c] = (int)((1.0f - s) * (float)ta[c] + s * (float)tb[c]);
      k++;  // past the new corner
    }
  }
  if (newNormal)
    topoAppendPoints(&mesh->normals, &mesh->nbNormals, &normal, 1);
  int e = a != b && hasEdges(mesh) ? topoFindEdge(mesh, a, b) : -1;
  if (e < 0)
    return;
  segmentDef *edges = (segmentDef *)memAlloc((int64_t)(mesh->nbEdges + 1) * sizeof(segmentDef));
  if (!edges)
    return;
  memcpy(edges, mesh->edges, (size_t)mesh->nbEdges * sizeof(segmentDef));
  segmentDef *cut = &edges[e], *add = &edges[mesh->nbEdges];
  *add = *cut;
  if (cut->vertex0 == a) {
    cut->vertex1 = n;  // (a, n), then (n, b)
    add->vertex0 = n;
  } else {
    cut->vertex0 = n;  // (n, a), then (b, n)
    add->vertex1 = n;
  }
  memFree(mesh->edges);
  mesh->edges = edges;
  mesh->nbEdges++;
}

// ---- Fans, collapses, deletions ------------------------------------------------------

void obj3dFanAroundVertex(obj3dDef *mesh, int v)
{
  topoCheckDef check(mesh, "obj3dFanAroundVertex");
  if (!mesh)
    return;
  // Highest face first, so the lower indices stay where they are.
  faceEditDef *ed = NULL;
  for (int i = mesh->nbFaces - 1; i >= 0; i--) {
    face3dDef *f = &mesh->faces[i];
    if (f->nbPoints <= 3 || topoCornerOf(f, v) < 0)
      continue;
    face3dDef *tris;
    int c = face3dFan(mesh->vertices, f, v, &tris);
    if (c <= 0)
      continue;
    if (!ed)
      ed = faceEditBegin(mesh);
    faceEditReplace(ed, i, tris, c, NULL, 0, NULL, 0);
    memFree(tris);
  }
  if (ed)
    faceEditEnd(ed);
}

static int vertexUsed(const obj3dDef *mesh, int v)
{
  for (int i = 0; i < mesh->nbFaces; i++)
    if (topoCornerOf(&mesh->faces[i], v) >= 0)
      return 1;
  return 0;
}

int obj3dCollapseEdge(obj3dDef *mesh, int a, int b)
{
  topoCheckDef check(mesh, "obj3dCollapseEdge");
  if (!vertexIn(mesh, a) || !vertexIn(mesh, b) || !hasEdges(mesh) || a == b)
    return 0;
  obj3dFanAroundVertex(mesh, a);
  if (!vertexUsed(mesh, a) || topoFindEdge(mesh, a, b) < 0)
    return 0;
  // After the fan every face of a is a triangle, so the faces that hold b
  // too are those of the edge (more than two only where the edge is shared
  // by more): they would fold to nothing and go.
  int w = 0;
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef f = mesh->faces[i];
    int ka = topoCornerOf(&f, a);
    if (ka >= 0 && topoCornerOf(&f, b) >= 0) {
      face3dRelease(&f);
      continue;
    }
    if (ka >= 0)
      for (int k = 0; k < f.nbPoints; k++)
        if (f.vertexIndexes[k] == a)
          f.vertexIndexes[k] = b;
    mesh->faces[w++] = f;
  }
  mesh->nbFaces = w;
  if (!w) {
    memFree(mesh->faces);
    mesh->faces = NULL;
  }
  removeVertex(mesh, a);
  topoRebuildEdges(mesh);
  return 1;
}

void obj3dMergeVertices(obj3dDef *mesh, int a, int b)
{
  topoCheckDef check(mesh, "obj3dMergeVertices");
  if (!vertexIn(mesh, a) || !vertexIn(mesh, b) || !hasEdges(mesh) || a == b)
    return;
  if (topoFindEdge(mesh, a, b) >= 0) {
    obj3dCollapseEdge(mesh, a, b);
    return;
  }
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *f = &mesh->faces[i];
    for (int k = 0; k < f->nbPoints; k++)
      if (f->vertexIndexes[k] == b)
        f->vertexIndexes[k] = a;
  }
  for (int i = 0; i < mesh->nbEdges; i++) {
    segmentDef *e = &mesh->edges[i];
    e->vertex0 = e->vertex0 == b ? a : e->vertex0;
    e->vertex1 = e->vertex1 == b ? a : e->vertex1;
  }
  removeVertex(mesh, b);
  // Edges of b that a had too would now be twice in the list.
  topoRebuildEdges(mesh);
}

// The inner point of a chain leaves its faces only when each face keeps 3
// corners and the side it gains is new; otherwise v is collapsed instead.
static int chainRemovable(const obj3dDef *mesh, int v, int w1, int w2)
{
  if (w1 == v || w2 == v || w1 == w2 || topoFindEdge(mesh, w1, w2) >= 0)
    return 0;
  for (int i = 0; i < mesh->nbFaces; i++) {
    const face3dDef *f = &mesh->faces[i];
    int k = topoCornerOf(f, v), n = f->nbPoints;
    if (k < 0)
      continue;
    int prev = f->vertexIndexes[(k + n - 1) % n], next = f->vertexIndexes[(k + 1) % n];
    if (n < 4 || topoCornerOf(f, v) != k || std::count(f->vertexIndexes, f->vertexIndexes + n, v) != 1 ||
        !((prev == w1 && next == w2) || (prev == w2 && next == w1)))
      return 0;
  }
  return 1;
}

int obj3dDeleteVertex(obj3dDef *mesh, int v)
{
  topoCheckDef check(mesh, "obj3dDeleteVertex");
  if (!vertexIn(mesh, v) || !hasEdges(mesh))
    return 0;
  int count = 0, e1 = -1, e2 = -1;
  for (int i = 0; i < mesh->nbEdges; i++) {
    const segmentDef *e = &mesh->edges[i];
    if (e->vertex0 != v && e->vertex1 != v)
      continue;
    count++;
    if (e1 < 0)
      e1 = i;
    else if (e2 < 0)
      e2 = i;
  }
  if (count == 2) {
    // Ends and corners are read before any renumbering.
    segmentDef *s1 = &mesh->edges[e1], *s2 = &mesh->edges[e2];
    int w1 = s1->vertex0 == v ? s1->vertex1 : s1->vertex0;
    int w2 = s2->vertex0 == v ? s2->vertex1 : s2->vertex0;
    if (chainRemovable(mesh, v, w1, w2)) {
      for (int i = 0; i < mesh->nbFaces; i++) {
        int k = topoCornerOf(&mesh->faces[i], v);
        if (k >= 0)
          topoCornerRemove(&mesh->faces[i], k);
      }
      if (s2->vertex0 == v)
        s2->vertex0 = w1;
      else
        s2->vertex1 = w1;
      memmove(s1, s1 + 1, (size_t)(mesh->nbEdges - e1 - 1) * sizeof(segmentDef));
      mesh->nbEdges--;
      removeVertex(mesh, v);
      return 1;
    }
  }
  obj3dFanAroundVertex(mesh, v);
  if (!vertexUsed(mesh, v))
    return removeVertex(mesh, v) ? 1 : 0;
  int w = -1;
  float best = 0.0f;
  for (int i = 0; i < mesh->nbEdges; i++) {
    const segmentDef *e = &mesh->edges[i];
    int other = e->vertex0 == v ? e->vertex1 : e->vertex1 == v ? e->vertex0 : -1;
    if (other < 0 || other == v)
      continue;
    float d = distance2(mesh, v, other);
    if (w < 0 || d < best) {
      w = other;
      best = d;
    }
  }
  if (w < 0)
    return 0;
  return obj3dCollapseEdge(mesh, v, w);
}

// ---- Short edges -------------------------------------------------------------------------
//
// Deleting an end of a short edge changes only the faces around it, but
// doing it through obj3dDeleteVertex rebuilds the edges and renumbers every
// face each time, and restarting the walk at the first edge after each
// deletion makes the pass quadratic.  Here the deletions run on a working
// form: faces keep stable ids (fan triangles get new ids and take their
// face's place in the order), dead vertices and faces are only marked, each
// vertex lists the faces that may use it, and the pairs to look at wait in a
// queue (the edges in order, then the sides a deletion makes).  Each
// deletion does what obj3dDeleteVertex does; the faces, the vertex numbers
// and the edges are rebuilt once at the end.  Where deletions do not share
// faces the result is the same mesh; where they do, the order of the
// deletions (and with it which ends go) may differ.

namespace {

struct shortWorkDef {
  obj3dDef *obj;
  int nbOld;
  std::vector<face3dDef> pieces;      // fan triangles, id nbOld + k
  std::vector<uint8_t> faceDead;      // per id
  std::vector<int> fanStart, fanCount;  // per original id: its triangles
  std::vector<uint8_t> vertexDead;
  std::vector<int> csrStart, csrFaces;  // faces of each vertex at the start
  std::vector<int> addHead, addFace, addNext;  // faces that came to it since
  std::vector<int> stamp;             // per id: last lookup that saw it
  int lookup;
  std::deque<std::pair<int, int>> queue;
  float limit2;                       // distance squared
};

face3dDef *workFace(shortWorkDef *w, int id)
{
  return id < w->nbOld ? &w->obj->faces[id] : &w->pieces[id - w->nbOld];
}

void workAddFace(shortWorkDef *w, int v, int id)
{
  w->addFace.push_back(id);
  w->addNext.push_back(w->addHead[v]);
  w->addHead[v] = (int)w->addFace.size() - 1;
}

// The live faces that use v, each once.
void workFacesOf(shortWorkDef *w, int v, std::vector<int> &out)
{
  out.clear();
  w->lookup++;
  auto take = [&](int id) {
    if (w->faceDead[id] || w->stamp[id] == w->lookup || topoCornerOf(workFace(w, id), v) < 0)
      return;
    w->stamp[id] = w->lookup;
    out.push_back(id);
  };
  for (int i = w->csrStart[v]; i < w->csrStart[v + 1]; i++)
    take(w->csrFaces[i]);
  for (int n = w->addHead[v]; n >= 0; n = w->addNext[n])
    take(w->addFace[n]);
}

// The distinct vertices beside v in its faces.
void workNeighbours(shortWorkDef *w, int v, std::vector<int> &faces, std::vector<int> &out)
{
  workFacesOf(w, v, faces);
  out.clear();
  for (int id : faces) {
    const face3dDef *f = workFace(w, id);
    int n = f->nbPoints;
    for (int k = 0; k < n; k++) {
      if (f->vertexIndexes[k] != v)
        continue;
      for (int nb : {f->vertexIndexes[(k + n - 1) % n], f->vertexIndexes[(k + 1) % n]})
        if (std::find(out.begin(), out.end(), nb) == out.end())
          out.push_back(nb);
    }
  }
}

int workOccurrences(shortWorkDef *w, int v, std::vector<int> &faces)
{
  workFacesOf(w, v, faces);
  int count = 0;
  for (int id : faces) {
    const face3dDef *f = workFace(w, id);
    count += (int)std::count(f->vertexIndexes, f->vertexIndexes + f->nbPoints, v);
  }
  return count;
}

void workQueueShort(shortWorkDef *w, int a, int b)
{
  if (a != b && distance2(w->obj, a, b) < w->limit2)
    w->queue.push_back({std::min(a, b), std::max(a, b)});
}

void workQueueAround(shortWorkDef *w, int v)
{
  std::vector<int> faces, nbs;
  workNeighbours(w, v, faces, nbs);
  for (int nb : nbs)
    workQueueShort(w, v, nb);
}

// obj3dFanAroundVertex on the working form.
void workFan(shortWorkDef *w, int v)
{
  std::vector<int> faces;
  workFacesOf(w, v, faces);
  for (int id : faces) {
    face3dDef *f = workFace(w, id);
    if (f->nbPoints <= 3)
      continue;
    face3dDef *tris;
    int c = face3dFan(w->obj->vertices, f, v, &tris);
    if (c <= 0)
      continue;
    face3dRelease(workFace(w, id));
    w->faceDead[id] = 1;
    w->fanStart[id] = w->nbOld + (int)w->pieces.size();
    w->fanCount[id] = c;
    for (int k = 0; k < c; k++) {
      int pid = w->nbOld + (int)w->pieces.size();
      face3dComputePlane(w->obj, &tris[k]);  // as obj3dReplaceFace does
      w->pieces.push_back(tris[k]);
      w->faceDead.push_back(0);
      w->stamp.push_back(0);
      for (int m = 0; m < 3; m++)
        workAddFace(w, tris[k].vertexIndexes[m], pid);
    }
    memFree(tris);
  }
}

// obj3dCollapseEdge (a into b) on the working form, after the fan.
void workCollapse(shortWorkDef *w, int a, int b)
{
  std::vector<int> faces;
  workFacesOf(w, a, faces);
  for (int id : faces) {
    face3dDef *f = workFace(w, id);
    if (topoCornerOf(f, b) >= 0) {
      face3dRelease(f);
      w->faceDead[id] = 1;
      continue;
    }
    for (int k = 0; k < f->nbPoints; k++)
      if (f->vertexIndexes[k] == a)
        f->vertexIndexes[k] = b;
    workAddFace(w, b, id);
  }
  w->vertexDead[a] = 1;
  workQueueAround(w, b);
}

// obj3dDeleteVertex on the working form.
void workDelete(shortWorkDef *w, int v)
{
  std::vector<int> faces, nbs;
  workNeighbours(w, v, faces, nbs);
  if (nbs.size() == 2 && nbs[0] != v && nbs[1] != v) {
    int w1 = nbs[0], w2 = nbs[1], ok = 1;
    for (int id : faces) {
      const face3dDef *f = workFace(w, id);
      int n = f->nbPoints, k = topoCornerOf(f, v);
      int prev = f->vertexIndexes[(k + n - 1) % n], next = f->vertexIndexes[(k + 1) % n];
      if (n < 4 || std::count(f->vertexIndexes, f->vertexIndexes + n, v) != 1 || prev == next)
        ok = 0;
    }
    std::vector<int> faces1, nbs1;
    workNeighbours(w, w1, faces1, nbs1);
    if (ok && std::find(nbs1.begin(), nbs1.end(), w2) == nbs1.end()) {
      for (int id : faces)
        topoCornerRemove(workFace(w, id), topoCornerOf(workFace(w, id), v));
      w->vertexDead[v] = 1;
      workQueueShort(w, w1, w2);
      return;
    }
  }
  workFan(w, v);
  workNeighbours(w, v, faces, nbs);
  if (faces.empty()) {
    w->vertexDead[v] = 1;
    return;
  }
  int nearest = -1;
  float best = 0.0f;
  for (int nb : nbs) {
    if (nb == v)
      continue;
    float d = distance2(w->obj, v, nb);
    if (nearest < 0 || d < best) {
      nearest = nb;
      best = d;
    }
  }
  if (nearest >= 0)
    workCollapse(w, v, nearest);
}

void workInit(shortWorkDef *w, obj3dDef *obj, float distance)
{
  w->obj = obj;
  w->nbOld = obj->nbFaces;
  w->limit2 = distance * distance;
  w->lookup = 0;
  int nv = obj->nbVertices;
  w->faceDead.assign((size_t)w->nbOld, 0);
  w->stamp.assign((size_t)w->nbOld, 0);
  w->fanStart.assign((size_t)w->nbOld, 0);
  w->fanCount.assign((size_t)w->nbOld, 0);
  w->vertexDead.assign((size_t)nv, 0);
  w->addHead.assign((size_t)nv, -1);
  // Faces of each vertex, each face once per vertex.
  std::vector<int> last((size_t)nv, -1);
  w->csrStart.assign((size_t)nv + 1, 0);
  for (int pass = 0; pass < 2; pass++) {
    std::fill(last.begin(), last.end(), -1);
    std::vector<int> fill;
    if (pass) {
      for (int v = 0; v < nv; v++)
        w->csrStart[v + 1] += w->csrStart[v];
      w->csrFaces.resize((size_t)w->csrStart[nv]);
      fill.assign(w->csrStart.begin(), w->csrStart.end() - 1);
    }
    for (int i = 0; i < w->nbOld; i++) {
      const face3dDef *f = &obj->faces[i];
      for (int k = 0; k < f->nbPoints; k++) {
        int v = f->vertexIndexes[k];
        if (last[v] == i)
          continue;
        last[v] = i;
        if (pass)
          w->csrFaces[fill[v]++] = i;
        else
          w->csrStart[v + 1]++;
      }
    }
  }
  // The edges in order, each as stored: its first end is the one the
  // choice of a tie passes over.
  for (int i = 0; i < obj->nbEdges; i++) {
    const segmentDef *e = &obj->edges[i];
    if (e->vertex0 != e->vertex1 && distance2(obj, e->vertex0, e->vertex1) < w->limit2)
      w->queue.push_back({e->vertex0, e->vertex1});
  }
}

// The faces in order, the live vertices renumbered, the edges rebuilt.  0,
// changing nothing, when memory runs out.
int workFinish(shortWorkDef *w)
{
  obj3dDef *obj = w->obj;
  std::vector<int> order;
  for (int i = 0; i < w->nbOld; i++) {
    if (w->fanCount[i] > 0) {
      for (int k = 0; k < w->fanCount[i]; k++)
        if (!w->faceDead[w->fanStart[i] + k])
          order.push_back(w->fanStart[i] + k);
    } else if (!w->faceDead[i]) {
      order.push_back(i);
    }
  }
  face3dDef *faces = order.empty() ? NULL : face3dArrayNew((int)order.size());
  if (!order.empty() && !faces)
    return 0;
  for (size_t i = 0; i < order.size(); i++)
    faces[i] = *workFace(w, order[i]);
  coreFree(obj->faces);
  obj->faces = faces;
  obj->nbFaces = (int)order.size();
  std::vector<uint8_t> keep((size_t)obj->nbVertices);
  for (int v = 0; v < obj->nbVertices; v++)
    keep[v] = !w->vertexDead[v];
  topoRemoveVertices(obj, keep.data());
  topoRebuildEdges(obj);
  return 1;
}

}  // namespace

int obj3dMergeShortEdges(obj3dDef *mesh, float distance)
{
  topoCheckDef check(mesh, "obj3dMergeShortEdges");
  if (!mesh || !hasEdges(mesh) || !mesh->faces)
    return 0;
  shortWorkDef w;
  workInit(&w, mesh, distance);
  int changed = 0;
  std::vector<int> faces, nbs;
  while (!w.queue.empty()) {
    std::pair<int, int> e = w.queue.front();
    w.queue.pop_front();
    int a = e.first, b = e.second;
    if (a < 0 || b < 0 || a >= mesh->nbVertices || b >= mesh->nbVertices || w.vertexDead[a] || w.vertexDead[b])
      continue;
    workNeighbours(&w, a, faces, nbs);
    if (std::find(nbs.begin(), nbs.end(), b) == nbs.end())
      continue;
    int ca = workOccurrences(&w, a, faces), cb = workOccurrences(&w, b, faces);
    workDelete(&w, ca < cb ? a : b);
    changed = 1;
  }
  return changed && workFinish(&w);
}

// ---- Vertices and normals ------------------------------------------------------------------

int obj3dVertexNormalIndex(const obj3dDef *mesh, int vertex)
{
  if (!mesh || mesh->nbNormals <= 0)
    return -1;
  for (int i = 0; i < mesh->nbFaces; i++) {
    const face3dDef *f = &mesh->faces[i];
    if (!f->normalIndexes)
      continue;
    int k = topoCornerOf(f, vertex);
    if (k >= 0)
      return f->normalIndexes[k];
  }
  return -1;
}

int *obj3dNormalVertexMap(obj3dDef *mesh)
{
  if (!mesh || mesh->nbNormals <= 0)
    return NULL;
  int *map = (int *)memCalloc(mesh->nbNormals, sizeof(int));
  if (!map)
    return NULL;
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *f = &mesh->faces[i];
    for (int k = 0; f->normalIndexes && k < f->nbPoints; k++) {
      int &n = f->normalIndexes[k];
      n = n < 0 ? 0 : n >= mesh->nbNormals ? mesh->nbNormals - 1 : n;
      map[n] = f->vertexIndexes[k];
    }
  }
  return map;
}
