// The vertex tools driven by injected events in the front view (view 0:
// orthographic, zoom 1, looking along z, a world unit one pixel), with the
// library's own installation and the shell's undo ring stood in by a list of
// messages.
#include <math.h>

#include <algorithm>
#include <array>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actlog.h"
#include "csg3d.h"
#include "edittools.h"
#include "meshkit.h"
#include "poly2d.h"
#include "../toolkit/stddlgkit.h"
#include "viewkit.h"
#include "vtxtools.h"
#include "vtxint.h"

namespace {

class VtxToolsTest : public viewTest {
 protected:
  modObjDef *obj = nullptr;

  void SetUp() override
  {
    viewTest::SetUp();
    editToolsInstall();
    viewkitRecordHooks();
    viewHooks.selBoxSize = [] { return 3; };
    viewkitLogOpen();
    openViews();
    modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;
  }
  void TearDown() override
  {
    logClose();
    viewTest::TearDown();
  }
  // An object of the given history type made from mesh, in vertex mode with
  // the records (the last one first).
  void make(obj3dDef *mesh, std::vector<int> records, int type = CSG3D_MESH)
  {
    obj = modObjNew(&modDoc, type, "Obj", mesh);
    select(records);
  }
  void select(std::vector<int> records)
  {
    selectionClear(&modDoc);
    modDoc.selKind = SEL_VERTICES;
    for (int i : records) {
      selectionDef *s = selectionNew(obj);
      s->index = i;
      listAdd(&modDoc.selection, s);
    }
  }
  std::vector<int> selected() { return viewkitSelectedIndices(); }
  std::vector<int> selectedSorted()
  {
    std::vector<int> out = selected();
    std::sort(out.begin(), out.end());
    return out;
  }
  vec3dDef at(int v) { return obj->mesh.vertices[v]; }
  void pixel(const vec3dDef &p, int *x, int *y) { viewkitPixel(&views[0], p.x, p.y, p.z, x, y); }
  void pixelOf(int v, int *x, int *y) { pixel(at(v), x, y); }
  void press(int x, int y) { harnessMouseDown(win, x, y); }
  void move(int x, int y) { harnessMouseMove(win, x, y); }
  void release(int x, int y)
  {
    harnessMouseUp(win, x, y);
    harnessDrain();
  }
  void drag(int x0, int y0, int x1, int y1)
  {
    press(x0, y0);
    move((x0 + x1) / 2, (y0 + y1) / 2);
    move(x1, y1);
    release(x1, y1);
  }
  void dragVertex(int v, int dx, int dy)
  {
    int x, y;
    pixelOf(v, &x, &y);
    drag(x, y, x + dx, y + dy);
  }
  void clickVertex(int v, int shift = 0)
  {
    int x, y;
    pixelOf(v, &x, &y);
    viewkitClick(win, x, y, shift);
  }
  int key(int k) { return viewToolHandlerOf(modDoc.toolId)(VIEW_EV_KEY, 0, 0, k, &views[0]); }
  // Every face plane as recomputed from scratch.
  testing::AssertionResult planesCurrent()
  {
    obj3dDef *copy = obj3dCopy(&obj->mesh);
    obj3dComputeFacePlanes(copy);
    testing::AssertionResult r = testing::AssertionSuccess();
    for (int f = 0; f < copy->nbFaces; f++) {
      const face3dDef &a = obj->mesh.faces[f], &b = copy->faces[f];
      if (a.norm.x != b.norm.x || a.norm.y != b.norm.y || a.norm.z != b.norm.z || a.D != b.D)
        r = testing::AssertionFailure() << "face " << f << " keeps a stale plane";
    }
    obj3dFree(copy);
    return r;
  }
};

// A square of side 40 about the origin in z = 0 and a lone vertex 4.
obj3dDef *square()
{
  return meshkitBuild({-20, -20, 0, 20, -20, 0, 20, 20, 0, -20, 20, 0, 60, 0, 0}, {{0, 1, 2, 3}});
}

void expectNear(const vec3dDef &want, const vec3dDef &got, const char *what)
{
  EXPECT_NEAR(want.x, got.x, 1e-4) << what;
  EXPECT_NEAR(want.y, got.y, 1e-4) << what;
  EXPECT_NEAR(want.z, got.z, 1e-4) << what;
}

TEST_F(VtxToolsTest, SelectPressAndReleaseOnASelectedVertex)
{
  const struct {
    std::vector<int> before;
    int shift;
    std::vector<int> after;
  } cases[] = {
      {{0, 1}, 0, {1}},     // alone
      {{0, 1}, 1, {0}},     // with Shift taken from two
      {{1}, 1, {1}},        // the only one stays
      {{0}, 1, {1, 0}},     // an unselected one is added
  };
  make(square(), {});
  modDoc.toolId = TOOL_VTX_SELECT;
  for (const auto &c : cases) {
    select(c.before);
    viewkitUndos.clear();
    clickVertex(1, c.shift);
    EXPECT_EQ(c.after, selected()) << c.shift;
    EXPECT_TRUE(viewkitUndos.empty()) << "a press that moved nothing leaves no undo step";
  }
  // A drag moves the picked vertex onto the grid and keeps its step.
  select({1});
  dragVertex(1, 5, -7);
  expectNear({25, -13, 0}, at(1), "dragged");
  EXPECT_EQ(std::vector<std::string>{"Move vertex"}, viewkitUndos);
  EXPECT_EQ(CSG3D_MESH, obj->def.type);
  EXPECT_TRUE(planesCurrent());
}


// A press whose pointer leaves its pixel is a drag, never a click; the
// vertex judges whether it records a step: one off the grid (x 20.5) comes
// back snapped to it and keeps its step and the selection; one on the grid
// comes back where it was: no step, the selection kept.
TEST_F(VtxToolsTest, ADragAwayAndBackIsJudgedByTheVertex)
{
  make(meshkitBuild({-20, -20, 0, 20.5f, -20, 0, 20, 20, 0, -20, 20, 0}, {{0, 1, 2, 3}}), {1, 2});
  modDoc.toolId = TOOL_VTX_SELECT;
  int x, y;
  pixelOf(1, &x, &y);
  press(x, y);
  move(x + 15, y - 9);
  move(x, y);
  release(x, y);
  EXPECT_NE(20.5f, at(1).x);
  EXPECT_EQ(std::vector<std::string>{"Move vertex"}, viewkitUndos);
  EXPECT_EQ((std::vector<int>{1, 2}), selectedSorted());
  viewkitUndos.clear();
  pixelOf(2, &x, &y);
  press(x, y);
  move(x + 15, y - 9);
  move(x, y);
  release(x, y);
  expectNear({20, 20, 0}, at(2), "back where it was");
  EXPECT_TRUE(viewkitUndos.empty());
  EXPECT_EQ((std::vector<int>{1, 2}), selectedSorted()) << "a drag away and back is no click";
}

// Grid 5, the eight vertices of a box selected: a press on one that
// jiggles 3 pixels (less than half a grid step at zoom 2) moves nothing,
// records nothing and keeps all eight selected.
TEST_F(VtxToolsTest, AJiggleIsNoClick)
{
  make(meshkitBox(-20, -20, -20, 20, 20, 20), {0, 1, 2, 3, 4, 5, 6, 7});
  ASSERT_EQ(8, obj->mesh.nbVertices);
  modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 5.0f;
  view(0)->zoom = 2.0f;
  modDoc.toolId = TOOL_VTX_SELECT;
  obj3dDef *before = obj3dCopy(&obj->mesh);
  int x, y;
  pixelOf(3, &x, &y);
  press(x, y);
  move(x + 3, y);
  release(x + 3, y);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}), selectedSorted());
  EXPECT_TRUE(viewkitUndos.empty());
  for (int i = 0; i < 8; i++)
    expectNear(before->vertices[i], at(i), "in place");
  obj3dFree(before);
}
TEST_F(VtxToolsTest, SelectKeys)
{
  make(square(), {2, 4});
  modDoc.toolId = TOOL_VTX_SELECT;
  key('n');  // last vertex wraps to 0, one record
  EXPECT_EQ(std::vector<int>{0}, selected());
  select({1, 3});
  uikitIdleSteps({[] {
    strcpy(stddlgNth(stddlgTop(), GO_INPUT, 0)->input.text, "99");
    uikitPress(stddlgTop()->windowKey, ZVK_RETURN);
  }});
  key(ZVKEY_RETURN);
  EXPECT_EQ(std::vector<int>{4}, selected()) << "clamped to the last vertex";

  // The moving keys make the object a plain mesh and leave its planes current.
  obj->def.type = CSG3D_BOX;
  select({1});
  key('t');  // along the face normal (0, 0, 1) by the grid step
  expectNear({20, -20, 1}, at(1), "t");
  EXPECT_EQ(CSG3D_MESH, obj->def.type);
  EXPECT_TRUE(planesCurrent());
  const float *row = view(0)->matrix.m + 8;  // 'M' moves by + the depth axis
  key('M');
  expectNear({20 + row[0], -20 + row[1], 1 + row[2]}, at(1), "M");
  EXPECT_EQ((std::vector<std::string>{"Move vertex along its normal", "Move vertex along view normal"}), viewkitUndos);

  // A mesh without vertices ignores 'n' and Enter.
  obj3dDef *empty = obj3dNew();
  modObjReplaceMesh(&modDoc, obj, empty);
  select({0});
  key('n');
  key(ZVKEY_RETURN);
  EXPECT_EQ(std::vector<int>{0}, selected());
}

