// Face replacement and removal, faces of a vertex, reversal, rotation and the
// clean-up pass; randomised runs of replacements and removals.
#include <math.h>

#include <random>

#include "facerepl.h"
#include "polysplit.h"
#include "topokit.h"
#include "zvmem.h"

namespace {

// Replacing or removing a face must keep three things in step: the face array, the face numbers
// held in the edges, and the vertices and normals the faces index. The tests check this on small
// meshes with known numbers, then with random chains of replacements and removals, validating the
// mesh after each step. The clean-up pass is given damaged or wasteful meshes and must repair,
// renumber or drop what it finds; for unused vertices its result is compared with a slow removal
// of one vertex at a time.
class FaceReplTest : public MeshTest {};

// Two new faces of mesh face f (copies of its record) over the given corner
// positions.
face3dDef *splitOf(obj3dDef *m, int f, std::vector<std::vector<int>> runs)
{
  // The runs hold positions within the face, not vertex indices. The caller releases the returned
  // array with memFree.
  face3dDef *out = face3dArrayNew((int)runs.size());
  for (size_t i = 0; i < runs.size(); i++) {
    const face3dDef *src = &m->faces[f];
    // The copied record still points to the source face's arrays, so the vertex indices get an
    // array of their own and the normals are cleared.
    out[i] = *src;
    out[i].nbPoints = (int)runs[i].size();
    out[i].vertexIndexes = (int *)memAlloc(runs[i].size() * sizeof(int));
    out[i].normalIndexes = NULL;
    for (size_t k = 0; k < runs[i].size(); k++)
      out[i].vertexIndexes[k] = src->vertexIndexes[runs[i][k]];
  }
  return out;
}

int edgeOf(const obj3dDef *m, int a, int b)
{
  // An edge may be stored in either direction, so both are tried. The callers use the result as an
  // index without checking for -1, so they may ask only for edges that exist.
  for (int i = 0; i < m->nbEdges; i++)
    if ((m->edges[i].vertex0 == a && m->edges[i].vertex1 == b) || (m->edges[i].vertex0 == b && m->edges[i].vertex1 == a))
      return i;
  return -1;
}

int faceIndex(const obj3dDef *, int f)
{
  // Edges hold face numbers already, so there is nothing to convert and the mesh is not used.
  return f;
}

TEST_F(FaceReplTest, CubeFaceByTwoTrianglesKeepsEveryEdge)
{
  obj3dDef *m = meshkitCube();
  // A copy of the edge table taken before the change, to compare with afterwards.
  std::vector<meshkitEdgeDef> before = meshkitEdges(m);
  // Face 0 is (0 2 3 1): triangles (0 2 3) and (0 3 1).
  face3dDef *two = splitOf(m, 0, {{0, 1, 2}, {0, 2, 3}});
  obj3dReplaceFace(m, 0, two, 2, NULL, 0, NULL, 0);
  memFree(two);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  EXPECT_EQ(m->nbFaces, 7);
  // The cube's 12 edges and the diagonal between the two triangles, which is appended as edge 12.
  ASSERT_EQ(m->nbEdges, 13);
  // The old edges keep their places; faces after the replaced one moved up by one.
  for (size_t i = 0; i < before.size(); i++) {
    const segmentDef *e = &m->edges[i];
    EXPECT_EQ(e->vertex0, before[i].v0);
    EXPECT_EQ(e->vertex1, before[i].v1);
    int f0 = faceIndex(m, e->face0), f1 = faceIndex(m, e->face1);
    // Edges of face 0 are left to the checks below, since they may now name triangle 0 or 1. The
    // higher face number of an edge is above 0 on a closed cube, so that one moves up by one in
    // all cases.
    if (before[i].f0 != 0) {
      EXPECT_EQ(f0, before[i].f0 + 1);
    }
    EXPECT_EQ(f1, before[i].f1 + 1);
  }
  // The face's four sides name the triangle that holds them; the new one both.
  EXPECT_EQ(faceIndex(m, m->edges[edgeOf(m, 0, 2)].face0), 0);
  EXPECT_EQ(faceIndex(m, m->edges[edgeOf(m, 2, 3)].face0), 0);
  EXPECT_EQ(faceIndex(m, m->edges[edgeOf(m, 1, 3)].face0), 1);
  EXPECT_EQ(faceIndex(m, m->edges[edgeOf(m, 0, 1)].face0), 1);
  const segmentDef *inner = &m->edges[12];
  EXPECT_EQ(inner->vertex0, 0);
  EXPECT_EQ(inner->vertex1, 3);
  EXPECT_EQ(faceIndex(m, inner->face0), 0);
  EXPECT_EQ(faceIndex(m, inner->face1), 1);
  // A new edge starts with these four attribute bytes.
  const uint8_t built[4] = {1, 215, 0, 0};
  EXPECT_EQ(memcmp(inner->attr, built, 4), 0);
  obj3dFree(m);
}

TEST_F(FaceReplTest, BorderEdgesStayBorderEdgesOfTheNewFace)
{
  obj3dDef *m = meshkitQuad();
  // Set before the replacement, to show that the edge record is kept rather than built anew.
  m->edges[0].attr[2] = 255;  // a sharp edge keeps its flag bytes
  int v0 = m->edges[0].vertex0, v1 = m->edges[0].vertex1;
  face3dDef *two = splitOf(m, 0, {{0, 1, 2}, {0, 2, 3}});
  obj3dReplaceFace(m, 0, two, 2, NULL, 0, NULL, 0);
  memFree(two);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  EXPECT_EQ(m->edges[0].vertex0, v0);
  EXPECT_EQ(m->edges[0].vertex1, v1);
  EXPECT_EQ(m->edges[0].attr[2], 255);
  // An edge with one face names it twice. When the face is replaced, both numbers must change
  // together, or the border would look like an edge between two faces.
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(m->edges[i].face0, m->edges[i].face1) << "edge " << i;
  obj3dFree(m);
}

TEST_F(FaceReplTest, MeshWithoutEdgesGetsOnlyTheNewFacesEdges)
{
  obj3dDef *m = meshkitCube();
  // With an empty edge table there are no old edges to keep, and the replacement adds only those
  // of the new faces: four sides and four spokes.
  memFree(m->edges);
  m->edges = NULL;
  m->nbEdges = 0;
  vertex3dDef centre = {};
  centre.x = centre.y = 0.5f;
  // The two-corner runs supply just the sides; the loop gives each a third corner.
  face3dDef *fan = splitOf(m, 0, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  for (int k = 0; k < 4; k++) {  // each side to a new vertex in the middle
    int *vi = (int *)memAlloc(3 * sizeof(int));
    vi[0] = fan[k].vertexIndexes[0];
    vi[1] = fan[k].vertexIndexes[1];
    // The cube's vertices are 0 to 7, so the centre passed to obj3dReplaceFace becomes vertex 8.
    vi[2] = 8;
    memFree(fan[k].vertexIndexes);
    fan[k].vertexIndexes = vi;
    fan[k].nbPoints = 3;
  }
  obj3dReplaceFace(m, 0, fan, 4, &centre, 1, NULL, 0);
  memFree(fan);
  EXPECT_EQ(m->nbVertices, 9);
  EXPECT_EQ(m->vertices[8].x, 0.5f);
  EXPECT_EQ(m->nbEdges, 8);
  // The fan takes faces 0 to 3. The higher face number staying below 4 shows that no edge of the
  // other five faces was added.
  for (int i = 0; i < m->nbEdges; i++)
    EXPECT_LT(faceIndex(m, m->edges[i].face1), 4);
  obj3dFree(m);
}

// A face of many sides: the new faces' own edges are many too.
TEST_F(FaceReplTest, ManySidedFaceByItsFan)
{
  // A disc of 40 corners on the unit circle, and a quad that shares its edge from 0 to 1, so one
  // side of the disc has a neighbour and the rest are borders.
  std::vector<float> xyz;
  std::vector<int> disc;
  for (int k = 0; k < 40; k++) {
    xyz.insert(xyz.end(), {cosf(6.2831853f * k / 40), sinf(6.2831853f * k / 40), 0});
    disc.push_back(k);
  }
  xyz.insert(xyz.end(), {2, 0, 0, 2, 1, 0});
  obj3dDef *m = meshkitBuild(xyz, {{1, 0, 40, 41}, disc});
  face3dDef *tris;
  int c = face3dFan(m->vertices, &m->faces[1], 20, &tris);
  obj3dReplaceFace(m, 1, tris, c, NULL, 0, NULL, 0);
  memFree(tris);
  // The fan has 38 triangles and 37 inner edges. With the disc's 40 sides and the quad's other
  // three that is 80 edges, and 42 - 80 + 39 = 1.
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  EXPECT_EQ(m->nbFaces, 39);
  obj3dFree(m);
}

TEST_F(FaceReplTest, IndicesOutsideTheFacesChangeNothing)
{
  obj3dDef *m = meshkitCube();
  // The comparison with an untouched copy also catches changes that leave the counts as they were.
  obj3dDef *ref = obj3dCopy(m);
  obj3dRemoveFace(m, m->nbFaces);
  obj3dRemoveFace(m, -1);
  obj3dReplaceFace(m, 6, NULL, 0, NULL, 0, NULL, 0);
  obj3dRemoveFace(NULL, 0);
  EXPECT_TRUE(topoSameMesh(m, ref, true));
  obj3dFree(ref);

  obj3dRemoveFace(m, 2);
  // A cube with one face open has 8 - 12 + 5 = 1 instead of 2.
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  EXPECT_EQ(m->nbFaces, 5);
  EXPECT_EQ(m->nbEdges, 12);  // the four sides of the hole are border edges now
  obj3dFree(m);
}

TEST_F(FaceReplTest, FacesOfVertexRunFromTheHighestFace)
{
  obj3dDef *m = meshkitBuild({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 2, 0},
                             {{0, 1, 2}, {1, 3, 2}, {4, 0, 1}, {1, 2, 3}, {3, 2, 1}, {2, 4, 3}});
  listDef *l = obj3dFacesOfVertex(m, 4);
  ASSERT_EQ(listCount(l), 2);
  // Vertex 4 is used by faces 2 and 5, and the list starts with the higher one.
  EXPECT_EQ((intptr_t)l->item, 5);
  EXPECT_EQ((intptr_t)l->next->item, 2);
  listFree(&l);
  // There are only five vertices. An index no face uses gives an empty list, which is a null
  // pointer.
  EXPECT_EQ(obj3dFacesOfVertex(m, 7), nullptr);
  l = obj3dFacesOfVertex(m, 1);
  EXPECT_EQ(listCount(l), 5);
  listFree(&l);
  obj3dFree(m);
}

TEST_F(FaceReplTest, ReverseAndRotateKeepCornersTogether)
{
  obj3dDef *m = meshkitTagged();
  face3dDef *f = &m->faces[0];
  // The reversal works in place, so the old plane has to be saved first. Negating both the normal
  // and D keeps the same plane and turns its front side round.
  float d = f->D;
  vec3dDef n = f->norm;
  EXPECT_EQ(face3dReverse(f), f);
  EXPECT_EQ(f->D, -d);
  EXPECT_EQ(f->norm.x, -n.x);
  EXPECT_EQ(f->norm.z, -n.z);
  // The corners were 0, 2, 3, 1. The whole order is turned round, so the face also starts at
  // another corner.
  EXPECT_EQ(topoCorners(m)[0], (std::vector<int>{1, 3, 2, 0}));
  EXPECT_TRUE(meshkitTagOk(m, 8));

  int v[4] = {1, 2, 3, 4};
  // Left moves the first value to the end. The two right turns below take 2 3 4 1 back to 1 2 3 4
  // and then on to 4 1 2 3.
  intArrayRotateLeft(v, 4);
  EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{2, 3, 4, 1}));
  intArrayRotateRight(v, 4);
  intArrayRotateRight(v, 4);
  EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{4, 1, 2, 3}));
  int t[3][2] = {{1, 2}, {3, 4}, {5, 6}};
  texPosRotateLeft(t, 3);
  // Packing a pair into one number checks that both halves moved together: 3 and 4 read as 34.
  EXPECT_EQ(t[0][0] * 10 + t[0][1], 34);
  EXPECT_EQ(t[2][0] * 10 + t[2][1], 12);
  texPosRotateRight(t, 3);
  EXPECT_EQ(t[0][0] * 10 + t[0][1], 12);
  // Lengths 1 and 0 leave nothing to rotate.
  intArrayRotateLeft(v, 1);
  intArrayRotateRight(v, 0);
  obj3dFree(m);
}

