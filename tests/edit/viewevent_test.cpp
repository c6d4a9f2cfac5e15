// View event dispatch through injected events: the key table, the wheel,
// the selection keys, the tool-id table and saving the view as an image.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "backend.h"
#include "imgfile.h"
#include "meshkit.h"
#include "modprim.h"
#include "toolid.h"
#include "viewkit.h"

class ViewEventTest : public viewTest {
 protected:
  // Gives view i the focus by a click inside it (away from the icons).
  void focus(int i)
  {
    harnessClick(win, views[i].left + views[i].width / 2, views[i].top + views[i].height / 2);
    harnessDrain();
  }
  void type(const char *text)
  {
    harnessType(win, text);
    harnessDrain();
  }
  void key(int vkey, int shift = 0)
  {
    if (shift)
      harnessKeyDown(win, ZVK_SHIFT);
    harnessKey(win, vkey);
    if (shift)
      harnessKeyUp(win, ZVK_SHIFT);
    harnessDrain();
  }
  void typeShifted(const char *text)
  {
    harnessKeyDown(win, ZVK_SHIFT);
    harnessType(win, text);
    harnessKeyUp(win, ZVK_SHIFT);
    harnessDrain();
  }
};

TEST_F(ViewEventTest, KeyTable)
{
  openViews();
  struct row {
    int view;            // 0 orthographic, 3 perspective
    const char *keys;
    int shift;
    float zoom, depth;   // expected zoom (ortho) or z translation (perspective); NAN: not checked
    int fov, drawMode, ortho;
  };
  const float N = NAN;
  // Each row starts from: zoom 1, depth 150 (view 0) or the camera's, fov 66,
  // draw mode 0 (ortho) or 2 (perspective).
  const row rows[] = {
      {0, "+", 0, 1.25f, N, 66, 0, 1},
      {0, "+", 1, 2.0f, N, 66, 0, 1},
      {0, "----", 0, 0.25f, N, 66, 0, 1},   // stops at 0.25
      {0, "-", 1, 1.0f, N, 66, 0, 1},       // 1.0 is not above 1.0
      {0, "*/", 0, 1.0f, N, 66, 0, 1},      // ignored by orthographic views
      {3, "+", 0, N, -1.0f, 66, 2, 0},
      {3, "-", 1, N, 10.0f, 66, 2, 0},
      {3, "*", 0, N, 0, 65, 2, 0},
      {3, "*", 1, N, 0, 61, 2, 0},
      {3, "/", 0, N, 0, 67, 2, 0},
      {3, "/", 1, N, 0, 71, 2, 0},
      {0, "d", 0, N, N, 66, 1, 1},
      {0, "dddd", 0, N, N, 66, 4, -1},      // modes 3 and 4 turn the view to perspective
      {0, "ddddd", 0, N, N, 66, 0, -1},     // 4 goes to 0 without a projector tool
      {0, "D", 0, N, N, 66, 4, -1},
      {0, "DD", 0, N, N, 66, 3, -1},
      {0, "=", 0, N, N, 66, 0, 0},
      {0, "==", 0, N, N, 66, 0, 1},
      {3, "=", 0, N, N, 66, 2, 1},
      {3, "d=", 0, N, N, 66, 3, 0},         // no toggle in draw mode 3
  };
  for (const row &r : rows) {
    viewDef *v = view(r.view);
    v->zoom = 1.0f;
    v->fov = 66;
    v->drawMode = r.view == 0 ? 0 : 2;
    v->orthographic = r.view == 0;
    viewSetStdOrientation(&views[r.view], r.view == 0 ? 'z' : 'c');
    float depth0 = v->matrix.m[11];
    focus(r.view);
    if (r.shift)
      typeShifted(r.keys);
    else
      type(r.keys);
    std::string what = std::string("view ") + std::to_string(r.view) + " keys " + r.keys + (r.shift ? " shift" : "");
    if (!std::isnan(r.zoom)) {
      EXPECT_EQ(v->zoom, r.zoom) << what;
    }
    if (!std::isnan(r.depth)) {
      EXPECT_FLOAT_EQ(v->matrix.m[11] - depth0, r.depth) << what;
    }
    EXPECT_EQ(v->fov, r.fov) << what;
    EXPECT_EQ(v->drawMode, r.drawMode) << what;
    if (r.ortho >= 0) {
      EXPECT_EQ(v->orthographic, r.ortho) << what;
    }
  }
}

