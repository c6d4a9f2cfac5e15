// Catmull-Clark subdivision against OpenSubdiv on the same input: uniform
// refinement to levels 1, 2 and 3 of a 100 x 100 quad grid and of a
// 100k-triangle sphere.  Ours: the edge list of the input, then one
// obj3dSubdivideCatmullClark per level (each level a whole mesh with faces,
// edges, texture positions and normals by smoothing group).  Peer: the
// topology refiner built from the face lists, uniform refinement, and the
// positions of every level by the primvar refiner, in two forms: with the
// last level's full topology (its edges and their relations, as ours builds
// every level with its edge list), and with positions only in the last level
// (the refiner's default, less work than ours).  Both count the faces of
// the last level, which must agree.  Run by benchrun.h: each sample in its
// own process; the last line is the time ratio ours / peer.
#include <stdio.h>

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>

#include <algorithm>
#include <vector>

#include "benchmesh.h"
#include "benchrun.h"
#include "osdpoint.h"
#include "subdiv.h"

using namespace OpenSubdiv;

namespace {

// Faces of the last level, so the work cannot be dropped.
long ours(const benchMeshDef &b, int levels)
{
  obj3dDef *m = benchObj(b, false);
  benchStart();
  obj3dBuildEdges(m, NULL);
  for (int l = 0; l < levels; l++) {
    obj3dDef *next = obj3dSubdivideCatmullClark(m);
    obj3dFree(m);
    m = next;
  }
  long faces = m ? m->nbFaces : -1;
  obj3dFree(m);
  benchStop();
  return faces;
}

long peer(const benchMeshDef &b, int levels, bool fullTopology)
{
  benchStart();
  Far::TopologyDescriptor desc;
  desc.numVertices = (int)b.xyz.size() / 3;
  desc.numFaces = (int)b.counts.size();
  desc.numVertsPerFace = b.counts.data();
  desc.vertIndicesPerFace = b.corners.data();
  Sdc::Options opts;
  opts.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
  typedef Far::TopologyRefinerFactory<Far::TopologyDescriptor> factoryDef;
  Far::TopologyRefiner *refiner = factoryDef::Create(desc, factoryDef::Options(Sdc::SCHEME_CATMARK, opts));
  Far::TopologyRefiner::UniformOptions uniform(levels);
  uniform.fullTopologyInLastLevel = fullTopology;
  refiner->RefineUniform(uniform);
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
  benchStop();
  return faces;
}

template <int kind, int levels, bool fullTopology>
long run(int side, long, char *, int)
{
  benchMeshDef b = kind == 0 ? benchGrid(100) : benchSphere(224, 224);
  return side == BENCH_PEER ? peer(b, levels, fullTopology) : ours(b, levels);
}

const benchCaseDef cases[] = {
    {"grid 100 x 100 quads, level 1, peer with full topology", run<0, 1, true>, 0},
    {"grid 100 x 100 quads, level 2, peer with full topology", run<0, 2, true>, 0},
    {"grid 100 x 100 quads, level 3, peer with full topology", run<0, 3, true>, 0},
    {"sphere 99904 triangles, level 1, peer with full topology", run<1, 1, true>, 0},
    {"sphere 99904 triangles, level 2, peer with full topology", run<1, 2, true>, 0},
    {"sphere 99904 triangles, level 3, peer with full topology", run<1, 3, true>, 0},
    {"grid 100 x 100 quads, level 1, peer with positions only", run<0, 1, false>, 0},
    {"grid 100 x 100 quads, level 2, peer with positions only", run<0, 2, false>, 0},
    {"grid 100 x 100 quads, level 3, peer with positions only", run<0, 3, false>, 0},
    {"sphere 99904 triangles, level 1, peer with positions only", run<1, 1, false>, 0},
    {"sphere 99904 triangles, level 2, peer with positions only", run<1, 2, false>, 0},
    {"sphere 99904 triangles, level 3, peer with positions only", run<1, 3, false>, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv,
                   "Catmull-Clark, uniform levels: ours (edges + one call per level) against OpenSubdiv (refiner + "
                   "primvars); faces of the last level counted",
                   "OpenSubdiv", cases, 12);
}
