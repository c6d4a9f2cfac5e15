// Runs the input as register machine code with a step budget: any word
// sequence must run without a crash or a sanitizer report, keep R15 and pc
// where the machine can use them, end the budgeted run (vmRunSteps, with the
// same count) and the fast run (vmRun) in the state stepping ends in, and leave no block behind once the context is freed.  Input: one byte for the size of the globals, then little-endian
// code words from word 1.  Three builtins are reachable by SYSCALL 1..3 so
// that random code meets handles: make a block, read its size, free it.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "scrctx.h"
#include "vmheap.h"
#include "zvmem.h"

namespace {

int32_t makeBlock(scriptContextDef *ctx, const int32_t *args)
{
  void *p = scriptHeapAlloc(ctx, args[0] & 255);
  return p ? vmHandleFor(&ctx->vm, p, VM_KIND_BLOCK + (args[1] & 1)) : 0;
}

int32_t blockSize(scriptContextDef *ctx, const int32_t *args)
{
  void *p = vmHandleGet(&ctx->vm, args[0], VM_KIND_BLOCK);
  return p ? vmHeapBlockSize(&ctx->vm, p) : -1;
}

int32_t freeBlock(scriptContextDef *ctx, const int32_t *args)
{
  void *p = vmHandleGet(&ctx->vm, args[0], VM_KIND_ANY);
  if (p)
    scriptHeapFree(ctx, p);
  return 0;
}

void ignore(const char *) {}

// A context running the input's code as a host call with two arguments.
scriptContextDef *load(const uint8_t *data, size_t size)
{
  scriptContextDef *ctx = scriptContextNew(0);
  if (!ctx)
    return NULL;
  scriptSetErrorCallback(ctx, ignore);
  vmStateDef *vm = &ctx->vm;
  vm->stackLimit = data[0] * 8;
  vm->heapLimit = 1 << 20;
  size_t words = (size - 1) / 4;
  if (words > (size_t)vm->codeWords - 1)
    words = (size_t)vm->codeWords - 1;
  memcpy(vm->code + 1, data + 1, words * 4);
  scriptPushInt(ctx, 3);
  scriptPushInt(ctx, 9);
  vm->entrySp = vm->reg[VM_SP];
  vm->data[vm->reg[VM_SP]--] = 0;  // the return index of a host call
  vm->pc = 1;
  return ctx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static int registered = 0;
  if (!registered) {
    registered = 1;
    vmSyscallIndex(makeBlock);
    vmSyscallIndex(blockSize);
    vmSyscallIndex(freeBlock);
  }
  if (size < 1)
    return 0;
  int64_t before = memLiveBlocks();
  // Stepped one instruction at a time with a budget.  The budgeted run of a
  // second context must count the same steps and end in the same state;
  // when the steps ended within the budget, so must the unbudgeted run.
  scriptContextDef *stepped = load(data, size);
  if (!stepped)
    return 0;
  const int64_t budget = 20000;
  int64_t steps = 0;
  while (steps < budget) {
    steps++;
    if (!vmStep(&stepped->vm))
      break;
  }
  if ((uint32_t)stepped->vm.pc > (uint32_t)stepped->vm.codeWords)
    abort();
  for (int run = 0; run < (steps < budget ? 2 : 1); run++) {
    scriptContextDef *other = load(data, size);
    if (!other)
      continue;
    if (run == 0 ? vmRunSteps(&other->vm, budget) != steps : (vmRun(&other->vm), 0))
      abort();
    const vmStateDef *a = &stepped->vm, *b = &other->vm;
    if (a->pc != b->pc || a->flag != b->flag || memcmp(a->reg, b->reg, sizeof a->reg) ||
        memcmp(a->data, b->data, (size_t)a->dataWords * 4) || vmHeapCount(&stepped->vm) != vmHeapCount(&other->vm))
      abort();
    scriptContextFree(other);
  }
  // The host's side of the call still works afterwards.
  scriptDropArgs(stepped, 2);
  if (stepped->vm.reg[VM_SP] > stepped->vm.dataWords - 1)
    abort();
  scriptContextFree(stepped);
  if (memLiveBlocks() != before)
    abort();
  return 0;
}
