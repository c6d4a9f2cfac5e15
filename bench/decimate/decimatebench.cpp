// Mesh decimation against meshoptimizer's simplifier on the same input: a
// 100k-triangle sphere reduced to a tenth of its vertices.  Ours:
// obj3dDecimate (copy, triangulation, edge collapses, compaction) to the
// vertex target.  Peer: meshopt_simplify to the triangle count our result
// has, with no error limit.  Best of several runs; the last line is the
// ratio ours / peer.
#include <stdio.h>

#include <meshoptimizer.h>

#include <algorithm>
#include <vector>

#include "benchmesh.h"
#include "decimate.h"

namespace {

const int kRuns = 3;

}  // namespace

int main()
{
  benchMeshDef b = benchSphere(224, 224);
  obj3dDef *input = benchObj(b, true);
  int target = input->nbVertices / 10;
  double best[2] = {1e30, 1e30};
  int ourVertices = 0, ourFaces = 0;
  size_t peerIndices = 0;
  std::vector<unsigned int> indices(b.corners.begin(), b.corners.end()), out(indices.size());
  for (int r = 0; r < kRuns; r++) {
    auto t0 = std::chrono::steady_clock::now();
    obj3dDef *d = obj3dDecimate(input, target, NULL);
    best[0] = std::min(best[0], benchSeconds(t0));
    ourVertices = d->nbVertices;
    ourFaces = d->nbFaces;
    obj3dFree(d);

    t0 = std::chrono::steady_clock::now();
    float error = 0;
    peerIndices = meshopt_simplify(out.data(), indices.data(), indices.size(), b.xyz.data(), b.xyz.size() / 3,
                                   3 * sizeof(float), 3 * (size_t)ourFaces, 1.0f, 0, &error);
    best[1] = std::min(best[1], benchSeconds(t0));
  }
  std::vector<char> used(b.xyz.size() / 3, 0);
  int peerVertices = 0;
  for (size_t i = 0; i < peerIndices; i++)
    peerVertices += !used[out[i]]++;
  printf("decimation of a sphere of %d triangles, %d vertices, to %d vertices\n", input->nbFaces, input->nbVertices,
         target);
  printf("ours  %.3f s  %d vertices, %d triangles\n", best[0], ourVertices, ourFaces);
  printf("peer  %.3f s  %d vertices, %d triangles (meshopt_simplify)\n", best[1], peerVertices, (int)peerIndices / 3);
  printf("ratio %.3f\n", best[0] / best[1]);
  obj3dFree(input);
  return 0;
}
