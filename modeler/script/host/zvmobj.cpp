// Object builtins.
#include "zvmobj.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "csg3d.h"
#include "facediv.h"
#include "facedraw.h"
#include "facerepl.h"
#include "moddoc.h"
#include "modobj.h"
#include "modops.h"
#include "polysplit.h"
#include "reqlimit.h"
#include "scrctx.h"
#include "subdiv.h"
#include "texture.h"
#include "triangul.h"
#include "zvmem.h"
#include "zvmhost.h"
#include "zvsiter.h"

namespace {

// ---- detached objects ----

// An object zvmObjectToMesh made: in no list, the script's to free.  Its
// anchor is a heap block of the context, so an object the script leaves is
// freed with the context.
struct detachedDef {
  // Owned by this entry until freeDetached takes it out; scene code never sees it in the
  // document's object list.
  modObjDef *obj;
  // The context whose heap holds the anchor. The block has to be given back to this one, whichever
  // context makes the call that frees the object.
  scriptContextDef *ctx;
  modObjDef **anchor;  // heap block holding obj, NULL once freed
};
// One list for the whole process, shared by every script context. An entry stays until the script
// frees its object or its context goes.
std::vector<detachedDef> detached;

// Compares addresses only and does not read the object, so it can be asked about a pointer that
// may no longer be live. The result -1 also serves as the test for a scene object.
int detachedIndex(const modObjDef *obj)
{
  for (size_t i = 0; i < detached.size(); i++)
    if (detached[i].obj == obj)
      return (int)i;
  return -1;
}

void freeDetached(int i)
{
  // Taken by value, because the erase moves later entries down and would leave a reference naming
  // the wrong one. The entry goes before the object is freed, so the list never holds a dead
  // pointer; indexes found earlier are stale afterwards.
  detachedDef d = detached[(size_t)i];
  detached.erase(detached.begin() + i);
  modObjFree(d.obj);
}

// The anchor's finalizer: the context goes, or zvmObjectFree freed the block.
void releaseAnchor(vmStateDef *, void *p)
{
  // The block holds null when oFree has already dealt with the object. The lookup is a second
  // guard: only an object still listed is freed, so the two ways of release cannot free it twice.
  modObjDef *obj = *(modObjDef **)p;
  int i = obj ? detachedIndex(obj) : -1;
  if (i >= 0)
    freeDetached(i);
}

const int OBJ = ZVM_KIND_OBJECT;
modObjDef *objOf(scriptContextDef *ctx, int32_t w) { return (modObjDef *)zvmRecord(ctx, w, ZVM_KIND_OBJECT); }

// ---- building a mesh from the script's arrays ----

dArrayDef *arrayOf(scriptContextDef *ctx, int32_t w) { return (dArrayDef *)vmHandleGet(&ctx->vm, w, VM_KIND_DARRAY); }

// A new mesh with a copy of each vertex record and one face per element
// (a copy of its corner count and vertex indexes; a NULL element a triangle
// on vertex 0), planes and bounding sphere computed, no edges.  NULL after
// a run-time error when an element is no vertex or face, or a face names a
// vertex the mesh does not have.
obj3dDef *meshFromArrays(scriptContextDef *ctx, dArrayDef *vertices, dArrayDef *faces)
{
  // The caller owns the result. Every failure below clears ok and falls through to the single
  // cleanup at the end, where the partly built mesh is released whole.
  obj3dDef *m = obj3dNew();
  if (!m)
    return NULL;
  bool ok = true;
  if (vertices->count > 0) {
    m->vertices = (vertex3dDef *)memCalloc(vertices->count, sizeof(vertex3dDef));
    // The count is set only when the array exists, so obj3dFree never sees a count without its
    // array. An empty script array leaves both at zero and is not an error.
    m->nbVertices = m->vertices ? vertices->count : 0;
    ok = m->vertices != NULL;
  }
  for (int i = 0; ok && i < m->nbVertices; i++) {
    int32_t w = vertices->items[i];
    int kind = 0;
    // The array may hold any vector kind zvmVectorOf accepts; kind records which one, so the copy
    // converts from the right layout.
    vec3dDef *v = w ? zvmVectorOf(ctx, w, &kind) : NULL;
    if (v)
      zvmVectorCopy(&m->vertices[i], ZVM_KIND_VERTEX, v, kind);
    // A null element is allowed and leaves the zeroed record from memCalloc, a vertex at the
    // origin. A non-null word that is no vector fails the whole mesh.
    ok = v || !w;
  }
  if (ok && faces->count > 0) {
    m->faces = face3dArrayNew(faces->count);
    m->nbFaces = m->faces ? faces->count : 0;
    ok = m->faces != NULL;
  }
  static const int degenerate[3] = {0, 0, 0};
  for (int i = 0; ok && i < m->nbFaces; i++) {
    int32_t w = faces->items[i];
    face3dDef *src = w ? (face3dDef *)zvmRecord(ctx, w, ZVM_KIND_FACE) : NULL;
    if (w && !src) {
      ok = false;
      break;
    }
    // A null element becomes a triangle with three equal corners, which keeps the face numbers in
    // step with the script's array.
    int n = src ? src->nbPoints : 3;
    const int *indexes = src ? src->vertexIndexes : degenerate;
    // Indexes are checked before they are copied, against the new mesh and not the one the face
    // came from. With 8 vertices, 7 passes and 8 fails. With no vertices even a null face fails,
    // since it names vertex 0.
    for (int k = 0; ok && k < n; k++)
      ok = zvmCheckVertexCount(ctx, m->nbVertices, indexes[k]) != 0;
    face3dDef *f = &m->faces[i];
    if (ok && n > 0) {
      // The product is formed in 64 bits so that a large corner count cannot overflow an int
      // before it reaches the allocator. The face gets its own index array and the source face
      // stays with the script.
      f->vertexIndexes = (int *)memAlloc((int64_t)n * (int64_t)sizeof(int));
      ok = f->vertexIndexes != NULL;
      if (ok)
        memcpy(f->vertexIndexes, indexes, (size_t)n * sizeof(int));
    }
    // The corner count is written last, so a face whose index array could not be allocated keeps a
    // count of zero.
    if (ok)
      f->nbPoints = n;
  }
  if (!ok) {
    obj3dFree(m);
    return NULL;
  }
  // Runs only on a fully checked mesh, because planes and bounding sphere are computed by
  // following the vertex indexes.
  return obj3dUpdateGeometry(m);
}

// The two arrays of New and Update; NULL when one is NULL or no array.
obj3dDef *meshFromArgs(scriptContextDef *ctx, int32_t vWord, int32_t fWord)
{
  dArrayDef *v = arrayOf(ctx, vWord), *f = arrayOf(ctx, fWord);
  return v && f ? meshFromArrays(ctx, v, f) : NULL;
}

// After a mesh operation: selection records naming the object take its new
// face array.
void meshChanged(modObjDef *obj)
{
  // Detached objects are in no selection, so there is nothing to redirect for them.
  if (detachedIndex(obj) < 0)
    selectionFollowObject(obj, obj);
}

// ---- builtins ----

int32_t oNew(scriptContextDef *ctx, const int32_t *a)
{
  const char *name = zvmTextArg(ctx, a[0]);
  // All three arguments must be non-null, the name included. A name word that yields no text still
  // makes an object, with an empty name.
  if (!a[0] || !a[1] || !a[2])
    return 0;
  obj3dDef *mesh = meshFromArgs(ctx, a[1], a[2]);
  // No object is created when the arrays are rejected; the document is touched only once a
  // complete mesh exists.
  modObjDef *obj = mesh ? modObjNew(&modDoc, CSG3D_SCRIPTED, name ? name : "", mesh) : NULL;
  return zvmWord(ctx, obj, ZVM_KIND_OBJECT);
}

int32_t oFree(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = objOf(ctx, a[0]);
  if (!obj)
    return 0;
  // Stays in scope to the end of the function, so it spans the removal in both branches.
  zvmSceneChange change(ctx);
  int i = detachedIndex(obj);
  if (i >= 0) {
    // Copied before freeDetached erases the entry, since the anchor and its context are still
    // needed afterwards.
    detachedDef d = detached[(size_t)i];
    *d.anchor = NULL;
    // The order is fixed: the anchor was cleared first, so when scriptHeapFree runs the finalizer
    // it finds null and does nothing. Freeing the block while it still held the object would make
    // releaseAnchor look up a freed address.
    freeDetached(i);
    scriptHeapFree(d.ctx, d.anchor);
  } else {
    // Out of the selection and of every light's and camera's link too.
    modDocRemoveObject(&modDoc, obj);
  }
  return 0;
}

int32_t oUpdate(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = objOf(ctx, a[0]);
  if (!obj || !a[1] || !a[2])
    return 0;
  // Built completely before the object is touched, so a bad array or failed allocation leaves the
  // old mesh in use.
  obj3dDef *mesh = meshFromArgs(ctx, a[1], a[2]);
  if (!mesh)
    return 0;
  // The mesh built from the arrays has no edges, so they are made here, before it takes the old
  // mesh's place.
  obj3dBuildEdges(mesh, NULL);
  zvmSceneChange change(ctx);
  modObjReplaceMesh(&modDoc, obj, mesh);
  // Bounds come from the vertices, so they can be refreshed only after the new mesh is in the
  // object.
  modObjUpdateBounds(obj);
  modObjApplyMatrix(obj);
  if (detachedIndex(obj) < 0) {
    // Existing selection records may refer to faces of the mesh just replaced, so the whole
    // selection is dropped and the object selected as a unit. If selectionNew fails, the selection
    // is left empty. Detached objects skip this, as they may not enter the document's selection.
    selectionClear(&modDoc);
    if (selectionDef *sel = selectionNew(obj))
      listAdd(&modDoc.selection, sel);
    modDoc.selKind = SEL_OBJECTS;
  }
  return 0;
}

int32_t oToMeshType(scriptContextDef *ctx, const int32_t *a)
{
  if (modObjDef *obj = objOf(ctx, a[0]))
    csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &obj->def);
  return 0;
}

