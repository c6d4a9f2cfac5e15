// Vector, point, matrix and texture coordinate builtins.
#include "zvmvec.h"

#include <stdio.h>
#include <string.h>

#include "scrctx.h"
#include "tables.h"
#include "vec3d.h"
#include "zvmhost.h"
#include "zvsdecl.h"
#include "zvsiter.h"

// A null record becomes the null word 0 rather than a handle. The kind must be one that
// isVectorKind accepts, or zvmVectorOf will refuse the word when the script passes it back.
int32_t zvmVectorWord(scriptContextDef *ctx, void *record, int kind)
{
  return record ? vmHandleFor(&ctx->vm, record, kind) : 0;
}

// Records of these three kinds can all be used as a vec3dDef, so one set of builtins serves script
// vectors, mesh vertices and bare coordinates. A further kind added here must also begin with a
// vec3dDef, since zvmVectorOf casts the raw pointer.
static int isVectorKind(int kind) { return kind == VM_KIND_VECTOR || kind == ZVM_KIND_VERTEX || kind == ZVM_KIND_PLAIN_VEC; }

// Resolves a word to its coordinates whatever vector kind it has. The null word gives NULL without
// an error, while a word of another kind gives NULL with a run-time error. Builtins that cannot
// work without a record go through need() instead.
vec3dDef *zvmVectorOf(scriptContextDef *ctx, int32_t word, int *kind)
{
  int k = vmHandleKind(&ctx->vm, word);
  if (!isVectorKind(k)) {
    vmHandleGet(&ctx->vm, word, VM_KIND_VECTOR);  // reports any word but the null one
    return NULL;
  }
  // Written on success only, so on failure the caller's variable keeps its initial value.
  if (kind)
    *kind = k;
  return (vec3dDef *)vmHandlePeek(&ctx->vm, word, k);
}

namespace {

// Floats travel in the 32-bit argument words as their bit patterns. A plain conversion would be
// wrong: 1.0 is the word 0x3F800000, not 1.
float fa(const int32_t *a, int i) { return vmFloatFromWord(a[i]); }
int32_t fw(float f) { return vmWordFromFloat(f); }

// A vector record a builtin cannot do without: the null word too is a
// run-time error.
vec3dDef *need(scriptContextDef *ctx, int32_t word, int *kind = NULL)
{
  // zvmVectorOf has already reported a word of the wrong kind, so an error is raised here for the
  // null word alone and a bad argument is not reported twice.
  vec3dDef *v = zvmVectorOf(ctx, word, kind);
  if (!v && !word)
    vmError(&ctx->vm, "NULL Handle");
  return v;
}

// The counterpart of need() for records that have exactly one handle kind, such as matrices and
// texture coordinates. T must be the type stored under that kind, because the cast is unchecked.
template <typename T> T *needOf(scriptContextDef *ctx, int32_t word, int kind)
{
  T *p = (T *)vmHandleGet(&ctx->vm, word, kind);
  if (!p && !word)
    vmError(&ctx->vm, "NULL Handle");
  return p;
}

// A zeroed heap record of size bytes and its word; 0 when it cannot be made.
int32_t newRecord(scriptContextDef *ctx, int size, int kind, const void *from = NULL, int fromSize = 0)
{
  // The block comes from the script's heap, so the matching free builtin can return it there with
  // scriptHeapFree.
  void *p = scriptHeapAlloc(ctx, size);
  if (!p)
    return 0;
  // Clearing the whole block first gives defined values to fields that from does not cover.
  // fromSize must not exceed size.
  memset(p, 0, (size_t)size);
  if (from)
    memcpy(p, from, (size_t)fromSize);
  int32_t h = vmHandleFor(&ctx->vm, p, kind);
  // Without a handle the script could never name the block or free it, so it is given back at
  // once.
  if (!h)
    scriptHeapFree(ctx, p);
  return h;
}

// The extra word is a member of two different record types, so the cast must follow the kind. The
// kind has to be the record's real one, as zvmVectorOf reports it. A plain vector has no extra
// word and gives NULL.
point3dExtraDef *extraOf(vec3dDef *v, int kind)
{
  if (kind == VM_KIND_VECTOR)
    return &static_cast<point3dDef *>(v)->extra;
  if (kind == ZVM_KIND_VERTEX)
    return &static_cast<vertex3dDef *>(v)->extra;
  return NULL;
}

}  // namespace

