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

// ---- select lists ----

const char *sixItems[] = {"Cube", "Sphere", "Cone", "Torus", "Grid", "Pyramid", NULL};
const char *twentyItems[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10",
                             "r11", "r12", "r13", "r14", "r15", "r16", "r17", "r18", "r19", NULL};

class selectLists : public controlTest {
 protected:
  std::vector<graphObjDef *> lists;
  void TearDown() override
  {
    for (graphObjDef *w : lists)
      selectListFreeSelection(w);
    controlTest::TearDown();
  }
  // A list whose selection the fixture frees after the test.
  graphObjDef *track(graphObjDef *w) { return lists.push_back(w), w; }
};

graphObjDef selectList(int left, int top, int width, int height, const char **items)
{
  graphObjDef w = uikitWidget(GO_SELECT_LIST, left, top, width, height);
  w.selectList.items = items;
  w.selectList.callback = countCall;
  return w;
}

std::vector<int> selectionOf(const graphObjDef &w)
{
  return std::vector<int>(w.selectList.selection, w.selectList.selection + w.selectList.selCount);
}

TEST_F(selectLists, goldenAndTheDeclaredInitialIndex)
{
  // Declared with its initial index alone: single selection of row 3.
  graphObjDef single = selectList(5, 5, 110, 96, sixItems);
  single.selectList.selection = SELECT_LIST_INDEX(3);
  graphObjDef multi = selectList(120, 5, 110, 96, sixItems);
  multi.selectList.maxSelected = 3;
  graphObjDef scrolled = selectList(235, 5, 80, 96, twentyItems);
  scrolled.selectList.scroll = 500;
  scrolled.selectList.selection = SELECT_LIST_INDEX(9);
  graphObjDef empty = selectList(320, 5, 60, 50, NULL);
  for (graphObjDef *w : {&single, &multi, &scrolled, &empty})
    dialogAddObj(&dlg, track(w));
  EXPECT_EQ(selectListAdd(&multi, 4), 1);
  EXPECT_EQ(selectListAdd(&multi, 1), 1);
  int key = uikitOpen(&dlg, "lists", 385, 106);
  controlsGolden(key, "lists.ppm", 0, 0, 385, 106);
  EXPECT_EQ(single.selectList.maxSelected, 1);
  EXPECT_EQ(single.selectList.minSelected, 1);
  EXPECT_EQ(selectionOf(single), std::vector<int>{3});
  // Row 3's grey band, right of its text.
  EXPECT_EQ(uikitPixel(key, 5 + 80, 5 + 3 * lineHeight + 4 + 3), 0x999999u);
  EXPECT_EQ(uikitPixel(key, 5 + 80, 5 + 2 * lineHeight + 4 + 3), 0xCCCCCCu);
}

TEST_F(selectLists, multipleSelectionStaysWithinItsLimits)
{
  graphObjDef w = selectList(10, 10, 120, 120, sixItems);
  w.selectList.maxSelected = 2;
  w.selectList.minSelected = 1;
  dialogAddObj(&dlg, track(&w));
  int key = uikitOpen(&dlg, "limits", 150, 150);
  ASSERT_EQ(selectListAdd(&w, 0), 1);
  // The adder refuses rows outside the items, rows already selected and a
  // full selection.
  EXPECT_EQ(selectListAdd(&w, 6), 0);
  EXPECT_EQ(selectListAdd(&w, -1), 0);
  EXPECT_EQ(selectListAdd(&w, 0), 0);
  struct {
    int row;
    std::vector<int> want;
    int calls;
  } clicks[] = {
      {0, {0}, 0},     // the last one cannot go: minSelected 1
      {2, {0, 2}, 1},  // appended in the order of selection
      {3, {0, 2}, 1},  // maxSelected 2 reached
      {0, {2}, 2},
      {2, {2}, 2},
      {7, {2}, 2},     // below the last item
  };
  for (auto &c : clicks) {
    harnessClick(key, 30, 10 + 3 + c.row * lineHeight + lineHeight / 2);
    harnessDrain();
    EXPECT_EQ(selectionOf(w), c.want) << "row " << c.row;
    EXPECT_EQ(controlCalls.count, c.calls) << "row " << c.row;
  }
  EXPECT_EQ(selectListAdd(&w, 5), 1);
  EXPECT_EQ(selectListAdd(&w, 4), 0);
}