int32_t oGetType(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = objOf(ctx, a[0]);
  if (!obj)
    return 0;
  int t = obj->def.type;
  // Types up to CSG3D_TORUS pass through unchanged, so their host numbering must match the order
  // of zvmObjectType in objectTypeDecl. An unresolved object gives 0, which is zvmUndefined.
  if (t >= 0 && t <= CSG3D_TORUS)
    return t;
  // Counting from zvmUndefined as 0, the script's enum puts zvmTorus at 18, zvmMesh at 19 and
  // zvmDummy at 20. Host types beyond the torus have no script name and report as zvmMesh, so
  // inserting a name into the enum means changing these numbers.
  return t == CSG3D_DUMMY ? 20 : 19;  // zvmDummy, zvmMesh
}
// Answers 1 when the object's type is in the list, otherwise 0, also for an unresolved object. The
// lists overlap on purpose: a symmetrical SDS object is both SDS and symmetric.
int32_t typeIs(scriptContextDef *ctx, const int32_t *a, std::initializer_list<int> types)
{
  modObjDef *obj = objOf(ctx, a[0]);
  if (!obj)
    return 0;
  for (int t : types)
    if (obj->def.type == t)
      return 1;
  return 0;
}
int32_t oIsSds(scriptContextDef *ctx, const int32_t *a) { return typeIs(ctx, a, {CSG3D_SDS, CSG3D_SYMMETRICAL_SDS}); }
int32_t oIsConvertedSds(scriptContextDef *ctx, const int32_t *a)
{
  return typeIs(ctx, a, {CSG3D_CONVERTED_SDS, CSG3D_SYMMETRICAL_CONVERTED_SDS});
}
int32_t oIsSymetric(scriptContextDef *ctx, const int32_t *a)
{
  return typeIs(ctx, a, {CSG3D_SYMMETRICAL, CSG3D_SYMMETRICAL_SDS, CSG3D_SYMMETRICAL_CONVERTED_SDS});
}