// ---- Clean-up ------------------------------------------------------------------------------

// A grid with vertices 3, 4 and 5 unused: the faces use 0..2 and 6..11.
obj3dDef *gridWithHoles()
{
  obj3dDef *m = meshkitBuild({0, 0, 0, 1, 0, 0, 2, 0, 0, 9, 9, 9, 8, 8, 8, 7, 7, 7,
                              0, 1, 0, 1, 1, 0, 2, 1, 0, 0, 2, 0, 1, 2, 0, 2, 2, 0},
                             {{0, 1, 7, 6}, {1, 2, 8, 7}, {6, 7, 10, 9}, {7, 8, 11, 10}});
  return m;
}

TEST_F(FaceReplTest, CleanUpRemovesRunsOfUnusedVerticesAndRenumbers)
{
  obj3dDef *m = gridWithHoles();
  ASSERT_TRUE(obj3dReserveEyes(m));
  obj3dCleanUp(m);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  EXPECT_EQ(m->nbVertices, 9);
  // Three vertices go, so indices from 6 up drop by 3: the face 0, 1, 7, 6 becomes 0, 1, 4, 3.
  EXPECT_EQ(topoCorners(m), (cornerList{{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}}));
  // This is the former vertex 6 at (0, 1, 0), which shows that the positions moved along with the
  // indices.
  EXPECT_EQ(m->vertices[3].y, 1.0f);
  EXPECT_EQ(obj3dVertexEye(m, 3)->x, 1.0f);  // the mark
  obj3dFree(m);
}