TEST_F(selectLists, singleSelectionClicksAndShrunkItems)
{
  graphObjDef w = selectList(10, 10, 120, 120, sixItems);
  w.selectList.selection = SELECT_LIST_INDEX(1);
  dialogAddObj(&dlg, track(&w));
  int key = uikitOpen(&dlg, "single", 150, 150);
  harnessClick(key, 30, 10 + 3 + 4 * lineHeight + 2);
  harnessDrain();
  EXPECT_EQ(selectionOf(w), std::vector<int>{4});
  harnessClick(key, 30, 10 + 3 + 4 * lineHeight + 2);  // the selected row: unchanged, called back
  harnessDrain();
  EXPECT_EQ(selectionOf(w), std::vector<int>{4});
  EXPECT_EQ(controlCalls.count, 2);
  // Items that shrank below the selected index show the last item selected.
  static const char *fewer[] = {"Cube", "Sphere", NULL};
  w.selectList.items = fewer;
  graphObjDraw(&w);
  EXPECT_EQ(selectionOf(w), std::vector<int>{1});
  // Lists without items or with an empty first item answer 1 to everything.
  static const char *blank[] = {"", "x", NULL};
  w.selectList.items = blank;
  EXPECT_EQ(selectListEvent(ZVEV_LEFT_UP, 30, 40, 0, &w), 1);
  EXPECT_EQ(selectListEvent(ZVEV_KEY, 30, 40, ZVKEY_RETURN, &w), 1);
  EXPECT_EQ(controlCalls.count, 2);
}

TEST_F(selectLists, keysScrollAndMoveTheSelection)
{
  // 96 pixels high: v = 5 rows beyond the first, 15 rows of scroll over 20 items.
  graphObjDef w = selectList(10, 10, 120, 96, twentyItems);
  w.selectList.selection = SELECT_LIST_INDEX(3);
  dialogAddObj(&dlg, track(&w));
  int key = uikitOpen(&dlg, "keys", 150, 120);
  uikitClickObj(&w);  // focus; the click selects the row under it
  harnessDrain();
  w.selectList.selection[0] = 3;
  controlCalls.count = 0;
  struct {
    int vkey, wantRow, wantScroll, calls;
  } steps[] = {
      {ZVK_DOWN, 4, 0, 1},    {ZVK_DOWN, 5, 333, 2},  // row 5 is past first + v: scrolled to it
      {ZVK_NEXT, 5, 433, 2},  {ZVK_PRIOR, 5, 333, 2}, {ZVK_END, 5, 1000, 2},
      {ZVK_UP, 4, 266, 3},    // above the first row (15): scrolled back to it
      {ZVK_HOME, 4, 0, 3},    {ZVK_RETURN, 4, 0, 4},
  };
  for (auto &s : steps) {
    harnessKey(key, s.vkey);
    harnessDrain();
    EXPECT_EQ(w.selectList.selection[0], s.wantRow) << s.vkey;
    EXPECT_EQ(w.selectList.scroll, s.wantScroll) << s.vkey;
    EXPECT_EQ(controlCalls.count, s.calls) << s.vkey;
  }
  w.selectList.selection[0] = 0;
  harnessKey(key, ZVK_UP);  // at the first row: nothing
  harnessDrain();
  w.selectList.selection[0] = 19;
  harnessKey(key, ZVK_DOWN);  // at the last: nothing
  harnessDrain();
  EXPECT_EQ(controlCalls.count, 4);
  // Up and down belong to single selection; a multiple list ignores them.
  w.selectList.maxSelected = 4;
  harnessKey(key, ZVK_DOWN);
  harnessDrain();
  EXPECT_EQ(w.selectList.selection[0], 19);
  // Without exactly one selected row they select row 0 alone.
  w.selectList.maxSelected = 1;
  w.selectList.selection[0] = 42;
  harnessKey(key, ZVK_DOWN);
  harnessDrain();
  EXPECT_EQ(selectionOf(w), std::vector<int>{0});
}