int32_t oGetName(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = objOf(ctx, a[0]);
  return zvmStringWord(ctx, obj ? obj->def.name : NULL);
}
int32_t oSetName(scriptContextDef *ctx, const int32_t *a)
{
  if (modObjDef *obj = objOf(ctx, a[0]))
    zvmSetText(ctx, &obj->def.name, a[1]);
  return 0;
}

// The object's own points: writing moves them, freeing is refused.
int32_t oGetCenter(scriptContextDef *ctx, const int32_t *a) { return zvmGetPoint(ctx, a, OBJ, &modObjDef::center); }
int32_t oSetCenter(scriptContextDef *ctx, const int32_t *a) { return zvmSetPoint(ctx, a, OBJ, &modObjDef::center); }
int32_t oGetPivot(scriptContextDef *ctx, const int32_t *a) { return zvmGetPoint(ctx, a, OBJ, &modObjDef::pivot); }
int32_t oSetPivot(scriptContextDef *ctx, const int32_t *a) { return zvmSetPoint(ctx, a, OBJ, &modObjDef::pivot); }

int32_t oGetVisible(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = objOf(ctx, a[0]);
  // Only a stored value of exactly 1 reads as visible.
  return obj && obj->visible == 1;
}
int32_t oSetVisible(scriptContextDef *ctx, const int32_t *a)
{
  if (modObjDef *obj = objOf(ctx, a[0]))
    obj->visible = a[1];
  return 0;
}

