// Mesh construction against OpenMesh on the same input: a grid of
// 1000 x 1000 quads and a sphere of a million triangles.  Ours: fill
// obj3dDef (the corner lists from one allocator pool, as a builder that knows
// its corner count takes them), build the edge list, copy the mesh, free both.  Peer: the same
// mesh as an OpenMesh PolyMesh (add_vertex / add_face build its halfedge
// connectivity, the edges), a copy, and the destruction of both.  Both count
// the edges of the mesh and of its copy, which must agree.  Run by
// benchrun.h: each sample in its own process; the last line is the time ratio
// ours / peer.
//
// OpenMesh's default mesh holds nothing per face but one halfedge; ours
// holds the face record's plane, colour, maps, shading levels, material and
// routine.  Two reference cases, left out of the last line, measure the peer
// holding that same data (its face normal and colour attributes and a face
// property of the remaining fields), to show what the memory ratio owes to
// the layout and what to the data.  Our allocator asks for huge pages for
// large blocks; two more reference cases give the peer's allocator the same
// (glibc's malloc.hugetlb tunable), so the time can be read without that
// difference too.
#include <stdio.h>
#include <string.h>

#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>
#include <chrono>
#include <type_traits>
#include <vector>

#include "benchmesh.h"
#include "benchrun.h"
#include "obj3d.h"
#include "zvmem.h"

namespace {

typedef OpenMesh::PolyMesh_ArrayKernelT<> peerMesh;

struct peerDataTraits : public OpenMesh::DefaultTraits {
  FaceAttributes(OpenMesh::Attributes::Normal | OpenMesh::Attributes::Color);
};
typedef OpenMesh::PolyMesh_ArrayKernelT<peerDataTraits> peerDataMesh;

// The fields of face3dDef that neither the peer's connectivity (corners),
// nor its normal attribute (the plane normal) nor its colour attribute hold,
// aligned like ours.
struct peerFaceRest {
  int *normalIndexes ZV_ALIGN4;
  face3dTexDef *tex ZV_ALIGN4;
  int spare;
  float D;
  uint8_t levels[3];
  uint8_t colorIndex;
  draw3dFunc drawFunc;
  uint16_t wideLevels;
  uint16_t matHidden;  // the material's slot and the hidden flag
  int mark;
};

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
  return std::chrono::duration<double>(b - a).count();
}

// Time of each of our phases: fill, edges, copy, free.
double phases[4];

void phaseEnd(int i, std::chrono::steady_clock::time_point *t)
{
  auto now = std::chrono::steady_clock::now();
  phases[i] = seconds(*t, now);
  *t = now;
}

// Returns the edges of the mesh and its copy so the work cannot be dropped.
long ours(const benchMeshDef &g)
{
  benchStart();
  auto tp = std::chrono::steady_clock::now();
  obj3dDef *m = obj3dNew();
  m->nbVertices = (int)g.xyz.size() / 3;
  m->vertices = (vertex3dDef *)memCalloc(m->nbVertices, sizeof(vertex3dDef));
  for (int i = 0; i < m->nbVertices; i++) {
    m->vertices[i].x = g.xyz[3 * i];
    m->vertices[i].y = g.xyz[3 * i + 1];
    m->vertices[i].z = g.xyz[3 * i + 2];
  }
  m->nbFaces = (int)g.counts.size();
  m->faces = face3dArrayNew(m->nbFaces);
  // A builder that knows its corner count takes the corner lists from one pool.
  memPoolDef *pool = memPoolNew(m->nbFaces, (int64_t)g.corners.size() * (int64_t)sizeof(int));
  for (int i = 0, at = 0; i < m->nbFaces; at += g.counts[i++]) {
    int n = g.counts[i];
    m->faces[i].nbPoints = n;
    m->faces[i].vertexIndexes = (int *)memPoolAlloc(pool, n * sizeof(int));
    memcpy(m->faces[i].vertexIndexes, &g.corners[at], n * sizeof(int));
  }
  memPoolDone(pool);
  phaseEnd(0, &tp);
  obj3dBuildEdges(m, NULL);
  phaseEnd(1, &tp);
  obj3dDef *c = obj3dCopy(m);
  phaseEnd(2, &tp);
  long check = m->nbEdges + c->nbEdges;
  obj3dFree(m);
  obj3dFree(c);
  phaseEnd(3, &tp);
  benchStop();
  return check;
}

// M is peerMesh, or peerDataMesh: then the mesh also holds ours' per-face data.
template <class M>
long peer(const benchMeshDef &g)
{
  benchStart();
  long check;
  {
    M m;
    OpenMesh::FPropHandleT<peerFaceRest> rest;
    if (std::is_same<M, peerDataMesh>::value)
      m.add_property(rest);
    int nv = (int)g.xyz.size() / 3, nf = (int)g.counts.size();
    m.reserve(nv, g.corners.size() / 2 + nv, nf);
    std::vector<typename M::VertexHandle> vh(nv);
    for (int i = 0; i < nv; i++)
      vh[i] = m.add_vertex(typename M::Point(g.xyz[3 * i], g.xyz[3 * i + 1], g.xyz[3 * i + 2]));
    std::vector<typename M::VertexHandle> face;
    for (int i = 0, at = 0; i < nf; at += g.counts[i++]) {
      face.resize(g.counts[i]);
      for (int k = 0; k < g.counts[i]; k++)
        face[k] = vh[g.corners[at + k]];
      m.add_face(face);
    }
    M c = m;
    check = (long)m.n_edges() + (long)c.n_edges();
  }
  benchStop();
  return check;
}

template <class M>
long run(const benchMeshDef &g, int side, char *note, int noteSize)
{
  if (side == BENCH_PEER)
    return peer<M>(g);
  long n = ours(g);
  snprintf(note, noteSize, "fill %.3f, edges %.3f, copy %.3f, free %.3f s", phases[0], phases[1], phases[2],
           phases[3]);
  return n;
}

template <class M>
long runGrid(int side, long, char *note, int noteSize)
{
  return run<M>(benchGrid(1000), side, note, noteSize);
}
template <class M>
long runSphere(int side, long, char *note, int noteSize)
{
  return run<M>(benchSphere(501, 1000), side, note, noteSize);
}

const benchCaseDef cases[] = {
    {"grid of 1000 x 1000 quads: build + edges + copy + free", runGrid<peerMesh>, 0},
    {"sphere of 1000000 triangles: build + edges + copy + free", runSphere<peerMesh>, 0},
    {"reference: the grid, the peer holding our per-face data", runGrid<peerDataMesh>, 0, true},
    {"reference: the sphere, the peer holding our per-face data", runSphere<peerDataMesh>, 0, true},
    {"reference: the grid, the peer's allocator asking for huge pages too", runGrid<peerMesh>, 0, true,
     "glibc.malloc.hugetlb=1"},
    {"reference: the sphere, the peer's allocator asking for huge pages too", runSphere<peerMesh>, 0, true,
     "glibc.malloc.hugetlb=1"},
};

}  // namespace

int main(int argc, char **argv)
{
  benchPinRunner(argc, argv, "");
  return benchMain(argc, argv, "mesh: construction against OpenMesh PolyMesh (edges of mesh and copy counted)",
                   "OpenMesh", cases, 6);
}