TEST_F(selectLists, theScrollBarScrollsTheList)
{
  graphObjDef w = selectList(10, 10, 120, 96, twentyItems);
  w.selectList.maxSelected = 1;
  w.selectList.minSelected = 0;
  dialogAddObj(&dlg, track(&w));
  int key = uikitOpen(&dlg, "bar", 150, 120);
  int barX = 10 + 120 - 18 + 7;
  harnessClick(key, barX, 10 + 80);  // below the thumb: a page
  harnessDrain();
  EXPECT_EQ(w.selectList.scroll, 100);
  EXPECT_EQ(w.selectList.scrollDrag, 0);
  int thumb = 10 + 3 + (90 - 17) * 100 / 1000 + 1;
  uikitDrag(key, barX, thumb + 5, barX, 10 + 3 + 8 + 42);  // 42 * 1000 / 73
  harnessDrain();
  EXPECT_EQ(w.selectList.scroll, 575);
  EXPECT_EQ(w.selectList.selCount, 0) << "scrolling selects nothing";
  EXPECT_EQ(controlCalls.count, 0);
  // The list shows from row 575 * 15 / 1000 = 8 on: a release on its top row picks it.
  harnessClick(key, 30, 10 + 3 + 2);
  harnessDrain();
  EXPECT_EQ(selectionOf(w), std::vector<int>{8});
}

TEST_F(selectLists, sortFoldsCaseAndPutsPrefixesFirst)
{
  const char *items[] = {"beta", "Alpha", "alp", "Zed", "zebra", "\xe9t\xe9", "_x", NULL};
  graphObjDef w = selectList(0, 0, 100, 100, items);
  w.selectList.maxSelected = 1;
  ASSERT_EQ(selectListAdd(&w, 3), 1);
  track(&w);
  w.selectList.scroll = 700;
  selectListSort(&w);
  std::vector<std::string> got(items, items + 7);
  std::vector<std::string> want = {"\xe9t\xe9", "alp", "Alpha", "beta", "zebra", "Zed", "_x"};
  EXPECT_EQ(got, want);
  EXPECT_EQ(selectionOf(w), std::vector<int>{0});
  EXPECT_EQ(w.selectList.scroll, 0);
}

// ---- combos ----

const char *shapes[] = {"Cube", "Sphere", "Cone", NULL};

class combos : public controlTest {
 protected:
  int key = 0;
  graphObjDef combo, button;
  // A 200 x 120 dialog with the combo at (left, top) over a push button
  // that the open list covers.
  void openWith(int left, int top)
  {
    combo = uikitWidget(GO_COMBO, left, top, 100, 22);
    combo.combo.items = shapes;
    combo.combo.callback = countCall;
    button = uikitWidget(GO_BUTTON, 20, 50, 80, 24);
    button.button.label = "Under";
    button.button.callback = countCall;
    dialogAddObj(&dlg, &combo);
    dialogAddObj(&dlg, &button);
    key = uikitOpen(&dlg, "combo", 200, 120);
  }
  // The middle of the drop button.
  int dropX() { return combo.left + combo.width - 10; }
  int dropY() { return combo.top + combo.height / 2; }
  // The middle of row i of the open list whose top is listTop.
  int rowY(int listTop, int i) { return listTop + i * lineHeight + lineHeight / 2; }
  std::vector<uint32_t> window() { return uikitGrab(key, 0, 0, 200, 120); }
};

