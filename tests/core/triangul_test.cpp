// Triangulation, quads, adding and removing edges, joining faces and cutting
// edges.
#include <math.h>
#include <string.h>

#include "facerepl.h"
#include "midmap.h"
#include "topokit.h"
#include "triangul.h"
#include "zvmem.h"

namespace {

// Checks triangulation, quad copies, adding and removing edges, joining faces and cutting edges,
// mostly on small meshes whose resulting corner lists can be written out by hand. The copying
// triangulation is instead compared byte for byte with a copy triangulated in place, over a set of
// odd meshes and with each allocation failing in turn. The helpers before that test build these
// meshes and compare them. Tests that change a mesh usually end with meshkitValidate, which also
// takes the expected Euler characteristic.
class TriangulTest : public MeshTest {};

// Six quads give two triangles each, and one diagonal per quad joins the 12 cube edges, which
// makes 18. With 8 vertices the characteristic stays 8 - 18 + 12 = 2.
TEST_F(TriangulTest, CubeGivesTwelveTrianglesAndEighteenEdges)
{
  obj3dDef *m = meshkitTagged();
  obj3dTriangulate(m);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES | MESHKIT_TAGS, 2));
  EXPECT_EQ(m->nbFaces, 12);
  EXPECT_EQ(m->nbEdges, 18);
  // Each triangle keeps its face's plane, normalised, D from its own points.
  EXPECT_EQ(m->faces[2].norm.z, 1.0f);
  EXPECT_EQ(m->faces[3].D, 1.0f);
  obj3dFree(m);

  // Faces under three corners give nothing; no edges stay no edges.
  m = meshkitBuild({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 2, 0}, {{0, 1, 2, 3, 4}, {0, 1}});
  // The list, its pointer and its count go together, so the mesh consistently has no edges. The
  // five-cornered face then gives 5 - 2 = 3 triangles from its first corner, and the two-cornered
  // one disappears.
  memFree(m->edges);
  m->edges = NULL;
  m->nbEdges = 0;
  obj3dTriangulate(m);
  EXPECT_EQ(topoCorners(m), (cornerList{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}));
  EXPECT_EQ(m->nbEdges, 0);
  obj3dFree(m);
  obj3dTriangulate(NULL);
}

TEST_F(TriangulTest, TrianglesStayAsTheyAre)
{
  // A mesh of triangles only keeps its faces' records, corners and texture
  // groups, and the edges are built afresh.
  obj3dDef *m = meshkitFan(5);
  m->faces[1].red = 7;
  m->nbTextures = 1;
  m->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  face3dSetMap(&m->faces[2], FACE3D_TEXTURE, 0);
  // Kept as an address: the comparison after the call shows that the face still holds the same
  // block, not an equal copy of it.
  const face3dTexDef *group = m->faces[2].tex;
  cornerList before = topoCorners(m);
  int nbEdges = m->nbEdges;
  // A mark that only a fresh build clears. If the old edges were kept, the loop below would find
  // 255 here.
  m->edges[0].attr[2] = 255;
  obj3dTriangulate(m);
  EXPECT_EQ(topoCorners(m), before);
  EXPECT_EQ(m->faces[1].red, 7);
  EXPECT_EQ(face3dTextureIndex(&m->faces[2]), 0);
  EXPECT_EQ(m->faces[2].tex, group);
  EXPECT_EQ(m->nbEdges, nbEdges);
  for (int j = 0; j < m->nbEdges; j++)
    EXPECT_EQ(m->edges[j].attr[2], 0) << "edge " << j;
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES));
  obj3dFree(m);
}

