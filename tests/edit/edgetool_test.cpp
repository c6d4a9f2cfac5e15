// The edge tools and commands driven by injected events in the front view
// (view 0: orthographic, zoom 1, looking along z, a world unit one pixel),
// with the library's own installation, the shell's undo ring stood in by a
// list of messages and its pending tool by a small stand-in that runs a
// finishing step when the tool id changes.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "actlog.h"
#include "bevel.h"
#include "csg3d.h"
#include "edgepnl.h"
#include "edgetool.h"
#include "edgextrudw.h"
#include "edittools.h"
#include "meshkit.h"
#include "render3d.h"
#include "tbxtable.h"
#include "viewkit.h"
#include "viewpopup.h"

namespace {

class EdgeToolsTest : public viewTest {
 protected:
  modObjDef *obj = nullptr;

  void SetUp() override
  {
    viewTest::SetUp();
    editToolsInstall();
    viewkitRecordHooks();
    viewHooks.selBoxSize = [] { return 3; };
    // As the shell's toolbox column: the pending tool's finishing step runs
    // once, when another tool id is made current.
    viewHooks.rebuildToolboxes = [] {
      commitPendingTool();
      if (modDoc.toolId >= TOOL_EDGE_SELECT && modDoc.toolId <= TOOL_EDGE_PATH_LAST)
        modDoc.selKind = SEL_EDGES;
      return 1;
    };
    viewkitLogOpen();
    openViews();
    modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;
  }
  void TearDown() override
  {
    logClose();
    // The bevel drag made the "Bevel" panel on first need.
    freeEdgePanels();
    viewTest::TearDown();
  }
  // The object made from mesh, in edge mode with the records (the last one
  // first).
  void make(obj3dDef *mesh, std::vector<int> records, int type = CSG3D_MESH)
  {
    obj = modObjNew(&modDoc, type, "Obj", mesh);
    ASSERT_TRUE(obj);
    modDoc.toolId = TOOL_EDGE_SELECT;
    select(records);
  }
  void select(std::vector<int> records)
  {
    selectionClear(&modDoc);
    modDoc.selKind = SEL_EDGES;
    for (int i : records) {
      selectionDef *s = selectionNew(obj);
      s->index = i;
      listAdd(&modDoc.selection, s);
    }
  }
  std::vector<int> selected() { return viewkitSelectedIndices(); }
  // The edge joining vertices a and b, -1 for none.
  int edge(int a, int b) { return viewkitEdge(&obj->mesh, a, b); }
  void handlePixel(int e, int *x, int *y) { viewkitEdgePixel(&views[0], &obj->mesh, e, x, y); }

