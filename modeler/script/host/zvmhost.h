// What the zvm families of the scene's records share: their handle kinds,
// the words and texts builtins exchange with scripts, the declaration of a
// family, and the revocation of handles when the scene frees a record.
//
// The scene's records reach a script as lent handles (vmHandleLend): the
// record stays the scene's, and a builtin that frees records refuses them.
// When the scene frees a record (a user's Delete, File > New or Load, an
// undo step) every loaded script's handles on it are revoked through the
// scene hooks, so a handle a script kept in a global reads as stale.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "vec3d.h"
#include "zvmvec.h"
#include "zvsdecl.h"

struct obj3dDef;
struct scriptContextDef;

// Handle kinds of the scene's records (the vector types' kinds are below).
enum {
  ZVM_KIND_MATERIAL = VM_KIND_HOST + 16,  // rawMaterialDef
  ZVM_KIND_TEXTURE,                       // textureDef
  ZVM_KIND_FACE,                          // face3dDef: a mesh's, or the script's own from zvmFaceNew
  ZVM_KIND_EDGE,                          // segmentDef
  ZVM_KIND_BONE,                          // boneDef
  ZVM_KIND_JOINT,                         // jointDef
  ZVM_KIND_KEYFRAME,                      // keyframeDef
  ZVM_KIND_SEQUENCE,                      // sequenceDef
  ZVM_KIND_OBJECT,                        // modObjDef
  ZVM_KIND_CAMERA,                        // cameraDef
  ZVM_KIND_LIGHT,                         // sceneLightDef
};

// The lent handle of a host record of kind; 0 for NULL.
int32_t zvmWord(scriptContextDef *ctx, void *record, int kind);
// The record a word names: NULL for 0 (a NULL argument), NULL with a
// run-time error for a forged, stale or wrong-kind word.
void *zvmRecord(scriptContextDef *ctx, int32_t word, int kind);

// A float argument and a float result word.
float zvmFloatArg(const int32_t *args, int i);
int32_t zvmFloatWord(float f);
// The text of a string argument: NULL for a NULL or empty string.
const char *zvmTextArg(scriptContextDef *ctx, int32_t word);
// Replaces the owned text *slot by a copy of the string argument's text;
// nothing for a NULL or empty string.
void zvmSetText(scriptContextDef *ctx, char **slot, int32_t word);
// A new script string holding text ("" for NULL); its word.
int32_t zvmStringWord(scriptContextDef *ctx, const char *text);
// A fraction stored in a byte: 255 above 1, trunc(f x 255) from 0 to 1, 0
// below (and for NaN).
uint8_t zvmFractionByte(float f);
// A whole number clamped to a byte.
uint8_t zvmClampByte(int32_t v);

// Builtins over one field of a record of kind (the first argument): the
// getter gives 0 for NULL, the setter stores the second argument (a float's
// bits, a byte clamped to 0..255, a string's text copied when not empty).
template <typename T, typename F> int32_t zvmGetInt(scriptContextDef *ctx, const int32_t *a, int kind, F T::*field)
{
  T *r = (T *)zvmRecord(ctx, a[0], kind);
  return r ? (int32_t)(r->*field) : 0;
}
template <typename T> int32_t zvmGetFloat(scriptContextDef *ctx, const int32_t *a, int kind, float T::*field)
{
  T *r = (T *)zvmRecord(ctx, a[0], kind);
  return zvmFloatWord(r ? r->*field : 0.0f);
}
template <typename T> int32_t zvmSetFloat(scriptContextDef *ctx, const int32_t *a, int kind, float T::*field)
{
  if (T *r = (T *)zvmRecord(ctx, a[0], kind))
    r->*field = zvmFloatArg(a, 1);
  return 0;
}
template <typename T> int32_t zvmSetByte(scriptContextDef *ctx, const int32_t *a, int kind, uint8_t T::*field)
{
  if (T *r = (T *)zvmRecord(ctx, a[0], kind))
    r->*field = zvmClampByte(a[1]);
  return 0;
}
int32_t zvmStringWord(scriptContextDef *ctx, const char *text);
void zvmSetText(scriptContextDef *ctx, char **slot, int32_t word);
template <typename T> int32_t zvmGetString(scriptContextDef *ctx, const int32_t *a, int kind, char *T::*field)
{
  T *r = (T *)zvmRecord(ctx, a[0], kind);
  return zvmStringWord(ctx, r ? r->*field : NULL);
}
template <typename T> int32_t zvmSetString(scriptContextDef *ctx, const int32_t *a, int kind, char *T::*field)
{
  if (T *r = (T *)zvmRecord(ctx, a[0], kind))
    zvmSetText(ctx, &(r->*field), a[1]);
  return 0;
}

