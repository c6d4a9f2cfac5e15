// The shape boolean dialog, driven by injected clicks: Ok untouched returns
// the union and "Remove"; a picked result and Cancel return nothing while
// the flag follows the radio group; the preview keeps the aspect, survives a
// zero extent and a resize; nothing opens without curves; and golden images
// of the preview for each result of two overlapping circles.
#include <math.h>
#include <string.h>

#include "booldlg.h"
#include "button.h"
#include "shapebool.h"
#include "tables.h"
#include "testkit.h"
#include "uikit.h"

namespace {

// A main dialog stays open under the boolean dialog: closing the last dialog
// would end the program.
class BoolDialogTest : public uiTest {
 protected:
  void SetUp() override
  {
    uiTest::SetUp();
    trigInit();
    uikitOpen(&dlg, "main", 320, 240);
  }
  void TearDown() override
  {
    shapeBoolDialogReset();
    uiTest::TearDown();
  }
};

shape2dDef *shapeOf(curve2dDef *c, float dx, float dy)
{
  curve2dTranslate(c, dx, dy);
  shape2dDef *s = shape2dNew();
  shape2dAddCurve(s, c);
  return shape2dUpdateBounds(s);
}

int dialogKey() { return uikitKeyOf(&shapeBoolWidgets.ok); }

void clickOperation(int i)
{
  int x, y, w, h;
  ASSERT_TRUE(toolBarButtonRect(&shapeBoolWidgets.operations, i, &x, &y, &w, &h));
  harnessClick(dialogKey(), x + w / 2, y + h / 2);
}

// The radio group's item i: the square zone left of its label.
void clickOrg(int i)
{
  const graphObjDef &g = shapeBoolWidgets.orgShapes;
  int row = (g.height - 15) / g.radioGroup.count;
  harnessClick(dialogKey(), g.left + 5 + row / 2, g.top + 15 + i * row + row / 2);
}

// Box of the preview's pixels that are not black, in preview coordinates.
struct boxDef {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};
boxDef drawnBox()
{
  const graphObjDef &p = shapeBoolWidgets.preview;
  std::vector<uint32_t> px = uikitGrab(dialogKey(), p.left, p.top, p.width, p.height);
  boxDef b;
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++)
      if (px[(size_t)y * p.width + x] != 0) {
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
      }
  return b;
}

double areaOf(const shape2dDef *s)
{
  double a = 0;
  for (int i = 0; s && i < s->count; i++)
    a += curve2dSignedArea(s->curves[i]);
  return a;
}

TEST_F(BoolDialogTest, OkUntouchedGivesTheUnionAndRemoves)
{
  shape2dDef *a = shapeOf(curve2dNewCircle(1), 0, 0), *b = shapeOf(curve2dNewCircle(1), 1, 0);
  shapeSetDef *all = shape2dBooleanAll(a, b);
  int keep = 7;
  uikitIdleSteps({[] {
    EXPECT_EQ(shapeBoolWidgets.operations.toolBar.current, 0);
    EXPECT_EQ(shapeBoolWidgets.orgShapes.radioGroup.selected, BOOL_ORG_REMOVE);
    uikitClickObj(&shapeBoolWidgets.ok);
  }});
  shape2dDef *r = shapeBooleanDialog(a, b, &keep);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(keep, 0);
  ASSERT_EQ(r->count, all->shapes[0]->count);
  EXPECT_EQ(memcmp(r->curves[0]->points, all->shapes[0]->curves[0]->points, 12 * (size_t)r->curves[0]->count), 0);
  EXPECT_NE(r, all->shapes[0]);
  // The dialog is gone; A and B are the caller's as they were.
  EXPECT_EQ(listCount(dialogOpenList()), 1);
  EXPECT_EQ(a->curves[0]->count, 12);
  shape2dFree(r);
  shapeSetFree(all);
  shape2dFree(a);
  shape2dFree(b);
}

TEST_F(BoolDialogTest, CancelGivesNothingAndTheFlagFollowsTheRadioGroup)
{
  shape2dDef *a = shapeOf(curve2dNewRect(2, 2), 0, 0), *b = shapeOf(curve2dNewRect(2, 2), 1, 1);
  struct {
    int org, keep;
  } rows[] = {{BOOL_ORG_KEEP, 1}, {BOOL_ORG_REMOVE, 0}};
  for (const auto &row : rows) {
    int keep = -1;
    uikitIdleSteps({[] { clickOperation(3); },
                    [&] {
                      // "B - A" is on show: a square of 3 units with a notch.
                      EXPECT_EQ(shapeBoolWidgets.operations.toolBar.current, 3);
                      boolPreviewDef *p = (boolPreviewDef *)shapeBoolWidgets.preview.app.userData;
                      ASSERT_NE(p, nullptr);
                      EXPECT_NEAR(areaOf(p->shown), 3.0, 1e-4);
                      clickOrg(BOOL_ORG_KEEP);
                      if (row.org == BOOL_ORG_REMOVE)
                        clickOrg(BOOL_ORG_REMOVE);
                    },
                    [] { uikitClickObj(&shapeBoolWidgets.cancel); }});
    EXPECT_EQ(shapeBooleanDialog(a, b, &keep), nullptr);
    EXPECT_EQ(uikitIdleStepsLeft(), 0);
    EXPECT_EQ(keep, row.keep);
  }
  // "B - A" and Ok: that result.
  int keep = -1;
  uikitIdleSteps({[] { clickOperation(3); }, [] { uikitClickObj(&shapeBoolWidgets.ok); }});
  shape2dDef *r = shapeBooleanDialog(a, b, &keep);
  ASSERT_NE(r, nullptr);
  EXPECT_NEAR(areaOf(r), 3.0, 1e-4);
  EXPECT_EQ(r->minX, 0.0f);
  EXPECT_EQ(r->maxX, 2.0f);
  shape2dFree(r);
  shape2dFree(a);
  shape2dFree(b);
}

