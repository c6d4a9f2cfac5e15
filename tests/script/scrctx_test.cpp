// Script context: host calls (push, call, read, drop), nested calls, globals
// and function lookups, messages, line breakpoints, and host values crossing
// the 32-bit words as handles.
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "list.h"
#include "scrctx.h"
#include "scriptkit.h"
#include "vmheap.h"
#include "zvmem.h"
#include "zvssym.h"

namespace {

// Type records as the compiler leaves them in a context.
struct types {
  scriptTypeDef *intType = scriptTypeNew("int", TYPE_INT, 4);
  scriptTypeDef *vecType = scriptTypeNew("vector", TYPE_EXTERN, 12);
  // Nothing else frees these two: they are not added to a context's own type list, so a context
  // that points at them must be destroyed first.
  ~types()
  {
    scriptTypeFree(intType);
    scriptTypeFree(vecType);
  }
};

// A context without debug info whose run-time errors land in scriptErrors, emptied here so that
// each test sees just its own reports.
struct context {
  scriptContextDef *ctx;
  context()
  {
    ctx = scriptContextNew(0);
    scriptSetErrorCallback(ctx, scriptCollectError);
    scriptErrors().clear();
  }
  ~context()
  {
    scriptContextFree(ctx);
    scriptContextReset();
  }
  // Code goes in from word 1 by default, because pc 0 means that no call is running. There is no
  // range check: at plus the number of words has to stay within the 2048 code words. Words past
  // the new code keep what an earlier load put there.
  void load(const std::vector<int32_t> &words, int at = 1)
  {
    for (size_t i = 0; i < words.size(); i++)
      ctx->vm.code[at + i] = words[i];
  }
  // Adds one entry by building a table one longer, copying the old entries and freeing the old
  // table, so a pointer to an earlier entry is dead after this. A NULL ret declares a function
  // that returns nothing.
  void addFunc(const char *name, int entry, std::vector<scriptTypeDef *> params, scriptTypeDef *ret)
  {
    scriptFuncEntryDef *funcs = (scriptFuncEntryDef *)memCalloc(ctx->funcCount + 1, sizeof *funcs);
    if (ctx->funcCount)
      memcpy(funcs, ctx->funcs, ctx->funcCount * sizeof *funcs);
    if (ctx->funcs)
      memFree(ctx->funcs);
    ctx->funcs = funcs;
    scriptFuncEntryDef *f = &funcs[ctx->funcCount++];
    f->name = memStrdup(name);
    f->entry = entry;
    f->paramCount = (int)params.size();
    f->params = params.empty() ? NULL : (scriptVarEntryDef *)memCalloc(params.size(), sizeof(scriptVarEntryDef));
    for (size_t i = 0; i < params.size(); i++) {
      f->params[i].name = memStrdup("p");
      // Offsets count up from the frame register R14. The stack grows down and R14 points at the
      // free word below the saved R14, so +1 is the saved R14, +2 the return address and +3 the
      // first parameter, the same 3 and 4 that subFunction reads.
      f->params[i].offset = 3 + (int)i;
      f->params[i].reg = -1;
      f->params[i].type = params[i];
    }
    f->returnType = ret;
  }
};

// sub(a, b) = a - b as the code generator lays a function out.
const std::vector<int32_t> subFunction = {
    vmInstr(VM_PUSH, 0, VM_SRC_REG, 0, 14),            // 1
    vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, 14, 15),   // 2
    vmInstr(VM_STACK, 0, VM_SRC_IMM, 15), 1,           // 3
    vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IDX, 0, 14), 3, // 5
    vmInstr(VM_SUB, VM_DST_REG, VM_SRC_IDX, 0, 14), 4, // 7
    vmInstr(VM_ADD, VM_DST_REG, VM_SRC_IMM, 15), 1,    // 9
    vmInstr(VM_POP, VM_DST_REG, 0, 14),                // 11
    vmInstr(VM_RET),                                   // 12
};

