// Script context: creation and release, the tables' lookups, host calls of
// script functions, the heap wrappers, messages and line breakpoints.
#include "scrctx.h"

#include <stdio.h>
#include <string.h>

#include "list.h"
#include "zvmem.h"
#include "zvssym.h"

namespace {

// Creates and releases script contexts, answers lookups in their tables and lets the host call
// script functions. A host call goes through a fixed order: push the arguments, run scriptCall
// with the function's entry index, read the result from R0, then drop the arguments. scriptCall
// saves and restores the machine state around nested calls and leaves the running to
// scriptRunToReturn or the debugger's hook. The hooks, the print context and the stop flag are
// shared by all contexts, until scriptContextReset clears them.
scriptDebugRunFn debugRun = NULL;
scriptReleaseHookFn releaseHook = NULL;
scriptContextDef *printContext = NULL;
scriptRunPollFn runPoll = NULL;
// Once set, it makes scriptCall refuse new calls on every context until scriptStopClear or
// scriptContextReset.
int stopPending = 0;

void freeVarEntries(scriptVarEntryDef *vars, int count)
{
  if (!vars)
    return;
  for (int i = 0; i < count; i++)
    if (vars[i].name)
      memFree(vars[i].name);
  memFree(vars);
}

const scriptFuncEntryDef *findFunc(scriptContextDef *ctx, const char *name)
{
  if (!ctx || !name)
    return NULL;
  // A linear search by exact name; if two functions share a name, the first in the table is found.
  for (int i = 0; i < ctx->funcCount; i++)
    if (ctx->funcs[i].name && strcmp(ctx->funcs[i].name, name) == 0)
      return &ctx->funcs[i];
  return NULL;
}

const scriptVarEntryDef *globalAt(scriptContextDef *ctx, int i)
{
  return ctx && i >= 0 && i < ctx->globalCount ? &ctx->globals[i] : NULL;
}

const char *typeName(const scriptTypeDef *t) { return t ? t->name : NULL; }

void freeType(void *t) { scriptTypeFree((scriptTypeDef *)t); }

void freeMessage(void *text) { memFree(text); }

}  // namespace

scriptContextDef *scriptContextNew(int debugInfo)
{
  scriptContextDef *ctx = (scriptContextDef *)memCalloc(1, sizeof(scriptContextDef));
  if (!ctx)
    return NULL;
  vmInit(&ctx->vm, SCRIPT_CODE_BYTES, SCRIPT_DATA_BYTES);
  ctx->debugInfo = debugInfo;
  ctx->doc = memStrdup("");
  // Freeing a half-built context works because the calloc left its other pointers and counts at
  // zero. The release hook, if set, is called for it too.
  if (!ctx->vm.code || !ctx->vm.data || !ctx->doc) {
    scriptContextFree(ctx);
    return NULL;
  }
  return ctx;
}

int scriptContextFree(scriptContextDef *ctx)
{
  if (!ctx)
    return 0;
  // The hook runs first, while the tables and the heap still exist for it to use.
  if (releaseHook)
    releaseHook(ctx);
  if (printContext == ctx)
    printContext = NULL;
  listFreeWith(&ctx->types, freeType);
  for (int i = 0; i < ctx->globalCount; i++)
    if (ctx->globals[i].name)
      memFree(ctx->globals[i].name);
  if (ctx->globals)
    memFree(ctx->globals);
  for (int i = 0; i < ctx->funcCount; i++) {
    if (ctx->funcs[i].name)
      memFree(ctx->funcs[i].name);
    freeVarEntries(ctx->funcs[i].params, ctx->funcs[i].paramCount);
    freeVarEntries(ctx->funcs[i].vars, ctx->funcs[i].varCount);
  }
  if (ctx->funcs)
    memFree(ctx->funcs);
  if (ctx->lines)
    memFree(ctx->lines);
  if (ctx->lineBreaks)
    memFree(ctx->lineBreaks);
  vmFree(&ctx->vm);
  if (ctx->doc)
    memFree(ctx->doc);
  listFreeWith(&ctx->messages, freeMessage);
  memFree(ctx);
  return 0;
}

