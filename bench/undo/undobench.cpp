// Recording an undo step of a 1M-face object, in milliseconds, next to a
// plain copy of the mesh's arrays (vertices, face records, corner indices,
// edges) into blocks allocated beforehand.
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <vector>

#include "benchmesh.h"
#include "benchrun.h"
#include "csg3d.h"
#include "moddoc.h"
#include "modobj.h"
#include "undo.h"

// undoRecord is given no mesh, so the grid must sit in an object of modDoc before the first run.
// Both sides work on that object's mesh and keep their fastest of five runs.
int main(int argc, char **argv)
{
  benchPinRunner(argc, argv, "");
  memInit();
  modDocReset();
  modDoc.renderer = 32;
  obj3dDef *mesh = benchObj(benchGrid(1000), true);
  modObjDef *obj = modObjNew(&modDoc, CSG3D_GRID, "grid", mesh);
  if (!obj)
    return 1;
  const obj3dDef *m = &obj->mesh;
  printf("object: %d vertices, %d faces, %d edges\n", m->nbVertices, m->nbFaces, m->nbEdges);

  const int runs = 5;
  double undoBest = 1e30, copyBest = 1e30;
  for (int r = 0; r < runs; r++) {
    auto t0 = std::chrono::steady_clock::now();
    undoRecord(1, "Move vertices", 0);
    double s = benchSeconds(t0);
    if (s < undoBest)
      undoBest = s;
    // Clearing after the time is taken keeps its cost out of the figure.
    undoClear();
  }

  // Sizing the vectors here allocates and fills their memory, so the timed loop pays for copying
  // alone.
  std::vector<vertex3dDef> verts(m->nbVertices);
  std::vector<face3dDef> faces(m->nbFaces);
  std::vector<segmentDef> edges(m->nbEdges);
  std::vector<std::vector<int>> corners(m->nbFaces);
  for (int f = 0; f < m->nbFaces; f++)
    corners[f].resize(m->faces[f].nbPoints);
  for (int r = 0; r < runs; r++) {
    auto t0 = std::chrono::steady_clock::now();
    memcpy(verts.data(), m->vertices, sizeof(vertex3dDef) * m->nbVertices);
    // A face record holds only a pointer to its vertexIndexes, so this copies no corners; the loop
    // below does, one memcpy per face.
    memcpy(faces.data(), m->faces, sizeof(face3dDef) * m->nbFaces);
    memcpy(edges.data(), m->edges, sizeof(segmentDef) * m->nbEdges);
    for (int f = 0; f < m->nbFaces; f++)
      memcpy(corners[f].data(), m->faces[f].vertexIndexes, sizeof(int) * m->faces[f].nbPoints);
    double s = benchSeconds(t0);
    if (s < copyBest)
      copyBest = s;
  }
  printf("undo step: %.1f ms\n", undoBest * 1000);
  printf("plain copy of the arrays: %.1f ms\n", copyBest * 1000);
  // Above 1 the undo step is the slower: 30 ms against 20 ms prints 1.50.
  printf("ratio undo step / plain copy: %.2f\n", undoBest / copyBest);
  modDocReset();
  return 0;
}
