// The Animation Control window: its tree, its ruler, the time settings, the
// outside-range preview, the layout, and a tree that stays true to a scene
// changing under it.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "animkit.h"
#include "button.h"
#include "font.h"
#include "harness.h"
#include "raster.h"
#include "scroll.h"
#include "wingraph.h"
#include "zvmem.h"

namespace {

class AnimWinTest : public AnimUiTest {
 protected:
  animTreeNodeDef *root() { return animTreeView.root; }
  animTreeNodeDef *group(int k) { return root()->children[k]; }
  void clickExpander(int key, const animTreeNodeDef *row)
  {
    harnessClick(key, row->x + 4, row->y);
    harnessDrain();
  }
  void clickLabel(int key, const animTreeNodeDef *row)
  {
    harnessClick(key, row->x + 30, row->y);
    harnessDrain();
  }
  std::string frameText() { return widget(ANIM_W_FRAME)->input.text; }
  int rulerBase()
  {
    int h = 0;
    stringExtent("0", NULL, &h);
    return widget(ANIM_W_RULER)->top + h + 10;
  }
  // The ruler's marker x, read back from its pixels: the marker's bottom
  // edge, 7 rows below the base line, is black from x - 2 to x + 3.
  int markerX(int key)
  {
    graphObjDef *r = widget(ANIM_W_RULER);
    for (int x = r->left + 1; x < r->left + r->width - 1; x++)
      if (uikitPixel(key, x, rulerBase() + 7) == 0)
        return x + 2;
    return -1;
  }
};

// The visible rows, top first: label and depth.
void visibleRows(const animTreeNodeDef *r, std::vector<const animTreeNodeDef *> *out)
{
  out->push_back(r);
  if (r->expanded)
    for (int i = 0; i < r->childCount; i++)
      visibleRows(r->children[i], out);
}

TEST_F(AnimWinTest, EmptySceneShowsTheGroupsWithoutExpanders)
{
  int key = openWindow();
  ASSERT_NE(key, 0);
  ASSERT_NE(root(), nullptr);
  EXPECT_STREQ(animTreeRowLabel(root()), "Scene");
  const char *groups[] = {"Objects", "Lights", "Cameras"};
  ASSERT_EQ(root()->childCount, 3);
  for (int k = 0; k < 3; k++) {
    EXPECT_STREQ(animTreeRowLabel(group(k)), groups[k]);
    EXPECT_EQ(group(k)->childCount, 0);
    // A leaf gets a line, not a plus: its expander click changes nothing.
    EXPECT_EQ(animTreeHit(group(k)->x + 4, group(k)->y, root(), &animTreeView), 0);
  }
  uikitExpectGolden(key, "window_empty.ppm", 0, 0, 0, 0, "anim");
}

TEST_F(AnimWinTest, ExpandersShowOwnersTracksAndColouredCurves)
{
  animkitObject("Box");
  animkitObject("Ball");
  animkitLight("Lamp");
  int key = openWindow();
  ASSERT_EQ(group(0)->childCount, 2);
  EXPECT_FALSE(group(0)->expanded);
  clickExpander(key, group(0));
  ASSERT_TRUE(group(0)->expanded);
  for (int i = 0; i < 2; i++) {
    const animTreeNodeDef *o = group(0)->children[i];
    EXPECT_EQ(o->kind, ANIM_ROW_OBJECT);
    EXPECT_EQ(o->childCount, 4);  // a plus of its own
    EXPECT_FALSE(o->expanded);
  }
  EXPECT_STREQ(animTreeRowLabel(group(0)->children[0]), "Ball");  // newest first
  animTreeNodeDef *ball = group(0)->children[0];
  clickExpander(key, ball);
  animTreeNodeDef *position = ball->children[0];
  clickExpander(key, position);
  ASSERT_TRUE(position->expanded);
  const struct {
    const char *label;
    uint32_t rgb;
  } curves[] = {{"x", 0xFF0000}, {"y", 0x00FF00}, {"z", 0x0000FF}};
  for (int i = 0; i < 3; i++) {
    const animTreeNodeDef *c = position->children[i];
    EXPECT_STREQ(animTreeRowLabel(c), curves[i].label);
    // The label's pixels are in its colour.
    int found = 0;
    for (uint32_t p : uikitGrab(key, c->x + 12, c->y - 8, 10, 14))
      found += p == curves[i].rgb;
    EXPECT_GT(found, 0) << curves[i].label;
  }
  uikitExpectGolden(key, "tree_expanded.ppm", 0, 0, 0, 0, "anim");

  // A click right of a label selects the row and paints its band.
  animTreeNodeDef *y = position->children[1];
  clickLabel(key, y);
  EXPECT_EQ(animTreeView.selected, y);
  int bandEnd = widget(ANIM_W_TREE)->left + animTreeView.labelWidth - 15 - 3;
  EXPECT_EQ(uikitPixel(key, bandEnd - 1, y->y - 5), 0x999999u);
  // The expander area of a row without sub-rows changes nothing.
  std::vector<uint32_t> before = uikitGrab(key, 0, 0, 600, 250);
  clickExpander(key, y);
  EXPECT_EQ(animTreeView.selected, y);
  EXPECT_FALSE(y->expanded);
  EXPECT_TRUE(before == uikitGrab(key, 0, 0, 600, 250));
}

TEST_F(AnimWinTest, ScrollBarReachesTheLastRowsOnlyWhenTheyOverflow)
{
  for (const char *name : {"a", "b", "c"})
    animkitObject(name);
  int key = openWindow();
  graphObjDef *tree = widget(ANIM_W_TREE);
  graphObjDef bar = scrollBarOf(tree, tree->left + 185, tree->top + 2, 15, tree->height - 4, 0);
  auto dragToEnd = [&] {
    int thumb = scrollBarThumb(&bar);
    uikitDrag(key, bar.left + 7, thumb + 7, bar.left + 7, tree->top + tree->height + 20);
    harnessDrain();
  };
  // Few rows: the bar changes nothing.
  int sceneY = root()->y;
  dragToEnd();
  EXPECT_EQ(root()->y, sceneY);

  // Many rows: at the bar's end the last row is inside the tree.
  animTreeView.scroll = 0;
  clickExpander(key, group(0));
  for (int i = 2; i >= 0; i--)  // from the bottom: each opening pushes the rows below it away
    clickExpander(key, group(0)->children[i]);
  for (int i = 0; i < 3; i++)
    ASSERT_TRUE(group(0)->children[i]->expanded) << i;
  std::vector<const animTreeNodeDef *> rows;
  visibleRows(root(), &rows);
  ASSERT_GT((int)rows.size() * 12, tree->height);
  EXPECT_GT(rows.back()->y, tree->top + tree->height);
  dragToEnd();
  EXPECT_EQ(animTreeView.scroll, SCROLL_RANGE);
  EXPECT_LE(rows.back()->y, tree->top + tree->height);
  EXPECT_GE(rows.back()->y, tree->top + tree->height - 24);
  EXPECT_LT(root()->y, tree->top);
}

TEST_F(AnimWinTest, RulerMarkerStopsAtTheEndsAndEveryChangeShows)
{
  int key = openWindow();
  graphObjDef *ruler = widget(ANIM_W_RULER), *tree = widget(ANIM_W_TREE);
  int base = rulerBase();
  int x0 = markerX(key);
  ASSERT_GT(x0, ruler->left);
  // The tree's frame line at a frame: black at the bottom of the time area.
  auto frameLineAt = [&](int frame) {
    int x = tree->left + 200 + (tree->width - 206) * frame / 150 + 3;
    return uikitPixel(key, x, tree->top + tree->height - 5) == 0;
  };
  EXPECT_TRUE(frameLineAt(0));

  uikitDrag(key, x0, base + 4, ruler->left + ruler->width + 40, base + 4);
  harnessDrain();
  EXPECT_EQ(animTime.currentFrame, 150);
  EXPECT_EQ(frameText(), "150");
  EXPECT_TRUE(frameLineAt(150));
  EXPECT_FALSE(frameLineAt(0));
  int right = markerX(key);
  EXPECT_GT(right, ruler->left + ruler->width - 20);

  uikitDrag(key, right, base + 4, ruler->left - 50, base + 4);
  harnessDrain();
  EXPECT_EQ(animTime.currentFrame, 0);
  EXPECT_EQ(frameText(), "0");
  EXPECT_EQ(markerX(key), x0);

  // A press off the marker grabs nothing.
  uikitDrag(key, x0 + 60, base + 4, x0 + 200, base + 4);
  harnessDrain();
  EXPECT_EQ(animTime.currentFrame, 0);

  // Keys (the ruler has the focus since the press).
  const struct {
    int vkey, frame;
  } keys[] = {{ZVK_LEFT, 0}, {ZVK_END, 150}, {ZVK_RIGHT, 150}, {ZVK_LEFT, 149}, {ZVK_HOME, 0}, {ZVK_RIGHT, 1}};
  for (const auto &k : keys) {
    harnessKey(key, k.vkey);
    harnessDrain();
    EXPECT_EQ(animTime.currentFrame, k.frame) << k.vkey;
    EXPECT_EQ(frameText(), std::to_string(k.frame));
    EXPECT_TRUE(frameLineAt(k.frame)) << k.vkey;
  }
}

TEST_F(AnimWinTest, FrameInputAndTimeSettings)
{
  int key = openWindow();
  EXPECT_EQ(animTime.frameCount, 150);
  EXPECT_EQ(animTime.lastFrame, 150);
  EXPECT_EQ(animTime.firstFrame, 0);
  EXPECT_EQ(animTime.framesPerSecond, 30);
  EXPECT_EQ(frameText(), "0");
  graphObjDef *in = widget(ANIM_W_FRAME);
  graphObjDef *ruler = widget(ANIM_W_RULER);
  auto typeFrame = [&](const char *text) {
    uikitClickObj(in);
    harnessKey(key, ZVK_END);
    for (int i = 0; i < 8; i++)
      harnessKey(key, ZVK_BACK);
    harnessType(key, text);
    harnessKey(key, ZVK_RETURN);
    harnessDrain();
  };
  typeFrame("500");
  EXPECT_EQ(animTime.currentFrame, 150);
  EXPECT_EQ(frameText(), "150");
  EXPECT_GT(markerX(key), ruler->left + ruler->width - 20);
  typeFrame("-3");
  EXPECT_EQ(animTime.currentFrame, 0);
  EXPECT_EQ(frameText(), "0");
  typeFrame("42");
  EXPECT_EQ(animTime.currentFrame, 42);

  // Time Configuration: bad counts keep the old one, Cancel keeps both.
  const struct {
    const char *frames, *rate, *button;
    int wantFrames, wantRate;
  } runs[] = {
      {"0", "25", "Ok", 150, 25},     {"abc", "-4", "Ok", 150, 25}, {"300", "60", "Cancel", 150, 25},
      {"300", "60", "Ok", 300, 60},
  };
  for (const auto &r : runs) {
    std::string shownFrames, shownRate;
    uikitIdleSteps({[&] {
      ASSERT_NE(animTimeWidget(ANIM_TIME_FRAMES), nullptr);
      shownFrames = animTimeWidget(ANIM_TIME_FRAMES)->input.text;
      shownRate = animTimeWidget(ANIM_TIME_RATE)->input.text;
      snprintf(animTimeWidget(ANIM_TIME_FRAMES)->input.text, GO_INPUT_CHARS, "%s", r.frames);
      snprintf(animTimeWidget(ANIM_TIME_RATE)->input.text, GO_INPUT_CHARS, "%s", r.rate);
      uikitClickObj(animTimeWidget(strcmp(r.button, "Ok") ? ANIM_TIME_CANCEL : ANIM_TIME_OK));
    }});
    int frames = animTime.frameCount, rate = animTime.framesPerSecond;
    // The clock button of the command tool bar.
    int bx, by, bw, bh;
    ASSERT_TRUE(toolBarButtonRect(widget(ANIM_W_COMMAND_BAR), 3, &bx, &by, &bw, &bh));
    harnessClick(key, bx + bw / 2, by + bh / 2);
    harnessDrain();
    EXPECT_EQ(uikitIdleStepsLeft(), 0);
    EXPECT_EQ(shownFrames, std::to_string(frames));
    EXPECT_EQ(shownRate, std::to_string(rate));
    EXPECT_EQ(animTime.frameCount, r.wantFrames) << r.frames << " " << r.button;
    EXPECT_EQ(animTime.framesPerSecond, r.wantRate) << r.rate << " " << r.button;
    EXPECT_EQ(widget(ANIM_W_COMMAND_BAR)->toolBar.current, 0);
  }
  // Typed frames now run to the new count; the ruler still spans 0..150.
  typeFrame("250");
  EXPECT_EQ(animTime.currentFrame, 250);
  EXPECT_EQ(animTime.lastFrame, 150);

  // Closed and opened again: the settings stay, one copy of each widget.
  int bx, by, bw, bh;
  ASSERT_TRUE(toolBarButtonRect(widget(ANIM_W_COMMAND_BAR), 4, &bx, &by, &bw, &bh));
  harnessClick(key, bx + bw / 2, by + bh / 2);
  harnessDrain();
  EXPECT_FALSE(animControlDialog()->isOpen);
  key = openWindow();
  openWindow();
  EXPECT_TRUE(animControlDialog()->isOpen);
  EXPECT_EQ(animTime.frameCount, 300);
  EXPECT_EQ(animTime.framesPerSecond, 60);
  EXPECT_EQ(frameText(), "250");
  EXPECT_EQ(listCount(animControlDialog()->objs), ANIM_W_COUNT);
  for (int i = 0; i < ANIM_W_COUNT; i++)
    EXPECT_TRUE(listContains(&animControlDialog()->objs, widget(i))) << i;
}

TEST_F(AnimWinTest, ClosedByItsCloseBoxItOpensAgainInOneWindow)
{
  int key = openWindow();
  int windows = windowCount();
  harnessUserClose(key);
  harnessDrain();
  EXPECT_FALSE(animControlDialog()->isOpen);
  EXPECT_EQ(harnessExitCount(), 0);
  key = openWindow();
  EXPECT_TRUE(animControlDialog()->isOpen);
  EXPECT_EQ(windowCount(), windows);
  EXPECT_EQ(listCount(animControlDialog()->objs), ANIM_W_COUNT);
  harnessUserClose(key);
  harnessDrain();
  closeAnimControlWindow();
  EXPECT_EQ(windowCount(), windows - 1);
  EXPECT_EQ(animControlDialog()->objs, nullptr);
}

TEST_F(AnimWinTest, OutsideChoicesRepaintOnlyTheirThirdOfThePreview)
{
  openWindow();
  rasterDef *pic = widget(ANIM_W_PREVIEW)->picture.raster;
  ASSERT_NE(pic, nullptr);
  ASSERT_EQ(pic->width, 39);
  auto snapshot = [&] { return std::vector<uint32_t>(pic->pixels, pic->pixels + 39 * 39); };
  // Which thirds (0 left, 1 middle, 2 right) differ between two pictures.
  auto thirdsChanged = [](const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    std::vector<int> changed(3, 0);
    for (int row = 0; row < 39; row++)
      for (int x = 0; x < 39; x++)
        if (a[row * 39 + x] != b[row * 39 + x])
          changed[x / 13] = 1;
    return changed;
  };
  std::vector<uint32_t> constant = snapshot();
  EXPECT_NE(std::count(constant.begin(), constant.end(), 0xFFFF7Fu), 0);
  widget(ANIM_W_BEFORE)->combo.selected = ANIM_OUT_PINPONG;
  animOutsideChanged(widget(ANIM_W_BEFORE));
  std::vector<uint32_t> pinpong = snapshot();
  EXPECT_EQ(thirdsChanged(constant, pinpong), std::vector<int>({1, 0, 0}));
  widget(ANIM_W_AFTER)->combo.selected = ANIM_OUT_REPEAT;
  animOutsideChanged(widget(ANIM_W_AFTER));
  EXPECT_EQ(thirdsChanged(pinpong, snapshot()), std::vector<int>({0, 0, 1}));
  // Every choice on either side stays inside its third.
  for (int c = ANIM_OUT_CONSTANT; c <= ANIM_OUT_REPEAT; c++) {
    animOutsidePreviewDraw(pic, c, ANIM_OUT_CONSTANT);
    EXPECT_EQ(thirdsChanged(constant, snapshot())[1] + thirdsChanged(constant, snapshot())[2], 0) << c;
    animOutsidePreviewDraw(pic, ANIM_OUT_CONSTANT, c);
    EXPECT_EQ(thirdsChanged(constant, snapshot())[0] + thirdsChanged(constant, snapshot())[1], 0) << c;
  }
  // A new opening starts from "Constant" again.
  openWindow();
  pic = widget(ANIM_W_PREVIEW)->picture.raster;
  EXPECT_EQ(widget(ANIM_W_BEFORE)->combo.selected, ANIM_OUT_CONSTANT);
  EXPECT_TRUE(snapshot() == constant);
}

TEST_F(AnimWinTest, ResizeKeepsTheBottomRowAndStretchesTreeAndToolBar)
{
  int key = openWindow();
  struct geomDef {
    int left, top, width, height;
  };
  auto geom = [&](int which) {
    graphObjDef *w = widget(which);
    return geomDef{w->left, w->top, w->width, w->height};
  };
  int bottomWidgets[] = {ANIM_W_STATUS, ANIM_W_ANIM_GROUP, ANIM_W_OUTSIDE_GROUP, ANIM_W_RULER, ANIM_W_FRAME,
                         ANIM_W_BEFORE, ANIM_W_PREVIEW};
  std::vector<geomDef> before;
  for (int w : bottomWidgets)
    before.push_back(geom(w));
  geomDef tree = geom(ANIM_W_TREE), bar = geom(ANIM_W_COMMAND_BAR);
  harnessUserResize(key, 800, 350);
  harnessDrain();
  for (size_t i = 0; i < before.size(); i++) {
    geomDef now = geom(bottomWidgets[i]);
    EXPECT_EQ(now.top, before[i].top + 100) << bottomWidgets[i];
    EXPECT_EQ(now.left, before[i].left) << bottomWidgets[i];
  }
  EXPECT_EQ(geom(ANIM_W_STATUS).width, 799);
  EXPECT_EQ(geom(ANIM_W_RULER).width, before[3].width + 200);
  EXPECT_EQ(geom(ANIM_W_TREE).top, tree.top);
  EXPECT_EQ(geom(ANIM_W_TREE).width, tree.width + 200);
  EXPECT_EQ(geom(ANIM_W_TREE).height, tree.height + 100);
  EXPECT_EQ(geom(ANIM_W_COMMAND_BAR).width, bar.width + 200);
  EXPECT_EQ(geom(ANIM_W_COMMAND_BAR).height, bar.height);
  // The status bar's bottom is the window's.
  EXPECT_EQ(geom(ANIM_W_STATUS).top + geom(ANIM_W_STATUS).height, 350 - 1);
  uikitExpectGolden(key, "window_resized.ppm", 0, 0, 0, 0, "anim");
}

TEST_F(AnimWinTest, TreeFollowsOwnersDeletedAddedAndRenamedWhileOpen)
{
  modObjDef *box = animkitObject("Box");
  modObjDef *ball = animkitObject("Ball");
  animkitCamera("Cam");
  int key = openWindow();
  clickExpander(key, group(0));
  clickExpander(key, group(0)->children[1]);  // Box
  clickLabel(key, group(0)->children[1]->children[2]);  // Box's Scale
  ASSERT_EQ(animTreeView.selected->kind, ANIM_ROW_TRACK);

  // Deleted: its node goes with it, the rows let go at once.
  listRemove(&modDoc.objects, ball);
  selectionClear(&modDoc);
  modObjFree(ball);
  EXPECT_EQ(animTreeView.root, nullptr);
  EXPECT_EQ(animTreeView.selected, nullptr);
  animControlSceneChanged();
  harnessDrain();
  ASSERT_NE(root(), nullptr);
  ASSERT_EQ(group(0)->childCount, 1);
  // What was expanded and selected is kept.
  EXPECT_TRUE(group(0)->expanded);
  EXPECT_TRUE(group(0)->children[0]->expanded);
  EXPECT_EQ(animTreeView.selected, group(0)->children[0]->children[2]);

  // Added: a copy (its node copied) and a new object (its node made now).
  modObjDef *copy = modObjDup(box);
  listAdd(&modDoc.objects, copy);
  modObjDef *fresh = animkitObject("Fresh");
  EXPECT_EQ(fresh->animNode, nullptr);
  // Renamed: the owner's old string is freed.
  memFree(box->def.name);
  box->def.name = memStrdup("Crate");
  animControlSceneChanged();
  harnessDrain();
  ASSERT_EQ(group(0)->childCount, 3);
  EXPECT_NE(fresh->animNode, nullptr);
  EXPECT_EQ(group(0)->children[0]->data, fresh->animNode);
  EXPECT_EQ(group(0)->children[1]->data, copy->animNode);
  EXPECT_STREQ(animTreeRowLabel(group(0)->children[2]), "Crate");
  // The whole scene gone (a new document): the tree shows empty groups.
  modDocReset();
  EXPECT_EQ(animTreeView.root, nullptr);
  harnessExpose(key, 0, 0, 0, 0);
  harnessDrain();
  ASSERT_NE(root(), nullptr);
  EXPECT_EQ(group(0)->childCount, 0);
  EXPECT_EQ(group(2)->childCount, 0);
}

}  // namespace
