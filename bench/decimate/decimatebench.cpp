// Mesh decimation against meshoptimizer's simplifier on the same input: a
// 100k-triangle sphere reduced to a tenth of its vertices.  Ours:
// obj3dDecimate (structure, edge collapses, compaction) to the vertex
// target, in two cases: the mesh as the modeler holds it (face planes and
// edges built before the clock), and from bare faces (the vertices and the
// faces' corner lists only: the planes and the edges are made inside the
// clock, as the peer builds its adjacency inside its own).  Peer:
// meshopt_simplify to the triangle count our result has, with no error
// limit.  A reference case times the edge builder alone against
// meshoptimizer's adjacency of the same triangles.  Both results are measured alike: how far the
// centres of their triangles sink below the unit sphere (mean and max), so
// the error is compared at the same triangle count.  Run by benchrun.h: each
// sample in its own process; the last line is the time ratio ours / peer.
#include <math.h>
#include <stdio.h>

#include <meshoptimizer.h>

#include <vector>

#include "benchmesh.h"
#include "benchrun.h"
#include "decimate.h"

namespace {

const int kRings = 224, kSegments = 224;

struct errorDef {
  double sum, max;
  long n;
};

void addTriangle(errorDef *e, const float *a, const float *b, const float *c)
{
  double x = (a[0] + b[0] + c[0]) / 3, y = (a[1] + b[1] + c[1]) / 3, z = (a[2] + b[2] + c[2]) / 3;
  double d = fabs(1 - sqrt(x * x + y * y + z * z));
  e->sum += d;
  e->max = d > e->max ? d : e->max;
  e->n++;
}

void errorNote(const errorDef &e, int vertices, char *note, int noteSize)
{
  snprintf(note, noteSize, "%d vertices; error mean %.6f max %.6f", vertices, e.n ? e.sum / e.n : 0.0, e.max);
}

// The whole decimation; bare: from the vertices and corner lists alone.
long decimate(int side, long hint, char *note, int noteSize, bool bare)
{
  benchMeshDef b = benchSphere(kRings, kSegments);
  int nv = (int)b.xyz.size() / 3, target = nv / 10;
  errorDef err = {0, 0, 0};
  if (side == BENCH_OURS) {
    obj3dDef *input = bare ? benchBareObj(b) : benchObj(b, true);
    benchStart();
    if (bare)
      obj3dComputeFacePlanes(input);
    obj3dDef *d = obj3dDecimate(input, target, NULL);
    benchStop();
    if (!d) {
      obj3dFree(input);
      return 0;
    }
    for (int f = 0; f < d->nbFaces; f++) {
      const int *v = d->faces[f].vertexIndexes;
      for (int k = 1; k + 1 < d->faces[f].nbPoints; k++)
        addTriangle(&err, &d->vertices[v[0]].x, &d->vertices[v[k]].x, &d->vertices[v[k + 1]].x);
    }
    long faces = d->nbFaces;
    errorNote(err, d->nbVertices, note, noteSize);
    obj3dFree(d);
    obj3dFree(input);
    return faces;
  }
  // Our triangle count when known (it always is: the first sample runs ours first).
  size_t targetIndices = hint > 0 ? 3 * (size_t)hint : 6 * (size_t)target;
  std::vector<unsigned int> indices(b.corners.begin(), b.corners.end()), out(indices.size());
  benchStart();
  float error = 0;
  size_t n = meshopt_simplify(out.data(), indices.data(), indices.size(), b.xyz.data(), nv, 3 * sizeof(float),
                              targetIndices, 1.0f, 0, &error);
  benchStop();
  std::vector<char> used(nv, 0);
  int vertices = 0;
  for (size_t i = 0; i < n; i++)
    vertices += !used[out[i]]++;
  for (size_t i = 0; i + 2 < n; i += 3)
    addTriangle(&err, &b.xyz[3 * out[i]], &b.xyz[3 * out[i + 1]], &b.xyz[3 * out[i + 2]]);
  errorNote(err, vertices, note, noteSize);
  return (long)n / 3;
}

long held(int side, long hint, char *note, int noteSize)
{
  return decimate(side, hint, note, noteSize, false);
}

long bare(int side, long hint, char *note, int noteSize)
{
  return decimate(side, hint, note, noteSize, true);
}

// The edges of the sphere alone: obj3dBuildEdges against the peer's
// adjacency (each triangle's three neighbours, found by a hash of its edges
// after a remap of equal positions).  Both count the triangle sides that
// found the triangle across them, over three: the triangles of the closed
// sphere.
long edges(int side, long, char *note, int noteSize)
{
  benchMeshDef b = benchSphere(kRings, kSegments);
  long sides = 0;
  if (side == BENCH_OURS) {
    obj3dDef *m = benchObj(b, false);
    benchStart();
    obj3dBuildEdges(m, NULL);
    benchStop();
    for (int j = 0; j < m->nbEdges; j++)
      sides += m->edges[j].face0 != m->edges[j].face1 ? 2 : 0;
    snprintf(note, noteSize, "%d edges", m->nbEdges);
    obj3dFree(m);
    return sides / 3;
  }
  std::vector<unsigned int> indices(b.corners.begin(), b.corners.end()), out(2 * indices.size());
  benchStart();
  meshopt_generateAdjacencyIndexBuffer(out.data(), indices.data(), indices.size(), b.xyz.data(), b.xyz.size() / 3,
                                       3 * sizeof(float));
  benchStop();
  // A side with no triangle across it names the triangle's own corner.
  for (size_t t = 0; t < indices.size() / 3; t++)
    for (int k = 0; k < 3; k++) {
      unsigned int across = out[6 * t + 2 * k + 1];
      sides += across != indices[3 * t] && across != indices[3 * t + 1] && across != indices[3 * t + 2];
    }
  return sides / 3;
}

const benchCaseDef cases[] = {
    {"held mesh: sphere of 99904 triangles to 4995 vertices, planes and edges built before (triangles counted)",
     held, -1},
    {"bare faces: sphere of 99904 triangles to 4995 vertices, planes and edges inside the clock (triangles counted)",
     bare, -1},
    {"reference: the sphere's edges alone, obj3dBuildEdges against the peer's adjacency (triangles counted)", edges,
     0, true},
};

}  // namespace

int main(int argc, char **argv)
{
  benchPinRunner(argc, argv, "");
  return benchMain(argc, argv,
                   "decimation against meshoptimizer (meshopt_simplify to our triangle count, no error limit)",
                   "meshoptimizer", cases, 3);
}
