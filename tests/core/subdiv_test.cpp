// Catmull-Clark subdivision: layout, the border, crease and corner rules,
// texture positions, and positions against OpenSubdiv's reference output.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "meshkit.h"
#include "subdivkit.h"
#include "subdiv.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

// Subdivides small meshes with obj3dSubdivideCatmullClark and compares counts, indexes and
// positions with values worked by hand, with a second run, or with reference files. The tests rely
// on one layout: a mesh of V vertices, E edges and F faces gives its V moved vertices, then E edge
// points, then F face points, and one quad per face corner in face order. So edge point j is at V
// + j and face point f at V + E + f. A border edge is recognised by face0 equal to face1, a sharp
// one by attr[2] of 255. The input mesh stays with the caller, who frees it as well as the result.
class SubdivTest : public MeshTest {};

// Linear search that ignores the direction of the edge and returns the first match, or -1 when no
// edge joins the two vertices.
int findEdge(const obj3dDef *m, int a, int b)
{
  for (int j = 0; j < m->nbEdges; j++)
    if ((m->edges[j].vertex0 == a && m->edges[j].vertex1 == b) ||
        (m->edges[j].vertex0 == b && m->edges[j].vertex1 == a))
      return j;
  return -1;
}

void markSharp(obj3dDef *m, int a, int b)
{
  int j = findEdge(m, a, b);
  // A fatal check returns from this helper only, so a missing edge is reported and the write to
  // index -1 is skipped, while the calling test goes on. Such checks compile only in functions
  // returning void.
  ASSERT_GE(j, 0) << a << "-" << b;
  m->edges[j].attr[2] = 255;
}

int nbBorderEdges(const obj3dDef *m)
{
  int n = 0;
  // A border edge has one face and holds its index in both fields, so the comparison adds 1 for it
  // and 0 for an edge between two different faces.
  for (int j = 0; j < m->nbEdges; j++)
    n += m->edges[j].face0 == m->edges[j].face1;
  return n;
}

// The sum of the corners over the faces is the number of quads one level must give: 6 * 4 = 24 for
// a cube.
int nbCorners(const obj3dDef *m)
{
  int n = 0;
  for (int i = 0; i < m->nbFaces; i++)
    n += m->faces[i].nbPoints;
  return n;
}

// One level of m, checked for its counts and its validity.
obj3dDef *subdivided(obj3dDef *m, int nbVertices, int nbFaces, int nbEdges, int euler)
{
  obj3dDef *s = obj3dSubdivideCatmullClark(m);
  // EXPECT and not ASSERT, because a function with a return value cannot use the fatal form. On
  // failure an empty object takes the place of the result, so the caller has something to free in
  // both cases.
  EXPECT_NE(s, nullptr);
  if (!s)
    return obj3dNew();
  EXPECT_EQ(s->nbVertices, nbVertices);
  EXPECT_EQ(s->nbFaces, nbFaces);
  EXPECT_EQ(s->nbEdges, nbEdges);
  EXPECT_TRUE(meshkitValidate(s, MESHKIT_EDGES, euler));
  return s;
}

// ---- Layout -------------------------------------------------------------------

TEST_F(SubdivTest, CubeOneAndTwoLevels)
{
  obj3dDef *m = meshkitCube();
  // Reserved before the call so that the shade values written during subdivision can be read back
  // below.
  ASSERT_TRUE(obj3dReserveShades(m));
  obj3dDef *s = subdivided(m, 26, 24, 48, 2);
  // No sharp edge: a corner moves inward along the diagonal, to
  // (1 - 7/12) 0 + (face points 1, 1, 1) / 36 + 3 (neighbours 1, 1, 1) / 18.
  expectPoint(s->vertices[0], 7 / 36.0f, 7 / 36.0f, 7 / 36.0f, "corner 0");
  // The opposite corner is the mirror image of corner 0 about the cube's centre: 1 - 7/36 = 29/36.
  expectPoint(s->vertices[7], 29 / 36.0f, 29 / 36.0f, 29 / 36.0f, "corner 7");
  // The input is unchanged but for shade, the index of each face's first quad.
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  expectPoint(m->vertices[7], 1, 1, 1, "input");
  for (int f = 0; f < m->nbFaces; f++)
    EXPECT_EQ(face3dShade(m, &m->faces[f]), 4 * f);
  // The second level follows from the first one's counts: 26 + 48 + 24 = 98 vertices, 24 * 4 = 96
  // quads and 4 * 48 = 192 edges, which keeps 98 - 192 + 96 = 2.
  obj3dDef *s2 = subdivided(s, 26 + 48 + 24, 96, 192, 2);
  obj3dFree(s2);
  obj3dFree(s);
  obj3dFree(m);
}

