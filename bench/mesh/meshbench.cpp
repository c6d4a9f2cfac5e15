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
// the layout and what to the data.
//
// Pages: our allocator asks for huge pages for its large blocks, where the
// peer's arrays take 4 KB pages as they are first touched (transparent huge
// pages set to "madvise", as on our machine).  The four headline cases put
// both sides on the same policy: both on huge pages (the peer's allocator
// asking for them too, through glibc's malloc.hugetlb tunable), and both on
// 4 KB pages (transparent huge pages turned off for the sample process,
// PR_SET_THP_DISABLE, which our allocator's advice does not override).  Two
// reference cases keep each side's own policy.  Each side's note gives the
// huge pages it held with the mesh and its copy built (read from
// /proc/self/smaps_rollup, the reading's time taken out of the sample's).
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>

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
// Huge pages held with the mesh and its copy built, in KB.
long hugeKb;

// Reads the process's huge pages into hugeKb and returns the time that took,
// to be taken out of the sample's time.
double readHugePages()
{
  auto t0 = std::chrono::steady_clock::now();
  hugeKb = 0;
  if (FILE *f = fopen("/proc/self/smaps_rollup", "r")) {
    char line[256];
    while (fgets(line, sizeof line, f))
      if (!strncmp(line, "AnonHugePages:", 14))
        hugeKb = atol(line + 14);
    fclose(f);
  }
  return seconds(t0, std::chrono::steady_clock::now());
}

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
  double reading = readHugePages();
  tp = std::chrono::steady_clock::now();
  long check = m->nbEdges + c->nbEdges;
  obj3dFree(m);
  obj3dFree(c);
  phaseEnd(3, &tp);
  benchStop();
  benchSample.seconds -= reading;
  return check;
}

// M is peerMesh, or peerDataMesh: then the mesh also holds ours' per-face data.
template <class M>
long peer(const benchMeshDef &g)
{
  benchStart();
  long check;
  double reading;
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
    reading = readHugePages();
  }
  benchStop();
  benchSample.seconds -= reading;
  return check;
}

// The pages both sides take: each its own (ours huge, the peer 4 KB as
// touched), both huge, both 4 KB.
enum { PAGES_OWN, PAGES_HUGE, PAGES_SMALL };

template <class M>
long run(const benchMeshDef &g, int side, char *note, int noteSize)
{
  long n;
  if (side == BENCH_PEER) {
    n = peer<M>(g);
    snprintf(note, noteSize, "huge pages %ld MB", hugeKb / 1024);
  } else {
    n = ours(g);
    snprintf(note, noteSize, "fill %.3f, edges %.3f, copy %.3f, free %.3f s; huge pages %ld MB", phases[0],
             phases[1], phases[2], phases[3], hugeKb / 1024);
  }
  return n;
}

template <class M, int pages>
long runGrid(int side, long, char *note, int noteSize)
{
  if (pages == PAGES_SMALL)
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
  return run<M>(benchGrid(1000), side, note, noteSize);
}
template <class M, int pages>
long runSphere(int side, long, char *note, int noteSize)
{
  if (pages == PAGES_SMALL)
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
  return run<M>(benchSphere(501, 1000), side, note, noteSize);
}

const char *const peerHuge = "glibc.malloc.hugetlb=1";
const benchCaseDef cases[] = {
    {"grid of 1000 x 1000 quads: build + edges + copy + free, both on huge pages", runGrid<peerMesh, PAGES_HUGE>, 0,
     false, peerHuge},
    {"sphere of 1000000 triangles: build + edges + copy + free, both on huge pages",
     runSphere<peerMesh, PAGES_HUGE>, 0, false, peerHuge},
    {"grid of 1000 x 1000 quads: build + edges + copy + free, both on 4 KB pages", runGrid<peerMesh, PAGES_SMALL>,
     0},
    {"sphere of 1000000 triangles: build + edges + copy + free, both on 4 KB pages",
     runSphere<peerMesh, PAGES_SMALL>, 0},
    {"reference: the grid, the peer holding our per-face data, both on huge pages",
     runGrid<peerDataMesh, PAGES_HUGE>, 0, true, peerHuge},
    {"reference: the sphere, the peer holding our per-face data, both on huge pages",
     runSphere<peerDataMesh, PAGES_HUGE>, 0, true, peerHuge},
    {"reference: the grid, ours on huge pages, the peer on 4 KB pages as touched", runGrid<peerMesh, PAGES_OWN>, 0,
     true},
    {"reference: the sphere, ours on huge pages, the peer on 4 KB pages as touched",
     runSphere<peerMesh, PAGES_OWN>, 0, true},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "mesh: construction against OpenMesh PolyMesh (edges of mesh and copy counted)",
                   "OpenMesh", cases, (int)(sizeof cases / sizeof *cases));
}