// Every byte two meshes hold alike: vertices, normals, face records (their
// lists by contents), edges (faces by index, flag bytes), texture slots, saved
// positions and bounding spheres.  Names the first difference.
testing::AssertionResult sameBytes(const obj3dDef *a, const obj3dDef *b)
{
  if (!a || !b)
    return a == b ? testing::AssertionSuccess() : testing::AssertionFailure() << "one mesh is NULL";
  // Two NULL lists are alike whatever the length, one NULL list is a difference, and memcmp is
  // reached only with two real pointers.
  auto same = [](const void *p, const void *q, size_t n) { return (!p && !q) || (p && q && !memcmp(p, q, n)); };
  if (a->nbVertices != b->nbVertices || !same(a->vertices, b->vertices, a->nbVertices * sizeof(vertex3dDef)))
    return testing::AssertionFailure() << "vertices differ";
  if (a->nbNormals != b->nbNormals || !same(a->normals, b->normals, a->nbNormals * sizeof(vertex3dDef)))
    return testing::AssertionFailure() << "normals differ";
  if (a->nbTextures != b->nbTextures || !same(a->textures, b->textures, a->nbTextures * sizeof(midmapDef *)) ||
      a->nbSaved != b->nbSaved || !same(a->saved, b->saved, a->nbSaved * sizeof(vec3dDef)))
    return testing::AssertionFailure() << "texture slots or saved positions differ";
  if (a->nbBoundSpheres != b->nbBoundSpheres || memcmp(a->boundCentres, b->boundCentres, sizeof a->boundCentres) ||
      memcmp(a->boundRadii, b->boundRadii, sizeof a->boundRadii))
    return testing::AssertionFailure() << "bounding spheres differ";
  if (a->nbFaces != b->nbFaces || !a->faces != !b->faces)
    return testing::AssertionFailure() << a->nbFaces << " faces against " << b->nbFaces;
  for (int i = 0; i < a->nbFaces; i++) {
    // Copies of the records, so that their pointers can be cleared below without touching the
    // meshes under comparison.
    face3dDef fa = a->faces[i], fb = b->faces[i];
    int n = fa.nbPoints;
    // Texture positions are compared by contents only when the face of the first mesh has a
    // texture; otherwise neither face may have a position list.
    if (!same(fa.vertexIndexes, fb.vertexIndexes, n * sizeof(int)) ||
        !same(fa.normalIndexes, fb.normalIndexes, n * sizeof(int)) ||
        (face3dTextureIndex(&fa) >= 0 ? !same(face3dTexturePos(&fa), face3dTexturePos(&fb), n * sizeof(int[2]))
                              : face3dTexturePos(&fa) || face3dTexturePos(&fb)))
      return testing::AssertionFailure() << "face " << i << ": corner lists differ";
    // The two meshes hold their lists in different blocks, so these addresses would make the
    // memcmp of the records fail although the contents, compared above, agree.
    fa.vertexIndexes = fb.vertexIndexes = fa.normalIndexes = fb.normalIndexes = NULL;
    // This needs the texture groups, so it must come before tex is cleared for the comparison of
    // the whole record.
    if (!face3dSameMaps(&fa, &fb))
      return testing::AssertionFailure() << "face " << i << ": maps differ";
    fa.tex = fb.tex = NULL;
    if (memcmp(&fa, &fb, sizeof fa))
      return testing::AssertionFailure() << "face " << i << ": record differs";
  }
  if (a->nbEdges != b->nbEdges || !a->edges != !b->edges)
    return testing::AssertionFailure() << a->nbEdges << " edges against " << b->nbEdges;
  for (int i = 0; i < a->nbEdges; i++) {
    const segmentDef *ea = &a->edges[i], *eb = &b->edges[i];
    if (ea->vertex0 != eb->vertex0 || ea->vertex1 != eb->vertex1 || ea->face0 != eb->face0 ||
        ea->face1 != eb->face1 || memcmp(ea->attr, eb->attr, 4))
      return testing::AssertionFailure() << "edge " << i << " differs";
  }
  return testing::AssertionSuccess();
}

// 1 when every corner list the faces own is a live block.
bool listsLive(const obj3dDef *m)
{
  // A NULL list passes, as a face may have no corners or no normals. The check finds a face that
  // still points to a freed list after a triangulation that ran out of memory, which comparing
  // contents might not show.
  for (int i = 0; i < m->nbFaces; i++) {
    const face3dDef *f = &m->faces[i];
    if ((f->vertexIndexes && !memIsLive(f->vertexIndexes)) || (f->normalIndexes && !memIsLive(f->normalIndexes)) ||
        (f->tex && !memIsLive(f->tex)))
      return false;
  }
  return true;
}