TEST_F(ViewEventTest, FieldOfViewLimits)
{
  openViews();
  viewDef *v = view(3);
  focus(3);
  v->fov = 1;
  type("*");
  EXPECT_EQ(v->fov, 1);
  v->fov = 179;
  type("/");
  EXPECT_EQ(v->fov, 179);
  v->fov = 173;
  typeShifted("/");
  EXPECT_EQ(v->fov, 178);
  typeShifted("/");
  EXPECT_EQ(v->fov, 178);
}

TEST_F(ViewEventTest, WheelZoomsLikePlusAndMinus)
{
  openViews();
  focus(0);
  harnessWheel(win, 100, 100, 120);
  harnessDrain();
  EXPECT_EQ(view(0)->zoom, 1.25f);
  harnessWheel(win, 100, 100, -120);
  harnessDrain();
  EXPECT_EQ(view(0)->zoom, 1.0f);
  float depth = view(3)->matrix.m[11];
  harnessWheel(win, views[3].left + 100, views[3].top + 100, 120);
  harnessDrain();
  EXPECT_FLOAT_EQ(view(3)->matrix.m[11], depth - 1.0f);
}

TEST_F(ViewEventTest, ProjectorToolLetsDrawModeSevenCycle)
{
  openViews();
  static int dummy;
  modDoc.currentProjector = (txtProjDef *)&dummy;
  modDoc.toolId = 1025;
  view(0)->drawMode = 4;
  focus(0);
  type("d");
  EXPECT_EQ(view(0)->drawMode, 7);
  modDoc.currentProjector = NULL;
  view(0)->drawMode = 0;
  type("D");
  EXPECT_EQ(view(0)->drawMode, 4);
}

TEST_F(ViewEventTest, InvertAndSelectAllPerKind)
{
  openViews();
  modObjDef *a = modObjNew(&modDoc, 128, "A", meshkitCube());
  modObjDef *b = modObjNew(&modDoc, 128, "B", meshkitTetra());
  ASSERT_TRUE(a && b);
  static int refreshes;
  refreshes = 0;
  viewHooks.refreshAll = [] { return ++refreshes; };
  // Objects: b is selected (the newest); invert gives a, all gives both.
  modDoc.selKind = SEL_OBJECTS;
  focus(0);
  type("i");
  ASSERT_EQ(listCount(modDoc.selection), 1);
  EXPECT_EQ(((selectionDef *)modDoc.selection->item)->object, a);
  type("a");
  EXPECT_EQ(listCount(modDoc.selection), 2);
  // Vertices of the first record's object: one selected, invert gives the rest.
  selectionClear(&modDoc);
  selectionDef *s = selectionNew(a);
  s->index = 3;
  listAdd(&modDoc.selection, s);
  modDoc.selKind = SEL_VERTICES;
  type("i");
  EXPECT_EQ(listCount(modDoc.selection), 7);
  for (listDef *l = modDoc.selection; l; l = l->next)
    EXPECT_NE(((selectionDef *)l->item)->index, 3);
  type("a");
  EXPECT_EQ(listCount(modDoc.selection), 8);
  // Faces: a's records name faces 1 and 4, b's record its face 0, which is
  // not a's; invert gives a's other faces, the last first.
  selectionClear(&modDoc);
  const std::pair<modObjDef *, int> named[] = {{b, 0}, {a, 4}, {a, 1}};
  for (const auto &n : named) {
    selectionDef *r = selectionNew(n.first);
    r->face = &n.first->mesh.faces[n.second];
    listAdd(&modDoc.selection, r);
  }
  modDoc.selKind = SEL_FACES;
  type("i");
  std::vector<int> faces;
  for (listDef *l = modDoc.selection; l; l = l->next)
    faces.push_back(obj3dFaceIndex(&a->mesh, ((selectionDef *)l->item)->face));
  EXPECT_EQ((std::vector<int>{5, 3, 2, 0}), faces);
  // Faces and edges.
  type("a");
  EXPECT_EQ(listCount(modDoc.selection), a->mesh.nbFaces);
  modDoc.selKind = SEL_EDGES;
  type("a");
  EXPECT_EQ(listCount(modDoc.selection), a->mesh.nbEdges);
  EXPECT_EQ(refreshes, 7);
  // An empty element selection: no change, no refresh.
  selectionClear(&modDoc);
  type("ia");
  EXPECT_EQ(modDoc.selection, nullptr);
  EXPECT_EQ(refreshes, 7);
  // Objects with an empty scene: empty, still refreshed.
  modDocReset();
  modDoc.selKind = SEL_OBJECTS;
  type("a");
  EXPECT_EQ(refreshes, 8);
}