TEST(ScriptContext, NewAndFree)
{
  EXPECT_EQ(scriptContextFree(NULL), 0);
  scriptContextDef *ctx = scriptContextNew(1);
  ASSERT_TRUE(ctx);
  // The machine state is the first member, so a pointer to either can be cast to the other; moving
  // the member would break that.
  EXPECT_EQ((void *)ctx, (void *)&ctx->vm);
  EXPECT_EQ(ctx->debugInfo, 1);
  EXPECT_EQ(ctx->vm.codeWords, 2048);
  EXPECT_EQ(ctx->vm.dataWords, 2048);
  // SP names the next free word: the first push writes data[2047] and then moves SP down.
  EXPECT_EQ(ctx->vm.reg[VM_SP], 2047);
  EXPECT_STREQ(ctx->doc, "");
  // Freed ahead of the context on purpose: scriptContextFree below then has to cope with a doc
  // that is already NULL.
  scriptDocFree(ctx);
  EXPECT_EQ(ctx->doc, nullptr);
  scriptHeapAlloc(ctx, 40);  // released with the context
  scriptContextFree(ctx);
}

TEST(ScriptContext, PushCallReadDrop)
{
  context c;
  c.load(subFunction);
  int32_t sp = c.ctx->vm.reg[VM_SP];
  // Entries outside the 2048 code words, on either side, are refused with 0. SP stays put and, as
  // the check at the end of this part shows, no error is reported.
  EXPECT_EQ(scriptCall(c.ctx, -1), 0);
  EXPECT_EQ(scriptCall(c.ctx, 2048), 0);
  EXPECT_EQ(c.ctx->vm.reg[VM_SP], sp);
  // Arguments go last first: b = 3 lands in data[2047] and a = 10 in data[2046]. With the return
  // address and the saved R14 below them R14 becomes 2043, so R14+3 finds 10, R14+4 finds 3, and
  // the result is 7.
  scriptPushInt(c.ctx, 3);   // b
  scriptPushInt(c.ctx, 10);  // a, nearest the top
  EXPECT_EQ(scriptCall(c.ctx, 1), 1);
  EXPECT_EQ(scriptResultInt(c.ctx), 7);
  EXPECT_EQ(c.ctx->vm.pc, 0);
  // The called function leaves its arguments on the stack; the caller has to drop as many words as
  // it pushed.
  scriptDropArgs(c.ctx, 2);
  EXPECT_EQ(c.ctx->vm.reg[VM_SP], sp);
  EXPECT_TRUE(scriptErrors().empty());

  // Each push has its own conversion: any true bool becomes 1, a char is sign-extended from 8 bits
  // (0xff gives -1), and a float keeps its bit pattern.
  scriptPushBool(c.ctx, 5);
  scriptPushChar(c.ctx, 0xff);
  scriptPushFloat(c.ctx, 1.5f);
  EXPECT_EQ(c.ctx->vm.data[2047], 1);
  EXPECT_EQ(c.ctx->vm.data[2046], -1);
  EXPECT_EQ(c.ctx->vm.data[2045], vmWordFromFloat(1.5f));
  // Only three words are on the stack. SP stops at the top, 2047, where 2044 + 10 would have put
  // it at 2054, outside the data.
  scriptDropArgs(c.ctx, 10);
  EXPECT_EQ(c.ctx->vm.reg[VM_SP], 2047);
  c.ctx->vm.reg[0] = vmWordFromFloat(-2.5f);
  EXPECT_EQ(scriptResultFloat(c.ctx), -2.5f);
}

TEST(ScriptContext, ArgumentsThatOverflowRefuseTheCall)
{
  context c;
  c.load(subFunction);
  // stackLimit is the lowest word the stack may write, so the first push fits in data[2047] and
  // the second has no room.
  c.ctx->vm.stackLimit = 2047;  // globals fill everything but the top word
  scriptPushInt(c.ctx, 3);
  scriptPushInt(c.ctx, 10);
  EXPECT_EQ(c.ctx->vm.data[2046], 0);  // the global under the stack is untouched
  // The 1 says that the entry was in range, not that the function ran to its end; a caller learns
  // of the overflow through the error callback.
  EXPECT_EQ(scriptCall(c.ctx, 1), 1);
  // The count dropped is the count of pushes attempted, even though one failed, and SP still ends
  // at the top.
  scriptDropArgs(c.ctx, 2);
  EXPECT_EQ(c.ctx->vm.reg[VM_SP], 2047);
  EXPECT_EQ(scriptErrors(), (std::vector<std::string>{"Stack Overflow", "Stack Overflow"}));
}