// Copies as much as both records can hold. The coordinates always go across, world and eye only
// from point to point, and the extra word when both sides have one. From a mesh vertex to a point,
// for example, the coordinates and the extra word change while the point's world and eye stay as
// they were.
void zvmVectorCopy(vec3dDef *dst, int dstKind, vec3dDef *src, int srcKind)
{
  vec3dCopy(dst, src);
  if (dstKind == VM_KIND_VECTOR && srcKind == VM_KIND_VECTOR) {
    static_cast<point3dDef *>(dst)->world = static_cast<point3dDef *>(src)->world;
    static_cast<point3dDef *>(dst)->eye = static_cast<point3dDef *>(src)->eye;
  }
  point3dExtraDef *de = extraOf(dst, dstKind), *se = extraOf(src, srcKind);
  if (de && se)
    *de = *se;
}

namespace {

// ---- vectors and points ----

int32_t vNew(scriptContextDef *ctx, const int32_t *) { return newRecord(ctx, sizeof(point3dDef), VM_KIND_VECTOR); }

// The duplicate is a full point record owned by the script, even when the source is a mesh vertex
// or a plain vector. Fields the source lacks stay 0 from newRecord.
int32_t vDup(scriptContextDef *ctx, const int32_t *a)
{
  int kind = 0;
  vec3dDef *src = need(ctx, a[0], &kind);
  if (!src)
    return 0;
  int32_t h = newRecord(ctx, sizeof(point3dDef), VM_KIND_VECTOR);
  // The handle was made just above with this kind, so a peek without error reporting is enough to
  // get its record.
  if (h)
    zvmVectorCopy((vec3dDef *)vmHandlePeek(&ctx->vm, h, VM_KIND_VECTOR), VM_KIND_VECTOR, src, kind);
  return h;
}

int32_t vFree(scriptContextDef *ctx, const int32_t *a)
{
  // A record the host lent is no heap block: the heap refuses it with a report.
  if (vec3dDef *v = zvmVectorOf(ctx, a[0], NULL))
    scriptHeapFree(ctx, v);
  return 0;
}

int32_t vCopy(scriptContextDef *ctx, const int32_t *a)
{
  int dk = 0, sk = 0;
  // Both words are resolved before anything is written, so an error in either one leaves the
  // destination unchanged.
  vec3dDef *dst = need(ctx, a[0], &dk), *src = need(ctx, a[1], &sk);
  if (dst && src)
    zvmVectorCopy(dst, dk, src, sk);
  return 0;
}

// Reading a component of the null vector gives 0.0 without an error, because this uses zvmVectorOf
// and not need(). Axis is 0 for x, 1 for y and 2 for z.
int32_t getAxis(scriptContextDef *ctx, const int32_t *a, int axis)
{
  vec3dDef *v = zvmVectorOf(ctx, a[0], NULL);
  return fw(v ? vec3dGet(v, axis) : 0.0f);
}
// Writes into the record behind the handle, so when the host lent the record its own data changes.
// The null word is ignored.
int32_t setAxis(scriptContextDef *ctx, const int32_t *a, int axis)
{
  if (vec3dDef *v = zvmVectorOf(ctx, a[0], NULL))
    *vec3dAt(v, axis) = fa(a, 1);
  return 0;
}
int32_t vGetX(scriptContextDef *ctx, const int32_t *a) { return getAxis(ctx, a, 0); }
int32_t vGetY(scriptContextDef *ctx, const int32_t *a) { return getAxis(ctx, a, 1); }
int32_t vGetZ(scriptContextDef *ctx, const int32_t *a) { return getAxis(ctx, a, 2); }
int32_t vSetX(scriptContextDef *ctx, const int32_t *a) { return setAxis(ctx, a, 0); }
int32_t vSetY(scriptContextDef *ctx, const int32_t *a) { return setAxis(ctx, a, 1); }
int32_t vSetZ(scriptContextDef *ctx, const int32_t *a) { return setAxis(ctx, a, 2); }

int32_t vLength(scriptContextDef *ctx, const int32_t *a)
{
  // Here the null word is a run-time error, unlike in the component getters; the 0.0 merely fills
  // the result.
  vec3dDef *v = need(ctx, a[0]);
  return fw(v ? vec3dLength(v) : 0.0f);
}
int32_t vNormalise(scriptContextDef *ctx, const int32_t *a)
{
  if (vec3dDef *v = need(ctx, a[0]))
    vec3dNormalize(v);
  return 0;
}
int32_t vNeg(scriptContextDef *ctx, const int32_t *a)
{
  if (vec3dDef *v = need(ctx, a[0]))
    vec3dNeg(v);
  return 0;
}
int32_t vScale(scriptContextDef *ctx, const int32_t *a)
{
  if (vec3dDef *v = need(ctx, a[0]))
    vec3dScale(v, fa(a, 1));
  return 0;
}
int32_t vDot(scriptContextDef *ctx, const int32_t *a)
{
  // Both operands are resolved even if the first fails, and the dot product is taken only when
  // both exist.
  vec3dDef *u = need(ctx, a[0]), *v = need(ctx, a[1]);
  return fw(u && v ? vec3dDot(u, v) : 0.0f);
}

// result = op(first, second) on x, y, z; the result may be an operand.
typedef void (*vecOpFn)(vec3dDef *out, const vec3dDef *a, const vec3dDef *b);
int32_t binary(scriptContextDef *ctx, const int32_t *a, vecOpFn op)
{
  vec3dDef *r = need(ctx, a[0]), *u = need(ctx, a[1]), *v = need(ctx, a[2]);
  if (r && u && v) {
    // The operation writes to a local because r may be the same record as u or v. Take u = (1, 2,
    // 3) and v = (4, 5, 6), with the cross product (-3, 6, -3). If x were stored into u first, y
    // would be computed as 3*4 - (-3)*6 = 30.
    vec3dDef out;
    op(&out, u, v);
    // Only coordinates are transferred, so the result keeps its own extra word, including its
    // weight.
    vec3dCopy(r, &out);
  }
  return 0;
}
int32_t vCross(scriptContextDef *ctx, const int32_t *a) { return binary(ctx, a, vec3dCross); }
int32_t vAdd(scriptContextDef *ctx, const int32_t *a) { return binary(ctx, a, vec3dAdd); }
int32_t vSub(scriptContextDef *ctx, const int32_t *a) { return binary(ctx, a, vec3dSub); }
int32_t vMin(scriptContextDef *ctx, const int32_t *a) { return binary(ctx, a, vec3dMin); }
int32_t vMax(scriptContextDef *ctx, const int32_t *a) { return binary(ctx, a, vec3dMax); }

// The subdivision weight: the second byte of the extra word, 0..255.
int32_t pGetWeight(scriptContextDef *ctx, const int32_t *a)
{
  int kind = 0;
  vec3dDef *v = zvmVectorOf(ctx, a[0], &kind);
  point3dExtraDef *e = v ? extraOf(v, kind) : NULL;
  // Scales the byte to 0..1, so 51 gives 0.2. The null word and plain vectors, which have no extra
  // word, read as 0.0.
  return fw(e ? e->bytes[1] / 255.0f : 0.0f);
}
int32_t pSetWeight(scriptContextDef *ctx, const int32_t *a)
{
  int kind = 0;
  vec3dDef *v = zvmVectorOf(ctx, a[0], &kind);
  point3dExtraDef *e = v ? extraOf(v, kind) : NULL;
  float w = fa(a, 1);
  // Writing the test as !(w > 0) sends NaN to 0 as well, keeping it away from the cast to int,
  // where it would be undefined. Values from 1 up give 255. The rest is truncated: 0.5 becomes
  // 127.5, is stored as 127 and reads back as about 0.498.
  if (e)
    e->bytes[1] = (uint8_t)(!(w > 0) ? 0 : w >= 1 ? 255 : (int)(w * 255));
  return 0;
}

// Formats a vector or point for display. The text sits in a static buffer that the next call
// overwrites, so a caller must use or copy it first.
const char *printVector(const char *label, int value)
{
  static char text[256];
  scriptContextDef *ctx = scriptPrintContext();
  // The kind is looked up before the record is fetched, so a null or foreign word prints as NULL
  // instead of raising an error while values are being shown. Without a context the kind is
  // VM_KIND_NONE, and ctx is not dereferenced below.
  int kind = ctx ? vmHandleKind(&ctx->vm, value) : VM_KIND_NONE;
  vec3dDef *v = isVectorKind(kind) ? (vec3dDef *)vmHandlePeek(&ctx->vm, value, kind) : NULL;
  if (!v)
    snprintf(text, sizeof text, "%s = NULL", label);
  else
    snprintf(text, sizeof text, "%s\n  x = %g\n  y = %g\n  z = %g", label, (double)v->x, (double)v->y, (double)v->z);
  return text;
}

// ---- matrices ----

mat3dDef *matOf(scriptContextDef *ctx, int32_t w) { return (mat3dDef *)vmHandleGet(&ctx->vm, w, VM_KIND_MATRIX); }
// Unlike matOf, treats the null word as a run-time error. Builtins that need a real operand use
// this one; those that may quietly do nothing use matOf.
mat3dDef *needMat(scriptContextDef *ctx, int32_t w) { return needOf<mat3dDef>(ctx, w, VM_KIND_MATRIX); }
// Copies the matrix into a new heap record, so callers can build it in a local variable.
int32_t newMatrix(scriptContextDef *ctx, const mat3dDef &m)
{
  return newRecord(ctx, sizeof(mat3dDef), VM_KIND_MATRIX, &m, sizeof m);
}

// The new matrix is the identity, not all zeros, so it can serve at once as the neutral start of a
// composition.
int32_t mNew(scriptContextDef *ctx, const int32_t *)
{
  mat3dDef m;
  return newMatrix(ctx, *mat3dIdentity(&m));
}
// Angles arrive as whole degrees in integer words, so they are not read through fa(); degIndex
// converts each to the form mat3dFromEuler takes.
int32_t mNewEuler(scriptContextDef *ctx, const int32_t *a)
{
  mat3dDef m;
  mat3dIdentity(&m);
  return newMatrix(ctx, *mat3dFromEuler(&m, degIndex(a[0]), degIndex(a[1]), degIndex(a[2])));
}
int32_t mNewAxeRotate(scriptContextDef *ctx, const int32_t *a)
{
  // A null axis gives a null matrix without an error; a word of another kind is reported by
  // zvmVectorOf.
  vec3dDef *axis = zvmVectorOf(ctx, a[0], NULL);
  if (!axis)
    return 0;
  mat3dDef m;
  mat3dFromAxisAngle(axis, degIndex(a[1]), &m);
  return newMatrix(ctx, m);
}
int32_t mNewScale(scriptContextDef *ctx, const int32_t *a)
{
  mat3dDef m;
  // The scale factors are float arguments and go through fa(), in contrast to the integer angles
  // of the rotation builtins.
  mat3dScale(mat3dIdentity(&m), fa(a, 0), fa(a, 1), fa(a, 2));
  return newMatrix(ctx, m);
}
int32_t mNewMove(scriptContextDef *ctx, const int32_t *a)
{
  // Holds, in argument order, the start position, start direction, end position and end direction.
  // The loop stops at the first one that does not resolve and returns the null word, so
  // mat3dFromMove always gets four records.
  vec3dDef *v[4];
  for (int i = 0; i < 4; i++)
    if (!(v[i] = zvmVectorOf(ctx, a[i], NULL)))
      return 0;
  mat3dDef m;
  mat3dIdentity(&m);
  mat3dFromMove(v[0], v[1], v[2], v[3], &m);
  return newMatrix(ctx, m);
}
int32_t mDup(scriptContextDef *ctx, const int32_t *a)
{
  mat3dDef *m = needMat(ctx, a[0]);
  // Duplicating the null matrix is a run-time error, whereas freeing it in mFree does nothing.
  return m ? newMatrix(ctx, *m) : 0;
}
int32_t mFree(scriptContextDef *ctx, const int32_t *a)
{
  if (mat3dDef *m = matOf(ctx, a[0]))
    scriptHeapFree(ctx, m);
  return 0;
}
int32_t mGetElem(scriptContextDef *ctx, const int32_t *a)
{
  mat3dDef *m = matOf(ctx, a[0]);
  // Valid positions are 0 to 11. Position 12 or -1 reads as 0.0, without an error and without
  // touching memory outside the array.
  return fw(m && a[1] >= 0 && a[1] < 12 ? m->m[a[1]] : 0.0f);
}
int32_t mSetElem(scriptContextDef *ctx, const int32_t *a)
{
  mat3dDef *m = matOf(ctx, a[0]);
  // The same range guards the write: a position outside 0 to 11 leaves the matrix unchanged and
  // raises no error.
  if (m && a[1] >= 0 && a[1] < 12)
    m->m[a[1]] = fa(a, 2);
  return 0;
}
// Through a copy, so that the result may also be an operand.
int32_t multiply(scriptContextDef *ctx, const int32_t *a, void (*mul)(mat3dDef *, const mat3dDef *, const mat3dDef *))
{
  mat3dDef *r = needMat(ctx, a[0]), *x = needMat(ctx, a[1]), *y = needMat(ctx, a[2]);
  if (r && x && y) {
    // The product is completed here before r is overwritten, as the multiplication may still be
    // reading r through x or y.
    mat3dDef out;
    mul(&out, x, y);
    *r = out;
  }
  return 0;
}
int32_t mMul3x3(scriptContextDef *ctx, const int32_t *a) { return multiply(ctx, a, mat3dMul3x3); }
int32_t mMul4x4(scriptContextDef *ctx, const int32_t *a) { return multiply(ctx, a, mat3dMul); }
int32_t mInvert(scriptContextDef *ctx, const int32_t *a)
{
  // Works in place and relies on the matrix being made of rotations and translations. A matrix
  // from mNewScale with factors of 2 falls outside that condition.
  if (mat3dDef *m = matOf(ctx, a[0]))
    mat3dInvertRigid(m);
  return 0;
}
int32_t mNormalise(scriptContextDef *ctx, const int32_t *a)
{
  // Changes the script's matrix in place; a script that still needs the old values must duplicate
  // it first.
  if (mat3dDef *m = matOf(ctx, a[0]))
    mat3dOrthonormalize(m);
  return 0;
}
int32_t transform(scriptContextDef *ctx, const int32_t *a,
                  void (*op)(vec3dDef *, const vec3dDef *, const mat3dDef *))
{
  vec3dDef *r = need(ctx, a[0]), *v = need(ctx, a[1]);
  mat3dDef *m = needMat(ctx, a[2]);
  if (r && v && m) {
    // As in binary(), a local takes the result so that r and v may be the same record. The copy
    // that follows moves coordinates only, leaving the other fields of r alone.
    vec3dDef out;
    op(&out, v, m);
    vec3dCopy(r, &out);
  }
  return 0;
}
// The builtin called decides the treatment, not the kind of the record: a point record passed to
// vector3dTransform goes through vec3dRotate, while point3dTransform uses vec3dTransform.
int32_t vTransform(scriptContextDef *ctx, const int32_t *a) { return transform(ctx, a, vec3dRotate); }
int32_t pTransform(scriptContextDef *ctx, const int32_t *a) { return transform(ctx, a, vec3dTransform); }

// ---- texture coordinates ----

zvmUvDef *uvOf(scriptContextDef *ctx, int32_t w) { return (zvmUvDef *)vmHandleGet(&ctx->vm, w, ZVM_KIND_UV); }

// Both components start at 0, because newRecord clears the block.
int32_t uvNew(scriptContextDef *ctx, const int32_t *) { return newRecord(ctx, sizeof(zvmUvDef), ZVM_KIND_UV); }
int32_t uvDup(scriptContextDef *ctx, const int32_t *a)
{
  zvmUvDef *t = needOf<zvmUvDef>(ctx, a[0], ZVM_KIND_UV);
  // The source is copied whole, so the duplicate has its own u and v and later changes to one do
  // not reach the other.
  return t ? newRecord(ctx, sizeof(zvmUvDef), ZVM_KIND_UV, t, sizeof *t) : 0;
}
int32_t uvFree(scriptContextDef *ctx, const int32_t *a)
{
  if (zvmUvDef *t = uvOf(ctx, a[0]))
    scriptHeapFree(ctx, t);
  return 0;
}
int32_t uvCopy(scriptContextDef *ctx, const int32_t *a)
{
  // Both operands must exist; a null or foreign word on either side is a run-time error and
  // nothing is copied.
  zvmUvDef *d = needOf<zvmUvDef>(ctx, a[0], ZVM_KIND_UV), *s = needOf<zvmUvDef>(ctx, a[1], ZVM_KIND_UV);
  if (d && s)
    *d = *s;
  return 0;
}
int32_t uvGetU(scriptContextDef *ctx, const int32_t *a)
{
  zvmUvDef *t = uvOf(ctx, a[0]);
  // The components are integers, so they go into the result word as they are, without fw(). The
  // null word reads as 0.
  return t ? t->u : 0;
}
int32_t uvGetV(scriptContextDef *ctx, const int32_t *a)
{
  zvmUvDef *t = uvOf(ctx, a[0]);
  return t ? t->v : 0;
}
int32_t uvSetU(scriptContextDef *ctx, const int32_t *a)
{
  if (zvmUvDef *t = uvOf(ctx, a[0]))
    t->u = a[1];
  return 0;
}
int32_t uvSetV(scriptContextDef *ctx, const int32_t *a)
{
  if (zvmUvDef *t = uvOf(ctx, a[0]))
    t->v = a[1];
  return 0;
}

const char *printUv(const char *label, int value)
{
  // Separate from the buffer in printVector, so printing a texture coordinate does not overwrite a
  // vector's text.
  static char text[256];
  scriptContextDef *ctx = scriptPrintContext();
  zvmUvDef *t = ctx ? (zvmUvDef *)vmHandlePeek(&ctx->vm, value, ZVM_KIND_UV) : NULL;
  if (!t)
    snprintf(text, sizeof text, "%s = NULL", label);
  else
    snprintf(text, sizeof text, "%s\n  u = %d\n  v = %d", label, t->u, t->v);
  return text;
}

// ---- declarations ----

const scriptFuncRowDef vectorRows[] = {
    {vNew, "extern funcdef vector3d vector3dNew(void);", "Creates a new vector"},
    {vDup, "extern funcdef vector3d vector3dDup(vector3d v);", "Duplicates a vector"},
    {vFree, "extern funcdef void vector3dFree(vector3d v);", "Frees a vector"},
    {vCopy, "extern funcdef void vector3dCopy(vector3d dst, vector3d src);", "Copy a vector"},
    {vGetX, "extern funcdef float vector3dGetX(vector3d v);", "Returns the x component of a vector"},
    {vGetY, "extern funcdef float vector3dGetY(vector3d v);", "Returns the y component of a vector"},
    {vGetZ, "extern funcdef float vector3dGetZ(vector3d v);", "Returns the z component of a vector"},
    {vSetX, "extern funcdef void vector3dSetX(vector3d v, float x);", "Sets the x component of a vector"},
    {vSetY, "extern funcdef void vector3dSetY(vector3d v, float y);", "Sets the y component of a vector"},
    {vSetZ, "extern funcdef void vector3dSetZ(vector3d v, float z);", "Sets the z component of a vector"},
    {vLength, "extern funcdef float vector3dLength(vector3d v);", "Returns the length of a vector"},
    {vNormalise, "extern funcdef void vector3dNormalise(vector3d v);", "Normalizes a vector (v.length = 1)"},
    {vNeg, "extern funcdef void vector3dNeg(vector3d v);", "v = -v"},
    {vScale, "extern funcdef void vector3dScale(vector3d v, float s);", "Scales a vector"},
    {vDot, "extern funcdef float vector3dDot(vector3d v1, vector3d v2);", "Returns the dot product of 2 vectors"},
    {vCross, "extern funcdef void vector3dCross(vector3d result, vector3d v1, vector3d v2);",
     "Returns the cross product of 2 vectors"},
    {vAdd, "extern funcdef void vector3dAdd(vector3d result, vector3d v1, vector3d v2);", "Adds 2 vectors"},
    {vSub, "extern funcdef void vector3dSub(vector3d result, vector3d v1, vector3d v2);", "Substracts 2 vectors"},
    {vMin, "extern funcdef void vector3dMin(vector3d result, vector3d v1, vector3d v2);",
     "Sets the result vector with the minimum, on each components) of the vector v1 and v2"},
    {vMax, "extern funcdef void vector3dMax(vector3d result, vector3d v1, vector3d v2);",
     "Sets the result vector with the maximum, on each components) of the vector v1 and v2"},
};

// Points share their native functions with vectors, because both are point3dDef records under
// VM_KIND_VECTOR. A change to vAdd or vCopy therefore affects both families. point3dDisplacement
// is vSub under another name: p1 = (5, 0, 0) and p2 = (2, 0, 0) give (3, 0, 0).
const scriptFuncRowDef pointRows[] = {
    {vNew, "extern funcdef point3d point3dNew(void);", "Creates a new point"},
    {vDup, "extern funcdef point3d point3dDup(point3d v);", "Duplicates a point"},
    {vFree, "extern funcdef void point3dFree(point3d p);", "Frees a point"},
    {vCopy, "extern funcdef void point3dCopy(point3d dst, point3d src);", "Copy a point"},
    {vGetX, "extern funcdef float point3dGetX(point3d v);", "Returns the x property"},
    {vGetY, "extern funcdef float point3dGetY(point3d v);", "Returns the y property"},
    {vGetZ, "extern funcdef float point3dGetZ(point3d v);", "Returns the z property"},
    {vSetX, "extern funcdef void point3dSetX(point3d v, float x);", "Sets the x property"},
    {vSetY, "extern funcdef void point3dSetY(point3d v, float y);", "Sets the y property"},
    {vSetZ, "extern funcdef void point3dSetZ(point3d v, float z);", "Sets the z property"},
    {vNeg, "extern funcdef void point3dNeg(point3d p);", "Negates a point"},
    {vScale, "extern funcdef void point3dScale(point3d p, float s);", "Scales a point"},
    {vAdd, "extern funcdef void point3dAdd(point3d result, point3d p, vector3d v);",
     "Adds a vector and a point (move the point)"},
    {vSub, "extern funcdef void point3dSub(point3d result, point3d p, vector3d v);",
     "Substracts a vector to a point (move the point)"},
    {vSub, "extern funcdef void point3dDisplacement(vector3d result, point3d p1, point3d p2);",
     "Sets the result vector with the displacement form p2 to p1.)"},
    {vMin, "extern funcdef void point3dMin(point3d result, point3d p1, point3d p2);",
     "Sets the coordinates of result with the minimum coordinates ofp1 and p2"},
    {vMax, "extern funcdef void point3dMax(point3d result, point3d v1, point3d v2);",
     "Sets the coordinates of result with the maximum coordinates ofp1 and p2"},
    {pGetWeight, "extern funcdef float point3dGetWeight(point3d v);", "Returns the weight property (for sds meshes)."},
    {pSetWeight, "extern funcdef void point3dSetWeight(point3d v, float weight);",
     "Sets the weight property (for sds meshes)."},
};

// Where a builtin writes into a result matrix or vector, that result is declared first and so is
// a[0], with the operands from a[1] on. Changing the order in a declaration would make the native
// code write into an operand.
const scriptFuncRowDef matrixRows[] = {
    {mNew, "extern funcdef matrix3d matrix3dNew(void);", "Creates a new nul matrix"},
    {mNewEuler, "extern funcdef matrix3d matrix3dNewEuler(int alpha, int beta, int gamma);",
     "Creates a rotation matrix. alpha is the rotation around the x axis, beta is the rotation around the y axis, "
     "gamma is the rotation around the z axis. The rotations are applied in that order. The angles are in degree."},
    {mNewAxeRotate, "extern funcdef matrix3d matrix3dNewAxeRotate(vector3d axe, int angle);",
     "Creates a rotation matrix. angle is in degree."},
    {mNewScale, "extern funcdef matrix3d matrix3dNewScale(float sx, float sy, float sz);", "Creates a scale matrix"},
    {mNewMove,
     "extern funcdef matrix3d matrix3dNewMove(point3d orgPos, vector3d orgDir, point3d endPos, vector3d endDir);",
     "Creates the matrix that transforms the orgPos point into the endPos point and the orgDir vector into end Dir "
     "vector. The matrix is a combinaison of a translation matrix and a rotation matrix"},
    {mDup, "extern funcdef matrix3d matrix3dDup(matrix3d m);", "Duplicates a matrix"},
    {mFree, "extern funcdef void matrix3dFree(matrix3d m);", "Frees a matrix"},
    {mGetElem, "extern funcdef float matrix3dGetElem(matrix3d m, int pos);", "Returns the nth component of a matrix"},
    {mSetElem, "extern funcdef void matrix3dSetElem(matrix3d m, int pos, float v);",
     "Sets the nth component of a matrix"},
    {mMul3x3, "extern funcdef void matrix3dMul3x3(matrix3d result, matrix3d a, matrix3d b);",
     "Composes the 2 vector transformations a and b. the result matrix must not be a or b."},
    {mMul4x4, "extern funcdef void matrix3dMul4x4(matrix3d result, matrix3d a, matrix3d b);",
     "Composes the 2 point transformations a and b. the result matrix must not be a or b."},
    {mInvert, "extern funcdef void matrix3dInvert(matrix3d m);",
     "Invert the matrix. This function works only if the matrix m is an arbitrary composition of rotations and "
     "translations"},
    {mNormalise, "extern funcdef void matrix3dNormalise(matrix3d m);",
     "Normalizes the matrix (ensure that the matrix is a composition of rotations and translations)"},
    {vTransform, "extern funcdef void vector3dTransform(vector3d result, vector3d a, matrix3d m);",
     "Sets the vector result as the transformation of the vector a by the matrix m"},
    {pTransform, "extern funcdef void point3dTransform(point3d result, point3d a, matrix3d m);",
     "Sets the point result as the transformation of the point a by the matrix m"},
};

// The components are declared int here, which matches uvGetU and uvSetU passing the words through
// unconverted; a float signature would need fa() and fw() in those functions.
const scriptFuncRowDef uvRows[] = {
    {uvNew, "extern funcdef uvVector uvVectorNew(void);", "Creates a new texture coordinate"},
    {uvDup, "extern funcdef uvVector uvVectorDup(uvVector txtCoord);", "Duplicates a texture coordinate"},
    {uvFree, "extern funcdef void uvVectorFree(uvVector txtCoord);", "Frees a texture coordinate"},
    {uvCopy, "extern funcdef void uvVectorCopy(uvVector dst, uvVector src);", "Copy a texture coordinate"},
    {uvGetU, "extern funcdef int uvVectorGetU(uvVector txtCoord);", "Returns the u component of a texture coordinate"},
    {uvGetV, "extern funcdef int uvVectorGetV(uvVector txtCoord);", "Returns the v component of a texture coordinate"},
    {uvSetU, "extern funcdef void uvVectorSetU(uvVector txtCoord, int u);", "Sets the u component of a texture coordinate"},
    {uvSetV, "extern funcdef void uvVectorSetV(uvVector txtCoord, int v);", "Sets the v component of a texture coordinate"},
};

}  // namespace