// Odd faces in one mesh: a concave octagon, a pentagon, a repeated corner,
// repeated neighbours, faces of two, one and no corners, a degenerate
// triangle, a corner outside the vertices; normals on some faces, texture
// positions on others, a textured face with zero positions, maps without a
// texture; planes not of unit length; marked edges.
obj3dDef *oddFaces(bool withEdges)
{
  obj3dDef *m = meshkitBuild({0, 0, 0, 3, 0, 0, 3, 1, 0, 1, 1, 0, 1, 3, 0, 0, 3, 0, 0, 2, 0, 0, 1, 0, 2, 2, 1, 4, 4, 2},
                             {{0, 1, 2, 3, 4, 5, 6, 7}, {1, 8, 9, 2, 3}, {8, 1, 0, 1, 9}, {9, 2, 2, 8}, {4, 5},
                              {6}, {7, 6}, {0, 0, 0}, {3, 9, 12}, {2, 9, 4}});
  // Built with corners 7 and 6, then emptied: list, pointer and count are cleared together.
  memFree(m->faces[6].vertexIndexes);  // a face of no corners
  m->faces[6].vertexIndexes = NULL;
  m->faces[6].nbPoints = 0;
  for (int i = 0; i < m->nbFaces; i++) {
    face3dDef *f = &m->faces[i];
    int n = f->nbPoints;
    // The cast wraps from face 7 on (280 becomes 24), but the ten values stay distinct: 0, 40, 80,
    // 120, 160, 200, 240, 24, 64, 104. A triangle that took its record from the wrong face
    // therefore shows.
    f->red = (uint8_t)(40 * i);
    f->spare = i;
    f->norm.x *= 1.5f;
    // Faces 0, 3 and 9 get normals; face 6 has no corners to give them to. The indices alternate
    // between 0 and 1, matching the two normals made below.
    if (i % 3 == 0 && n) {
      f->normalIndexes = (int *)memAlloc(n * sizeof(int));
      for (int k = 0; k < n; k++)
        f->normalIndexes[k] = k % 2;
      f->drawFunc = draw3dFacePhong;
    }
    if (i % 2 == 0) {
      face3dSetTexture(f, 0);  // positions zero unless set here
      // Of the textured faces, 0, 4 and 8 get positions that differ from corner to corner, for
      // example (40, 9) and (41, 8) on face 4. Face 2 keeps its zeros.
      if (i % 4 == 0 && n) {
        for (int k = 0; k < n; k++) {
          face3dTexturePos(f)[k][0] = 10 * i + k;
          face3dTexturePos(f)[k][1] = 9 - k;
        }
      }
    } else if (i == 3) {
      face3dSetMap(f, FACE3D_BUMP, 0);  // maps without a texture
    }
  }
  m->nbNormals = 2;
  m->normals = (vertex3dDef *)memCalloc(2, sizeof(vertex3dDef));
  m->normals[0].z = m->normals[1].x = 1.0f;
  m->nbTextures = 1;
  // The single slot stays NULL: the faces need index 0 to exist, not a real texture.
  m->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  m->nbSaved = m->nbVertices;
  m->saved = (vec3dDef *)memCalloc(m->nbSaved, sizeof(vec3dDef));
  m->saved[2].y = 4.0f;
  if (withEdges) {
    // Marks on the old edges, so that a result which carried them over differs from one whose
    // edges were built afresh.
    m->edges[0].attr[2] = 255;
    m->edges[1].attr[3] = 9;
  } else {
    memFree(m->edges);
    m->edges = NULL;
    m->nbEdges = 0;
  }
  return m;
}

obj3dDef *oddFacesWithEdges()
{
  return oddFaces(true);
}

