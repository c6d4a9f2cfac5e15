// The equation surface's sampling against muParser.  Ours: equaSurfaceRaster,
// the sampler the Mathematical surface command uses, on a 1000 x 1000 grid
// (x and y from -62.5 by 0.125): the text evaluated at every point, each
// value truncated into a raster of heights.  Peer: muParser with x and y
// bound to doubles stepped the same way, its bytecode built once, each value
// truncated into an array of the same size.  The expressions mean the same
// in both languages (no trigonometry: ours takes degrees).  Both count the
// sum of the heights, which must agree.  Each sample in its own process
// (benchrun.h); the last line is the time ratio ours / peer.
#include <stdint.h>
#include <stdio.h>

#include <muParser.h>
#include <vector>

#include "benchrun.h"
#include "equa.h"
#include "zvmem.h"

namespace {

const int kSide = 1000;
const float kMin = -62.5f, kMax = 62.5f, kStep = 0.125f;

const char *const expressions[] = {
    "x * x + y * y - x * y / 3",
    "sqrt(x * x + y * y) * 10 - (x - y) / 7 + abs(x) * 2",
};

void perSecond(char *note, int noteSize)
{
  snprintf(note, noteSize, "%.1f M evaluations/s", (double)kSide * kSide / benchSample.seconds / 1e6);
}

long ours(const char *text, char *note, int noteSize)
{
  equaSurfaceDef *s = equaSurfaceNew(text, kMin, kMax, kStep, kMin, kMax, kStep);
  int error = 0;
  benchStart();
  rasterDef *r = equaSurfaceRaster(s, &error);
  benchStop();
  long sum = -1;
  if (r && r->width == kSide && r->height == kSide) {
    sum = 0;
    for (int i = 0; i < kSide * kSide; i++)
      sum += (int32_t)r->pixels[i];
  }
  rasterFree(r);
  equaSurfaceFree(s);
  perSecond(note, noteSize);
  return sum;
}

long peer(const char *text, char *note, int noteSize)
{
  double x = 0, y = 0;
  mu::Parser p;
  p.DefineVar("x", &x);
  p.DefineVar("y", &y);
  p.SetExpr(text);
  benchStart();
  std::vector<int32_t> heights((size_t)kSide * kSide);
  y = kMin;
  for (int j = 0; j < kSide; j++) {
    x = kMin;
    for (int i = 0; i < kSide; i++) {
      heights[(size_t)j * kSide + i] = equaSurfaceHeight(p.Eval());
      x += kStep;
    }
    y += kStep;
  }
  benchStop();
  long sum = 0;
  for (int32_t h : heights)
    sum += h;
  perSecond(note, noteSize);
  return sum;
}

long run(int k, int side, char *note, int noteSize)
{
  return side == BENCH_PEER ? peer(expressions[k], note, noteSize) : ours(expressions[k], note, noteSize);
}
long runArith(int side, long, char *note, int noteSize) { return run(0, side, note, noteSize); }
long runFunctions(int side, long, char *note, int noteSize) { return run(1, side, note, noteSize); }

const benchCaseDef cases[] = {
    {"1000 x 1000 samples of x * x + y * y - x * y / 3", runArith, 0},
    {"1000 x 1000 samples of sqrt(x * x + y * y) * 10 - (x - y) / 7 + abs(x) * 2", runFunctions, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "expr: the equation surface's evaluator against muParser on the same expressions",
                   "muParser", cases, 2);
}