TEST(ScriptContext, RecursionOverflowAbandonsTheCall)
{
  context c;
  c.ctx->vm.stackLimit = 100;
  // A marker in the word just below the limit, to show that the overflow is caught before it
  // writes there.
  c.ctx->vm.data[99] = 4242;
  // 1: PUSH R14; MOV R14 R15; INC R1; CALL 1
  c.load({vmInstr(VM_PUSH, 0, VM_SRC_REG, 0, 14), vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, 14, 15),
          vmInstr(VM_INC, 0, 0, 1), vmInstr(VM_CALL), 1});
  // Every level of the recursion overwrites R14 with its own frame, and no level returns to
  // restore it. Finding 77 afterwards proves that abandoning the call puts the caller's value
  // back.
  c.ctx->vm.reg[VM_FP] = 77;
  scriptPushInt(c.ctx, 1);
  // Each level takes two words, the return address and the saved R14. The 1947 words from 2046
  // down to 100 therefore last for about 973 levels, and the whole unwinding gives a single
  // report.
  EXPECT_EQ(scriptCall(c.ctx, 1), 1);
  EXPECT_EQ(scriptErrors(), std::vector<std::string>{"Stack Overflow"});
  EXPECT_EQ(c.ctx->vm.data[99], 4242);
  EXPECT_EQ(c.ctx->vm.reg[VM_FP], 77);
  EXPECT_EQ(c.ctx->vm.pc, 0);
  scriptDropArgs(c.ctx, 1);
  EXPECT_EQ(c.ctx->vm.reg[VM_SP], 2047);
  // The context runs normally afterwards.
  scriptErrors().clear();
  c.load(subFunction);
  scriptPushInt(c.ctx, 1);
  scriptPushInt(c.ctx, 8);
  scriptCall(c.ctx, 1);
  scriptDropArgs(c.ctx, 2);
  EXPECT_EQ(scriptResultInt(c.ctx), 7);
  EXPECT_TRUE(scriptErrors().empty());
}

// A builtin that calls back into the script, as a widget callback inside a
// modal builtin does: the interrupted function goes on after it.
scriptContextDef *nestedCtx;
int32_t nestedResult;
// Computes 40 - 1 through a nested scriptCall. That call leaves 39 in R0, so the result is read
// before returning; the 500 returned here is what the interrupted script then finds in R0.
int32_t callBack(scriptContextDef *ctx, const int32_t *args)
{
  scriptPushInt(ctx, 1);
  scriptPushInt(ctx, args[0]);
  scriptCall(ctx, 1);
  nestedResult = scriptResultInt(ctx);
  scriptDropArgs(ctx, 2);
  return 500;
}

TEST(ScriptContext, NestedCallKeepsTheInterruptedFunction)
{
  context c;
  nestedCtx = c.ctx;
  c.load(subFunction);
  // 20: MOV R1 #5; PUSH #40; MOV R0 #1; SYSCALL callBack; ADD R15 #1; ADD R0 R1; INC R0; RET
  c.load({vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 1), 5, vmInstr(VM_PUSH, 0, VM_SRC_IMM), 40,
          vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 0), 1, vmInstr(VM_SYSCALL), vmSyscallIndex(callBack),
          vmInstr(VM_ADD, VM_DST_REG, VM_SRC_IMM, 15), 1, vmInstr(VM_ADD, VM_DST_REG, VM_SRC_REG, 0, 1),
          vmInstr(VM_INC, 0, 0, 0), vmInstr(VM_RET)},
         20);
  c.ctx->vm.reg[1] = 0;
  // R1 = 5 has to survive the builtin: 500 + 5 + 1 gives 506. The inner call ends with its own
  // return, which must not end the outer run, so pc has to be put back to the word after the
  // SYSCALL.
  EXPECT_EQ(scriptCall(c.ctx, 20), 1);
  EXPECT_EQ(nestedResult, 39);
  EXPECT_EQ(scriptResultInt(c.ctx), 506);
  EXPECT_EQ(c.ctx->vm.reg[VM_SP], 2047);
  EXPECT_EQ(c.ctx->vm.pc, 0);
  // Each nested call must undo its own count, or the context would still look busy after the
  // outermost return.
  EXPECT_EQ(c.ctx->callDepth, 0);
  EXPECT_TRUE(scriptErrors().empty());
}

