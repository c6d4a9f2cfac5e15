// Helpers of the tests of the mesh edits that open, cut and orient meshes:
// tubes, spheres and prisms, the directed-side check and the volume.
#pragma once

#include <math.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dbledge.h"
#include "massprop.h"
#include "meshkit.h"
#include "obj3d.h"

// An open tube of radius 1 around z: rings + 1 rings of sides vertices at
// z = 0, 1, .., rings (ring r holds vertices r * sides ..), quads outward.
inline obj3dDef *solidTube(int sides, int rings)
{
  std::vector<float> xyz;
  std::vector<std::vector<int>> faces;
  for (int r = 0; r <= rings; r++)
    for (int i = 0; i < sides; i++) {
      double a = 2.0 * M_PI * i / sides;
      xyz.insert(xyz.end(), {(float)cos(a), (float)sin(a), (float)r});
    }
  for (int r = 0; r < rings; r++)
    for (int i = 0; i < sides; i++) {
      int j = (i + 1) % sides;
      faces.push_back({r * sides + i, r * sides + j, (r + 1) * sides + j, (r + 1) * sides + i});
    }
  return meshkitBuild(xyz, faces);
}

// A closed sphere of radius 1: nu meridians, nv - 1 rings of quads between
// the poles and triangle fans at them; outward.
inline obj3dDef *solidSphere(int nu, int nv)
{
  std::vector<float> xyz = {0, 0, -1};
  std::vector<std::vector<int>> faces;
  for (int j = 1; j < nv; j++) {
    double t = M_PI * j / nv - M_PI / 2;
    for (int i = 0; i < nu; i++) {
      double a = 2.0 * M_PI * i / nu;
      xyz.insert(xyz.end(), {(float)(cos(t) * cos(a)), (float)(cos(t) * sin(a)), (float)sin(t)});
    }
  }
  int top = (int)(xyz.size() / 3);
  xyz.insert(xyz.end(), {0, 0, 1});
  auto ring = [&](int j, int i) { return 1 + (j - 1) * nu + (i % nu); };
  for (int i = 0; i < nu; i++)
    faces.push_back({0, ring(1, i + 1), ring(1, i)});
  for (int j = 1; j + 1 < nv; j++)
    for (int i = 0; i < nu; i++)
      faces.push_back({ring(j, i), ring(j, i + 1), ring(j + 1, i + 1), ring(j + 1, i)});
  for (int i = 0; i < nu; i++)
    faces.push_back({top, ring(nv - 1, i), ring(nv - 1, i + 1)});
  return meshkitBuild(xyz, faces);
}

// A closed prism over a counter-clockwise outline (x, y pairs) from z0 to
// z1: bottom, top, then the sides; outward.
inline obj3dDef *solidPrism(const std::vector<float> &outline, float z0, float z1)
{
  int n = (int)outline.size() / 2;
  std::vector<float> xyz;
  std::vector<std::vector<int>> faces(2);
  for (int z = 0; z < 2; z++)
    for (int i = 0; i < n; i++)
      xyz.insert(xyz.end(), {outline[2 * i], outline[2 * i + 1], z ? z1 : z0});
  for (int i = 0; i < n; i++) {
    faces[0].push_back(n - 1 - i);
    faces[1].push_back(n + i);
    int j = (i + 1) % n;
    faces.push_back({i, j, n + j, n + i});
  }
  return meshkitBuild(xyz, faces);
}

// Every directed side (corner k to corner k + 1) used once at most and, when
// closed, its reverse used once too.
inline testing::AssertionResult solidSidesOk(const obj3dDef *m, bool closed)
{
  std::map<std::pair<int, int>, int> used;
  for (int i = 0; i < m->nbFaces; i++) {
    const face3dDef *f = &m->faces[i];
    for (int k = 0; k < f->nbPoints; k++)
      used[{f->vertexIndexes[k], f->vertexIndexes[(k + 1) % f->nbPoints]}]++;
  }
  for (auto &u : used) {
    if (u.second != 1)
      return testing::AssertionFailure() << "side " << u.first.first << "->" << u.first.second << " used "
                                         << u.second << " times";
    if (closed && !used.count({u.first.second, u.first.first}))
      return testing::AssertionFailure() << "side " << u.first.first << "->" << u.first.second
                                         << " has no reverse";
  }
  return testing::AssertionSuccess();
}

// Volume of a closed mesh with outward faces (planes must be current).
inline double solidVolume(const obj3dDef *m)
{
  massPropsDef *p = obj3dMassProperties(m, 1.0f);
  double v = p ? p->mass : 0.0;
  massPropsFree(p);
  return v;
}

// Items (intptr_t)v of a new list in the given order (the first value
// first); free with listFree.
inline listDef *solidList(const std::vector<int> &values)
{
  listDef *l = NULL;
  for (auto it = values.rbegin(); it != values.rend(); ++it)
    listAdd(&l, (void *)(intptr_t)*it);
  return l;
}

// The index of the edge joining a and b, -1 when none.
inline int solidEdge(const obj3dDef *m, int a, int b)
{
  for (int i = 0; i < m->nbEdges; i++)
    if ((m->edges[i].vertex0 == a && m->edges[i].vertex1 == b) ||
        (m->edges[i].vertex0 == b && m->edges[i].vertex1 == a))
      return i;
  return -1;
}

// The corners of face i.
inline std::vector<int> solidCorners(const obj3dDef *m, int i)
{
  return std::vector<int>(m->faces[i].vertexIndexes, m->faces[i].vertexIndexes + m->faces[i].nbPoints);
}

// Every face's corners as text, "(a b c) (d e f g) ...".
inline std::string solidCornerText(const obj3dDef *m)
{
  std::string s;
  for (int i = 0; i < m->nbFaces; i++) {
    s += "(";
    for (int k = 0; k < m->faces[i].nbPoints; k++)
      s += (k ? " " : "") + std::to_string(m->faces[i].vertexIndexes[k]);
    s += ") ";
  }
  return s;
}

// Every entry of d names a vertex of the mesh that lies at base + at x
// direction.
inline testing::AssertionResult solidEntriesAt(const doubleEdgesDef *d, float at)
{
  for (int i = 0; i < d->count; i++) {
    const doubleEdgesEntryDef *e = &d->entries[i];
    if (e->index < 0 || e->index >= d->mesh->nbVertices)
      return testing::AssertionFailure() << "entry " << i << " names vertex " << e->index;
    const vertex3dDef *p = &d->mesh->vertices[e->index];
    vec3dDef want = {e->base.x + at * e->direction.x, e->base.y + at * e->direction.y,
                     e->base.z + at * e->direction.z};
    if (fabsf(p->x - want.x) > 1e-6f || fabsf(p->y - want.y) > 1e-6f || fabsf(p->z - want.z) > 1e-6f)
      return testing::AssertionFailure() << "entry " << i << " is not at distance " << at;
  }
  return testing::AssertionSuccess();
}

// An edit that handed back d: its entry count, the mesh's sizes, a valid
// mesh of that Euler characteristic whose faces run one way along every
// side (each side met from both ways when closed), and the entries at
// distance at.
inline void solidExpectEdit(const obj3dDef *m, const doubleEdgesDef *d, int count, int vertices, int faces,
                            int euler, bool closed, float at)
{
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->count, count);
  EXPECT_EQ(m->nbVertices, vertices);
  EXPECT_EQ(m->nbFaces, faces);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, euler));
  EXPECT_TRUE(solidSidesOk(m, closed));
  EXPECT_TRUE(solidEntriesAt(d, at));
}
