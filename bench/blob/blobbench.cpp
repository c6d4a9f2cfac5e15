// The blob polygonisers against VTK's marching cubes.  The input: 100
// spheres of fixed random centres, radii and strengths, sampled on a grid of
// 100 samples along the box's longest axis.  Ours: blobPolygonize (field
// sampling, tracing, bisection, normals, the mesh) with the hashed vertex
// lookup and, on a 40-sample grid (the linear search is quadratic in the
// vertices), with the linear one (a reference case: a mode for tests, left
// out of the mean).  Peer: the same field sampled into a vtkImageData, then
// vtkMarchingCubes with normals.  Ours samples inside its polygoniser,
// component by component over each component's box; the peer's grid is
// sampled the same way inside its clock (each sphere added to the samples its
// box holds, in the blob's order: blobField's sums bit for bit), so both
// times hold the same sampling and the ratio compares the polygonisers; the
// peer's note gives the part spent sampling.  Sampling with blobField per
// point instead (every sphere's box tested at every sample) was most of the
// peer's time.  The counts are the faces made (ours one triangle fan per
// cube, VTK its own triangles), printed side by side.  Also: the field's
// cost per evaluation over the same grid against a plain sum over every
// sphere (reference), and the editor's preview of the blob (at most 25
// samples per axis), which runs after every drag step and must stay near
// 30 ms.
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkMarchingCubes.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>

#include "benchrun.h"
#include "blob.h"
#include "tables.h"

