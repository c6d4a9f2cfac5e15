// zvScript against Lua 5.4 (Debian's lua5.4): fourteen programs, each
// written once in zvScript (NAME.zvs) and once in Lua (NAME.lua), line for
// line the same work; the second seven (apart/) were written apart from the
// first.  Every sample runs in its own process (benchrun.h), the sides
// in alternating order.  Both sides run as a child of the sample process,
// timed from its start to its exit (start-up, compile and run) and measured
// by that child's peak memory: Lua as lua5.4 NAME.lua, ours as this program
// run with --zvs NAME; with freed memory kept, both children's allocators
// are told so.  The printed results must agree (the Mandelbrot and Julia
// counts may differ a little: ours computes in single precision, Lua in
// double).
// Ours also gives the machine instructions main executes (counted in an
// untimed run in the sample process) and the whole process's time per
// instruction.  Before the table: the compile
// times of an empty script behind every declaration, of a generated
// 3,000-statement function and of a script holding a 4 MB string literal.
//
// Every sample of both sides runs on the processor the bench started on, and
// each side takes 9 samples unless BENCH_SAMPLES says otherwise.  On this
// kind of virtual machine one processor can run the very same program 1.4 to
// 1.9 times slower than another for minutes at a time, both sides alike;
// with samples landing where the system put them, a side that happened to
// get the slow one in three of five samples had its median moved by half.
// BENCH_NO_PIN=1 leaves the placement to the system.
#include <math.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "benchrun.h"
#include "scrctx.h"
#include "vm.h"
#include "zvscomp.h"
#include "zvsdecl.h"
#include "zvssym.h"
#include "zvstring.h"

namespace {

std::string output;

int32_t hPrint(scriptContextDef *ctx, const int32_t *a)
{
  scriptStringDef *s = scriptStringOf(ctx, a[0]);
  output += s ? s->data : "(null)";
  return 0;
}
int32_t hPrintInt(scriptContextDef *, const int32_t *a)
{
  output += std::to_string(a[0]);
  return 0;
}

void declareHost(scriptContextDef *ctx)
{
  scriptDeclareFunction(ctx, hPrint, "extern funcdef void print(string s);", NULL);
  scriptDeclareFunction(ctx, hPrintInt, "extern funcdef void printInt(int i);", NULL);
}

double nowMs()
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string path(const char *name, const char *ext) { return std::string(ZV_BENCH_SCRIPTS) + "/" + name + ext; }

// Calls main as the host does, but through the counting run; the number of
// instructions it executed.
int64_t countedCall(scriptContextDef *ctx, int entry)
{
  vmStateDef *vm = &ctx->vm;
  vm->entrySp = vm->reg[VM_SP];
  vm->entryFp = vm->reg[VM_FP];
  int32_t sp = vm->reg[VM_SP];
  if (sp < vm->stackLimit || sp <= 0)
    return 0;
  vm->data[sp] = 0;
  vm->reg[VM_SP] = sp - 1;
  vm->pc = entry;
  int64_t n = vmRunSteps(vm, INT64_MAX);
  vm->reg[VM_SP] = vm->entrySp;
  vm->reg[VM_FP] = vm->entryFp;
  return n;
}

// The program compiled and main called as the host does; its output.  0
// when it did not compile.
int compileAndRun(const char *name, scriptContextDef **keep)
{
  compileTraceEnable(0);
  scriptContextDef *ctx = scriptContextNew(0);
  if (!scriptCompile(path(name, ".zvs").c_str(), ctx, declareHost)) {
    for (const char *m; (m = scriptNextMessage(ctx));)
      fprintf(stderr, "%s\n", m);
    scriptContextFree(ctx);
    return 0;
  }
  output.clear();
  scriptCall(ctx, scriptFunctionEntry(ctx, "main"));
  *keep = ctx;
  return 1;
}

// Both sides are timed alike: a process of their own, from its start to its
// exit (start-up, compiling the program and running it), with its peak
// memory.  Ours is this program run again with --zvs NAME.
long runOurs(const char *name, char *note, int noteSize)
{
  std::string out;
  if (benchRunTimed({"/proc/self/exe", "--zvs", name}, &out) != 0)
    return -1;
  long count = atol(out.c_str());
  double seconds = benchSample.seconds;
  // The machine instructions main executes, counted in this process after the
  // clock.
  scriptContextDef *ctx = NULL;
  int64_t steps = 0;
  if (compileAndRun(name, &ctx)) {
    steps = countedCall(ctx, scriptFunctionEntry(ctx, "main"));
    scriptContextFree(ctx);
  }
  snprintf(note, noteSize, "%lld VM instructions, %.2f ns each (whole process)", (long long)steps,
           steps ? seconds * 1e9 / (double)steps : 0.0);
  return count;
}

long runLua(const char *name)
{
  std::string out;
  if (benchRunTimed({"lua5.4", path(name, ".lua")}, &out) != 0)
    return -1;
  return atol(out.c_str());
}

// The first seven, then a second group written apart from them (apart/):
// the same kinds of program, so that a speed-up tuned to the first group
// shows whether it holds on code it was not tuned to.
const char *const programs[] = {"intloop",        "fib",           "strings",        "sieve",
                                "sort",           "mandel",        "darray",         "apart/collatz",
                                "apart/tak",      "apart/numtext", "apart/primesum", "apart/heapsort",
                                "apart/julia",    "apart/vecgrow"};

template <int K>
long runCase(int side, long, char *note, int noteSize)
{
  return side == BENCH_OURS ? runOurs(programs[K], note, noteSize) : runLua(programs[K]);
}

double compileMs(const std::string &source)
{
  char tmp[] = "/tmp/zvsbenchXXXXXX";
  int fd = mkstemp(tmp);
  if (fd < 0 || write(fd, source.data(), source.size()) != (ssize_t)source.size())
    return -1;
  close(fd);
  double best = 1e30;
  for (int i = 0; i < 3; i++) {
    scriptContextDef *ctx = scriptContextNew(0);
    double t0 = nowMs();
    int ok = scriptCompile(tmp, ctx, declareHost);
    double ms = nowMs() - t0;
    scriptContextFree(ctx);
    if (!ok)
      best = -1;
    else if (ms < best && best >= 0)
      best = ms;
  }
  unlink(tmp);
  return best;
}

}  // namespace