TEST_F(SubdivTest, LayoutOfEveryFixture)
{
  for (int i = 0; i < meshkitNbFixtures; i++) {
    const meshkitFixtureDef &fx = meshkitFixtures[i];
    obj3dDef *m = fx.make();
    int V = m->nbVertices, E = m->nbEdges, F = m->nbFaces, C = nbCorners(m), B = nbBorderEdges(m);
    obj3dDef *s = obj3dSubdivideCatmullClark(m);
    ASSERT_NE(s, nullptr) << fx.name;
    EXPECT_EQ(s->nbVertices, V + E + F) << fx.name;
    EXPECT_EQ(s->nbFaces, C) << fx.name;
    // Each edge splits in two, and each face corner adds one edge from a side's edge point to the
    // face point: 2E + C. An inner edge serves two sides and a border edge one, so C = 2E - B and
    // the total is 4E - B. For the unit square that is 16 - 4 = 12.
    EXPECT_EQ(s->nbEdges, 4 * E - B) << fx.name;
    EXPECT_TRUE(meshkitValidate(s, MESHKIT_EDGES, fx.euler)) << fx.name;
    EXPECT_EQ(s->nbBoundSpheres, m->nbBoundSpheres) << fx.name;
    EXPECT_EQ(s->boundRadii[0], m->boundRadii[0]) << fx.name;
    // Quad c of face f: its corner, the next side's edge point, the face
    // point, the previous side's edge point; edge j's first new edge runs
    // from its first vertex to its edge point.
    for (int f = 0, q = 0; f < F; f++)
      for (int c = 0; c < m->faces[f].nbPoints; c++, q++) {
        // q is set once, before the first face, and runs on across the faces, so it counts all the
        // corners passed so far.
        const face3dDef *quad = &s->faces[q];
        ASSERT_EQ(quad->nbPoints, 4);
        EXPECT_EQ(quad->vertexIndexes[0], m->faces[f].vertexIndexes[c]) << fx.name;
        EXPECT_EQ(quad->vertexIndexes[2], V + E + f) << fx.name;
        // Which edge point belongs here depends on the order of the input's edges, so only the
        // range that holds edge points is checked.
        EXPECT_GE(quad->vertexIndexes[1], V) << fx.name;
        EXPECT_LT(quad->vertexIndexes[1], V + E) << fx.name;
      }
    EXPECT_EQ(s->edges[0].vertex0, m->edges[0].vertex0) << fx.name;
    EXPECT_EQ(s->edges[0].vertex1, V) << fx.name;
    // The result must itself be a proper input, edges included, and splitting faces leaves the
    // Euler number as it was.
    obj3dDef *s2 = obj3dSubdivideCatmullClark(s);
    ASSERT_NE(s2, nullptr) << fx.name;
    EXPECT_TRUE(meshkitValidate(s2, MESHKIT_EDGES, fx.euler)) << fx.name << " level 2";
    obj3dFree(s2);
    obj3dFree(s);
    obj3dFree(m);
  }
}

TEST_F(SubdivTest, UnitSquare)
{
  obj3dDef *m = meshkitQuad();
  obj3dDef *s = subdivided(m, 9, 4, 12, 1);
  // The border rule, 3/4 P + 1/8 of the two border neighbours: 0 + ((1, 0) + (0, 1)) / 8 = (0.125,
  // 0.125).
  expectPoint(s->vertices[0], 0.125f, 0.125f, 0, "corner (0, 0)");
  expectPoint(s->vertices[8], 0.5f, 0.5f, 0, "face point");
  for (int j = 0; j < m->nbEdges; j++) {
    const vertex3dDef &a = m->vertices[m->edges[j].vertex0], &b = m->vertices[m->edges[j].vertex1];
    // All four sides are border edges, so their edge points are plain midpoints, found from index
    // 4 on because the square has four vertices.
    expectPoint(s->vertices[4 + j], (a.x + b.x) / 2, (a.y + b.y) / 2, 0, "edge point");
  }
  obj3dFree(s);
  obj3dFree(m);
}

