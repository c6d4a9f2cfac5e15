// Noise calls against libnoise, a million at the same points on both sides:
// one gradient noise (libnoise's GradientCoherentNoise3D, standard quality),
// turbulence at frequency 64 (libnoise's Perlin module with the same seven
// octaves) and the cellular noise (libnoise's Voronoi module with distance).
// The algorithms differ in detail, so the counts are the calls made.  A
// reference case runs our noise against the classic reference lattice noise
// transcribed on our own tables; the cellular row is a reference case too
// (libnoise searches 125 cells and gives another value, ours 27), left out
// of the mean.  A case is one million calls: 1 ms is 1 ns
// per call.
#include <math.h>
#include <stdio.h>

#include "benchrun.h"
#include "noise.h"
#include "refnoise.h"
#include <libnoise/module/perlin.h>
#include <libnoise/module/voronoi.h>
#include <libnoise/noisegen.h>

namespace {

const int kCalls = 1000000;

// The same points for both sides: a walk through a 100-unit box.
vec3dDef pointAt(int i)
{
  return vec3dDef{(float)(i % 1000) * 0.1013f, (float)((i / 1000) % 1000) * 0.0977f, (float)(i % 97) * 1.031f};
}

void noteNs(char *note, int size)
{
  snprintf(note, (size_t)size, "(first sample %.1f ns per call)", benchSample.seconds * 1e9 / kCalls);
}

volatile double sink;

// Runs fn over the points, timed; the count is the calls made.
template <typename Fn> long timeCalls(Fn fn, char *note, int noteSize)
{
  perlinSetSeed(1);
  vec3dDef warm = {0.5f, 0.5f, 0.5f};
  perlinNoise(&warm);
  dotArrayDistance(&warm, 1.0f);
  double s = 0;
  benchStart();
  for (int i = 0; i < kCalls; i++)
    s += fn(pointAt(i));
  benchStop();
  sink = s;
  noteNs(note, noteSize);
  return kCalls;
}

long noiseCase(int side, long, char *note, int noteSize)
{
  if (side == BENCH_OURS)
    return timeCalls([](vec3dDef p) { return perlinNoise(&p); }, note, noteSize);
  return timeCalls([](vec3dDef p) { return noise::GradientCoherentNoise3D(p.x, p.y, p.z); }, note, noteSize);
}

long turbulenceCase(int side, long, char *note, int noteSize)
{
  if (side == BENCH_OURS)
    return timeCalls([](vec3dDef p) { return perlinTurbulence(&p, 64.0f); }, note, noteSize);
  static noise::module::Perlin perlin;
  perlin.SetFrequency(64.0);
  perlin.SetLacunarity(0.5);
  perlin.SetPersistence(0.5);
  perlin.SetOctaveCount(7);
  return timeCalls([](vec3dDef p) { return perlin.GetValue(p.x, p.y, p.z); }, note, noteSize);
}

long cellCase(int side, long, char *note, int noteSize)
{
  if (side == BENCH_OURS)
    return timeCalls([](vec3dDef p) { return dotArrayDistance(&p, 1.0f); }, note, noteSize);
  static noise::module::Voronoi voronoi;
  voronoi.SetFrequency(1.0);
  voronoi.EnableDistance(true);
  return timeCalls([](vec3dDef p) { return voronoi.GetValue(p.x, p.y, p.z); }, note, noteSize);
}

long referenceCase(int side, long, char *note, int noteSize)
{
  if (side == BENCH_OURS)
    return timeCalls([](vec3dDef p) { return perlinNoise(&p); }, note, noteSize);
  return timeCalls(
      [](vec3dDef p) {
        float v[3] = {p.x, p.y, p.z};
        return referenceNoise3(v);
      },
      note, noteSize);
}

const benchCaseDef cases[] = {
    {"perlinNoise against GradientCoherentNoise3D, 1e6 calls", noiseCase, 0},
    {"perlinTurbulence at f = 64 against Perlin (7 octaves), 1e6 calls", turbulenceCase, 0},
    // libnoise's Voronoi searches 125 cells and returns another value where
    // ours searches 27: not the same work, so it is shown and left out of
    // the mean.
    {"dotArrayDistance against Voronoi, 1e6 calls (reference: 27 cells against 125)", cellCase, 0, true},
    {"perlinNoise against the reference noise3 on the same tables, 1e6 calls (reference)", referenceCase, 0, true},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "Procedural noise against libnoise (1e6 calls a case: 1 ms is 1 ns per call)",
                   "libnoise", cases, (int)(sizeof cases / sizeof cases[0]));
}