obj3dDef *oddFacesWithoutEdges()
{
  return oddFaces(false);
}

obj3dDef *fanMarked()
{
  obj3dDef *m = meshkitFan(6);
  face3dSetMap(&m->faces[2], FACE3D_TEXTURE, 0);  // no positions
  m->edges[3].attr[2] = 255;
  return m;
}

// More faces than one run of the triangulation takes: quads of a strip, each
// followed by a triangle over its top side.
obj3dDef *longStrip()
{
  // Step i owns three vertices: 3i at the bottom, 3i + 1 on top of the quad and 3i + 2 above that.
  // Step 1 thus gives the quad (3 6 7 4) and the triangle (4 7 5). The 5000 faces become 7500
  // triangles.
  const int n = 2500;
  std::vector<float> xyz;
  std::vector<std::vector<int>> faces;
  for (int i = 0; i <= n; i++)
    xyz.insert(xyz.end(), {(float)i, 0, 0, (float)i, 1, 0, (float)i + 0.5f, 2, 0});
  for (int i = 0; i < n; i++) {
    faces.push_back({3 * i, 3 * i + 3, 3 * i + 4, 3 * i + 1});
    faces.push_back({3 * i + 1, 3 * i + 4, 3 * i + 2});
  }
  return meshkitBuild(xyz, faces);
}

obj3dDef *noFaces()
{
  return meshkitBuild({0, 0, 0, 1, 0, 0}, {});
}

TEST_F(TriangulTest, CopyAsTrianglesIsTheCopyTriangulated)
{
  // Each row is built once and serves as the source throughout. It must stay unchanged, because
  // the expected mesh and the copies made in the failure loops all derive from it.
  struct {
    const char *name;
    obj3dDef *(*make)();
  } rows[] = {{"tagged cube", meshkitTagged}, {"L hexagon", meshkitLHex},       {"grid", []() { return meshkitGrid(3, 2); }},
              {"odd faces", oddFacesWithEdges}, {"odd faces, no edges", oddFacesWithoutEdges},
              {"fan", fanMarked},               {"no faces", noFaces},
              {"long strip", longStrip}};
  for (auto &r : rows) {
    obj3dDef *m = r.make();
    obj3dDef *want = obj3dCopy(m);
    ASSERT_TRUE(want) << r.name;
    obj3dTriangulate(want);
    // Taken before the copy is made, to show afterwards that the source faces kept their texture
    // indices.
    std::vector<int> textures;
    for (int i = 0; i < m->nbFaces; i++)
      textures.push_back(face3dTextureIndex(&m->faces[i]));
    obj3dDef *got = obj3dCopyTriangles(m);
    EXPECT_TRUE(sameBytes(got, want)) << r.name;
    for (int i = 0; i < m->nbFaces; i++)
      EXPECT_EQ(face3dTextureIndex(&m->faces[i]), textures[i]) << r.name << ": the source stays";
    obj3dFree(got);
    // Out of memory at any allocation: nothing, or the same copy.
    for (int fail = 1;; fail++) {
      // Allocation number fail is made to fail, and the number grows by one each round. The loop
      // ends with the first round that finishes before reaching it, so the last round is a run
      // without any failure.
      memFailNth(fail);
      got = obj3dCopyTriangles(m);
      // Must be read before the next call, which disarms the failure and with it the pending
      // count.
      int reached = memFailPending() == 0;
      memFailNth(0);
      EXPECT_TRUE(!got || sameBytes(got, want)) << r.name << ", allocation " << fail;
      obj3dFree(got);
      if (!reached)
        break;
    }
    // The triangulation in place out of memory: the mesh as it was, or the
    // triangles (without edges when their rebuild ran out).
    for (int fail = 1;; fail++) {
      // Both copies are made before the failure is armed, so only allocations of the triangulation
      // itself are counted.
      obj3dDef *before = obj3dCopy(m), *t = obj3dCopy(m);
      memFailNth(fail);
      obj3dTriangulate(t);
      int reached = memFailPending() == 0;
      memFailNth(0);
      // The expected edges are set aside while a result without edges is compared, so one expected
      // mesh serves both outcomes. They are put back below; otherwise later rounds would compare
      // with the wrong mesh and the list would never be freed.
      int wantEdges = want->nbEdges;
      segmentDef *wantList = want->edges;
      if (t->nbEdges == 0) {
        want->nbEdges = 0;
        want->edges = NULL;
      }
      EXPECT_TRUE(sameBytes(t, want) || sameBytes(t, before)) << r.name << ", allocation " << fail;
      // Checked whichever outcome matched, since a failed run must not leave faces pointing to
      // released lists.
      EXPECT_TRUE(listsLive(t)) << r.name << ", allocation " << fail;
      want->nbEdges = wantEdges;
      want->edges = wantList;
      obj3dFree(t);
      obj3dFree(before);
      if (!reached)
        break;
    }
    obj3dFree(want);
    obj3dFree(m);
  }
  EXPECT_EQ(obj3dCopyTriangles(NULL), nullptr);
}