TEST_F(SubdivTest, SharpEdgesAndTheirMarks)
{
  // Three sharp edges at corner 0 keep it in place; the edge points of those
  // edges are midpoints and their new edges stay sharp.
  obj3dDef *m = meshkitCube();
  markSharp(m, 0, 1);
  markSharp(m, 0, 2);
  markSharp(m, 0, 4);
  obj3dDef *s = obj3dSubdivideCatmullClark(m);
  ASSERT_NE(s, nullptr);
  expectPoint(s->vertices[0], 0, 0, 0, "corner");
  int j = findEdge(m, 0, 1);
  expectPoint(s->vertices[8 + j], 0.5f, 0, 0, "sharp edge point");
  for (int k = 0; k < s->nbEdges; k++) {
    const segmentDef *e = &s->edges[k];
    if (e->vertex0 == 8 + j || e->vertex1 == 8 + j) {
      EXPECT_EQ(e->attr[2], 255) << "edge " << k;
    }
  }
  EXPECT_TRUE(meshkitValidate(s, MESHKIT_EDGES, 2));
  obj3dFree(s);
  // Two sharp edges make a crease vertex: 3/4 P + 1/8 of the two ends.
  m->edges[findEdge(m, 0, 4)].attr[2] = 0;
  s = obj3dSubdivideCatmullClark(m);
  ASSERT_NE(s, nullptr);
  // Vertices 1 and 2 are at (1, 0, 0) and (0, 1, 0), so an eighth of their sum gives 0.125 in x
  // and y. The edge to vertex 4, no longer sharp, must add nothing to z.
  expectPoint(s->vertices[0], 0.125f, 0.125f, 0, "crease");
  obj3dFree(s);
  obj3dFree(m);
}

TEST_F(SubdivTest, BorderVertexOfManyBorderEdgesStays)
{
  // Two triangles that touch at vertex 0 only: four border edges meet there.
  obj3dDef *m = meshkitBuild({0, 0, 0, 1, 0, 0, 1, 1, 0, -1, 0, 0.5f, -1, -1, 0}, {{0, 1, 2}, {0, 3, 4}});
  obj3dDef *s = obj3dSubdivideCatmullClark(m);
  ASSERT_NE(s, nullptr);
  // The crease rule averages exactly two border neighbours. With four there is no single pair to
  // take, so the vertex is treated as a corner and keeps its place.
  expectPoint(s->vertices[0], 0, 0, 0, "bow-tie centre");
  // Its neighbours still follow the border rule.
  expectPoint(s->vertices[1], 0.75f + 0.125f * 1, 0.125f, 0, "border vertex");
  // The expected Euler number is computed from the input: 5 - 6 + 2 = 1, and the result has 13 -
  // 18 + 6 = 1.
  EXPECT_TRUE(meshkitValidate(s, MESHKIT_EDGES, meshkitEuler(m)));
  obj3dFree(s);
  obj3dFree(m);
}

