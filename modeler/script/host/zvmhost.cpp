// Shared parts of the zvm families of the scene's records.
#include "zvmhost.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "modscript.h"
#include "obj3d.h"
#include "scenehooks.h"
#include "scrctx.h"
#include "texscript.h"
#include "zvmem.h"
#include "zvsiter.h"
#include "zvstring.h"

// Carries records and values between the scene and scripts, and withdraws handles when records go
// away. Builtins lend a record with zvmWord and get it back with zvmRecord. Revocation goes
// through eachContext, which visits the loaded scripts, the caller's context and the one in
// changingContext. zvmSceneChange holds that shared pointer for its lifetime, so the scene hooks,
// which pass no context, still reach the running script. The hooks take effect once
// modelHostInstall has set them.
int32_t zvmWord(scriptContextDef *ctx, void *record, int kind)
{
  return record ? vmHandleLend(&ctx->vm, record, kind) : 0;
}

void *zvmRecord(scriptContextDef *ctx, int32_t word, int kind) { return vmHandleGet(&ctx->vm, word, kind); }

float zvmFloatArg(const int32_t *args, int i) { return vmFloatFromWord(args[i]); }
int32_t zvmFloatWord(float f) { return vmWordFromFloat(f); }

const char *zvmTextArg(scriptContextDef *ctx, int32_t word)
{
  scriptStringDef *s = scriptStringOf(ctx, word);
  return s && s->data && s->data[0] ? s->data : NULL;
}

void zvmSetText(scriptContextDef *ctx, char **slot, int32_t word)
{
  const char *text = zvmTextArg(ctx, word);
  char *copy = text ? memStrdup(text) : NULL;
  // An empty argument or a failed copy keeps the old text; the slot's text is freed only when its
  // replacement exists.
  if (!copy)
    return;
  if (*slot)
    memFree(*slot);
  *slot = copy;
}

int32_t zvmStringWord(scriptContextDef *ctx, const char *text)
{
  return scriptStringValue(ctx, scriptStringNew(ctx, text ? text : ""));
}

uint8_t zvmFractionByte(float f)
{
  if (f > 1)
    return 255;
  // NaN fails both comparisons and so gives 0 without reaching the integer cast, which is
  // undefined for it.
  return f >= 0 ? (uint8_t)(int)(f * 255) : 0;
}

