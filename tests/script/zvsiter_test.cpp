// Typed iterators, dynamic arrays and lists, driven through their builtins
// as SYSCALL gives them their words.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "list.h"
#include "scrctx.h"
#include "vmheap.h"
#include "scriptkit.h"
#include "zvsiter.h"

namespace {

// Walks an iterator as a script does and gives its elements.
std::vector<int32_t> walk(scriptKitContext &c, int32_t it)
{
  std::vector<int32_t> out;
  c(iteratorMoveFirstOp, {it});
  while (!c(iteratorIsLastOp, {it}) && out.size() < 100) {
    out.push_back(c(iteratorGetCurrentElemOp, {it}));
    c(iteratorMoveNextOp, {it});
  }
  return out;
}

TEST(ScriptIterators, EveryKind)
{
  scriptKitContext c;
  unsigned char bytes[] = {1, 200, 255};
  short shorts[] = {-1, 7, (short)0x8000};
  int ints[] = {10, -20, 30};
  struct rec {
    char pad[40];
  } recs[3];
  int objects[2];
  void *ptrs[] = {&objects[0], &objects[1]};
  listDef *hostList = NULL;
  listAdd(&hostList, &objects[1]);
  listAdd(&hostList, &objects[0]);
  listDef *owned = NULL;
  listAdd(&owned, (void *)(intptr_t)5);
  listAdd(&owned, (void *)(intptr_t)4);

  vmStateDef *vm = &c.ctx->vm;
  int32_t o0 = vmHandleFor(vm, &objects[0], VM_KIND_HOST), o1 = vmHandleFor(vm, &objects[1], VM_KIND_HOST);
  EXPECT_EQ(walk(c, iteratorWord(c.ctx, iteratorNewByteArray(c.ctx, NULL, 3, bytes))),
            (std::vector<int32_t>{1, 200, 255}));
  EXPECT_EQ(walk(c, iteratorWord(c.ctx, iteratorNewShortArray(c.ctx, NULL, 3, shorts))),
            (std::vector<int32_t>{-1, 7, -32768}));
  EXPECT_EQ(walk(c, iteratorWord(c.ctx, iteratorNewIntArray(c.ctx, NULL, 3, ints))),
            (std::vector<int32_t>{10, -20, 30}));
  EXPECT_EQ(walk(c, iteratorWord(c.ctx, iteratorNewPtrArray(c.ctx, NULL, 2, ptrs, VM_KIND_HOST))),
            (std::vector<int32_t>{o0, o1}));
  EXPECT_EQ(walk(c, iteratorWord(c.ctx, iteratorNewList(c.ctx, hostList, VM_KIND_HOST))),
            (std::vector<int32_t>{o0, o1}));
  int32_t ownedIt = iteratorWord(c.ctx, iteratorNewOwnedList(c.ctx, owned, VM_KIND_NONE));
  EXPECT_EQ(walk(c, ownedIt), (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(c(iteratorNthElemOp, {ownedIt, 1}), 5);
  EXPECT_EQ(c(iteratorNthElemOp, {ownedIt, 2}), 0);
  c(iteratorFreeOp, {ownedIt});  // frees the owned nodes

  // Records: element 2 of a 40-byte stride is base + 80, as a handle.
  int32_t recIt = iteratorWord(c.ctx, iteratorNewRecArray(c.ctx, NULL, 3, 40, recs, VM_KIND_HOST + 1));
  EXPECT_EQ(vmHandlePeek(vm, c(iteratorNthElemOp, {recIt, 2}), VM_KIND_HOST + 1), (char *)recs + 80);
  EXPECT_EQ(c(iteratorNthElemOp, {recIt, 3}), 0);
  EXPECT_EQ(c(iteratorNthElemOp, {recIt, -1}), 0);
  EXPECT_EQ(c(iteratorGetNumElemsOp, {recIt}), 3);
  // Without an element kind no address is handed out, truncated or not.
  int32_t bare = iteratorWord(c.ctx, iteratorNewRecArray(c.ctx, NULL, 3, 40, recs, VM_KIND_NONE));
  EXPECT_EQ(c(iteratorNthElemOp, {bare, 1}), 0);
  listFree(&hostList);
  EXPECT_TRUE(scriptErrors().empty());
}

TEST(ScriptIterators, CountFollowsTheHostAndEmptyArrays)
{
  scriptKitContext c;
  int values[4] = {1, 2, 3, 4};
  int count = 0;
  int32_t it = iteratorWord(c.ctx, iteratorNewIntArray(c.ctx, &count, 99, values));
  c(iteratorMoveFirstOp, {it});
  EXPECT_EQ(c(iteratorIsLastOp, {it}), 1);
  count = 2;
  EXPECT_EQ(c(iteratorGetNumElemsOp, {it}), 2);
  EXPECT_EQ(walk(c, it), (std::vector<int32_t>{1, 2}));
  count = 4;
  EXPECT_EQ(walk(c, it), (std::vector<int32_t>{1, 2, 3, 4}));
  // NULL iterators.
  EXPECT_EQ(c(iteratorIsLastOp, {0}), 1);
  EXPECT_EQ(c(iteratorGetNumElemsOp, {0}), 0);
  EXPECT_EQ(c(iteratorGetCurrentElemOp, {0}), 0);
  c(iteratorFreeOp, {0});
  EXPECT_TRUE(scriptErrors().empty());
}

// An iterator over an array that a builtin reallocates: one made on the old
// block fails cleanly once the block has moved (a run-time error, no read of
// freed memory) and reads it where it grew in place; one that follows the
// host's pointer reads the new block.
TEST(ScriptIterators, ArraysReallocatedUnderThem)
{
  scriptKitContext c;
  int32_t arr = c(dArrayNewOp, {3});
  dArrayDef *a = (dArrayDef *)vmHandlePeek(&c.ctx->vm, arr, VM_KIND_DARRAY);
  for (int i = 0; i < 3; i++)
    c(dArraySetNthElemOp, {arr, i, 10 + i});
  int32_t stale = iteratorWord(c.ctx, iteratorNewIntArray(c.ctx, &a->count, 0, a->items));
  int32_t follow = iteratorWord(
      c.ctx, iteratorFollow(c.ctx, iteratorNewIntArray(c.ctx, &a->count, 0, a->items), (void **)&a->items, a));
  EXPECT_EQ(walk(c, follow), (std::vector<int32_t>{10, 11, 12}));
  const int32_t *before = a->items;
  c(dArrayResizeOp, {arr, 300});
  c(dArraySetNthElemOp, {arr, 299, 7});
  EXPECT_EQ(c(iteratorNthElemOp, {follow, 299}), 7);
  EXPECT_EQ(c(iteratorNthElemOp, {follow, 1}), 11);
  EXPECT_TRUE(scriptErrors().empty());
  // Whether the block moves is the allocator's choice (it grows in place when
  // the memory after it is free): both ways are safe.
  if (a->items != before) {
    EXPECT_EQ(c(iteratorNthElemOp, {stale, 299}), 0);
    EXPECT_EQ(scriptErrors(), std::vector<std::string>{"Iterator over a released array"});
  } else {
    EXPECT_EQ(c(iteratorNthElemOp, {stale, 299}), 7);
    EXPECT_TRUE(scriptErrors().empty());
  }
  // The array itself freed: the following iterator is empty.
  c(dArrayFreeOp, {arr});
  EXPECT_EQ(c(iteratorGetNumElemsOp, {follow}), 0);
  EXPECT_EQ(c(iteratorNthElemOp, {follow, 0}), 0);
}

// A host list followed through its head pointer, without a change count:
// the current node is looked for at every use, so removing it is an error
// (no read of the freed node) and freeing the holder empties the iterator.
TEST(ScriptIterators, ListChangedUnderIt)
{
  scriptKitContext c;
  listDef **holder = (listDef **)scriptHeapAlloc(c.ctx, sizeof(listDef *));
  *holder = NULL;
  for (intptr_t v : {3, 2, 1})
    listAdd(holder, (void *)v);
  int32_t it = iteratorWord(c.ctx, iteratorFollowList(c.ctx, iteratorNewList(c.ctx, *holder, VM_KIND_NONE), holder,
                                                      NULL, holder));
  c(iteratorMoveFirstOp, {it});
  c(iteratorMoveNextOp, {it});
  listAdd(holder, (void *)(intptr_t)9);  // followed: count and positions from the new head
  EXPECT_EQ(c(iteratorGetNumElemsOp, {it}), 4);
  EXPECT_EQ(c(iteratorNthElemOp, {it, 0}), 9);
  EXPECT_EQ(c(iteratorGetCurrentElemOp, {it}), 2);
  listRemove(holder, (void *)(intptr_t)2);
  EXPECT_TRUE(scriptErrors().empty());
  EXPECT_EQ(c(iteratorGetCurrentElemOp, {it}), 0);
  EXPECT_EQ(scriptErrors(), std::vector<std::string>{"Iterator over a released list"});
  EXPECT_EQ(c(iteratorIsLastOp, {it}), 1);
  EXPECT_EQ(scriptErrors().size(), 1u);
  scriptErrors().clear();
  EXPECT_EQ(walk(c, it), (std::vector<int32_t>{9, 1, 3}));
  listFree(holder);
  scriptHeapFree(c.ctx, holder);
  EXPECT_EQ(walk(c, it), (std::vector<int32_t>{}));
  EXPECT_EQ(c(iteratorGetNumElemsOp, {it}), 0);
  EXPECT_EQ(c(iteratorNthElemOp, {it, 0}), 0);
  EXPECT_TRUE(scriptErrors().empty());
}

TEST(ScriptDArrays, SetResizeGetAndCounts)
{
  scriptKitContext c;
  int32_t a = c(dArrayNewOp, {3});
  EXPECT_EQ(c(dArrayGetNumElemsOp, {a}), 3);
  EXPECT_EQ(c(dArrayGetNthElemOp, {a, 2}), 0);
  c(dArraySetNthElemOp, {a, 0, 5});
  c(dArraySetNthElemOp, {a, 1, 6});
  c(dArraySetNthElemOp, {a, 2, 7});
  c(dArraySetNthElemOp, {a, 3, 8});   // outside: nothing
  c(dArraySetNthElemOp, {a, -1, 8});
  c(dArrayMoveFirstOp, {a});
  c(dArrayMoveNextOp, {a});
  EXPECT_EQ(c(dArrayGetCurrentElemOp, {a}), 6);
  c(dArrayResizeOp, {a, 5});
  EXPECT_EQ(c(dArrayGetCurrentElemOp, {a}), 5);  // current back to 0
  std::vector<int32_t> got;
  for (int i = 0; i < 6; i++)
    got.push_back(c(dArrayGetNthElemOp, {a, i}));
  EXPECT_EQ(got, (std::vector<int32_t>{5, 6, 7, 0, 0, 0}));
  c(dArrayResizeOp, {a, 2});
  EXPECT_EQ(c(dArrayGetNumElemsOp, {a}), 2);
  EXPECT_EQ(c(dArrayGetNthElemOp, {a, 1}), 6);
  EXPECT_EQ(c(dArrayGetNthElemOp, {a, 2}), 0);
  c(dArrayMoveNextOp, {a});
  c(dArrayMoveNextOp, {a});
  c(dArrayMoveNextOp, {a});
  EXPECT_EQ(c(dArrayIsLastOp, {a}), 1);
  EXPECT_EQ(c(dArrayGetCurrentElemOp, {a}), 0);
  EXPECT_EQ(c(dArrayGetNumElemsOp, {0}), -1);
  EXPECT_EQ(c(dArrayIsLastOp, {0}), 1);
  int32_t empty = c(dArrayNewOp, {-4});
  EXPECT_EQ(c(dArrayGetNumElemsOp, {empty}), 0);
  c(dArrayMoveFirstOp, {empty});
  EXPECT_EQ(c(dArrayIsLastOp, {empty}), 1);
  c(dArrayFreeOp, {a});
  EXPECT_EQ(vmHeapCount(&c.ctx->vm), 2);  // the empty array's record and items
  EXPECT_TRUE(scriptErrors().empty());
}

TEST(ScriptLists, OrderPositionsAndRemoval)
{
  scriptKitContext c;
  int32_t l = c(typedListNewOp, {});
  c(typedListAddElemOp, {l, 1});
  c(typedListAddElemOp, {l, 2});  // a list adds at its head
  EXPECT_EQ(c(typedListGetNthElemOp, {l, 0}), 2);
  EXPECT_EQ(c(typedListElemPosOp, {l, 1}), 1);
  EXPECT_EQ(c(typedListElemPosOp, {l, 9}), -1);
  EXPECT_EQ(c(typedListCurrentElemOp, {l}), 2);
  c(typedListInvertOp, {l});
  EXPECT_EQ(c(typedListGetNthElemOp, {l, 0}), 1);
  EXPECT_EQ(c(typedListCurrentElemOp, {l}), 2);  // current keeps its node
  EXPECT_EQ(c(typedListRmNthElemOp, {l, 0}), 1);
  EXPECT_EQ(c(typedListNumElemsOp, {l}), 1);
  EXPECT_EQ(c(typedListRmNthElemOp, {l, 5}), 0);
  // Removing the current node by position moves current off it.
  c(typedListAddElemOp, {l, 3});
  c(typedListMoveFirstOp, {l});
  EXPECT_EQ(c(typedListRmNthElemOp, {l, 0}), 3);
  EXPECT_EQ(c(typedListCurrentElemOp, {l}), 2);
  // DelElem of the current element of a one-element list.
  c(typedListDelElemOp, {l, 2});
  EXPECT_EQ(c(typedListNumElemsOp, {l}), 0);
  EXPECT_EQ(c(typedListIsLastOp, {l}), 1);
  EXPECT_EQ(c(typedListCurrentElemOp, {l}), 0);
  // DelElem of the current last element of a longer list: current goes to the head.
  for (int v : {7, 8, 9})
    c(typedListAddElemOp, {l, v});
  c(typedListMoveFirstOp, {l});
  c(typedListMoveNextOp, {l});
  c(typedListMoveNextOp, {l});
  EXPECT_EQ(c(typedListCurrentElemOp, {l}), 7);
  c(typedListDelElemOp, {l, 7});
  EXPECT_EQ(c(typedListCurrentElemOp, {l}), 9);
  c(typedListDelElemOp, {l, 9});
  EXPECT_EQ(c(typedListCurrentElemOp, {l}), 8);
  EXPECT_EQ(c(typedListNumElemsOp, {l}), 1);
  EXPECT_EQ(c(typedListNumElemsOp, {0}), -1);
  EXPECT_EQ(c(typedListIsLastOp, {0}), 1);
  EXPECT_EQ(c(typedListElemPosOp, {0, 1}), -1);
  // Left alive: the nodes go with the context.
  EXPECT_TRUE(scriptErrors().empty());
}

TEST(ScriptContainers, ForgedAndStaleWordsAreRefused)
{
  scriptKitContext c;
  int32_t list = c(typedListNewOp, {});
  int32_t arr = c(dArrayNewOp, {2});
  int32_t gone = c(dArrayNewOp, {2});
  c(dArrayFreeOp, {gone});
  struct row {
    vmSyscallFn fn;
    int32_t word;
    int32_t want;
  } rows[] = {
      {dArrayGetNumElemsOp, list, -1},     {dArrayGetNumElemsOp, gone, -1},  {dArraySetNthElemOp, 12345, 0},
      {typedListNumElemsOp, arr, -1},      {typedListAddElemOp, -7, 0},      {iteratorGetNumElemsOp, arr, 0},
      {iteratorIsLastOp, 0x7ffffff0, 1},   {dArrayFreeOp, gone, 0},          {typedListFreeOp, arr, 0},
  };
  for (const row &r : rows) {
    scriptErrors().clear();
    EXPECT_EQ(c(r.fn, {r.word, 0, 1}), r.want);
    EXPECT_EQ(scriptErrors().size(), 1u);
  }
  EXPECT_EQ(c(dArrayGetNumElemsOp, {arr}), 2);
  EXPECT_EQ(c(typedListNumElemsOp, {list}), 0);
}

TEST(ScriptContainers, PrinterTexts)
{
  scriptKitContext c;
  EXPECT_STREQ(dArrayPrintRecord("a", NULL), "a = NULL");
  dArrayDef *a = dArrayNew(c.ctx, 4);
  a->current = 1;
  EXPECT_STREQ(dArrayPrintRecord("a", a), "a\n  #elems = 4\n  cur = 1");
  typedListDef *l = typedListNew(c.ctx);
  EXPECT_STREQ(typedListPrintRecord("l", l), "l\n  #elems = 0");
  int v[3] = {0, 0, 0};
  EXPECT_STREQ(iteratorPrintRecord("it", iteratorNewIntArray(c.ctx, NULL, 3, v), c.ctx), "it\n  #elems = 3");
  EXPECT_STREQ(iteratorPrintRecord("it", NULL, c.ctx), "it = NULL");
}

// The sieve of Eratosthenes through the intDArray builtins, reached by
// SYSCALL from hand-assembled code: the primes below 1000.
TEST(ScriptDArrays, ResizeClearsWhatItAddsAndKeepsTheHeapLimit)
{
  scriptKitContext c;
  int32_t a = c(dArrayNewOp, {3});
  for (int i = 0; i < 3; i++)
    c(dArraySetNthElemOp, {a, i, 10 + i});
  c(dArrayResizeOp, {a, 1});
  c(dArrayResizeOp, {a, 3});
  std::vector<int32_t> got;
  for (int i = 0; i < 3; i++)
    got.push_back(c(dArrayGetNthElemOp, {a, i}));
  EXPECT_EQ(got, (std::vector<int32_t>{10, 0, 0}));  // the dropped words come back cleared
  // Under a heap limit a resize takes what a new block would: here the
  // growth alone would fit, the new block beside the old one would not.
  c(dArrayResizeOp, {a, 100});
  vmStateDef *vm = &c.ctx->vm;
  vm->heapLimit = vm->heapBytes + 200;
  c(dArrayResizeOp, {a, 120});
  EXPECT_EQ(c(dArrayGetNumElemsOp, {a}), 100);
  vm->heapLimit = 0;
  c(dArrayResizeOp, {a, 120});
  EXPECT_EQ(c(dArrayGetNumElemsOp, {a}), 120);
  c(dArrayFreeOp, {a});
  EXPECT_TRUE(scriptErrors().empty());
}

TEST(ScriptDArrays, SieveThroughSyscalls)
{
  scriptKitContext c;
  auto S = [](vmSyscallFn fn) { return vmSyscallIndex(fn); };
  auto call = [&](std::vector<int32_t> &code, vmSyscallFn fn, std::vector<std::vector<int32_t>> pushes) {
    // pushes: operand words of PUSH, last argument first
    for (auto &p : pushes)
      code.insert(code.end(), p.begin(), p.end());
    code.insert(code.end(), {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 0), (int32_t)pushes.size(),
                             vmInstr(VM_SYSCALL), S(fn), vmInstr(VM_ADD, VM_DST_REG, VM_SRC_IMM, 15),
                             (int32_t)pushes.size()});
  };
  auto pushImm = [](int32_t v) { return std::vector<int32_t>{vmInstr(VM_PUSH, 0, VM_SRC_IMM), v}; };
  auto pushReg = [](int r) { return std::vector<int32_t>{vmInstr(VM_PUSH, 0, VM_SRC_REG, 0, r)}; };
  const int N = 1000;
  std::vector<int32_t> code;
  call(code, dArrayNewOp, {pushImm(N)});
  code.insert(code.end(), {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, 1, 0),   // R1 = array
                           vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 2), 2}); // R2 = i = 2
  int outer = 1 + (int)code.size();
  code.insert(code.end(), {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, 3, 2),   // R3 = i * i
                           vmInstr(VM_MULT, VM_DST_REG, VM_SRC_REG, 3, 2),
                           vmInstr(VM_ISGE, VM_DST_REG, VM_SRC_IMM, 3), N, vmInstr(VM_JT), 0});
  int exitFix = (int)code.size() - 1;
  // if (get(a, i) == 0) for (j = i*i; j < N; j += i) set(a, j, 1)
  call(code, dArrayGetNthElemOp, {pushReg(2), pushReg(1)});
  code.insert(code.end(), {vmInstr(VM_ISNE, VM_DST_REG, VM_SRC_IMM, 0), 0, vmInstr(VM_JT), 0});
  int skipFix = (int)code.size() - 1;
  int inner = 1 + (int)code.size();
  call(code, dArraySetNthElemOp, {pushImm(1), pushReg(3), pushReg(1)});
  code.insert(code.end(), {vmInstr(VM_ADD, VM_DST_REG, VM_SRC_REG, 3, 2), vmInstr(VM_ISL, VM_DST_REG, VM_SRC_IMM, 3),
                           N, vmInstr(VM_JT), inner});
  code[skipFix] = 1 + (int)code.size();
  code.insert(code.end(), {vmInstr(VM_INC, 0, 0, 2), vmInstr(VM_JMP), outer});
  code[exitFix] = 1 + (int)code.size();
  code.insert(code.end(), {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, 0, 1), vmInstr(VM_RET)});
  for (size_t i = 0; i < code.size(); i++)
    c.ctx->vm.code[1 + i] = code[i];
  scriptCall(c.ctx, 1);
  int32_t arr = scriptResultInt(c.ctx);
  int primes = 0;
  for (int i = 2; i < N; i++)
    primes += c(dArrayGetNthElemOp, {arr, i}) == 0;
  EXPECT_EQ(primes, 168);
  EXPECT_EQ(c.ctx->vm.reg[VM_SP], 2047);
  EXPECT_TRUE(scriptErrors().empty());
}

}  // namespace