  void vertexPixel(int v, int *x, int *y)
  {
    const vertex3dDef &p = obj->mesh.vertices[v];
    viewkitPixel(&views[0], p.x, p.y, p.z, x, y);
  }
  void click(int x, int y, int shift = 0) { viewkitClick(win, x, y, shift); }
  void clickEdge(int e, int shift = 0)
  {
    int x, y;
    handlePixel(e, &x, &y);
    click(x, y, shift);
  }
  void drag(int x0, int y0, int x1, int y1)
  {
    harnessMouseDown(win, x0, y0);
    harnessMouseMove(win, (x0 + x1) / 2, (y0 + y1) / 2);
    harnessMouseMove(win, x1, y1);
    harnessMouseUp(win, x1, y1);
    harnessDrain();
  }
  // A closed outline through the corners of the rectangle (x0, y0)-(x1, y1).
  void lasso(int x0, int y0, int x1, int y1, int shift = 0)
  {
    if (shift)
      harnessKeyDown(win, ZVK_SHIFT);
    harnessMouseDown(win, x0, y0);
    harnessMouseMove(win, x1, y0);
    harnessMouseMove(win, x1, y1);
    harnessMouseMove(win, x0, y1);
    harnessMouseUp(win, x0, y1);
    harnessDrain();
    if (shift)
      harnessKeyUp(win, ZVK_SHIFT);
  }
  int key(int k) { return viewToolHandlerOf(modDoc.toolId)(VIEW_EV_KEY, 0, 0, k, &views[0]); }
  // Chooses another tool as the toolbox would.
  void choose(int toolId)
  {
    modDoc.toolId = toolId;
    viewHooks.rebuildToolboxes();
  }
  // Answers the next input dialog with text.
  static void answer(const char *text)
  {
    static std::string kept;
    kept = text;
    uikitIdleSteps({[] {
      strcpy(stddlgNth(stddlgTop(), GO_INPUT, 0)->input.text, kept.c_str());
      stddlgClickButton("Ok");
    }});
  }
};

// Two quads of side 40 side by side in z = 0 (vertices row by row: 0 1 2
// over 3 4 5, y up), facing the viewer.
obj3dDef *twoQuads()
{
  return meshkitBuild({-40, 0, 0, 0, 0, 0, 40, 0, 0, -40, 40, 0, 0, 40, 0, 40, 40, 0}, {{0, 1, 4, 3}, {1, 2, 5, 4}});
}

TEST_F(EdgeToolsTest, SelectToolClicksKeysAndDrags)
{
  make(twoQuads(), {});
  int inner = edge(1, 4), bottom = edge(0, 1), top = edge(4, 5);
  const struct {
    std::vector<int> before;
    int clicked, shift;
    std::vector<int> after;
    const char *what;
  } cases[] = {
      {{bottom, inner}, inner, 0, {bottom}, "a click on a selected handle takes it out"},
      {{inner}, inner, 0, {inner}, "the only selected edge stays"},
      {{inner}, inner, 1, {inner}, "Shift on the only selected edge changes nothing"},
      {{inner}, top, 1, {top, inner}, "Shift on an unselected edge adds it in front"},
      {{top, inner}, bottom, 0, {bottom}, "a click elsewhere selects that edge alone"},
  };
  for (const auto &c : cases) {
    select(c.before);
    viewkitUndos.clear();
    clickEdge(c.clicked, c.shift);
    EXPECT_EQ(c.after, selected()) << c.what;
    EXPECT_TRUE(viewkitUndos.empty()) << c.what << ": a press that moved nothing leaves no undo step";
  }

  // A drag of a selected handle moves both ends onto the grid.
  select({inner});
  int x, y;
  handlePixel(inner, &x, &y);
  drag(x, y, x + 5, y - 3);
  EXPECT_FLOAT_EQ(5.0f, obj->mesh.vertices[1].x);
  EXPECT_FLOAT_EQ(3.0f, obj->mesh.vertices[1].y);
  EXPECT_FLOAT_EQ(5.0f, obj->mesh.vertices[4].x);
  EXPECT_FLOAT_EQ(43.0f, obj->mesh.vertices[4].y);
  EXPECT_EQ(std::vector<std::string>{"Move edge"}, viewkitUndos);
  EXPECT_EQ(CSG3D_MESH, obj->def.type);
  EXPECT_EQ("edge :\nx=5\ny=23\nz=0", viewkitInfo);

  // Keys: 'n' wraps to edge 0 alone; Enter clamps the typed number.
  int last = obj->mesh.nbEdges - 1;
  select({2, last});
  key('n');
  EXPECT_EQ(std::vector<int>{0}, selected());
  const struct {
    const char *typed;
    int want;
  } typed[] = {{"-5", 0}, {"99", last}, {"3", 3}, {"x", 0}};
  for (const auto &t : typed) {
    select({1, 2});
    answer(t.typed);
    key(ZVKEY_RETURN);
    EXPECT_EQ(std::vector<int>{t.want}, selected()) << t.typed;
  }

  // A mesh without edges ignores 'n' and Enter.
  modObjReplaceMesh(&modDoc, obj, obj3dNew());
  select({0});
  key('n');
  key(ZVKEY_RETURN);
  EXPECT_EQ(std::vector<int>{0}, selected());
}

// A press whose pointer leaves its pixel is a drag, never a click; the edge
// judges whether it records a step: one off the grid (x 40.5) comes back
// snapped to it and keeps its step and the selection; one on the grid comes
// back where it was: no step, both edges still selected.  A jiggle of 3
// pixels at zoom 2 with grid 5 moves nothing and keeps them too.
TEST_F(EdgeToolsTest, ADragAwayAndBackIsJudgedByTheEdge)
{
  make(meshkitBuild({-40, 0, 0, 0, 0, 0, 40.5f, 0, 0, -40, 40, 0, 0, 40, 0, 40.5f, 40, 0}, {{0, 1, 4, 3}, {1, 2, 5, 4}}),
       {});
  int right = edge(2, 5), left = edge(0, 3);
  modDoc.toolId = TOOL_EDGE_SELECT;
  select({right, left});
  auto awayAndBack = [&](int e, int dx, int dy, int back) {
    int x, y;
    handlePixel(e, &x, &y);
    harnessMouseDown(win, x, y);
    harnessMouseMove(win, x + dx, y + dy);
    if (back)
      harnessMouseMove(win, x, y);
    harnessMouseUp(win, back ? x : x + dx, back ? y : y + dy);
    harnessDrain();
  };
  awayAndBack(right, 15, -9, 1);
  EXPECT_NE(40.5f, obj->mesh.vertices[2].x);
  EXPECT_EQ(std::vector<std::string>{"Move edge"}, viewkitUndos);
  EXPECT_EQ(2u, selected().size()) << "a move keeps the selection";
  viewkitUndos.clear();
  awayAndBack(left, 15, -9, 1);
  EXPECT_FLOAT_EQ(-40.0f, obj->mesh.vertices[0].x);
  EXPECT_FLOAT_EQ(0.0f, obj->mesh.vertices[0].y);
  EXPECT_TRUE(viewkitUndos.empty());
  EXPECT_EQ(2u, selected().size()) << "a drag away and back is no click";
  modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 5.0f;
  view(0)->zoom = 2.0f;
  awayAndBack(left, 3, 0, 0);
  EXPECT_FLOAT_EQ(-40.0f, obj->mesh.vertices[0].x);
  EXPECT_TRUE(viewkitUndos.empty());
  EXPECT_EQ(2u, selected().size()) << "a jiggle is no click";
}

// Of two handles under the pointer the nearer one in front of the eye wins,
// but a first one behind the eye is never replaced.
TEST_F(EdgeToolsTest, PickByDepth)
{
  // Two equal quads, one behind the other along the view's depth.
  obj3dDef *m = meshkitBuild({0, 0, 0, 40, 0, 0, 40, 40, 0, 0, 40, 0, 0, 0, 0, 40, 0, 0, 40, 40, 0, 0, 40, 0},
                             {{0, 1, 2, 3}, {4, 5, 6, 7}});
  make(m, {});
  int a = edge(0, 1), b = edge(4, 5);
  int first = std::min(a, b), later = std::max(a, b);
  int firstQuad = first == a ? 0 : 4, laterQuad = first == a ? 4 : 0;
  // Depth along view 0 is z + 150 (the view's matrix).
  const struct {
    float firstZ, laterZ;
    int want;
  } cases[] = {
      {0, -10, later},    // depths 150 and 140: the nearer, later one
      {-10, 0, first},    // 140 and 150: the first stays
      {-160, -10, first}, // the first behind the eye (-10) stays
  };
  for (const auto &c : cases) {
    for (int k = 0; k < 4; k++) {
      obj->mesh.vertices[firstQuad + k].z = c.firstZ;
      obj->mesh.vertices[laterQuad + k].z = c.laterZ;
    }
    select({edge(1, 2)});
    int x, y;
    handlePixel(first, &x, &y);
    EXPECT_EQ(c.want, edgePick(&views[0], x, y)) << c.firstZ << " " << c.laterZ;
  }
}

TEST_F(EdgeToolsTest, LassoFollowsDrawModeAndKeepsSelectionAroundNothing)
{
  // A quad facing the viewer (left) and one facing away (right).
  obj3dDef *m = meshkitBuild({-50, -10, 0, -30, -10, 0, -30, 10, 0, -50, 10, 0, 30, -10, 0, 50, -10, 0, 50, 10, 0,
                              30, 10, 0},
                             {{0, 1, 2, 3}, {4, 7, 6, 5}});
  make(m, {0});
  modDoc.toolId = TOOL_EDGE_LASSO;
  int x0, y0, x1, y1;
  viewkitPixel(&views[0], -60, 20, 0, &x0, &y0);
  viewkitPixel(&views[0], 60, -20, 0, &x1, &y1);
  view(0)->drawMode = VIEW_WIRE_ALL;
  lasso(x0, y0, x1, y1);
  EXPECT_EQ(8, listCount(modDoc.selection)) << "draw mode 0 takes the edges of back faces too";
  EXPECT_EQ("nb edges :\n8", viewkitInfo);
  std::vector<int> all = selected();
  EXPECT_TRUE(std::is_sorted(all.rbegin(), all.rend())) << "decreasing edge order";

  view(0)->drawMode = VIEW_WIRE_VISIBLE;
  select({0});
  lasso(x0, y0, x1, y1);
  std::vector<int> front = selected();
  EXPECT_EQ(4u, front.size());
  std::set<int> faceOf;
  for (int e : front) {
    const segmentDef &s = obj->mesh.edges[e];
    EXPECT_TRUE(face3dVisibleAt(&obj->mesh, s.face0)) << "edge " << e << " has no front face";
    faceOf.insert(obj3dFaceIndexOk(&obj->mesh, s.face0));
  }
  EXPECT_EQ(1u, faceOf.size());

  // Around nothing: the selection stays; with Shift the selection joins.
  select({edge(4, 5), edge(5, 6)});
  int e0, f0, e1, f1;
  viewkitPixel(&views[0], -5, 40, 0, &e0, &f0);
  viewkitPixel(&views[0], 5, 30, 0, &e1, &f1);
  lasso(e0, f0, e1, f1);
  EXPECT_EQ((std::vector<int>{edge(5, 6), edge(4, 5)}), selected());
  view(0)->drawMode = VIEW_WIRE_ALL;
  int a0, b0, a1, b1;
  viewkitPixel(&views[0], -60, 20, 0, &a0, &b0);
  viewkitPixel(&views[0], -20, -20, 0, &a1, &b1);
  lasso(a0, b0, a1, b1, 1);
  EXPECT_EQ(6, listCount(modDoc.selection));
}

TEST_F(EdgeToolsTest, BevelAndPathDrags)
{
  make(meshkitCube(), {0});
  modDoc.toolId = TOOL_EDGE_BEVEL;
  int x = 100, y = 75;
  drag(x, y, x - 30, y);
  EXPECT_EQ("Bevel tool", viewkitInfo);
  // 30 pixels left of 50 % gives 60 %; the next drag starts from there.
  harnessMouseDown(win, x, y);
  harnessMouseMove(win, x - 1, y);
  harnessMouseUp(win, x - 1, y);
  harnessDrain();
  drag(x, y, x - 300, y);
  drag(x, y, x + 900, y);
  // A drag starts from the "Bevel" panel's field and shows its value there,
  // held within 0..100.
  modDoc.toolId = TOOL_EDGE_BEVEL;
  const struct {
    float field;
    int dx;
    float shown;
  } drags[] = {{50.0f, -30, 60.0f}, {90.0f, -90, 100.0f}, {10.0f, 90, 0.0f}};
  for (const auto &d : drags) {
    edgeBevelPanelShow(d.field);
    drag(x, y, x + d.dx, y);
    EXPECT_FLOAT_EQ(d.shown, edgeBevelPanelPercent()) << d.field << " " << d.dx;
  }

  // The path tool: every drag starts again from distance 1.
  modDoc.toolId = TOOL_EDGE_PATH_FIRST;
  harnessMouseDown(win, x, y);
  harnessMouseMove(win, x + 20, y);
  harnessDrain();
  EXPECT_EQ("Move by:/nd=3", viewkitInfo);
  harnessMouseUp(win, x + 20, y);
  harnessDrain();
  EXPECT_EQ("Edge tool", viewkitInfo);
  harnessMouseDown(win, x, y);
  harnessMouseMove(win, x + 10, y);
  harnessDrain();
  EXPECT_EQ("Move by:/nd=2", viewkitInfo);
  harnessMouseUp(win, x + 10, y);
  harnessDrain();
}

TEST_F(EdgeToolsTest, PopupSelectionCommands)
{
  make(twoQuads(), {});
  int inner = edge(1, 4);
  // Connected edges: the ring around the edge, without it.
  select({inner});
  edgeSelectConnected();
  std::vector<int> ring = selected();
  std::sort(ring.begin(), ring.end());
  std::vector<int> want = {edge(0, 1), edge(1, 2), edge(3, 4), edge(4, 5)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(want, ring);
  EXPECT_EQ(TOOL_EDGE_SELECT, modDoc.toolId);

  // Connected faces and vertices change the mode.
  select({inner});
  edgeSelectConnectedFaces();
  EXPECT_EQ(SEL_FACES, modDoc.selKind);
  EXPECT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
  EXPECT_EQ(2, listCount(modDoc.selection));
  select({inner, edge(0, 1)});
  edgeSelectConnectedVertices();
  EXPECT_EQ(SEL_VERTICES, modDoc.selKind);
  EXPECT_EQ(TOOL_VTX_SELECT, modDoc.toolId);
  EXPECT_EQ((std::vector<int>{4, 1, 0}), selected());

  // Border edges: six on the open quads.
  modDoc.toolId = TOOL_EDGE_SELECT;
  select({inner});
  edgeSelectBorder();
  EXPECT_EQ(6, listCount(modDoc.selection));
  std::vector<int> border = selected();
  EXPECT_EQ(border.end(), std::find(border.begin(), border.end(), inner));
}

// An edge that touches no other (a two-corner face beside a quad) has no
// connected edges; a closed mesh has no border, and the tools then ignore
// the mouse.
TEST_F(EdgeToolsTest, EmptySelectionsFromThePopup)
{
  make(meshkitBuild({0, 0, 0, 40, 0, 0, 40, 40, 0, 0, 40, 0, 80, 0, 0, 80, 40, 0}, {{0, 1, 2, 3}, {4, 5}}), {});
  int lone = edge(4, 5);
  ASSERT_GE(lone, 0);
  select({lone});
  edgeSelectConnected();
  EXPECT_EQ(NULL, modDoc.selection);

  make(meshkitCube(), {0});
  edgeSelectBorder();
  EXPECT_EQ(NULL, modDoc.selection);
  EXPECT_EQ(TOOL_EDGE_SELECT, modDoc.toolId);
  // Each release asks for a mesh first (the views' own message).
  std::vector<std::function<void()>> oks(8, [] { stddlgClickButton("Ok"); });
  uikitIdleSteps(oks);
  for (int tool : {TOOL_EDGE_SELECT, TOOL_EDGE_MOVE, TOOL_EDGE_ADD, TOOL_EDGE_LASSO}) {
    modDoc.toolId = tool;
    drag(100, 75, 120, 80);
    click(100, 75);
    EXPECT_EQ(NULL, modDoc.selection) << tool;
    EXPECT_TRUE(viewkitUndos.empty()) << tool;
  }
  EXPECT_EQ(0, uikitIdleStepsLeft());
}

TEST_F(EdgeToolsTest, MoveToolMovesEverySelectedEdgeOnce)
{
  make(twoQuads(), {});
  select({edge(0, 1), edge(1, 4)});  // vertex 1 shared
  modDoc.toolId = TOOL_EDGE_MOVE;
  int x, y;
  handlePixel(edge(1, 4), &x, &y);
  drag(x, y, x, y - 10);
  EXPECT_FLOAT_EQ(10.0f, obj->mesh.vertices[1].y);
  EXPECT_FLOAT_EQ(10.0f, obj->mesh.vertices[0].y);
  EXPECT_FLOAT_EQ(50.0f, obj->mesh.vertices[4].y);
  EXPECT_FLOAT_EQ(0.0f, obj->mesh.vertices[2].y);
  EXPECT_EQ(std::vector<std::string>{"Move edge"}, viewkitUndos);
  // The moved faces' planes stay current for the face pick.
  obj3dDef *copy = obj3dCopy(&obj->mesh);
  obj3dComputeFacePlanes(copy);
  for (int f = 0; f < copy->nbFaces; f++)
    EXPECT_EQ(copy->faces[f].D, obj->mesh.faces[f].D) << f;
  obj3dFree(copy);
}

TEST_F(EdgeToolsTest, AddToolSplitsAFaceOrDisablesItself)
{
  make(twoQuads(), {});
  select({edge(1, 4)});
  std::vector<int> kept = selected();
  edgeAdd();
  EXPECT_EQ(TOOL_EDGE_ADD, modDoc.toolId);
  EXPECT_EQ(SEL_VERTICES, modDoc.selKind);
  // A second run keeps the edge selection the first set aside.
  edgeAdd();
  int x0, y0, x4, y4;
  vertexPixel(0, &x0, &y0);
  vertexPixel(4, &x4, &y4);
  harnessMouseDown(win, x0, y0);
  harnessDrain();
  EXPECT_EQ(std::vector<int>{4}, selected()) << "the far corner of vertex 0";
  harnessMouseMove(win, (x0 + x4) / 2, (y0 + y4) / 2);
  harnessDrain();
  EXPECT_EQ("edge :\n  from vertex: 0", viewkitInfo);
  harnessMouseMove(win, x4, y4);
  harnessDrain();
  EXPECT_EQ("edge :\n  from vertex: 0\n  to vertex: 4", viewkitInfo);
  harnessMouseUp(win, x4, y4);
  harnessDrain();
  EXPECT_EQ(3, obj->mesh.nbFaces);
  EXPECT_GE(edge(0, 4), 0);
  EXPECT_EQ(std::vector<std::string>{"Add edge"}, viewkitUndos);
  choose(TOOL_EDGE_SELECT);
  EXPECT_EQ(SEL_EDGES, modDoc.selKind);
  EXPECT_EQ(kept, selected());

  // Around a vertex of triangles only there is no candidate: the selection
  // empties and the tool ignores the mouse until another is chosen.
  make(meshkitFan(6), {0});
  for (int v = 0; v < obj->mesh.nbVertices; v++)
    obj->mesh.vertices[v].x *= 40, obj->mesh.vertices[v].y *= 40;
  edgeAdd();
  vertexPixel(0, &x0, &y0);
  // The releases meet an empty selection: the views ask for a mesh first.
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }, [] { stddlgClickButton("Ok"); }});
  click(x0, y0);
  EXPECT_EQ(NULL, modDoc.selection);
  int x1, y1;
  vertexPixel(1, &x1, &y1);
  click(x1, y1);
  EXPECT_EQ(NULL, modDoc.selection);
  choose(TOOL_EDGE_SELECT);
  EXPECT_EQ(std::vector<int>{0}, selected());
}

