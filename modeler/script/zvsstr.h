// Script strings: the host side.  A zvScript string value is the handle of
// a scriptStringDef in the context's heap (kind VM_KIND_STRING); its
// character buffer is a heap block of the same context, so strings die with
// the context even when a script forgets to free them.
#pragma once

#include <stdint.h>

struct scriptContextDef;

struct scriptStringDef {
  char *data;    // heap block of the context, always NUL-terminated
  int len;       // characters before the NUL
  int capacity;  // bytes of data, a multiple of 64
};

// A new string holding a copy of text, its buffer (n + 64) / 64 * 64 bytes
// for n characters.  NULL for NULL text or when the heap refuses.
scriptStringDef *scriptStringNew(scriptContextDef *ctx, const char *text);

// s receives a copy of text; a buffer too small for it is replaced by one of
// the size rule (never shrunk).  Nothing when s or text is NULL.
void scriptStringSet(scriptContextDef *ctx, scriptStringDef *s, const char *text);

// Frees the buffer and the record; NULL ignored.
void scriptStringFree(scriptContextDef *ctx, scriptStringDef *s);

// The string a script word names: NULL for 0, and NULL with a run-time error
// for a word that is no live string handle.
scriptStringDef *scriptStringFromWord(scriptContextDef *ctx, int32_t word);

// The word a script receives for s (0 for NULL).
int32_t scriptStringWord(scriptContextDef *ctx, scriptStringDef *s);
