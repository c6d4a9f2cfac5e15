// Polygons drawn on a face through the views' dispatch (injected drags in
// the front view) with the library's own installation: drawings and the
// meshes Proceed and Cancel leave, the split's graph walk, and the tools
// that take no mouse events.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include <vector>

#include "edittools.h"
#include "facekit.h"
#include "facepoly.h"
#include "facetool.h"
#include "harness.h"
#include "meshkit.h"

namespace {

struct strokeDef {
  float x0, y0, x1, y1;       // press and release, world points in z = 0
};

class FacePolyTest : public faceEditTest {
 protected:
  void SetUp() override
  {
    faceEditTest::SetUp();
    editToolsInstall();
    view(0)->zoom = 40.0f;
  }
  void pixel(float x, float y, int *px, int *py) { viewkitPixel(&views[0], x, y, 0.0f, px, py); }
  void stroke(const strokeDef &s)
  {
    int x0, y0, x1, y1;
    pixel(s.x0, s.y0, &x0, &y0);
    pixel(s.x1, s.y1, &x1, &y1);
    harnessMouseDown(win, x0, y0);
    if (x0 != x1 || y0 != y1) {
      harnessMouseMove(win, (x0 + x1) / 2, (y0 + y1) / 2);
      harnessMouseMove(win, x1, y1);
    }
    harnessMouseUp(win, x1, y1);
    harnessDrain();
  }
  // Face 0 of a 2 x 1 grid (corners 0, 1, 4, 3; face 1 beside it on 1-4)
  // drawn on.
  void start()
  {
    use(meshkitGrid(2, 1), {0});
    ASSERT_EQ(1, faceAddPoly());
    ASSERT_EQ(TOOL_FACE_POLY_FIRST, modDoc.toolId);
    ASSERT_EQ(SEL_VERTICES, modDoc.selKind);
  }
  // The face's normal from its corners' winding (Newell), which the solid
  // views cull by.
  vec3dDef windingNormal(const face3dDef &f)
  {
    vec3dDef n = {0, 0, 0};
    for (int i = 0; i < f.nbPoints; i++) {
      const vertex3dDef &a = obj->mesh.vertices[f.vertexIndexes[i]];
      const vertex3dDef &b = obj->mesh.vertices[f.vertexIndexes[(i + 1) % f.nbPoints]];
      n.x += (a.y - b.y) * (a.z + b.z);
      n.y += (a.z - b.z) * (a.x + b.x);
      n.z += (a.x - b.x) * (a.y + b.y);
    }
    vec3dNormalize(&n);
    return n;
  }
  std::vector<int> cornerCounts()
  {
    std::vector<int> out;
    for (int i = 0; i < obj->mesh.nbFaces; i++)
      out.push_back(obj->mesh.faces[i].nbPoints);
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Drawings on face 0 and what Proceed makes of it.
TEST_F(FacePolyTest, ProceedSplitsTheFaceIntoTheClosedConvexCells)
{
  const struct {
    const char *what;
    std::vector<strokeDef> strokes;
    int vertices;
    std::vector<int> corners;   // corner counts of the faces, sorted
  } cases[] = {
      {"diagonal between opposite corners", {{0, 0, 1, 1}}, 6, {3, 3, 4}},
      // Both ends inserted on border sides: into face 0 and, on 1-4, face 1.
      {"edge from one side to another", {{0.5f, 0, 1, 0.5f}}, 8, {3, 5, 5}},
      // The whole face and the triangle over it: no hole.
      {"closed triangle inside", {{0.2f, 0.2f, 0.8f, 0.2f}, {0.8f, 0.2f, 0.5f, 0.8f}, {0.5f, 0.8f, 0.2f, 0.2f}},
       9, {3, 4, 4}},
      {"a lone vertex", {{0.5f, 0.5f, 0.5f, 0.5f}}, 7, {4, 4}},
      {"nothing drawn", {}, 6, {4, 4}},
      // 0 - m - 1 leaves a reflex corner at m in the other cell: no face there.
      {"concave cell", {{0, 0, 0.5f, 0.5f}, {0.5f, 0.5f, 1, 0}}, 7, {3, 4}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    start();
    vec3dDef facing = windingNormal(obj->mesh.faces[0]);
    for (const strokeDef &s : c.strokes)
      stroke(s);
    facePolyOk();
    // Every face, new ones included, still faces the way face 0 did.
    for (int i = 0; i < obj->mesh.nbFaces; i++) {
      vec3dDef n = windingNormal(obj->mesh.faces[i]);
      EXPECT_NEAR(1.0f, vec3dDot(&n, &facing), 1e-5f) << "face " << i;
    }
    EXPECT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
    EXPECT_FALSE(modDoc.facePoly.mesh);
    EXPECT_EQ(c.vertices, obj->mesh.nbVertices);
    EXPECT_EQ(c.corners, cornerCounts());
    EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
    EXPECT_EQ(CSG3D_MESH, obj->def.type);
    modDocRemoveObject(&modDoc, obj);
    selectionClear(&modDoc);
  }
  // Only the release inserts on the border with a step of its own.
  EXPECT_EQ((std::vector<std::string>{"Face insert polygons", "Add edge", "Face insert polygons",
                                      "Face insert polygons", "Face insert polygons", "Face insert polygons",
                                      "Face insert polygons"}),
            facekitUndone);
}

TEST_F(FacePolyTest, TheNewFacesAreFlatCopiesOfTheOldOne)
{
  start();
  face3dDef *f = &obj->mesh.faces[0];
  f->red = 10;
  f->normalIndexes = (int *)memCalloc(4, sizeof(int));
  obj->mesh.nbNormals = 1;
  obj->mesh.normals = (vertex3dDef *)memCalloc(1, sizeof(vertex3dDef));
  obj->mesh.normals[0].z = 1.0f;
  f->drawFunc = draw3dFacePhong;
  stroke({0, 0, 1, 1});
  facePolyOk();
  ASSERT_EQ(3, obj->mesh.nbFaces);
  for (int i = 0; i < 3; i++) {
    if (obj->mesh.faces[i].nbPoints != 3)
      continue;
    EXPECT_EQ(10, obj->mesh.faces[i].red);
    EXPECT_FALSE(obj->mesh.faces[i].normalIndexes);
    EXPECT_EQ(-1, face3dTextureIndex(&obj->mesh.faces[i]));
    EXPECT_EQ(draw3dFaceFlat, obj->mesh.faces[i].drawFunc);
  }
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
}

TEST_F(FacePolyTest, CancelKeepsOnlyTheVerticesInsertedOnTheBorder)
{
  start();
  stroke({0.5f, 0, 1, 0.5f});
  stroke({0.2f, 0.8f, 0.4f, 0.8f});
  EXPECT_EQ(10, obj->mesh.nbVertices);
  facePolyCancel();
  EXPECT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
  EXPECT_EQ(8, obj->mesh.nbVertices);
  EXPECT_EQ((std::vector<int>{5, 6}), cornerCounts());
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
  // The selection names a face of the mesh that stayed.
  EXPECT_EQ(0, obj3dFaceIndex(&obj->mesh, selectionFirst(&modDoc)->face));
}

TEST_F(FacePolyTest, RemovingAnEdgeTakesItsLoneVerticesAndMovingStaysInThePlane)
{
  start();
  stroke({0.2f, 0.2f, 0.8f, 0.2f});
  stroke({0.8f, 0.2f, 0.8f, 0.8f});
  ASSERT_EQ(9, obj->mesh.nbVertices);
  // Move the far end of the second edge.
  facePolyMoveVtx();
  stroke({0.8f, 0.8f, 0.6f, 0.9f});
  EXPECT_NEAR(0.6f, obj->mesh.vertices[8].x, 0.03f);
  EXPECT_NEAR(0.9f, obj->mesh.vertices[8].y, 0.03f);
  EXPECT_EQ(0.0f, obj->mesh.vertices[8].z);
  // Removing the first edge drops its start only; the shared vertex stays.
  facePolyRmEdge();
  stroke({0.5f, 0.2f, 0.5f, 0.2f});
  EXPECT_EQ(8, obj->mesh.nbVertices);
  EXPECT_EQ(modDoc.facePoly.baseEdges + 1, obj->mesh.nbEdges);
  const segmentDef &e = obj->mesh.edges[obj->mesh.nbEdges - 1];
  EXPECT_EQ((std::vector<int>{6, 7}), (std::vector<int>{e.vertex0, e.vertex1}));
  facePolyCancel();
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
}

TEST_F(FacePolyTest, ToolsWithoutADrawingIgnoreTheMouse)
{
  start();
  for (int id : {TOOL_FACE_POLY_FIRST + 3, TOOL_FACE_POLY_FIRST + 4, (int)TOOL_FACE_POLY_LAST}) {
    modDoc.toolId = id;
    stroke({0.2f, 0.2f, 0.8f, 0.8f});
    EXPECT_EQ(6, obj->mesh.nbVertices) << id;
    EXPECT_EQ(modDoc.facePoly.baseEdges, obj->mesh.nbEdges) << id;
  }
  facePolyCancel();
}

// Two drawn points at one place give a segment of no direction: the walk
// passes it over and the split stays sound.
TEST_F(FacePolyTest, ZeroLengthSegmentsAreNotWalked)
{
  facePolyGraphDef g = {};
  float points[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 1}};
  int segments[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {2, 4}, {4, 0}};
  g.nbPoints = 5;
  g.points = points;
  g.nbSegments = 6;
  g.segments = segments;
  EXPECT_FALSE(facePolyTrace(&g, 1.0f, 2, 4));
  facePolyCycleDef *c = facePolyTrace(&g, 1.0f, 0, 1);
  ASSERT_TRUE(c);
  for (int i = 0; i < c->count; i++)
    EXPECT_LT(c->points[i], 5);
  facePolyFreeCycle(c);

  start();
  stroke({0, 0, 0.5f, 0.5f});
  stroke({0.5f, 0.5f, 1, 1});
  vertex3dDef &m = obj->mesh.vertices[6];
  m.x = 1, m.y = 1;  // onto corner 4
  facePolyOk();
  for (int i = 0; i < obj->mesh.nbVertices; i++)
    EXPECT_FALSE(isnan(obj->mesh.vertices[i].x));
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
}

TEST_F(FacePolyTest, CyclesAreKeptOnceAndEnclosingOnesDropped)
{
  listDef *list = NULL;
  auto cycle = [](std::initializer_list<int> pts) {
    facePolyCycleDef *c = (facePolyCycleDef *)memCalloc(1, sizeof(facePolyCycleDef));
    c->count = (int)pts.size();
    c->points = (int *)memAlloc(c->count * sizeof(int));
    int i = 0;
    for (int p : pts)
      c->points[i++] = p;
    return c;
  };
  EXPECT_EQ(1, facePolyAddCycle(&list, cycle({0, 1, 2})));
  facePolyCycleDef *rotated = cycle({1, 2, 0}), *reversed = cycle({2, 1, 0});
  EXPECT_EQ(0, facePolyAddCycle(&list, rotated));
  facePolyFreeCycle(rotated);
  EXPECT_EQ(1, facePolyAddCycle(&list, reversed));
  EXPECT_EQ(1, facePolyAddCycle(&list, cycle({0, 1, 2, 3})));
  EXPECT_EQ(1, facePolyAddCycle(&list, cycle({4, 5, 6})));
  facePolyDropSupersets(&list);
  // The quad holds the triangle's points; one of the two triangles on the
  // same points goes too.
  ASSERT_EQ(2, listCount(list));
  for (listDef *n = list; n; n = n->next)
    EXPECT_EQ(3, ((facePolyCycleDef *)n->item)->count);
  listFreeWith(&list, [](void *c) { facePolyFreeCycle((facePolyCycleDef *)c); });
}

TEST_F(FacePolyTest, WithoutASelectionOnlyTheFaceSelectToolComes)
{
  use(meshkitGrid(1, 1), {});
  modDoc.toolId = TOOL_VTX_SELECT;
  faceAddPoly();
  EXPECT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
  EXPECT_FALSE(modDoc.facePoly.mesh);
}

}  // namespace
