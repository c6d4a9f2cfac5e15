// Placing a background image.
#include "rasterpos.h"

#include "raster.h"
#include "rdraw.h"
#include "rscale.h"
#include "viewrec.h"
#include "zvmem.h"

// trunc(scale x size), at least one pixel: a tiny scale still places an image.
static int placedSize(float scale, int size)
{
  // The cast drops the fraction: 0.5 x 101 gives 50, while 0.001 x 200 gives 0 and is raised to 1.
  int n = (int)(scale * (float)size);
  return n > 0 ? n : 1;
}

rasterDef *rasterPosApply(const rasterPosDef *pos, uint32_t background)
{
  if (!pos || !pos->source)
    return NULL;
  const rasterDef *src = pos->source;
  // The exact comparison works for the 1.0f that rasterPosNew sets, and skips resampling. Even an
  // unchanged image is duplicated, so the caller owns the result.
  if (pos->scaleX == 1.0f && pos->scaleY == 1.0f)
    return pos->angle == 0 ? rasterDup(src) : rasterRotate(src, pos->angle, background);
  rasterDef *scaled = rasterScale(src, placedSize(pos->scaleX, src->width), placedSize(pos->scaleY, src->height));
  if (!scaled || pos->angle == 0)
    return scaled;
  rasterDef *turned = rasterRotate(scaled, pos->angle, background);
  // The intermediate image is freed whether or not the rotation succeeded.
  rasterFree(scaled);
  return turned;
}

rasterPosDef *rasterPosNew(const rasterDef *raster)
{
  rasterPosDef *pos = (rasterPosDef *)memCalloc(1, sizeof *pos);
  if (!pos)
    return NULL;
  pos->source = raster ? rasterDup(raster) : NULL;
  if (raster && !pos->source) {
    memFree(pos);
    return NULL;
  }
  // memCalloc leaves the scales at 0, which placedSize would turn into a one-pixel image.
  pos->scaleX = pos->scaleY = 1.0f;
  return pos;
}

void rasterPosFree(rasterPosDef *pos)
{
  if (!pos)
    return;
  rasterFree(pos->source);
  memFree(pos);
}

void viewBackgroundApply(viewDef *v, uint32_t background)
{
  // This local record only borrows v->backgroundImage, so it must not go to rasterPosFree.
  rasterPosDef pos = {v->backgroundImage, v->backgroundDx, v->backgroundDy,
                      v->backgroundSx,    v->backgroundSy, v->backgroundAngle};
  rasterFree(v->background);
  v->background = rasterPosApply(&pos, background);
}