TEST_F(SubdivTest, LoneVerticesStayAndLeaveTheRestAlone)
{
  // Vertices in no face keep their place and shift the edge and face points
  // by their number; nothing else changes, however many there are (many
  // more vertices than corners, too).
  obj3dDef *plain = meshkitCube();
  obj3dDef *want = obj3dSubdivideCatmullClark(plain);
  ASSERT_NE(want, nullptr);
  for (int lone : {1, 9, 200}) {
    obj3dDef *m = meshkitCube();
    // Zeroed memory matters here, because whole vertex records are compared byte by byte below.
    vertex3dDef *grown = (vertex3dDef *)memCalloc(8 + lone, sizeof(vertex3dDef));
    memcpy(grown, m->vertices, 8 * sizeof(vertex3dDef));
    for (int i = 0; i < lone; i++) {
      grown[8 + i].x = 5.0f + i;
      // A mark outside the coordinates shows that the whole record of a lone vertex is carried
      // over, not just its position.
      grown[8 + i].extra.word = 77;
    }
    memFree(m->vertices);
    // The mesh owns the new array from here on. The comparisons below still read it through grown,
    // so m must not be freed before them.
    m->vertices = grown;
    m->nbVertices = 8 + lone;
    obj3dDef *s = obj3dSubdivideCatmullClark(m);
    ASSERT_NE(s, nullptr) << lone;
    ASSERT_EQ(s->nbVertices, want->nbVertices + lone) << lone;
    EXPECT_TRUE(meshkitValidate(s, MESHKIT_EDGES, 2)) << lone;
    // Maps an index of the plain result to this one. The first eight stay, and the edge and face
    // points move up: with 9 lone vertices, edge point 8 becomes 17.
    auto shifted = [lone](int v) { return v < 8 ? v : v + lone; };
    for (int v = 0; v < want->nbVertices; v++)
      EXPECT_EQ(memcmp(&s->vertices[shifted(v)], &want->vertices[v], sizeof(vertex3dDef)), 0) << lone << ": " << v;
    for (int i = 0; i < lone; i++)
      EXPECT_EQ(memcmp(&s->vertices[8 + i], &grown[8 + i], sizeof(vertex3dDef)), 0) << lone << ": lone " << i;
    ASSERT_EQ(s->nbFaces, want->nbFaces);
    for (int q = 0; q < s->nbFaces; q++)
      for (int k = 0; k < 4; k++)
        EXPECT_EQ(s->faces[q].vertexIndexes[k], shifted(want->faces[q].vertexIndexes[k])) << lone << ": " << q;
    ASSERT_EQ(s->nbEdges, want->nbEdges);
    for (int j = 0; j < s->nbEdges; j++) {
      EXPECT_EQ(s->edges[j].vertex1, shifted(want->edges[j].vertex1)) << lone << ": " << j;
      // Face indexes need no shift, since lone vertices add no faces.
      EXPECT_EQ(s->edges[j].face0, want->edges[j].face0) << lone << ": " << j;
      EXPECT_EQ(s->edges[j].face1, want->edges[j].face1) << lone << ": " << j;
    }
    obj3dFree(s);
    obj3dFree(m);
  }
  obj3dFree(want);
  obj3dFree(plain);
}

