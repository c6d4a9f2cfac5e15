// Topology operations at 10k, 100k and 1M faces; the time of each should
// grow about linearly with the face count.  Each line gives an operation's
// times and the slope of log(time) over log(faces); the last line gives the
// largest slope.
//
// The input is a grid of hexagons: each cell's lower side is dented inwards
// at its middle (a reflex corner, so the convex copy splits every face in
// two) and its upper side bulges (the dent of the cell above).  For the
// short-edge merge every fourth grid point of every fourth row is moved close
// to the one above it (a collapse) and, elsewhere, every fourth middle point of
// every fourth row close to a corner (a chain point); for the clean-up an unused vertex follows every
// used one.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "benchrun.h"
#include "facerepl.h"
#include "obj3d.h"
#include "polysplit.h"
#include "triangul.h"
#include "vertops.h"
#include "zvmem.h"

namespace {

struct meshDataDef {
  std::vector<float> xyz;
  std::vector<std::vector<int>> faces;
};

// nx x ny hexagon cells.  Grid point (i, j) is vertex j * (nx + 1) + i; the
// middle of the lower side of cell (i, j) follows the grid points.
meshDataDef hexGrid(int nx, int ny, bool shortEdges)
{
  meshDataDef d;
  int nbGrid = (nx + 1) * (ny + 1);
  for (int j = 0; j <= ny; j++)
    for (int i = 0; i <= nx; i++) {
      float x = (float)i;
      float y = (float)j;
      if (shortEdges && i % 4 == 1 && j % 4 == 1 && i < nx && j < ny)
        y += 0.9f;  // near the grid point above: a vertex collapses
      d.xyz.insert(d.xyz.end(), {x, y, 0.0f});
    }
  for (int j = 0; j <= ny; j++)
    for (int i = 0; i < nx; i++) {
      // Near the lower right corner: the middle point of a chain goes.
      bool nudge = shortEdges && i % 4 == 3 && j % 4 == 3;
      d.xyz.insert(d.xyz.end(), {i + (nudge ? 0.93f : 0.5f), j + (nudge ? 0.02f : 0.3f), 0.0f});
    }
  auto grid = [&](int i, int j) { return j * (nx + 1) + i; };
  auto mid = [&](int i, int j) { return nbGrid + j * nx + i; };
  for (int j = 0; j < ny; j++)
    for (int i = 0; i < nx; i++)
      d.faces.push_back({grid(i, j), mid(i, j), grid(i + 1, j), grid(i + 1, j + 1), mid(i, j + 1), grid(i, j + 1)});
  return d;
}

// A mesh of the data; with spread, an unused vertex after every used one.
obj3dDef *makeMesh(const meshDataDef &d, bool spread)
{
  obj3dDef *m = obj3dNew();
  int nv = (int)d.xyz.size() / 3, step = spread ? 2 : 1;
  m->nbVertices = nv * step;
  m->vertices = (vertex3dDef *)memCalloc(m->nbVertices, sizeof(vertex3dDef));
  for (int v = 0; v < nv; v++) {
    m->vertices[v * step].x = d.xyz[3 * v];
    m->vertices[v * step].y = d.xyz[3 * v + 1];
    m->vertices[v * step].z = d.xyz[3 * v + 2];
  }
  m->nbFaces = (int)d.faces.size();
  m->faces = face3dArrayNew(m->nbFaces);
  for (int i = 0; i < m->nbFaces; i++) {
    face3dDef *f = &m->faces[i];
    f->nbPoints = (int)d.faces[i].size();
    f->vertexIndexes = (int *)memAlloc(f->nbPoints * sizeof(int));
    for (int k = 0; k < f->nbPoints; k++)
      f->vertexIndexes[k] = d.faces[i][k] * step;
  }
  obj3dUpdateGeometry(m);
  obj3dBuildEdges(m, NULL);
  return m;
}

double now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct opDef {
  const char *name;
  bool shortEdges, spread;
  // Runs the operation on m; returns a count to print (faces or vertices after).
  int (*run)(obj3dDef *m);
};

const opDef ops[] = {
    {"triangulate", false, false,
     [](obj3dDef *m) {
       obj3dTriangulate(m);
       return m->nbFaces;
     }},
    {"convex copy", false, false,
     [](obj3dDef *m) {
       obj3dDef *c = obj3dConvexCopy(m);
       int n = c->nbFaces;
       obj3dFree(c);
       return n;
     }},
    {"merge short edges", true, false,
     [](obj3dDef *m) {
       obj3dMergeShortEdges(m, 0.2f);
       return m->nbVertices;
     }},
    {"clean-up, half unused", false, true,
     [](obj3dDef *m) {
       obj3dCleanUp(m);
       return m->nbVertices;
     }},
};

}  // namespace

int main(int argc, char **argv)
{
  benchPinRunner(argc, argv, "");
  const int sides[3][2] = {{100, 100}, {316, 316}, {1000, 1000}};
  double worst = 0;
  for (const opDef &op : ops) {
    double t[3], n[3];
    int results[3];
    for (int s = 0; s < 3; s++) {
      meshDataDef d = hexGrid(sides[s][0], sides[s][1], op.shortEdges);
      obj3dDef *m = makeMesh(d, op.spread);
      n[s] = m->nbFaces;
      double best = 1e30;
      // The best of three runs on fresh copies: the later ones find the memory
      // the first gave back, at every size alike.
      const int runs = 3;
      for (int r = 0; r < runs; r++) {
        obj3dDef *work = r + 1 < runs ? obj3dCopy(m) : m;
        double t0 = now();
        results[s] = op.run(work);
        best = std::min(best, now() - t0);
        if (work != m)
          obj3dFree(work);
      }
      t[s] = best;
      obj3dFree(m);
    }
    // Least-squares slope of log t over log n.
    double mx = 0, my = 0, sxy = 0, sxx = 0;
    for (int s = 0; s < 3; s++) {
      mx += log(n[s]) / 3;
      my += log(t[s]) / 3;
    }
    for (int s = 0; s < 3; s++) {
      sxy += (log(n[s]) - mx) * (log(t[s]) - my);
      sxx += (log(n[s]) - mx) * (log(n[s]) - mx);
    }
    double slope = sxy / sxx;
    worst = std::max(worst, slope);
    printf("%-22s", op.name);
    for (int s = 0; s < 3; s++)
      printf("  %7.0f faces %8.4f s (%d)", n[s], t[s], results[s]);
    printf("  exponent %.2f\n", slope);
  }
  printf("scaling exponent: %.2f\n", worst);
  return 0;
}