int scriptGlobalCount(scriptContextDef *ctx) { return ctx ? ctx->globalCount : 0; }

const char *scriptGlobalName(scriptContextDef *ctx, int i)
{
  const scriptVarEntryDef *g = globalAt(ctx, i);
  return g ? g->name : NULL;
}

const char *scriptGlobalTypeName(scriptContextDef *ctx, int i)
{
  const scriptVarEntryDef *g = globalAt(ctx, i);
  return g ? typeName(g->type) : NULL;
}

int32_t *scriptGlobalAddr(scriptContextDef *ctx, int i)
{
  const scriptVarEntryDef *g = globalAt(ctx, i);
  if (!g || g->offset < 0 || g->offset >= ctx->vm.dataWords)
    return NULL;
  return &ctx->vm.data[g->offset];
}

int scriptGlobalWords(scriptContextDef *ctx, int i)
{
  const scriptVarEntryDef *g = globalAt(ctx, i);
  return g && g->type ? g->type->size / 4 : 0;
}

int32_t *scriptDataMemory(scriptContextDef *ctx) { return ctx ? ctx->vm.data : NULL; }

int32_t *scriptDataRef(scriptContextDef *ctx, int32_t index)
{
  // The unsigned comparison rejects negative indices as well: -1 becomes 4294967295, above any
  // size.
  if ((uint32_t)index >= (uint32_t)ctx->vm.dataWords) {
    vmError(&ctx->vm, "Illegal Memory Read");
    return NULL;
  }
  return &ctx->vm.data[index];
}

int scriptFunctionEntry(scriptContextDef *ctx, const char *name)
{
  const scriptFuncEntryDef *f = findFunc(ctx, name);
  // 0 can stand for an unknown name because code word 0 is the emitter's HALT and no function
  // starts there.
  return f ? f->entry : 0;
}

int scriptFunctionParamCount(scriptContextDef *ctx, const char *name)
{
  const scriptFuncEntryDef *f = findFunc(ctx, name);
  // Unknown names give -1, since 0 is a valid parameter count.
  return f ? f->paramCount : -1;
}

const char *scriptFunctionParamType(scriptContextDef *ctx, const char *name, int i)
{
  const scriptFuncEntryDef *f = findFunc(ctx, name);
  if (!f || i < 0 || i >= f->paramCount)
    return "";
  const char *n = typeName(f->params[i].type);
  return n ? n : "";
}

const char *scriptFunctionReturnType(scriptContextDef *ctx, const char *name)
{
  const scriptFuncEntryDef *f = findFunc(ctx, name);
  if (!f)
    return "";
  // A function without a return type answers "void", which tells it apart from the empty string
  // for an unknown name.
  const char *n = f->returnType ? typeName(f->returnType) : "void";
  return n ? n : "";
}

// R15 names the next free word, so the value is stored first and the register lowered after. It is
// lowered on overflow too, so that dropping the same number of arguments still balances. The
// result is 1 in either case; the failure is reported only through vmError.
int scriptPushInt(scriptContextDef *ctx, int32_t v)
{
  vmStateDef *vm = &ctx->vm;
  int32_t sp = vm->reg[VM_SP];
  if (sp < vm->stackLimit || sp < 0 || sp >= vm->dataWords)
    vmError(vm, "Stack Overflow");
  else
    vm->data[sp] = v;
  vm->reg[VM_SP] = (int32_t)((uint32_t)sp - 1u);
  return 1;
}

int scriptPushBool(scriptContextDef *ctx, int v) { return scriptPushInt(ctx, v != 0); }
// The cast extends the sign the same way on every platform: 200 is pushed as -56.
int scriptPushChar(scriptContextDef *ctx, int c) { return scriptPushInt(ctx, (signed char)c); }
int scriptPushFloat(scriptContextDef *ctx, float f) { return scriptPushInt(ctx, vmWordFromFloat(f)); }

int scriptPushPointer(scriptContextDef *ctx, void *p, int kind)
{
  return scriptPushInt(ctx, p ? vmHandleFor(&ctx->vm, p, kind) : 0);
}