int debugRuns;
// Stands in for the debugger's loop: it runs to the first breakpoint and returns at once, which
// leaves the function half done with its frame on the stack.
void fakeDebugger(scriptContextDef *ctx)
{
  debugRuns++;
  vmRunToBreakpoint(&ctx->vm);
}

TEST(ScriptContext, BreakpointsStopOnlyDebuggedCalls)
{
  context c;
  c.load(subFunction);
  c.ctx->lineCount = 4;
  c.ctx->lines = (scriptLineDef *)memCalloc(4, sizeof(scriptLineDef));
  scriptLineDef lines[] = {{0, 0, -1}, {3, 1, 0}, {5, 5, 0}, {9, 9, 0}};
  memcpy(c.ctx->lines, lines, sizeof lines);
  EXPECT_EQ(scriptBreakpointAdd(c.ctx, 4), 5);
  EXPECT_EQ(scriptBreakpointAdd(c.ctx, 10), 0);  // no line that far
  EXPECT_EQ(c.ctx->lineBreakCount, 1);
  EXPECT_EQ(c.ctx->vm.breakpointCount, 1);

  scriptPushInt(c.ctx, 3);
  scriptPushInt(c.ctx, 10);
  scriptCall(c.ctx, 1);  // not debugging: runs to the end
  scriptDropArgs(c.ctx, 2);
  EXPECT_EQ(c.ctx->vm.pc, 0);
  EXPECT_EQ(scriptResultInt(c.ctx), 7);

  debugRuns = 0;
  // The hook is set without a context; it is the debugging flag of the context that decides
  // whether a call goes through it.
  scriptSetDebugRun(fakeDebugger);
  c.ctx->debugging = 1;
  // Clears the 7 left by the first run, which would otherwise satisfy the last result check by
  // itself.
  c.ctx->vm.reg[0] = 0;
  scriptPushInt(c.ctx, 3);
  scriptPushInt(c.ctx, 10);
  scriptCall(c.ctx, 1);
  EXPECT_EQ(debugRuns, 1);
  EXPECT_EQ(c.ctx->vm.pc, 5);  // the debugger stopped on line 5
  // Goes on from word 5 to the end. The arguments may be dropped only after this, since the
  // instructions at words 5 and 7 still read them.
  vmRun(&c.ctx->vm);
  scriptDropArgs(c.ctx, 2);
  EXPECT_EQ(scriptResultInt(c.ctx), 7);

  EXPECT_EQ(scriptBreakpointRemove(c.ctx, 4), 0);  // the requested line, not the placed one
  EXPECT_EQ(scriptBreakpointRemove(c.ctx, 5), 1);
  // Removing the line breakpoint also takes away the one set in the machine.
  EXPECT_EQ(c.ctx->vm.breakpointCount, 0);
  EXPECT_EQ(scriptBreakpointRemove(c.ctx, 5), 0);
}

