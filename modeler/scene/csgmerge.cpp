// Merging scene objects into one Merge object and splitting it again along
// its merge table.
#include <string.h>

#include "csg3d.h"
#include "modobj.h"
#include "sceneint.h"

namespace {

// Where one part sits in a mesh: first vertex, normal, face, texture slot and
// edge (CSGMERGE_ column order).
typedef int partDef[CSGMERGE_COLS];

// Copies the part of src starting at from with counts n into dst starting at
// to.  Indices move by (to - from); dst's arrays must be allocated.
int copyPart(obj3dDef *dst, const partDef to, const obj3dDef *src, const partDef from, const partDef n)
{
  // These offsets turn an index of the source part into one of the target part. Merging a part
  // from vertex 0 to vertex 8 gives dv = 8, so index 3 becomes 11; splitting it off again gives dv
  // = -8 and 11 becomes 3.
  int dv = to[CSGMERGE_VERTICES] - from[CSGMERGE_VERTICES];
  int dn = to[CSGMERGE_NORMALS] - from[CSGMERGE_NORMALS];
  int dt = to[CSGMERGE_TEXTURES] - from[CSGMERGE_TEXTURES];
  // The count guards matter because a mesh may have no array at all for a column: meshCounts then
  // reports 0 and allocMesh allocates nothing.
  if (n[CSGMERGE_VERTICES] > 0)
    memcpy(dst->vertices + to[CSGMERGE_VERTICES], src->vertices + from[CSGMERGE_VERTICES],
           sizeof(vertex3dDef) * n[CSGMERGE_VERTICES]);
  if (n[CSGMERGE_NORMALS] > 0)
    memcpy(dst->normals + to[CSGMERGE_NORMALS], src->normals + from[CSGMERGE_NORMALS],
           sizeof(vertex3dDef) * n[CSGMERGE_NORMALS]);
  // Only the pointers are copied, so both meshes refer to the same midmaps afterwards.
  if (n[CSGMERGE_TEXTURES] > 0)
    memcpy(dst->textures + to[CSGMERGE_TEXTURES], src->textures + from[CSGMERGE_TEXTURES],
           sizeof(midmapDef *) * n[CSGMERGE_TEXTURES]);
  int ok = 1;
  for (int i = 0; i < n[CSGMERGE_FACES]; i++) {
    const face3dDef *s = &src->faces[from[CSGMERGE_FACES] + i];
    face3dDef *d = &dst->faces[to[CSGMERGE_FACES] + i];
    *d = *s;
    // The struct copy has just made d point at the arrays of s. They are cleared before anything
    // can fail, so that two faces never hold the same index arrays.
    d->vertexIndexes = NULL;
    d->normalIndexes = NULL;
    d->tex = NULL;
    int np = s->nbPoints;
    d->vertexIndexes = (int *)memAlloc((int64_t)np * sizeof(int));
    if (!d->vertexIndexes) {
      // A face that got no index array keeps zero points, so passes that still run over the mesh
      // before it is discarded, such as finishObject in csg3dUnmerge, have nothing to index.
      d->nbPoints = 0;
      ok = 0;
      continue;
    }
    for (int k = 0; k < np; k++)
      d->vertexIndexes[k] = s->vertexIndexes[k] + dv;
    // Normal indexes are optional and move by dn, not dv, since a mesh can have different numbers
    // of normals and vertices.
    if (s->normalIndexes) {
      d->normalIndexes = (int *)memAlloc((int64_t)np * sizeof(int));
      if (d->normalIndexes)
        for (int k = 0; k < np; k++)
          d->normalIndexes[k] = s->normalIndexes[k] + dn;
      else
        ok = 0;
    }
    // The map slots are moved only when the copy succeeded; a failure is reported through ok like
    // the others.
    if (face3dCopyMaps(d, s))
      face3dShiftMaps(d, dt);
    else
      ok = 0;
  }
  for (int i = 0; i < n[CSGMERGE_EDGES]; i++) {
    const segmentDef *s = &src->edges[from[CSGMERGE_EDGES] + i];
    segmentDef *d = &dst->edges[to[CSGMERGE_EDGES] + i];
    *d = *s;
    d->vertex0 = s->vertex0 + dv;
    d->vertex1 = s->vertex1 + dv;
    // Edges name faces by index too, so these are rebased as well: with a part starting at face 12
    // and copied to 0, face 14 becomes 2.
    d->face0 = s->face0 - from[CSGMERGE_FACES] + to[CSGMERGE_FACES];
    d->face1 = s->face1 - from[CSGMERGE_FACES] + to[CSGMERGE_FACES];
  }
  return ok;
}

// Allocates a mesh's arrays for the given counts; 0 when memory runs out.
int allocMesh(obj3dDef *m, const partDef n)
{
  // The counts are stored before the arrays exist. For a count of zero the pointer is left
  // untouched, so m must arrive zeroed, as the objects made with memCalloc here are.
  m->nbVertices = n[CSGMERGE_VERTICES];
  m->nbNormals = n[CSGMERGE_NORMALS];
  m->nbFaces = n[CSGMERGE_FACES];
  m->nbTextures = n[CSGMERGE_TEXTURES];
  m->nbEdges = n[CSGMERGE_EDGES];
  if (m->nbVertices > 0)
    m->vertices = (vertex3dDef *)memCalloc(m->nbVertices, sizeof(vertex3dDef));
  if (m->nbNormals > 0)
    m->normals = (vertex3dDef *)memCalloc(m->nbNormals, sizeof(vertex3dDef));
  if (m->nbFaces > 0)
    m->faces = face3dArrayNew(m->nbFaces);
  if (m->nbTextures > 0)
    m->textures = (midmapDef **)memCalloc(m->nbTextures, sizeof(midmapDef *));
  if (m->nbEdges > 0)
    m->edges = (segmentDef *)memCalloc(m->nbEdges, sizeof(segmentDef));
  // An array is missed only when its count is not zero, so an entirely empty part succeeds.
  int ok = (!m->nbVertices || m->vertices) && (!m->nbNormals || m->normals) && (!m->nbFaces || m->faces) &&
           (!m->nbTextures || m->textures) && (!m->nbEdges || m->edges);
  if (!ok) {
    // face3dArrayNew faces own nothing yet, so a plain release is safe.
    m->nbFaces = m->faces ? m->nbFaces : 0;
    sceneMeshRelease(m);
  }
  return ok;
}

// An absent normal, face, texture or edge array counts as zero whatever the mesh's own counter
// says, which keeps copyPart and partValid from reading through a null pointer there.
void meshCounts(const obj3dDef *m, partDef n)
{
  n[CSGMERGE_VERTICES] = m->nbVertices;
  n[CSGMERGE_NORMALS] = m->normals ? m->nbNormals : 0;
  n[CSGMERGE_FACES] = m->faces ? m->nbFaces : 0;
  n[CSGMERGE_TEXTURES] = m->textures ? m->nbTextures : 0;
  n[CSGMERGE_EDGES] = m->edges ? m->nbEdges : 0;
}

// Recomputes what depends on the copied geometry. It has to run after copyPart has filled the
// vertices and faces.
void finishObject(modObjDef *obj)
{
  obj3dComputeFacePlanes(&obj->mesh);
  modObjUpdateBounds(obj);
  obj3dComputeBoundSphere(&obj->mesh);
}

// Subtracting after the first test avoids the overflow that first + count could have, first never
// being negative here. With first 8 and count 4 the values 8 to 11 pass and 12 fails; a count of 0
// lets nothing pass.
int inRange(int v, int first, int count)
{
  return v >= first && v - first < count;
}

// 1 when the part of m at `at` with counts n is self-contained: every face
// names only vertices, normals and texture slots of the part, every edge
// only vertices and faces of the part.
int partValid(const obj3dDef *m, const partDef at, const partDef n)
{
  // The part itself must already be known to lie inside the mesh's arrays, because the loops index
  // them directly. csg3dUnmerge checks the row's counts before calling.
  for (int i = 0; i < n[CSGMERGE_FACES]; i++) {
    const face3dDef *f = &m->faces[at[CSGMERGE_FACES] + i];
    if (f->nbPoints < 0 || (f->nbPoints > 0 && !f->vertexIndexes))
      return 0;
    for (int k = 0; k < f->nbPoints; k++) {
      if (!inRange(f->vertexIndexes[k], at[CSGMERGE_VERTICES], n[CSGMERGE_VERTICES]))
        return 0;
      if (f->normalIndexes && !inRange(f->normalIndexes[k], at[CSGMERGE_NORMALS], n[CSGMERGE_NORMALS]))
        return 0;
    }
    for (int k = 0; k < FACE3D_MAPS; k++)
      if (face3dMap(f, k) >= 0 && !inRange(face3dMap(f, k), at[CSGMERGE_TEXTURES], n[CSGMERGE_TEXTURES]))
        return 0;
  }
  for (int i = 0; i < n[CSGMERGE_EDGES]; i++) {
    const segmentDef *e = &m->edges[at[CSGMERGE_EDGES] + i];
    if (!inRange(e->vertex0, at[CSGMERGE_VERTICES], n[CSGMERGE_VERTICES]) ||
        !inRange(e->vertex1, at[CSGMERGE_VERTICES], n[CSGMERGE_VERTICES]))
      return 0;
    if (!inRange(e->face0, at[CSGMERGE_FACES], n[CSGMERGE_FACES]) ||
        !inRange(e->face1, at[CSGMERGE_FACES], n[CSGMERGE_FACES]))
      return 0;
  }
  return 1;
}

}  // namespace

