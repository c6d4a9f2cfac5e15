// Register machine speed: a hand-assembled loop of 50 million rounds of
//   ADD R1 #1; ISL R1 #50000000; JT loop
// (150 million instructions), run three ways:
//   step:  the host calling vmStep once per instruction (the decode and
//          dispatch of one step from scratch, as the debugger drives it);
//   run:   vmRun, the host's own calls (the same step, inlined into its loop);
//   C:     the same loop in C with the counter kept in memory between rounds
//          as the machine keeps it, the limit.
// Each time is the best of 3.  The results must agree: R1 = 50000000 and the
// flag 0.  The last line gives the ratio run / C.
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <functional>

#include "vm.h"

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

}  // namespace

int main()
{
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

  printf("instructions per run: %.0f\n", instructions);
  printf("step (vmStep per instruction): %8.1f ms  %7.1f M instructions/s\n", stepMs, instructions / stepMs / 1e3);
  printf("run  (vmRun):                  %8.1f ms  %7.1f M instructions/s\n", runMs, instructions / runMs / 1e3);
  printf("C loop (the limit):            %8.1f ms  %7.1f M instructions/s\n", cMs, instructions / cMs / 1e3);
  printf("ratio step / C: %.2f\n", stepMs / cMs);
  printf("ratio run / C: %.2f\n", runMs / cMs);
  return 0;
}
