// Writes the reference positions of one uniform Catmull-Clark level computed
// by OpenSubdiv for the meshes of tests/data/subdiv/fixtures.txt, in the
// form the subdivision test reads (tests/data/subdiv/osdref.txt):
//   mesh NAME
//   face F x y z          child vertex of input face F
//   edge A B x y z        child vertex of the edge joining A and B
//   vertex V x y z        child vertex of input vertex V
//   end
// Borders use the edge-only rule and sharp edges are infinitely sharp.
//
//   osdref tests/data/subdiv/fixtures.txt > tests/data/subdiv/osdref.txt
#include <stdio.h>
#include <string.h>

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>
#include <opensubdiv/version.h>

#include <string>
#include <vector>

#include "osdpoint.h"

using namespace OpenSubdiv;

namespace {

struct meshDef {
  std::string name;
  std::vector<osdPointDef> verts;
  std::vector<int> counts, corners, creases;
};

void emit(const meshDef &m)
{
  Far::TopologyDescriptor desc;
  desc.numVertices = (int)m.verts.size();
  desc.numFaces = (int)m.counts.size();
  desc.numVertsPerFace = m.counts.data();
  desc.vertIndicesPerFace = m.corners.data();
  std::vector<float> weights(m.creases.size() / 2, Sdc::Crease::SHARPNESS_INFINITE);
  desc.numCreases = (int)weights.size();
  desc.creaseVertexIndexPairs = m.creases.data();
  desc.creaseWeights = weights.data();

  Sdc::Options opts;
  opts.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
  typedef Far::TopologyRefinerFactory<Far::TopologyDescriptor> factoryDef;
  Far::TopologyRefiner *refiner =
      factoryDef::Create(desc, factoryDef::Options(Sdc::SCHEME_CATMARK, opts));
  refiner->RefineUniform(Far::TopologyRefiner::UniformOptions(1));
  const Far::TopologyLevel &base = refiner->GetLevel(0);
  std::vector<osdPointDef> out(refiner->GetLevel(1).GetNumVertices());
  osdPointDef *dst = out.data();
  Far::PrimvarRefiner(*refiner).Interpolate(1, m.verts.data(), dst);

  printf("mesh %s\n", m.name.c_str());
  for (int f = 0; f < base.GetNumFaces(); f++) {
    const float *p = out[base.GetFaceChildVertex(f)].p;
    printf("face %d %.9g %.9g %.9g\n", f, p[0], p[1], p[2]);
  }
  for (int e = 0; e < base.GetNumEdges(); e++) {
    Far::ConstIndexArray ends = base.GetEdgeVertices(e);
    const float *p = out[base.GetEdgeChildVertex(e)].p;
    printf("edge %d %d %.9g %.9g %.9g\n", ends[0], ends[1], p[0], p[1], p[2]);
  }
  for (int v = 0; v < base.GetNumVertices(); v++) {
    const float *p = out[base.GetVertexChildVertex(v)].p;
    printf("vertex %d %.9g %.9g %.9g\n", v, p[0], p[1], p[2]);
  }
  printf("end\n");
  delete refiner;
}

}  // namespace

int main(int argc, char **argv)
{
  FILE *f = argc > 1 ? fopen(argv[1], "r") : NULL;
  if (!f) {
    fprintf(stderr, "usage: osdref fixtures.txt\n");
    return 1;
  }
  printf("# OpenSubdiv %d, one uniform Catmull-Clark level of fixtures.txt;\n", OPENSUBDIV_VERSION_NUMBER);
  printf("# made by bench/subdiv/osdref.  Edge-only borders, infinitely sharp creases.\n");
  char line[512];
  meshDef m;
  while (fgets(line, sizeof line, f)) {
    char word[64] = "";
    if (sscanf(line, "%63s", word) != 1 || word[0] == '#')
      continue;
    const char *rest = line + strlen(word);
    if (!strcmp(word, "mesh")) {
      m = meshDef();
      char name[128];
      if (sscanf(rest, "%127s", name) == 1)
        m.name = name;
    } else if (!strcmp(word, "v")) {
      osdPointDef p;
      if (sscanf(rest, "%f %f %f", &p.p[0], &p.p[1], &p.p[2]) == 3)
        m.verts.push_back(p);
    } else if (!strcmp(word, "f") || !strcmp(word, "s")) {
      std::vector<int> ids;
      int v, n;
      while (sscanf(rest, "%d%n", &v, &n) == 1) {
        ids.push_back(v);
        rest += n;
      }
      if (word[0] == 'f') {
        m.counts.push_back((int)ids.size());
        m.corners.insert(m.corners.end(), ids.begin(), ids.end());
      } else {
        m.creases.insert(m.creases.end(), ids.begin(), ids.end());
      }
    } else if (!strcmp(word, "end")) {
      emit(m);
    }
  }
  fclose(f);
  return 0;
}
