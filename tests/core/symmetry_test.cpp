// Symmetric object across a plane, and the smoothing subdivision.
#include <math.h>
#include <string.h>

#include <string>

#include "meshkit.h"
#include "subdivkit.h"
#include "symmetry.h"
#include "zvmem.h"

namespace {

class SymmetryTest : public MeshTest {};

plane3dDef planeOf(float nx, float ny, float nz, float d)
{
  plane3dDef p;
  memset(&p, 0, sizeof p);
  p.normal.x = nx;
  p.normal.y = ny;
  p.normal.z = nz;
  p.D = d;
  return p;
}

// The mirror of m, checked for its counts and its validity.
obj3dDef *symmetrized(obj3dDef *m, const plane3dDef &pl, float tolerance, int nbVertices, int nbFaces, int euler)
{
  obj3dDef *s = obj3dSymmetrize(m, &pl, tolerance);
  EXPECT_NE(s, nullptr);
  if (!s)
    return obj3dNew();
  EXPECT_EQ(s->nbVertices, nbVertices);
  EXPECT_EQ(s->nbFaces, nbFaces);
  EXPECT_TRUE(meshkitValidate(s, MESHKIT_EDGES, euler));
  return s;
}

TEST_F(SymmetryTest, Quadratic)
{
  vec3dDef a = {0, 0, 0}, b = {1, 2, 0}, c = {4, 0, 8};
  expectPoint(*vec3dQuadratic(&a, &b, &c, 0), 0, 0, 0, "t 0");
  expectPoint(*vec3dQuadratic(&a, &b, &c, 1), 4, 0, 8, "t 1");
  expectPoint(*vec3dQuadratic(&a, &b, &c, 0.5f), 0.5f + 1, 1, 2, "t 0.5");
  const vec3dDef *r = vec3dQuadratic(&a, &b, &c, 0.25f);
  EXPECT_EQ(r, vec3dQuadratic(&c, &b, &a, 0.75f));  // the one vector, overwritten
  expectPoint(*r, 0.625f, 0.75f, 0.5f, "t 0.75 backwards");
}

// ---- Symmetrize ----------------------------------------------------------------------

TEST_F(SymmetryTest, CubeTouchingThePlane)
{
  obj3dDef *m = meshkitCube();
  ASSERT_TRUE(obj3dReserveShades(m) && obj3dReserveEyes(m));
  for (int f = 0; f < m->nbFaces; f++)
    m->shades[f] = 7;  // every mark is written
  plane3dDef pl = planeOf(1, 0, 0, 0);
  // The face at x = 0 goes; its four vertices are shared.
  obj3dDef *s = symmetrized(m, pl, 0.001f, 12, 10, 2);
  // Vertices 1, 3, 5, 7 (x = 1) get mirrors 8 .. 11 at x = -1.
  for (int i = 0; i < 4; i++) {
    const vertex3dDef &src = m->vertices[2 * i + 1], &mir = s->vertices[8 + i];
    expectPoint(mir, -1, src.y, src.z, "mirror " + std::to_string(i));
    const vec3dDef *mirEye = obj3dVertexEye(s, 8 + i);  // no working value comes over
    EXPECT_TRUE(!mirEye || mirEye->x == 0.0f);
  }
  // Each kept face: its copy, then its mirror, which faces the mirrored way.
  for (int f = 0; f < s->nbFaces; f += 2) {
    const face3dDef *c = &s->faces[f], *r = &s->faces[f + 1];
    expectPoint(r->norm, -c->norm.x, c->norm.y, c->norm.z, "mirror normal of face " + std::to_string(f));
  }
  // Working marks: on-plane vertices and kept faces.
  EXPECT_EQ(obj3dVertexEye(m, 0)->z, 1.0f);
  EXPECT_EQ(obj3dVertexEye(m, 1)->z, 0.0f);
  EXPECT_EQ(face3dShade(m, &m->faces[4]), 0);  // the face at x = 0
  EXPECT_EQ(face3dShade(m, &m->faces[5]), 1);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  obj3dFree(s);
  obj3dFree(m);
}

TEST_F(SymmetryTest, ToleranceBeyondTheObject)
{
  obj3dDef *m = meshkitCube();
  plane3dDef pl = planeOf(0, 0, 1, 0.5f);
  obj3dDef *s = obj3dSymmetrize(m, &pl, 10);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nbVertices, 8);
  EXPECT_EQ(s->nbFaces, 0);
  EXPECT_EQ(s->nbEdges, 0);
  obj3dFree(s);
  obj3dFree(m);
}