TEST(ScriptContext, GlobalsAndFunctions)
{
  // Declared before the context so that it is destroyed after it: the globals and functions below
  // point at these types.
  types t;
  context c;
  c.ctx->globalCount = 2;
  c.ctx->globals = (scriptVarEntryDef *)memCalloc(2, sizeof(scriptVarEntryDef));
  c.ctx->globals[0] = {memStrdup("count"), 0, -1, 0, t.intType};
  c.ctx->globals[1] = {memStrdup("pos"), 1, -1, 0, t.vecType};
  EXPECT_EQ(scriptGlobalCount(c.ctx), 2);
  EXPECT_STREQ(scriptGlobalName(c.ctx, 1), "pos");
  // An index past either end gives NULL quietly. Only scriptDataRef below reports its bad index,
  // which is why a single error is expected.
  EXPECT_EQ(scriptGlobalName(c.ctx, 2), nullptr);
  EXPECT_EQ(scriptGlobalName(c.ctx, -1), nullptr);
  EXPECT_STREQ(scriptGlobalTypeName(c.ctx, 0), "int");
  EXPECT_EQ(scriptGlobalAddr(c.ctx, 1), c.ctx->vm.data + 1);
  EXPECT_EQ(scriptGlobalAddr(c.ctx, 2), nullptr);
  // Sizes are in bytes and memory in words: 12 / 4 = 3. An unknown index counts as 0 words.
  EXPECT_EQ(scriptGlobalWords(c.ctx, 1), 3);
  EXPECT_EQ(scriptGlobalWords(c.ctx, 5), 0);
  EXPECT_EQ(scriptDataMemory(c.ctx), c.ctx->vm.data);
  EXPECT_EQ(scriptDataRef(c.ctx, 5), c.ctx->vm.data + 5);
  EXPECT_EQ(scriptDataRef(c.ctx, 2048), nullptr);
  EXPECT_EQ(scriptErrors(), std::vector<std::string>{"Illegal Memory Read"});

  c.addFunc("zvmMain", 1, {t.intType, t.vecType}, t.intType);
  c.addFunc("zvmClose", 14, {}, NULL);
  EXPECT_EQ(scriptFunctionEntry(c.ctx, "zvmClose"), 14);
  // 0 can mean "not found" because code starts at word 1.
  EXPECT_EQ(scriptFunctionEntry(c.ctx, "none"), 0);
  EXPECT_EQ(scriptFunctionParamCount(c.ctx, "zvmMain"), 2);
  // -1 keeps an unknown name apart from a function that takes no parameters, whose count is 0.
  EXPECT_EQ(scriptFunctionParamCount(c.ctx, "none"), -1);
  EXPECT_STREQ(scriptFunctionParamType(c.ctx, "zvmMain", 1), "vector");
  EXPECT_STREQ(scriptFunctionParamType(c.ctx, "zvmMain", 2), "");
  EXPECT_STREQ(scriptFunctionParamType(c.ctx, "none", 0), "");
  EXPECT_STREQ(scriptFunctionReturnType(c.ctx, "zvmMain"), "int");
  // A missing return type reads as "void", while an unknown function gives an empty text.
  EXPECT_STREQ(scriptFunctionReturnType(c.ctx, "zvmClose"), "void");
  EXPECT_STREQ(scriptFunctionReturnType(c.ctx, "none"), "");
}

TEST(ScriptContext, MessagesOldestFirst)
{
  context c;
  listAppend(&c.ctx->messages, memStrdup("Error(3) : first"));
  listAppend(&c.ctx->messages, memStrdup("Warning(7) : second"));
  EXPECT_STREQ(scriptNextMessage(c.ctx), "Error(3) : first");
  EXPECT_STREQ(scriptNextMessage(c.ctx), "Warning(7) : second");
  EXPECT_EQ(scriptNextMessage(c.ctx), nullptr);
  // Messages are used up as they are read: asking again after the end does not start over.
  EXPECT_EQ(scriptNextMessage(c.ctx), nullptr);
}

int finalized;
// p is the heap block itself, and its first bytes hold a pointer to outside memory. Only that
// memory is freed here; the block belongs to the heap.
void releaseOwned(vmStateDef *, void *p)
{
  finalized++;
  memFree(*(void **)p);
}
void countFinalized(vmStateDef *, void *) { finalized++; }
// Frees a second heap block while the context is already freeing its heap, so the heap must stand
// being changed from inside a finalizer.
void freeChained(vmStateDef *vm, void *p)
{
  finalized++;
  vmHeapFree(vm, *(void **)p);
}