TEST_F(VtxToolsTest, MoveByDialogAndByDrag)
{
  make(square(), {1, 1}, CSG3D_BOX);
  modDoc.toolId = TOOL_VTX_MOVE;
  uikitIdleSteps({[] {
    strcpy(stddlgNth(stddlgTop(), GO_INPUT, 0)->input.text, "3");
    stddlgClickButton("Ok");
  }});
  key(ZVKEY_RETURN);
  expectNear({26, -20, 0}, at(1), "named twice: moved twice");
  EXPECT_EQ(CSG3D_MESH, obj->def.type);
  dragVertex(1, 4, 0);
  expectNear({30, -20, 0}, at(1), "a drag moves it once");
  EXPECT_TRUE(planesCurrent());
  EXPECT_EQ((std::vector<std::string>{"Move vertices", "Move vertices"}), viewkitUndos);
}

// A number past the float range in either move dialog is refused with a
// warning naming its field: the vertices stay, the object stays what it
// was, and no undo step is left.
TEST_F(VtxToolsTest, MoveByDialogRefusesANumberPastTheFloatRange)
{
  const char *range = " is out of range (-3.40282e+38 to 3.40282e+38).";
  struct {
    std::vector<int> records;
    int field;
    const char *typed;
    std::string warning;
  } cases[] = {
      {{1}, 0, "nan", std::string("x: nan") + range},
      {{1}, 2, "-inf", std::string("z: -inf") + range},
      {{1, 2}, 1, "1e39", std::string("dy: 1e39") + range},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.warning);
    make(square(), c.records, CSG3D_BOX);
    modDoc.toolId = TOOL_VTX_MOVE;
    vec3dDef before[4] = {at(0), at(1), at(2), at(3)};
    static int field;
    static const char *typed;
    static std::string warned;
    field = c.field;
    typed = c.typed;
    warned.clear();
    uikitIdleSteps({[] {
                      strcpy(stddlgNth(stddlgTop(), GO_INPUT, field)->input.text, typed);
                      stddlgClickButton("Ok");
                    },
                    [] {
                      warned = stddlgText();
                      stddlgClickButton("Ok");
                    }});
    key(ZVKEY_RETURN);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(c.warning, warned);
    for (int v = 0; v < 4; v++)
      expectNear(before[v], at(v), "unmoved");
    EXPECT_EQ(CSG3D_BOX, obj->def.type);
    EXPECT_TRUE(viewkitUndos.empty());
  }
}

