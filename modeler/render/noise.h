// Procedural noise for material scripts: lattice gradient noise over a
// 256-entry permutation with random unit gradients, its turbulence sum over
// octaves, a cellular noise on a periodic jittered 32 x 32 x 32 grid, and
// three functions that disturb an 0x00RRGGBB colour with turbulence.
//
// Both table sets are built on first use and kept for the process.  They draw
// from the shared random generator (tables.h) started at the noise seed (the
// clock's seconds unless perlinSetSeed chose one), and give the generator its
// state back afterwards, so its other users stay repeatable.  The cellular
// grid continues the noise's own stream where the gradient tables left it.
//
// Non-finite coordinates or frequencies give 0 (and a colour unchanged);
// huge ones are reduced by exact remainders, never by loops.
#pragma once

#include "vec3d.h"

// Builds the gradient-noise tables (perlinNoise calls it when they are not
// built).
void perlinInit();
// Gradient noise at p, roughly in -1..1, 0 at integer points; period 256 on
// each axis.
float perlinNoise(const vec3dDef *p);
// f below 1: |noise(p f)|; else the sum of |noise(p f) / f| while f >= 1,
// halving f each time.
float perlinTurbulence(const vec3dDef *p, float frequency);
// |noise(p f)|.
float perlinFrequencyNoise(const vec3dDef *p, float frequency);
// Nearest feature distance over the second nearest (0..1) of the cellular
// grid at p f; period 30 / f on each axis.
float dotArrayDistance(const vec3dDef *p, float frequency);
// Divides the three floats by their length; a zero vector stays zero.
void gradientNormalize(float v[3]);
// Each channel less the turbulence (at p rotated per channel) times
// amplitude, clamped to 0..255.
int perlinPerturbColor(int rgb, float amplitude, const vec3dDef *p, float frequency);
// Each channel plus, or less, |trunc(turbulence x amplitude)|, within 0..255.
int perlinLighterColor(int rgb, float amplitude, const vec3dDef *p, float frequency);
int perlinDarkerColor(int rgb, float amplitude, const vec3dDef *p, float frequency);

// The seed of tables not built yet (tests, benchmarks); the clock's seconds
// when never set.
void perlinSetSeed(int seed);
// The tables (built when needed): 514 permutation entries and 514 gradients.
const int *perlinPermutation();
const float (*perlinGradients())[3];
// Tests: the tables forgotten (rebuilt on next use), the seed unset.
void noiseReset();