// An iterator over one of the mesh's record arrays: read through the
// mesh's own pointer and count, so it follows reallocation, and empty once
// the object is freed.
int32_t records(scriptContextDef *ctx, modObjDef *obj, int *count, void **array, int stride, int elemKind)
{
  // Takes the address of the count and of the array pointer, not just their values, because both
  // live in the object and change with its mesh. The stride must be the size of the record the
  // array really holds.
  iteratorDef *it = iteratorNewRecArray(ctx, count, 0, stride, *array, elemKind);
  return iteratorWord(ctx, iteratorFollow(ctx, it, array, obj, ZVM_KIND_OBJECT));
}
int32_t oVertices(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = objOf(ctx, a[0]);
  return obj ? records(ctx, obj, &obj->mesh.nbVertices, (void **)&obj->mesh.vertices, sizeof(vertex3dDef),
                       ZVM_KIND_VERTEX)
             : 0;
}
int32_t oNormals(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = objOf(ctx, a[0]);
  // A mesh without normals gives a null iterator here, while the vertex, edge and face builtins
  // return an iterator even when the count is zero. Scripts have to test this result before using
  // it.
  if (!obj || !obj->mesh.normals || obj->mesh.nbNormals <= 0)
    return 0;
  return records(ctx, obj, &obj->mesh.nbNormals, (void **)&obj->mesh.normals, sizeof(vertex3dDef), ZVM_KIND_VERTEX);
}
int32_t oEdges(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = objOf(ctx, a[0]);
  return obj ? records(ctx, obj, &obj->mesh.nbEdges, (void **)&obj->mesh.edges, sizeof(segmentDef), ZVM_KIND_EDGE)
             : 0;
}
int32_t oFaces(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = objOf(ctx, a[0]);
  return obj ? records(ctx, obj, &obj->mesh.nbFaces, (void **)&obj->mesh.faces, sizeof(face3dDef), ZVM_KIND_FACE)
             : 0;
}

// The scene texture of each texture slot, in slot order (NULL for a slot
// no texture holds).
int32_t oTextures(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = objOf(ctx, a[0]);
  if (!obj)
    return 0;
  listDef *list = NULL;
  // A null texture array ends the loop at once, whatever the count says, and the result is an
  // iterator over an empty list.
  for (int i = 0; i < obj->mesh.nbTextures && obj->mesh.textures; i++) {
    textureDef *found = NULL;
    // The mesh keeps only mipmap pointers, so each one is traced back to its scene texture by
    // address. The search stops at the first match.
    for (listDef *n = modDoc.textures; n && !found; n = n->next)
      if (((textureDef *)n->item)->mipmap == obj->mesh.textures[i])
        found = (textureDef *)n->item;
    // Appended even when nothing matched, so positions equal slot numbers: with slot 1 unmatched
    // out of three, the script gets a texture, NULL, a texture.
    listAppend(&list, found);
  }
  // The iterator takes over the list built here, so this function does not free it; the textures
  // themselves stay with the scene.
  return iteratorWord(ctx, iteratorNewOwnedList(ctx, list, ZVM_KIND_TEXTURE));
}

int32_t oRootBone(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = objOf(ctx, a[0]);
  return obj ? zvmWord(ctx, obj->skeleton, ZVM_KIND_BONE) : 0;
}
int32_t oSequences(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = objOf(ctx, a[0]);
  if (!obj)
    return 0;
  // The array holds pointers to sequences, not the records themselves, so it needs the pointer
  // iterator and not records().
  sequenceListDef *l = &obj->sequences;
  return zvmPointerIterator(ctx, &l->nbSequences, (void **)&l->sequences, ZVM_KIND_SEQUENCE, obj, OBJ);
}