TEST_F(VtxToolsTest, GrabFallsOffAndPlaneMovesFollowThePlane)
{
  // Vertex 0 at the origin, 1 at 10, 2 at exactly the radius 20, 3 beyond.
  make(meshkitBuild({0, 0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0, 0, 40, 0}, {{0, 1, 2, 3, 4}}), {0}, CSG3D_BOX);
  modDoc.grabRadius = 20.0f;
  modDoc.toolId = TOOL_VTX_GRAB;
  dragVertex(0, 0, -8);  // 8 up
  expectNear({0, 8, 0}, at(0), "picked");
  expectNear({10, 6, 0}, at(1), "1 - 100 / 400 of the motion");
  expectNear({20, 0, 0}, at(2), "at the radius");
  expectNear({30, 0, 0}, at(3), "beyond");
  EXPECT_EQ(CSG3D_MESH, obj->def.type);
  EXPECT_TRUE(planesCurrent());

  // Moves parallel to the plane with normal (0.6, 0.8, 0) and along it.
  modDoc.plane.normal.x = 0.6f;
  modDoc.plane.normal.y = 0.8f;
  const struct {
    int tool;
    vec3dDef moved;
  } cases[] = {{TOOL_VTX_PLANE_MOVE, {6.4f, -4.8f, 0}}, {TOOL_VTX_NORMAL_MOVE, {3.6f, 4.8f, 0}}};
  for (const auto &c : cases) {
    obj3dDef *fresh = meshkitBuild({0, 0, 0, 10, 0, 0, 0, 10, 0}, {{0, 1, 2}});
    modObjReplaceMesh(&modDoc, obj, fresh);
    select({1, 0});
    modDoc.toolId = c.tool;
    dragVertex(0, 10, 0);
    expectNear(c.moved, at(0), "picked");
    expectNear({10 + c.moved.x, c.moved.y, 0}, at(1), "the other record");
    EXPECT_TRUE(planesCurrent());
  }
}