TEST_F(combos, pressDragReleasePicksInOneGesture)
{
  openWith(10, 10);
  std::vector<uint32_t> before = window();
  int listTop = 10 + 22;
  harnessMouseDown(key, dropX(), dropY());
  harnessDrain();
  EXPECT_EQ(combo.combo.state, 1);
  EXPECT_EQ(dialogPressedObj(), &combo);
  EXPECT_NE(window(), before);
  harnessMouseMove(key, 50, rowY(listTop, 1));
  harnessMouseMove(key, 50, rowY(listTop, 2));
  harnessDrain();
  EXPECT_EQ(combo.combo.selected, 2);
  EXPECT_EQ(controlCalls.count, 0);
  harnessMouseUp(key, 50, rowY(listTop, 2));
  harnessDrain();
  EXPECT_EQ(combo.combo.state, 0);
  EXPECT_EQ(combo.combo.selected, 2);
  EXPECT_EQ(controlCalls.count, 1);
  EXPECT_EQ(controlCalls.last, &combo);
  EXPECT_EQ(dialogPressedObj(), nullptr);
  EXPECT_EQ(combo.combo.saveImage, 0);
  EXPECT_EQ(button.button.pressed, 0) << "the list took the gesture";
  // Everything below the box is as it was.
  EXPECT_EQ(uikitGrab(key, 0, 10 + 23, 200, 120 - 33), std::vector<uint32_t>(before.begin() + 200 * 33, before.end()));
}

TEST_F(combos, clickLeavesTheListOpenUntilTheNextClick)
{
  openWith(10, 10);
  std::vector<uint32_t> before = window();
  int listTop = 10 + 22;
  harnessClick(key, dropX(), dropY());
  harnessDrain();
  EXPECT_EQ(combo.combo.state, 2);
  // Moving over the list follows the pointer; off it, the choice at opening.
  harnessMouseMove(key, 50, rowY(listTop, 1));
  harnessDrain();
  EXPECT_EQ(combo.combo.selected, 1);
  harnessMouseMove(key, 180, 110);
  harnessDrain();
  EXPECT_EQ(combo.combo.selected, 0);
  // Clicking the choice it had at opening closes without a callback and
  // puts back every pixel.
  harnessClick(key, 50, rowY(listTop, 0));
  harnessDrain();
  EXPECT_EQ(combo.combo.state, 0);
  EXPECT_EQ(controlCalls.count, 0);
  EXPECT_EQ(dialogPressedObj(), nullptr) << "the release after the closing press lets go";
  EXPECT_EQ(window(), before);
  // Another row calls back.
  harnessClick(key, dropX(), dropY());
  harnessClick(key, 50, rowY(listTop, 2));
  harnessDrain();
  EXPECT_EQ(combo.combo.selected, 2);
  EXPECT_EQ(controlCalls.count, 1);
}

TEST_F(combos, anOutsidePressRestoresTheChoiceWithoutACallback)
{
  openWith(10, 10);
  std::vector<uint32_t> before = window();
  harnessClick(key, dropX(), dropY());
  harnessMouseMove(key, 50, rowY(10 + 22, 2));
  harnessDrain();
  EXPECT_EQ(combo.combo.selected, 2);
  // A press beside the list, on the push button under it.
  harnessClick(key, 150, 60);
  harnessDrain();
  EXPECT_EQ(combo.combo.state, 0);
  EXPECT_EQ(combo.combo.selected, 0);
  EXPECT_EQ(controlCalls.count, 0);
  EXPECT_EQ(window(), before);
  EXPECT_EQ(dialogPressedObj(), nullptr);
  // With the list closed, the button takes clicks again.
  uikitClickObj(&button);
  harnessDrain();
  EXPECT_EQ(controlCalls.count, 1);
  EXPECT_EQ(controlCalls.last, &button);
}

