// Test meshes shared by the mesh benchmarks: a bumpy grid of quads and a UV
// sphere of triangles, as flat face lists and as obj3dDef.
#pragma once

#include <math.h>
#include <string.h>

#include <chrono>
#include <functional>
#include <vector>

#include "obj3d.h"
#include "zvmem.h"

struct benchMeshDef {
  std::vector<float> xyz;     // x, y, z per vertex
  std::vector<int> counts;    // corners per face
  std::vector<int> corners;   // vertex indices, face after face
};

// n x n quads over [0, n]^2 with a gentle bump in z.
inline benchMeshDef benchGrid(int n)
{
  benchMeshDef m;
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++)
      m.xyz.insert(m.xyz.end(), {(float)i, (float)j, (float)(2.0 * sin(i * 0.1) * cos(j * 0.13))});
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      int v = j * (n + 1) + i;
      m.counts.push_back(4);
      m.corners.insert(m.corners.end(), {v, v + 1, v + n + 2, v + n + 1});
    }
  return m;
}

// A closed unit sphere: rings - 1 bands of segments quads, each split into
// two triangles, and a fan at each pole: 2 segments (rings - 1) triangles.
inline benchMeshDef benchSphere(int rings, int segments)
{
  benchMeshDef m;
  m.xyz = {0, 0, 1};
  for (int r = 1; r < rings; r++)
    for (int s = 0; s < segments; s++) {
      double th = M_PI * r / rings, ph = 2 * M_PI * s / segments;
      m.xyz.insert(m.xyz.end(), {(float)(sin(th) * cos(ph)), (float)(sin(th) * sin(ph)), (float)cos(th)});
    }
  m.xyz.insert(m.xyz.end(), {0, 0, -1});
  int south = (int)m.xyz.size() / 3 - 1;
  auto at = [segments](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
  auto tri = [&m](int a, int b, int c) {
    m.counts.push_back(3);
    m.corners.insert(m.corners.end(), {a, b, c});
  };
  for (int s = 0; s < segments; s++)
    tri(0, at(1, s), at(1, s + 1));
  for (int r = 1; r + 1 < rings; r++)
    for (int s = 0; s < segments; s++) {
      tri(at(r, s), at(r + 1, s), at(r + 1, s + 1));
      tri(at(r, s), at(r + 1, s + 1), at(r, s + 1));
    }
  for (int s = 0; s < segments; s++)
    tri(south, at(rings - 1, s + 1), at(rings - 1, s));
  return m;
}

// The mesh as obj3dDef with its vertices and faces' corner lists only, as a
// reader leaves them: no planes, bounding sphere or edges.  Free with
// obj3dFree.
inline obj3dDef *benchBareObj(const benchMeshDef &b)
{
  obj3dDef *m = obj3dNew();
  m->nbVertices = (int)b.xyz.size() / 3;
  m->vertices = (vertex3dDef *)memCalloc(m->nbVertices, sizeof(vertex3dDef));
  for (int i = 0; i < m->nbVertices; i++) {
    m->vertices[i].x = b.xyz[3 * i];
    m->vertices[i].y = b.xyz[3 * i + 1];
    m->vertices[i].z = b.xyz[3 * i + 2];
  }
  m->nbFaces = (int)b.counts.size();
  m->faces = face3dArrayNew(m->nbFaces);
  // The corner lists from one pool, as a builder that knows its corners does.
  memPoolDef *pool = memPoolNew(m->nbFaces, (int64_t)b.corners.size() * (int64_t)sizeof(int));
  for (int f = 0, at = 0; f < m->nbFaces; at += b.counts[f++]) {
    m->faces[f].nbPoints = b.counts[f];
    m->faces[f].vertexIndexes = (int *)memPoolAlloc(pool, b.counts[f] * sizeof(int));
    memcpy(m->faces[f].vertexIndexes, &b.corners[at], b.counts[f] * sizeof(int));
  }
  memPoolDone(pool);
  return m;
}

// The mesh as obj3dDef with planes and bounding sphere; edges built when
// withEdges is set.  Free with obj3dFree.
inline obj3dDef *benchObj(const benchMeshDef &b, bool withEdges)
{
  obj3dDef *m = benchBareObj(b);
  obj3dUpdateGeometry(m);
  if (withEdges)
    obj3dBuildEdges(m, NULL);
  return m;
}

inline double benchSeconds(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The best of runs timings of fn, in seconds.
inline double benchBestSeconds(int runs, const std::function<void()> &fn)
{
  double best = 1e30;
  for (int i = 0; i < runs; i++) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    double s = benchSeconds(t0);
    if (s < best)
      best = s;
  }
  return best;
}