int32_t oComputeFaceNormals(scriptContextDef *ctx, const int32_t *a)
{
  if (modObjDef *obj = objOf(ctx, a[0])) {
    // Works from the present vertex positions, so a script that moved vertices calls this
    // afterwards. The sphere of the mesh is refreshed before the bounds of the object around it.
    obj3dComputeFacePlanes(&obj->mesh);
    obj3dComputeBoundSphere(&obj->mesh);
    modObjUpdateBounds(obj);
  }
  return 0;
}

// The in-place mesh operations may move every array: the handles on the
// mesh's records go first.
modObjDef *beforeMeshEdit(scriptContextDef *ctx, int32_t w)
{
  modObjDef *obj = objOf(ctx, w);
  // Must run before the edit, while the arrays still have the addresses the handles were made
  // from. A null result tells the caller to skip the edit.
  if (obj)
    zvmForgetMesh(ctx, &obj->mesh);
  return obj;
}

int32_t oSplitFaceMiddle(scriptContextDef *ctx, const int32_t *a)
{
  if (modObjDef *obj = beforeMeshEdit(ctx, a[0])) {
    // The operation works on the object's mesh in place; meshChanged follows it because the face
    // array may then be at another address.
    obj3dFaceSplitMiddle(&obj->mesh, a[1]);
    meshChanged(obj);
  }
  return 0;
}
int32_t oSmallFaceMiddle(scriptContextDef *ctx, const int32_t *a)
{
  if (modObjDef *obj = beforeMeshEdit(ctx, a[0])) {
    obj3dFaceInsertSmallOnce(&obj->mesh, a[1], zvmFloatArg(a, 2));
    meshChanged(obj);
  }
  return 0;
}
int32_t oRemoveFace(scriptContextDef *ctx, const int32_t *a)
{
  if (modObjDef *obj = beforeMeshEdit(ctx, a[0])) {
    modObjEditDef edit;
    // The begin and end calls bracket the removal itself; the history entry and the selection
    // update come after, when the mesh has its final form.
    modObjEditBegin(&edit, &modDoc, obj);
    obj3dRemoveFace(&obj->mesh, a[1]);
    modObjEditEnd(&edit);
    csg3dPush(CSG3D_MESH, CSG3D_OP_EDIT, &obj->def);
    meshChanged(obj);
  }
  return 0;
}
int32_t oTriangulate(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = objOf(ctx, a[0]);
  // Concave faces are split on a copy first. A failed copy returns before the scene is touched,
  // and a good one replaces the mesh, so the triangulation then works on convex faces only.
  obj3dDef *convex = obj ? obj3dConvexCopy(&obj->mesh) : NULL;
  if (!convex)
    return 0;
  zvmSceneChange change(ctx);
  modObjReplaceMesh(&modDoc, obj, convex);
  obj3dTriangulate(&obj->mesh);
  meshChanged(obj);
  return 0;
}
int32_t oSubdivide(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = beforeMeshEdit(ctx, a[0]);
  if (!obj)
    return 0;
  listDef *all = NULL;
  // The face number itself is stored as the item pointer, so face 0 is a NULL item and no item
  // points to memory. All numbers are gathered before the division starts, as that changes the
  // face count.
  for (int i = obj->mesh.nbFaces - 1; i >= 0; i--)
    listAdd(&all, (void *)(intptr_t)i);
  // Only the returned list is discarded; the new faces are in the mesh. Both lists belong to this
  // function and are freed here.
  listDef *made = obj3dFacesDivide(&obj->mesh, all);
  listFree(&made);
  listFree(&all);
  meshChanged(obj);
  return 0;
}

