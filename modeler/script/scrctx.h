// The script context: one compiled zvScript program and the host's handle on
// it.  It holds the register machine (its first member, so a context pointer
// is a machine pointer), the tables the code generator leaves for the host
// and the debugger, the line breakpoints, the compiled types, the messages of
// the last compile and the collected builtin documentation.
//
// A host call of a script function is always: push the argument words (last
// argument first), scriptCall by entry code index, read R0, drop the pushed
// words.  Host values cross the 32-bit words as handles (vmheap.h).
#pragma once

#include <stdint.h>

#include "vm.h"
#include "vmheap.h"

struct listDef;
struct scriptTypeDef;

// One global, parameter or variable of the tables below.
struct scriptVarEntryDef {
  char *name;            // owned copy
  int offset;            // global: data word of its first word; else frame offset from R14
  int reg;               // register holding a variable, -1 in memory (globals, parameters)
  int byRef;             // 1: the word holds the data word index of the value
  scriptTypeDef *type;   // not owned; its size / 4 is the size in words
};

struct scriptFuncEntryDef {
  char *name;                   // owned copy
  int entry;                    // code index of the first instruction
  int paramCount;
  scriptVarEntryDef *params;    // owned, paramCount entries in parameter order
  int varCount;
  scriptVarEntryDef *vars;      // owned, varCount entries
  scriptTypeDef *returnType;    // not owned; NULL for void
};

struct scriptLineDef {
  int line;        // source line
  int codeIndex;   // code index of the line's first instruction
  int func;        // index into funcs of the line's function, -1 for none
};

struct scriptLineBreakDef {
  int line;        // line of the line-table entry the breakpoint sits on
  int codeIndex;
};

// Field names are those the compiler, the debugger and the host use.
struct scriptContextDef {
  vmStateDef vm;                  // first: a context pointer is a machine pointer
  int debugInfo;                  // compiled with debugging information
  int debugging;                  // nonzero while the debugger is attached
  int globalCount;
  scriptVarEntryDef *globals;     // owned, data-memory order
  int funcCount;
  scriptFuncEntryDef *funcs;      // owned, code order
  int lineCount;
  scriptLineDef *lines;           // owned, ascending code index; entry 0 is {0, 0, -1}
  int lineBreakCount;
  scriptLineBreakDef *lineBreaks; // owned
  listDef *types;                 // owned scriptTypeDef records of the compile
  int messageCursor;              // next message scriptNextMessage hands out
  listDef *messages;              // owned texts of the last compile, oldest first
  char *doc;                      // owned HTML; "" when nothing collected, NULL after scriptDocFree
  int callDepth;                  // host calls of this context running now (nested > 1)
};

// Sizes of a new context's areas.
enum { SCRIPT_CODE_BYTES = 8192, SCRIPT_DATA_BYTES = 8192 };

// A zeroed context with a fresh machine (vmInit 8192, 8192) and an empty doc.
// Free with scriptContextFree.
scriptContextDef *scriptContextNew(int debugInfo);

// Frees the context with its types, tables, breakpoints, machine, heap (whose
// finalizers close the files a script left open), doc and messages.  0 for NULL.
int scriptContextFree(scriptContextDef *ctx);

// Globals, i counted from 0 in globals order.
int scriptGlobalCount(scriptContextDef *ctx);
const char *scriptGlobalName(scriptContextDef *ctx, int i);      // NULL outside the range
const char *scriptGlobalTypeName(scriptContextDef *ctx, int i);  // NULL outside the range
int32_t *scriptGlobalAddr(scriptContextDef *ctx, int i);         // data + offset, NULL outside
int scriptGlobalWords(scriptContextDef *ctx, int i);             // type size / 4, 0 outside
int32_t *scriptDataMemory(scriptContextDef *ctx);

// The data word a by-reference argument names: NULL (and "Illegal Memory
// Read") for an index outside the data memory.
int32_t *scriptDataRef(scriptContextDef *ctx, int32_t index);

// Functions, first match by exact name.
int scriptFunctionEntry(scriptContextDef *ctx, const char *name);        // 0 when absent
int scriptFunctionParamCount(scriptContextDef *ctx, const char *name);   // -1 when absent
const char *scriptFunctionParamType(scriptContextDef *ctx, const char *name, int i);  // "" when absent
const char *scriptFunctionReturnType(scriptContextDef *ctx, const char *name);        // "void", ""

