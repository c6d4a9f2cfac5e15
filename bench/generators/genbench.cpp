// Generators against the limit.  Ours: obj3dNewGrid and obj3dNewSphere, each
// a whole mesh with face records, planes, bounding sphere and edge list,
// then freed.  Peer: a plain loop writing the same vertex coordinates and
// face corner indices into flat arrays (what any generator must at least
// write), then freed.  Both count vertices + faces, which must agree.  Run by
// benchrun.h: each sample in its own process; the last line is the time
// ratio ours / peer.
#include <math.h>
#include <stdio.h>

#include <vector>

#include "benchrun.h"
#include "objgen.h"
#include "tables.h"

namespace {

const int kGrid = 1001;    // points per side: 1000 x 1000 cells
const int kSides = 1000;   // sphere sides and rings

obj3dDef *grid() { return obj3dNewGrid(100.0f, 100.0f, kGrid, kGrid, 0); }
obj3dDef *sphere() { return obj3dNewSphere(1.0f, kSides, kSides); }

// Builds and frees one generated mesh; vertices + faces.  The note gives
// what the finished mesh keeps resident and the work's peak against it (the
// transient peak: 1 when nothing but the mesh was ever held).
long ours(obj3dDef *(*make)(), char *note, int noteSize)
{
  trigInit();
  benchStart();
  obj3dDef *m = make();
  long keptKb = benchStatusKb("VmRSS") - benchSample.baseKb, peakKb = benchStatusKb("VmHWM") - benchSample.baseKb;
  if (keptKb > 0)
    snprintf(note, noteSize, "mesh %ld MB; transient peak %.2fx the mesh", keptKb >> 10, (double)peakKb / keptKb);
  long n = m ? (long)m->nbVertices + m->nbFaces : -1;
  obj3dFree(m);
  benchStop();
  return n;
}

long peerGrid()
{
  benchStart();
  std::vector<float> xyz((size_t)kGrid * kGrid * 3);
  std::vector<int> corners((size_t)(kGrid - 1) * (kGrid - 1) * 4);
  float *p = xyz.data();
  for (int j = 0; j < kGrid; j++)
    for (int k = 0; k < kGrid; k++) {
      *p++ = j * 100.0f / (kGrid - 1) - 50.0f;
      *p++ = k * 100.0f / (kGrid - 1) - 50.0f;
      *p++ = 0.0f;
    }
  int *c = corners.data();
  for (int j = 0; j < kGrid - 1; j++)
    for (int k = 0; k < kGrid - 1; k++) {
      *c++ = j * kGrid + k;
      *c++ = (j + 1) * kGrid + k;
      *c++ = (j + 1) * kGrid + k + 1;
      *c++ = j * kGrid + k + 1;
    }
  long n = (long)(xyz.size() / 3) + (long)(corners.size() / 4);
  benchStop();
  return n;
}

long peerSphere()
{
  trigInit();
  benchStart();
  const int s = kSides, g = kSides;
  std::vector<float> xyz(((size_t)s * (g - 1) + 2) * 3);
  std::vector<int> corners;
  corners.reserve((size_t)s * g * 4);
  float *p = xyz.data();
  *p++ = 0, *p++ = 0, *p++ = 1;
  for (int i = 1; i < g; i++) {
    int e = i * 180 / g;
    for (int l = 0; l < s; l++) {
      int a = l * 360 / s;
      *p++ = sinDeg(e) * cosDeg(a);
      *p++ = sinDeg(e) * sinDeg(a);
      *p++ = cosDeg(e);
    }
  }
  *p++ = 0, *p++ = 0, *p++ = -1;
  int south = s * (g - 1) + 1;
  auto R = [&](int i, int l) { return 1 + (i - 1) * s + (l % s); };
  for (int k = 0; k < s; k++)
    corners.insert(corners.end(), {0, 1 + k, 1 + (k + 1) % s});
  for (int i = 1; i <= g - 2; i++)
    for (int l = 0; l < s; l++)
      corners.insert(corners.end(), {R(i, l + 1), R(i, l), R(i + 1, l), R(i + 1, l + 1)});
  for (int k = 0; k < s; k++)
    corners.insert(corners.end(), {south, R(g - 1, k + 1), R(g - 1, k)});
  long n = (long)(xyz.size() / 3) + (long)s * g;
  benchStop();
  return n + (corners.empty() ? 1 : 0);
}

long runGrid(int side, long, char *note, int noteSize)
{
  return side == BENCH_PEER ? peerGrid() : ours(grid, note, noteSize);
}
long runSphere(int side, long, char *note, int noteSize)
{
  return side == BENCH_PEER ? peerSphere() : ours(sphere, note, noteSize);
}

const benchCaseDef cases[] = {
    {"grid of 1000 x 1000 cells", runGrid, 0},
    {"sphere of 1000 sides x 1000 rings", runSphere, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "generators: primitive meshes against a plain loop writing the same arrays",
                   "plain loop", cases, 2);
}