TEST_F(SymmetryTest, NormalsAndTexturesFollowTheMirror)
{
  obj3dDef *m = meshkitTagged();
  plane3dDef pl = planeOf(1, 0, 0, -1);
  obj3dDef *s = symmetrized(m, pl, 0.001f, 16, 12, 4);
  EXPECT_EQ(s->nbTextures, 1);
  ASSERT_EQ(s->nbNormals, 16);
  EXPECT_TRUE(meshkitValidate(s, MESHKIT_EDGES | MESHKIT_TAGS, 4));
  for (int i = 0; i < 8; i++) {
    vec3dDef n = m->normals[i];
    vec3dNormalize(&n);
    expectPoint(s->normals[8 + i], -n.x, n.y, n.z, "mirrored normal " + std::to_string(i));
  }
  for (int f = 0; f < m->nbFaces; f++) {
    const face3dDef *src = &m->faces[f], *r = &s->faces[2 * f + 1];
    for (int k = 0; k < 4; k++) {
      EXPECT_EQ(r->vertexIndexes[k], 8 + src->vertexIndexes[3 - k]);
      EXPECT_EQ(r->normalIndexes[k], 8 + src->normalIndexes[3 - k]);
      EXPECT_EQ(face3dTexturePos(r)[k][0], face3dTexturePos(src)[3 - k][0]);
      EXPECT_EQ(face3dTexturePos(r)[k][1], face3dTexturePos(src)[3 - k][1]);
    }
  }
  obj3dFree(s);
  obj3dFree(m);
}

TEST_F(SymmetryTest, OpenHalfJoinsAtTheSeam)
{
  // A 2 x 1 grid whose side x = 0 lies on the plane: the seam's border
  // edges become inner edges between each copy and its mirror.
  obj3dDef *m = meshkitGrid(2, 1);
  plane3dDef pl = planeOf(1, 0, 0, 0);
  obj3dDef *s = symmetrized(m, pl, 0.001f, 10, 4, 1);
  EXPECT_EQ(s->nbEdges, 13);
  obj3dFree(s);
  // Without edges in the input, the result's are built.
  memFree(m->edges);
  m->edges = NULL;
  m->nbEdges = 0;
  s = symmetrized(m, pl, 0.001f, 10, 4, 1);
  EXPECT_EQ(s->nbEdges, 13);
  obj3dFree(s);
  obj3dFree(m);
}

TEST_F(SymmetryTest, EdgeOnThePlaneBetweenKeptFaces)
{
  // Two triangles meeting along an edge that lies on the plane: four faces
  // hold it afterwards, and it names the first and the last of them.
  obj3dDef *m = meshkitBuild({0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1}, {{0, 1, 2}, {1, 0, 3}});
  plane3dDef pl = planeOf(1, 0, 0, 0);
  obj3dDef *s = symmetrized(m, pl, 0.001f, 6, 4, MESHKIT_ANY_EULER);
  obj3dFree(s);
  obj3dFree(m);
}

TEST_F(SymmetryTest, EveryFixture)
{
  for (int i = 0; i < meshkitNbFixtures; i++) {
    const meshkitFixtureDef &fx = meshkitFixtures[i];
    obj3dDef *m = fx.make();
    plane3dDef pl = planeOf(0, 1, 0, -5);
    SCOPED_TRACE(fx.name);
    obj3dDef *s = symmetrized(m, pl, 0.001f, 2 * m->nbVertices, 2 * m->nbFaces, 2 * fx.euler);
    EXPECT_EQ(s->nbEdges, 2 * m->nbEdges);
    obj3dFree(s);
    obj3dFree(m);
  }
}

// ---- Smoothing subdivision --------------------------------------------------------------