// Unused vertices removed one at a time, each time moving down the indices
// above it in faces and edges, the scan looking at the same place again.
void removeUnusedOneByOne(obj3dDef *m)
{
  // The header has no step: after a removal the next vertex has slid into place v and must be
  // looked at too. Without that, the second of two unused neighbours would be missed.
  for (int v = 0; v < m->nbVertices;) {
    bool used = false;
    for (int i = 0; i < m->nbFaces && !used; i++)
      for (int k = 0; k < m->faces[i].nbPoints; k++)
        used |= m->faces[i].vertexIndexes[k] == v;
    if (used) {
      v++;
      continue;
    }
    // Source and target overlap, which memmove allows. For the last vertex the length is 0.
    memmove(&m->vertices[v], &m->vertices[v + 1], (m->nbVertices - v - 1) * sizeof(vertex3dDef));
    m->nbVertices--;
    for (int i = 0; i < m->nbFaces; i++)
      for (int k = 0; k < m->faces[i].nbPoints; k++)
        m->faces[i].vertexIndexes[k] -= m->faces[i].vertexIndexes[k] > v;
    for (int i = 0; i < m->nbEdges; i++) {
      // The comparison counts as 0 or 1, so only indices above the removed vertex go down.
      m->edges[i].vertex0 -= m->edges[i].vertex0 > v;
      m->edges[i].vertex1 -= m->edges[i].vertex1 > v;
    }
  }
}

