// The register code emitter: lays out globals and stack frames, translates
// the optimised abstract code into machine words in the script context's
// code area, patches jump and call targets, and fills the context's global,
// function and line tables.  Writes the "CODING", "ASM" and "DEBUG"
// sections of the compile trace.
#pragma once

#include "abscode.h"
#include "scrctx.h"

// The whole emission.  The functions are the FUNCTION children of the
// syntax tree in code order (their records' variables are laid out).
void regCodeEmit(absInstrDef *list, scriptContextDef *ctx);
// Data addresses of the globals, in declaration order; the context's global
// table.  Returns the number of data words they take.
int regGlobalsLayout(scriptContextDef *ctx);
// Frame offsets of every function of the list.
void regFramesLayout(scriptContextDef *ctx, absInstrDef *list);
