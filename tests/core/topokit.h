// Helpers of the topology tests: corner lists, mesh comparison and a few
// hand-made meshes.
#pragma once

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "meshkit.h"
#include "obj3d.h"

typedef std::vector<std::vector<int>> cornerList;

// The vertex indices of every face.
inline cornerList topoCorners(const obj3dDef *m)
{
  cornerList r;
  for (int i = 0; i < m->nbFaces; i++)
    r.push_back(std::vector<int>(m->faces[i].vertexIndexes, m->faces[i].vertexIndexes + m->faces[i].nbPoints));
  return r;
}

inline std::string topoCornerText(const cornerList &c)
{
  std::string s;
  for (auto &f : c) {
    s += "(";
    for (size_t k = 0; k < f.size(); k++)
      s += (k ? " " : "") + std::to_string(f[k]);
    s += ") ";
  }
  return s;
}

// Edges as a sorted set of (low, high, first face, second face).
inline std::vector<meshkitEdgeDef> topoEdgeSet(const obj3dDef *m)
{
  std::vector<meshkitEdgeDef> e = meshkitEdges(m);
  for (auto &x : e) {
    if (x.v0 > x.v1)
      std::swap(x.v0, x.v1);
    if (x.f0 > x.f1)
      std::swap(x.f0, x.f1);
  }
  std::sort(e.begin(), e.end(), [](const meshkitEdgeDef &a, const meshkitEdgeDef &b) {
    return std::vector<int>{a.v0, a.v1, a.f0, a.f1} < std::vector<int>{b.v0, b.v1, b.f0, b.f1};
  });
  return e;
}

// Same vertices (positions), same faces (corners, normals, texture positions,
// colour, plane), and the same edges: in the same order when inOrder, else
// as sets.
inline testing::AssertionResult topoSameMesh(const obj3dDef *a, const obj3dDef *b, bool inOrder)
{
  if (a->nbVertices != b->nbVertices)
    return testing::AssertionFailure() << a->nbVertices << " vertices against " << b->nbVertices;
  for (int v = 0; v < a->nbVertices; v++)
    if (a->vertices[v].x != b->vertices[v].x || a->vertices[v].y != b->vertices[v].y ||
        a->vertices[v].z != b->vertices[v].z)
      return testing::AssertionFailure() << "vertex " << v << " differs";
  if (a->nbNormals != b->nbNormals)
    return testing::AssertionFailure() << a->nbNormals << " normals against " << b->nbNormals;
  if (topoCorners(a) != topoCorners(b))
    return testing::AssertionFailure() << "faces " << topoCornerText(topoCorners(a)) << "\n against "
                                       << topoCornerText(topoCorners(b));
  for (int i = 0; i < a->nbFaces; i++) {
    const face3dDef *fa = &a->faces[i], *fb = &b->faces[i];
    int n = fa->nbPoints;
    if (!fa->normalIndexes != !fb->normalIndexes ||
        (fa->normalIndexes && memcmp(fa->normalIndexes, fb->normalIndexes, n * sizeof(int))))
      return testing::AssertionFailure() << "face " << i << ": normal indices differ";
    if (face3dTextureIndex(fa) != face3dTextureIndex(fb) ||
        (face3dTextureIndex(fa) >= 0 && memcmp(face3dTexturePos(fa), face3dTexturePos(fb), n * sizeof(int[2]))))
      return testing::AssertionFailure() << "face " << i << ": texture differs";
    if (fa->red != fb->red || fa->norm.x != fb->norm.x || fa->norm.y != fb->norm.y || fa->norm.z != fb->norm.z ||
        fa->D != fb->D)
      return testing::AssertionFailure() << "face " << i << ": record differs";
  }
  std::vector<meshkitEdgeDef> ea = inOrder ? meshkitEdges(a) : topoEdgeSet(a);
  std::vector<meshkitEdgeDef> eb = inOrder ? meshkitEdges(b) : topoEdgeSet(b);
  if (!(ea == eb))
    return testing::AssertionFailure() << "edges " << meshkitEdgeText(ea) << "\n against " << meshkitEdgeText(eb);
  for (int i = 0; inOrder && i < a->nbEdges; i++)
    if (memcmp(a->edges[i].attr, b->edges[i].attr, 4))
      return testing::AssertionFailure() << "edge " << i << ": flag bytes differ";
  return testing::AssertionSuccess();
}

// The mesh takes over the contents of other, which is freed.
inline void topoAdopt(obj3dDef *m, obj3dDef *other)
{
  std::swap(*m, *other);
  obj3dFree(other);
}

// The first edge between two different faces, or edge 0.
inline const segmentDef *topoInnerEdge(const obj3dDef *m)
{
  for (int i = 0; i < m->nbEdges; i++)
    if (m->edges[i].face0 != m->edges[i].face1)
      return &m->edges[i];
  return &m->edges[0];
}

// Length of the shortest edge.
inline float topoShortestEdge(const obj3dDef *m)
{
  float best = 1e30f;
  for (int i = 0; i < m->nbEdges; i++) {
    vec3dDef d;
    vec3dSub(&d, &m->vertices[m->edges[i].vertex0], &m->vertices[m->edges[i].vertex1]);
    best = std::min(best, vec3dLength(&d));
  }
  return best;
}