TEST_F(FaceReplTest, CleanUpRemovesWhatOneByOneRemovalRemoves)
{
  for (int seed = 1; seed <= 10; seed++) {
    std::mt19937 rng(seed);
    // A grid whose vertices sit among unused ones at random places.
    int nx = 5, ny = 4, used = (nx + 1) * (ny + 1);
    // Maps a grid vertex to its index in xyz, since the fillers in between shift it by a random
    // amount.
    std::vector<int> place;
    std::vector<float> xyz;
    for (int v = 0; v < used; v++) {
      while (rng() % 3 == 0)
        xyz.insert(xyz.end(), {-1.0f, -1.0f, (float)(rng() % 100)});
      // Taken before the vertex is added: with 6 floats stored, the next vertex has index 2.
      place.push_back((int)xyz.size() / 3);
      xyz.insert(xyz.end(), {(float)(v % (nx + 1)), (float)(v / (nx + 1)), 0.0f});
    }
    // At least one unused vertex at the very end, so a run that reaches the end of the array is
    // covered for each seed.
    for (int k = 0; k < seed; k++)
      xyz.insert(xyz.end(), {-2.0f, -2.0f, 0.0f});
    cornerList faces;
    for (int j = 0; j < ny; j++)
      for (int i = 0; i < nx; i++) {
        int v = j * (nx + 1) + i;
        // The corners go round one cell: with nx = 5, cell 0 uses grid vertices 0, 1, 7 and 6.
        faces.push_back({place[v], place[v + 1], place[v + nx + 2], place[v + nx + 1]});
      }
    obj3dDef *a = meshkitBuild(xyz, faces), *b = meshkitBuild(xyz, faces);
    obj3dCleanUp(a);
    removeUnusedOneByOne(b);
    EXPECT_EQ(a->nbVertices, used);
    EXPECT_TRUE(topoSameMesh(a, b, true)) << "seed " << seed;
    EXPECT_TRUE(meshkitValidate(a, MESHKIT_EDGES, 1));
    obj3dFree(a);
    obj3dFree(b);
  }
}