TEST_F(VtxToolsTest, LassoTakesHiddenVerticesOnlyInDrawMode0)
{
  // Left: a quad turned to the front view (clockwise seen from +z, the
  // view's back); right: one turned away.
  make(meshkitBuild({-40, -10, 0, -40, 10, 0, -20, 10, 0, -20, -10, 0,  //
                     20, -10, 0, 40, -10, 0, 40, 10, 0, 20, 10, 0},
                    {{0, 1, 2, 3}, {4, 5, 6, 7}}),
       {7});
  modDoc.toolId = TOOL_VTX_LASSO;
  auto lassoAll = [&] {
    press(100 - 50, 75 - 20);
    move(100 + 50, 75 - 20);
    move(100 + 50, 75 + 20);
    move(100 - 50, 75 + 20);
    release(100 - 50, 75 + 20);
  };
  lassoAll();
  EXPECT_EQ((std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}), selected());
  EXPECT_EQ("nb vertices :\n8", viewkitInfo);
  view(0)->drawMode = VIEW_WIRE_VISIBLE;
  select({7});
  lassoAll();
  std::vector<int> front = selected();
  EXPECT_EQ((std::vector<int>{3, 2, 1, 0}), front);
  // Around nothing: the selection stays.
  press(5, 5);
  move(20, 5);
  move(20, 20);
  release(5, 20);
  EXPECT_EQ(front, selected());
}

