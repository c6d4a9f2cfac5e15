// Test kit for every suite that works on meshes: fixture meshes, a reference
// edge builder, and a validator to run after each operation.
//
//   obj3dDef *m = meshkitCube();
//   ... operation ...
//   EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES, 2));
//   obj3dFree(m);
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "obj3d.h"
#include "poly2d.h"

// ---- Fixtures ----------------------------------------------------------------
// Every fixture comes with vertices, faces (defaults of face3dArrayNew), face
// planes, one bounding sphere and built edges.  Free with obj3dFree.

// A mesh from vertex coordinates (x, y, z per vertex) and faces as vertex
// index lists.
obj3dDef *meshkitBuild(const std::vector<float> &xyz, const std::vector<std::vector<int>> &faces);
obj3dDef *meshkitQuad();                  // unit square in z = 0, facing +z
obj3dDef *meshkitBox(float x0, float y0, float z0, float x1, float y1, float z1);
obj3dDef *meshkitCube();                  // (0,0,0)..(1,1,1); vertex x + 2y + 4z; outward
obj3dDef *meshkitTetra();                 // (0,0,0), (1,0,0), (0,1,0), (0,0,1); outward
obj3dDef *meshkitGrid(int nx, int ny);    // nx x ny unit quads in z = 0, vertices row by row
obj3dDef *meshkitLHex();                  // one L-shaped (non-convex) face of 6 corners
// A 2D polygon from x, y pairs; free with poly2dFree.
poly2dDef *meshkitPolygon(std::initializer_list<float> xy);
obj3dDef *meshkitCylinderRing(int sides); // open tube: ring 0..sides-1 at z 0, then z 1
obj3dDef *meshkitTwoCubes();              // the cube and a copy moved by (3, 0, 0)
obj3dDef *meshkitFan(int n);              // n triangles around vertex 0 (a closed disk)
// The cube with one normal and one texture position per corner that encode
// the corner's vertex (see meshkitTagOk), texture slot 0 (a NULL pyramid), so
// any break of the parallel per-corner arrays shows.
obj3dDef *meshkitTagged();

struct meshkitFixtureDef {
  const char *name;
  obj3dDef *(*make)();
  int euler;  // V - E + F of the fixture
};
// Every fixture above in one table (grid 3 x 2, ring of 6, fan of 5).
extern const meshkitFixtureDef meshkitFixtures[];
extern const int meshkitNbFixtures;

// ---- Checks ------------------------------------------------------------------

enum {
  MESHKIT_EDGES = 1,  // the edge list must be built (not 0 edges with faces)
  MESHKIT_TAGS = 2,   // the tags of meshkitTagged's eight vertices must be intact
};
const int MESHKIT_ANY_EULER = -1000000;

// obj3dValidate, then the flags, then the Euler characteristic when given.
// A verdict naming the first fault.
testing::AssertionResult meshkitValidate(const obj3dDef *obj, int flags = 0, int euler = MESHKIT_ANY_EULER);
// V - E + F: vertices used by faces, edges of a fresh build, faces.
int meshkitEuler(const obj3dDef *obj);
// Every face from index `from` on has its plane normal pointing away from
// centre (toward it when sign is negative); centre NULL means the vertex
// centroid.  For convex solids and their shells.  Names the first face that
// does not.
testing::AssertionResult meshkitFacesFacing(const obj3dDef *obj, int from = 0, const vec3dDef *centre = NULL,
                                            int sign = 1);
// A closed, consistently wound surface: every side of every face is met
// exactly once more, by another face running it the other way.  Names the
// first side that is not.
testing::AssertionResult meshkitClosed(const obj3dDef *obj);
// For meshkitTagged's vertices 0..nbTagged-1: each corner's normal (when it is
// one of the tagged normals) and texture position encode the corner's vertex.
testing::AssertionResult meshkitTagOk(const obj3dDef *obj, int nbTagged);

// ---- Edges -------------------------------------------------------------------

struct meshkitEdgeDef {
  int v0, v1, f0, f1;
  bool operator==(const meshkitEdgeDef &o) const
  {
    return v0 == o.v0 && v1 == o.v1 && f0 == o.f0 && f1 == o.f1;
  }
};
// The edges as built, face pointers as indices.
std::vector<meshkitEdgeDef> meshkitEdges(const obj3dDef *obj);
// The defined edge list computed the slow, literal way: a chained hash of
// nbFaces / 5 + 1 buckets on v0 + v1, new pairs at the front of their bucket,
// read bucket by bucket.
std::vector<meshkitEdgeDef> meshkitReferenceEdges(const face3dDef *faces, int count);
// "(v0 v1 f0 f1) ..." for messages.
std::string meshkitEdgeText(const std::vector<meshkitEdgeDef> &edges);

// Test base: fills the angle and colour tables and puts the built-in
// materials back before each test.
class MeshTest : public testing::Test {
 protected:
  void SetUp() override;
};