TEST_F(ViewEventTest, ToolTableAndSpaceGoesOn)
{
  openViews();
  static std::vector<int> seen;
  seen.clear();
  toolHandler record = [](int ev, int, int, int key, graphObjDef *) {
    seen.push_back(ev == 3 ? key : -ev - 1);
    return 1;
  };
  EXPECT_EQ(viewSetToolHandler(0, 1280, record), 126);  // every listed id, no other
  EXPECT_EQ(viewToolHandlerOf(5), nullptr);
  EXPECT_EQ(viewToolHandlerOf(10), record);
  modDoc.toolId = 1;
  focus(0);
  seen.clear();
  type(" ");
  EXPECT_EQ(view(0)->showMarkers, 0);
  type("+");  // consumed by the view
  EXPECT_EQ(seen, std::vector<int>{' '});
  modDoc.toolId = 5;
  seen.clear();
  harnessClick(win, 100, 100);
  type("k");
  harnessDrain();
  EXPECT_TRUE(seen.empty());
}

TEST_F(ViewEventTest, SaveViewAsImageFiles)
{
  std::string dir, old;
  ASSERT_TRUE(testEnterTempDir("viewsave", &dir, &old));
  openViews(120, 90);
  modObjDef *o = modObjNew(&modDoc, 128, "Cube", meshkitBox(-20, -20, -20, 20, 20, 20));
  ASSERT_NE(o, nullptr);
  static std::string name;
  viewHooks.saveName = [] { return name.c_str(); };
  focus(3);
  for (const char *ext : {"jpg", "tga", "bmp", "pcx"}) {
    name = dir + "/view." + ext;
    type("p");
    rasterDef *r = rasterLoad(name.c_str());
    ASSERT_NE(r, nullptr) << ext;
    EXPECT_EQ(r->width, 120);
    EXPECT_EQ(r->height, 90);
    rasterFree(r);
  }
  std::string djpeg = testFindTool("djpeg");
  if (!djpeg.empty()) {
    std::string cmd = djpeg + " " + dir + "/view.jpg > /dev/null 2>&1";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  struct {
    const char *tool, *ext;
  } readers[] = {{"tgatoppm", "tga"}, {"bmptopnm", "bmp"}, {"pcxtoppm", "pcx"}};
  for (auto &rd : readers) {
    std::string tool = testFindTool(rd.tool);
    if (tool.empty())
      continue;
    std::string cmd = tool + " " + dir + "/view." + rd.ext + " > /dev/null 2>&1";
    EXPECT_EQ(system(cmd.c_str()), 0) << rd.tool;
  }
  EXPECT_EQ(chdir(old.c_str()), 0);
}

TEST_F(ViewEventTest, CtrlDragRunsTheRotateToolUntilAnyRelease)
{
  openViews();
  static std::vector<int> rotate, tool;
  rotate.clear();
  tool.clear();
  viewSetToolHandler(560, 560, [](int ev, int, int, int, graphObjDef *) {
    rotate.push_back(ev);
    return 1;
  });
  viewSetToolHandler(0, 0, [](int ev, int, int, int, graphObjDef *) {
    tool.push_back(ev);
    return 1;
  });
  modDoc.toolId = 0;
  harnessKeyDown(win, ZVK_CONTROL);
  harnessMouseDown(win, 100, 100);
  harnessDrain();
  EXPECT_EQ(viewNavigationState(), 0);
  harnessKeyUp(win, ZVK_CONTROL);
  harnessMouseMove(win, 120, 110);
  harnessMouseUp(win, 300, 250);  // over another view
  harnessDrain();
  EXPECT_EQ(viewNavigationState(), -1);
  ASSERT_GE(rotate.size(), 2u);
  EXPECT_EQ(rotate.front(), 0);
  EXPECT_EQ(rotate.back(), 1);
  EXPECT_TRUE(tool.empty());
  harnessClick(win, 100, 100);
  harnessDrain();
  EXPECT_EQ(tool, (std::vector<int>{0, 1}));
}

// A tool hears drag motion only inside a left drag its own press started: a
// right-button drag brings it none; a key, a right press or a command that
// ends the drag brings it one cancel at the last position it was handed,
// before the key or command acts, and the rest of that drag nothing.
TEST_F(ViewEventTest, ToolsHearDragsOnlyInTheirOwnLeftDragAndACancelWhenItEnds)
{
  openViews();
  sceneHooks.toolDragEnded = viewDragEnded;
  static std::vector<std::vector<int>> seen;
  seen.clear();
  viewSetToolHandler(0, 0, [](int ev, int x, int y, int key, graphObjDef *) {
    if (ev != VIEW_EV_HOVER)
      seen.push_back({ev, ev == VIEW_EV_KEY ? key : x, ev == VIEW_EV_KEY ? 0 : y});
    return 1;
  });
  modDoc.toolId = 0;
  harnessMouseDown(win, 100, 100, RAW_BUTTON_RIGHT);
  harnessMouseMove(win, 110, 105);
  harnessMouseUp(win, 110, 105, RAW_BUTTON_RIGHT);
  harnessDrain();
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{VIEW_EV_RIGHT_DOWN, 100, 100}, {VIEW_EV_RIGHT_UP, 110, 105}}));

  // Ended by a key: the cancel comes before the key.
  seen.clear();
  harnessMouseDown(win, 50, 50);
  harnessMouseMove(win, 60, 55);
  harnessDrain();
  type("k");
  harnessMouseMove(win, 70, 60);
  harnessMouseUp(win, 70, 60);
  harnessDrain();
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{
                      {VIEW_EV_LEFT_DOWN, 50, 50}, {VIEW_EV_DRAG, 60, 55}, {VIEW_EV_CANCEL, 60, 55}, {VIEW_EV_KEY, 'k', 0}}));
  EXPECT_EQ(TOOL_DRAG_NONE, modDoc.toolDrag);

  // Ended by a right press: the cancel comes before it.
  seen.clear();
  harnessMouseDown(win, 50, 50);
  harnessMouseMove(win, 60, 55);
  harnessMouseDown(win, 60, 55, RAW_BUTTON_RIGHT);
  harnessMouseUp(win, 60, 55, RAW_BUTTON_RIGHT);
  harnessMouseUp(win, 60, 55);
  harnessDrain();
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{VIEW_EV_LEFT_DOWN, 50, 50},
                                                 {VIEW_EV_DRAG, 60, 55},
                                                 {VIEW_EV_CANCEL, 60, 55},
                                                 {VIEW_EV_RIGHT_DOWN, 60, 55},
                                                 {VIEW_EV_RIGHT_UP, 60, 55}}));

  // Ended by a command between two moves: the cancel comes within the
  // change notice, before the command changes anything.
  seen.clear();
  harnessMouseDown(win, 50, 50);
  harnessMouseMove(win, 52, 51);
  harnessDrain();
  modDocChanged(&modDoc);
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{VIEW_EV_LEFT_DOWN, 50, 50}, {VIEW_EV_DRAG, 52, 51}, {VIEW_EV_CANCEL, 52, 51}}));
  harnessMouseMove(win, 70, 60);
  harnessMouseUp(win, 70, 60);
  harnessDrain();
  EXPECT_EQ(seen.size(), 3u) << "the rest of the ended drag reaches nothing";

  // Without the views' hook the cancel comes with the next event, before it.
  sceneHooks.toolDragEnded = NULL;
  seen.clear();
  harnessMouseDown(win, 50, 50);
  harnessMouseMove(win, 52, 51);
  harnessDrain();
  modDocChanged(&modDoc);
  harnessMouseMove(win, 70, 60);
  harnessMouseUp(win, 70, 60);
  harnessDrain();
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{VIEW_EV_LEFT_DOWN, 50, 50}, {VIEW_EV_DRAG, 52, 51}, {VIEW_EV_CANCEL, 52, 51}}));
  sceneHooks.toolDragEnded = viewDragEnded;

  // An undisturbed drag ends with its release, no cancel.
  seen.clear();
  harnessMouseDown(win, 50, 50);
  harnessMouseMove(win, 60, 55);
  harnessMouseUp(win, 60, 55);
  harnessDrain();
  type("k");
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{
                      {VIEW_EV_LEFT_DOWN, 50, 50}, {VIEW_EV_DRAG, 60, 55}, {VIEW_EV_LEFT_UP, 60, 55}, {VIEW_EV_KEY, 'k', 0}}));
}

