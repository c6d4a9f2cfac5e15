// Memory running out at each allocation in turn in the mesh operations:
// each either succeeds or gives its documented failure, the meshes it leaves
// stay valid, and no block is left alive.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "decimate.h"
#include "meshkit.h"
#include "obj3d.h"
#include "subdiv.h"
#include "symmetry.h"
#include "testkit.h"
#include "triangul.h"
#include "vertops.h"
#include "polysplit.h"
#include "zvmem.h"

namespace {

class Oom : public MeshTest {};

// 1 and frees m when a mesh was made (and is valid); 0 for NULL.
int madeValid(obj3dDef *m)
{
  if (!m)
    return 0;
  testWithoutFailures([m] { EXPECT_TRUE(meshkitValidate(m)); });
  obj3dFree(m);
  return 1;
}

// 1 when the edges of a copy of fixture were built again; on failure the
// copy has none.
int edgesBuiltAgain(const obj3dDef *fixture)
{
  obj3dDef *m = obj3dCopy(fixture);
  if (!m)
    return 0;
  memFree(m->edges);
  m->edges = NULL;
  m->nbEdges = 0;
  int ok = obj3dBuildEdges(m, NULL);
  if (!ok) {
    EXPECT_EQ(nullptr, m->edges);
    EXPECT_EQ(0, m->nbEdges);
  }
  obj3dFree(m);
  return ok;
}

TEST_F(Oom, MeshCopyBuildAndDerivedMeshes)
{
  obj3dDef *cube = meshkitCube(), *grid = meshkitGrid(5, 4), *hex = meshkitLHex(), *fan = meshkitFan(40);
  obj3dDef *big = meshkitGrid(100, 90);  // more faces than one run of the copy
  obj3dDef *triangles = obj3dCopyTriangles(grid);  // decimated without a copy
  plane3dDef mid = {};
  mid.normal.x = 1;
  mid.D = -0.5f;
  testOomCases({
      {"obj3dCopy", [&] { return madeValid(obj3dCopy(cube)); }},
      {"obj3dCopy of faces in several pools", [&] { return madeValid(obj3dCopy(big)); }},
      {"obj3dBuildEdges", [&] { return edgesBuiltAgain(grid); }},
      {"obj3dBuildEdges around a crowded vertex", [&] { return edgesBuiltAgain(fan); }},
      {"obj3dSubdivideCatmullClark", [&] { return madeValid(obj3dSubdivideCatmullClark(cube)); }},
      {"obj3dDecimate", [&] { return madeValid(obj3dDecimate(grid, 14, NULL)); }},
      {"obj3dDecimate of triangles", [&] { return madeValid(obj3dDecimate(triangles, 14, NULL)); }},
      {"obj3dSymmetrize", [&] { return madeValid(obj3dSymmetrize(cube, &mid, 0.01f)); }},
      {"obj3dConvexCopy", [&] { return madeValid(obj3dConvexCopy(hex)); }},
  });
  obj3dFree(cube);
  obj3dFree(grid);
  obj3dFree(hex);
  obj3dFree(fan);
  obj3dFree(big);
  obj3dFree(triangles);
}

// Operations on a mesh in place: whatever they return, the mesh stays valid.
TEST_F(Oom, TopologyOperationsInPlace)
{
  obj3dDef *cube = meshkitCube(), *grid = meshkitGrid(4, 4);
  auto onCopy = [](obj3dDef *fixture, std::function<int(obj3dDef *)> op) {
    return [fixture, op] {
      obj3dDef *m = obj3dCopy(fixture);
      if (!m)
        return 0;
      int ok = op(m);
      testWithoutFailures([m] { EXPECT_TRUE(meshkitValidate(m)); });
      obj3dFree(m);
      return ok;
    };
  };
  testOomCases({
      {"obj3dSubdivideSmooth", onCopy(cube, [](obj3dDef *m) { return obj3dSubdivideSmooth(m); })},
      {"obj3dCollapseEdge", onCopy(grid, [](obj3dDef *m) { return obj3dCollapseEdge(m, 6, 7); })},
      {"obj3dDeleteVertex", onCopy(grid, [](obj3dDef *m) { return obj3dDeleteVertex(m, 12); })},
      {"obj3dJoinFaces", onCopy(grid, [](obj3dDef *m) { return obj3dJoinFaces(m, 0, 1); })},
  });
  obj3dFree(cube);
  obj3dFree(grid);
}

}  // namespace
