// The shipped marble material script's formula in C++, as the script
// computes it (the script's parameters at their defaults): a generate
// function for the tests and bench/texgen.
#pragma once

#include <math.h>
#include <stdint.h>

#include "noise.h"
#include "texgen.h"
#include "zvgcolor.h"

inline void marbleFormula(const vec3dDef *pos, const vec3dDef *normal, valueStructDef *, int *color, char *hasGloss,
                          uint8_t *gloss, char *hasBump, uint8_t *bump, char *hasAlpha, uint8_t *alpha)
{
  float u = fabs((double)normal->x) > 0.7 ? pos->z : pos->x;
  float spacing = 2.0f;
  float t = perlinTurbulence(pos, 0.5f);
  float v = (float)fabs((double)(float)sin((double)((u / spacing + t * 3.0f) * 3.14159f)));
  *color = rgbColorBlend(0xEEEAE0, 0x3C4450, v);
  float g = 0.3f + 0.6f * v;
  *hasGloss = 1;
  *gloss = g > 1.0f ? 255 : g < 0.0f ? 0 : (uint8_t)(g * 255.0f);
  *hasBump = 0;
  *bump = 128;
  *hasAlpha = 0;
  *alpha = 0;
}
