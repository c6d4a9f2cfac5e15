// The patch tools, overlay and toolbox commands and the building plan tool
// through the views' dispatch: injected presses and drags in the front view,
// where a flat patch's 4 x 4 control points land on separate pixels.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "patch.h"
#include "patchmode.h"
#include "plantool.h"
#include "shapetool.h"
#include "viewkit.h"

namespace {

std::string patchInfoSeen;
int patchRefreshes, rebuilds;

class PatchModeTest : public viewTest {
 protected:
  void SetUp() override
  {
    viewTest::SetUp();
    shapeToolsInstall();
    patchInfoSeen.clear();
    patchRefreshes = rebuilds = 0;
    viewHooks.infoText = [](int, const char *t) {
      if (t)
        patchInfoSeen = t;
    };
    viewHooks.refreshAll = [] { return ++patchRefreshes; };
    viewHooks.rebuildToolboxes = [] { return ++rebuilds; };
    viewHooks.selBoxSize = [] { return 3; };
    openViews();
    for (int i = 0; i < 3; i++)
      view(i)->zoom = 8.0f;
    modDoc.patchSteps = 8;
    modDoc.patchShow = 3;
    modDoc.selKind = SEL_PATCH;
    modDoc.toolId = TOOL_PATCH_FIRST;
  }
  void TearDown() override
  {
    shapeToolsReset();
    viewTest::TearDown();
  }
  // One flat patch of side 10 about the origin: 16 points at z = 5.
  void flat()
  {
    const float c[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    patchModeReplace(patchMeshNewPlane(10.0f, c, n));
    ASSERT_TRUE(modDoc.patchMesh);
    ASSERT_EQ(16, modDoc.patchMesh->pointCount);
  }
  const point3dDef &point(int i) { return modDoc.patchMesh->points[i]; }
  void pixel(int i, int *x, int *y) { viewkitPixel(&views[0], point(i).x, point(i).y, point(i).z, x, y); }
  void click(int x, int y, int shift = 0) { viewkitClick(win, x, y, shift); }
  void clickPoint(int i, int shift = 0)
  {
    int x, y;
    pixel(i, &x, &y);
    click(x, y, shift);
  }
  void dragPoint(int i, int dx, int dy)
  {
    int x, y;
    pixel(i, &x, &y);
    uikitDrag(win, x, y, x + dx, y + dy);
    harnessDrain();
  }
  void select(std::vector<int> newestFirst)
  {
    selectionClear(&modDoc);
    for (int k = (int)newestFirst.size() - 1; k >= 0; k--) {
      selectionDef *s = selectionNew(NULL);
      s->index = newestFirst[k];
      listAdd(&modDoc.selection, s);
    }
  }
  std::vector<int> selected() { return viewkitSelectedIndices(); }
  std::vector<float> coords()
  {
    std::vector<float> out;
    for (int i = 0; i < modDoc.patchMesh->pointCount; i++)
      out.insert(out.end(), {point(i).x, point(i).y, point(i).z});
    return out;
  }
};

TEST_F(PatchModeTest, SelectToolPicksAndTogglesPointsAndTheRightButtonSwaps)
{
  EXPECT_EQ(patchTool, viewToolHandlerOf(TOOL_PATCH_FIRST));
  EXPECT_EQ(patchTool, viewToolHandlerOf(TOOL_PATCH_2));
  EXPECT_EQ(patchTool, viewToolHandlerOf(TOOL_PATCH_LAST));
  EXPECT_EQ(patchDraw, viewOverlayOf(OVERLAY_PATCH));
  flat();
  select({3});
  patchInfoSeen = "before";

  // Between points: nothing.
  int x0, y0, x1, y1;
  pixel(0, &x0, &y0);
  pixel(1, &x1, &y1);
  click((x0 + x1) / 2, (y0 + y1) / 2);
  EXPECT_EQ(std::vector<int>{3}, selected());
  EXPECT_EQ("before", patchInfoSeen);
  EXPECT_EQ(0, patchRefreshes);

  // A plain click selects the point alone; Shift adds in front, then takes out.
  clickPoint(5);
  EXPECT_EQ(std::vector<int>{5}, selected());
  char want[64];
  snprintf(want, sizeof want, "x=%g\ny=%g\nz=%g", point(5).x, point(5).y, point(5).z);
  EXPECT_EQ(want, patchInfoSeen);
  EXPECT_EQ(1, patchRefreshes);
  clickPoint(10, 1);
  EXPECT_EQ((std::vector<int>{10, 5}), selected());
  clickPoint(5, 1);
  EXPECT_EQ(std::vector<int>{10}, selected());
  EXPECT_EQ(SEL_PATCH, modDoc.selKind);

  // The right button's release swaps 176 and 177; 191 does nothing.
  int x, y;
  pixel(0, &x, &y);
  harnessClick(win, x, y, RAW_BUTTON_RIGHT);
  harnessDrain();
  EXPECT_EQ(TOOL_PATCH_2, modDoc.toolId);
  harnessClick(win, x, y, RAW_BUTTON_RIGHT);
  harnessDrain();
  EXPECT_EQ(TOOL_PATCH_FIRST, modDoc.toolId);
  modDoc.toolId = TOOL_PATCH_LAST;
  clickPoint(0);
  EXPECT_EQ(std::vector<int>{10}, selected());
  EXPECT_EQ(TOOL_PATCH_LAST, modDoc.toolId);
}

TEST_F(PatchModeTest, MoveToolDragsTheSelectedPointsAtTheirDepth)
{
  flat();
  modDoc.toolId = TOOL_PATCH_2;
  std::vector<float> start = coords();

  // An unselected point: nothing moves.
  select({5, 6});
  dragPoint(0, 16, -8);
  EXPECT_EQ(start, coords());
  EXPECT_EQ(0, patchRefreshes);

  // Grabbing point 6 moves 5 and 6 by (2, 1, 0): 16 and 8 pixels at zoom 8.
  dragPoint(6, 16, -8);
  std::vector<float> now = coords();
  for (int i = 0; i < 16; i++) {
    float d = (i == 5 || i == 6) ? 1.0f : 0.0f;
    EXPECT_NEAR(start[3 * i] + 2 * d, now[3 * i], 1e-4) << i;
    EXPECT_NEAR(start[3 * i + 1] + d, now[3 * i + 1], 1e-4) << i;
    EXPECT_NEAR(start[3 * i + 2], now[3 * i + 2], 1e-4) << i;
  }
  EXPECT_EQ(1, patchRefreshes);
  char want[64];
  snprintf(want, sizeof want, "x=%g\ny=%g\nz=%g", point(6).x, point(6).y, point(6).z);
  EXPECT_EQ(want, patchInfoSeen);
  // The preview and the cage follow.
  ASSERT_TRUE(modDoc.patchCage);
  EXPECT_NEAR(now[3 * 6], modDoc.patchCage->vertices[6].x, 1e-4);

  // A record left from a larger set is passed over by the drag and the drawing.
  select({6, 40});
  dragPoint(6, -16, 8);
  EXPECT_NEAR(start[3 * 6], point(6).x, 1e-4);
  drawAll();
}

TEST_F(PatchModeTest, ToolboxCommands)
{
  // Entry 3 from 3 gives 1, 2, 3; another value becomes 1.
  std::vector<int> shows;
  for (int i = 0; i < 3; i++) {
    patchShowCycle(NULL);
    shows.push_back(modDoc.patchShow);
  }
  EXPECT_EQ((std::vector<int>{1, 2, 3}), shows);
  modDoc.patchShow = 7;
  patchShowCycle(NULL);
  EXPECT_EQ(1, modDoc.patchShow);

  // Entry 5 asks the size of a flat patch; entry 6 that of a cube.
  modDoc.toolId = TOOL_PATCH_2;
  stddlgAnswerNext("4", "10.0");
  patchNewFlat(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_TRUE(modDoc.patchMesh);
  EXPECT_EQ(16, modDoc.patchMesh->pointCount);
  EXPECT_NEAR(2.0f, point(15).x > 0 ? point(15).x : -point(15).x, 1e-4);
  EXPECT_TRUE(modDoc.patchPreview && modDoc.patchCage);
  EXPECT_EQ(TOOL_PATCH_FIRST, modDoc.toolId);
  stddlgAnswerNext("10", "10.0");
  patchNewCube(NULL);
  ASSERT_TRUE(modDoc.patchMesh);
  EXPECT_EQ(56, modDoc.patchMesh->pointCount);
  EXPECT_EQ(6 * 81, modDoc.patchPreview->nbVertices);
  // A size past the float range is refused, naming the prompt: the patch
  // and the tool stay.
  const std::string range = " is out of range (-3.40282e+38 to 3.40282e+38).";
  patchMeshDef *kept = modDoc.patchMesh;
  modDoc.toolId = TOOL_PATCH_2;
  struct {
    int (*command)(graphObjDef *);
    const char *typed, *warning;
  } refused[] = {{patchNewFlat, "nan", "Size: nan"}, {patchNewCube, "1e39", "Cube size: 1e39"}};
  for (auto &r : refused) {
    static const char *typed;
    static std::string warned;
    typed = r.typed;
    warned.clear();
    uikitIdleSteps({[] {
                      snprintf(stddlgNth(stddlgTop(), GO_INPUT, 0)->input.text, GO_INPUT_CHARS, "%s", typed);
                      stddlgClickButton("Ok");
                    },
                    [] {
                      warned = stddlgText();
                      stddlgClickButton("Ok");
                    }});
    r.command(NULL);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(r.warning + range, warned);
    EXPECT_EQ(kept, modDoc.patchMesh);
    EXPECT_EQ(TOOL_PATCH_2, modDoc.toolId);
  }

  // Entry 4 without a selection asks nothing and chooses 176.
  modDoc.toolId = TOOL_PATCH_2;
  int before = rebuilds;
  patchContinuity(NULL);
  EXPECT_EQ(TOOL_PATCH_FIRST, modDoc.toolId);
  EXPECT_EQ(before + 1, rebuilds);

  // With a selection: the answer's continuity on the links at those points.
  patchMeshDef *m = modDoc.patchMesh;
  int link = -1;
  for (int i = 0; i < m->linkCount && link < 0; i++)
    if (m->links[i].patchA != m->links[i].patchB && m->links[i].rowA[1] >= 0)
      link = i;
  ASSERT_GE(link, 0);
  select({m->links[link].edge[1]});
  uikitIdleSteps({[] {
    EXPECT_EQ("Choose the continuity :", stddlgText());
    stddlgClickButton("C2");
  }});
  patchContinuity(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(2, modDoc.patchMesh->links[link].continuity);

  // Entry 8 drops everything and leaves the mode.
  patchLeave(NULL);
  EXPECT_FALSE(modDoc.patchMesh || modDoc.patchPreview || modDoc.patchCage);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
}

// Entry 6's cube of side 10 with its cage and preview (show bits 3), two
// points selected, in the three orthographic views and the perspective view.
TEST_F(PatchModeTest, CubeCageAndPreviewGolden)
{
  stddlgAnswerNext("10");
  patchNewCube(NULL);
  ASSERT_EQ(3, modDoc.patchShow);
  select({0, 21});
  drawAll();
  EXPECT_TRUE(uikitExpectGolden(win, "patchcube.ppm", 0, 0, 400, 300, "views"));

  // Without patches the overlay draws nothing: the views look as the
  // object tool's do.
  std::vector<uint32_t> withPatches = uikitGrab(win, 0, 0, 400, 300);
  patchModeReplace(NULL);
  drawAll();
  std::vector<uint32_t> empty = uikitGrab(win, 0, 0, 400, 300);
  EXPECT_NE(withPatches, empty);
  selectionClear(&modDoc);
  modDoc.toolId = TOOL_OBJ_SELECT;
  drawAll();
  EXPECT_EQ(empty, uikitGrab(win, 0, 0, 400, 300));
}

TEST_F(PatchModeTest, PlanToolChangesNothing)
{
  EXPECT_EQ(planTool, viewToolHandlerOf(TOOL_DRAW_PLAN));
  EXPECT_EQ(planDraw, viewOverlayOf(OVERLAY_HEIGHT_FIELD));
  flat();
  select({2});
  modDoc.toolId = TOOL_DRAW_PLAN;
  drawAll();
  std::vector<uint32_t> before = uikitGrab(win, 0, 0, 400, 300);
  std::vector<float> start = coords();
  click(100, 75);
  uikitDrag(win, 90, 70, 120, 90);
  harnessType(win, "k");
  harnessKey(win, ZVK_RETURN);
  harnessDrain();
  for (int k : {(int)'k', (int)ZVK_RETURN, 0xFF09})
    viewEvent(VIEW_EV_KEY, 100, 75, k, &views[0]);
  drawAll();
  EXPECT_EQ(TOOL_DRAW_PLAN, modDoc.toolId);
  EXPECT_EQ(planTool, viewToolHandlerOf(TOOL_DRAW_PLAN));
  EXPECT_EQ(std::vector<int>{2}, selected());
  EXPECT_EQ(start, coords());
  EXPECT_EQ(before, uikitGrab(win, 0, 0, 400, 300));
  EXPECT_EQ(0, patchRefreshes + rebuilds);
}

}  // namespace