// Pushing arguments: the word goes to data[R15], then R15 - 1.  A push that
// would write into the globals or below word 0 writes nothing and reports
// "Stack Overflow", but still moves R15, so the caller's drop stays exact
// (the call that follows then refuses to run).  Return 1.
int scriptPushBool(scriptContextDef *ctx, int v);     // 1 for any nonzero
int scriptPushChar(scriptContextDef *ctx, int c);     // sign-extended
int scriptPushInt(scriptContextDef *ctx, int32_t v);
int scriptPushFloat(scriptContextDef *ctx, float f);  // its bits
// Pushes the handle of (p, kind): a NULL p pushes 0.
int scriptPushPointer(scriptContextDef *ctx, void *p, int kind);

// Runs the function at codeIndex to its end: pushes the return index 0, sets
// pc and runs (through the debugger's hook while one is attached, else
// scriptRunToReturn).  0 with no effect for codeIndex outside the code area;
// else 1.  Breakpoints stop only a debugged call.  A call made while the
// context is already running (a widget callback inside a modal builtin)
// saves the interrupted pc, flag and R1..R14 and puts them back when it
// ends, so the interrupted function goes on after its builtin returns; R0
// keeps the nested call's result.  While a stop is pending (below) the call
// runs nothing and R0 is 0.
int scriptCall(scriptContextDef *ctx, int codeIndex);

// Stopping a run that does not end.  The host's poll is called between
// budgets of SCRIPT_RUN_BUDGET instructions of a run; it keeps the program
// answering (events, repaints) and returns 1 when the user asks to stop.
// NULL (the default): runs are not polled and go to their end.
enum { SCRIPT_RUN_BUDGET = 1 << 20 };
typedef int (*scriptRunPollFn)(scriptContextDef *ctx);
void scriptSetRunPoll(scriptRunPollFn fn);
// Calls the poll (0 without one): the debugger's runs ask it too.
int scriptRunPoll(scriptContextDef *ctx);
// Runs from pc until the call returns (pc back on word 0) or the machine
// stops, by budgets, asking the poll between them.  When the poll (here or
// in a call nested in this one) says stop, the run is abandoned as on stack
// overflow (R14 and R15 back to the call's entry, R0 0, pc 0), the error
// SCRIPT_STOPPED_TEXT is reported once and the stop stays pending.
void scriptRunToReturn(scriptContextDef *ctx);
extern const char SCRIPT_STOPPED_TEXT[];
// The stop is pending from the user's stop until the host's work ends
// (scriptStopClear): the script calls made by that work (every texel of a
// bake, the runs waiting under a nested one) run nothing, so the work ends
// at once.  One for the process: the user stops the script work going on.
int scriptStopPending();
void scriptStopClear();

int32_t scriptResultInt(scriptContextDef *ctx);
float scriptResultFloat(scriptContextDef *ctx);
// R0 as a handle of that kind: its pointer, or NULL (with a run-time error
// for a forged, stale or wrong-kind handle).
void *scriptResultPointer(scriptContextDef *ctx, int kind);

// R15 + n, then at most dataWords - 1 (the empty stack).
void scriptDropArgs(scriptContextDef *ctx, int n);

// Heap blocks handed to scripts; released with the context.
void *scriptHeapAlloc(scriptContextDef *ctx, int size);
void scriptHeapFree(scriptContextDef *ctx, void *p);
int scriptHeapContains(scriptContextDef *ctx, const void *p);

// The message at messageCursor, oldest first, then the cursor moves on; NULL
// once all were handed out.  The cursor is never reset.
const char *scriptNextMessage(scriptContextDef *ctx);

// Places a breakpoint on the first line-table entry whose line is at least
// line and returns that entry's line; 0 (nothing set) past the last entry.
int scriptBreakpointAdd(scriptContextDef *ctx, int line);
// Removes the line breakpoint of that exact line: 1, or 0 when none.
int scriptBreakpointRemove(scriptContextDef *ctx, int line);

int scriptSetErrorCallback(scriptContextDef *ctx, vmErrorCallback fn);

// Frees the collected documentation; doc becomes NULL.
void scriptDocFree(scriptContextDef *ctx);

// The debugger's run: called by scriptCall in place of the plain run while
// ctx->debugging is set; it returns when pc is back on word 0.  The debugger
// window registers it; NULL runs debugged calls plainly.
typedef void (*scriptDebugRunFn)(scriptContextDef *ctx);
void scriptSetDebugRun(scriptDebugRunFn fn);

// Called first by scriptContextFree, while everything of the context is
// intact: the user-interface library closes the context's windows there, so
// that no window, menu or callback outlives the heap its records live in.
typedef void (*scriptReleaseHookFn)(scriptContextDef *ctx);
void scriptSetReleaseHook(scriptReleaseHookFn fn);

// The context whose values the debugger is printing: value printers receive
// bare words and resolve handles through it.  NULL when none.
void scriptSetPrintContext(scriptContextDef *ctx);
scriptContextDef *scriptPrintContext();

// Tests: clears the process-wide hooks and the pending stop of this module.
void scriptContextReset();