// A cut is an undo step; an answer that cuts nothing leaves none, and one
// past the limit is refused in the words Extrude Edges uses.
TEST_F(EdgeToolsTest, CutEdges)
{
  const struct {
    const char *typed;
    int addedVertices, addedEdges;
    const char *refusal;  // NULL: no warning
  } cases[] = {{"3", 4, 4, NULL},
               {"1", 0, 0, NULL},
               {"0", 0, 0, NULL},
               {"some", 0, 0, NULL},
               {"100001", 0, 0, "How many part the edge will be cut ?: 100001 is out of range (2 to 100000)."},
               {"999999999", 0, 0, "How many part the edge will be cut ?: 999999999 is out of range (2 to 100000)."}};
  for (const auto &c : cases) {
    make(twoQuads(), {});
    select({edge(0, 1), edge(1, 4)});
    int v = obj->mesh.nbVertices, e = obj->mesh.nbEdges;
    viewkitUndos.clear();
    static std::string typed, warning;
    typed = c.typed;
    warning.clear();
    std::vector<std::function<void()>> steps = {[] {
      strcpy(stddlgNth(stddlgTop(), GO_INPUT, 0)->input.text, typed.c_str());
      stddlgClickButton("Ok");
    }};
    if (c.refusal)
      steps.push_back([] {
        warning = stddlgText();
        stddlgClickButton("Ok");
      });
    uikitIdleSteps(steps);
    edgeCut();
    EXPECT_EQ(0, uikitIdleStepsLeft()) << c.typed;
    EXPECT_EQ(c.refusal ? c.refusal : "", warning) << c.typed;
    EXPECT_EQ(v + c.addedVertices, obj->mesh.nbVertices) << c.typed;
    EXPECT_EQ(e + c.addedEdges, obj->mesh.nbEdges) << c.typed;
    EXPECT_EQ(c.addedVertices ? std::vector<std::string>{"Cut edge"} : std::vector<std::string>{}, viewkitUndos) << c.typed;
    EXPECT_EQ(TOOL_EDGE_SELECT, modDoc.toolId);
    EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES)) << c.typed;
  }
}