// Returns 0 only for an index outside the code. A refused, failed or stopped call still returns 1,
// so the result alone does not show that the function ran to its end.
int scriptCall(scriptContextDef *ctx, int codeIndex)
{
  vmStateDef *vm = &ctx->vm;
  if (codeIndex < 0 || codeIndex >= vm->codeWords)
    return 0;
  if (stopPending) {
    vm->reg[0] = 0;
    return 1;
  }
  // A nested call (a widget callback inside a modal builtin) keeps the
  // interrupted position; R0 and R15 are its own to leave.
  int32_t saved[VM_REG_COUNT];
  // entrySp and entryFp belong to the call in progress, and a nested call overwrites them, so they
  // are restored on the way out at any depth.
  int32_t savedPc = vm->pc, savedFlag = vm->flag, savedSp = vm->entrySp, savedFp = vm->entryFp;
  memcpy(saved, vm->reg, sizeof saved);

  // Recorded before the return index is pushed, so unwinding to it leaves the arguments on the
  // stack, as a normal return does, for scriptDropArgs.
  vm->entrySp = vm->reg[VM_SP];
  vm->entryFp = vm->reg[VM_FP];
  int32_t sp = vm->reg[VM_SP];
  if (sp < vm->stackLimit || sp < 0 || sp >= vm->dataWords) {
    // The arguments already overflowed: the call is refused as a whole.
    vmError(vm, "Stack Overflow");
    vm->reg[0] = 0;
  } else {
    // The return index is 0, so the function's RET leads to the HALT at word 0 and leaves pc at 0.
    vm->data[sp] = 0;
    vm->reg[VM_SP] = sp - 1;
    vm->pc = codeIndex;
    ctx->callDepth++;
    if (ctx->debugging && debugRun)
      debugRun(ctx);
    else
      scriptRunToReturn(ctx);
    ctx->callDepth--;
  }

  // A depth still above 0 means this call ran inside another one. Register 0 is left out of the
  // copy to keep the result, and the last register because the stack pointer is already where the
  // call left it.
  if (ctx->callDepth > 0) {
    vm->pc = savedPc;
    vm->flag = savedFlag;
    memcpy(&vm->reg[1], &saved[1], (VM_REG_COUNT - 2) * sizeof(int32_t));
  }
  vm->entrySp = savedSp;
  vm->entryFp = savedFp;
  return 1;
}

const char SCRIPT_STOPPED_TEXT[] = "Stopped by the user";

void scriptSetRunPoll(scriptRunPollFn fn) { runPoll = fn; }

int scriptRunPoll(scriptContextDef *ctx) { return runPoll ? runPoll(ctx) : 0; }

// Runs the machine in slices of SCRIPT_RUN_BUDGET steps and asks the poll between slices whether
// to stop. Without a poll it runs in one go and cannot be interrupted this way.
void scriptRunToReturn(scriptContextDef *ctx)
{
  vmStateDef *vm = &ctx->vm;
  if (!runPoll) {
    vmRun(vm);
    return;
  }
  while (!stopPending) {
    // A run that ends inside the budget executed fewer steps, or returned.
    if (vmRunSteps(vm, SCRIPT_RUN_BUDGET) < SCRIPT_RUN_BUDGET || vm->pc == 0)
      return;
    if (runPoll(ctx)) {
      stopPending = 1;
      vmError(vm, "%s", SCRIPT_STOPPED_TEXT);
    }
  }
  // Stopped here or in a call nested in this one: the call's frames go.
  vm->reg[VM_FP] = vm->entryFp;
  vm->reg[VM_SP] = vm->entrySp;
  vm->reg[0] = 0;
  vm->pc = 0;
}

int scriptStopPending() { return stopPending; }

void scriptStopClear() { stopPending = 0; }

int32_t scriptResultInt(scriptContextDef *ctx) { return ctx->vm.reg[0]; }
float scriptResultFloat(scriptContextDef *ctx) { return vmFloatFromWord(ctx->vm.reg[0]); }
void *scriptResultPointer(scriptContextDef *ctx, int kind) { return vmHandleGet(&ctx->vm, ctx->vm.reg[0], kind); }

