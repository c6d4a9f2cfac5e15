// Widget records and dispatch: the frame painters, inert and passive types,
// the strict hit rule, focus commit, clipping to nested containers.
#include <string.h>

#include "draw.h"
#include "graphobj.h"
#include "label.h"
#include "uikit.h"

namespace {

// No window is opened by the fixture itself: a test that paints calls uikitOpen first and keeps
// the result in key, while a purely geometric test can skip that.
class graphObj : public uiTest {
 protected:
  int key = 0;
  // A widget record of a type, placed in the test dialog's window.
  graphObjDef make(int type, int left, int top, int width, int height)
  {
    graphObjDef w = uikitWidget(type, left, top, width, height);
    // The widget holds the address of the dialog's key, not a copy, so it may be made before the
    // window opens and must not outlive dlg.
    w.window = &dlg.windowKey;
    return w;
  }
};

int countColour(int key, uint32_t rgb)
{
  // The key must belong to an open window, since the result is used without a null check.
  windowDef *w = windowDefOf(key);
  int n = 0;
  for (int i = 0; i < w->fbWidth * w->fbHeight; i++)
    n += w->pixels[i] == rgb;
  return n;
}

TEST_F(graphObj, goldenFramePainters)
{
  key = uikitOpen(&dlg, "frames", 110, 24);
  // The painters take no window argument, so the target has to be selected before they run.
  selectWindow(key);
  // Extents are inclusive: 2 + 18 puts the far edge at pixel 20, and the next frame starts at 24,
  // leaving 21 to 23 blank.
  drawDownBox(2, 2, 18, 18);
  drawUpBox(24, 2, 18, 18);
  drawEtchedBox(46, 2, 18, 18);
  drawUpBox2(68, 2, 18, 18);
  drawDownBox2(90, 2, 18, 18);
  uikitExpectGolden(key, "frames.ppm");
  // The single-pixel frames leave their corners unpainted.
  EXPECT_EQ(uikitPixel(key, 2, 2), 0xCCCCCCu);
  EXPECT_EQ(uikitPixel(key, 20, 20), 0xCCCCCCu);
  // A down box is black along the top and white along the right edge.
  EXPECT_EQ(uikitPixel(key, 3, 2), 0x000000u);
  EXPECT_EQ(uikitPixel(key, 20, 19), 0xFFFFFFu);
}

TEST_F(graphObj, inertTypesPaintNothingAndAnswerOne)
{
  key = uikitOpen(&dlg, "inert", 60, 40);
  int calls = 0;
  for (int type : std::initializer_list<int>{29, 200, 255, GO_INPUT, GO_PROMPT, GO_TEXT_BLOCK, GO_FRAME, GO_SHAPE, GO_CAPTION, GO_PROGRESS}) {
    SCOPED_TRACE(type);
    graphObjDef w = make(type, 5, 5, 40, 20);
    std::vector<uint32_t> before = uikitGrab(key, 0, 0, 60, 40);
    if (type >= GO_TYPE_COUNT) {
      graphObjDraw(&w);
      EXPECT_EQ(uikitGrab(key, 0, 0, 60, 40), before);
      EXPECT_FALSE(graphObjFocusable(&w));
      EXPECT_TRUE(graphObjPassive(&w));
    }
    // Point (10, 10) lies inside the widget's 5..45 by 5..25, so an answer of 1 cannot come from a
    // missed hit.
    for (int kind : {0, 1, 2, 3, 4, 5, 7, 128, 129})
      EXPECT_EQ(graphObjEvent(kind, 10, 10, 'a', &w), 1);
    calls++;
  }
  EXPECT_EQ(calls, 10);
  // A free widget without callbacks is inert too; with them it is theirs.
  graphObjDef app = make(GO_FREE, 0, 0, 10, 10);
  graphObjDraw(&app);
  EXPECT_EQ(graphObjEvent(0, 1, 1, 0, &app), 1);
  // The replies 0 and 7 both differ from the default 1, which proves the callback's answer is
  // passed on unchanged.
  app.app.eventFn = [](int kind, int x, int, int, graphObjDef *) { return kind == 0 && x == 1 ? 0 : 7; };
  EXPECT_EQ(graphObjEvent(0, 1, 1, 0, &app), 0);
  EXPECT_EQ(graphObjEvent(3, 1, 1, 0, &app), 7);
}

TEST_F(graphObj, hitTestIsStrictOnAllFourSides)
{
  // The open ranges are 10 < x < 40 and 20 < y < 60: x = 39 hits, while x = 40, exactly left +
  // width, misses.
  graphObjDef w = make(GO_BUTTON, 10, 20, 30, 40);
  struct {
    int x, y;
    bool in;
  } cases[] = {{11, 21, true}, {39, 59, true}, {10, 30, false}, {40, 30, false},
               {20, 20, false}, {20, 60, false}, {25, 40, true}};
  for (auto &c : cases)
    EXPECT_EQ(graphObjContains(&w, c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST_F(graphObj, commitOfSpinnersInputsAndContainers)
{
  key = uikitOpen(&dlg, "commit", 60, 40);
  // Static because the callback is a plain function pointer, and a lambda converted to one cannot
  // capture a local.
  static int calls;
  // A static keeps its value if the test is repeated in one process, so it is reset here.
  calls = 0;
  graphObjDef spin = make(GO_INT_SPIN, 0, 0, 40, 20);
  spin.focus = 1;
  spin.intSpin.bounds = 3;
  spin.intSpin.min = -5;
  spin.intSpin.max = 10;
  spin.intSpin.callback = [](graphObjDef *) { return ++calls, 1; };
  strcpy(spin.intSpin.text, "abc");  // no digits: 0
  // The parsed 0 lies within -5..10, so it is stored, written back as text and reported once
  // through the callback.
  EXPECT_EQ(graphObjCommit(&spin), 1);
  EXPECT_EQ(spin.intSpin.value, 0);
  EXPECT_STREQ(spin.intSpin.text, "0");
  EXPECT_EQ(spin.focus, 0);
  EXPECT_EQ(calls, 1);
  // Focus already 0: nothing changes.
  strcpy(spin.intSpin.text, "99");
  EXPECT_EQ(graphObjCommit(&spin), 1);
  EXPECT_STREQ(spin.intSpin.text, "99");
  EXPECT_EQ(calls, 1);
  // The text is still "99" from the skipped commit; with focus set again it is read and limited to
  // 10.
  spin.focus = 1;
  EXPECT_EQ(graphObjCommit(&spin), 1);
  EXPECT_EQ(spin.intSpin.value, 10);
  strcpy(spin.intSpin.text, "-99999999999999");  // out of int: clamped, then bounded
  spin.focus = 1;
  graphObjCommit(&spin);
  EXPECT_EQ(spin.intSpin.value, -5);

  graphObjDef fspin = make(GO_FLOAT_SPIN, 0, 0, 40, 20);
  fspin.focus = 1;
  // Here the upper limit applies, so 7.25 becomes 2.5 and the text is rewritten to match.
  fspin.floatSpin.bounds = 1;
  fspin.floatSpin.max = 2.5f;
  strcpy(fspin.floatSpin.text, "7.25");
  EXPECT_EQ(graphObjCommit(&fspin), 1);
  EXPECT_STREQ(fspin.floatSpin.text, "2.5");

  // An input commits through its Enter callback; a grid ANDs its cells.
  graphObjDef input = make(GO_INPUT, 0, 0, 40, 20);
  input.focus = 1;
  input.input.enterFn = [](graphObjDef *) { return 0; };
  graphObjDef button = make(GO_BUTTON, 0, 0, 10, 10);
  button.focus = 1;
  // The refusing input comes first and the button last, with empty cells between: the button
  // losing focus shows that the walk skips NULL and goes on after a 0.
  graphObjDef *cells[4] = {&input, NULL, NULL, &button};
  graphObjDef grid = make(GO_GRID, 0, 0, 40, 40);
  grid.grid.columns = 2;
  grid.grid.rows = 2;
  grid.grid.cells = cells;
  EXPECT_EQ(graphObjCommit(&grid), 0);
  EXPECT_EQ(input.focus, 0);
  EXPECT_EQ(button.focus, 0);
}

TEST_F(graphObj, widgetTwoContainersDeepIsClippedToBoth)
{
  key = uikitOpen(&dlg, "clip", 100, 80);
  graphObjDef outer = make(GO_BOX, 10, 10, 50, 60);
  graphObjDef inner = make(GO_GRID, 30, 0, 60, 40);
  // Clipping follows the parent pointers up from the shape; neither container is drawn or told of
  // its child.
  inner.parent = &outer;
  graphObjDef shape = make(GO_SHAPE, 0, 0, 100, 80);
  shape.parent = &inner;
  shape.shape.shape = 1;
  shape.shape.color = GO_BLACK;
  graphObjDraw(&shape);
  // The fill covers exactly the intersection: x 30..60, y 10..40.
  EXPECT_EQ(countColour(key, 0x000000), 31 * 31);
  EXPECT_EQ(uikitPixel(key, 30, 10), 0u);
  EXPECT_EQ(uikitPixel(key, 60, 40), 0u);
  EXPECT_NE(uikitPixel(key, 61, 40), 0u);
  EXPECT_NE(uikitPixel(key, 30, 41), 0u);
  EXPECT_NE(uikitPixel(key, 29, 10), 0u);
  windowDef *win = windowDefOf(key);
  // The clip must be gone after the draw, or later painting in this window would stay cut to the
  // containers.
  EXPECT_EQ(win->superClipList, nullptr);
  EXPECT_EQ(win->hasSuperClip, 0);
  EXPECT_EQ(graphObjClipParents(NULL, 1), 0);
}

TEST_F(graphObj, menuClearItemsEmptiesMenusAndTheMenusOfABar)
{
  graphObjDef a = make(GO_MENU, 0, 0, 10, 10), b = a, bar = make(GO_MENU_BAR, 0, 0, 100, 20);
  a.menu.count = 3;
  // The label is a string literal, so clearing has to drop the pointer without freeing it.
  a.menu.items[0].label = "x";
  b.menu.count = 1;
  menuClearItems(&a);
  EXPECT_EQ(a.menu.count, 0);
  EXPECT_EQ(a.menu.items[0].label, nullptr);
  a.menu.count = 2;
  // The list refers to the local menus themselves, which is why clearing through the bar shows in
  // a and b.
  listAppend(&bar.menuBar.menus, &a);
  listAppend(&bar.menuBar.menus, &b);
  menuClearItems(&bar);
  EXPECT_EQ(a.menu.count, 0);
  EXPECT_EQ(b.menu.count, 0);
  listFree(&bar.menuBar.menus);
}

}  // namespace
