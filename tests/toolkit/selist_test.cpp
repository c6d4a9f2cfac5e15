// Scroll bars, select lists and combos: painting, paging and thumb drags,
// selection limits, keys, sorting, and the combo's open list with its
// gestures and the pixels it gives back.
#include <string.h>

#include <vector>

#include "controlkit.h"

namespace {

class scrollBars : public controlTest {};

TEST_F(scrollBars, goldenBothOrientations)
{
  graphObjDef top = uikitWidget(GO_VSCROLL, 5, 5, 15, 90), mid = top, end = top, off = top;
  mid.left = 25;
  mid.scrollBar.value = 500;
  end.left = 45;
  end.scrollBar.value = 1400;  // painting clamps it
  off.left = 65;
  off.scrollBar.disabled = 1;
  graphObjDef across = uikitWidget(GO_HSCROLL, 85, 5, 100, 15), offAcross = across;
  across.scrollBar.value = 250;
  offAcross.top = 25;
  offAcross.scrollBar.disabled = 1;
  for (graphObjDef *w : {&top, &mid, &end, &off, &across, &offAcross})
    dialogAddObj(&dlg, w);
  int key = uikitOpen(&dlg, "scroll bars", 190, 100);
  controlsGolden(key, "scrollbars.ppm", 0, 0, 190, 100);
  EXPECT_EQ(end.scrollBar.value, 1000);
}

TEST_F(scrollBars, pagesAndThumbDragsInBothOrientations)
{
  graphObjDef bar = uikitWidget(GO_VSCROLL, 10, 10, 15, 117);
  bar.scrollBar.value = 500;
  bar.scrollBar.callback = countCall;
  graphObjDef across = uikitWidget(GO_HSCROLL, 40, 10, 117, 15);
  across.scrollBar.callback = countCall;
  dialogAddObj(&dlg, &bar);
  dialogAddObj(&dlg, &across);
  int key = uikitOpen(&dlg, "paging", 170, 140);
  // (117 - 17) * 500 / 1000 + 1: the thumb's raised top edge 51 pixels down.
  EXPECT_EQ(scrollBarThumb(&bar), 10 + 51);
  EXPECT_EQ(uikitPixel(key, 14, 10 + 51), 0xFFFFFFu);
  EXPECT_EQ(uikitPixel(key, 14, 10 + 50), 0x999999u);
  struct {
    int x, y, value, calls;
  } steps[] = {
      {17, 100, 600, 1},  // below the thumb: a page down
      {17, 20, 500, 2},   // above it: a page up
      {17, 68, 500, 3},   // on the thumb: called back, unchanged
  };
  for (auto &s : steps) {
    harnessClick(key, s.x, s.y);
    harnessDrain();
    EXPECT_EQ(bar.scrollBar.value, s.value) << s.y;
    EXPECT_EQ(controlCalls.count, s.calls) << s.y;
  }
  // The thumb follows the pointer: (y - top - 8) * 1000 / (height - 17).
  uikitDrag(key, 17, 68, 17, 10 + 8 + 25);
  harnessDrain();
  EXPECT_EQ(bar.scrollBar.value, 250);
  uikitDrag(key, 17, 25, 17, 130);
  harnessDrain();
  EXPECT_EQ(bar.scrollBar.value, 350) << "a drag that starts off the thumb only pages on release";
  uikitDrag(key, 40 + 4, 17, 40 + 300, 17);  // horizontal, past the end
  harnessDrain();
  EXPECT_EQ(across.scrollBar.value, 1000);
  EXPECT_EQ(controlCalls.last, &across);
}

TEST_F(scrollBars, disabledAndShortBarsStaySound)
{
  graphObjDef off = uikitWidget(GO_VSCROLL, 10, 10, 15, 60);
  off.scrollBar.disabled = 1;
  off.scrollBar.value = 300;
  off.scrollBar.callback = countCall;
  // 17 pixels long: no room for the thumb to travel.
  graphObjDef stub = uikitWidget(GO_VSCROLL, 40, 10, 15, 17), flat = uikitWidget(GO_HSCROLL, 60, 10, 17, 15);
  stub.scrollBar.value = flat.scrollBar.value = 400;
  for (graphObjDef *w : {&off, &stub, &flat})
    dialogAddObj(&dlg, w);
  int key = uikitOpen(&dlg, "short", 100, 40);
  for (int kind : {ZVEV_LEFT_DOWN, ZVEV_DRAG, ZVEV_LEFT_UP})
    EXPECT_EQ(scrollBarEvent(kind, 17, 65, 0, &off), 1);
  EXPECT_EQ(off.scrollBar.value, 300);
  EXPECT_EQ(controlCalls.count, 0);
  uikitDrag(key, 47, 19, 47, 24);  // ends on the thumb: no page either
  uikitDrag(key, 69, 17, 75, 17);
  harnessDrain();
  EXPECT_EQ(stub.scrollBar.value, 400);
  EXPECT_EQ(flat.scrollBar.value, 400);
}

}  // namespace
