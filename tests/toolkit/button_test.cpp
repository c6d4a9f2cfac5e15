// Buttons, radio buttons, radio groups and tool bars: a golden image of every
// kind, clicks, the radio group's item zones, tool bar layout, hover and
// tool tips.
#include <string.h>

#include "button.h"
#include "raster.h"
#include "uikit.h"

namespace {

int fired;
graphObjDef *firedBy;
int countFire(graphObjDef *w) { return ++fired, firedBy = w, 1; }

class buttons : public uiTest {
 protected:
  rasterDef *icon = NULL;
  void SetUp() override
  {
    uiTest::SetUp();
    fired = 0;
    firedBy = NULL;
    // A red 12 x 10 picture with a transparent notch in its top-left corner.
    icon = rasterNew(12, 10, 0xCC0000);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 4 - y; x++)
        icon->pixels[y * 12 + x] = RASTER_TRANSPARENT;
  }
  void TearDown() override
  {
    rasterFree(icon);
    uiTest::TearDown();
  }
};

graphObjDef threeButtonBar(int left, int top, int width, rasterDef *icon)
{
  graphObjDef bar = uikitWidget(GO_TOOL_BAR, left, top, width, 30);
  bar.toolBar.hGap = 3;
  bar.toolBar.vGap = 3;
  bar.toolBar.count = 4;
  bar.toolBar.buttons[0] = {40, 22, "Move", NULL, "Move objects", NULL, countFire};
  bar.toolBar.buttons[1] = {4, 22, NULL, NULL, NULL, NULL, NULL};  // separator
  bar.toolBar.buttons[2] = {22, 22, NULL, icon, "Paint the selected faces red", NULL, countFire};
  bar.toolBar.buttons[3] = {40, 22, "Size", NULL, "", NULL, countFire};
  return bar;
}

TEST_F(buttons, goldenEveryKind)
{
  graphObjDef ok = uikitWidget(GO_BUTTON, 5, 5, 50, 22), down = ok, off = ok, both = ok, pic = ok, stacked = ok;
  ok.button.label = "Ok";
  down.left = 60;
  down.button.label = "Down";
  down.button.pressed = 1;
  off.left = 115;
  off.button.label = "Off";
  off.button.disabled = 1;
  both.left = 170;
  both.width = 60;
  both.button.label = "Red";
  both.button.icon = icon;
  pic.left = 235;
  pic.width = 24;
  pic.button.icon = icon;
  stacked.top = 32;
  stacked.height = 36;
  stacked.width = 30;
  stacked.button.label = "Tall";
  stacked.button.icon = icon;
  graphObjDef toggle = uikitWidget(GO_TOGGLE, 40, 32, 50, 22);
  toggle.button.label = "On";
  toggle.button.pressed = 1;
  graphObjDef r1 = uikitWidget(GO_RADIO, 95, 32, 60, 20), r2 = r1, r3 = r1;
  r1.radio.label = "One";
  r2.left = 160;
  r2.radio.label = "Two";
  r2.radio.checked = 1;
  r3.left = 222;
  r3.width = 45;
  r3.radio.label = "Off";
  r3.radio.checked = 1;
  r3.radio.disabled = 1;
  graphObjDef titled = uikitWidget(GO_RADIO_GROUP, 5, 85, 90, 75), plain = uikitWidget(GO_RADIO_GROUP, 100, 75, 70, 44);
  titled.radioGroup.title = "Axis";
  titled.radioGroup.count = 3;
  titled.radioGroup.selected = 1;
  titled.radioGroup.labels[0] = "X";
  titled.radioGroup.labels[1] = "Y";
  titled.radioGroup.labels[2] = "Z";
  plain.radioGroup.count = 2;
  plain.radioGroup.labels[0] = "Flat";
  plain.radioGroup.labels[1] = "Smooth";
  graphObjDef bar = threeButtonBar(175, 75, 90, icon);  // the last button wraps
  bar.height = 56;
  graphObjDef flat = threeButtonBar(100, 130, 165, icon);
  flat.toolBar.style = 2;
  flat.toolBar.current = 3;
  for (graphObjDef *w : {&ok, &down, &off, &both, &pic, &stacked, &toggle, &r1, &r2, &r3, &titled, &plain, &bar, &flat})
    dialogAddObj(&dlg, w);
  int key = uikitOpen(&dlg, "buttons", 270, 170);
  uikitExpectGolden(key, "buttons.ppm");
}

