// The cost of a model script's vector builtin call: a script calls
// vector3dDot (two records in, a float out) or vector3dAdd (three records)
// one million times in a loop; the peer makes the same vector calls from
// C++ on the same point records, through a call the compiler cannot fold.
// Both count the calls from the results.  A case is one million calls, so
// its time in ms reads as ns per call; each sample's note gives its own.
#include <stdio.h>
#include <stdlib.h>

#include "benchrun.h"
#include "modscript.h"
#include "scrctx.h"
#include "vec3d.h"
#include "zvscomp.h"
#include "zvssym.h"

namespace {

const int kCalls = 1000000;

__attribute__((noinline)) float dotCall(const vec3dDef *a, const vec3dDef *b) { return vec3dDot(a, b); }
__attribute__((noinline)) void addCall(vec3dDef *r, const vec3dDef *a, const vec3dDef *b)
{
  vec3dDef out;
  vec3dAdd(&out, a, b);
  vec3dCopy(r, &out);
}

void noteNs(char *note, int size)
{
  snprintf(note, (size_t)size, "(first sample %.1f ns per call)", benchSample.seconds * 1e9 / kCalls);
}

// Ours: the script's function run once over kCalls calls.
long runScript(const char *entry, char *note, int noteSize)
{
  compileTraceEnable(0);
  scriptContextDef *ctx = scriptContextNew(0);
  if (!ctx || !scriptCompile(ZV_BENCH_ZVMCALL, ctx, modelScriptDeclare)) {
    snprintf(note, (size_t)noteSize, "the script does not compile");
    return -1;
  }
  int code = scriptFunctionEntry(ctx, entry);
  scriptPushInt(ctx, kCalls);
  benchStart();
  scriptCall(ctx, code);
  benchStop();
  scriptDropArgs(ctx, 1);
  long count = scriptResultInt(ctx);
  scriptContextFree(ctx);
  noteNs(note, noteSize);
  return count;
}

long dots(int side, long, char *note, int noteSize)
{
  if (side == BENCH_OURS)
    return runScript("dots", note, noteSize);
  point3dDef *u = new point3dDef{}, *v = new point3dDef{};
  u->x = 1, u->y = 2, u->z = 3;
  v->x = 4, v->y = 5, v->z = 6;
  float (*volatile call)(const vec3dDef *, const vec3dDef *) = dotCall;
  benchStart();
  float s = 0;
  for (int i = 0; i < kCalls; i++)
    s = s + call(u, v);
  benchStop();
  delete u;
  delete v;
  noteNs(note, noteSize);
  return lroundf(s / 32.0f);
}

long adds(int side, long, char *note, int noteSize)
{
  if (side == BENCH_OURS)
    return runScript("adds", note, noteSize);
  point3dDef *r = new point3dDef{}, *u = new point3dDef{};
  u->x = 1;
  void (*volatile call)(vec3dDef *, const vec3dDef *, const vec3dDef *) = addCall;
  benchStart();
  for (int i = 0; i < kCalls; i++)
    call(r, r, u);
  benchStop();
  long count = lroundf(r->x);
  delete r;
  delete u;
  noteNs(note, noteSize);
  return count;
}

const benchCaseDef cases[] = {
    {"vector3dDot, 1e6 calls", dots, 0},
    {"vector3dAdd, 1e6 calls", adds, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "Vector builtin calls: a model script against the same calls from C++ (1e6 calls a case: 1 ms is 1 ns per call)", "C++",
                   cases, (int)(sizeof cases / sizeof cases[0]));
}