// A tool whose own work on a drag event ends the drag hears the cancel when
// that work returns, never inside it; a release that ends the drag the
// usual way is no cancel, whatever its work does.
TEST_F(ViewEventTest, ACancelNeverInterruptsTheToolsOwnHandling)
{
  openViews();
  sceneHooks.toolDragEnded = viewDragEnded;
  static std::vector<int> seen;
  seen.clear();
  viewSetToolHandler(0, 0, [](int ev, int x, int, int, graphObjDef *) {
    if (ev == VIEW_EV_HOVER)
      return 1;
    seen.push_back(ev);
    if ((ev == VIEW_EV_DRAG && x == 70) || ev == VIEW_EV_LEFT_UP) {
      modDocChanged(&modDoc);
      seen.push_back(-1);
    }
    return 1;
  });
  modDoc.toolId = 0;
  harnessMouseDown(win, 50, 50);
  harnessMouseMove(win, 60, 55);
  harnessMouseMove(win, 70, 60);
  harnessMouseMove(win, 80, 65);
  harnessMouseUp(win, 80, 65);
  harnessDrain();
  EXPECT_EQ(seen, (std::vector<int>{VIEW_EV_LEFT_DOWN, VIEW_EV_DRAG, VIEW_EV_DRAG, -1, VIEW_EV_CANCEL}));
  seen.clear();
  harnessMouseDown(win, 50, 50);
  harnessMouseUp(win, 50, 50);
  harnessDrain();
  EXPECT_EQ(seen, (std::vector<int>{VIEW_EV_LEFT_DOWN, VIEW_EV_LEFT_UP, -1}));
  EXPECT_EQ(TOOL_DRAG_NONE, modDoc.toolDrag);
}