TEST_F(buttons, pushToggleAndRadioClicks)
{
  graphObjDef push = uikitWidget(GO_BUTTON, 5, 5, 50, 22), toggle = uikitWidget(GO_TOGGLE, 5, 35, 50, 22);
  graphObjDef radio = uikitWidget(GO_RADIO, 5, 65, 80, 20);
  push.button.callback = toggle.button.callback = radio.radio.callback = countFire;
  for (graphObjDef *w : {&push, &toggle, &radio})
    dialogAddObj(&dlg, w);
  int key = uikitOpen(&dlg, "clicks", 100, 100);
  uikitClickObj(&toggle);
  harnessDrain();
  EXPECT_EQ(toggle.button.pressed, 1);
  EXPECT_EQ(fired, 1);  // on the press
  // A radio button toggles on the release, wherever it happens.
  uikitDrag(key, 20, 75, 95, 95);
  harnessDrain();
  EXPECT_EQ(radio.radio.checked, 1);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(firedBy, &radio);
  uikitClickObj(&push);
  harnessDrain();
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(push.button.pressed, 0);
}

TEST_F(buttons, radioGroupItemZonesAndDegenerateGroups)
{
  graphObjDef group = uikitWidget(GO_RADIO_GROUP, 10, 10, 80, 60);
  group.radioGroup.count = 3;
  group.radioGroup.callback = countFire;
  // Without a title three items in 60 pixels have 20-pixel rows, and the
  // zone of each is the 20 x 20 square at the left.
  EXPECT_EQ(radioGroupEvent(ZVEV_LEFT_UP, 10 + 25, 10 + 30, 0, &group), 1);
  EXPECT_EQ(group.radioGroup.selected, 0);
  EXPECT_EQ(radioGroupEvent(ZVEV_LEFT_DOWN, 10 + 10, 10 + 30, 0, &group), 1);
  EXPECT_EQ(group.radioGroup.selected, 0);
  EXPECT_EQ(fired, 0);
  dialogAddObj(&dlg, &group);
  int key = uikitOpen(&dlg, "group", 100, 80);
  harnessClick(key, 10 + 10, 10 + 30);
  harnessDrain();
  EXPECT_EQ(group.radioGroup.selected, 1);
  EXPECT_EQ(fired, 1);
  harnessClick(key, 10 + 10, 10 + 30);  // the selected one: nothing
  harnessClick(key, 10 + 10, 10 + 20);  // on the line between two rows
  harnessDrain();
  EXPECT_EQ(fired, 1);
  // With a title the rows start 15 pixels lower, 5 pixels in.
  group.radioGroup.title = "T";
  EXPECT_EQ(radioGroupEvent(ZVEV_LEFT_UP, 10 + 7, 10 + 15 + 2 * 15 + 5, 0, &group), 1);
  EXPECT_EQ(group.radioGroup.selected, 2);
  // No items, or no room: painted without dividing by zero, and inert.
  for (int count : {0, -3}) {
    group.radioGroup.count = count;
    graphObjDraw(&group);
    EXPECT_EQ(radioGroupEvent(ZVEV_LEFT_UP, 12, 30, 0, &group), 1);
  }
  group.radioGroup.count = 64;
  group.height = 10;  // rows of 0 pixels
  graphObjDraw(&group);
  EXPECT_EQ(radioGroupEvent(ZVEV_LEFT_UP, 12, 30, 0, &group), 1);
  EXPECT_EQ(fired, 2);
}