TEST_F(SymmetryTest, SubdivideSmoothCube)
{
  obj3dDef *m = meshkitCube();
  ASSERT_EQ(obj3dSubdivideSmooth(m), 1);
  EXPECT_EQ(m->nbVertices, 26);
  EXPECT_EQ(m->nbFaces, 24);
  EXPECT_EQ(m->nbEdges, 48);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
  // Corner 0: three face points at distance sqrt(1/2), so t = 1/2 for each
  // of the six ordered pairs: (sum of face points + 3 P) / 6.
  expectPoint(m->vertices[0], 1 / 6.0f, 1 / 6.0f, 1 / 6.0f, "corner 0");
  // The face points of the old faces 0 and 5 are (0.5, 0.5, 0) and (1, 0.5, 0.5).
  expectPoint(m->vertices[8 + 12 + 0], 0.5f, 0.5f, 0, "face point 0");
  expectPoint(m->vertices[8 + 12 + 5], 1, 0.5f, 0.5f, "face point 5");
  // Quad 0 is corner 0 of face 0.
  const face3dDef *q = &m->faces[0];
  EXPECT_EQ(q->vertexIndexes[0], 0);
  EXPECT_EQ(q->vertexIndexes[2], 20);
  EXPECT_EQ(q->drawFunc, draw3dFaceFlat);
  // The edge point of 0-1 (faces at z = 0 and y = 0): fp/4 + mid/2 + fp/4.
  int found = 0;
  for (int v = 8; v < 20; v++)
    if (fabsf(m->vertices[v].x - 0.5f) < 1e-6f && fabsf(m->vertices[v].y - 0.125f) < 1e-6f &&
        fabsf(m->vertices[v].z - 0.125f) < 1e-6f)
      found++;
  EXPECT_EQ(found, 1);
  obj3dFree(m);
}

TEST_F(SymmetryTest, SubdivideSmoothEveryFixture)
{
  for (int i = 0; i < meshkitNbFixtures; i++) {
    const meshkitFixtureDef &fx = meshkitFixtures[i];
    obj3dDef *m = fx.make();
    int V = m->nbVertices, E = m->nbEdges, F = m->nbFaces, C = 0, N = m->nbNormals;
    for (int f = 0; f < F; f++)
      C += m->faces[f].nbPoints;
    ASSERT_EQ(obj3dSubdivideSmooth(m), 1) << fx.name;
    EXPECT_EQ(m->nbVertices, V + E + F) << fx.name;
    EXPECT_EQ(m->nbFaces, C) << fx.name;
    EXPECT_EQ(m->nbNormals, N) << fx.name;  // kept, though no face uses them
    EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, fx.euler)) << fx.name;
    for (int f = 0; f < m->nbFaces; f++) {
      EXPECT_EQ(m->faces[f].normalIndexes, nullptr) << fx.name;
      EXPECT_EQ(face3dTextureIndex(&m->faces[f]), -1) << fx.name;
    }
    for (int v = 0; v < m->nbVertices; v++)
      ASSERT_TRUE(isfinite(m->vertices[v].x) && isfinite(m->vertices[v].y) && isfinite(m->vertices[v].z))
          << fx.name << " vertex " << v;
    obj3dFree(m);
  }
}

TEST_F(SymmetryTest, SubdivideSmoothGuards)
{
  // A vertex of one face has no pair of faces: it stays.
  obj3dDef *m = meshkitQuad();
  ASSERT_EQ(obj3dSubdivideSmooth(m), 1);
  expectPoint(m->vertices[0], 0, 0, 0, "corner of a lone quad");
  expectPoint(m->vertices[2], 1, 1, 0, "corner of a lone quad");
  obj3dFree(m);
  // Face points on their vertex give no distance to divide by.
  m = meshkitBuild({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {{0, 1, 2}, {0, 2, 3}});
  ASSERT_EQ(obj3dSubdivideSmooth(m), 1);
  for (int v = 0; v < m->nbVertices; v++)
    expectPoint(m->vertices[v], 0, 0, 0, "collapsed vertex " + std::to_string(v));
  obj3dFree(m);
  // A face side missing from the edges: nothing changes.
  m = meshkitCube();
  m->nbEdges--;
  obj3dDef *before = obj3dCopy(m);
  EXPECT_EQ(obj3dSubdivideSmooth(m), 0);
  EXPECT_EQ(m->nbVertices, 8);
  EXPECT_EQ(m->nbFaces, 6);
  EXPECT_EQ(memcmp(m->vertices, before->vertices, 8 * sizeof(vertex3dDef)), 0);
  obj3dFree(before);
  obj3dFree(m);
}

}  // namespace