// The step a press records is the press's own while it is the newest:
// its cancel drops it, and never a step recorded after it.
TEST_F(ViewEventTest, TheCancelDropsOnlyThePressStep)
{
  openViews();
  sceneHooks.toolDragEnded = viewDragEnded;
  // A ring of message-only steps.
  static char messages[4][8];
  viewHooks.undoRecord = [](int, const char *, int) {
    undoEntryDef *e = &modDoc.undoRing[undoRingSlot(modDoc.undoStart + modDoc.undoCount)];
    e->message = messages[modDoc.undoCount % 4];
    modDoc.undoCount++;
    return 1;
  };
  viewHooks.undoDropLast = [] { modDoc.undoCount--; };
  static int dropped;
  dropped = -1;
  viewSetToolHandler(0, 0, [](int ev, int, int y, int, graphObjDef *) {
    if (ev == VIEW_EV_LEFT_DOWN && y < 100)
      viewUndoRecord(UNDO_CHANGED, "press", 0);
    if (ev == VIEW_EV_CANCEL)
      dropped = viewDropPressStep();
    return 1;
  });
  modDoc.toolId = 0;
  viewUndoRecord(UNDO_CHANGED, "before", 0);
  // The press records a step: the cancel drops it.
  harnessMouseDown(win, 50, 50);
  harnessMouseMove(win, 60, 55);
  harnessDrain();
  modDocChanged(&modDoc);
  EXPECT_EQ(1, dropped);
  EXPECT_EQ(1, modDoc.undoCount);
  harnessMouseUp(win, 60, 55);
  harnessDrain();
  // A press that records nothing leaves the older step alone.
  harnessMouseDown(win, 50, 120);
  harnessMouseMove(win, 60, 125);
  harnessDrain();
  modDocChanged(&modDoc);
  EXPECT_EQ(0, dropped);
  EXPECT_EQ(1, modDoc.undoCount);
  harnessMouseUp(win, 60, 125);
  harnessDrain();
  // A step recorded after the press's: the press's is no longer the newest.
  harnessMouseDown(win, 50, 50);
  harnessMouseMove(win, 60, 55);
  harnessDrain();
  viewUndoRecord(UNDO_CHANGED, "later", 0);
  modDocChanged(&modDoc);
  EXPECT_EQ(0, dropped);
  EXPECT_EQ(3, modDoc.undoCount);
  harnessMouseUp(win, 60, 55);
  harnessDrain();
  for (int i = 0; i < UNDO_RING_SIZE; i++)
    modDoc.undoRing[i].message = NULL;
  modDoc.undoCount = 0;
}

