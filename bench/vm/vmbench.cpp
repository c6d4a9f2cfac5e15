// Register machine speed: a hand-assembled loop of 50 million rounds of
//   ADD R1 #1; ISL R1 #50000000; JT loop
// (150 million instructions), run three ways:
//   step:  the host calling vmStep once per instruction (the decode and
//          dispatch of one step from scratch, as the debugger drives it);
//   run:   vmRun, the host's own calls (the same step, inlined into its loop);
//   C:     the same loop in C with the counter kept in memory between rounds
//          as the machine keeps it, the limit.
// Then the sieve of Eratosthenes below 10^6 through the intDArray builtins
// (hand-assembled code reaching intDArrayGetNthElem and intDArraySetNthElem
// by SYSCALL, the array a handle) against the same sieve in C on an int
// array: the cost of a builtin call.  Both must count 78498 primes.
// Each time is the best of 3.  The results must agree: R1 = 50000000 and the
// flag 0.  The last line gives the ratios run / C of both.
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <vector>

#include "benchrun.h"
#include "scrctx.h"
#include "vm.h"
#include "zvsiter.h"

namespace {

const int32_t kRounds = 50000000;

double bestMs(int runs, const std::function<void()> &fn)
{
  double best = 1e30;
  for (int i = 0; i < runs; i++) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms < best)
      best = ms;
  }
  return best;
}

void load(vmStateDef *vm)
{
  vmInit(vm, 64, 64);
  int32_t code[] = {vmInstr(VM_HALT),
                    vmInstr(VM_ADD, VM_DST_REG, VM_SRC_IMM, 1), 1,
                    vmInstr(VM_ISL, VM_DST_REG, VM_SRC_IMM, 1), kRounds,
                    vmInstr(VM_JT), 1,
                    vmInstr(VM_HALT)};
  for (size_t i = 0; i < sizeof code / sizeof code[0]; i++)
    vm->code[i] = code[i];
}

void check(const vmStateDef *vm, const char *what)
{
  if (vm->reg[1] != kRounds || vm->flag != 0 || vm->pc != 7) {
    fprintf(stderr, "%s: wrong result R1=%d flag=%d pc=%d\n", what, vm->reg[1], vm->flag, vm->pc);
    exit(1);
  }
}

void start(vmStateDef *vm)
{
  vm->reg[1] = 0;
  vm->flag = 0;
  vm->pc = 1;
}

const int kSieve = 1000000;

// The sieve as a host call: returns the array's handle; a[i] = 1 marks i as
// composite.
void loadSieve(scriptContextDef *ctx)
{
  std::vector<int32_t> code;
  auto call = [&](vmSyscallFn fn, std::vector<std::vector<int32_t>> pushes) {
    for (auto &p : pushes)
      code.insert(code.end(), p.begin(), p.end());
    code.insert(code.end(), {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 0), (int32_t)pushes.size(), vmInstr(VM_SYSCALL),
                             vmSyscallIndex(fn), vmInstr(VM_ADD, VM_DST_REG, VM_SRC_IMM, 15), (int32_t)pushes.size()});
  };
  auto imm = [](int32_t v) { return std::vector<int32_t>{vmInstr(VM_PUSH, 0, VM_SRC_IMM), v}; };
  auto reg = [](int r) { return std::vector<int32_t>{vmInstr(VM_PUSH, 0, VM_SRC_REG, 0, r)}; };
  call(dArrayNewOp, {imm(kSieve)});
  code.insert(code.end(), {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, 1, 0), vmInstr(VM_MOV, VM_DST_REG, VM_SRC_IMM, 2), 2});
  int outer = 1 + (int)code.size();
  code.insert(code.end(), {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, 3, 2), vmInstr(VM_MULT, VM_DST_REG, VM_SRC_REG, 3, 2),
                           vmInstr(VM_ISGE, VM_DST_REG, VM_SRC_IMM, 3), kSieve, vmInstr(VM_JT), 0});
  size_t exitFix = code.size() - 1;
  call(dArrayGetNthElemOp, {reg(2), reg(1)});
  code.insert(code.end(), {vmInstr(VM_ISNE, VM_DST_REG, VM_SRC_IMM, 0), 0, vmInstr(VM_JT), 0});
  size_t skipFix = code.size() - 1;
  int inner = 1 + (int)code.size();
  call(dArraySetNthElemOp, {imm(1), reg(3), reg(1)});
  code.insert(code.end(), {vmInstr(VM_ADD, VM_DST_REG, VM_SRC_REG, 3, 2), vmInstr(VM_ISL, VM_DST_REG, VM_SRC_IMM, 3),
                           kSieve, vmInstr(VM_JT), inner});
  code[skipFix] = 1 + (int)code.size();
  code.insert(code.end(), {vmInstr(VM_INC, 0, 0, 2), vmInstr(VM_JMP), outer});
  code[exitFix] = 1 + (int)code.size();
  code.insert(code.end(), {vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, 0, 1), vmInstr(VM_RET)});
  for (size_t i = 0; i < code.size(); i++)
    ctx->vm.code[1 + i] = code[i];
}