// The object as an export needs it: symmetry and subdivision applied, faces
// split into convex ones, in a detached object the script frees.
int32_t oToMesh(scriptContextDef *ctx, const int32_t *a)
{
  modObjDef *obj = objOf(ctx, a[0]);
  if (!obj)
    return 0;
  // A negative level means the object's own setting. Zero is a real level and is passed on as
  // such.
  int level = a[1] < 0 ? obj->def.intParams[0] : a[1];
  // Faces grow fourfold a level: a level past what one request may make is
  // an error, not an attempt.  The subdivision types subdivide (a mirror
  // at most doubles the faces), the others keep their mesh.
  int type = obj->def.type;
  bool subdivided = type == CSG3D_SDS || type == CSG3D_SYMMETRICAL_SDS;
  // Computed before any mesh is built. By the fourfold rule 100 faces at level 3 become 6400, or
  // 12800 with a mirror. The count is kept in 64 bits, since an int would overflow after a few
  // more levels.
  int64_t faces = obj3dSubdivideFaces(&obj->mesh, subdivided ? level : 0);
  if (type == CSG3D_SYMMETRICAL || type == CSG3D_SYMMETRICAL_SDS)
    faces = reqMul(faces, 2);
  reqRefusalDef why;
  // The refusal text reaches the script as a run-time error, so an excessive level is reported
  // instead of just returning a null object.
  if (!reqCheckFaces(&why, "sdsLevel", level, faces)) {
    vmError(&ctx->vm, "%s", why.text);
    return 0;
  }
  obj3dDef *derived = modObjGetMesh(obj, level);
  // When modObjGetMesh gives nothing, the object's own mesh is the source. The convex copy is
  // separate from either, so the derived mesh can be freed right after and the scene object is not
  // changed.
  obj3dDef *convex = obj3dConvexCopy(derived ? derived : &obj->mesh);
  obj3dFree(derived);
  modObjDef *r = convex ? (modObjDef *)memCalloc(1, sizeof(modObjDef)) : NULL;
  // Each step depends on the one before, so a null anchor covers a failure of any of the three,
  // and the cleanup below releases whatever was made.
  modObjDef **anchor = r ? (modObjDef **)scriptHeapAlloc(ctx, sizeof(modObjDef *)) : NULL;
  if (!anchor) {
    obj3dFree(convex);
    if (r)
      memFree(r);
    return 0;
  }
  r->mesh = *convex;
  // The struct copy moved the array pointers into the new object. Zeroing the source first makes
  // obj3dFree release only the empty shell; without it the new object would be left with freed
  // arrays.
  memset(convex, 0, sizeof *convex);
  obj3dFree(convex);
  obj3dAssignDrawFuncs(&r->mesh, modDoc.renderer / 8);
  vec3dDef lo, hi;
  obj3dBoundingBox(&r->mesh, &lo, &hi);
  vec3dCopy(&r->max, &hi);
  r->visible = 1;
  // The result is a plain mesh whatever the source was: symmetry and subdivision are already in
  // its vertices and must not be applied again. It keeps the source's name.
  csg3dInit(&r->def, CSG3D_MESH, obj->def.name);
  *anchor = r;
  // The object is listed and its anchor filled before the finalizer is set, because releaseAnchor
  // needs both. From then on it is released by oFree or with the context, whichever comes first.
  detached.push_back({r, ctx, anchor});
  vmHeapSetFinalizer(&ctx->vm, anchor, releaseAnchor);
  return zvmWord(ctx, r, ZVM_KIND_OBJECT);
}

int32_t oGetPov(scriptContextDef *ctx, const int32_t *a) { return zvmGetString(ctx, a, OBJ, &modObjDef::povText); }
int32_t oSetPov(scriptContextDef *ctx, const int32_t *a) { return zvmSetString(ctx, a, OBJ, &modObjDef::povText); }
int32_t oGetRib(scriptContextDef *ctx, const int32_t *a) { return zvmGetString(ctx, a, OBJ, &modObjDef::ribText); }
int32_t oSetRib(scriptContextDef *ctx, const int32_t *a) { return zvmSetString(ctx, a, OBJ, &modObjDef::ribText); }

const char *printObject(const char *label, int value)
{
  // Shared by all calls: printing another object overwrites the text returned before.
  static char text[1024];
  modObjDef *o = (modObjDef *)zvmPrintRecord(value, ZVM_KIND_OBJECT);
  // Null along with the object, so an unresolved value prints an empty name and zero counts.
  const obj3dDef *m = o ? &o->mesh : NULL;
  return zvmPrintf(text, sizeof text, label, o, "\n  name = \"%s\"\n  #vertices = %d\n  #normals = %d\n  #faces = %d\n  #edges = %d",
                   o && o->def.name ? o->def.name : "", m ? m->nbVertices : 0, m ? m->nbNormals : 0,
                   m ? m->nbFaces : 0, m ? m->nbEdges : 0);
}

// ---- declarations ----

