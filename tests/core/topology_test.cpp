// Every topology operation on every fixture, the validator after each, the
// Euler characteristic where the operation keeps it and the per-corner tags
// where it keeps vertex numbers.
#include "facerepl.h"
#include "polysplit.h"
#include "topokit.h"
#include "triangul.h"
#include "vertops.h"
#include "zvmem.h"

namespace {

// Drives one table of mesh operations over the fixtures of meshkit, in two ways. The first test
// gives each pair of operation and fixture a fresh mesh and checks it once; the second runs the
// whole table in order on a single mesh and checks after each step. Both rely on an operation
// leaving its result in the mesh it was handed, so operations that return a new mesh are wrapped
// with topoAdopt.
class TopologyTest : public MeshTest {};

void replaceByFan(obj3dDef *m)
{
  face3dDef *tris;
  int c = face3dFan(m->vertices, &m->faces[0], -1, &tris);
  obj3dReplaceFace(m, 0, tris, c, NULL, 0, NULL, 0);
  memFree(tris);
}

struct opCaseDef {
  const char *name;
  void (*apply)(obj3dDef *m);
  // When false, the validator is given MESHKIT_ANY_EULER instead of the fixture's own value.
  bool keepsEuler;
  bool keepsNumbers;  // vertices keep their indices (tags stay valid)
};

// Row order matters to the chain test, where each row works on what the rows above it left. The
// merge threshold is 1.01 times the shortest edge, so at least that edge falls under it.
const opCaseDef ops[] = {
    {"triangulate", [](obj3dDef *m) { obj3dTriangulate(m); }, true, true},
    {"copy quads", [](obj3dDef *m) { topoAdopt(m, obj3dCopyQuads(m)); }, true, true},
    {"convex copy", [](obj3dDef *m) { topoAdopt(m, obj3dConvexCopy(m)); }, true, true},
    {"face 0 to convex", [](obj3dDef *m) { obj3dFaceToConvex(m, 0); }, true, true},
    {"fan around vertex 0", [](obj3dDef *m) { obj3dFanAroundVertex(m, 0); }, true, true},
    {"replace face 0 by a fan", replaceByFan, true, true},
    {"insert on edge 0",
     [](obj3dDef *m) { obj3dInsertVertexOnEdge(m, m->edges[0].vertex0, m->edges[0].vertex1, 0.25f); }, true,
     true},
    {"cut edge 0 in 3", [](obj3dDef *m) { obj3dCutEdge(m, 0, 3); }, true, true},
    {"add edge across face 0",
     [](obj3dDef *m) {
       // In a triangle corners 0 and 2 are already neighbours, so only larger faces have a
       // diagonal here.
       if (m->faces[0].nbPoints >= 4)
         obj3dAddEdge(m, m->faces[0].vertexIndexes[0], m->faces[0].vertexIndexes[2]);
     },
     true, true},
    {"remove an inner edge",
     [](obj3dDef *m) {
       const segmentDef *e = topoInnerEdge(m);
       obj3dRemoveEdge(m, e->vertex0, e->vertex1);
     },
     true, true},
    {"join faces 0 and 1", [](obj3dDef *m) { obj3dJoinFaces(m, 0, 1); }, true, true},
    {"split non-planar face 0", [](obj3dDef *m) { obj3dSplitNonPlanarFace(m, 0); }, true, true},
    {"clean-up", [](obj3dDef *m) { obj3dCleanUp(m); }, true, true},
    {"delete vertex 0", [](obj3dDef *m) { obj3dDeleteVertex(m, 0); }, true, false},
    {"collapse an inner edge",
     [](obj3dDef *m) {
       const segmentDef *e = topoInnerEdge(m);
       obj3dCollapseEdge(m, e->vertex0, e->vertex1);
     },
     true, false},
    {"merge short edges",
     [](obj3dDef *m) { obj3dMergeShortEdges(m, topoShortestEdge(m) * 1.01f); }, false, false},
    {"merge vertices 0 and last", [](obj3dDef *m) { obj3dMergeVertices(m, 0, m->nbVertices - 1); }, false, false},
    {"remove face 0", [](obj3dDef *m) { obj3dRemoveFace(m, 0); }, false, true},
};

TEST_F(TopologyTest, EveryOperationOnEveryFixtureKeepsTheMeshValid)
{
  for (const opCaseDef &op : ops)
    for (int i = 0; i < meshkitNbFixtures; i++) {
      const meshkitFixtureDef &fx = meshkitFixtures[i];
      obj3dDef *m = fx.make();
      op.apply(m);
      bool tagged = strcmp(fx.name, "tagged") == 0 && op.keepsNumbers;
      // A mesh left without faces, such as a one-face fixture after its face is removed, is
      // checked without the edge test.
      EXPECT_TRUE(meshkitValidate(m, (m->nbFaces ? MESHKIT_EDGES : 0) | (tagged ? MESHKIT_TAGS : 0),
                                  op.keepsEuler ? fx.euler : MESHKIT_ANY_EULER))
          << op.name << " on " << fx.name;
      obj3dFree(m);
    }
}

// Applied twice in a row, each operation still leaves a valid mesh (the
// second run works on what the first made: fans, appended points, edges
// kept by replacement rather than built).
TEST_F(TopologyTest, OperationsChainOnTheirOwnResults)
{
  for (int i = 0; i < meshkitNbFixtures; i++) {
    const meshkitFixtureDef &fx = meshkitFixtures[i];
    obj3dDef *m = fx.make();
    for (const opCaseDef &op : ops) {
      // Several rows read faces[0] or edges[0] unconditionally, so the chain ends once either list
      // is empty.
      if (m->nbFaces == 0 || m->nbEdges == 0)
        break;
      op.apply(m);
      // ASSERT rather than EXPECT, since later rows would run on a broken mesh.
      ASSERT_TRUE(meshkitValidate(m, m->nbFaces ? MESHKIT_EDGES : 0)) << op.name << " in the chain on " << fx.name;
    }
    obj3dFree(m);
  }
}

}  // namespace