int main(int argc, char **argv)
{
  const benchCaseDef cases[] = {
      {"integer loop, 50M x s = (s * 31 + i) % 1000003", runCase<0>, 0},
      {"recursive fib(32)", runCase<1>, 0},
      {"string building, 20 x 20,000 appends", runCase<2>, 0},
      {"sieve in data memory, 10,000 x 1,500", runCase<3>, 0},
      {"insertion sort of 1,500 ints x 50", runCase<4>, 0},
      {"400 x 400 Mandelbrot in floats", runCase<5>, 0.001},
      {"sieve below 10^6 in an intDArray, filled by the script", runCase<6>, 0},
      {"apart: Collatz chains below 100,000", runCase<7>, 0},
      {"apart: tak(22, 16, 8) and 89,401 recursive gcds", runCase<8>, 0},
      {"apart: 12 x 15,000 numbers into a string, read back", runCase<9>, 0},
      {"apart: sieve in a local bool array, 6,000 x 1,200", runCase<10>, 0},
      {"apart: heap sort of 1,600 ints x 40", runCase<11>, 0},
      {"apart: 320 x 240 Julia set in floats", runCase<12>, 0.001},
      {"apart: 8 x 250,000 appends to a doubling intDArray", runCase<13>, 0},
  };
  const int nCases = (int)(sizeof cases / sizeof cases[0]);
  if (argc == 3 && !strcmp(argv[1], "--zvs")) {
    scriptContextDef *ctx = NULL;
    if (!compileAndRun(argv[2], &ctx))
      return 1;
    fputs(output.c_str(), stdout);
    scriptContextFree(ctx);
    return 0;
  }
  benchPinRunner(argc, argv, "");
  if (!(argc > 1 && !strcmp(argv[1], "--sample"))) {
    if (!getenv("BENCH_SAMPLES"))
      setenv("BENCH_SAMPLES", "9", 1);
    compileTraceEnable(0);
    std::string empty = "\n";
    std::string big = "funcdef int main(void)\n{\n  vardef int a, b, c;\n  a = 1; b = 2; c = 0;\n";
    for (int i = 0; i < 3000; i++)
      big += "  c = (c + (a * " + std::to_string(i % 17) + ")) - b;\n";
    big += "  return c;\n}\n";
    std::string literal =
        "funcdef int main(void) { vardef string s; s = \"" + std::string(4 << 20, 'x') + "\"; return 0; }\n";
    printf("compile: empty script behind every declaration %.2f ms; a 3,000-statement function %.2f ms; "
           "a 4 MB string literal %.2f ms\n\n",
           compileMs(empty), compileMs(big), compileMs(literal));
    fflush(stdout);
  }
  return benchMain(argc, argv, "zvScript against Lua 5.4 on twin programs", "Lua 5.4", cases, nCases);
}
