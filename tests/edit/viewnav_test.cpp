// The view navigation tools and the measure tool, driven by injected events
// through the views' dispatch with the library's own installation.
#include <string>

#include <gtest/gtest.h>

#include "edittools.h"
#include "viewkit.h"
#include "viewnav.h"
#include "viewpopup.h"

namespace {

std::string navInfoSeen;

class ViewNavTest : public viewTest {
 protected:
  void SetUp() override
  {
    viewTest::SetUp();
    editToolsInstall();
    navInfoSeen.clear();
    viewHooks.infoText = [](int, const char *text) { navInfoSeen = text ? text : ""; };
  }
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
    move(x1, y1);
    release(x1, y1);
  }
};

bool sameMatrix(const mat3dDef &a, const mat3dDef &b)
{
  for (int i = 0; i < 12; i++)
    if (a.m[i] != b.m[i])
      return false;
  return true;
}

TEST_F(ViewNavTest, ZoomSteps)
{
  openViews();
  modDoc.toolId = TOOL_VIEW_ZOOM;
  press(100, 75);
  move(100, 59);  // 16 up: + 16 / 16
  harnessDrain();
  EXPECT_FLOAT_EQ(2.0f, view(0)->zoom);
  move(100, 55);  // 4 more, now above 1.0: + 4 / 4
  release(100, 55);
  EXPECT_FLOAT_EQ(3.0f, view(0)->zoom);
  view(0)->zoom = 0.5f;
  drag(100, 75, 100, 91);  // would give -0.5
  EXPECT_FLOAT_EQ(0.5f, view(0)->zoom);
  // The perspective view moves its eye: 8 up brings the scene 2 nearer.
  float depth = view(3)->matrix.m[11];
  drag(300, 225, 300, 217);
  EXPECT_FLOAT_EQ(depth - 2.0f, view(3)->matrix.m[11]);
}

TEST_F(ViewNavTest, PanZoomsIntoTheRectangleAndCentresIt)
{
  openViews(400, 300);
  modDoc.toolId = TOOL_VIEW_PAN;
  struct {
    int x0, x1;
  } rects[] = {{100, 200}, {200, 100}};  // dragged right, and left of the press
  for (const auto &r : rects) {
    view(0)->zoom = 1.0f;
    viewSetStdOrientation(&views[0], 'z');
    view(0)->matrix.m[11] = 150.0f;
    // The rectangle 100 wide from y 100 is 75 high: its centre (150, 137).
    int y2 = 100 + (r.x1 - r.x0) * 3 / 4;
    float wx = (float)((r.x0 + r.x1) / 2 - 200), wy = (float)(150 - (100 + y2) / 2);
    drag(r.x0, 100, r.x1, 120);
    EXPECT_FLOAT_EQ(4.0f, view(0)->zoom) << r.x0;
    int px, py;
    viewkitPixel(&views[0], wx, wy, 0, &px, &py);
    EXPECT_EQ(200, px) << r.x0;
    EXPECT_EQ(150, py) << r.x0;
  }
  // A release at the press point changes nothing.
  mat3dDef m = view(0)->matrix;
  drag(50, 50, 50, 50);
  EXPECT_FLOAT_EQ(4.0f, view(0)->zoom);
  EXPECT_TRUE(sameMatrix(m, view(0)->matrix));
}

TEST_F(ViewNavTest, RotateTurnsAboutRowZeroThenTheNewRowOne)
{
  openViews();
  modDoc.toolId = TOOL_VIEW_ROTATE;
  viewDef want = *view(0);
  vec3dDef c = {0, 0, 0};
  viewTurn(&want, 0, 3, c);
  viewTurn(&want, 1, 3, c);
  drag(100, 75, 97, 72);
  EXPECT_TRUE(sameMatrix(want.matrix, view(0)->matrix));

  // The turn tools use one motion each: the screen-plane turn the horizontal.
  for (int id : {TOOL_VIEW_TURN, TOOL_VIEW_TURN_UP_DOWN, TOOL_VIEW_TURN_RIGHT_LEFT}) {
    modDoc.toolId = id;
    viewSetStdOrientation(&views[0], 'z');
    want = *view(0);
    int row = id == TOOL_VIEW_TURN ? 2 : id == TOOL_VIEW_TURN_UP_DOWN ? 0 : 1;
    viewTurn(&want, row, row == 0 ? 355 : 5, c);
    drag(100, 75, 95, 80);  // 5 down and 5 left
    EXPECT_TRUE(sameMatrix(want.matrix, view(0)->matrix)) << id;
  }
}

