// Shared by the raster filter, resampling and drawing modules only.
#pragma once

#include "raster.h"

// 1 when the raster can be read: a record with pixels and both sides >= 1.
static inline int rasterUsable(const rasterDef *r)
{
  return r && r->pixels && r->width > 0 && r->height > 0;
}