// A 20 x 2 union keeps its aspect: 400 pixels wide, 40 high, on the bottom.
TEST_F(BoolDialogTest, PreviewKeepsTheAspectAndFollowsAResize)
{
  shape2dDef *a = shapeOf(curve2dNewRect(20, 2), 10, 1), *b = shapeOf(curve2dNewRect(2, 2), 6, 1);
  int keep;
  uikitIdleSteps({[] {
                    boxDef box = drawnBox();
                    EXPECT_EQ(box.minX, 0);
                    EXPECT_EQ(box.maxX, 399);  // x = 400 is the preview's right edge, clipped
                    EXPECT_EQ(box.minY, 360);
                    EXPECT_EQ(box.maxY, 399);
                    harnessUserResize(dialogKey(), 330, 300);
                  },
                  [] {
                    // The preview fills the room left: 330 - 130 - 10 wide, 300 - 40 high;
                    // the scale follows its width.
                    const graphObjDef &p = shapeBoolWidgets.preview;
                    EXPECT_EQ(p.left, 130);
                    EXPECT_EQ(p.top, 5);
                    EXPECT_EQ(p.width, 190);
                    EXPECT_EQ(p.height, 260);
                    EXPECT_EQ(shapeBoolWidgets.ok.top, 275);
                    EXPECT_EQ(shapeBoolWidgets.cancel.left, 80);
                    EXPECT_EQ(shapeBoolWidgets.operations.top, 5 + 15);
                    EXPECT_EQ(shapeBoolWidgets.orgShapes.top, 20 + 130 + 10);
                    boolPreviewDef *pv = (boolPreviewDef *)p.app.userData;
                    EXPECT_FLOAT_EQ(pv->scale, 190.0f / 20.0f);
                    boxDef box = drawnBox();
                    EXPECT_EQ(box.maxY - box.minY, 18);  // 19 pixels high, the bottom row clipped
                    uikitClickObj(&shapeBoolWidgets.cancel);
                  }});
  EXPECT_EQ(shapeBooleanDialog(a, b, &keep), nullptr);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  shape2dFree(a);
  shape2dFree(b);
}

TEST_F(BoolDialogTest, ZeroExtentsAndMissingCurves)
{
  boolPreviewDef flat = {0, 5, 10, 5, 0, NULL}, dot = {3, 3, 3, 3, 0, NULL};
  EXPECT_FLOAT_EQ(boolPreviewScale(&flat, 400, 400), 40.0f);
  EXPECT_FLOAT_EQ(boolPreviewScale(&dot, 400, 400), 1.0f);

  // Two open flat curves: the preview has no height to divide by.
  curve2dDef *la = curve2dNew(2), *lb = curve2dNew(2);
  for (curve2dDef *c : {la, lb}) {
    c->points[0] = {0, 0, 1, 0, 0, 0};
    c->points[1] = {10, 0, 1, 0, 0, 0};
    curve2dUpdateBounds(c);
  }
  shape2dDef *a = shapeOf(la, 0, 0), *b = shapeOf(lb, 5, 0);
  int keep = -1;
  uikitIdleSteps({[] {
    boolPreviewDef *p = (boolPreviewDef *)shapeBoolWidgets.preview.app.userData;
    EXPECT_FLOAT_EQ(p->scale, 400.0f / 15.0f);
    uikitClickObj(&shapeBoolWidgets.cancel);
  }});
  EXPECT_EQ(shapeBooleanDialog(a, b, &keep), nullptr);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);

  // Without curves there is no result set: nothing opens, the flag stays.
  shape2dDef *empty = shape2dNew();
  keep = -1;
  EXPECT_EQ(shapeBooleanDialog(a, empty, &keep), nullptr);
  EXPECT_EQ(shapeBooleanDialog(NULL, b, &keep), nullptr);
  EXPECT_EQ(keep, -1);
  EXPECT_EQ(listCount(dialogOpenList()), 1);
  shape2dFree(empty);
  shape2dFree(a);
  shape2dFree(b);
}

TEST_F(BoolDialogTest, PreviewGoldensOfTwoOverlappingCircles)
{
  shape2dDef *a = shapeOf(curve2dNewCircle(1), 0, 0), *b = shapeOf(curve2dNewCircle(1), 1, 0.5f);
  static const char *const names[BOOL_RESULT_COUNT] = {"union.ppm", "inter.ppm", "a-minus-b.ppm", "b-minus-a.ppm",
                                                       "pieces.ppm"};
  std::vector<std::function<void()>> steps;
  for (int i = 0; i < BOOL_RESULT_COUNT; i++) {
    steps.push_back([i] { clickOperation(i); });
    steps.push_back([i] {
      const graphObjDef &p = shapeBoolWidgets.preview;
      EXPECT_TRUE(uikitExpectGolden(dialogKey(), names[i], p.left, p.top, p.width, p.height, "booldlg")) << i;
    });
  }
  steps.push_back([] { uikitClickObj(&shapeBoolWidgets.cancel); });
  uikitIdleSteps(steps);
  int keep;
  EXPECT_EQ(shapeBooleanDialog(a, b, &keep), nullptr);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  shape2dFree(a);
  shape2dFree(b);
}

}  // namespace