// Outlines in pixels of view 0 (the centre (100, 75), y down) about the grid
// of LassoTakesWhatTheOutlineHolds, whose vertices lie at x = 20 + 4 i,
// y = 155 - 4 j: many on the outlines' edges and corners.
std::vector<std::vector<std::array<int, 2>>> awkwardOutlines()
{
  std::vector<std::vector<std::array<int, 2>>> out = {
      // Concave.
      {{30, 20}, {170, 25}, {90, 60}, {160, 130}, {40, 110}, {75, 70}, {20, 70}},
      // Crossing itself at a vertex, every corner a vertex.
      {{20, 23}, {180, 127}, {180, 23}, {20, 127}},
      // Edges along rows and columns of vertices.
      {{40, 35}, {160, 35}, {160, 115}, {40, 115}},
      // Diagonals through vertices, and a spike that goes back on itself.
      {{28, 147}, {128, 47}, {168, 147}, {100, 147}, {100, 99}, {100, 147}},
      // A pentagram: the middle is crossed twice (outside by parity).
      {{100, 11}, {140, 131}, {36, 55}, {164, 55}, {60, 131}},
      // The same square twice round: every point crossed twice, nothing taken.
      {{40, 35}, {160, 35}, {160, 115}, {40, 115}, {40, 35}, {160, 35}, {160, 115}, {40, 115}},
      // No height: along a row of vertices.
      {{40, 75}, {100, 75}, {160, 75}},
  };
  // Many points: a wavy ring, and a comb going up and down between two rows.
  std::vector<std::array<int, 2>> ring, comb;
  for (int i = 0; i < 300; i++) {
    double a = i * 2.0 * M_PI / 300.0;
    ring.push_back({100 + (int)(70.0 * cos(a) * (1.0 + 0.2 * sin(5.0 * a))), 75 + (int)(56.0 * sin(a))});
  }
  for (int x = 24; x <= 176; x += 8) {
    comb.push_back({x, 19});
    comb.push_back({x + 4, 139});
  }
  comb.push_back({176, 147});
  comb.push_back({24, 147});
  out.push_back(ring);
  out.push_back(comb);
  return out;
}

// The banded test every lasso tool uses answers as the plain parity test over
// the whole outline, on a lattice finer than the outlines' corners and on
// points along their edges.
TEST(VtxLassoArea, HoldsWhatThePlainTestHolds)
{
  int inside = 0;
  for (const std::vector<std::array<int, 2>> &outline : awkwardOutlines()) {
    int n = (int)outline.size();
    poly2dDef *poly = poly2dNew(n);
    for (int i = 0; i < n; i++)
      poly->points[i] = {(float)(outline[i][0] - 100), (float)(75 - outline[i][1])};
    vtxLassoAreaDef area;
    vtxLassoAreaOf(poly, &area);
    std::vector<std::array<float, 2>> points;
    for (int y = -90 * 2; y <= 90 * 2; y += 3)
      for (int x = -110 * 2; x <= 110 * 2; x += 3)
        points.push_back({x * 0.5f, y * 0.5f});
    for (int i = 0; i < n; i++) {
      const poly2dPointDef &a = poly->points[i], &b = poly->points[(i + 1) % n];
      for (int k = 0; k <= 16; k++)
        points.push_back({a.x + (b.x - a.x) * k / 16.0f, a.y + (b.y - a.y) * k / 16.0f});
    }
    int differ = 0;
    for (const auto &p : points) {
      int plain = poly2dContainsPoint(p.data(), poly);
      differ += vtxLassoHolds(area, p.data()) != plain;
      inside += plain;
    }
    EXPECT_EQ(0, differ) << "outline of " << n << " points from " << outline[0][0] << ", " << outline[0][1];
    poly2dFree(poly);
  }
  EXPECT_GT(inside, 1000) << "the outlines hold points";
  vtxLassoAreaDef none;
  vtxLassoAreaOf(NULL, &none);
  float origin[2] = {0, 0};
  EXPECT_EQ(0, vtxLassoHolds(none, origin));
}