const char objectTypeDecl[] =
    "typedef zvmObjectType enum  = {           zvmUndefined,          zvmCube, zvmCylinder, zvmSphere, zvmLath,"
    "          zvmExtrude, zvmPyramid, zvmPolygon, zvmBlob,          zvmGrid, zvmTerrain, zvmPatch, zvmPlant,"
    "          zvmCloseLath, zvmTexturedPolygon, zvmSurface, zvmSkin,          zvmCone, zvmTorus, zvmMesh, zvmDummy };";

// The strings are what scripts compile against, so names and spellings in them are an interface.
// Parameters map to argument words in order: in zvmObjectToMesh, obj is a[0] and sdsLevel is a[1].
const scriptFuncRowDef objectRows[] = {
    {oNew, "extern funcdef zvmObject zvmObjectNew(string name, point3dDArray vertexArray, zvmFaceDArray faceArray);",
     "Creates a new object with the vertices of vertexArray and the faces         of faceArray.The faces of       "
     "  faceArray and the vertices of vertexArray must be freed if needed."},
    {oFree, "extern funcdef void zvmObjectFree(zvmObject obj);", "Frees an objec."},
    {oUpdate,
     "extern funcdef void zvmObjectUpdate(zvmObject obj, point3dDArray vertexArray, zvmFaceDArray faceArray);",
     "Updates an object with the vertices of vertexArray and the faces         of faceArray.The faces of         "
     "faceArray and the vertices of vertexArray must be freed if needed."},
    {oToMeshType, "extern funcdef void zvmObjectToMeshType(zvmObject obj);",
     "Sets the type of the object to 'zvmMesh'."},
    {oGetType, "extern funcdef zvmObjectType zvmObjectGetType(zvmObject obj);", "Returns the object type."},
    {oIsSds, "extern funcdef bool zvmObjectIsSds(zvmObject obj);",
     "Returns true if the object is a subdivision surface object."},
    {oIsConvertedSds, "extern funcdef bool zvmObjectIsConvertedSds(zvmObject obj);",
     "Returns true if the object is build from a subdivision surface object."},
    {oIsSymetric, "extern funcdef bool zvmObjectIsSymetric(zvmObject obj);",
     "Returns true if the object is a symetric object."},
    {oGetName, "extern funcdef string zvmObjectGetName(zvmObject obj);", "Returns the object's name."},
    {oSetName, "extern funcdef void zvmObjectSetName(zvmObject obj, string name);", "Sets the object's name."},
    {oGetCenter, "extern funcdef point3d zvmObjectGetCenter(zvmObject obj);", "Returns the object's center."},
    {oSetCenter, "extern funcdef void zvmObjectSetCenter(zvmObject obj, point3d center);",
     "Sets the object's center."},
    {oGetPivot, "extern funcdef point3d zvmObjectGetPivot(zvmObject obj);", "Returns the object's pivot."},
    {oSetPivot, "extern funcdef void zvmObjectSetPivot(zvmObject obj, point3d center);", "Sets the object's pivot."},
    {oGetVisible, "extern funcdef bool zvmObjectGetVisible(zvmObject obj);", "Returns the object's visibilty."},
    {oSetVisible, "extern funcdef void zvmObjectSetVisible(zvmObject obj, bool visible);",
     "Sets the object's visibilty."},
    {oVertices, "extern funcdef point3dIterator zvmObjectGetVertices(zvmObject obj);",
     "Returns the vertices of the object."},
    {oNormals, "extern funcdef vector3dIterator zvmObjectGetNormals(zvmObject obj);",
     "Returns the normals of the object."},
    {oEdges, "extern funcdef zvmEdgeIterator zvmObjectGetEdges(zvmObject obj);", "Returns the edges of the object."},
    {oFaces, "extern funcdef zvmFaceIterator zvmObjectGetFaces(zvmObject obj);", "Returns the faces of the object."},
    {oTextures, "extern funcdef zvmTextureIterator zvmObjectGetTextures(zvmObject obj);",
     "Returns the textures of the object."},
    {oRootBone, "extern funcdef zvmBone zvmObjectGetRootBone(zvmObject obj);", "Returns the root bone of the object."},
    {oSequences, "extern funcdef zvmSequenceIterator zvmObjectGetSequences(zvmObject obj);",
     "Returns the sequences of the object."},
    {oComputeFaceNormals, "extern funcdef void zvmObjectComputeFaceNormals(zvmObject obj);",
     "Computes the faces' normals so that the object is displayed properly."},
    {oSplitFaceMiddle, "extern funcdef void zvmObjectSplitFaceMiddle(zvmObject obj, int faceNum);",
     "Adds a vertex into the middle of the specified face, then creates triangles between each edge of the face and "
     "the center vertex. The new faces are added after the current faces of the object."},
    {oSmallFaceMiddle, "extern funcdef void zvmObjectSmallFaceMiddle(zvmObject obj, int faceNum, float percent);",
     "Adds a small version of the specified face into this face."},
    {oRemoveFace, "extern funcdef void zvmObjectRemoveFace(zvmObject obj, int faceNum);",
     "Removes the specified face."},
    {oTriangulate, "extern funcdef void zvmObjectTriangulate(zvmObject obj);",
     "Triangulates all the faces of the object obj."},
    {oSubdivide, "extern funcdef void zvmObjectSubdivide(zvmObject obj);", "Subdivides all the faces of the object obj."},
    {oToMesh, "extern funcdef zvmObject zvmObjectToMesh(zvmObject obj, int sdsLevel);",
     "Returns an object ready to be exported (symmetry applied, sds performed, concave faces splitted in convex "
     "faces)."},
    {oGetPov, "extern funcdef string zvmObjectGetPovCmd(zvmObject obj);", "Returns the object's POV command."},
    {oSetPov, "extern funcdef void zvmObjectSetPovCmd(zvmObject obj, string cmd);", "Sets the object's POV command."},
    {oGetRib, "extern funcdef string zvmObjectGetRibCmd(zvmObject obj);", "Returns the object's RIB command."},
    {oSetRib, "extern funcdef void zvmObjectSetRibCmd(zvmObject obj, string cmd);", "Sets the object's RIB command."},
};

}  // namespace