void scriptDropArgs(scriptContextDef *ctx, int n)
{
  // Computed in 64 bits so the sum cannot overflow, then held at the top word: with 100 data
  // words, R15 at 97 and 5 arguments, 102 becomes 99.
  int64_t sp = (int64_t)ctx->vm.reg[VM_SP] + n;
  if (sp > ctx->vm.dataWords - 1)
    sp = ctx->vm.dataWords - 1;
  ctx->vm.reg[VM_SP] = (int32_t)sp;
}

void *scriptHeapAlloc(scriptContextDef *ctx, int size) { return vmHeapAlloc(&ctx->vm, size); }
void scriptHeapFree(scriptContextDef *ctx, void *p) { vmHeapFree(&ctx->vm, p); }
int scriptHeapContains(scriptContextDef *ctx, const void *p) { return vmHeapIsBlock(&ctx->vm, p); }

const char *scriptNextMessage(scriptContextDef *ctx)
{
  const char *m = (const char *)listNth(&ctx->messages, ctx->messageCursor);
  // The cursor stays put at the end of the list, so a message added later is still delivered by
  // the next call.
  if (m)
    ctx->messageCursor++;
  return m;
}

int scriptBreakpointAdd(scriptContextDef *ctx, int line)
{
  int i = 0;
  while (i < ctx->lineCount && ctx->lines[i].line < line)
    i++;
  if (i >= ctx->lineCount)
    return 0;
  scriptLineBreakDef *grown =
      (scriptLineBreakDef *)memAlloc((int64_t)(ctx->lineBreakCount + 1) * sizeof(scriptLineBreakDef));
  // The old array is released only after the copy, so a failed allocation leaves the existing
  // breakpoints as they were.
  if (!grown)
    return 0;
  if (ctx->lineBreakCount)
    memcpy(grown, ctx->lineBreaks, (size_t)ctx->lineBreakCount * sizeof(scriptLineBreakDef));
  if (ctx->lineBreaks)
    memFree(ctx->lineBreaks);
  ctx->lineBreaks = grown;
  grown[ctx->lineBreakCount].line = ctx->lines[i].line;
  grown[ctx->lineBreakCount].codeIndex = ctx->lines[i].codeIndex;
  ctx->lineBreakCount++;
  vmBreakpointAdd(&ctx->vm, ctx->lines[i].codeIndex);
  return ctx->lines[i].line;
}

int scriptBreakpointRemove(scriptContextDef *ctx, int line)
{
  for (int i = 0; i < ctx->lineBreakCount; i++) {
    if (ctx->lineBreaks[i].line != line)
      continue;
    vmBreakpointRemove(&ctx->vm, ctx->lineBreaks[i].codeIndex);
    // Closes the gap and keeps the order; removing the first of three entries moves two. The array
    // keeps its size until the next add.
    memmove(&ctx->lineBreaks[i], &ctx->lineBreaks[i + 1],
            (size_t)(ctx->lineBreakCount - i - 1) * sizeof(scriptLineBreakDef));
    ctx->lineBreakCount--;
    return 1;
  }
  return 0;
}

int scriptSetErrorCallback(scriptContextDef *ctx, vmErrorCallback fn)
{
  ctx->vm.errorCallback = fn;
  return 1;
}

void scriptDocFree(scriptContextDef *ctx)
{
  if (ctx && ctx->doc) {
    memFree(ctx->doc);
    // Cleared so that scriptContextFree does not free the text a second time.
    ctx->doc = NULL;
  }
}

void scriptSetDebugRun(scriptDebugRunFn fn) { debugRun = fn; }

void scriptSetReleaseHook(scriptReleaseHookFn fn) { releaseHook = fn; }

void scriptSetPrintContext(scriptContextDef *ctx) { printContext = ctx; }
scriptContextDef *scriptPrintContext() { return printContext; }

void scriptContextReset()
{
  debugRun = NULL;
  releaseHook = NULL;
  printContext = NULL;
  runPoll = NULL;
  stopPending = 0;
}