TEST_F(EdgeToolsTest, EdgeToFaceAndRemove)
{
  // A border edge asks nothing (a question would wait for ever).
  make(twoQuads(), {});
  select({edge(0, 1)});
  edgeToFace();
  EXPECT_EQ(3, obj->mesh.nbFaces);
  EXPECT_EQ(std::vector<std::string>{"Cut edge"}, viewkitUndos);

  // "Cancel" keeps the mesh, leaves no undo step and makes tool 256 current.
  make(twoQuads(), {});
  select({edge(1, 4)});
  modDoc.toolId = TOOL_EDGE_MOVE;
  obj3dDef *before = obj3dCopy(&obj->mesh);
  viewkitUndos.clear();
  uikitIdleSteps({[] { stddlgClickButton("Cancel"); }});
  edgeToFace();
  EXPECT_TRUE(viewkitMeshEqual(before, &obj->mesh));
  EXPECT_TRUE(viewkitUndos.empty());
  EXPECT_EQ(TOOL_EDGE_SELECT, modDoc.toolId);
  obj3dFree(before);
  uikitIdleSteps({[] { stddlgClickButton("2"); }});
  edgeToFace();
  EXPECT_EQ(3, obj->mesh.nbFaces);
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));

  // Remove takes only the first record's (the last selected) edge.
  make(meshkitGrid(3, 1), {});
  select({edge(1, 5), edge(2, 6)});
  viewkitUndos.clear();
  edgeRm();
  EXPECT_EQ(2, obj->mesh.nbFaces);
  EXPECT_GE(edge(1, 5), 0);
  EXPECT_EQ(-1, edge(2, 6));
  EXPECT_EQ(std::vector<std::string>{"Remove edge"}, viewkitUndos);
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
}