TEST(ScriptContext, FreeReleasesTypesAndRunsFinalizers)
{
  scriptContextDef *ctx = scriptContextNew(0);
  listAdd(&ctx->types, scriptTypeNew("a", TYPE_STRUCT, 8));
  listAdd(&ctx->types, scriptTypeNew("b", TYPE_EXTERN, 4));
  // A block that owns memory outside the heap, and one whose finalizer frees
  // another block: each finalizer runs once, whatever the order.
  void **owner = (void **)scriptHeapAlloc(ctx, sizeof(void *));
  *owner = memAlloc(10);
  vmHeapSetFinalizer(&ctx->vm, owner, releaseOwned);
  void **chain = (void **)scriptHeapAlloc(ctx, sizeof(void *));
  *chain = scriptHeapAlloc(ctx, 4);
  vmHeapSetFinalizer(&ctx->vm, chain, freeChained);
  // The chained block can be reached by the heap's own cleanup or through freeChained. Whichever
  // comes first runs its finalizer, and the other must not run it again, so the total is 3: owner,
  // chain and the chained block.
  vmHeapSetFinalizer(&ctx->vm, *chain, countFinalized);
  finalized = 0;
  scriptContextFree(ctx);
  EXPECT_EQ(finalized, 3);
}

// --- host values as handles ---

int32_t blockSize(scriptContextDef *ctx, const int32_t *args)
{
  // A refused word comes back as NULL after the error has been reported, and the builtin turns
  // that into -1, which no real block size can be.
  void *p = vmHandleGet(&ctx->vm, args[0], VM_KIND_BLOCK);
  return p ? vmHeapBlockSize(&ctx->vm, p) : -1;
}

// Matches how the error texts print a handle: eight digits, unsigned, so -1 becomes 0xffffffff.
std::string hex(int32_t h)
{
  char buf[16];
  snprintf(buf, sizeof buf, "0x%08x", (unsigned)h);
  return buf;
}

