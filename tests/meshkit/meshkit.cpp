// Fixture meshes, the reference edge builder and the mesh validator for tests.
#include "meshkit.h"

#include <math.h>
#include <string.h>

#include <map>
#include <utility>

#include "corereset.h"
#include "tables.h"
#include "zvmem.h"

// Builds small meshes of known shape and checks meshes after tests have operated on them. Most
// builders gather coordinates and corner lists and end in buildFlat, which allocates the object,
// fills it and derives its geometry and edges; the tagged cube then adds normals and texture
// positions on top. The checks only read the mesh and report the first fault as a gtest result.
// The reference edge list is computed without the library's edge builder, so the two can be
// compared. SetUp fills the lookup tables and resets shared state before a test builds anything.
void MeshTest::SetUp()
{
  trigInit();
  colorTablesInit();
  coreResetAll();
}

// A mesh from flat arrays: nv vertices, nf faces of counts[i] corners whose
// indices follow one another in corners.
static obj3dDef *buildFlat(int nv, const float *xyz, int nf, const int *counts, const int *corners)
{
  obj3dDef *obj = obj3dNew();
  obj->nbVertices = nv;
  // Zeroed allocation, so vertex fields other than x, y and z start at 0.
  obj->vertices = (vertex3dDef *)memCalloc(nv, sizeof(vertex3dDef));
  for (int i = 0; i < nv; i++) {
    obj->vertices[i].x = xyz[3 * i];
    obj->vertices[i].y = xyz[3 * i + 1];
    obj->vertices[i].z = xyz[3 * i + 2];
  }
  obj->nbFaces = nf;
  obj->faces = face3dArrayNew(nf);
  for (int i = 0; i < nf; i++) {
    face3dDef *f = &obj->faces[i];
    f->nbPoints = counts[i];
    f->vertexIndexes = (int *)memAlloc(f->nbPoints * sizeof(int));
    // Each face owns its own copy of its corner indices. The cursor then moves on by this face's
    // count, so the counts must add up to the length of corners.
    memcpy(f->vertexIndexes, corners, f->nbPoints * sizeof(int));
    corners += f->nbPoints;
  }
  // Both calls derive data from the vertices and faces, so they come after the arrays are
  // complete.
  obj3dUpdateGeometry(obj);
  obj3dBuildEdges(obj, NULL);
  return obj;
}

obj3dDef *meshkitBuild(const std::vector<float> &xyz, const std::vector<std::vector<int>> &faces)
{
  std::vector<int> counts, corners;
  for (auto &f : faces) {
    counts.push_back((int)f.size());
    corners.insert(corners.end(), f.begin(), f.end());
  }
  // The vertex count is rounded down, so one or two leftover floats in xyz are ignored.
  return buildFlat((int)(xyz.size() / 3), xyz.data(), (int)faces.size(), counts.data(), corners.data());
}

obj3dDef *meshkitQuad()
{
  return meshkitBuild({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{0, 1, 2, 3}});
}

// Appends a box to the lists, so several can share one mesh. Bits 0, 1 and 2 of the corner number
// pick the x, y and z side: corner 5 (binary 101) is (x1, y0, z1). The quads wind outward as long
// as each low bound is below its high one; swapping a single pair turns the box inside out.
static void boxInto(std::vector<float> &xyz, std::vector<std::vector<int>> &faces, float x0, float y0, float z0,
                    float x1, float y1, float z1)
{
  // Vertices already present shift the new indices: a second box starts at 8.
  int base = (int)(xyz.size() / 3);
  for (int i = 0; i < 8; i++) {
    xyz.push_back(i & 1 ? x1 : x0);
    xyz.push_back(i & 2 ? y1 : y0);
    xyz.push_back(i & 4 ? z1 : z0);
  }
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (auto &q : quads)
    faces.push_back({base + q[0], base + q[1], base + q[2], base + q[3]});
}

obj3dDef *meshkitBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
  std::vector<float> xyz;
  std::vector<std::vector<int>> faces;
  boxInto(xyz, faces, x0, y0, z0, x1, y1, z1);
  return meshkitBuild(xyz, faces);
}

obj3dDef *meshkitCube()
{
  return meshkitBox(0, 0, 0, 1, 1, 1);
}

