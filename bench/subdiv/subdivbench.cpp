// Catmull-Clark subdivision against OpenSubdiv on the same input: uniform
// refinement to levels 1, 2 and 3 of a 100 x 100 quad grid and of a
// 100k-triangle sphere.  Ours: the edge list of the input, then one
// obj3dSubdivideCatmullClark per level (each level a whole mesh with faces,
// edges, texture positions and normals by smoothing group).  Peer: the
// topology refiner built from the face lists, uniform refinement, and the
// positions of every level by the primvar refiner.  Best of several runs;
// the last line is the ratio ours / peer over all cases.
#include <stdio.h>

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>

#include <algorithm>
#include <vector>

#include "benchmesh.h"
#include "osdpoint.h"
#include "subdiv.h"

using namespace OpenSubdiv;

namespace {

const int kRuns = 3;

// Faces of the last level, so the work cannot be dropped.
long ours(obj3dDef *input, int levels, double *t)
{
  auto t0 = std::chrono::steady_clock::now();
  obj3dDef *m = obj3dCopy(input);
  obj3dBuildEdges(m, NULL);
  for (int l = 0; l < levels; l++) {
    obj3dDef *next = obj3dSubdivideCatmullClark(m);
    obj3dFree(m);
    m = next;
  }
  long faces = m ? m->nbFaces : -1;
  obj3dFree(m);
  *t = benchSeconds(t0);
  return faces;
}

long peer(const benchMeshDef &b, int levels, double *t)
{
  auto t0 = std::chrono::steady_clock::now();
  Far::TopologyDescriptor desc;
  desc.numVertices = (int)b.xyz.size() / 3;
  desc.numFaces = (int)b.counts.size();
  desc.numVertsPerFace = b.counts.data();
  desc.vertIndicesPerFace = b.corners.data();
  Sdc::Options opts;
  opts.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
  typedef Far::TopologyRefinerFactory<Far::TopologyDescriptor> factoryDef;
  Far::TopologyRefiner *refiner = factoryDef::Create(desc, factoryDef::Options(Sdc::SCHEME_CATMARK, opts));
  refiner->RefineUniform(Far::TopologyRefiner::UniformOptions(levels));
  std::vector<osdPointDef> buf(refiner->GetNumVerticesTotal());
  memcpy(buf.data(), b.xyz.data(), b.xyz.size() * sizeof(float));
  osdPointDef *src = buf.data();
  Far::PrimvarRefiner primvar(*refiner);
  for (int l = 1; l <= levels; l++) {
    osdPointDef *dst = src + refiner->GetLevel(l - 1).GetNumVertices();
    primvar.Interpolate(l, src, dst);
    src = dst;
  }
  long faces = refiner->GetLevel(levels).GetNumFaces();
  delete refiner;
  *t = benchSeconds(t0);
  return faces;
}

}  // namespace

int main()
{
  struct {
    const char *name;
    benchMeshDef mesh;
  } cases[] = {{"grid 100 x 100 quads", benchGrid(100)}, {"sphere 99904 triangles", benchSphere(224, 224)}};
  double total[2] = {0, 0};
  int bad = 0;
  printf("Catmull-Clark, uniform levels: ours (edges + one call per level) / OpenSubdiv (refiner + primvars)\n");
  for (auto &c : cases) {
    obj3dDef *input = benchObj(c.mesh, false);
    for (int levels = 1; levels <= 3; levels++) {
      double best[2] = {1e30, 1e30};
      long faces[2] = {0, 0};
      for (int r = 0; r < kRuns; r++) {
        double t;
        faces[0] = ours(input, levels, &t);
        best[0] = std::min(best[0], t);
        faces[1] = peer(c.mesh, levels, &t);
        best[1] = std::min(best[1], t);
      }
      bad |= faces[0] != faces[1];
      printf("%-24s level %d: %8ld faces  ours %.3f s  peer %.3f s  ratio %.2f%s\n", c.name, levels, faces[0],
             best[0], best[1], best[0] / best[1], faces[0] != faces[1] ? "  (face counts differ)" : "");
      total[0] += best[0];
      total[1] += best[1];
    }
    obj3dFree(input);
  }
  printf("total ours %.3f s  peer %.3f s\n", total[0], total[1]);
  printf("ratio %.3f\n", total[0] / total[1]);
  return bad;
}