TEST_F(EdgeToolsTest, BevelLeftUntouchedStaysAtHalf)
{
  make(meshkitCube(), {});
  select({edge(0, 1)});
  obj3dDef *want = obj3dCopy(&obj->mesh);
  doubleEdgesFree(obj3dBevelEdge(want, 0, 1));
  edgeBevel();
  EXPECT_EQ(TOOL_EDGE_BEVEL, modDoc.toolId);
  EXPECT_EQ(1, edgeBevelCount());
  EXPECT_EQ((std::vector<std::string>{"Bevel edge"}), viewkitUndos);
  // A second bevel first finishes the first, whose vertex numbers it changes.
  select({edge(2, 3)});
  edgeBevel();
  EXPECT_EQ(1, edgeBevelCount());
  choose(TOOL_EDGE_SELECT);
  EXPECT_EQ(0, edgeBevelCount());
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
  obj3dFree(want);

  make(meshkitCube(), {});
  select({edge(0, 1)});
  want = obj3dCopy(&obj->mesh);
  doubleEdgesFree(obj3dBevelEdge(want, 0, 1));
  edgeBevel();
  choose(TOOL_EDGE_SELECT);
  EXPECT_TRUE(viewkitMeshEqual(want, &obj->mesh)) << "the 50 % the bevel starts at";
  obj3dFree(want);
}