// A point record of the record, lent as a point3d (writing to it changes
// the record), and its setter copying the whole record of a vector word.
template <typename T> int32_t zvmGetPoint(scriptContextDef *ctx, const int32_t *a, int kind, point3dDef T::*field)
{
  T *r = (T *)zvmRecord(ctx, a[0], kind);
  return r ? zvmVectorWord(ctx, &(r->*field), VM_KIND_VECTOR) : 0;
}
template <typename T> int32_t zvmSetPoint(scriptContextDef *ctx, const int32_t *a, int kind, point3dDef T::*field)
{
  T *r = (T *)zvmRecord(ctx, a[0], kind);
  int from = 0;
  vec3dDef *p = r ? zvmVectorOf(ctx, a[1], &from) : NULL;
  if (p)
    zvmVectorCopy(&(r->*field), VM_KIND_VECTOR, p, from);
  return 0;
}

// The word of an iterator over a pointer array a record owns (*array, of
// *count elements handed out as elemKind): read through the record's own
// fields, so it follows the array, and empty once owner (of ownerKind) is
// revoked.
int32_t zvmPointerIterator(scriptContextDef *ctx, int *count, void **array, int elemKind, void *owner, int ownerKind);

// A debugger text: "%s = NULL" for a NULL record, else the label and
// what fmt adds; in the caller's buffer.
const char *zvmPrintf(char *text, size_t size, const char *label, const void *record, const char *fmt, ...)
    __attribute__((format(printf, 5, 6)));

// The type ("extern typedef T;" with doc and printer), its list,
// dynamic-array and iterator families, then its builtins.
void zvmDeclareFamily(scriptContextDef *ctx, const char *type, const char *doc, scriptPrintFn print,
                      const scriptFuncRowDef *rows, int n);
#define ZVM_ROWS(r) r, (int)(sizeof r / sizeof r[0])

// The record a debugger printer's value names, NULL for none.
void *zvmPrintRecord(int value, int kind);

// Revokes, in every loaded script and in ctx (which may be outside the list
// or NULL), the handles on the record of bytes bytes at record, or on the
// arrays of mesh (vertices, normals, faces, edges, texture positions).
void zvmForget(scriptContextDef *ctx, const void *record, size_t bytes);
void zvmForgetMesh(scriptContextDef *ctx, const obj3dDef *mesh);

// After a run of one of the script's entries (not a nested one): the
// handles on records inside meshes' arrays (vertices, normals, faces, edges,
// texture positions) go, since the user's edits between runs reallocate
// those arrays without telling anyone; objects and the iterators over their
// arrays stay good.
void zvmRunEnded(scriptContextDef *ctx);

// While a builtin changes the scene, its own context joins the loaded
// scripts' for the scene hooks' revocations (it may be outside the list).
class zvmSceneChange {
 public:
  explicit zvmSceneChange(scriptContextDef *ctx);
  ~zvmSceneChange();

 private:
  scriptContextDef *previous;
};

// The model host's slots: the scene's record-freed hooks.
void modelHostInstall();