TEST_F(buttons, toolBarWrapsPressesAndHovers)
{
  graphObjDef bar = threeButtonBar(10, 10, 90, icon);
  bar.height = 60;
  bar.toolBar.current = -1;
  bar.toolBar.style = 1;
  static toolButtonDef *hovered;
  hovered = NULL;
  bar.toolBar.hoverFn = [](toolButtonDef *b) { return hovered = b, 1; };
  int x, y, w, h;
  ASSERT_TRUE(toolBarButtonRect(&bar, 2, &x, &y, &w, &h));
  EXPECT_EQ(x, 10 + 3 + 40 + 3 + 4 + 3);
  EXPECT_EQ(y, 13);
  ASSERT_TRUE(toolBarButtonRect(&bar, 3, &x, &y, &w, &h));  // wrapped
  EXPECT_EQ(x, 13);
  EXPECT_EQ(y, 13 + 22 + 3);
  EXPECT_FALSE(toolBarButtonRect(&bar, 4, &x, &y, &w, &h));
  dialogAddObj(&dlg, &bar);
  int key = uikitOpen(&dlg, "bar", 120, 80);
  harnessClick(key, 55, 20);  // the separator
  harnessDrain();
  EXPECT_EQ(bar.toolBar.current, -1);
  harnessClick(key, 30, 45);
  harnessDrain();
  EXPECT_EQ(bar.toolBar.current, 3);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(firedBy, &bar);
  harnessClick(key, 30, 45);  // the current one: nothing
  harnessDrain();
  EXPECT_EQ(fired, 1);
  // Hover in a flat bar: the button under the pointer is raised and named.
  harnessMouseMove(key, 70, 20);
  harnessDrain();
  EXPECT_EQ(hovered, &bar.toolBar.buttons[2]);
  EXPECT_EQ(uikitPixel(key, 70, 13), 0xFFFFFFu);  // top edge of the raised box
  harnessMouseMove(key, 110, 75);  // off the bar: 129 wipes the highlight
  harnessDrain();
  EXPECT_EQ(uikitPixel(key, 70, 13), 0xCCCCCCu);
}

TEST_F(buttons, toolTipNearTheRightEdgeFlipsAndRestoresThePixels)
{
  graphObjDef bar = threeButtonBar(180, 30, 120, icon);
  dialogAddObj(&dlg, &bar);
  int key = uikitOpen(&dlg, "tips", 300, 60);
  std::vector<uint32_t> before = uikitGrab(key, 0, 0, 300, 60);
  int x, y, w, h;
  ASSERT_TRUE(toolBarButtonRect(&bar, 3, &x, &y, &w, &h));
  harnessMouseDown(key, x + 20, y + 11, RAW_BUTTON_RIGHT);
  harnessDrain();
  EXPECT_EQ(bar.toolBar.tipImage, 0);  // an empty tip shows nothing
  harnessMouseUp(key, x + 20, y + 11, RAW_BUTTON_RIGHT);
  // Near the right and bottom edges: left of the pointer, lifted to fit.
  ASSERT_TRUE(toolBarButtonRect(&bar, 2, &x, &y, &w, &h));
  int px = x + 11, py = y + 20;
  harnessMouseDown(key, px, py, RAW_BUTTON_RIGHT);
  harnessDrain();
  ASSERT_NE(bar.toolBar.tipImage, 0);
  int tipW = 28 * 7 + 10, tipH = 15;  // "Paint the selected faces red"
  EXPECT_EQ(bar.toolBar.tipX, px - tipW);
  EXPECT_EQ(bar.toolBar.tipY, 60 - tipH - 1);
  EXPECT_EQ(uikitPixel(key, px - 2, py - 2), 0xFFFFCCu);  // tip yellow
  uikitExpectGolden(key, "tooltip.ppm");
  harnessMouseUp(key, px, py, RAW_BUTTON_RIGHT);
  harnessDrain();
  EXPECT_EQ(bar.toolBar.tipImage, 0);
  EXPECT_EQ(uikitGrab(key, 0, 0, 300, 60), before);
  EXPECT_EQ(dialogRightPressedObj(), nullptr);
}

}  // namespace