// A doubling command run again while its tool is current commits the earlier
// record (the leak check sees one left behind), and leaving the tool keeps
// the last drag.
TEST_F(EdgeToolsTest, DoublingCommandsCommitTheirRecord)
{
  int (*const commands[])() = {edgeDouble, edgeTriple, edgeHole};
  const int tools[] = {TOOL_EDGE_PATH_FIRST, TOOL_EDGE_PATH_FIRST + 1, TOOL_EDGE_PATH_FIRST + 2};
  for (int k = 0; k < 3; k++) {
    make(meshkitGrid(3, 3), {});
    select({edge(5, 6), edge(6, 10)});
    commands[k]();
    ASSERT_EQ(tools[k], modDoc.toolId) << k;
    EXPECT_TRUE(edgeDoublingInProgress());
    EXPECT_EQ(CSG3D_MESH, obj->def.type);
    int x = 100, y = 75;
    drag(x, y, x + 5, y);
    select({edge(9, 10)});
    commands[k]();
    select({edge(5, 9)});
    commands[(k + 1) % 3]();
    choose(TOOL_EDGE_SELECT);
    EXPECT_FALSE(edgeDoublingInProgress()) << k;
    // A lone edge opens nothing: those two commands leave no step.
    EXPECT_EQ(std::vector<std::string>(1, "Double edges"), viewkitUndos) << k;
    viewkitUndos.clear();
  }
}

