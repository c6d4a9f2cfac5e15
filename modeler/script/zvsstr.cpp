// Script strings: records and buffers in the context's heap.
#include "zvsstr.h"

#include <string.h>

#include "scrctx.h"

namespace {

// Keeps script strings as a record and a separate character buffer, both allocated from the
// context's heap. Sizes step by 64 bytes and leave room for the NUL: 63 characters take 64 bytes,
// 64 take 128. Scripts hold a handle word, which the last two functions convert to and from the
// record.
int bufferSize(int64_t chars) { return (int)((chars + 64) / 64 * 64); }

}  // namespace

scriptStringDef *scriptStringNew(scriptContextDef *ctx, const char *text)
{
  if (!text)
    return NULL;
  size_t n = strlen(text);
  if (n > (1u << 27))
    return NULL;
  scriptStringDef *s = (scriptStringDef *)scriptHeapAlloc(ctx, sizeof(scriptStringDef));
  if (!s)
    return NULL;
  s->capacity = bufferSize((int64_t)n);
  s->data = (char *)scriptHeapAlloc(ctx, s->capacity);
  if (!s->data) {
    scriptHeapFree(ctx, s);
    return NULL;
  }
  memcpy(s->data, text, n + 1);
  s->len = (int)n;
  return s;
}

void scriptStringSet(scriptContextDef *ctx, scriptStringDef *s, const char *text)
{
  if (!s || !text)
    return;
  size_t n = strlen(text);
  if (n > (1u << 27))
    return;
  if ((int64_t)n > s->capacity - 1) {
    char *data = (char *)scriptHeapAlloc(ctx, bufferSize((int64_t)n));
    // On failure the string keeps its old text and buffer.
    if (!data)
      return;
    scriptHeapFree(ctx, s->data);
    s->data = data;
    s->capacity = bufferSize((int64_t)n);
  }
  // text may point into this string's own buffer; such text always fits, so the buffer was not
  // replaced.
  memmove(s->data, text, n + 1);
  s->len = (int)n;
}

void scriptStringFree(scriptContextDef *ctx, scriptStringDef *s)
{
  if (!s)
    return;
  scriptHeapFree(ctx, s->data);
  scriptHeapFree(ctx, s);
}

scriptStringDef *scriptStringFromWord(scriptContextDef *ctx, int32_t word)
{
  return (scriptStringDef *)vmHandleGet(&ctx->vm, word, VM_KIND_STRING);
}

int32_t scriptStringWord(scriptContextDef *ctx, scriptStringDef *s)
{
  return s ? vmHandleFor(&ctx->vm, s, VM_KIND_STRING) : 0;
}