TEST_F(TriangulTest, QuadCopiesCloseFansWithATriangle)
{
  // The first quad takes four corners and each further one two more, always starting from corner
  // 0. With 7 corners that is (0 1 2 3), (0 3 4 5) and a single corner left over, which closes as
  // the triangle (0 5 6).
  struct {
    int n;
    cornerList want;
  } rows[] = {
      {3, {{0, 1, 2}}},
      {4, {{0, 1, 2, 3}}},
      {5, {{0, 1, 2, 3}, {0, 3, 4}}},
      {6, {{0, 1, 2, 3}, {0, 3, 4, 5}}},
      {7, {{0, 1, 2, 3}, {0, 3, 4, 5}, {0, 5, 6}}},
  };
  for (auto &r : rows) {
    std::vector<float> xyz;
    std::vector<int> face;
    for (int k = 0; k < r.n; k++) {
      // A regular polygon on the unit circle, hence flat and convex for any number of corners.
      xyz.insert(xyz.end(), {cosf(6.2831853f * k / r.n), sinf(6.2831853f * k / r.n), 0});
      face.push_back(k);
    }
    obj3dDef *m = meshkitBuild(xyz, {face});
    obj3dDef *q = obj3dCopyQuads(m);
    EXPECT_TRUE(meshkitValidate(q, MESHKIT_EDGES, 1)) << r.n;
    EXPECT_EQ(topoCorners(q), r.want) << r.n;
    EXPECT_EQ(topoCorners(m)[0], face);  // the source stays
    obj3dFree(q);
    obj3dFree(m);
  }
  obj3dDef *t = meshkitTagged();
  obj3dDef *q = obj3dCopyQuads(t);
  EXPECT_TRUE(meshkitValidate(q, MESHKIT_EDGES | MESHKIT_TAGS, 2));
  // Compared as pointers: the copy refers to the same texture as its source.
  EXPECT_EQ(q->textures[0], t->textures[0]);
  EXPECT_EQ(q->nbNormals, 8);
  obj3dFree(q);
  obj3dFree(t);
  EXPECT_EQ(obj3dCopyQuads(NULL), nullptr);
}

TEST_F(TriangulTest, AddingAnEdgeAcrossAQuad)
{
  obj3dDef *m = meshkitQuad();
  // Three calls that must change nothing: a pair that is already a side, a vertex the quad does
  // not have, and a vertex paired with itself.
  obj3dAddEdge(m, 0, 1);  // a side already
  obj3dAddEdge(m, 0, 9);
  obj3dAddEdge(m, 2, 2);
  EXPECT_EQ(m->nbFaces, 1);
  obj3dAddEdge(m, 0, 2);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  // The piece (0 2 3) stays in slot 0 and the piece (0 1 2) is placed after it.
  EXPECT_EQ(topoCorners(m), (cornerList{{0, 2, 3}, {0, 1, 2}}));
  // A border edge has the same face on both sides, so this counts inner edges. Only the new
  // diagonal may be one.
  int shared = 0;
  for (int i = 0; i < m->nbEdges; i++)
    shared += m->edges[i].face0 != m->edges[i].face1;
  EXPECT_EQ(shared, 1);
  // The ends are given the other way round, and the edge must still be recognised.
  obj3dAddEdge(m, 2, 0);  // exists now
  EXPECT_EQ(m->nbFaces, 2);
  obj3dFree(m);
}