int countPrimes(scriptContextDef *ctx, int32_t arr)
{
  int primes = 0;
  for (int i = 2; i < kSieve; i++) {
    int32_t args[7] = {arr, i, 0, 0, 0, 0, 0};
    primes += dArrayGetNthElemOp(ctx, args) == 0;
  }
  return primes;
}

}  // namespace

int main(int argc, char **argv)
{
  benchPinRunner(argc, argv, "");
  vmStateDef vm;
  load(&vm);
  const double instructions = 3.0 * kRounds;

  double stepMs = bestMs(3, [&] {
    start(&vm);
    while (vmStep(&vm)) {
    }
  });
  check(&vm, "step");
  double runMs = bestMs(3, [&] {
    start(&vm);
    vmRun(&vm);
  });
  check(&vm, "run");
  volatile int32_t counter;
  volatile int flag;
  double cMs = bestMs(3, [&] {
    counter = 0;
    do {
      counter = counter + 1;
      flag = counter < kRounds;
    } while (flag);
  });
  if (counter != kRounds)
    return 1;
  vmFree(&vm);

  scriptContextDef *ctx = scriptContextNew(0);
  loadSieve(ctx);
  int primes = 0;
  double sieveMs = bestMs(3, [&] {
    scriptCall(ctx, 1);
    int32_t arr = scriptResultInt(ctx);
    primes = countPrimes(ctx, arr);
    int32_t args[7] = {arr, 0, 0, 0, 0, 0, 0};
    dArrayFreeOp(ctx, args);
  });
  scriptContextFree(ctx);
  std::vector<int32_t> marks;
  int cPrimes = 0;
  double cSieveMs = bestMs(3, [&] {
    marks.assign(kSieve, 0);
    for (int i = 2; i * i < kSieve; i++)
      if (marks[i] == 0)
        for (int j = i * i; j < kSieve; j += i)
          marks[j] = 1;
    cPrimes = 0;
    for (int i = 2; i < kSieve; i++)
      cPrimes += marks[i] == 0;
  });
  if (primes != 78498 || cPrimes != 78498) {
    fprintf(stderr, "sieve: %d and %d primes\n", primes, cPrimes);
    return 1;
  }

  printf("instructions per run: %.0f\n", instructions);
  printf("step (vmStep per instruction): %8.1f ms  %7.1f M instructions/s\n", stepMs, instructions / stepMs / 1e3);
  printf("run  (vmRun):                  %8.1f ms  %7.1f M instructions/s\n", runMs, instructions / runMs / 1e3);
  printf("C loop (the limit):            %8.1f ms  %7.1f M instructions/s\n", cMs, instructions / cMs / 1e3);
  printf("sieve below 10^6, intDArray builtins: %8.1f ms\n", sieveMs);
  printf("sieve below 10^6, C:                  %8.1f ms\n", cSieveMs);
  printf("ratio step / C: %.2f\n", stepMs / cMs);
  printf("ratio run / C: loop %.2f, sieve %.2f\n", runMs / cMs, sieveMs / cSieveMs);
  return 0;
}