TEST_F(VtxToolsTest, LassoTakesWhatTheOutlineHolds)
{
  // A 40 x 40 grid of 4-unit steps about the origin.
  obj3dDef *grid = meshkitGrid(40, 40);
  for (int i = 0; i < grid->nbVertices; i++) {
    grid->vertices[i].x = grid->vertices[i].x * 4 - 80;
    grid->vertices[i].y = grid->vertices[i].y * 4 - 80;
  }
  make(grid, {0});
  modDoc.toolId = TOOL_VTX_LASSO;
  int taken = 0;
  for (int shift : {0, 1})
    for (const std::vector<std::array<int, 2>> &outline : awkwardOutlines()) {
      select({0});
      size_t n = outline.size();
      if (shift)
        harnessKeyDown(win, ZVK_SHIFT);
      press(outline[0][0], outline[0][1]);
      for (size_t i = 1; i < n; i++)
        move(outline[i][0], outline[i][1]);
      release(outline[n - 1][0], outline[n - 1][1]);
      if (shift)
        harnessKeyUp(win, ZVK_SHIFT);
      // Against the plain parity test over the whole outline.
      poly2dDef *poly = poly2dNew((int)n);
      for (size_t i = 0; i < n; i++)
        poly->points[i] = {(float)(outline[i][0] - 100), (float)(75 - outline[i][1])};
      std::vector<int> want;
      for (int i = obj->mesh.nbVertices - 1; i >= 0; i--) {
        float p[2] = {at(i).x, at(i).y};  // zoom 1, the view centre at the origin
        if (poly2dContainsPoint(p, poly))
          want.push_back(i);
      }
      poly2dFree(poly);
      if (want.empty())
        want = {0};  // around nothing: the selection stays
      else {
        taken++;
        if (shift && want.back() != 0)
          want.push_back(0);  // Shift keeps the record there was
      }
      EXPECT_EQ(want, selected()) << "outline of " << n << " points from " << outline[0][0] << ", " << outline[0][1]
                                  << (shift ? " with Shift" : "");
      EXPECT_EQ("nb vertices :\n" + std::to_string(want.size()), viewkitInfo);
      // The records as pushing a record each in turn makes them, the ids too.
      int id = modDoc.selection->id + 1;
      for (listDef *l = modDoc.selection; l && want.size() > 1; l = l->next) {
        const selectionDef *s = (const selectionDef *)l->item;
        EXPECT_EQ(--id, l->id);
        EXPECT_TRUE(s->object == obj && s->face == obj->mesh.faces && !s->bone && !s->shape && !s->shapePoint &&
                    !s->curve && !s->light && !s->camera);
      }
    }
  EXPECT_EQ(14, taken);
}

TEST_F(VtxToolsTest, ARecordThatCannotBeListedIsGivenBack)
{
  make(square(), {});
  // Room for one record: the node comes from the allocator.
  memPoolDef *pool = memPoolNew(1, sizeof(selectionDef));
  ASSERT_TRUE(pool);
  testOomCases({{"alone",
                 [&] {
                   listDef *list = NULL;
                   int r = vtxAddRecord(&list, obj, 2);
                   listFreeWith(&list, selectionFreeItem);
                   return r;
                 }},
                {"the record from a pool",
                 [&] {
                   listDef *list = NULL;
                   int r = vtxAddRecord(&list, obj, 2, pool);
                   listFreeWith(&list, selectionFreeItem);
                   return r;
                 }}});
  memPoolDone(pool);
}