uint8_t zvmClampByte(int32_t v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

void zvmDeclareFamily(scriptContextDef *ctx, const char *type, const char *doc, scriptPrintFn print,
                      const scriptFuncRowDef *rows, int n)
{
  // Room for a type name of up to 47 characters beside the fixed words and the terminator.
  char text[64];
  snprintf(text, sizeof text, "extern typedef %s;", type);
  scriptDeclareType(ctx, text, doc, print);
  scriptDeclareList(ctx, type);
  scriptDeclareDArray(ctx, type);
  scriptDeclareIterator(ctx, type);
  scriptDeclareFunctions(ctx, rows, n);
}

const char *zvmPrintf(char *text, size_t size, const char *label, const void *record, const char *fmt, ...)
{
  if (!record) {
    snprintf(text, size, "%s = NULL", label);
    return text;
  }
  int n = snprintf(text, size, "%s", label);
  va_list ap;
  va_start(ap, fmt);
  // snprintf returns the length the label needed, so a label that fills the buffer leaves no room
  // and the rest is dropped.
  if (n >= 0 && (size_t)n < size)
    vsnprintf(text + n, size - (size_t)n, fmt, ap);
  va_end(ap);
  return text;
}

int32_t zvmPointerIterator(scriptContextDef *ctx, int *count, void **array, int elemKind, void *owner, int ownerKind)
{
  iteratorDef *it = iteratorNewPtrArray(ctx, count, 0, *(void ***)array, elemKind);
  return iteratorWord(ctx, iteratorFollow(ctx, it, array, owner, ownerKind));
}

void *zvmPrintRecord(int value, int kind)
{
  scriptContextDef *ctx = scriptPrintContext();
  return ctx ? vmHandlePeek(&ctx->vm, value, kind) : NULL;
}

// ---- revocation ----

namespace {

scriptContextDef *changingContext;  // the context of the builtin changing the scene

// Every context that may hold handles on the scene: the loaded scripts, the
// caller's own and the one whose builtin is changing the scene.
template <typename Fn> void eachContext(scriptContextDef *own, Fn fn)
{
  int n = modelScriptCount();
  for (int i = 0; i < n; i++) {
    scriptContextDef *ctx = modelScriptNth(i)->context;
    // Skips the two contexts handled after the loop, so that neither is visited twice when it is
    // also a loaded script's.
    if (ctx && ctx != own && ctx != changingContext)
      fn(ctx);
  }
  if (own)
    fn(own);
  if (changingContext && changingContext != own)
    fn(changingContext);
}

bool inside(const void *p, const void *base, int64_t count, size_t size)
{
  // The end is exclusive, so a record that starts right behind the array isn't taken for one of
  // its elements.
  return base && count > 0 && (uintptr_t)p >= (uintptr_t)base && (uintptr_t)p < (uintptr_t)base + count * size;
}

// Tests addresses by range, so a handle on a field inside an element, such as a face's plane
// normal, matches as well.
int meshHolds(const void *p, int kind, int, void *data)
{
  const obj3dDef *m = (const obj3dDef *)data;
  if (inside(p, m->vertices, m->nbVertices, sizeof(vertex3dDef)) ||
      inside(p, m->normals, m->nbNormals, sizeof(vertex3dDef)) ||
      inside(p, m->faces, m->nbFaces, sizeof(face3dDef)) || inside(p, m->edges, m->nbEdges, sizeof(segmentDef)))
    return 1;
  // Texture positions are lent one per corner: only those handles need the
  // walk over the faces.
  if (kind != ZVM_KIND_UV)
    return 0;
  for (int i = 0; i < m->nbFaces && m->faces; i++) {
    const face3dDef *f = &m->faces[i];
    if (face3dTextureIndex(f) >= 0 && inside(p, face3dTexturePos(f), f->nbPoints, sizeof face3dTexturePos(f)[0]))
      return 1;
  }
  return 0;
}

// The records of meshes' arrays: vertices, normals, plane normals, edges,
// texture positions and the meshes' own faces (a free face is the
// script's).
int meshElement(const void *, int kind, int lent, void *)
{
  // Only faces need the lent test, because a script can own a face and must keep it between runs.
  return kind == ZVM_KIND_VERTEX || kind == ZVM_KIND_PLAIN_VEC || kind == ZVM_KIND_EDGE || kind == ZVM_KIND_UV ||
         (kind == ZVM_KIND_FACE && lent);
}

void recordFreed(const void *record, size_t bytes) { zvmForget(NULL, record, bytes); }
void meshFreed(const obj3dDef *mesh) { zvmForgetMesh(NULL, mesh); }

}  // namespace

// The former context is saved before the new one replaces it, so nested changes restore each other
// in turn.
zvmSceneChange::zvmSceneChange(scriptContextDef *ctx) : previous(changingContext) { changingContext = ctx; }
zvmSceneChange::~zvmSceneChange() { changingContext = previous; }

void zvmForget(scriptContextDef *ctx, const void *record, size_t bytes)
{
  if (record)
    eachContext(ctx, [&](scriptContextDef *c) { vmHandleRevokeRange(&c->vm, record, bytes); });
}

void zvmForgetMesh(scriptContextDef *ctx, const obj3dDef *mesh)
{
  if (mesh)
    eachContext(ctx, [&](scriptContextDef *c) { vmHandleRevokeWhere(&c->vm, meshHolds, (void *)mesh); });
}

void zvmRunEnded(scriptContextDef *ctx)
{
  // A nested run must not revoke, since the outer run may still be using its handles.
  if (ctx && ctx->callDepth == 0)
    vmHandleRevokeWhere(&ctx->vm, meshElement, NULL);
}

void modelHostInstall()
{
  sceneHooks.recordFreed = recordFreed;
  sceneHooks.meshFreed = meshFreed;
  texScriptInstall();
}
