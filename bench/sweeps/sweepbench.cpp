// Sweeps against a plain pass over their output.  Ours: obj3dNewLatheAxis of
// a 360-section cylinder profile whose wall and caps hold many coplanar
// faces (so its merge walk joins thousands of them), and patchMeshFromMesh of
// a 250 x 200 grid of quads (50k faces: edge thirds, inner points, one patch
// per face found through its sides' edges, one link per edge).  Peer: the
// same result made beforehand (untimed), then one plain pass that writes its
// vertex coordinates and face corners (lathe) or its point coordinates,
// patch controls and link edges (patches) into flat arrays: what any builder
// of that output must at least write.  Both count the output's elements,
// which must agree.  Each sample in its own process (benchrun.h); the last
// line is the time ratio ours / plain pass.
#include <stdio.h>

#include <vector>

#include "benchrun.h"
#include "curve2d.h"
#include "objgen.h"
#include "patch.h"
#include "shape2d.h"
#include "shapegen.h"
#include "tables.h"

namespace {

const int kSections = 360;

// A closed cylinder's half profile about the y axis: the bottom cap's
// centre, the wall in 20 collinear steps, the top cap's centre.
obj3dDef *lathe()
{
  poly2dDef *poly = poly2dNew(23);
  poly->points[0] = {0, 0};
  for (int i = 0; i <= 20; i++)
    poly->points[1 + i] = {5, (float)i};
  poly->points[22] = {0, 20};
  shape2dDef *shape = shape2dNew();
  shape2dAddCurve(shape, curve2dFromPoly2d(poly, 0, 0));
  poly2dFree(poly);
  obj3dDef *m = obj3dNewLatheAxis(shape, kSections, 0, 1, 1);
  shape2dFree(shape);
  return m;
}

obj3dDef *grid() { return obj3dNewGrid(250, 200, 251, 201, 0); }

long meshCount(const obj3dDef *m)
{
  long n = m->nbVertices + m->nbFaces;
  for (int f = 0; f < m->nbFaces; f++)
    n += m->faces[f].nbPoints;
  return n;
}

long patchCount(const patchMeshDef *p) { return (long)p->pointCount + 16L * p->patchCount + 4L * p->linkCount; }

long runLathe(int side, long, char *note, int noteSize)
{
  trigInit();
  if (side == BENCH_OURS) {
    benchStart();
    obj3dDef *m = lathe();
    benchStop();
    long n = m ? meshCount(m) : -1;
    snprintf(note, noteSize, "%d vertices, %d faces", m ? m->nbVertices : 0, m ? m->nbFaces : 0);
    obj3dFree(m);
    return n;
  }
  obj3dDef *m = lathe();
  if (!m)
    return -1;
  benchStart();
  std::vector<float> xyz((size_t)m->nbVertices * 3);
  std::vector<int> starts((size_t)m->nbFaces + 1), corners;
  for (int v = 0; v < m->nbVertices; v++) {
    xyz[3 * (size_t)v] = m->vertices[v].x;
    xyz[3 * (size_t)v + 1] = m->vertices[v].y;
    xyz[3 * (size_t)v + 2] = m->vertices[v].z;
  }
  for (int f = 0; f < m->nbFaces; f++) {
    starts[f] = (int)corners.size();
    corners.insert(corners.end(), m->faces[f].vertexIndexes, m->faces[f].vertexIndexes + m->faces[f].nbPoints);
  }
  starts[m->nbFaces] = (int)corners.size();
  long n = (long)(xyz.size() / 3) + (long)m->nbFaces + (long)corners.size();
  benchStop();
  obj3dFree(m);
  return n;
}

long runPatches(int side, long, char *note, int noteSize)
{
  trigInit();
  obj3dDef *g = grid();
  long n = -1;
  if (side == BENCH_OURS) {
    benchStart();
    patchMeshDef *p = patchMeshFromMesh(g);
    benchStop();
    if (p) {
      n = patchCount(p);
      snprintf(note, noteSize, "%d faces: %d points, %d patches, %d links", g->nbFaces, p->pointCount,
               p->patchCount, p->linkCount);
    }
    patchMeshFree(p);
  } else if (patchMeshDef *p = patchMeshFromMesh(g)) {
    benchStart();
    std::vector<float> xyz((size_t)p->pointCount * 3);
    std::vector<int> controls((size_t)p->patchCount * 16), edges((size_t)p->linkCount * 4);
    for (int i = 0; i < p->pointCount; i++) {
      xyz[3 * (size_t)i] = p->points[i].x;
      xyz[3 * (size_t)i + 1] = p->points[i].y;
      xyz[3 * (size_t)i + 2] = p->points[i].z;
    }
    for (int i = 0; i < p->patchCount; i++)
      for (int k = 0; k < 16; k++)
        controls[16 * (size_t)i + k] = p->patches[i].controls[k];
    for (int i = 0; i < p->linkCount; i++)
      for (int k = 0; k < 4; k++)
        edges[4 * (size_t)i + k] = p->links[i].edge[k];
    n = (long)(xyz.size() / 3) + (long)controls.size() + (long)edges.size();
    benchStop();
    patchMeshFree(p);
  }
  obj3dFree(g);
  return n;
}

const benchCaseDef cases[] = {
    {"lathe of 360 sections with its coplanar merge walk", runLathe, 0},
    {"patches of a 50k-face mesh", runPatches, 0},
};

}  // namespace

int main(int argc, char **argv)
{
  return benchMain(argc, argv, "sweeps: the lathe and the patch builder against a plain pass over their output",
                   "plain pass", cases, 2);
}