TEST_F(FaceReplTest, CleanUpClearsMapIndicesBeyondTheTextureTable)
{
  obj3dDef *m = meshkitTagged();
  // Each entry is made to hold its own address. That gives three distinct values to recognise
  // after the table has been packed; they do not point to real pyramids.
  midmapDef *pyramids[3];
  memFree(m->textures);
  m->nbTextures = 3;
  m->textures = (midmapDef **)memAlloc(3 * sizeof(midmapDef *));
  for (int t = 0; t < 3; t++)
    m->textures[t] = pyramids[t] = (midmapDef *)&pyramids[t];
  // Faces use textures 0 and 2; texture 1 is used by nobody.
  face3dSetMap(&m->faces[0], FACE3D_BUMP, 3);
  face3dSetMap(&m->faces[1], FACE3D_GLOSS, 7);
  face3dSetMap(&m->faces[2], FACE3D_ALPHA, 5);
  face3dSetMap(&m->faces[3], FACE3D_TEXTURE, 2);
  face3dSetMap(&m->faces[3], FACE3D_BUMP, 2);
  face3dSetMap(&m->faces[4], FACE3D_GLOSS, 0);
  face3dSetMap(&m->faces[5], FACE3D_TEXTURE, 9);  // beyond the table: loses its texture
  obj3dCleanUp(m);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  EXPECT_EQ(face3dBumpIndex(&m->faces[0]), -1);
  EXPECT_EQ(face3dGlossIndex(&m->faces[1]), -1);
  EXPECT_EQ(face3dAlphaIndex(&m->faces[2]), -1);
  // Texture 1 goes, so texture 2 moves to place 1, and the texture and bump indices have to follow
  // alike.
  EXPECT_EQ(face3dTextureIndex(&m->faces[3]), 1);
  EXPECT_EQ(face3dBumpIndex(&m->faces[3]), 1);
  EXPECT_EQ(face3dGlossIndex(&m->faces[4]), 0);
  EXPECT_EQ(face3dTextureIndex(&m->faces[5]), -1);
  // Texture positions mean nothing without a texture and go with it.
  EXPECT_EQ(face3dTexturePos(&m->faces[5]), nullptr);
  ASSERT_EQ(m->nbTextures, 2);
  EXPECT_EQ(m->textures[0], pyramids[0]);
  EXPECT_EQ(m->textures[1], pyramids[2]);
  obj3dFree(m);
}