TEST_F(ViewNavTest, MoveFollowsThePointer)
{
  openViews();
  modDoc.toolId = TOOL_VIEW_MOVE;
  view(0)->zoom = 2.0f;
  drag(100, 75, 110, 71);
  EXPECT_FLOAT_EQ(5.0f, view(0)->matrix.m[3]);
  EXPECT_FLOAT_EQ(2.0f, view(0)->matrix.m[7]);
  // Alt and drag runs it from any tool.
  modDoc.toolId = TOOL_OBJ_SELECT;
  harnessKeyDown(win, ZVK_MENU);
  drag(100, 75, 102, 75);
  harnessKeyUp(win, ZVK_MENU);
  EXPECT_FLOAT_EQ(6.0f, view(0)->matrix.m[3]);
}

TEST_F(ViewNavTest, DragWithoutPressAndRightButton)
{
  openViews();
  // The press went to another tool: the zoom tool sees only the drag.
  modDoc.toolId = TOOL_OBJ_SELECT;
  press(100, 75);
  harnessDrain();
  modDoc.toolId = TOOL_VIEW_ZOOM;
  move(100, 40);
  release(100, 40);
  EXPECT_FLOAT_EQ(1.0f, view(0)->zoom);

  // A right press does nothing; its release opens the View popup.
  harnessMouseDown(win, 60, 60, RAW_BUTTON_RIGHT);
  harnessDrain();
  EXPECT_FALSE(viewPopupMenu()->menu.isOpen);
  harnessMouseUp(win, 60, 60, RAW_BUTTON_RIGHT);
  harnessDrain();
  EXPECT_TRUE(viewPopupMenu()->menu.isOpen);
  EXPECT_EQ(viewPopupMenu(), dlg.popup);
  EXPECT_EQ(&views[0], viewPopupTarget);
  harnessKey(win, ZVK_ESCAPE);
  harnessDrain();
  EXPECT_FALSE(viewPopupMenu()->menu.isOpen);
}

TEST_F(ViewNavTest, MeasureShowsTheDistanceAndLeavesNoLine)
{
  openViews();
  harnessClick(win, 150, 100);  // the view takes the focus (its title shows it)
  harnessDrain();
  int ox, oy, px, py;
  viewkitPixel(&views[0], 0, 0, 0, &ox, &oy);
  viewkitPixel(&views[0], 3, 4, 0, &px, &py);
  std::vector<uint32_t> before = uikitGrab(win, 0, 0, 400, 300);
  harnessKeyDown(win, 'L');
  press(ox, oy);
  harnessKeyUp(win, 'L');
  move(ox + 1, oy);
  move(px, py);
  harnessDrain();
  EXPECT_EQ("len=5\ndx=-3\ndy=-4\ndz=0", navInfoSeen);
  EXPECT_NE(before, uikitGrab(win, 0, 0, 400, 300));  // the rubber line
  release(px, py);
  EXPECT_EQ(before, uikitGrab(win, 0, 0, 400, 300));
  EXPECT_EQ(0, view(0)->measuring);
  // A press released where it was leaves nothing either.
  harnessKeyDown(win, 'L');
  press(ox, oy);
  harnessKeyUp(win, 'L');
  release(ox, oy);
  EXPECT_EQ(before, uikitGrab(win, 0, 0, 400, 300));
}

}  // namespace
