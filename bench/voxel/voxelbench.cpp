// The voxel view against the limit.  Ours renders frames of a rolling
// 256 x 256 landscape from the view's start position (voxelRender, integer
// ray steps); the peer writes every pixel of the same 319 columns once, the
// least any frame must do.  Both count the columns they filled, which must
// agree; the time per frame is the case's time divided by its frame count
// (the key press that redraws must stay far below 16 ms).  Run by
// benchrun.h: each sample in its own process; the last line is the time
// ratio ours / peer.
#include <math.h>
#include <string.h>

#include "benchrun.h"
#include "canvas.h"
#include "heightfield.h"
#include "raster.h"
#include "voxel.h"

namespace {

const int kSide = 256, kFrames = 100;

long frames(int side, long, char *note, int noteSize)
{
  heightFieldDef *f = heightFieldNew(kSide, kSide);
  if (!f)
    return -1;
  f->colorScale = 1;
  f->colorRaster = rasterNew(kSide, kSide, 0);
  for (int y = 0; y < kSide; y++)
    for (int x = 0; x < kSide; x++) {
      float h = 60.0f + 40.0f * sinf(x * 0.07f) * cosf(y * 0.05f);
      f->heights[y * kSide + x] = h;
      f->colorRaster->pixels[y * kSide + x] = h > 70.0f ? 0x996633u : 0x339933u;
    }
  voxelDef *v = voxelNew(f);
  if (!v) {
    heightFieldFree(f);
    return -1;
  }
  long columns = 0;
  benchStart();
  for (int n = 0; n < kFrames; n++) {
    memset(v->screen->pixels, 0, (size_t)v->screen->size);
    if (side == BENCH_OURS) {
      voxelRender(v->x, v->y, v->altitude, v->horizon, v->angle + n * 26, v->screen, v->heights, v->colours);
    } else {
      for (int row = 0; row < VOXEL_HEIGHT; row++) {
        uint8_t *p = v->screen->rows[row];
        for (int c = 0; c < VOXEL_WIDTH - 1; c++)
          p[c] = (uint8_t)(c + n);
      }
    }
    columns += VOXEL_WIDTH - 1;
  }
  benchStop();
  snprintf(note, (size_t)noteSize, "%d frames", kFrames);
  voxelFree(v);
  heightFieldFree(f);
  return columns;
}

const benchCaseDef cases[] = {
    {"100 frames of a 256 x 256 map", frames, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "voxel: frames against writing every pixel once", "pixel writes", cases, 1);
}