// Faces of many corners (the sides past a face's 32nd corner found one at a
// time); the same edge list given twice (every side then has two edges, so
// the list is stale and a fresh one gives the very same mesh); and a face
// going back and forth along one edge, its corners more than the room in
// front of the edge links (the corner table then goes at the end of the
// quads).
TEST_F(SubdivTest, ManyCornersAndRepeatedEdges)
{
  std::vector<float> xyz;
  std::vector<int> ring, back;
  vec3dDef centre = {0.0f, 0.0f, 0.0f};
  for (int k = 0; k < 40; k++) {
    // Forty steps of 0.157 make 6.28, just short of a full turn, so the ring closes without
    // overlapping. The z term takes 0, 0.1 and 0.2 in turn and keeps the polygon from being flat.
    vec3dDef p = {cosf(k * 0.157f), sinf(k * 0.157f), 0.1f * (k % 3)};
    xyz.insert(xyz.end(), {p.x, p.y, p.z});
    vec3dAdd(&centre, &centre, &p);
    ring.push_back(k);
    // Inserting at the front builds the reversed ring, 39 down to 0. The two faces then run along
    // each side in opposite directions and share all 40 edges, leaving no border.
    back.insert(back.begin(), k);
  }
  vec3dDivInt(&centre, 40);
  obj3dDef *m = meshkitBuild(xyz, {ring, back});  // a pillow of two 40-gons
  // 40 vertices, 40 edges and 2 faces give 82 points, 2 * 40 = 80 quads and 4 * 40 = 160 edges: 82
  // - 160 + 80 = 2.
  obj3dDef *want = subdivided(m, 40 + 40 + 2, 80, 160, 2);
  for (int f = 0; f < 2; f++)
    expectPoint(want->vertices[80 + f], centre.x, centre.y, centre.z, "face point");
  for (int q = 0; q < want->nbFaces; q++) {
    // Quads 40 to 79 come from the reversed face, so quad 40 starts at vertex 39 and quad 79 at
    // vertex 0.
    EXPECT_EQ(want->faces[q].vertexIndexes[0], q < 40 ? q : 79 - q) << q;
    EXPECT_EQ(want->faces[q].vertexIndexes[2], 80 + q / 40) << q;
  }

  segmentDef *twice = (segmentDef *)memAlloc(2 * m->nbEdges * (int64_t)sizeof(segmentDef));
  memcpy(twice, m->edges, m->nbEdges * sizeof(segmentDef));
  memcpy(twice + m->nbEdges, m->edges, m->nbEdges * sizeof(segmentDef));
  memFree(m->edges);
  m->edges = twice;
  m->nbEdges *= 2;
  obj3dDef *s = obj3dSubdivideCatmullClark(m);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->nbVertices, want->nbVertices);
  // Compared bit for bit: a fresh edge list in another order would move the edge points, and a
  // different order of summing could change the last bits.
  EXPECT_EQ(memcmp(s->vertices, want->vertices, want->nbVertices * sizeof(vertex3dDef)), 0);
  ASSERT_EQ(s->nbFaces, want->nbFaces);
  for (int q = 0; q < s->nbFaces; q++) {
    EXPECT_EQ(memcmp(s->faces[q].vertexIndexes, want->faces[q].vertexIndexes, 4 * sizeof(int)), 0) << q;
    EXPECT_EQ(memcmp(&s->faces[q].norm, &want->faces[q].norm, sizeof(vec3dDef)), 0) << q;
  }
  ASSERT_EQ(s->nbEdges, want->nbEdges);
  for (int j = 0; j < s->nbEdges; j++) {
    EXPECT_EQ(s->edges[j].vertex0, want->edges[j].vertex0) << j;
    EXPECT_EQ(s->edges[j].vertex1, want->edges[j].vertex1) << j;
    EXPECT_EQ(s->edges[j].face0, want->edges[j].face0) << j;
    EXPECT_EQ(s->edges[j].face1, want->edges[j].face1) << j;
  }
  obj3dFree(s);
  obj3dFree(want);
  obj3dFree(m);

  std::vector<int> zigzag;
  for (int k = 0; k < 40; k++)
    zigzag.push_back(k % 2);
  m = meshkitBuild({0, 0, 0, 1, 0, 0, 0, 1, 0}, {zigzag, {0, 1, 2}});
  ASSERT_EQ(m->nbEdges, 3);
  s = obj3dSubdivideCatmullClark(m);
  ASSERT_NE(s, nullptr);
  // One quad per corner still holds for the degenerate face: 40 + 3.
  ASSERT_EQ(s->nbFaces, 43);
  // The three edges give six halves. The zigzag has a single edge point to join to its face point,
  // the triangle has three: 6 + 1 + 3 = 10. The 4E - B count does not apply to a face that uses an
  // edge repeatedly.
  EXPECT_EQ(s->nbEdges, 10);
  for (int q = 0; q < s->nbFaces; q++) {
    EXPECT_EQ(s->faces[q].vertexIndexes[0], q < 40 ? q % 2 : q - 40) << q;
    // Face points start at V + E = 3 + 3, and q / 40 is 0 for the zigzag's quads and 1 for the
    // triangle's.
    EXPECT_EQ(s->faces[q].vertexIndexes[2], 3 + 3 + q / 40) << q;
  }
  obj3dFree(s);
  obj3dFree(m);
}

