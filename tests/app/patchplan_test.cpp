// The patch mode and the building plan tool as the program wires them: the
// shell started on the staged installation with the developer flag, with no
// stand-in hooks, turns a cube into patches from the Effect menu, picks and
// drags a control point through the patch toolbox's tools, replaces the
// patches and leaves; then opens the plan tool from the Objects menu and
// leaves it by its toolbox.
#include <stdlib.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "appkit.h"
#include "patch.h"
#include "patchmode.h"
#include "plantool.h"
#include "zvmem.h"

namespace {

class PatchPlanWiredTest : public shellStartTest {
 protected:
  int key() { return mainDialog.windowKey; }
  graphObjDef *view() { return &mainWidgets.views[0]; }
  void TearDown() override
  {
    unsetenv("ZVDEV");
    shellStartTest::TearDown();
  }
  void start(const char *tag)
  {
    setenv("ZVDEV", "TRUE", 1);
    ASSERT_EQ(1, startStaged(tag));
    viewDef *v = viewOf(view());
    viewSetStdOrientation(view(), 'z');
    v->orthographic = 1;
    v->zoom = 8.0f;
    v->drawMode = VIEW_WIRE_ALL;
  }
  void entry(int i) { appkitClickBar(getModeToolbox(), i); }
  void pointPixel(int i, int *x, int *y)
  {
    const point3dDef &p = modDoc.patchMesh->points[i];
    vec3dDef w = {p.x, p.y, p.z};
    viewPixelOf(view(), &w, x, y);
  }
};

TEST_F(PatchPlanWiredTest, CubeToPatchesMovePointAndThePlanTool)
{
  start("patchplan");
  EXPECT_EQ(patchTool, viewToolHandlerOf(TOOL_PATCH_FIRST));
  EXPECT_EQ(patchDraw, viewOverlayOf(OVERLAY_PATCH));
  EXPECT_EQ(planTool, viewToolHandlerOf(TOOL_DRAW_PLAN));
  EXPECT_EQ(planDraw, viewOverlayOf(OVERLAY_HEIGHT_FIELD));

  // A cube from the object toolbox, which selects it.
  entry(7);
  ASSERT_EQ(1, listCount(modDoc.objects));
  ASSERT_TRUE(selectionFirstObject(&modDoc));

  // Effect > Convert to patch: tool 176, the patch toolbox, cage and preview.
  appkitPickMenu(MENU_EFFECTS, "Convert to patch");
  ASSERT_EQ(TOOL_PATCH_FIRST, modDoc.toolId);
  EXPECT_EQ(SEL_PATCH, modDoc.selKind);
  ASSERT_TRUE(modDoc.patchMesh);
  EXPECT_TRUE(modDoc.patchPreview && modDoc.patchCage);
  EXPECT_EQ(8, getModeToolbox()->toolBar.count);
  EXPECT_EQ(0, getModeToolbox()->toolBar.current);

  // Pick a point (the first in index order at its pixel: the back face's
  // points lie under the front face's), choose the move tool, drag it two
  // units right.
  int p = 0;
  point3dDef before = modDoc.patchMesh->points[p];
  int x, y;
  pointPixel(p, &x, &y);
  harnessClick(key(), x, y);
  harnessDrain();
  ASSERT_EQ(1, listCount(modDoc.selection));
  EXPECT_EQ(p, ((selectionDef *)modDoc.selection->item)->index);
  entry(1);
  ASSERT_EQ(TOOL_PATCH_2, modDoc.toolId);
  EXPECT_EQ(1, getModeToolbox()->toolBar.current);
  appkitDrag(x, y, x + 16, y);
  EXPECT_NEAR(before.x + 2.0f, modDoc.patchMesh->points[p].x, 1e-4);
  EXPECT_NEAR(before.y, modDoc.patchMesh->points[p].y, 1e-4);
  EXPECT_NEAR(before.z, modDoc.patchMesh->points[p].z, 1e-4);

  // The show entry, then a cube of patches through its size dialog.
  entry(2);
  EXPECT_EQ(1, modDoc.patchShow);
  EXPECT_EQ(TOOL_PATCH_FIRST, modDoc.toolId);
  stddlgAnswerNext("6", "10.0");
  entry(5);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_TRUE(modDoc.patchMesh);
  EXPECT_EQ(56, modDoc.patchMesh->pointCount);

  // The last entry ends the patches.
  entry(7);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_FALSE(modDoc.patchMesh || modDoc.patchPreview || modDoc.patchCage);

  // Objects > Architectural Plan: tool 128 and its four entries; a click in
  // a view changes nothing; the last entry goes back to the object tools.
  appkitPickMenu(MENU_OBJECTS, "Architectural Plan");
  ASSERT_EQ(TOOL_DRAW_PLAN, modDoc.toolId);
  EXPECT_EQ(4, getModeToolbox()->toolBar.count);
  harnessClick(key(), x, y);
  harnessDrain();
  EXPECT_EQ(TOOL_DRAW_PLAN, modDoc.toolId);
  EXPECT_EQ(1, listCount(modDoc.objects));
  entry(1);
  EXPECT_EQ(TOOL_DRAW_PLAN, modDoc.toolId);
  EXPECT_EQ(0, getModeToolbox()->toolBar.current);
  entry(3);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  appShutdown();
}

// Quitting while the patches are open frees them with the rest: no block
// made from "Convert to patch" on outlives the shell's shutdown.
TEST_F(PatchPlanWiredTest, QuitInPatchModeFreesThePatches)
{
  start("patchquit");
  entry(7);
  ASSERT_EQ(1, listCount(modDoc.objects));
  int64_t before = 0;
  memForEachLive([](const void *, int64_t, const char *, int, int64_t serial,
                    void *ctx) { *(int64_t *)ctx = std::max(*(int64_t *)ctx, serial); },
                 &before);
  appkitPickMenu(MENU_EFFECTS, "Convert to patch");
  ASSERT_TRUE(modDoc.patchMesh && modDoc.patchPreview && modDoc.patchCage);
  appShutdown();
  EXPECT_FALSE(modDoc.patchMesh || modDoc.patchPreview || modDoc.patchCage);
  struct laterDef {
    int64_t after;
    std::string blocks;
  } later = {before, ""};
  memForEachLive(
      [](const void *, int64_t size, const char *file, int line, int64_t serial, void *ctx) {
        laterDef *l = (laterDef *)ctx;
        if (serial > l->after)
          l->blocks += std::string("\n  ") + file + ":" + std::to_string(line) + " size " + std::to_string(size);
      },
      &later);
  EXPECT_EQ("", later.blocks);
}

}  // namespace