TEST_F(combos, nearTheBottomTheListOpensUpwards)
{
  openWith(60, 90);
  std::vector<uint32_t> before = window();
  // 3 rows: 3 * lineHeight + 6 = 60 pixels; below the box it would reach
  // the window's bottom, so it hangs above it, from 90 - 60.
  int listTop = 90 - (3 * lineHeight + 6);
  harnessMouseDown(key, dropX(), dropY());
  harnessDrain();
  EXPECT_EQ(uikitPixel(key, 60 + 50, listTop), 0xFFFFFFu);   // the list's raised top edge
  EXPECT_EQ(uikitPixel(key, 60 + 50, listTop - 1), 0xCCCCCCu);
  harnessMouseMove(key, 100, rowY(listTop, 1));
  harnessMouseUp(key, 100, rowY(listTop, 1));
  harnessDrain();
  EXPECT_EQ(combo.combo.selected, 1);
  EXPECT_EQ(controlCalls.count, 1);
  EXPECT_EQ(uikitGrab(key, 0, 0, 200, 89), std::vector<uint32_t>(before.begin(), before.begin() + 200 * 89));
  // At the very top of a short window the list starts at 0.
  uikitOpen(&other, "other", 50, 50);  // keeps the program open
  dialogClose(key);
  dialogFreeObjs(&dlg);
  graphObjDef tall = uikitWidget(GO_COMBO, 5, 20, 80, 22);
  static const char *many[] = {"a", "b", "c", "d", "e", "f", "g", NULL};
  tall.combo.items = many;
  dialogAddObj(&dlg, &tall);
  key = uikitOpen(&dlg, "short", 100, 60);
  before = uikitGrab(key, 0, 0, 100, 60);
  harnessMouseDown(key, 5 + 70, 31);
  harnessDrain();
  EXPECT_EQ(uikitPixel(key, 40, 0), 0xFFFFFFu);
  harnessMouseUp(key, 5 + 70, 31);
  harnessClick(key, 95, 5);  // outside: closes
  harnessDrain();
  EXPECT_EQ(tall.combo.state, 0);
  EXPECT_EQ(uikitGrab(key, 0, 0, 100, 60), before) << "a list longer than the window gives back what it covered";
}

TEST_F(combos, goldenAndChoicesOutsideTheItems)
{
  graphObjDef plain = uikitWidget(GO_COMBO, 5, 5, 100, 22), off = plain, wrong = plain, below = plain, none = plain;
  plain.combo.items = off.combo.items = wrong.combo.items = below.combo.items = shapes;
  plain.combo.selected = 1;
  off.top = 32;
  off.combo.disabled = 1;
  wrong.top = 59;
  wrong.combo.selected = 7;  // past the items: no text
  below.top = 86;
  below.combo.selected = -1;
  none.left = 110;
  none.width = 90;  // no items: nothing to open
  graphObjDef open = uikitWidget(GO_COMBO, 110, 32, 90, 22);
  open.combo.items = shapes;
  open.combo.selected = 2;
  for (graphObjDef *w : {&plain, &off, &wrong, &below, &none, &open})
    dialogAddObj(&dlg, w);
  int key = uikitOpen(&dlg, "combos", 205, 125);
  for (graphObjDef *w : {&off, &none}) {
    harnessClick(key, w->left + w->width - 10, w->top + 11);
    harnessDrain();
    EXPECT_EQ(w->combo.state, 0);
  }
  // The wrong choice opens a list with no row framed and closes back to it.
  harnessClick(key, 95, 70);
  harnessDrain();
  EXPECT_EQ(wrong.combo.state, 2);
  harnessClick(key, 150, 120);
  harnessDrain();
  EXPECT_EQ(wrong.combo.selected, 7);
  harnessMouseDown(key, 190, 43);
  harnessDrain();
  controlsGolden(key, "combos.ppm", 0, 0, 205, 125);
  harnessMouseUp(key, 190, 43);
  harnessClick(key, 5, 120);
  harnessDrain();
  EXPECT_EQ(open.combo.state, 0);
  EXPECT_EQ(controlCalls.count, 0);
}

}  // namespace