TEST_F(TriangulTest, RemovingTheDiagonalOfASquareGivesTheQuad)
{
  obj3dDef *m = meshkitBuild({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 5, 5, 0}, {{0, 1, 2}, {4, 4, 4}, {0, 2, 3}});
  // The different reds show which record survives the join: the result keeps 10, that of the lower
  // face.
  m->faces[0].red = 10;
  m->faces[2].red = 20;
  // Removing the degenerate face between the triangles first makes them faces 0 and 1, so the join
  // works on renumbered edges.
  obj3dRemoveFace(m, 1);
  obj3dRemoveEdge(m, 2, 0);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  EXPECT_EQ(topoCorners(m), (cornerList{{0, 1, 2, 3}}));
  EXPECT_EQ(m->faces[0].red, 10);
  obj3dFree(m);

  // A border edge stays; faces drawn differently stay apart.
  m = meshkitBuild({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{0, 1, 2}, {0, 2, 3}});
  obj3dRemoveEdge(m, 0, 1);
  m->faces[1].drawFunc = draw3dFacePhong;
  obj3dRemoveEdge(m, 0, 2);
  m->faces[0].drawFunc = draw3dFaceTexture;
  m->faces[1].drawFunc = draw3dFaceTexture;
  face3dSetMap(&m->faces[1], FACE3D_TEXTURE, -1);
  face3dSetTexture(&m->faces[0], 0);
  m->nbTextures = 1;
  m->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  // Both faces now use the same drawing routine, but one has texture slot 0 and the other none.
  // The face count below covers all three refused calls.
  obj3dRemoveEdge(m, 0, 2);
  EXPECT_EQ(m->nbFaces, 2);
  obj3dFree(m);
}

TEST_F(TriangulTest, JoinFacesRefusals)
{
  // 0..5: two unit squares side by side; 6: above square 0 (at an angle);
  // 8: a triangle on vertex 4 alone; 9: a spike making the union concave.
  std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 0, 0, 1, 9, 9, 9, 3, 2, 0, 3, -1, 0};
  // The field joined is both the expected return value and the number of faces lost. In the
  // concave row the outline would run 0, 1, 9, so at vertex 1 direction (1, 0) is followed by (2,
  // -1), a cross product of -1 and a turn the wrong way. In the row after it both faces run from 1
  // to 4, so their windings disagree.
  struct {
    const char *name;
    cornerList faces;
    int joined;
  } rows[] = {
      {"side by side", {{0, 1, 4, 3}, {1, 2, 5, 4}}, 1},
      {"only a corner", {{0, 1, 4, 3}, {4, 5, 8}}, 0},
      {"at an angle", {{0, 1, 4, 3}, {0, 3, 6}}, 0},
      {"concave union", {{0, 1, 4, 3}, {4, 1, 9}}, 0},
      {"the same way along the side", {{0, 1, 4, 3}, {1, 4, 5, 2}}, 0},
      {"one cycle twice", {{0, 1, 4}, {0, 4, 1}}, 0},
  };
  for (auto &r : rows) {
    obj3dDef *m = meshkitBuild(xyz, r.faces);
    EXPECT_EQ(obj3dJoinFaces(m, 0, 1), r.joined) << r.name;
    EXPECT_EQ(m->nbFaces, 2 - r.joined) << r.name;
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES)) << r.name;
    EXPECT_EQ(obj3dJoinFaces(m, 0, 0), 0);
    obj3dFree(m);
  }
  obj3dDef *m = meshkitGrid(2, 1);
  m->faces[1].green = 3;  // drawn alike no more
  EXPECT_EQ(obj3dJoinFaces(m, 0, 1), 0);
  m->faces[1].green = 255;
  // With the arguments swapped the outline starts with the corners of face 1. Vertices 1 and 4
  // stay as corners although they now lie on straight sides.
  EXPECT_EQ(obj3dJoinFaces(m, 1, 0), 1);
  EXPECT_EQ(topoCorners(m), (cornerList{{1, 2, 5, 4, 3, 0}}));
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  obj3dFree(m);
}