namespace {

// The linear search walks every vertex made so far for each new one: on the
// full grid (about 58k vertices) a sample takes minutes, so its case runs on
// a grid of kLinearSamples along the longest axis.
const int kSpheres = 100, kSamples = 100, kLinearSamples = 40;

blobDef *makeBlob()
{
  trigInit();
  blobDef *b = blobNew(0.6f);
  unsigned seed = 20261215;
  auto rnd = [&](float lo, float hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * (float)((seed >> 8) & 0xFFFF) / 65535.0f;
  };
  for (int i = 0; i < kSpheres; i++) {
    point3dDef c = {};
    c.x = rnd(-60, 60);
    c.y = rnd(-60, 60);
    c.z = rnd(-60, 60);
    blobAddComponent(b, blobSphereNew(&c, rnd(6, 18), rnd(0.8f, 2.0f)));
  }
  return b;
}

// The step giving samples samples along the longest axis of the box.
float gridStep(blobDef *b, float min[3], float max[3], int samples = kSamples)
{
  blobBounds(b, min, max);
  float longest = 0;
  for (int i = 0; i < 3; i++)
    longest = fmaxf(longest, max[i] - min[i]);
  return longest / (float)(samples - 1) * 1.0001f;
}

long oursPolygonize(int linear, int samples)
{
  blobDef *b = makeBlob();
  float min[3], max[3];
  float step = gridStep(b, min, max, samples);
  blobPolygonizeLinearLookup(linear);
  benchStart();
  obj3dDef *m = blobPolygonize(b, step);
  benchStop();
  long n = m ? m->nbFaces : -1;
  obj3dFree(m);
  blobFree(b);
  return n;
}

// The field at every sample of the grid whose coordinates along each axis
// are at[a][0 .. n[a] - 1], into v (x fastest): each component added over the
// samples its box holds (ends included, as blobField tests them), in the
// blob's order, as our polygoniser samples.
void sampleByComponent(const blobDef *b, const int n[3], const std::vector<float> at[3], float *v)
{
  std::fill(v, v + (size_t)n[0] * n[1] * n[2], 0.0f);
  for (int c = 0; c < b->count; c++) {
    blobCompDef *comp = b->components[c];
    const float lo[3] = {comp->boxMin.x, comp->boxMin.y, comp->boxMin.z};
    const float hi[3] = {comp->boxMax.x, comp->boxMax.y, comp->boxMax.z};
    int first[3], last[3];
    for (int a = 0; a < 3; a++) {
      first[a] = 0;
      while (first[a] < n[a] && at[a][first[a]] < lo[a])
        first[a]++;
      last[a] = first[a] - 1;
      while (last[a] + 1 < n[a] && at[a][last[a] + 1] <= hi[a])
        last[a]++;
    }
    for (int k = first[2]; k <= last[2]; k++)
      for (int j = first[1]; j <= last[1]; j++)
        for (int i = first[0]; i <= last[0]; i++) {
          const float p[3] = {at[0][i], at[1][j], at[2][k]};
          v[((size_t)k * n[1] + j) * n[0] + i] += comp->field(comp, p);
        }
  }
}

// The samples as our polygoniser lays them out, into VTK's image (x fastest).
// The note gives the part of the time spent sampling.
long peerPolygonize(char *note, int noteSize, int cap, int samples = kSamples)
{
  blobDef *b = makeBlob();
  float min[3], max[3];
  float step = gridStep(b, min, max, samples);
  int n[3];
  for (int i = 0; i < 3; i++) {
    n[i] = (int)((max[i] - min[i]) / step + 1);
    n[i] = n[i] < 5 ? 5 : cap && n[i] > cap ? cap : n[i];
  }
  benchStart();
  const auto sampling = std::chrono::steady_clock::now();
  vtkNew<vtkImageData> image;
  image->SetDimensions(n[0], n[1], n[2]);
  image->SetOrigin(min[0], min[1], min[2]);
  image->SetSpacing((max[0] - min[0]) / (n[0] - 1), (max[1] - min[1]) / (n[1] - 1), (max[2] - min[2]) / (n[2] - 1));
  vtkNew<vtkFloatArray> values;
  values->SetNumberOfTuples((vtkIdType)n[0] * n[1] * n[2]);
  std::vector<float> at[3];
  for (int a = 0; a < 3; a++)
    for (int i = 0; i < n[a]; i++)
      at[a].push_back(min[a] + (float)i * (max[a] - min[a]) / (float)(n[a] - 1));
  sampleByComponent(b, n, at, values->GetPointer(0));
  const double sampled = std::chrono::duration<double>(std::chrono::steady_clock::now() - sampling).count();
  image->GetPointData()->SetScalars(values);
  vtkNew<vtkMarchingCubes> mc;
  mc->SetInputData(image);
  mc->SetValue(0, b->threshold);
  mc->SetComputeNormals(!cap);
  mc->Update();
  benchStop();
  long faces = mc->GetOutput()->GetNumberOfPolys();
  snprintf(note, (size_t)noteSize, "of which sampling %.1f ms", sampled * 1e3);
  blobFree(b);
  return faces;
}

long runHashed(int side, long, char *note, int noteSize)
{
  return side == BENCH_PEER ? peerPolygonize(note, noteSize, 0) : oursPolygonize(0, kSamples);
}

long runLinear(int side, long, char *note, int noteSize)
{
  return side == BENCH_PEER ? peerPolygonize(note, noteSize, 0, kLinearSamples) : oursPolygonize(1, kLinearSamples);
}

// Every sample of the 100^3 grid once: blobField (boxes skip far spheres)
// against the plain sum over all spheres.
long runField(int side, long, char *note, int noteSize)
{
  blobDef *b = makeBlob();
  float min[3], max[3];
  float step = gridStep(b, min, max);
  int n[3];
  for (int i = 0; i < 3; i++)
    n[i] = (int)((max[i] - min[i]) / step + 1);
  double sum = 0;
  benchStart();
  for (int i = 0; i < n[0]; i++)
    for (int j = 0; j < n[1]; j++)
      for (int k = 0; k < n[2]; k++) {
        const float p[3] = {min[0] + (float)i * step, min[1] + (float)j * step, min[2] + (float)k * step};
        if (side == BENCH_OURS) {
          sum += blobField(p, b);
        } else {
          for (int c = 0; c < b->count; c++)
            sum += b->components[c]->field(b->components[c], p);
        }
      }
  benchStop();
  long evals = (long)n[0] * n[1] * n[2];
  snprintf(note, (size_t)noteSize, "%.1f ns per evaluation (sum %.3g)", benchSample.seconds * 1e9 / (double)evals,
           sum);
  blobFree(b);
  return evals;
}

// The preview after a drag step: at most 25 samples per axis.
long runPreview(int side, long, char *note, int noteSize)
{
  if (side == BENCH_PEER)
    return peerPolygonize(note, noteSize, 25);
  blobDef *b = makeBlob();
  float min[3], max[3];
  float step = gridStep(b, min, max);
  benchStart();
  obj3dDef *m = blobPolygonizePreview(b, step);
  benchStop();
  long n = m ? m->nbFaces : -1;
  obj3dFree(m);
  blobFree(b);
  return n;
}

const benchCaseDef cases[] = {
    {"100 spheres on a 100^3 grid, hashed vertex lookup", runHashed, -1},
    {"reference: 100 spheres on a 40^3 grid (not 100^3: minutes), linear vertex lookup", runLinear, -1, true},
    {"field over the 100^3 grid against a plain sum", runField, 0, true},
    {"the preview at its 25^3 cap (its finest grid), one drag step", runPreview, -1},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "blob: the blob polygonisers against VTK's marching cubes on the same sampled grid",
                   "VTK", cases, 4);
}
