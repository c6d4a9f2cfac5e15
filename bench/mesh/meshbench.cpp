// Mesh construction against OpenMesh on the same input: a grid of
// 1000 x 1000 quads (a million faces).  Ours: fill obj3dDef, build the edge
// list, copy the mesh, free both.  Peer: the same grid as an OpenMesh
// PolyMesh (add_vertex / add_face build its halfedge connectivity, the edges),
// a copy, and the destruction of both.  Each side runs several times; the
// best time counts.  The last line is the ratio ours / peer.
#include <stdio.h>
#include <string.h>

#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>
#include <algorithm>
#include <chrono>
#include <vector>

#include "obj3d.h"
#include "zvmem.h"

namespace {

typedef OpenMesh::PolyMesh_ArrayKernelT<> peerMesh;

const int kSide = 1000;
const int kRuns = 3;

struct gridDef {
  int nbVertices, nbFaces;
  std::vector<float> xyz;
  std::vector<int> quads;  // four vertex indices per face
};

gridDef makeGrid(int n)
{
  gridDef g;
  g.nbVertices = (n + 1) * (n + 1);
  g.nbFaces = n * n;
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++)
      g.xyz.insert(g.xyz.end(), {(float)i, (float)j, 0.0f});
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      int v = j * (n + 1) + i;
      g.quads.insert(g.quads.end(), {v, v + 1, v + n + 2, v + n + 1});
    }
  return g;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
  return std::chrono::duration<double>(b - a).count();
}

// Best time of each of our phases: fill, edges, copy, free.
double phases[4] = {1e30, 1e30, 1e30, 1e30};

void phaseEnd(int i, std::chrono::steady_clock::time_point *t)
{
  auto now = std::chrono::steady_clock::now();
  phases[i] = std::min(phases[i], seconds(*t, now));
  *t = now;
}

// Returns the checksum of the edge count so the work cannot be dropped.
long ours(const gridDef &g, double *t)
{
  auto t0 = std::chrono::steady_clock::now(), tp = t0;
  obj3dDef *m = obj3dNew();
  m->nbVertices = g.nbVertices;
  m->vertices = (point3dDef *)memCalloc(g.nbVertices, sizeof(point3dDef));
  for (int i = 0; i < g.nbVertices; i++) {
    m->vertices[i].x = g.xyz[3 * i];
    m->vertices[i].y = g.xyz[3 * i + 1];
    m->vertices[i].z = g.xyz[3 * i + 2];
  }
  m->nbFaces = g.nbFaces;
  m->faces = face3dArrayNew(g.nbFaces);
  for (int i = 0; i < g.nbFaces; i++) {
    m->faces[i].nbPoints = 4;
    m->faces[i].vertexIndexes = (int *)memAlloc(4 * sizeof(int));
    memcpy(m->faces[i].vertexIndexes, &g.quads[4 * i], 4 * sizeof(int));
  }
  phaseEnd(0, &tp);
  obj3dBuildEdges(m, NULL);
  phaseEnd(1, &tp);
  obj3dDef *c = obj3dCopy(m);
  phaseEnd(2, &tp);
  long check = m->nbEdges + c->nbEdges;
  obj3dFree(m);
  obj3dFree(c);
  phaseEnd(3, &tp);
  *t = seconds(t0, std::chrono::steady_clock::now());
  return check;
}

long peer(const gridDef &g, double *t)
{
  auto t0 = std::chrono::steady_clock::now();
  long check;
  {
    peerMesh m;
    m.reserve(g.nbVertices, 2 * g.nbFaces + 2 * kSide, g.nbFaces);
    std::vector<peerMesh::VertexHandle> vh(g.nbVertices);
    for (int i = 0; i < g.nbVertices; i++)
      vh[i] = m.add_vertex(peerMesh::Point(g.xyz[3 * i], g.xyz[3 * i + 1], g.xyz[3 * i + 2]));
    std::vector<peerMesh::VertexHandle> face(4);
    for (int i = 0; i < g.nbFaces; i++) {
      for (int k = 0; k < 4; k++)
        face[k] = vh[g.quads[4 * i + k]];
      m.add_face(face);
    }
    peerMesh c = m;
    check = (long)m.n_edges() + (long)c.n_edges();
  }
  *t = seconds(t0, std::chrono::steady_clock::now());
  return check;
}

}  // namespace

int main()
{
  gridDef g = makeGrid(kSide);
  double best[2] = {1e30, 1e30};
  long checks[2] = {0, 0};
  for (int r = 0; r < kRuns; r++) {
    double t;
    checks[0] = ours(g, &t);
    best[0] = std::min(best[0], t);
    checks[1] = peer(g, &t);
    best[1] = std::min(best[1], t);
  }
  printf("mesh: %d faces, build + edges + copy + free\n", g.nbFaces);
  printf("ours  %.3f s  (%ld edges in mesh and copy)\n", best[0], checks[0]);
  printf("      fill %.3f, edges %.3f, copy %.3f, free %.3f\n", phases[0], phases[1], phases[2], phases[3]);
  printf("peer  %.3f s  (OpenMesh PolyMesh, %ld edges in mesh and copy)\n", best[1], checks[1]);
  if (checks[0] != checks[1])
    printf("edge counts differ\n");
  printf("ratio %.3f\n", best[0] / best[1]);
  return checks[0] == checks[1] ? 0 : 1;
}