TEST_F(VtxToolsTest, PopupSelectionCommands)
{
  // A 2 x 2 grid: vertex 4 in the middle, its neighbours 1, 3, 5, 7.
  make(meshkitGrid(2, 2), {4});
  selectConnectedVertices(NULL);
  EXPECT_EQ((std::vector<int>{1, 3, 5, 7}), selectedSorted());
  select({4});
  selectConnectedVerticesInclude(NULL);
  EXPECT_EQ((std::vector<int>{1, 3, 4, 5, 7}), selectedSorted());
  EXPECT_EQ(4, selected().back()) << "its own record first";
  EXPECT_EQ(TOOL_VTX_SELECT, modDoc.toolId);
  select({4});
  selectBorderVertices(NULL);
  EXPECT_EQ(8u, selected().size());
  select({4});
  vtxPopupSelectFaces(NULL);
  EXPECT_EQ(SEL_FACES, modDoc.selKind);
  EXPECT_EQ(4, listCount(modDoc.selection));
  EXPECT_EQ(TOOL_FACE_SELECT, modDoc.toolId);

  // A vertex without edges has no neighbours; a closed mesh no border.
  make(square(), {4});
  selectConnectedVertices(NULL);
  EXPECT_TRUE(selected().empty());
  make(meshkitCube(), {0});
  selectBorderVertices(NULL);
  EXPECT_TRUE(selected().empty());
  // The tools then do nothing.
  for (int tool : {TOOL_VTX_SELECT, TOOL_VTX_MOVE, TOOL_VTX_LASSO, TOOL_VTX_SCALE})
    for (int ev : {VIEW_EV_LEFT_DOWN, VIEW_EV_DRAG, VIEW_EV_LEFT_UP, VIEW_EV_KEY})
      EXPECT_EQ(1, viewToolHandlerOf(tool)(ev, 100, 75, 'n', &views[0]));
  EXPECT_TRUE(selected().empty());
  EXPECT_TRUE(viewkitUndos.empty());

  // The grab radius gets 10 when it is not above 0.
  modDoc.grabRadius = 0.0f;
  vtxGrab();
  EXPECT_EQ(10.0f, modDoc.grabRadius);
  EXPECT_EQ(TOOL_VTX_GRAB, modDoc.toolId);
  logClose();
  std::vector<std::string> lines = viewkitLogLines();
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "vertex: grab radius=10"));
  // Scale and rotate need two records.
  select({1});
  for (int (*fn)() : {vtxScale, vtxRotate}) {
    modDoc.toolId = TOOL_VTX_MOVE;
    fn();
    EXPECT_EQ(TOOL_VTX_SELECT, modDoc.toolId);
  }
  EXPECT_TRUE(viewkitUndos.empty());
}

TEST_F(VtxToolsTest, AddOnTheNearestEdge)
{
  // The square turned to the front view.
  make(meshkitBuild({-20, -20, 0, 20, -20, 0, 20, 20, 0, -20, 20, 0, 60, 0, 0}, {{0, 3, 2, 1}}), {0, 2});
  modDoc.toolId = TOOL_VTX_ADD;
  int x, y;
  pixel({0, -20, 0}, &x, &y);  // the middle of edge 0-1
  harnessClick(win, x, y + 1);
  harnessDrain();
  ASSERT_EQ(6, obj->mesh.nbVertices);
  expectNear({0, -20, 0}, at(5), "on the edge");
  EXPECT_EQ(std::vector<int>{5}, selected());
  EXPECT_EQ(5, obj->mesh.faces[0].nbPoints);
  EXPECT_EQ(std::vector<std::string>{"Add Vertex"}, viewkitUndos);
  harnessClick(win, 100, 75);  // inside the face, far from its edges
  harnessDrain();
  EXPECT_EQ(6, obj->mesh.nbVertices);
}

TEST_F(VtxToolsTest, ScaleCollapsesOntoItsCentreAndFollowsAMovedCentre)
{
  make(square(), {0, 1, 2, 3}, CSG3D_BOX);
  vtxScale();
  ASSERT_EQ(TOOL_VTX_SCALE, modDoc.toolId);
  EXPECT_EQ(std::vector<std::string>{"Scale vertices"}, viewkitUndos);
  // The handle (20, 20) dragged onto the centre (0, 0).
  int hx, hy, cx, cy;
  pixel({20, 20, 0}, &hx, &hy);
  pixel({0, 0, 0}, &cx, &cy);
  drag(hx, hy, cx, cy);
  for (int v = 0; v < 4; v++)
    expectNear({0, 0, 0}, at(v), "collapsed");
  EXPECT_EQ(0.0f, getVtxScaleFactor());
  EXPECT_EQ(CSG3D_MESH, obj->def.type);
  // The handle now lies on the centre: a drag there takes the centre, to
  // (-20, -20); the handle's saved (20, 20) is then 40 sqrt 2 away, and
  // dragging the handle to (-20, 20) halves the square about (-20, -20).
  drag(cx, cy, cx - 20, cy + 20);
  pixel({0, 0, 0}, &hx, &hy);
  pixel({-20, 20, 0}, &cx, &cy);
  drag(hx, hy, cx, cy);
  EXPECT_NEAR(sqrtf(0.5f), getVtxScaleFactor(), 1e-5);
  expectNear({-20 + 40 * sqrtf(0.5f), -20, 0}, at(1), "from the saved positions about the new centre");
  EXPECT_TRUE(planesCurrent());

  // The centre dragged onto the handle's saved position leaves no reference
  // distance: a handle drag is then ignored.
  make(square(), {0, 1, 2, 3});
  vtxScale();
  vtxScaleApply(&modDoc, 2.0f);  // the handle to (40, 40)
  pixel({0, 0, 0}, &cx, &cy);
  drag(cx, cy, cx + 20, cy - 20);
  pixel({40, 40, 0}, &hx, &hy);
  drag(hx, hy, hx + 10, hy);
  expectNear({40, 40, 0}, at(2), "unchanged");
  EXPECT_EQ(2.0f, getVtxScaleFactor());
}