TEST_F(ViewEventTest, CornerIconsAndMeasureMode)
{
  openViews();
  static int configs, measures;
  configs = measures = 0;
  viewHooks.configDialog = [](graphObjDef *) { configs++; };
  viewSetMeasureTool([](int, int, int, int, graphObjDef *) { return ++measures; });
  int toolId = modDoc.toolId, returnToolId = modDoc.viewReturnToolId;
  modDoc.toolId = TOOL_OBJ_MOVE;
  harnessClick(win, 8, 8);
  harnessClick(win, 8, 24);
  harnessDrain();
  EXPECT_EQ(configs, 1);
  // The second icon opens the view toolbox, which returns to the tool left.
  EXPECT_EQ(TOOL_VIEW_ROTATE, modDoc.toolId);
  EXPECT_EQ(TOOL_OBJ_MOVE, modDoc.viewReturnToolId);
  modDoc.toolId = toolId;
  modDoc.viewReturnToolId = returnToolId;
  harnessKeyDown(win, 'L');
  harnessMouseDown(win, 100, 100);
  harnessKeyUp(win, 'L');
  harnessMouseMove(win, 110, 100);
  harnessMouseUp(win, 110, 100);
  harnessDrain();
  EXPECT_GE(measures, 3);
  EXPECT_EQ(view(0)->measuring, 0);
  int before = measures;
  harnessClick(win, 100, 100);
  harnessDrain();
  EXPECT_EQ(measures, before);
}

TEST_F(ViewEventTest, WarningsOfAnEmptyElementSelectionAndASaveInWireMode)
{
  openViews();
  static int released;
  released = 0;
  viewSetToolHandler(32, 32, [](int ev, int, int, int, graphObjDef *) {
    released += ev == 1;
    return 1;
  });
  modDoc.toolId = 32;
  modDoc.selKind = SEL_FACES;
  std::string seen;
  uikitIdleSteps({[&] {
    if (stddlgFind(stddlgTop(), GO_TEXT_BLOCK, "Select a mesh first...") ||
        stddlgFind(stddlgTop(), GO_PROMPT, "Select a mesh first..."))
      seen += "mesh;";
    stddlgClickButton("Ok");
  }});
  harnessClick(win, 100, 100);
  harnessDrain();
  EXPECT_EQ(seen, "mesh;");
  EXPECT_EQ(released, 1);  // the release still reaches the tool
  // Tools that keep a selection of their own are not warned: with no step
  // left, a warning's loop would be stuck and fail the test.
  for (int tool : {(int)TOOL_BONE_VERTEX_RECT, (int)TOOL_PROJECTOR, (int)TOOL_UV_FIRST, (int)TOOL_UV_LAST}) {
    viewSetToolHandler(tool, tool, [](int ev, int, int, int, graphObjDef *) {
      released += ev == 1;
      return 1;
    });
    modDoc.toolId = tool;
    released = 0;
    harnessClick(win, 100, 100);
    harnessDrain();
    EXPECT_EQ(released, 1) << tool;
  }
  EXPECT_EQ(seen, "mesh;");
  modDoc.toolId = 32;
  // 'p' in a wire mode: the warning, nothing asked, nothing written.
  static int asked;
  asked = 0;
  viewHooks.saveName = [] {
    asked++;
    return "never.tga";
  };
  uikitIdleSteps({[&] {
    if (stddlgFind(stddlgTop(), GO_TEXT_BLOCK, "Can't save view as image in this drawing mode.") ||
        stddlgFind(stddlgTop(), GO_PROMPT, "Can't save view as image in this drawing mode."))
      seen += "mode;";
    stddlgClickButton("Ok");
  }});
  type("p");
  EXPECT_EQ(seen, "mesh;mode;");
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(0, uikitIdleStepsLeft());
}

TEST_F(ViewEventTest, SubdivisionLevelKeys)
{
  openViews();
  modObjDef *o = modObjNew(&modDoc, 19, "Sds", meshkitCube());
  ASSERT_NE(o, nullptr);
  static int refreshes;
  refreshes = 0;
  viewHooks.refreshAll = [] { return ++refreshes; };
  focus(0);
  type("2");
  EXPECT_EQ(o->def.intParams[0], 2);
  type("0");
  EXPECT_EQ(o->def.intParams[0], 0);
  EXPECT_EQ(refreshes, 2);
  o->def.type = 128;  // not shown through subdivision: no change
  type("1");
  EXPECT_EQ(o->def.intParams[0], 0);
  EXPECT_EQ(refreshes, 2);
}
