// Height fields against the limit, on a 513 x 513 field.  Noise: ours is
// heightFieldNoise (random knots joined by Catmull-Rom spans along the knot
// rows, then down every column); the peer is one pass writing every cell a
// value from its coordinates, the least any fill must do.  Erosion: ours is
// heightFieldErode on a noise field (each cell's steepest way down, then
// every cell's water walked down its path); the peer is one pass finding
// every cell's lowest neighbour, the first half of our work, on the same
// field.  Both sides count the cells they wrote, which must agree.  Run by
// benchrun.h: each sample in its own process; the last line is the time
// ratio ours / peer.
#include <stdint.h>

#include <vector>

#include "benchrun.h"
#include "heightfield.h"

namespace {

const int kSide = 513;

long noise(int side, long, char *, int)
{
  heightFieldDef *f = heightFieldNew(kSide, kSide);
  if (!f)
    return -1;
  benchStart();
  if (side == BENCH_OURS) {
    heightFieldNoise(f, -100.0f, 100.0f, 16, 12345);
  } else {
    float *h = f->heights;
    for (int y = 0; y < kSide; y++)
      for (int x = 0; x < kSide; x++)
        *h++ = (float)((x * 31 + y * 17) & 255) - 100.0f;
  }
  benchStop();
  long n = (long)f->width * f->height;
  heightFieldFree(f);
  return n;
}

long erosion(int side, long, char *, int)
{
  heightFieldDef *f = heightFieldNew(kSide, kSide);
  if (!f)
    return -1;
  heightFieldNoise(f, 1.0f, 200.0f, 16, 777);
  benchStart();
  if (side == BENCH_OURS) {
    heightFieldErode(f, 0.5f);
  } else {
    std::vector<float> lowest((size_t)kSide * kSide);
    const float *h = f->heights;
    for (int y = 0; y < kSide; y++)
      for (int x = 0; x < kSide; x++) {
        float best = h[(int64_t)y * kSide + x];
        for (int dy = -1; dy <= 1; dy++)
          for (int dx = -1; dx <= 1; dx++) {
            int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < kSide && ny < kSide && h[(int64_t)ny * kSide + nx] < best)
              best = h[(int64_t)ny * kSide + nx];
          }
        lowest[(size_t)y * kSide + x] = best;
      }
    for (size_t c = 0; c < lowest.size(); c++)
      f->heights[c] = lowest[c];
  }
  benchStop();
  long n = (long)f->width * f->height;
  heightFieldFree(f);
  return n;
}

const benchCaseDef cases[] = {
    {"noise of 513 x 513 cells", noise, 0},
    {"erosion of 513 x 513 cells", erosion, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "heightfield: noise and erosion against one pass over the cells",
                   "one pass", cases, 2);
}