// Works in two passes over the list: the first fills the merge table, duplicates the definitions
// and sums the sizes, the second copies the geometry. The objects in the list are left as they
// are. An empty list or a failed allocation gives NULL.
modObjDef *csg3dMerge(listDef *objects, const char *name)
{
  int count = listCount(objects);
  if (count == 0)
    return NULL;
  modObjDef *r = (modObjDef *)memCalloc(1, sizeof(modObjDef));
  if (!r)
    return NULL;
  csg3dInit(&r->def, CSG3D_MERGE, name);
  r->def.opId = CSG3D_OP_MERGE;
  r->visible = 1;
  csgMergeDef *merge = (csgMergeDef *)memCalloc(1, sizeof(csgMergeDef));
  // Both pointers are stored in r before they are tested, so that modObjFree gets whichever of the
  // two allocations succeeded.
  r->def.merge = merge;
  r->def.children = (csg3dDef **)memCalloc(count, sizeof(csg3dDef *));
  if (!merge || !r->def.children) {
    modObjFree(r);
    return NULL;
  }
  merge->rows = (int(*)[CSGMERGE_COLS])memCalloc(count, sizeof *merge->rows);
  if (!merge->rows) {
    modObjFree(r);
    return NULL;
  }
  // The count is set only once the rows exist, so a half-built object never claims rows it does
  // not have.
  merge->count = count;
  r->def.childCount = count;
  partDef total = {0, 0, 0, 0, 0};
  int i = 0;
  // Two cubes of 8 vertices, 6 faces and 12 edges each give two equal rows and totals of 16, 12
  // and 24.
  for (listDef *l = objects; l; l = l->next, i++) {
    const modObjDef *o = (const modObjDef *)l->item;
    meshCounts(&o->mesh, merge->rows[i]);
    for (int c = 0; c < CSGMERGE_COLS; c++)
      total[c] += merge->rows[i][c];
    r->def.children[i] = csg3dDup(&o->def);
  }
  if (!allocMesh(&r->mesh, total)) {
    modObjFree(r);
    return NULL;
  }
  // The table holds sizes, not positions. A part's start is the sum of the rows before it, so row
  // order, child order and geometry order must stay the same. The second of the two cubes starts
  // at vertex 8 and face 6.
  partDef at = {0, 0, 0, 0, 0};
  partDef zero = {0, 0, 0, 0, 0};
  i = 0;
  int ok = 1;
  for (listDef *l = objects; l; l = l->next, i++) {
    const modObjDef *o = (const modObjDef *)l->item;
    ok &= copyPart(&r->mesh, at, &o->mesh, zero, merge->rows[i]);
    for (int c = 0; c < CSGMERGE_COLS; c++)
      at[c] += merge->rows[i][c];
  }
  if (!ok) {
    modObjFree(r);
    return NULL;
  }
  finishObject(r);
  return r;
}

