// Face separation and orientation.
#include "faceorient.h"

#include <stdint.h>
#include <string.h>

#include <functional>
#include <queue>
#include <vector>

#include "coreint.h"
#include "dblint.h"
#include "facerepl.h"
#include "topoint.h"

// ---- Separation -------------------------------------------------------------------

// A new array of the points whose keep entry is set, in order, and their new
// numbers in number[]; NULL when none is kept.  *ok becomes 0 when memory
// runs out.
static vertex3dDef *keptPoints(const vertex3dDef *points, int n, const std::vector<uint8_t> &keep,
                              std::vector<int> &number, int *count, int *ok)
{
  number.assign((size_t)n, -1);
  int c = 0;
  for (int i = 0; i < n; i++)
    if (keep[i])
      number[i] = c++;
  *count = c;
  if (!c)
    return NULL;
  vertex3dDef *out = (vertex3dDef *)memAlloc((int64_t)c * sizeof(vertex3dDef));
  if (!out) {
    *ok = 0;
    return NULL;
  }
  for (int i = 0; i < n; i++)
    if (keep[i])
      out[number[i]] = points[i];
  return out;
}

// The new number of point i; 0 for an index outside the old points.
static int newNumber(const std::vector<int> &number, int i)
{
  return i >= 0 && i < (int)number.size() && number[i] >= 0 ? number[i] : 0;
}

// The corners of f through the new numbers: vertices always, normals when f
// has them.  0 when memory runs out (f unchanged).
static int renumberCorners(face3dDef *f, const std::vector<int> &vnum, const std::vector<int> &nnum, int copy)
{
  int n = f->nbPoints;
  int *vi = copy ? (int *)memAlloc((int64_t)n * sizeof(int)) : f->vertexIndexes;
  int *ni = f->normalIndexes && copy ? (int *)memAlloc((int64_t)n * sizeof(int)) : f->normalIndexes;
  if (!vi || (f->normalIndexes && !ni)) {
    if (copy) {
      coreFree(vi);
      coreFree(ni);
    }
    return 0;
  }
  for (int k = 0; k < n; k++) {
    vi[k] = newNumber(vnum, f->vertexIndexes[k]);
    if (ni)
      ni[k] = newNumber(nnum, f->normalIndexes[k]);
  }
  f->vertexIndexes = vi;
  f->normalIndexes = ni;
  return 1;
}

obj3dDef *obj3dSeparateFaces(obj3dDef *mesh, listDef *faces, int remove)
{
  if (!mesh || !faces)
    return NULL;
  int nf = mesh->faces ? mesh->nbFaces : 0, nv = mesh->nbVertices, nn = mesh->nbNormals;

  // 1. Marks: the listed faces; the points each side uses.
  std::vector<uint8_t> listed((size_t)nf, 0);
  for (listDef *l = faces; l; l = l->next) {
    intptr_t i = (intptr_t)l->item;
    if (i >= 0 && i < nf)
      listed[i] = 1;
  }
  std::vector<uint8_t> stayV((size_t)nv, 0), takeV((size_t)nv, 0), stayN((size_t)nn, 0), takeN((size_t)nn, 0);
  int nbTaken = 0;
  for (int i = 0; i < nf; i++) {
    const face3dDef *f = &mesh->faces[i];
    int taken = listed[i];
    nbTaken += taken;
    for (int k = 0; k < f->nbPoints; k++) {
      int v = f->vertexIndexes[k];
      if (v >= 0 && v < nv)
        (taken ? takeV : stayV)[v] = 1;
      int m = f->normalIndexes ? f->normalIndexes[k] : -1;
      if (m >= 0 && m < nn)
        (taken ? takeN : stayN)[m] = 1;
    }
  }

  // 2. and 3. The new mesh's points.
  obj3dDef *out = obj3dNew();
  if (!out)
    return NULL;
  std::vector<int> vnum, nnum;
  int ok = 1;
  out->vertices = keptPoints(mesh->vertices, nv, takeV, vnum, &out->nbVertices, &ok);
  out->normals = keptPoints(mesh->normals, nn, takeN, nnum, &out->nbNormals, &ok);

  // 4. Copies of the listed faces, untextured.
  if (ok && nbTaken) {
    out->faces = face3dArrayNew(nbTaken);
    ok = out->faces != NULL;
  }
  for (int i = 0; ok && i < nf; i++) {
    face3dDef *src = &mesh->faces[i];
    if (!listed[i])
      continue;
    face3dDef *f = &out->faces[out->nbFaces];
    *f = *src;
    f->tex = NULL;  // a copy: the source keeps its maps
    if (!renumberCorners(f, vnum, nnum, 1)) {
      f->vertexIndexes = f->normalIndexes = NULL;
      f->nbPoints = 0;
      ok = 0;
      break;
    }
    f->drawFunc = f->normalIndexes ? draw3dFacePhongRaster : draw3dFaceFlatRaster;
    out->nbFaces++;
  }
  if (!ok) {
    obj3dFree(out);
    return NULL;
  }

  // 5. The source keeps the other faces and the points they use.
  if (remove == 1) {
    std::vector<int> svnum, snnum;
    int nbV, nbN;
    vertex3dDef *verts = keptPoints(mesh->vertices, nv, stayV, svnum, &nbV, &ok);
    vertex3dDef *norms = keptPoints(mesh->normals, nn, stayN, snnum, &nbN, &ok);
    if (ok) {
      int kept = 0;
      for (int i = 0; i < nf; i++) {
        face3dDef *f = &mesh->faces[i];
        if (listed[i]) {
          face3dRelease(f);
          continue;
        }
        renumberCorners(f, svnum, snnum, 0);
        mesh->faces[kept++] = *f;
      }
      mesh->nbFaces = kept;
      coreFree(mesh->vertices);
      coreFree(mesh->normals);
      mesh->vertices = verts;
      mesh->nbVertices = nbV;
      mesh->normals = norms;
      mesh->nbNormals = nbN;
    } else {
      coreFree(verts);
      coreFree(norms);
    }
  }

  // 6. Both meshes get their edges and bounding spheres.
  topoRebuildEdges(mesh);
  topoRebuildEdges(out);
  obj3dComputeBoundSphere(mesh);
  obj3dComputeBoundSphere(out);
  return out;
}

