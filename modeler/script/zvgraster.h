// The raster builtins: zvgRaster, the platform's RGB rasters seen by scripts.
// A raster is host memory the script owns (not in its heap): it lives until
// zvgRasterFree, releasing the context does not free it.
#pragma once

#include <stdint.h>

#include "scrctx.h"

struct rasterDef;

// Declares the zvgRaster type with its printer, its builtins and the list and
// dynamic-array families of zvgRaster, inside their documentation section.
void rastersDeclare(scriptContextDef *ctx);

// The raster a word names (a live zvgRaster handle), NULL for 0; a forged,
// stale or wrong-kind word reports a run-time error and gives NULL.
rasterDef *zvgRasterOf(scriptContextDef *ctx, int32_t word);
// The word of a raster the script is to own (0 for NULL or a full table, in
// which case the raster is freed: the script could never free it).
int32_t zvgRasterWord(scriptContextDef *ctx, rasterDef *r);