TEST_F(FaceReplTest, CleanUpGivesNormalIndicesWithoutNormalsOneZeroNormal)
{
  obj3dDef *m = meshkitCube();
  // The cube has no normals, so the indices 5 to 8 point at nothing.
  m->faces[2].normalIndexes = (int *)memAlloc(4 * sizeof(int));
  for (int k = 0; k < 4; k++)
    m->faces[2].normalIndexes[k] = 5 + k;
  obj3dCleanUp(m);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  // One zero normal is made and all four indices lead to it, so that a lookup through them finds
  // an entry.
  ASSERT_EQ(m->nbNormals, 1);
  EXPECT_EQ(m->normals[0].x + m->normals[0].y + m->normals[0].z, 0.0f);
  for (int k = 0; k < 4; k++)
    EXPECT_EQ(m->faces[2].normalIndexes[k], 0);
  obj3dFree(m);

  // Unused normals go and the indices follow.
  m = meshkitTagged();
  m->faces[0].normalIndexes[0] = 99;  // out of range: normal 0
  obj3dCleanUp(m);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  // The corner that lost its index was not the only user of its normal, so all eight stay.
  EXPECT_EQ(m->nbNormals, 8);
  obj3dFree(m);
}

TEST_F(FaceReplTest, CleanUpDropsFacesItCannotRepair)
{
  // Faces under three corners go, with the edges they alone held.
  obj3dDef *m = meshkitCube();
  m->faces[1].nbPoints = 2;
  m->faces[4].nbPoints = 0;
  obj3dDef *ref = meshkitCube();
  // From the higher index down: removing face 1 first would turn face 4 into face 3.
  obj3dRemoveFace(ref, 4);
  obj3dRemoveFace(ref, 1);
  // The edges are rebuilt so that they match the damaged faces before the clean-up sees them.
  memFree(m->edges);
  m->edges = NULL;
  m->nbEdges = 0;
  obj3dBuildEdges(m, NULL);
  obj3dCleanUp(m);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES));
  EXPECT_EQ(m->nbFaces, 4);
  EXPECT_EQ(topoCorners(m), topoCorners(ref));
  obj3dFree(ref);
  obj3dFree(m);

  // A mesh without vertices has nothing to map indices to: its faces go.
  m = meshkitCube();
  memFree(m->vertices);
  m->vertices = NULL;
  m->nbVertices = 0;
  obj3dCleanUp(m);
  EXPECT_TRUE(meshkitValidate(m));
  EXPECT_EQ(m->nbFaces, 0);
  EXPECT_EQ(m->nbEdges, 0);
  obj3dFree(m);
  EXPECT_EQ(obj3dCleanUp(NULL), nullptr);
}

TEST_F(FaceReplTest, CleanUpRepairsIndicesAndRebuildsTheEdges)
{
  obj3dDef *m = meshkitCube();
  // The cube has 8 vertices, so 40 is out of range and is expected to become 0.
  m->faces[3].vertexIndexes[1] = 40;
  face3dSetMaterial(&m->faces[3], NULL);
  obj3dCleanUp(m);
  // No Euler number is given here, because the face with the changed corner no longer closes the
  // cube.
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES));
  EXPECT_EQ(m->faces[3].vertexIndexes[1], 0);
  EXPECT_EQ(face3dMaterial(&m->faces[3]), &defaultMat);
  obj3dFree(m);
}

// ---- Randomised runs -----------------------------------------------------------------------