TEST_F(EdgeToolsTest, SharpEdgesChangeTheSubdividedSurface)
{
  make(meshkitCube(), {}, CSG3D_SDS);
  select({edge(0, 1), edge(0, 2)});
  obj3dDef *smooth = modObjGetMesh(obj, 1);
  edgeSetSharp();
  EXPECT_EQ(255, obj->mesh.edges[edge(0, 1)].attr[2]);
  obj3dDef *sharp = modObjGetMesh(obj, 1);
  EXPECT_FALSE(viewkitMeshEqual(smooth, sharp));
  edgeSetSmooth();
  EXPECT_EQ(0, obj->mesh.edges[edge(0, 2)].attr[2]);
  obj3dDef *back = modObjGetMesh(obj, 1);
  EXPECT_TRUE(viewkitMeshEqual(smooth, back));
  obj3dFree(smooth);
  obj3dFree(sharp);
  obj3dFree(back);
  EXPECT_TRUE(viewkitUndos.empty());
}

// ---- the Extrude Edges dialog ----

TEST_F(EdgeToolsTest, ExtrudeDialogStartsFreshAndCancelStillExtrudes)
{
  struct seenDef {
    int value, checked;
  };
  static std::vector<seenDef> seen;
  seen.clear();
  auto look = [] {
    seen.push_back({extrudeEdgesWidgets.subdivisions.intSpin.value, extrudeEdgesWidgets.duplicate.radio.checked});
  };
  int n = 0, dup = 0;
  uikitIdleSteps({[&] {
                    look();
                    extrudeEdgesWidgets.subdivisions.intSpin.value = 4;
                    extrudeEdgesWidgets.duplicate.radio.checked = 1;
                    stddlgClickButton("Ok");
                  }});
  extrudeEdgesDialog(&n, &dup);
  EXPECT_EQ(4, n);
  EXPECT_EQ(1, dup);
  // The spin arrows stay at 1 or more.
  uikitIdleSteps({[&] {
    look();
    graphObjDef *spin = &extrudeEdgesWidgets.subdivisions;
    for (int i = 0; i < 3; i++) {
      harnessClick(extrudeEdgesDlg.windowKey, spin->left + spin->width - 3, spin->top + spin->height - 3);
      harnessDrain();
    }
    stddlgClickButton("Ok");
  }});
  extrudeEdgesDialog(&n, &dup);
  EXPECT_EQ(1, n);
  EXPECT_EQ(0, dup);
  ASSERT_EQ(2u, seen.size());
  for (const seenDef &s : seen) {
    EXPECT_EQ(1, s.value);
    EXPECT_EQ(0, s.checked);
  }

  // "Cancel" with 3 in the field extrudes with 3 subdivisions: three quads
  // per edge.
  make(twoQuads(), {});
  select({edge(0, 1)});
  int faces = obj->mesh.nbFaces;
  uikitIdleSteps({[] {
    extrudeEdgesWidgets.subdivisions.intSpin.value = 3;
    stddlgClickButton("Cancel");
  }});
  edgeBorder();
  EXPECT_EQ(TOOL_EDGE_PATH_LAST, modDoc.toolId);
  EXPECT_EQ(faces + 3, obj->mesh.nbFaces);
  EXPECT_EQ(std::vector<std::string>{"Extrude edge"}, viewkitUndos);
  choose(TOOL_EDGE_SELECT);
  EXPECT_FALSE(edgeDoublingInProgress());
}