TEST(ScriptHandles, ForgedStaleAndWrongKindAreRefused)
{
  context c;
  vmStateDef *vm = &c.ctx->vm;
  void *live = scriptHeapAlloc(c.ctx, 20);
  void *dead = scriptHeapAlloc(c.ctx, 8);
  int hostThing = 0;
  int32_t hLive = vmHandleFor(vm, live, VM_KIND_BLOCK);
  int32_t hDead = vmHandleFor(vm, dead, VM_KIND_BLOCK);
  int32_t hHost = vmHandleFor(vm, &hostThing, VM_KIND_HOST);
  EXPECT_EQ(vmHandleFor(vm, live, VM_KIND_BLOCK), hLive);  // one object, one word
  // The kind is part of what a handle stands for, so the same address under another kind gets
  // another word.
  EXPECT_NE(vmHandleFor(vm, live, VM_KIND_STRING), hLive);
  EXPECT_EQ(vmHandleFor(vm, NULL, VM_KIND_BLOCK), 0);
  scriptHeapFree(c.ctx, dead);
  void *reuse = scriptHeapAlloc(c.ctx, 8);
  int32_t hReuse = vmHandleFor(vm, reuse, VM_KIND_BLOCK);
  EXPECT_NE(hReuse, hDead);
  // The low 24 bits are the slot and the bits above them the generation. Reusing the slot changes
  // only the generation, which is how the old word is told from the new one.
  EXPECT_EQ(hReuse & 0xffffff, hDead & 0xffffff);  // the slot came back with a new generation

  struct row {
    int32_t word;
    const char *fault;  // NULL: accepted
  } rows[] = {
      {hLive, NULL},
      {hDead, "Stale Handle"},
      {hHost, "Wrong Handle Kind"},
      {(1 << 24) | 0xfffff0, "Illegal Handle"},   // a slot past the table
      {(int32_t)0x7fffffff, "Illegal Handle"},
      {-1, "Illegal Handle"},
      {(int32_t)((uintptr_t)live & 0x7fffffff), "Illegal Handle"},  // a truncated address
      {(hLive & 0xffffff) | (9 << 24), "Illegal Handle"},         // a generation never given
  };
  int32_t f = vmSyscallIndex(blockSize);
  for (const row &r : rows) {
    SCOPED_TRACE(hex(r.word));
    scriptErrors().clear();
    std::string want = r.fault ? std::string(r.fault) + " (" + hex(r.word) + ")" : "";
    // Through a builtin reached by SYSCALL.
    c.load({vmInstr(VM_PUSH, 0, VM_SRC_IMM), r.word, vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 0), 1,
            vmInstr(VM_SYSCALL), f, vmInstr(VM_ADD, VM_DST_REG, VM_SRC_IMM, 15), 1, vmInstr(VM_RET)});
    scriptCall(c.ctx, 1);
    EXPECT_EQ(scriptResultInt(c.ctx), r.fault ? -1 : 20);
    // Through the host's read of a result.
    c.ctx->vm.reg[0] = r.word;
    // Puts the word straight into R0, so the host's check is exercised without a builtin in
    // between.
    EXPECT_EQ(scriptResultPointer(c.ctx, VM_KIND_BLOCK), r.fault ? nullptr : live);
    // Through the FREE instruction, for the refused ones.
    if (r.fault) {
      // FREE takes its handle from data word 0, filled in just below. Whatever the bad word looks
      // like, the live block must survive.
      c.load({vmInstr(VM_FREE, VM_DST_ABS), 0, vmInstr(VM_RET)});
      c.ctx->vm.data[0] = r.word;
      scriptCall(c.ctx, 1);
      EXPECT_TRUE(vmHeapIsBlock(vm, live));
    }
    // FREE takes any kind: a host object of another kind is no heap block.
    std::vector<std::string> wanted;
    // Three reports per refused word, in the order of the three routes: the builtin, the host's
    // read and FREE.
    if (r.fault)
      wanted = {want, want, std::string(r.fault) == "Wrong Handle Kind" ? "Free non allocated block" : want};
    EXPECT_EQ(scriptErrors(), wanted);
  }
  EXPECT_EQ(scriptResultPointer(c.ctx, VM_KIND_ANY), nullptr);  // R0 = 0: NULL without a report
}

TEST(ScriptHandles, RevokedHostObjectsGoStale)
{
  context c;
  vmStateDef *vm = &c.ctx->vm;
  int object = 0;
  int32_t a = vmHandleFor(vm, &object, VM_KIND_HOST);
  int32_t b = vmHandleFor(vm, &object, VM_KIND_HOST + 1);
  EXPECT_EQ(vmHandleCount(vm), 2);
  // Revoking goes by address, so it takes the handles of both kinds at once and returns how many
  // there were.
  EXPECT_EQ(vmHandleRevoke(vm, &object), 2);
  EXPECT_EQ(vmHandlePeek(vm, a, VM_KIND_HOST), nullptr);
  EXPECT_EQ(vmHandlePeek(vm, b, VM_KIND_ANY), nullptr);
  EXPECT_EQ(vmHandleCount(vm), 0);
  // A slot is used for at most 127 generations, then retired: an old word
  // can never name a later value.
  int32_t first = vmHandleFor(vm, &object, VM_KIND_HOST);
  int32_t last = first;
  // 3001 handles at no more than 127 per slot need at least 24 slots, so the loop crosses the
  // retiring of a slot many times.
  for (int i = 0; i < 3000; i++) {
    vmHandleRevoke(vm, &object);
    last = vmHandleFor(vm, &object, VM_KIND_HOST);
    // With generations up to 127 the top bit stays clear: the largest, 127 << 24, is 0x7f000000,
    // so a valid handle is always positive.
    ASSERT_GT(last, 0);
  }
  EXPECT_NE(last & 0xffffff, first & 0xffffff);
  EXPECT_EQ(vmHandlePeek(vm, first, VM_KIND_HOST), nullptr);
}

}  // namespace