// The mesh of a scene object or a detached one for which holds is true.
template <class F>
obj3dDef *meshHolding(F holds)
{
  // Scene objects are searched first, then the detached ones, so builtins on faces and edges also
  // work on the result of zvmObjectToMesh. The mesh returned is part of its object and must not be
  // freed by the caller.
  for (listDef *n = modDoc.objects; n; n = n->next)
    if (holds((modObjDef *)n->item))
      return &((modObjDef *)n->item)->mesh;
  for (const detachedDef &d : detached)
    if (holds(d.obj))
      return &d.obj->mesh;
  return NULL;
}

obj3dDef *zvmMeshOfFace(const face3dDef *face)
{
  // A face record carries no link to its mesh, so the owner is found by address range. The end is
  // exclusive: with 6 faces, faces + 5 belongs and faces + 6 does not. An empty array holds
  // nothing.
  return meshHolding([face](modObjDef *o) { return face >= o->mesh.faces && face < o->mesh.faces + o->mesh.nbFaces; });
}

obj3dDef *zvmMeshOfEdge(const segmentDef *edge)
{
  return meshHolding([edge](modObjDef *o) { return edge >= o->mesh.edges && edge < o->mesh.edges + o->mesh.nbEdges; });
}

int zvmCheckVertexCount(scriptContextDef *ctx, int vertices, int v)
{
  // The valid range is 0 to vertices - 1, so a count of 0 rejects every index. Taking the count
  // alone lets meshFromArrays check faces while its mesh is still being built.
  if (v >= 0 && v < vertices)
    return 1;
  // The run-time error is raised here, so callers only have to stop on 0 and should not report it
  // again.
  vmError(&ctx->vm, "Vertex index %d outside the object's %d vertices", v, vertices);
  return 0;
}

int zvmCheckVertex(scriptContextDef *ctx, const obj3dDef *mesh, int v)
{
  return zvmCheckVertexCount(ctx, mesh->nbVertices, v);
}

// Counts the detached objects of all contexts together, not those of one script.
int zvmDetachedCount() { return (int)detached.size(); }

void zvmObjectsDeclare(scriptContextDef *ctx)
{
  scriptDocAppend(ctx, "<H3><A NAME=\"zvmObject\"> Meshes</A></H3><BLOCKQUOTE>\n");
  // Comes before the family because the declaration of zvmObjectGetType names zvmObjectType, which
  // has to be known by then.
  scriptDeclareType(ctx, objectTypeDecl, "Defines the possible object types.", NULL);
  zvmDeclareFamily(ctx, "zvmObject", "Defines 3D Objects", printObject, ZVM_ROWS(objectRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}