// ---- Orientation -----------------------------------------------------------------
//
// The defined walk marks the first unmarked face, then repeatedly takes the
// first edge (in edge order) with exactly one marked face, sets the other
// face against the marked one and starts again from the first edge.  Marks
// only grow, so an edge that has two marked faces never qualifies again: a
// min-heap of the edges of every newly marked face yields the same edge at
// every step, each edge entering at most twice.

// Reverses u when it runs the same way as v along the edge from a to b.
static void orientAgainst(face3dDef *u, const face3dDef *v, int a, int b)
{
  int pa = topoCornerOf(v, a), pe = topoCornerOf(u, a);
  if (pa < 0 || pe < 0)
    return;
  int c = v->vertexIndexes[(pa + 1) % v->nbPoints];
  int after = u->vertexIndexes[(pe + 1) % u->nbPoints];
  int before = u->vertexIndexes[(pe + u->nbPoints - 1) % u->nbPoints];
  if ((c == b && after == b) || (c != b && before == b))
    face3dReverse(u);
}

void obj3dFixOrientation(obj3dDef *mesh)
{
  if (!mesh || !mesh->faces)
    return;
  int nf = mesh->nbFaces, ne = mesh->edges ? mesh->nbEdges : 0;
  face3dDef *faces = mesh->faces;
  std::vector<uint8_t> reached((size_t)nf, 0);

  // The edges of every face, in edge order; border edges link nothing.
  std::vector<int> ends((size_t)ne * 2, -1), start((size_t)nf + 1, 0);
  for (int i = 0; i < ne; i++) {
    int f0 = obj3dFaceIndexOk(mesh, mesh->edges[i].face0), f1 = obj3dFaceIndexOk(mesh, mesh->edges[i].face1);
    if (f0 < 0 || f1 < 0 || f0 == f1)
      continue;
    ends[2 * i] = f0;
    ends[2 * i + 1] = f1;
    start[f0 + 1]++;
    start[f1 + 1]++;
  }
  for (int f = 0; f < nf; f++)
    start[f + 1] += start[f];
  std::vector<int> inc((size_t)start[nf]), fill(start.begin(), start.end() - 1);
  for (int i = 0; i < ne; i++)
    if (ends[2 * i] >= 0) {
      inc[fill[ends[2 * i]]++] = i;
      inc[fill[ends[2 * i + 1]]++] = i;
    }

  std::priority_queue<int, std::vector<int>, std::greater<int>> heap;
  auto mark = [&](int f) {
    reached[f] = 1;
    for (int k = start[f]; k < start[f + 1]; k++)
      heap.push(inc[k]);
  };
  for (int first = 0; first < nf; first++) {
    if (reached[first])
      continue;
    mark(first);
    while (!heap.empty()) {
      int e = heap.top();
      heap.pop();
      int f0 = ends[2 * e], f1 = ends[2 * e + 1];
      if (reached[f0] == reached[f1])
        continue;
      int v = reached[f0] ? f0 : f1, u = reached[f0] ? f1 : f0;
      orientAgainst(&faces[u], &faces[v], mesh->edges[e].vertex0, mesh->edges[e].vertex1);
      mark(u);
    }
  }
}