TEST_F(TriangulTest, ColourBoundariesHoldInBothRows)
{
  const draw3dFunc routines[] = {draw3dFaceFlat, draw3dFacePhong, draw3dFaceFlatRaster, draw3dFacePhongRaster};
  for (draw3dFunc f : routines) {
    obj3dDef *m = meshkitGrid(2, 1);
    // Both faces get the same routine, so the red value changed below is the only thing that can
    // keep them apart.
    m->faces[0].drawFunc = m->faces[1].drawFunc = f;
    EXPECT_EQ(face3dCanJoin(&m->faces[0], &m->faces[1]), 1) << draw3dFuncNames[f];
    m->faces[1].red = 10;
    EXPECT_EQ(face3dCanJoin(&m->faces[0], &m->faces[1]), 0) << draw3dFuncNames[f];
    obj3dFree(m);
  }
}

TEST_F(TriangulTest, TexturedFacesJoinOnlyWhereTheirPositionsAgree)
{
  // The counter is also the offset: round 0 leaves the shared positions equal, round 1 moves one
  // of them by a single unit. Round 1 uses the raster routine as well.
  for (int differ = 0; differ < 2; differ++) {
    obj3dDef *m = meshkitGrid(2, 1);
    m->nbTextures = 1;
    m->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
    for (int i = 0; i < 2; i++) {
      face3dDef *f = &m->faces[i];
      f->drawFunc = differ ? draw3dFaceTextureRaster : draw3dFaceTexture;
      face3dSetTexture(f, 0);
      for (int k = 0; k < 4; k++) {
        // Derived from the vertex number, so the two faces agree at their shared vertices, with
        // (10, 0) at vertex 1 and (40, 0) at vertex 4.
        face3dTexturePos(f)[k][0] = f->vertexIndexes[k] * 10;
        face3dTexturePos(f)[k][1] = 0;
      }
    }
    face3dTexturePos(&m->faces[1])[0][1] = differ;  // vertex 1, shared
    EXPECT_EQ(face3dCanJoin(&m->faces[0], &m->faces[1]), !differ);
    EXPECT_EQ(obj3dJoinFaces(m, 0, 1), !differ);
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
    obj3dFree(m);
  }
}

TEST_F(TriangulTest, CuttingAnEdgeInThreeFollowsEachFacesDirection)
{
  obj3dDef *m = meshkitGrid(2, 1);  // faces (0 1 4 3) and (1 2 5 4)
  // Looks for the edge stored from 1 to 4 in that direction, as the numbering of the new points
  // below depends on it.
  int e = -1;
  for (int i = 0; i < m->nbEdges; i++)
    if (m->edges[i].vertex0 == 1 && m->edges[i].vertex1 == 4)
      e = i;
  ASSERT_GE(e, 0);
  obj3dCutEdge(m, e, 3);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 1));
  ASSERT_EQ(m->nbVertices, 8);
  EXPECT_FLOAT_EQ(m->vertices[6].y, 1.0f / 3);
  EXPECT_FLOAT_EQ(m->vertices[7].y, 2.0f / 3);
  EXPECT_EQ(m->vertices[6].x, 1.0f);
  // Face 0 runs from 1 to 4 and meets the new points as 6, 7; face 1 runs from 4 to 1 and meets
  // them as 7, 6.
  EXPECT_EQ(topoCorners(m), (cornerList{{0, 1, 6, 7, 4, 3}, {1, 2, 5, 4, 7, 6}}));
  // Seven edges, plus one for each of the two new points.
  EXPECT_EQ(m->nbEdges, 9);
  // The cut edge keeps its slot and becomes the first piece, from 1 to 6; the other pieces are
  // appended from index 7.
  EXPECT_EQ(m->edges[e].vertex1, 6);
  EXPECT_EQ(m->edges[7].attr[0], 0);  // appended edges carry zero flag bytes
  // Cutting into one piece and naming an edge that does not exist both leave the mesh alone.
  obj3dCutEdge(m, e, 1);
  obj3dCutEdge(m, 99, 3);
  EXPECT_EQ(m->nbVertices, 8);
  obj3dFree(m);
}

