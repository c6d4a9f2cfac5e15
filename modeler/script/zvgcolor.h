// The colour, raw drawing and image builtins: rgbColor (0x00RRGGBB, -1 the
// transparent colour), drawing into the platform's current window, and
// zvgImage, the platform's off-screen images.
#pragma once

#include <stdint.h>

#include "scrctx.h"

// Declares the colour section, the raster library (rastersDeclare), the
// drawing section and the image section, each with its documentation.
void colorDrawDeclare(scriptContextDef *ctx);

// The component arithmetic behind the builtins (host code uses it too).
// Setters of a channel (shift 16 red, 8 green, 0 blue) limit v to 0..255 and
// clear bits 24-31; on the transparent colour they give black.
int32_t rgbColorSetChannel(int32_t rgb, int shift, int32_t v);
int32_t rgbColorSetChannelFloat(int32_t rgb, int shift, float v);
// Per channel c1 * percent + c2 * (1 - percent), truncated, limited to 0..255.
int32_t rgbColorBlend(int32_t rgb1, int32_t rgb2, float percent);