// Declares the four families in dependency order: the point rows name vector3d, and the matrix
// rows name both vector3d and point3d, so those families come first.
void zvmVectorsDeclare(scriptContextDef *ctx)
{
  scriptDocAppend(ctx, "<H3><A NAME=\"zvmVector\">   3D Vectors</A></H3><BLOCKQUOTE>\n");
  zvmDeclareFamily(ctx, "vector3d", "Defines a 3D vector", printVector, ZVM_ROWS(vectorRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE><H3><A NAME=\"zvmPoints\">   3D Points</A></H3><BLOCKQUOTE>\n");
  zvmDeclareFamily(ctx, "point3d", "Defines a 3D points", printVector, ZVM_ROWS(pointRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE><H3><A NAME=\"zvmMatrix\">   3D Matrixes</A></H3><BLOCKQUOTE>\n");
  // Matrices are given no print function, unlike the other three families.
  zvmDeclareFamily(ctx, "matrix3d", "Defines a 3D Matrix", NULL, ZVM_ROWS(matrixRows));
  scriptDocAppend(ctx, "<H3><A NAME=\"zvmTextureCoord\">   Texture Coordinates</A></H3><BLOCKQUOTE>\n");
  zvmDeclareFamily(ctx, "uvVector", "Defines a texture coordinate", printUv, ZVM_ROWS(uvRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}
