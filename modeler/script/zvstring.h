// zvScript strings.  `string` is a host type: a string value is the handle
// (vmheap.h) of a scriptStringDef record in the script context's heap, whose
// character buffer is a heap block of the same context; both die with the
// context even when a script never frees them.
#pragma once

#include <stdint.h>

#include "scrctx.h"

// Heap blocks are aligned to words (4 bytes) only, so the record asks for
// no more than that.
struct __attribute__((packed, aligned(4))) scriptStringDef {
  char *data;     // heap block of the context, always NUL-terminated
  int len;        // characters before the NUL
  int capacity;   // bytes of data, a multiple of 64; never shrinks
  int pinned;     // a literal of the compiled code: stringFree leaves it alone
};

// The buffer size for a text of n characters: (n + 64) / 64 * 64.
int scriptStringCapacity(int n);

// A new string holding a copy of text; NULL for NULL text or when memory
// (or the heap's limit) runs out.
scriptStringDef *scriptStringNew(scriptContextDef *ctx, const char *text);
// Replaces s's text, growing its buffer when needed; nothing for NULL.
void scriptStringSet(scriptContextDef *ctx, scriptStringDef *s, const char *text);
// The record of a string value: NULL for 0, and NULL with a run-time error
// for a word that is no live string handle.
scriptStringDef *scriptStringOf(scriptContextDef *ctx, int32_t value);
// The value (handle) of a string record; 0 for NULL.
int32_t scriptStringValue(scriptContextDef *ctx, scriptStringDef *s);
// The value of a new pinned string made from a literal of the compiled
// code: the one object every evaluation of the literal yields; stringFree
// ignores it (it dies with the context).  0 when memory runs out.
int32_t scriptStringLiteral(scriptContextDef *ctx, const char *text);

// Declares "extern typedef string;" and the string builtins (section
// "Strings").
void stringsDeclare(scriptContextDef *ctx);

// The builtins, for tests and hosts that call them directly.  args hold
// the words in declaration order.
int32_t zvsStringNew(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringDup(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringFree(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringCmp(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringCpy(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringCat(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringFromBool(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringFromChar(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringFromInt(scriptContextDef *ctx, const int32_t *args);
int32_t zvsIntFromString(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringFromFloat(scriptContextDef *ctx, const int32_t *args);
int32_t zvsFloatFromString(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringLen(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringGetNthChar(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringSetNthChar(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringReplace(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringTrim(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringFind(scriptContextDef *ctx, const int32_t *args);
int32_t zvsStringSub(scriptContextDef *ctx, const int32_t *args);