// Replaces face f of m by one of several decompositions chosen by rng.
void randomReplace(obj3dDef *m, int f, std::mt19937 &rng)
{
  // Points into the mesh's own face array, so it is read only before the replacement.
  face3dDef *face = &m->faces[f];
  int n = face->nbPoints;
  switch (rng() % 5) {
    case 0: {  // a fan from a random corner
      face3dDef *tris;
      // The fan takes the vertex index of its tip, not its position in the face.
      int c = face3dFan(m->vertices, face, face->vertexIndexes[rng() % n], &tris);
      obj3dReplaceFace(m, f, tris, c, NULL, 0, NULL, 0);
      memFree(tris);
      break;
    }
    case 1: {  // a split between two corners that are not neighbours
      if (n < 4)
        return;
      // The distance from i to j is 2 to n - 2, so j is neither i nor a neighbour. For n = 4 it is
      // 2, the opposite corner; n = 3 would divide by zero, hence the return above.
      int i = rng() % n, j = (i + 2 + rng() % (n - 3)) % n;
      face3dDef *two;
      face3dSplitDiagonal(face, i, j, &two);
      obj3dReplaceFace(m, f, two, 2, NULL, 0, NULL, 0);
      memFree(two);
      break;
    }
    case 2: {  // a fan to a new vertex at the centre
      vertex3dDef c = {};
      for (int k = 0; k < n; k++)
        vec3dAdd(&c, &c, &m->vertices[face->vertexIndexes[k]]);
      vec3dDivInt(&c, n);
      face3dDef *tris = face3dArrayNew(n);
      for (int k = 0; k < n; k++) {
        tris[k] = *face;
        tris[k].nbPoints = 3;
        tris[k].vertexIndexes = (int *)memAlloc(3 * sizeof(int));
        tris[k].vertexIndexes[0] = face->vertexIndexes[k];
        tris[k].vertexIndexes[1] = face->vertexIndexes[(k + 1) % n];
        // Read before the call: the index the centre gets once it has been appended.
        tris[k].vertexIndexes[2] = m->nbVertices;
        tris[k].normalIndexes = NULL;
        tris[k].tex = NULL;  // a copy of the record: the face keeps its group
      }
      obj3dReplaceFace(m, f, tris, n, &c, 1, NULL, 0);
      memFree(tris);
      break;
    }
    case 3:  // no faces at all
      // Replacing a face by nothing has to leave as valid a mesh as removing it does.
      obj3dReplaceFace(m, f, NULL, 0, NULL, 0, NULL, 0);
      break;
    default:
      obj3dRemoveFace(m, f);
      break;
  }
}

TEST_F(FaceReplTest, RandomReplacementsAndRemovalsKeepTheMeshValid)
{
  for (int seed = 1; seed <= 40; seed++) {
    std::mt19937 rng(seed);
    const meshkitFixtureDef &fx = meshkitFixtures[seed % meshkitNbFixtures];
    obj3dDef *m = fx.make();
    obj3dDef *big = meshkitGrid(4, 3);  // more faces to work on
    // With every third seed the grid's contents go into m; otherwise the grid is not needed and is
    // freed at once.
    if (seed % 3 == 0)
      topoAdopt(m, big);
    else
      obj3dFree(big);
    // A run may use up the mesh before its 25 steps. The check on nbFaces also keeps the modulo
    // below from dividing by zero.
    for (int step = 0; step < 25 && m->nbFaces > 0; step++) {
      int f = rng() % m->nbFaces;
      randomReplace(m, f, rng);
      // Without an Euler number, since removals open holes and change it. Checking after each step
      // names the step that broke the mesh.
      ASSERT_TRUE(meshkitValidate(m)) << fx.name << " seed " << seed << " step " << step;
      // The lower face number comes first, and both are equal on a border edge. Other tests here
      // rely on this when they read face1 as the higher one.
      for (int i = 0; i < m->nbEdges; i++)
        ASSERT_LE(m->edges[i].face0, m->edges[i].face1) << "edge " << i << " names its faces out of order";
    }
    obj3dFree(m);
  }
}

}  // namespace
