// Face and edge builtins.
#include "zvmface.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "facerepl.h"
#include "obj3d.h"
#include "scrctx.h"
#include "zvmem.h"
#include "zvmhost.h"
#include "zvmobj.h"
#include "zvsiter.h"

namespace {

// Gives scripts builtins to make, read and change faces, and to read edges and set their weights.
// Each builtin turns the handle word in a[0] back into a record through faceOf or edgeOf; a NULL
// record yields a neutral result or no change. A face is either the script's own, put in its heap
// by fNew, or a mesh's, which is lent and which fFree refuses. fAddVertex replaces a face's lists
// with longer ones, so listOf hands out iterators that follow the face's pointer. zvmFacesDeclare
// registers the two tables that tie these functions to their script declarations.
face3dDef *faceOf(scriptContextDef *ctx, int32_t w) { return (face3dDef *)zvmRecord(ctx, w, ZVM_KIND_FACE); }

// ---- free faces ----

void releaseFreeFace(vmStateDef *, void *p) { face3dRelease((face3dDef *)p); }

// A count of zero or less gives a face without corners: for -3, n is 0 and the index list stays
// NULL. Otherwise the list starts with n zeros, to be filled through fSetNthVertex. The result is
// 0 when any allocation or the handle fails.
int32_t fNew(scriptContextDef *ctx, const int32_t *a)
{
  int n = a[0] > 0 ? a[0] : 0;
  face3dDef *made = face3dArrayNew(1);  // the defaults of every new face
  int *indexes = n ? (int *)memCalloc(n, sizeof(int)) : NULL;
  // A NULL index list counts as a failure only when corners were asked for, hence the test on n.
  face3dDef *face = made && (indexes || !n) ? (face3dDef *)scriptHeapAlloc(ctx, sizeof(face3dDef)) : NULL;
  int32_t h = face ? vmHandleFor(&ctx->vm, face, ZVM_KIND_FACE) : 0;
  if (!h) {
    // The heap block has no contents and no finalizer yet, so the index list and the default
    // record are freed one by one here.
    if (face)
      scriptHeapFree(ctx, face);
    if (indexes)
      memFree(indexes);
    if (made)
      memFree(made);
    return 0;
  }
  *face = *made;
  // Only the block of the default record goes. Its field values now live in the heap face, so a
  // full face3dRelease would be wrong here.
  memFree(made);
  face->nbPoints = n;
  face->vertexIndexes = indexes;
  // Set last, once every field holds its final value, so that face3dRelease never works on a
  // half-filled face.
  vmHeapSetFinalizer(&ctx->vm, face, releaseFreeFace);
  return h;
}

int32_t fFree(scriptContextDef *ctx, const int32_t *a)
{
  face3dDef *face = faceOf(ctx, a[0]);
  // A mesh's face is lent, and freeing it from here would take a record out of an array the mesh
  // owns.
  if (!face || vmHandleRefuseLent(&ctx->vm, a[0]))
    return 0;
  // Handles are revoked while the block still exists. Done after the free, the address could
  // already belong to something else.
  zvmForget(ctx, face, sizeof *face);  // its plane normal too
  scriptHeapFree(ctx, face);
  return 0;
}

// ---- reading ----

int32_t fNumVertices(scriptContextDef *ctx, const int32_t *a)
{
  face3dDef *f = faceOf(ctx, a[0]);
  return f ? f->nbPoints : 0;
}

// The face's pointer to one of its lists (a packed field: only its
// address is taken here, the iterator reads it bytewise).
void **listRef(face3dDef *f, size_t offset) { return (void **)(void *)((char *)f + offset); }

// An iterator over one of the face's lists, following its reallocation and
// ending with the face; the list starts skip bytes into the block the field
// points at.
int32_t listOf(scriptContextDef *ctx, face3dDef *f, size_t offset, int stride, int elemKind, int skip = 0)
{
  void *list;
  // Copied bytewise because the field is packed: its address may not be aligned for a pointer,
  // which a plain load would assume.
  memcpy(&list, listRef(f, offset), sizeof list);
  if (list)
    list = (char *)list + skip;
  iteratorDef *it = elemKind ? iteratorNewRecArray(ctx, &f->nbPoints, 0, stride, list, elemKind)
                             : iteratorNewIntArray(ctx, &f->nbPoints, 0, (int *)list);
  // The iterator gets the count and the pointer field by address, so it sees later changes to
  // both. The skip is passed again because the field points at the start of the block, not at the
  // first element.
  return iteratorWord(ctx, iteratorFollow(ctx, it, listRef(f, offset), f, ZVM_KIND_FACE, skip));
}
int32_t fVertexIndexes(scriptContextDef *ctx, const int32_t *a)
{
  face3dDef *f = faceOf(ctx, a[0]);
  return f ? listOf(ctx, f, offsetof(face3dDef, vertexIndexes), 4, 0) : 0;
}
int32_t fNormalIndexes(scriptContextDef *ctx, const int32_t *a)
{
  face3dDef *f = faceOf(ctx, a[0]);
  // A face without a normal list gives a NULL iterator, not an empty one.
  return f && f->normalIndexes ? listOf(ctx, f, offsetof(face3dDef, normalIndexes), 4, 0) : 0;
}

// 1 when a vertex index may go into the face: any for a free face, one of
// its mesh's vertices for a mesh's face (else a run-time error).
int vertexFits(scriptContextDef *ctx, const face3dDef *f, int v)
{
  const obj3dDef *mesh = zvmMeshOfFace(f);
  return !mesh || zvmCheckVertex(ctx, mesh, v);
}

int32_t fSetNthVertex(scriptContextDef *ctx, const int32_t *a)
{
  face3dDef *f = faceOf(ctx, a[0]);
  // A position outside the face is ignored silently, whereas a vertex index the mesh doesn't have
  // raises a run-time error. The position is tested first, so a call wrong in both ways raises
  // none.
  if (f && a[1] >= 0 && a[1] < f->nbPoints && vertexFits(ctx, f, a[2]))
    f->vertexIndexes[a[1]] = a[2];
  return 0;
}

int32_t fNormal(scriptContextDef *ctx, const int32_t *a)
{
  face3dDef *f = faceOf(ctx, a[0]);
  // The word names the normal inside the face record, not a copy, so it must go when the face
  // goes.
  return f ? zvmVectorWord(ctx, &f->norm, ZVM_KIND_PLAIN_VEC) : 0;
}
int32_t fD(scriptContextDef *ctx, const int32_t *a)
{
  face3dDef *f = faceOf(ctx, a[0]);
  return zvmFloatWord(f ? f->D : 0.0f);
}

// ---- adding and removing corners ----

// A copy of the n entries of size bytes at list with room for one more at
// pos, which takes a copy of fill; NULL when memory runs out.
void *inserted(const void *list, int n, int pos, size_t size, const void *fill)
{
  char *out = (char *)memAlloc((int64_t)(n + 1) * (int64_t)size);
  if (!out)
    return NULL;
  // With n = 3 and pos = 1, one entry is copied, fill lands in slot 1 and the remaining two go to
  // slots 2 and 3. Both guards keep memcpy away from a NULL list when n is 0.
  if (pos > 0)
    memcpy(out, list, (size_t)pos * size);
  memcpy(out + (size_t)pos * size, fill, size);
  if (n > pos)
    memcpy(out + (size_t)(pos + 1) * size, (const char *)list + (size_t)pos * size, (size_t)(n - pos) * size);
  return out;
}

// Inserts a corner before position pos; pos equal to the corner count appends. All the new lists
// are built first and swapped in only when every one succeeded, so running out of memory leaves
// the face as it was.
int32_t fAddVertex(scriptContextDef *ctx, const int32_t *a)
{
  face3dDef *f = faceOf(ctx, a[0]);
  int pos = a[1], n = f ? f->nbPoints : 0;
  if (!f || pos < 0 || pos > n || !vertexFits(ctx, f, a[2]))
    return 0;
  // Every list grows together: a textured face keeps one position per
  // corner, the new one a copy of its neighbour's.
  bool textured = face3dTextureIndex(f) >= 0 && face3dTexturePos(f);
  int zero[2] = {0, 0};
  // The neighbour is the corner before the new one: pos 2 copies entry 1. At pos 0 there is none
  // before, so entry 0 serves, and a face without corners takes zeros.
  const int *uvFill = !textured || n == 0 ? zero : face3dTexturePos(f)[pos > 0 ? pos - 1 : 0];
  int *vertices = (int *)inserted(f->vertexIndexes, n, pos, sizeof(int), &a[2]);
  // The normal index in a[3] counts only when the face already has a normal list; otherwise it is
  // ignored.
  int *normals = f->normalIndexes ? (int *)inserted(f->normalIndexes, n, pos, sizeof(int), &a[3]) : NULL;
  int(*uv)[2] = textured ? (int(*)[2])inserted(face3dTexturePos(f), n, pos, sizeof face3dTexturePos(f)[0], uvFill) : NULL;
  face3dTexDef *tb = face3dTexNew(f, n + 1, 1);  // the texture group grows with the corners
  if (!vertices || (f->normalIndexes && !normals) || (textured && !uv) || (f->tex && !tb)) {
    void *made[] = {vertices, normals, uv, tb};
    for (void *p : made)
      if (p)
        memFree(p);
    return 0;
  }
  if (f->vertexIndexes)
    memFree(f->vertexIndexes);
  f->vertexIndexes = vertices;
  if (normals) {
    memFree(f->normalIndexes);
    f->normalIndexes = normals;
  }
  if (f->tex) {
    if (uv) {
      // Must come before face3dTexSet replaces the group these handles point into. n is still the
      // old corner count, which is the length of the old list.
      zvmForget(ctx, face3dTexturePos(f), (size_t)n * sizeof face3dTexturePos(f)[0]);  // positions lent from the old list
      memcpy(face3dTexels(tb), uv, (size_t)(n + 1) * sizeof *uv);
      memFree(uv);
    }
    face3dTexSet(f, tb);
  }
  // Raised only after the longer lists are in place, since live iterators read this count
  // directly.
  f->nbPoints = n + 1;
  return 0;
}

int32_t fRmVertex(scriptContextDef *ctx, const int32_t *a)
{
  face3dDef *f = faceOf(ctx, a[0]);
  int pos = a[1];
  if (!f || pos < 0 || pos >= f->nbPoints)
    return 0;
  int after = f->nbPoints - pos - 1;
  // Closes the gap by moving the later entries down: with four corners and pos = 1, after is 2 and
  // entries 2 and 3 move to 1 and 2. The ranges overlap, hence memmove. The block keeps its size
  // and only the count drops.
  memmove(f->vertexIndexes + pos, f->vertexIndexes + pos + 1, (size_t)after * sizeof(int));
  if (f->normalIndexes)
    memmove(f->normalIndexes + pos, f->normalIndexes + pos + 1, (size_t)after * sizeof(int));
  f->nbPoints--;
  return 0;
}

// ---- material, textures, orientation ----

int32_t fGetMaterial(scriptContextDef *ctx, const int32_t *a)
{
  face3dDef *f = faceOf(ctx, a[0]);
  return f ? zvmWord(ctx, face3dMaterial(f), ZVM_KIND_MATERIAL) : 0;
}
int32_t fSetMaterial(scriptContextDef *ctx, const int32_t *a)
{
  face3dDef *f = faceOf(ctx, a[0]);
  rawMaterialDef *m = (rawMaterialDef *)zvmRecord(ctx, a[1], ZVM_KIND_MATERIAL);
  // The error is raised only when both handles are good; a NULL face or material leaves everything
  // unchanged.
  if (f && m && !face3dSetMaterial(f, m))
    vmError(&ctx->vm, "Too many materials: every material slot is taken");
  return 0;
}

// Map which of the face; 0 for no face.
int32_t faceMapWord(scriptContextDef *ctx, const int32_t *a, int which)
{
  const face3dDef *f = faceOf(ctx, a[0]);
  return f ? face3dMap(f, which) : 0;
}
int32_t fTextureIndex(scriptContextDef *ctx, const int32_t *a) { return faceMapWord(ctx, a, FACE3D_TEXTURE); }
int32_t fGlossIndex(scriptContextDef *ctx, const int32_t *a) { return faceMapWord(ctx, a, FACE3D_GLOSS); }
int32_t fBumpIndex(scriptContextDef *ctx, const int32_t *a) { return faceMapWord(ctx, a, FACE3D_BUMP); }
int32_t fAlphaIndex(scriptContextDef *ctx, const int32_t *a) { return faceMapWord(ctx, a, FACE3D_ALPHA); }

int32_t fTexCoords(scriptContextDef *ctx, const int32_t *a)
{
  face3dDef *f = faceOf(ctx, a[0]);
  if (!f || face3dTextureIndex(f) < 0 || !face3dTexturePos(f))
    return 0;
  static_assert(sizeof face3dTexturePos(f)[0] == sizeof(zvmUvDef), "a texture position is a uvVector record");
  // The tex field points at the group's header and the positions follow it, so the iterator skips
  // the header's size. It yields uvVector records lent from the face.
  return listOf(ctx, f, offsetof(face3dDef, tex), sizeof(zvmUvDef), ZVM_KIND_UV, (int)sizeof(face3dTexDef));
}

int32_t fFlip(scriptContextDef *ctx, const int32_t *a)
{
  if (face3dDef *f = faceOf(ctx, a[0]))
    face3dReverse(f);
  return 0;
}

const char *printFace(const char *label, int value)
{
  // The text stays valid only until the next call, which reuses this buffer.
  static char text[512];
  face3dDef *f = (face3dDef *)zvmPrintRecord(value, ZVM_KIND_FACE);
  return zvmPrintf(text, sizeof text, label, f, "\n  #vertices = %d\n  #normals = %d\n  %s", f ? f->nbPoints : 0,
                   f && f->normalIndexes ? f->nbPoints : 0, f && face3dTextureIndex(f) >= 0 ? "Textured" : "No texture");
}

// ---- edges ----

segmentDef *edgeOf(scriptContextDef *ctx, int32_t w) { return (segmentDef *)zvmRecord(ctx, w, ZVM_KIND_EDGE); }

int32_t eVertex1(scriptContextDef *ctx, const int32_t *a)
{
  segmentDef *e = edgeOf(ctx, a[0]);
  // A missing edge gives -1 because 0 is a valid vertex index.
  return e ? e->vertex0 : -1;
}
int32_t eVertex2(scriptContextDef *ctx, const int32_t *a)
{
  segmentDef *e = edgeOf(ctx, a[0]);
  return e ? e->vertex1 : -1;
}
int32_t eFace1(scriptContextDef *ctx, const int32_t *a)
{
  segmentDef *e = edgeOf(ctx, a[0]);
  // An edge stores its faces as indexes, which mean something only within its mesh, so the mesh is
  // looked up first.
  obj3dDef *mesh = e ? zvmMeshOfEdge(e) : NULL;
  return mesh ? zvmWord(ctx, obj3dFaceAt(mesh, e->face0), ZVM_KIND_FACE) : 0;
}
int32_t eFace2(scriptContextDef *ctx, const int32_t *a)
{
  segmentDef *e = edgeOf(ctx, a[0]);
  obj3dDef *mesh = e ? zvmMeshOfEdge(e) : NULL;
  return mesh ? zvmWord(ctx, obj3dFaceAt(mesh, e->face1), ZVM_KIND_FACE) : 0;
}
int32_t eGetWeight(scriptContextDef *ctx, const int32_t *a)
{
  segmentDef *e = edgeOf(ctx, a[0]);
  // The weight is kept as a byte, with 255 standing for 1.0.
  return zvmFloatWord(e ? e->attr[2] / 255.0f : 0.0f);
}
int32_t eSetWeight(scriptContextDef *ctx, const int32_t *a)
{
  // Storing loses precision: 0.5 becomes 127 and reads back as about 0.498. Values outside 0 to 1
  // end up at the nearer limit.
  if (segmentDef *e = edgeOf(ctx, a[0]))
    e->attr[2] = zvmFractionByte(zvmFloatArg(a, 1));
  return 0;
}

const char *printEdge(const char *label, int value)
{
  static char text[512];
  segmentDef *e = (segmentDef *)zvmPrintRecord(value, ZVM_KIND_EDGE);
  return zvmPrintf(text, sizeof text, label, e, "\n  v1 = %d\n v2 = %d", e ? e->vertex0 : 0, e ? e->vertex1 : 0);
}

// ---- declarations ----

const scriptFuncRowDef faceRows[] = {
    {fNew, "extern funcdef zvmFace zvmFaceNew(int numVertices);", "Creates a new face."},
    {fFree, "extern funcdef void zvmFaceFree(zvmFace face);", "Frees a face"},
    {fNumVertices, "extern funcdef int zvmFaceGetNumVertices(zvmFace face);", "Returns a face number of vertices."},
    {fVertexIndexes, "extern funcdef intIterator zvmFaceGetVertexIndexes(zvmFace face);",
     "Returns the vertex indexes that made the face."},
    {fSetNthVertex, "extern funcdef void zvmFaceSetNthVertexIndex(zvmFace face, int index, int vertexNum);",
     "Sets the nth vertex index of the face.<BR><FONT COLOR=\"red\">Warning</FONT>: vertexNum must be one of the "
     "vertices of the object the face belongs to."},
    {fNormalIndexes, "extern funcdef intIterator zvmFaceGetNormalIndexes(zvmFace face);",
     "Returns the normal indexes."},
    {fNormal, "extern funcdef vector3d zvmFaceGetFaceNormal(zvmFace face);", "Returns the face's normal."},
    {fD, "extern funcdef float zvmFaceGetFaceD(zvmFace face);",
     "Returns the D component of face's plane eqation: n.x*x+n.y*y+n.z*z=D, where n is the face's normal."},
    {fAddVertex, "extern funcdef void zvmFaceAddVertex(zvmFace face, int pos, int vertexIndex, int normalIndex);",
     "Adds a new vertex into a face."},
    {fRmVertex, "extern funcdef void zvmFaceRmVertex(zvmFace face, int pos);", "Removes a vertex from a face."},
    {fGetMaterial, "extern funcdef zvmMaterial zvmFaceGetMaterial(zvmFace face);", "Returns the face's material."},
    {fSetMaterial, "extern funcdef void zvmFaceSetMaterial(zvmFace face, zvmMaterial mat);",
     "Sets the face's material."},
    {fTextureIndex, "extern funcdef int zvmFaceGetTextureMapIndex(zvmFace face);",
     "Returns the face's diffuse texture index (in the mesh texture list). Returns '-1' if no texture is "
     "associated with the face."},
    {fGlossIndex, "extern funcdef int zvmFaceGetGlossMapIndex(zvmFace face);",
     "Returns the face's gloss texture index (in the mesh texture list). Returns '-1' if no gloss texture is "
     "associated with the face."},
    {fBumpIndex, "extern funcdef int zvmFaceGetBumpMapIndex(zvmFace face);",
     "Returns the face's bump texture index (in the mesh texture list). Returns '-1' if no bump texture is "
     "associated with the face."},
    {fAlphaIndex, "extern funcdef int zvmFaceGetAlphaMapIndex(zvmFace face);",
     "Returns the face's alpha texture index (in the mesh texture list). Returns '-1' if no alpha texture is "
     "associated with the face."},
    {fTexCoords, "extern funcdef uvVectorIterator zvmFaceGetTextureCoordinates(zvmFace face);",
     "Returns the texture coordinates."},
    {fFlip, "extern funcdef void zvmFaceFlip(zvmFace face);", "Flips a face."},
};

// Each function reads its arguments from a[] in the order its declaration lists them, so a changed
// parameter order must be made in both places.
const scriptFuncRowDef edgeRows[] = {
    {eVertex1, "extern funcdef int zvmEdgeGetVertex1(zvmEdge edge);", "Returns the first vertex index of the edge."},
    {eVertex2, "extern funcdef int zvmEdgeGetVertex2(zvmEdge edge);", "Returns the second vertex index of the edge."},
    {eFace1, "extern funcdef zvmFace zvmEdgeGetFace1(zvmEdge edge);", "Returns the first face of the edge."},
    {eFace2, "extern funcdef zvmFace zvmEdgeGetFace2(zvmEdge edge);", "Returns the second face of the edge."},
    {eGetWeight, "extern funcdef float zvmEdgeGetWeight(zvmEdge edge);",
     "Returns the weight of the edge (for sds objects)."},
    {eSetWeight, "extern funcdef void zvmEdgeSetWeight(zvmEdge edge, float weight);",
     "Sets the weight [0, 1] of the edge (for sds objects)."},
};

}  // namespace

// Faces come first because the edge builtins return zvmFace, a type the first family declares.
void zvmFacesDeclare(scriptContextDef *ctx)
{
  scriptDocAppend(ctx, "<H3><A NAME=\"zvmFace\"> Faces</A></H3><BLOCKQUOTE>\n");
  zvmDeclareFamily(ctx, "zvmFace", "Defines 3D Object's Faces", printFace, ZVM_ROWS(faceRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
  scriptDocAppend(ctx, "<H3><A NAME=\"zvmEdge\"> Edges</A></H3><BLOCKQUOTE>\n");
  zvmDeclareFamily(ctx, "zvmEdge", "Defines 3D Objects' edge", printEdge, ZVM_ROWS(edgeRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}