obj3dDef *meshkitTetra()
{
  return meshkitBuild({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

obj3dDef *meshkitGrid(int nx, int ny)
{
  std::vector<float> xyz;
  std::vector<int> counts((size_t)nx * ny, 4), corners;
  for (int j = 0; j <= ny; j++)
    for (int i = 0; i <= nx; i++)
      xyz.insert(xyz.end(), {(float)i, (float)j, 0.0f});
  for (int j = 0; j < ny; j++)
    for (int i = 0; i < nx; i++) {
      // A row holds nx + 1 vertices, so the one above v is v + nx + 1. In a 3 x 2 grid, cell i =
      // 1, j = 1 has v = 5 and corners 5, 6, 10, 9, counterclockwise seen from +z.
      int v = j * (nx + 1) + i;
      corners.insert(corners.end(), {v, v + 1, v + nx + 2, v + nx + 1});
    }
  return buildFlat((int)(xyz.size() / 3), xyz.data(), nx * ny, counts.data(), corners.data());
}

obj3dDef *meshkitLHex()
{
  return meshkitBuild({0, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0, 1, 2, 0, 0, 2, 0}, {{0, 1, 2, 3, 4, 5}});
}

poly2dDef *meshkitPolygon(std::initializer_list<float> xy)
{
  poly2dDef *p = poly2dNew((int)xy.size() / 2);
  int i = 0;
  // Steps two values at a time and stops only on landing exactly at the end, so the list must hold
  // an even number of values.
  for (auto it = xy.begin(); it != xy.end(); it += 2, i++)
    p->points[i] = {it[0], it[1]};
  return p;
}

obj3dDef *meshkitCylinderRing(int sides)
{
  std::vector<float> xyz;
  std::vector<std::vector<int>> faces;
  for (int z = 0; z < 2; z++)
    for (int i = 0; i < sides; i++) {
      double a = 2.0 * M_PI * i / sides;
      xyz.insert(xyz.end(), {(float)cos(a), (float)sin(a), (float)z});
    }
  for (int i = 0; i < sides; i++) {
    // The modulo joins the last side to the first: with 6 sides, i = 5 gives j = 0 and the face 5,
    // 0, 6, 11. No caps are added, so both rims stay open.
    int j = (i + 1) % sides;
    faces.push_back({i, j, sides + j, sides + i});
  }
  return meshkitBuild(xyz, faces);
}

obj3dDef *meshkitTwoCubes()
{
  std::vector<float> xyz;
  std::vector<std::vector<int>> faces;
  boxInto(xyz, faces, 0, 0, 0, 1, 1, 1);
  boxInto(xyz, faces, 3, 0, 0, 4, 1, 1);
  return meshkitBuild(xyz, faces);
}

obj3dDef *meshkitFan(int n)
{
  std::vector<float> xyz = {0, 0, 0};
  std::vector<std::vector<int>> faces;
  for (int i = 0; i < n; i++) {
    double a = 2.0 * M_PI * i / n;
    xyz.insert(xyz.end(), {(float)cos(a), (float)sin(a), 0.0f});
    // The rim starts at vertex 1 and wraps: with n = 5 the last triangle is 0, 5, 1.
    faces.push_back({0, 1 + i, 1 + (i + 1) % n});
  }
  return meshkitBuild(xyz, faces);
}

// Tags of vertex v: its normal is normals[nbTagged - 1 - v] = (v, -v, 0.5) and
// its texture position (3v + 1, 7v + 2).  The reversed normal order keeps
// normal indices unlike vertex indices.
static int tagNormalIndex(int v, int nbTagged)
{
  // With 8 tagged vertices, vertex 2 has normal 5, so code that mixes up the two kinds of index
  // reads a wrong tag.
  return nbTagged - 1 - v;
}

obj3dDef *meshkitTagged()
{
  obj3dDef *obj = meshkitCube();
  int n = obj->nbVertices;
  obj->nbNormals = n;
  obj->normals = (vertex3dDef *)memCalloc(n, sizeof(vertex3dDef));
  for (int v = 0; v < n; v++) {
    vertex3dDef *p = &obj->normals[tagNormalIndex(v, n)];
    p->x = (float)v;
    p->y = (float)-v;
    p->z = 0.5f;
  }
  obj->nbTextures = 1;
  obj->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  for (int i = 0; i < obj->nbFaces; i++) {
    face3dDef *f = &obj->faces[i];
    f->normalIndexes = (int *)memAlloc(f->nbPoints * sizeof(int));
    face3dSetTexture(f, 0);
    for (int k = 0; k < f->nbPoints; k++) {
      int v = f->vertexIndexes[k];
      f->normalIndexes[k] = tagNormalIndex(v, n);
      // Vertex 3 gets (10, 23). The tag depends on the vertex alone, so the faces meeting at a
      // vertex agree on it.
      face3dTexturePos(f)[k][0] = 3 * v + 1;
      face3dTexturePos(f)[k][1] = 7 * v + 2;
    }
    f->drawFunc = draw3dFaceTexturePhong;
  }
  return obj;
}

// The fixture table stores functions without arguments, so builders that take a size are wrapped
// with a fixed one.
static obj3dDef *grid32()
{
  return meshkitGrid(3, 2);
}
static obj3dDef *ring6()
{
  return meshkitCylinderRing(6);
}
static obj3dDef *fan5()
{
  return meshkitFan(5);
}

// The last value is V - E + F: the grid has 12 - 17 + 6 = 1, the open ring 12 - 18 + 6 = 0, and
// two separate cubes 2 + 2 = 4.
const meshkitFixtureDef meshkitFixtures[] = {
    {"quad", meshkitQuad, 1},         {"cube", meshkitCube, 2},       {"tetra", meshkitTetra, 2},
    {"grid", grid32, 1},              {"lhex", meshkitLHex, 1},       {"ring", ring6, 0},
    {"twocubes", meshkitTwoCubes, 4}, {"fan", fan5, 1},               {"tagged", meshkitTagged, 2},
};
const int meshkitNbFixtures = sizeof meshkitFixtures / sizeof meshkitFixtures[0];

// ---- Checks -----------------------------------------------------------------------

int meshkitEuler(const obj3dDef *obj)
{
  // Corner indices are used here unchecked, so they must lie in 0..nbVertices - 1. Vertices that
  // no face uses are not counted and don't shift the result.
  std::vector<char> used(obj->nbVertices, 0);
  int nbUsed = 0;
  for (int i = 0; i < obj->nbFaces; i++)
    for (int k = 0; k < obj->faces[i].nbPoints; k++) {
      char &u = used[obj->faces[i].vertexIndexes[k]];
      nbUsed += !u;
      u = 1;
    }
  // A shallow copy takes the new edge list, leaving the edge fields of obj as they were. Vertices
  // and faces are still shared with obj, so only the edges are freed.
  obj3dDef fresh = *obj;
  obj3dBuildEdges(&fresh, NULL);
  if (fresh.edges)
    memFree(fresh.edges);
  return nbUsed - fresh.nbEdges + obj->nbFaces;
}

testing::AssertionResult meshkitTagOk(const obj3dDef *obj, int nbTagged)
{
  for (int i = 0; i < obj->nbFaces; i++) {
    const face3dDef *f = &obj->faces[i];
    for (int k = 0; k < f->nbPoints; k++) {
      int v = f->vertexIndexes[k];
      // Vertices from nbTagged up carry no tags, so corners on them are skipped, and a face made
      // only of such vertices may lack normals and texture positions.
      if (v >= nbTagged)
        continue;
      if (!f->normalIndexes)
        return testing::AssertionFailure() << "face " << i << " lost its normal indices";
      int n = f->normalIndexes[k];
      // Comparing x is enough, since it holds the vertex number. A corner may also point to a
      // normal past the tagged ones, which is accepted.
      if (n < nbTagged && obj->normals[n].x != (float)v)
        return testing::AssertionFailure() << "face " << i << " corner " << k << ": vertex " << v
                                           << " carries the normal of vertex " << obj->normals[n].x;
      if (face3dTextureIndex(f) < 0 || !face3dTexturePos(f))
        return testing::AssertionFailure() << "face " << i << " lost its texture positions";
      if (face3dTexturePos(f)[k][0] != 3 * v + 1 || face3dTexturePos(f)[k][1] != 7 * v + 2)
        return testing::AssertionFailure() << "face " << i << " corner " << k << ": vertex " << v
                                           << " carries texture position (" << face3dTexturePos(f)[k][0] << ", "
                                           << face3dTexturePos(f)[k][1] << ")";
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult meshkitValidate(const obj3dDef *obj, int flags, int euler)
{
  char why[256];
  // Runs first because the later checks follow the mesh's indices and pointers without testing
  // them.
  if (!obj3dValidate(obj, why, sizeof why))
    return testing::AssertionFailure() << why;
  if ((flags & MESHKIT_EDGES) && obj->nbFaces > 0 && obj->nbEdges == 0)
    return testing::AssertionFailure() << "edge list not built";
  if (flags & MESHKIT_TAGS) {
    testing::AssertionResult r = meshkitTagOk(obj, 8);
    if (!r)
      return r;
  }
  if (euler != MESHKIT_ANY_EULER) {
    int e = meshkitEuler(obj);
    if (e != euler)
      return testing::AssertionFailure() << "Euler characteristic " << e << ", expected " << euler;
  }
  return testing::AssertionSuccess();
}

// ---- Edges ------------------------------------------------------------------------

std::vector<meshkitEdgeDef> meshkitEdges(const obj3dDef *obj)
{
  std::vector<meshkitEdgeDef> r;
  for (int i = 0; i < obj->nbEdges; i++) {
    const segmentDef *e = &obj->edges[i];
    r.push_back({e->vertex0, e->vertex1, e->face0, e->face1});
  }
  return r;
}

std::vector<meshkitEdgeDef> meshkitReferenceEdges(const face3dDef *faces, int count)
{
  // Bucket count and insertion order decide the order of the result, so changing either breaks
  // comparison with a built list. Six faces give 6 / 5 + 1 = 2 buckets, and edge (0, 1) goes to
  // bucket 1.
  int nb = count / 5 + 1;
  std::vector<std::vector<meshkitEdgeDef>> buckets(nb);  // each bucket's list, front first
  for (int i = 0; i < count; i++) {
    const face3dDef *f = &faces[i];
    for (int k = 0; k < f->nbPoints; k++) {
      // Each corner is paired with the one before it, so a face's closing side is handled first,
      // at k = 0.
      int a = f->vertexIndexes[k], b = f->vertexIndexes[k ? k - 1 : f->nbPoints - 1];
      int low = a < b ? a : b, high = a < b ? b : a;
      int64_t sum = ((int64_t)low + high) % nb;  // indices outside the mesh too
      // The remainder of a negative sum is negative in C++: with 2 buckets, -3 % 2 is -1, which
      // becomes bucket 1. The 64-bit sum keeps large indices from overflowing.
      std::vector<meshkitEdgeDef> &bucket = buckets[sum < 0 ? sum + nb : sum];
      bool found = false;
      for (auto &e : bucket)
        if (e.v0 == low && e.v1 == high) {
          // A later face overwrites f1, so an edge shared by three faces keeps the first and the
          // last.
          e.f1 = i;
          found = true;
          break;
        }
      // f0 and f1 both start as this face, so a border edge ends with the two equal.
      if (!found)
        bucket.insert(bucket.begin(), {low, high, i, i});
    }
  }
  std::vector<meshkitEdgeDef> r;
  for (auto &bucket : buckets)
    r.insert(r.end(), bucket.begin(), bucket.end());
  return r;
}

std::string meshkitEdgeText(const std::vector<meshkitEdgeDef> &edges)
{
  std::string s;
  char buf[64];
  for (auto &e : edges) {
    // Four ints of up to 11 characters plus punctuation take at most 50, so the buffer holds any
    // edge.
    snprintf(buf, sizeof buf, "(%d %d %d %d) ", e.v0, e.v1, e.f0, e.f1);
    s += buf;
  }
  return s;
}

testing::AssertionResult meshkitFacesFacing(const obj3dDef *obj, int from, const vec3dDef *centre, int sign)
{
  vec3dDef c;
  if (centre)
    c = *centre;
  else
    obj3dCentroid(obj, &c);
  for (int f = from; f < obj->nbFaces; f++) {
    const face3dDef &face = obj->faces[f];
    vec3dDef mid = {0, 0, 0};
    for (int k = 0; k < face.nbPoints; k++)
      vec3dAdd(&mid, &mid, &obj->vertices[face.vertexIndexes[k]]);
    vec3dDivInt(&mid, face.nbPoints);
    vec3dSub(&mid, &mid, &c);
    // Written as a negated test so that a zero or NaN product fails too. For the unit cube's top
    // face, the corner mean minus the centre is (0, 0, 0.5), and its product with the normal (0,
    // 0, 1) is 0.5, which passes.
    if (!(sign * vec3dDot(&mid, &face.norm) > 0.0f))
      return testing::AssertionFailure() << "face " << f << (sign > 0 ? " faces inward" : " faces outward");
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult meshkitClosed(const obj3dDef *obj)
{
  std::map<std::pair<int, int>, int> sides;  // directed side -> times run
  for (int f = 0; f < obj->nbFaces; f++) {
    const face3dDef &face = obj->faces[f];
    for (int k = 0; k < face.nbPoints; k++)
      sides[{face.vertexIndexes[k], face.vertexIndexes[(k + 1) % face.nbPoints]}]++;
  }
  // The map is sorted, so the side reported is the lowest faulty vertex pair, not the first in
  // face order. A mesh without faces passes.
  for (const auto &s : sides) {
    auto back = sides.find({s.first.second, s.first.first});
    if (s.second != 1 || back == sides.end() || back->second != 1)
      return testing::AssertionFailure() << "side " << s.first.first << "-" << s.first.second << " run " << s.second
                                         << " times, back " << (back == sides.end() ? 0 : back->second);
  }
  return testing::AssertionSuccess();
}
