// zvsrun: compile and run one zvScript file.
#include "zvsrun.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "list.h"
#include "scrctx.h"
#include "vmlist.h"
#include "zvmem.h"
#include "zvscomp.h"
#include "zvsdecl.h"
#include "zvsiter.h"
#include "zvssym.h"
#include "zvstring.h"
#include "zvgobj.h"
#include "tables.h"
#include "wingraph.h"
#include <time.h>

namespace {

// The run's streams and counters; one run at a time.
FILE *runOut = NULL;
FILE *runErr = NULL;
int runErrors = 0;
int64_t hostCalls = 0;
int withZvg = 0;  // --zvg: the user-interface library is declared
// --model-decls: the whole user-interface and model interface is declared
// through the function the program's entry gave.
int withModel = 0;
void (*modelDecls)(scriptContextDef *ctx) = NULL;

int32_t hPrint(scriptContextDef *ctx, const int32_t *a)
{
  hostCalls++;
  scriptStringDef *s = scriptStringOf(ctx, a[0]);
  fprintf(runOut, "%s", s ? s->data : "(null)");
  return 0;
}
int32_t hPrintInt(scriptContextDef *, const int32_t *a)
{
  hostCalls++;
  fprintf(runOut, "%d", a[0]);
  return 0;
}
int32_t hPrintFloat(scriptContextDef *, const int32_t *a)
{
  hostCalls++;
  fprintf(runOut, "%g", (double)vmFloatFromWord(a[0]));
  return 0;
}
int32_t hPrintBool(scriptContextDef *, const int32_t *a)
{
  hostCalls++;
  fprintf(runOut, "%s", a[0] ? "true" : "false");
  return 0;
}
int32_t hClockMs(scriptContextDef *, const int32_t *)
{
  hostCalls++;
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int32_t)((int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// Iterators are made by the host over collections it owns; zvsrun owns none,
// so it lends the script's own containers.  Over an intDArray: kind 0 the
// pairs of words as records (no element kind: elements read 0), 1 the pair
// records again seen through a pointer array, 3 bytes, 4 16-bit values, 5
// words; the array kinds follow the array when a builtin reallocates it.
int32_t hIteratorOverArray(scriptContextDef *ctx, const int32_t *a)
{
  hostCalls++;
  dArrayDef *arr = (dArrayDef *)vmHandleGet(&ctx->vm, a[0], VM_KIND_DARRAY);
  if (!arr)
    return 0;
  iteratorDef *it = NULL;
  switch (a[1]) {
    case ITER_RECORDS:
      it = iteratorNewRecArray(ctx, NULL, arr->count / 2, 8, arr->items, VM_KIND_NONE);
      break;
    case ITER_POINTERS:
      it = iteratorNewPtrArray(ctx, NULL, arr->count * 4 / (int)sizeof(void *), (void **)arr->items, VM_KIND_NONE);
      break;
    case ITER_BYTES:
      it = iteratorNewByteArray(ctx, NULL, arr->count * 4, (unsigned char *)arr->items);
      break;
    case ITER_SHORTS:
      it = iteratorNewShortArray(ctx, NULL, arr->count * 2, (short *)arr->items);
      break;
    case ITER_INTS:
      it = iteratorNewIntArray(ctx, &arr->count, 0, arr->items);
      break;
    default:
      return 0;
  }
  return iteratorWord(ctx, iteratorFollow(ctx, it, (void **)&arr->items, arr));
}

// Over an intList: its own nodes (kind 2), followed as the script changes
// the list (an iterator whose current node is removed fails with an error,
// one over a freed list is empty), or a copy of them that the iterator owns
// (kind 6) and that outlives the list.
int32_t hIteratorOverList(scriptContextDef *ctx, const int32_t *a)
{
  hostCalls++;
  typedListDef *l = (typedListDef *)vmHandleGet(&ctx->vm, a[0], VM_KIND_LIST);
  if (!l)
    return 0;
  if (!a[1])
    return iteratorWord(
        ctx, iteratorFollowList(ctx, iteratorNewList(ctx, l->head, VM_KIND_NONE), &l->head, &l->changes, l));
  listDef *copy = NULL;
  for (listDef *n = l->head; n; n = n->next)
    listAdd(&copy, n->item);
  listReverse(&copy);
  return iteratorWord(ctx, iteratorNewOwnedList(ctx, copy, VM_KIND_NONE));
}

void declareHost(scriptContextDef *ctx)
{
  if (withModel)
    modelDecls(ctx);
  else if (withZvg)
    zvgDeclareBuiltins(ctx);
  scriptDeclareFunction(ctx, hIteratorOverArray, "extern funcdef intIterator intIteratorOverArray(intDArray a, int kind);",
                        "An iterator of the given kind over the words of a");
  scriptDeclareFunction(ctx, hIteratorOverList, "extern funcdef intIterator intIteratorOverList(intList l, bool owned);",
                        "An iterator over the list, or over a copy of it that the iterator owns");
  scriptDeclareFunction(ctx, hPrint, "extern funcdef void print(string s);", "Writes the text");
  scriptDeclareFunction(ctx, hPrintInt, "extern funcdef void printInt(int i);", "Writes the int");
  scriptDeclareFunction(ctx, hPrintFloat, "extern funcdef void printFloat(float f);", "Writes the float");
  scriptDeclareFunction(ctx, hPrintBool, "extern funcdef void printBool(bool b);", "Writes true or false");
  scriptDeclareFunction(ctx, hClockMs, "extern funcdef int clockMs(void);", "Milliseconds of a monotonic clock");
}

// Closing the last window ends a program; zvsrun's script still has its
// result to print and its exit code to give, so CloseGraph only stops the
// loops while zvsrun runs.
void keepRunning(int) {}

void onError(const char *text)
{
  runErrors++;
  fprintf(runErr, "run-time error: %s\n", text);
}

int usage(FILE *err)
{
  fprintf(err,
          "usage: zvsrun [--entry NAME] [--trace DIR|--no-trace] [--asm] [--doc FILE] [--max-steps N] [--stats] [--zvg] "
          "[--model-decls] file.zvs [args...]\n");
  return 1;
}

// Pushes one argument as the entry's parameter type asks.
void pushArg(scriptContextDef *ctx, const char *type, const char *text)
{
  if (!strcmp(type, "float"))
    scriptPushFloat(ctx, (float)strtod(text, NULL));
  else if (!strcmp(type, "bool"))
    scriptPushBool(ctx, !strcmp(text, "true") || atoi(text) != 0);
  else if (!strcmp(type, "char"))
    scriptPushChar(ctx, text[0]);
  else if (!strcmp(type, "string"))
    scriptPushInt(ctx, scriptStringValue(ctx, scriptStringNew(ctx, text)));
  else
    scriptPushInt(ctx, (int32_t)strtoll(text, NULL, 0));
}

}  // namespace

void zvsRunSetModelDecls(void (*declare)(scriptContextDef *ctx)) { modelDecls = declare; }

int zvsRunMain(int argc, char **argv, FILE *out, FILE *err)
{
  runOut = out;
  runErr = err;
  runErrors = 0;
  hostCalls = 0;
  const char *entryName = "main", *docFile = NULL, *path = NULL;
  int asmOut = 0, stats = 0;
  withZvg = 0;
  withModel = 0;
  int entryGiven = 0;
  int64_t maxSteps = 0;
  compileTraceEnable(1);
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; i++) {
    const char *a = argv[i];
    int more = i + 1 < argc;
    if (!strcmp(a, "--entry") && more) {
      entryName = argv[++i];
      entryGiven = 1;
    }
    else if (!strcmp(a, "--trace") && more)
      compileTraceSetFolder(argv[++i]);
    else if (!strcmp(a, "--no-trace"))
      compileTraceEnable(0);
    else if (!strcmp(a, "--asm"))
      asmOut = 1;
    else if (!strcmp(a, "--doc") && more)
      docFile = argv[++i];
    else if (!strcmp(a, "--max-steps") && more) {
      // A budget that is not a positive count would silently mean none.
      const char *text = argv[++i];
      char *end = NULL;
      errno = 0;
      maxSteps = strtoll(text, &end, 10);
      if (end == text || *end || errno || maxSteps < 1) {
        fprintf(err, "zvsrun: --max-steps needs a positive count, not \"%s\"\n", text);
        return usage(err);
      }
    }
    else if (!strcmp(a, "--stats"))
      stats = 1;
    else if (!strcmp(a, "--zvg"))
      withZvg = 1;
    else if (!strcmp(a, "--model-decls") && modelDecls)
      withModel = 1;
    else
      return usage(err);
  }
  if (i >= argc)
    return usage(err);
  path = argv[i++];
  // A model script's entries are the modeler's to call: without --entry the
  // script is only compiled.  Run, it may use the user-interface library.
  int compileOnly = withModel && !entryGiven;
  if (withModel && entryGiven)
    withZvg = 1;
  // The user-interface library draws and opens windows: the platform (the
  // backend ZV_PLATFORM names) is opened first, as a program's entry does.
  platformExitFn outerExit = platformExitHook();
  if (withZvg) {
    if (!platformInit())
      return 1;
    trigInit();
    colorTablesInit();
    platformSetExitHook(keepRunning);
  }
  scriptContextDef *ctx = scriptContextNew(0);
  if (!ctx) {
    if (withZvg)
      platformSetExitHook(outerExit);
    return 1;
  }
  scriptDocOn(docFile ? 1 : 0);
  // The messages are printed below from the context, once: not also by the
  // compile itself.
  FILE *compileStream = scriptCompileMessageStream(NULL);
  int ok = scriptCompile(path, ctx, declareHost);
  scriptCompileMessageStream(compileStream);
  scriptDocOn(0);
  for (const char *m; (m = scriptNextMessage(ctx));)
    fprintf(err, "%s\n", m);
  int code = 0;
  if (!ok) {
    code = 1;
  } else {
    if (docFile)
      scriptDocWrite(ctx, docFile);
    if (asmOut)
      vmListing(&ctx->vm, out);
    int entry = scriptFunctionEntry(ctx, entryName);
    if (compileOnly) {
      // compiled: that was the check
    } else if (!entry) {
      fprintf(err, "no function %s\n", entryName);
      code = 2;
    } else {
      scriptSetErrorCallback(ctx, onError);
      int nArgs = argc - i;
      int nParams = scriptFunctionParamCount(ctx, entryName);
      for (int k = nArgs - 1; k >= 0; k--)
        pushArg(ctx, k < nParams ? scriptFunctionParamType(ctx, entryName, k) : "int", argv[i + k]);
      for (int k = nArgs; k < nParams; k++)
        scriptPushInt(ctx, 0);  // missing arguments are 0
      int pushed = nArgs > nParams ? nArgs : nParams;
      int64_t steps = 0;
      int spent = 0;
      if (maxSteps > 0 || stats) {
        // Counted: the run goes by the step budget (none given: the largest).
        vmStateDef *vm = &ctx->vm;
        int32_t sp = vm->reg[VM_SP];
        vm->entrySp = sp;
        vm->entryFp = vm->reg[VM_FP];
        if (sp >= vm->stackLimit && sp > 0) {
          vm->data[sp] = 0;
          vm->reg[VM_SP] = sp - 1;
          vm->pc = entry;
          int64_t budget = maxSteps > 0 ? maxSteps : INT64_MAX;
          steps = vmRunSteps(vm, budget);
          spent = steps >= budget && vm->pc != 0;
        }
      } else {
        scriptCall(ctx, entry);
      }
      scriptDropArgs(ctx, pushed);
      if (spent) {
        fprintf(err, "step budget of %lld instructions spent\n", (long long)maxSteps);
        code = 4;
      } else {
        const char *rt = scriptFunctionReturnType(ctx, entryName);
        if (!strcmp(rt, "float"))
          fprintf(out, "%g\n", (double)scriptResultFloat(ctx));
        else if (!strcmp(rt, "string")) {
          scriptStringDef *s = scriptStringOf(ctx, scriptResultInt(ctx));
          fprintf(out, "%s\n", s ? s->data : "(null)");
        } else if (!strcmp(rt, "bool"))
          fprintf(out, "%s\n", scriptResultInt(ctx) ? "true" : "false");
        else if (strcmp(rt, "void") != 0)
          fprintf(out, "%d\n", scriptResultInt(ctx));
        if (runErrors)
          code = 3;
      }
      if (stats)
        fprintf(err, "instructions: %lld\nhost calls: %lld\nheap blocks: %d\n", (long long)steps,
                (long long)hostCalls, vmHeapCount(&ctx->vm));
    }
  }
  scriptContextFree(ctx);
  if (withZvg)
    platformSetExitHook(outerExit);
  compileTraceSetFolder(NULL);
  compileTraceEnable(1);
  return code;
}