TEST_F(VtxToolsTest, RotateShowsTheAngleOfItsSenseAndReplacesItsTurn)
{
  make(square(), {0, 1, 2, 3});
  vtxRotate();
  ASSERT_EQ(TOOL_VTX_ROTATE, modDoc.toolId);
  int hx, hy;
  pixel({20, 20, 0}, &hx, &hy);
  vec3dDef z = {0, 0, 1};
  // The handle at (20, 20) turned to (-20, 20), to (20, -20) and near it.
  const int turns[3][2] = {{-40, 0}, {0, 40}, {-1, 40}};
  int shown[3];
  for (int i = 0; i < 3; i++) {
    drag(hx, hy, hx + turns[i][0], hy + turns[i][1]);
    shown[i] = getVtxRotateAngle();
    EXPECT_TRUE(shown[i] >= 0 && shown[i] <= 359) << shown[i];
    vtxRotateApply(&modDoc, &z, 0);  // back to the start
  }
  EXPECT_TRUE(shown[0] == 90 || shown[0] == 270) << shown[0];
  EXPECT_EQ(360, shown[0] + shown[1]) << "the two senses of a quarter turn";
  EXPECT_EQ(1, abs(shown[2] - shown[1]));

  // A turn, a moved centre and a second turn: the second replaces the first.
  vtxRotateApply(&modDoc, &z, 90);
  int cx, cy;
  pixel({0, 0, 0}, &cx, &cy);
  drag(cx, cy, cx + 20, cy);  // the centre to (20, 0)
  vtxRotateApply(&modDoc, &z, 450);
  EXPECT_EQ(90, getVtxRotateAngle());
  expectNear({40, -40, 0}, at(0), "(-20, -20) turned about (20, 0)");
  expectNear({0, 0, 0}, at(2), "(20, 20) turned about (20, 0)");
}

TEST_F(VtxToolsTest, BevelDragStopsAt100And0)
{
  make(meshkitCube(), {0});
  vec3dDef corner = at(0);
  ASSERT_EQ(1, vtxBevel());
  ASSERT_EQ(TOOL_VTX_BEVEL, modDoc.toolId);
  ASSERT_EQ(1, vtxBevelCount());
  drag(150, 75, 20, 75);   // 130 to the left: 50 + 43.3
  EXPECT_NEAR(50.0f + 130.0f / 3.0f, getVtxBevelPercent(), 1e-4);
  drag(199, 75, 1, 75);    // far left
  EXPECT_EQ(100.0f, getVtxBevelPercent());
  drag(1, 75, 199, 75);
  drag(1, 75, 199, 75);    // far right
  EXPECT_EQ(0.0f, getVtxBevelPercent());
  // The drag placed the bevel's points: at 0 they sit on the corner it cut,
  // one on each of its three edges.
  int atCorner = 0;
  for (int v = 0; v < obj->mesh.nbVertices; v++)
    atCorner += at(v).x == corner.x && at(v).y == corner.y && at(v).z == corner.z;
  EXPECT_EQ(3, atCorner);
  vtxBevelEnd();
}

}  // namespace