TEST_F(TriangulTest, CutPointsCarryNormalsAndTexturePositions)
{
  obj3dDef *m = meshkitTagged();
  const segmentDef *s = topoInnerEdge(m);
  // The ends and the normal count are read before the cut, as s points into the edge list that the
  // cut extends.
  int a = s->vertex0, b = s->vertex1, nn = m->nbNormals;
  obj3dCutEdge(m, (int)(s - m->edges), 2);
  ASSERT_TRUE(meshkitValidate(m, MESHKIT_EDGES | MESHKIT_TAGS, 2));
  EXPECT_EQ(m->nbNormals, nn + 1);
  for (int i = 0; i < m->nbFaces; i++) {
    const face3dDef *f = &m->faces[i];
    int k = -1;
    // The cube has vertices 0 to 7, so the single new point is number 8.
    for (int c = 0; c < f->nbPoints; c++)
      if (f->vertexIndexes[c] == 8)
        k = c;
    if (k < 0)
      continue;
    EXPECT_EQ(f->nbPoints, 5);
    // The faces at the edge share one new normal, stored after the existing ones.
    EXPECT_EQ(f->normalIndexes[k], nn);
    // The pair at the edge's first end plus half the way, in integers.
    EXPECT_EQ(face3dTexturePos(f)[k][0], 3 * a + 1 + 3 * (b - a) / 2) << "face " << i;
    // Both faces count from the first end of the edge, whichever way they run along it. The
    // direction matters because integer division drops the remainder: from 0 to 1 the first
    // position is 1 + 3 / 2 = 2, from 1 to 0 it would be 4 - 3 / 2 = 3.
    EXPECT_EQ(face3dTexturePos(f)[k][1], 7 * a + 2 + 7 * (b - a) / 2) << "face " << i;
  }
  obj3dFree(m);
}

TEST_F(TriangulTest, CutTexturePositionsAreClampedIntoTheTexture)
{
  obj3dDef *m = meshkitTagged();
  midmapDef pyramid;
  memset(&pyramid, 0, sizeof pyramid);
  pyramid.width = 256;
  pyramid.height = 128;
  m->textures[0] = &pyramid;
  face3dDef *f = &m->faces[0];  // (0 2 3 1)
  // The positions at both ends are chosen so that their midpoint, (256, -20), leaves the 256 by
  // 128 texture on one side in each direction.
  face3dTexturePos(f)[0][0] = 0;
  face3dTexturePos(f)[0][1] = -40;
  face3dTexturePos(f)[1][0] = 512;
  face3dTexturePos(f)[1][1] = 0;
  segmentDef edge = {0, 0, 2, 0, {0, 0, 0, 0}};
  ASSERT_EQ(face3dInsertEdgePoints(m, &edge, f, 2, 0), 1);
  EXPECT_EQ(face3dTexturePos(f)[1][0], 255);  // 256 on a 256-wide texture
  EXPECT_EQ(face3dTexturePos(f)[1][1], 0);    // -20
  EXPECT_EQ(f->vertexIndexes[1], 8);
  // Vertex 7 is not a corner of this face, so there is no side to put a point on and the call
  // returns 0.
  segmentDef apart = {0, 0, 7, 0, {0, 0, 0, 0}};
  EXPECT_EQ(face3dInsertEdgePoints(m, &apart, f, 2, 0), 0);
  obj3dFree(m);
}

}  // namespace
