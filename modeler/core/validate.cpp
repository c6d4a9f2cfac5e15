// The mesh validator: a verdict and the first fault, never a print.
#include <assert.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "coreint.h"
#include "obj3d.h"
#include "topoint.h"
#include "zvmem.h"

namespace {

// Carries the caller's text buffer through the checks. A null buffer or a size of 0 drops the
// text, but the verdict stays the same.
struct verdictDef {
  char *why;
  int size;
};

int fault(verdictDef *vd, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Returns 0 whatever happens to the text, so a check can report and fail in one return statement.
// Text longer than the buffer is cut and still terminated.
int fault(verdictDef *vd, const char *fmt, ...)
{
  if (vd->why && vd->size > 0) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(vd->why, vd->size, fmt, ap);
    va_end(ap);
  }
  return 0;
}

// An edge as a set element: the vertex pair and the face pair, each ordered.
struct edgeKeyDef {
  // An edge stored as (7, 3) with faces (5, 2) gets the key 3, 7, 2, 5, so neither the direction
  // of an edge nor the order of its faces counts as a difference.
  int low, high, faceA, faceB;
  bool operator<(const edgeKeyDef &o) const
  {
    if (low != o.low)
      return low < o.low;
    if (high != o.high)
      return high < o.high;
    if (faceA != o.faceA)
      return faceA < o.faceA;
    return faceB < o.faceB;
  }
  bool operator==(const edgeKeyDef &o) const
  {
    return low == o.low && high == o.high && faceA == o.faceA && faceB == o.faceB;
  }
};

// The edges as keys in set order.  A counting sort on the low vertex, then a
// sort inside each vertex's few edges, keeps a million-edge check linear.
std::vector<edgeKeyDef> edgeKeys(const segmentDef *edges, int n, int nbVertices)
{
  // The count for vertex v goes into slot v + 1, so the running sums turn start[v] into the first
  // position of its bucket. For edges (2, 0), (1, 2), (0, 1) over 3 vertices the counts 0, 2, 1, 0
  // become 0, 2, 3, 3. Vertices must already be in range, as they index this array.
  std::vector<int> start(nbVertices + 1, 0);
  for (int i = 0; i < n; i++)
    start[std::min(edges[i].vertex0, edges[i].vertex1) + 1]++;
  for (int v = 0; v < nbVertices; v++)
    start[v + 1] += start[v];
  std::vector<edgeKeyDef> keys(n);
  for (int i = 0; i < n; i++) {
    const segmentDef *e = &edges[i];
    int f0 = e->face0, f1 = e->face1;
    int low = std::min(e->vertex0, e->vertex1);
    // Each placement advances start[low], so after the loop start[v] is the end of bucket v, which
    // the sorting loop below relies on.
    keys[start[low]++] = {low, std::max(e->vertex0, e->vertex1), std::min(f0, f1), std::max(f0, f1)};
  }
  for (int v = 0, from = 0; v < nbVertices; v++) {
    std::sort(keys.begin() + from, keys.begin() + start[v]);
    from = start[v];
  }
  return keys;
}

// Expects the counts and arrays of obj to have passed the tests in obj3dValidate. Returns 1 for a
// sound face, or 0 with the first fault written.
int checkFace(const obj3dDef *obj, int i, verdictDef *vd)
{
  const face3dDef *f = &obj->faces[i];
  if (f->nbPoints < 3)
    return fault(vd, "face %d has %d corners", i, f->nbPoints);
  if (!f->vertexIndexes)
    return fault(vd, "face %d has no vertex indices", i);
  for (int k = 0; k < f->nbPoints; k++)
    if (f->vertexIndexes[k] < 0 || f->vertexIndexes[k] >= obj->nbVertices)
      return fault(vd, "face %d corner %d: vertex %d outside 0..%d", i, k, f->vertexIndexes[k],
                   obj->nbVertices - 1);
  if (f->normalIndexes)
    for (int k = 0; k < f->nbPoints; k++)
      if (f->normalIndexes[k] < 0 || f->normalIndexes[k] >= obj->nbNormals)
        return fault(vd, "face %d corner %d: normal %d outside 0..%d", i, k, f->normalIndexes[k],
                     obj->nbNormals - 1);
  const int maps[4] = {face3dTextureIndex(f), face3dGlossIndex(f), face3dBumpIndex(f), face3dAlphaIndex(f)};
  const char *mapNames[4] = {"texture", "gloss", "bump", "alpha"};
  // Only the upper bound is tested: a negative index means the face has no such map.
  for (int m = 0; m < 4; m++)
    if (maps[m] >= obj->nbTextures)
      return fault(vd, "face %d: %s index %d outside 0..%d", i, mapNames[m], maps[m], obj->nbTextures - 1);
  if (f->tex && maps[0] < 0 && maps[1] < 0 && maps[2] < 0 && maps[3] < 0)
    return fault(vd, "face %d: a texture group naming no map", i);
  if (!face3dMaterial(f))
    return fault(vd, "face %d has no material", i);
  if (!draw3dFuncValid(f->drawFunc))
    return fault(vd, "face %d: unknown routine %d", i, (int)f->drawFunc);
  return 1;
}

}  // namespace