TEST_F(EdgeToolsTest, GoldenDialogAndPopup)
{
  uikitIdleSteps({[] {
    extrudeEdgesWidgets.subdivisions.intSpin.value = 2;
    extrudeEdgesWidgets.subdivisions.intSpin.reformat = 1;
    extrudeEdgesWidgets.duplicate.radio.checked = 1;
    dialogRedraw(extrudeEdgesDlg.windowKey, 1);
    uikitExpectGolden(extrudeEdgesDlg.windowKey, "extrudeedges.ppm", 0, 0, 0, 0, "views");
    stddlgClickButton("Ok");
  }});
  int n, dup;
  extrudeEdgesDialog(&n, &dup);

  make(twoQuads(), {0});
  harnessClick(win, 40, 30, RAW_BUTTON_RIGHT);
  harnessDrain();
  graphObjDef *popup = edgePopupMenu();
  ASSERT_EQ(popup, dlg.popup);
  ASSERT_EQ(13, popup->menu.count);
  EXPECT_STREQ("View", popup->menu.items[0].label);
  EXPECT_STREQ("Bevel edges tool", popup->menu.items[12].label);
  uikitExpectGolden(win, "edgepopup.ppm", 0, 0, 0, 0, "views");
  // An entry chooses its tool.
  EXPECT_EQ(1, popup->menu.items[9].callback(popup));
  EXPECT_EQ(TOOL_EDGE_MOVE, modDoc.toolId);
}

}  // namespace
