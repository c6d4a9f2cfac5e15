// File builtins: readFile and writeFile objects for import and export
// scripts, text or binary with a chosen byte order.  A file object lives in
// the context's heap (handle kind VM_KIND_FILE); its stream is closed, and
// so flushed, when the object is freed by any path, the context's release
// included.
#pragma once

#include <stdint.h>
#include <stdio.h>

struct scriptContextDef;

struct scriptFileDef {
  FILE *fp;         // NULL once closed
  int binary;       // 0 text, 1 binary
  int nativeOrder;  // 1: numbers little-endian as the host keeps them (always for text); 0: big-endian
};

// Declares the two types and the builtins with their documentation section
// ("File", then "Reading" and "Writing"); the compile driver calls it last
// among the engine's libraries.
void filesDeclare(scriptContextDef *ctx);

// The builtins, argument words in declaration order.
int32_t readFileTextNew(scriptContextDef *ctx, const int32_t *args);    // (string name)
int32_t readFileBinaryNew(scriptContextDef *ctx, const int32_t *args);  // (string name, bool bigEndian)
int32_t readFileClose(scriptContextDef *ctx, const int32_t *args);      // also writeFileClose
int32_t readFileIsEof(scriptContextDef *ctx, const int32_t *args);
int32_t readFileGetLine(scriptContextDef *ctx, const int32_t *args);
int32_t readFileGetByte(scriptContextDef *ctx, const int32_t *args);
int32_t readFileGetWord(scriptContextDef *ctx, const int32_t *args);
int32_t readFileGetDWord(scriptContextDef *ctx, const int32_t *args);
int32_t readFileGetFloat(scriptContextDef *ctx, const int32_t *args);
int32_t writeFileTextNew(scriptContextDef *ctx, const int32_t *args);
int32_t writeFileBinaryNew(scriptContextDef *ctx, const int32_t *args);
int32_t writeFilePutLine(scriptContextDef *ctx, const int32_t *args);
int32_t writeFilePutByte(scriptContextDef *ctx, const int32_t *args);
int32_t writeFilePutWord(scriptContextDef *ctx, const int32_t *args);
int32_t writeFilePutDWord(scriptContextDef *ctx, const int32_t *args);  // also writeFilePutInt
int32_t writeFilePutFloat(scriptContextDef *ctx, const int32_t *args);