// The order of the tests matters: counts come before the arrays they size, and vertex and face
// ranges before the edge comparison, which indexes by them. The first fault ends the run.
int obj3dValidate(const obj3dDef *obj, char *why, int whySize)
{
  verdictDef vd = {why, whySize};
  if (why && whySize > 0)
    why[0] = 0;
  if (!obj)
    return fault(&vd, "no mesh");
  if (obj->nbVertices < 0 || obj->nbNormals < 0 || obj->nbFaces < 0 || obj->nbEdges < 0 || obj->nbTextures < 0 ||
      obj->nbSaved < 0)
    return fault(&vd, "negative count");
  if ((obj->nbVertices && !obj->vertices) || (obj->nbNormals && !obj->normals) ||
      (obj->nbFaces && !obj->faces) || (obj->nbEdges && !obj->edges) || (obj->nbTextures && !obj->textures) ||
      (obj->nbSaved && !obj->saved))
    return fault(&vd, "array missing for a non-zero count");
  if (obj->nbBoundSpheres < 0 || obj->nbBoundSpheres > 3)
    return fault(&vd, "%d bounding spheres", obj->nbBoundSpheres);
  // A position past the float range draws nowhere and poisons every sum
  // made with it (centres, boxes, normals).
  for (int i = 0; i < obj->nbVertices; i++)
    if (!vec3dIsFinite(&obj->vertices[i]))
      return fault(&vd, "vertex %d at (%g, %g, %g)", i, obj->vertices[i].x, obj->vertices[i].y, obj->vertices[i].z);
  for (int i = 0; i < obj->nbSaved; i++)
    if (!vec3dIsFinite(&obj->saved[i]))
      return fault(&vd, "saved position %d at (%g, %g, %g)", i, obj->saved[i].x, obj->saved[i].y, obj->saved[i].z);
  for (int i = 0; i < obj->nbFaces; i++)
    if (!checkFace(obj, i, &vd))
      return 0;
  for (int i = 0; i < obj->nbEdges; i++) {
    const segmentDef *e = &obj->edges[i];
    if (e->vertex0 < 0 || e->vertex0 >= obj->nbVertices || e->vertex1 < 0 || e->vertex1 >= obj->nbVertices)
      return fault(&vd, "edge %d: vertices (%d, %d) outside 0..%d", i, e->vertex0, e->vertex1,
                   obj->nbVertices - 1);
    if (obj3dFaceIndexOk(obj, e->face0) < 0 || obj3dFaceIndexOk(obj, e->face1) < 0)
      return fault(&vd, "edge %d (%d, %d): face outside the face array", i, e->vertex0, e->vertex1);
  }
  // A mesh without an edge list is sound; there is nothing to compare.
  if (obj->nbEdges == 0)
    return 1;

  // A shallow copy: it shares all arrays with obj, and the build gives it an edge list of its own,
  // the only thing freed below. The build must leave the old list alone, since obj->edges is read
  // afterwards.
  obj3dDef fresh = *obj;
  if (!obj3dBuildEdges(&fresh, NULL))
    return fault(&vd, "no memory for the fresh edge list");
  std::vector<edgeKeyDef> have = edgeKeys(obj->edges, obj->nbEdges, obj->nbVertices);
  std::vector<edgeKeyDef> want = edgeKeys(fresh.edges, fresh.nbEdges, obj->nbVertices);
  coreFree(fresh.edges);
  // Both lists are sorted and equal before i, so the smaller key at the first difference belongs
  // to one list only. With A, C held and A, B, C wanted, i = 1 finds B missing. A duplicate held
  // edge shows up as one too many.
  for (size_t i = 0; i < have.size() || i < want.size(); i++) {
    if (i < have.size() && i < want.size() && have[i] == want[i])
      continue;
    if (i >= want.size() || (i < have.size() && have[i] < want[i]))
      return fault(&vd, "edge (%d, %d) of faces %d, %d is not in a fresh build", have[i].low, have[i].high,
                   have[i].faceA, have[i].faceB);
    return fault(&vd, "edge (%d, %d) of faces %d, %d is missing", want[i].low, want[i].high, want[i].faceA,
                 want[i].faceB);
  }
  return 1;
}

#ifndef NDEBUG
namespace {

int topoCheckDepth = 0;  // open checks; only the outermost validates

int topoCheckWanted(const obj3dDef *mesh)
{
  return mesh && mesh->nbFaces <= TOPO_CHECK_MAX_FACES && memFailPending() == 0;
}

}  // namespace

topoCheckDef::topoCheckDef(const obj3dDef *m, const char *name) : mesh(m), op(name), active(0), edgesOnEntry(0)
{
  // The depth is raised before the other test can be skipped, so each constructor matches the
  // decrement in its destructor.
  if (topoCheckDepth++ == 0 && topoCheckWanted(mesh)) {
    // A mesh already unsound on entry leaves active at 0, so the operation isn't blamed for it on
    // exit.
    active = obj3dValidate(mesh, NULL, 0);
    edgesOnEntry = mesh->nbEdges > 0;
  }
}

topoCheckDef::~topoCheckDef()
{
  topoCheckDepth--;
  // Asked again because the operation may have changed the face count or the state of
  // memFailPending.
  if (!active || !topoCheckWanted(mesh))
    return;
  // A mesh without edges on entry may leave with a partial list (replacing
  // a face adds only the new faces' edges): its faces are checked then.
  obj3dDef facesOnly = *mesh;
  // Clearing the edges in the copy makes obj3dValidate stop before its edge tests; the mesh itself
  // keeps its list.
  if (!edgesOnEntry) {
    facesOnly.edges = NULL;
    facesOnly.nbEdges = 0;
  }
  char why[160];
  int sound = obj3dValidate(&facesOnly, why, sizeof why);
  if (!sound)
    fprintf(stderr, "%s left an unsound mesh: %s\n", op, why);
  assert(sound && "a topology operation left an unsound mesh");
}
#endif