TEST_F(SubdivTest, TexturePositions)
{
  obj3dDef *m = meshkitQuad();
  m->nbTextures = 1;
  // The one entry stays null, as the test looks only at texture indexes and positions, not at an
  // image.
  m->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  face3dDef *f = &m->faces[0];
  // Set before the positions are written, since texture positions go with a texture: the
  // untextured quads at the end of this test have none.
  face3dSetTexture(f, 0);
  const int uv[4][2] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
  memcpy(face3dTexturePos(f), uv, sizeof uv);
  obj3dDef *s = obj3dSubdivideCatmullClark(m);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(meshkitValidate(s, MESHKIT_EDGES, 1));
  ASSERT_EQ(s->nbTextures, 1);
  // Quad c: (uv[c], mid(uv[c], uv[c+1]), centre, mid(uv[c], uv[c-1])).
  const int want[4][4][2] = {{{0, 0}, {32, 0}, {32, 32}, {0, 32}},
                             {{64, 0}, {64, 32}, {32, 32}, {32, 0}},
                             {{64, 64}, {32, 64}, {32, 32}, {64, 32}},
                             {{0, 64}, {0, 32}, {32, 32}, {32, 64}}};
  for (int q = 0; q < 4; q++) {
    ASSERT_EQ(face3dTextureIndex(&s->faces[q]), 0);
    for (int k = 0; k < 4; k++) {
      EXPECT_EQ(face3dTexturePos(&s->faces[q])[k][0], want[q][k][0]) << q << "," << k;
      EXPECT_EQ(face3dTexturePos(&s->faces[q])[k][1], want[q][k][1]) << q << "," << k;
    }
  }
  obj3dFree(s);
  // Integer means truncate: the centre (0 + 1 + 1 + 0) / 4 is 0.
  const int odd[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  memcpy(face3dTexturePos(f), odd, sizeof odd);
  s = obj3dSubdivideCatmullClark(m);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(face3dTexturePos(&s->faces[0])[1][0], 0);  // (0 + 1) / 2
  EXPECT_EQ(face3dTexturePos(&s->faces[0])[2][0], 0);  // 2 / 4
  obj3dFree(s);
  // Without a texture the other maps still go to every quad.
  face3dSetTexture(f, -1);
  face3dSetMap(f, FACE3D_GLOSS, 0);
  s = obj3dSubdivideCatmullClark(m);
  ASSERT_NE(s, nullptr);
  for (int q = 0; q < 4; q++) {
    EXPECT_EQ(face3dTextureIndex(&s->faces[q]), -1);
    EXPECT_EQ(face3dGlossIndex(&s->faces[q]), 0);
    EXPECT_EQ(face3dTexturePos(&s->faces[q]), nullptr);
  }
  EXPECT_TRUE(meshkitValidate(s, MESHKIT_EDGES, 1));
  obj3dFree(s);
  obj3dFree(m);
}

TEST_F(SubdivTest, SmoothingGroupsMakeNormals)
{
  obj3dDef *m = meshkitTagged();
  for (int f = 0; f < m->nbFaces; f++)
    face3dSetMaterial(&m->faces[f], &defaultSmoothMat);
  obj3dDef *s = obj3dSubdivideCatmullClark(m);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(meshkitValidate(s, MESHKIT_EDGES, 2));
  // One normal per vertex of the result, so the new edge and face points have theirs too.
  EXPECT_EQ(s->nbNormals, s->nbVertices);
  for (int q = 0; q < s->nbFaces; q++) {
    EXPECT_EQ(s->faces[q].drawFunc, draw3dFacePhongRaster);
    ASSERT_NE(s->faces[q].normalIndexes, nullptr);
    EXPECT_EQ(face3dTextureIndex(&s->faces[q]), 0);
  }
  obj3dFree(s);
  obj3dFree(m);
}

TEST_F(SubdivTest, StaleOrMissingEdgesUseAFreshBuild)
{
  obj3dDef *m = meshkitCube();
  obj3dDef *want = obj3dSubdivideCatmullClark(m);
  memFree(m->edges);
  // Pointer and count are cleared together, so that nothing later reads the freed list.
  m->edges = NULL;
  m->nbEdges = 0;
  obj3dDef *s = obj3dSubdivideCatmullClark(m);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(meshkitValidate(s, MESHKIT_EDGES, 2));
  ASSERT_EQ(s->nbVertices, want->nbVertices);
  // Only the eight moved vertices are compared by index. Edge points are numbered after the edge
  // list, and a fresh list may have another order than the one want was made from.
  for (int v = 0; v < 8; v++)
    expectPoint(s->vertices[v], want->vertices[v].x, want->vertices[v].y, want->vertices[v].z, "vertex point");
  obj3dFree(s);
  // The fresh list serves the call alone and is not stored in the input.
  EXPECT_EQ(m->nbEdges, 0);
  // An edge list from another mesh.
  obj3dDef *other = meshkitTetra();
  // A tetrahedron's six edges cannot cover the twelve sides of a cube, so some sides find no edge
  // and the list must be recognised as stale.
  m->edges = (segmentDef *)memAlloc(other->nbEdges * sizeof(segmentDef));
  memcpy(m->edges, other->edges, other->nbEdges * sizeof(segmentDef));
  m->nbEdges = other->nbEdges;
  s = obj3dSubdivideCatmullClark(m);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(meshkitValidate(s, MESHKIT_EDGES, 2));
  obj3dFree(s);
  // A corner outside the vertices, with the stale list and with a current one.
  for (int bad : {99, -1}) {
    m->faces[2].vertexIndexes[1] = bad;
    // Both values lie outside 0 to 7, one on each side. A null result leaves nothing to free, and
    // m is used again.
    EXPECT_EQ(obj3dSubdivideCatmullClark(m), nullptr) << bad;
  }
  m->faces[2].vertexIndexes[1] = 1;
  memFree(m->edges);
  m->edges = NULL;
  m->nbEdges = 0;
  // The index is valid again before this build, so the new list matches the faces and the next
  // check does not go through the stale-list case.
  ASSERT_TRUE(obj3dBuildEdges(m, NULL));
  // 8 is the first index past the last vertex, the closest bad value to a good one.
  m->faces[2].vertexIndexes[1] = 8;
  EXPECT_EQ(obj3dSubdivideCatmullClark(m), nullptr);
  m->faces[2].vertexIndexes[1] = 1;
  obj3dFree(other);
  obj3dFree(want);
  obj3dFree(m);
}

// ---- Against OpenSubdiv ----------------------------------------------------------

struct refMeshDef {
  // Stays NULL for a name that occurs only in osdref.txt, which the comparison test catches. The
  // struct does not free the mesh; the test does.
  obj3dDef *mesh = NULL;
  std::map<int, vec3dDef> faces, vertices;
  // Keyed with the smaller vertex first, since the two sources need not give an edge the same
  // direction.
  std::map<std::pair<int, int>, vec3dDef> edges;
};

// The meshes of fixtures.txt (sharp edges marked) and OpenSubdiv's child
// positions of each from osdref.txt.
std::map<std::string, refMeshDef> loadReference()
{
  std::map<std::string, refMeshDef> r;
  std::string name;
  std::vector<float> xyz;
  std::vector<std::vector<int>> faces, sharp;
  // A file that cannot be opened is skipped here and shows up later: without the fixtures the
  // meshes are NULL, without the reference the point counts differ.
  FILE *f = fopen(testDataPath("subdiv/fixtures.txt").c_str(), "r");
  char line[512];
  while (f && fgets(line, sizeof line, f)) {
    char word[64] = "";
    // Skips blank lines and comments.
    if (sscanf(line, "%63s", word) != 1 || word[0] == '#')
      continue;
    // The rest is found by the length of the keyword, so a line must start with its keyword,
    // without leading spaces.
    const char *rest = line + strlen(word);
    std::vector<int> ids;
    int v, n;
    if (!strcmp(word, "mesh")) {
      char buf[128];
      sscanf(rest, "%127s", buf);
      name = buf;
      xyz.clear();
      faces.clear();
      sharp.clear();
    } else if (!strcmp(word, "v")) {
      float x, y, z;
      sscanf(rest, "%f %f %f", &x, &y, &z);
      xyz.insert(xyz.end(), {x, y, z});
    } else if (!strcmp(word, "f") || !strcmp(word, "s")) {
      // %n stores how many characters were read and does not add to sscanf's return value. For " 0
      // 1 2" the first pass yields 0 and moves on by 2, and the loop ends when no number is left.
      while (sscanf(rest, "%d%n", &v, &n) == 1) {
        ids.push_back(v);
        rest += n;
      }
      (word[0] == 'f' ? faces : sharp).push_back(ids);
    } else if (!strcmp(word, "end")) {
      // Built only at the end line, when all vertices and faces are known. The sharp marks come
      // after it because they need the edges that the build makes.
      obj3dDef *m = meshkitBuild(xyz, faces);
      for (auto &s : sharp)
        markSharp(m, s[0], s[1]);
      r[name].mesh = m;
    }
  }
  if (f)
    fclose(f);
  f = fopen(testDataPath("subdiv/osdref.txt").c_str(), "r");
  while (f && fgets(line, sizeof line, f)) {
    char word[64] = "";
    if (sscanf(line, "%63s", word) != 1 || word[0] == '#')
      continue;
    const char *rest = line + strlen(word);
    int a, b;
    vec3dDef p;
    if (!strcmp(word, "mesh")) {
      char buf[128];
      sscanf(rest, "%127s", buf);
      name = buf;
    } else if (!strcmp(word, "face") && sscanf(rest, "%d %f %f %f", &a, &p.x, &p.y, &p.z) == 4) {
      // The name of the last mesh line selects the entry, and the condition above lets through
      // only lines with all their numbers.
      r[name].faces[a] = p;
    } else if (!strcmp(word, "vertex") && sscanf(rest, "%d %f %f %f", &a, &p.x, &p.y, &p.z) == 4) {
      r[name].vertices[a] = p;
    } else if (!strcmp(word, "edge") && sscanf(rest, "%d %d %f %f %f", &a, &b, &p.x, &p.y, &p.z) == 5) {
      r[name].edges[{a < b ? a : b, a < b ? b : a}] = p;
    }
  }
  if (f)
    fclose(f);
  return r;
}

TEST_F(SubdivTest, MatchesOpenSubdiv)
{
  std::map<std::string, refMeshDef> ref = loadReference();
  ASSERT_EQ(ref.size(), 11u) << "fixtures.txt and osdref.txt";
  int compared[3] = {0, 0, 0};  // face, edge, vertex points
  for (auto &kv : ref) {
    const std::string &name = kv.first;
    refMeshDef &r = kv.second;
    ASSERT_NE(r.mesh, nullptr) << name;
    obj3dDef *m = r.mesh;
    int V = m->nbVertices, E = m->nbEdges;
    obj3dDef *s = obj3dSubdivideCatmullClark(m);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_TRUE(meshkitValidate(s, MESHKIT_EDGES, meshkitEuler(m))) << name;
    // Equal sizes here and for the edges make sure that the loops below do not pass merely because
    // reference points are absent.
    ASSERT_EQ(r.faces.size(), (size_t)m->nbFaces) << name;
    ASSERT_EQ(r.edges.size(), (size_t)E) << name;
    for (auto &f : r.faces) {
      expectPoint(s->vertices[V + E + f.first], f.second.x, f.second.y, f.second.z,
               name + " face point " + std::to_string(f.first), 1e-5f);
      compared[0]++;
    }
    for (int j = 0; j < E; j++) {
      int a = m->edges[j].vertex0, b = m->edges[j].vertex1;
      // The same smaller-first key as in loadReference.
      auto it = r.edges.find({a < b ? a : b, a < b ? b : a});
      ASSERT_NE(it, r.edges.end()) << name << " edge " << a << "-" << b;
      expectPoint(s->vertices[V + j], it->second.x, it->second.y, it->second.z,
               name + " edge point " + std::to_string(a) + "-" + std::to_string(b), 1e-5f);
      compared[1]++;
    }
    // Border, crease and corner vertices follow OpenSubdiv's rules; smooth
    // vertices use the 1978 weights instead (below).
    for (int v = 0; v < V; v++) {
      // border and sharp count the edges of those kinds at v, and k the face corners there, which
      // for an inner vertex of a closed fan is also its number of edges.
      int border = 0, sharp = 0, k = 0;
      vec3dDef faceSum = {0, 0, 0}, edgeSum = {0, 0, 0};
      for (int j = 0; j < E; j++) {
        const segmentDef *e = &m->edges[j];
        if (e->vertex0 != v && e->vertex1 != v)
          continue;
        border += e->face0 == e->face1;
        sharp += e->attr[2] == 255;
        vec3dAdd(&edgeSum, &edgeSum, &m->vertices[e->vertex0 == v ? e->vertex1 : e->vertex0]);
      }
      for (int f = 0; f < m->nbFaces; f++)
        for (int c = 0; c < m->faces[f].nbPoints; c++)
          if (m->faces[f].vertexIndexes[c] == v) {
            k++;
            // Uses the result's own face points, already compared with the reference above.
            vec3dAdd(&faceSum, &faceSum, &s->vertices[V + E + f]);
          }
      std::string what = name + " vertex " + std::to_string(v);
      // Two border edges or at least two sharp ones select the border, crease and corner rules. A
      // single sharp edge does not, so such a vertex is still expected to be smooth.
      if (border == 2 || sharp >= 2) {
        const vec3dDef &p = r.vertices[v];
        expectPoint(s->vertices[v], p.x, p.y, p.z, what, 1e-5f);
        compared[2]++;
      } else {
        const vertex3dDef &p = m->vertices[v];
        // The weights add up to 1 over k face points and k neighbours. For k = 3 they are 5/12,
        // 1/36 and 1/6: 5/12 + 3/36 + 3/6 = 1.
        float a = 1 - 7.0f / (4 * k), b = 1.0f / (4 * k * k), c = 3.0f / (2 * k * k);
        expectPoint(s->vertices[v], a * p.x + b * faceSum.x + c * edgeSum.x, a * p.y + b * faceSum.y + c * edgeSum.y,
                 a * p.z + b * faceSum.z + c * edgeSum.z, what + " (smooth)", 1e-5f);
      }
    }
    obj3dFree(s);
    obj3dFree(m);
  }
  // Guards against fixtures that hardly reach the border, crease and corner rules: more than 40
  // such vertices must have been compared.
  EXPECT_GT(compared[2], 40);
}

}  // namespace
