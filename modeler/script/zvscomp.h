// The compile driver: turns one zvScript file into a ready script context.
// The engine's libraries declare themselves, then the host's callback, then
// the file is appended and the phases run in order: parse, abstract code per
// function, optimisation, register code.  Every compile writes the trace
// "compile.dbg" (in the folder compileTraceSetFolder names, zvssym.h).
#pragma once

#include <stdio.h>

#include "scrctx.h"

// Declares the host's types, functions and variables (zvsdecl.h).
typedef void (*scriptDeclareFn)(scriptContextDef *ctx);

// 1 when the script compiled without errors (warnings allowed), else 0.
// path NULL compiles the declarations alone; declare NULL adds none.  The
// context comes fresh from scriptContextNew; on failure the host reads the
// messages (scriptNextMessage) and frees it.
int scriptCompile(const char *path, scriptContextDef *ctx, scriptDeclareFn declare);

// Where a compile also writes its messages, newest first, as it ends (the
// host's own listing aside): stderr unless changed; NULL writes them nowhere.
// Returns the stream set before.
FILE *scriptCompileMessageStream(FILE *stream);

// Tests: every process-wide compiler table emptied.
void scriptCompileReset();
