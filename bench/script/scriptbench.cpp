// zvScript against Lua 5.4 (Debian's lua5.4): seven programs, each written
// once in zvScript (NAME.zvs) and once in Lua (NAME.lua), line for line the
// same work.  Ours is compiled once and its main called in process; Lua runs
// as a child process (its start-up, a millisecond or two, is in its time).
// Each time is the best of 3; the outputs must be equal (the Mandelbrot
// count may differ by a few points: ours computes in single precision, Lua
// in double).  Prints each time, each ratio ours / Lua and, last, the
// geometric mean of the ratios.  Then the compile times of an empty script
// behind every declaration and of a generated 3,000-statement function.
#include <math.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "scrctx.h"
#include "vm.h"
#include "zvscomp.h"
#include "zvsdecl.h"
#include "zvssym.h"
#include "zvstring.h"

extern char **environ;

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

// Best of 3 runs of main; out receives the output of the last.
double runOurs(const char *name, std::string *out)
{
  scriptContextDef *ctx = scriptContextNew(0);
  if (!scriptCompile(path(name, ".zvs").c_str(), ctx, declareHost)) {
    for (const char *m; (m = scriptNextMessage(ctx));)
      fprintf(stderr, "%s\n", m);
    scriptContextFree(ctx);
    return -1;
  }
  int entry = scriptFunctionEntry(ctx, "main");
  double best = 1e30;
  for (int i = 0; i < 3; i++) {
    output.clear();
    double t0 = nowMs();
    scriptCall(ctx, entry);
    double ms = nowMs() - t0;
    if (ms < best)
      best = ms;
  }
  *out = output;
  scriptContextFree(ctx);
  return best;
}

double runLua(const char *name, std::string *out)
{
  double best = 1e30;
  for (int i = 0; i < 3; i++) {
    int fds[2];
    if (pipe(fds) != 0)
      return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::string file = path(name, ".lua");
    char prog[] = "lua5.4";
    char *argv[] = {prog, &file[0], NULL};
    pid_t pid;
    double t0 = nowMs();
    int rc = posix_spawnp(&pid, "lua5.4", &fa, NULL, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      return -1;
    }
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
      text.append(buf, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    double ms = nowMs() - t0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return -1;
    if (ms < best)
      best = ms;
    *out = text;
  }
  return best;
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

int main()
{
  compileTraceEnable(0);
  struct caseDef {
    const char *name;
    const char *title;
    double tolerance;  // allowed relative difference of the printed counts
  } cases[] = {
      {"intloop", "integer loop, 50M x s = (s * 31 + i) % 1000003", 0},
      {"fib", "recursive fib(32)", 0},
      {"strings", "string building, 20 x 20,000 appends", 0},
      {"sieve", "sieve in data memory, 10,000 x 1,500", 0},
      {"sort", "insertion sort of 1,500 ints x 50", 0},
      {"mandel", "400 x 400 Mandelbrot in floats", 0.001},
      {"darray", "sieve below 10^6 through intDArray builtins", 0},
  };
  double logSum = 0;
  int n = 0, bad = 0;
  for (const caseDef &c : cases) {
    std::string ours, lua;
    double a = runOurs(c.name, &ours);
    double b = runLua(c.name, &lua);
    if (a < 0) {
      printf("%-50s  zvScript failed to compile\n", c.title);
      bad = 1;
      continue;
    }
    if (b < 0) {
      printf("%-50s  zvScript %9.1f ms  (lua5.4 not available)\n", c.title, a);
      continue;
    }
    double x = atof(ours.c_str()), y = atof(lua.c_str());
    int same = ours == lua || (c.tolerance > 0 && fabs(x - y) <= c.tolerance * fabs(y));
    if (!same) {
      printf("%-50s  outputs differ: zvScript %s, Lua %s\n", c.title, ours.c_str(), lua.c_str());
      bad = 1;
    }
    printf("%-50s  zvScript %9.1f ms  Lua %9.1f ms  ratio %6.2f\n", c.title, a, b, a / b);
    logSum += log(a / b);
    n++;
  }
  std::string empty = "\n";
  std::string big = "funcdef int main(void)\n{\n  vardef int a, b, c;\n  a = 1; b = 2; c = 0;\n";
  for (int i = 0; i < 3000; i++)
    big += "  c = (c + (a * " + std::to_string(i % 17) + ")) - b;\n";
  big += "  return c;\n}\n";
  printf("compile: empty script behind every declaration %.2f ms; a 3,000-statement function %.2f ms\n",
         compileMs(empty), compileMs(big));
  if (n)
    printf("geometric mean of the ratios zvScript / Lua: %.2f\n", exp(logSum / n));
  return bad;
}