// Rebuilds one object per table row, all or nothing: on any failure the result is 0 and the list
// is empty. obj is only read and keeps its mesh and children. A table with no rows succeeds with
// an empty list.
int csg3dUnmerge(modObjDef *obj, listDef **outList)
{
  *outList = NULL;
  if (!obj || obj->def.type != CSG3D_MERGE || !obj->def.merge)
    return 0;
  const csgMergeDef *merge = obj->def.merge;
  const obj3dDef *m = &obj->mesh;
  // Row k takes its definition from children[k], so there may be fewer rows than children but not
  // more.
  if (merge->count < 0 || (merge->count > 0 && !merge->rows) || merge->count > obj->def.childCount ||
      (merge->count > 0 && !obj->def.children))
    return 0;
  // Check the whole table before making anything.
  partDef have;
  meshCounts(m, have);
  partDef at = {0, 0, 0, 0, 0};
  for (int k = 0; k < merge->count; k++) {
    // Comparing with what is left, instead of adding first, cannot overflow, as at never passes
    // have. With 16 vertices and 8 used, a row may claim at most 8.
    for (int c = 0; c < CSGMERGE_COLS; c++)
      if (merge->rows[k][c] < 0 || merge->rows[k][c] > have[c] - at[c])
        return 0;
    if (!obj->def.children[k] || !partValid(m, at, merge->rows[k]))
      return 0;
    for (int c = 0; c < CSGMERGE_COLS; c++)
      at[c] += merge->rows[k][c];
  }
  partDef zero = {0, 0, 0, 0, 0};
  // The second walk starts from the beginning of the mesh again, now with a table known to fit.
  memset(at, 0, sizeof at);
  for (int k = 0; k < merge->count; k++) {
    modObjDef *o = (modObjDef *)memCalloc(1, sizeof(modObjDef));
    csg3dDef *def = o ? csg3dDup(obj->def.children[k]) : NULL;
    if (!def || !allocMesh(&o->mesh, merge->rows[k])) {
      // The definition has not been moved into o yet, so its contents and its shell are released
      // separately from o.
      if (def) {
        csg3dFree(def);
        memFree(def);
      }
      sceneFree(o);
      listFreeWith(outList, modObjFreeItem);
      return 0;
    }
    // The assignment hands over what the definition points to, so just the shell is freed;
    // csg3dFree here would destroy what o now holds.
    o->def = *def;
    memFree(def);
    int ok = copyPart(&o->mesh, zero, m, at, merge->rows[k]);
    o->visible = obj->visible;
    finishObject(o);
    // The object is listed before ok is tested, so that one release of the list also covers the
    // object whose copy failed.
    listAdd(outList, o);
    if (!ok) {
      listFreeWith(outList, modObjFreeItem);
      return 0;
    }
    for (int c = 0; c < CSGMERGE_COLS; c++)
      at[c] += merge->rows[k][c];
  }
  return 1;
}
