// Containers: grid and scrolled panel geometry, events reaching children at
// their shifted positions, focus moving only on presses, fold boxes toggling
// on release only, tab pages forgetting the focus of the page they leave,
// splitters keeping within their limits and setting and restoring the
// cursor, the bounds of pages and grids; a golden image of a titled panel,
// fold boxes and tab pages.
#include <string.h>

#include <vector>

#include "headless.h"
#include "menukit.h"
#include "services.h"

namespace {

// What a probe child saw of each event: the kind, the pointer and its own
// position during the call.
struct seenDef {
  graphObjDef *w;
  int kind, x, y, left, top;
};
std::vector<seenDef> seen;

int probeEvent(int kind, int x, int y, int, graphObjDef *w)
{
  seen.push_back({w, kind, x, y, w->left, w->top});
  return 1;
}

// Paints a probe as a rectangle of the cube colour in its user data, with a
// frame while it has the focus.
int probeDraw(graphObjDef *w)
{
  graphObjPaintBegin(w);
  goFill((int)(intptr_t)w->app.userData, w->left, w->top, w->left + w->width, w->top + w->height);
  if (w->focus)
    drawDownBox(w->left, w->top, w->width, w->height);
  graphObjPaintEnd(w);
  return 1;
}

graphObjDef probe(int left, int top, int width, int height, int color)
{
  graphObjDef w = uikitWidget(GO_FREE, left, top, width, height);
  w.app.eventFn = probeEvent;
  w.app.drawFn = probeDraw;
  w.app.userData = (void *)(intptr_t)color;
  return w;
}

std::vector<seenDef> seenBy(const graphObjDef *w, int kind)
{
  std::vector<seenDef> out;
  for (const seenDef &s : seen)
    if (s.w == w && s.kind == kind)
      out.push_back(s);
  return out;
}

int moves, releases;
int countMove(graphObjDef *) { return ++moves; }
int countRelease(graphObjDef *) { return ++releases; }

class containers : public menuTestBase {
 protected:
  void SetUp() override
  {
    menuTestBase::SetUp();
    seen.clear();
    moves = releases = 0;
  }
  void click(int key, int x, int y)
  {
    harnessClick(key, x, y);
    harnessDrain();
  }
};

TEST_F(containers, gridLaysOutColumnsAndRowsWithTrailingGaps)
{
  graphObjDef cells[4] = {probe(0, 0, 50, 20, 30), probe(0, 0, 50, 20, 60), probe(0, 0, 50, 20, 90),
                          probe(0, 0, 50, 20, 120)};
  graphObjDef *table[4] = {NULL, NULL, NULL, NULL};
  graphObjDef grid = uikitWidget(GO_GRID, 20, 30, 0, 0);
  grid.grid.columns = grid.grid.rows = 2;
  grid.grid.colGap = 5;
  grid.grid.rowGap = 3;
  grid.grid.cells = table;
  for (int i = 0; i < 4; i++)
    ASSERT_TRUE(gridSetCell(&grid, i % 2, i / 2, &cells[i]));
  EXPECT_FALSE(gridSetCell(&grid, 2, 0, &cells[0]));
  EXPECT_FALSE(gridSetCell(&grid, 0, -1, &cells[0]));
  gridLayout(&grid);
  EXPECT_EQ(grid.width, 110);
  EXPECT_EQ(grid.height, 46);
  EXPECT_EQ(cells[3].left, 20 + 55);
  EXPECT_EQ(cells[3].top, 30 + 23);
  EXPECT_EQ(cells[3].parent, &grid);

  // An empty column takes no room.
  table[1] = table[3] = NULL;
  gridLayout(&grid);
  EXPECT_EQ(grid.width, 55);

  // Past 128 columns the grid is refused whole.
  grid.grid.columns = GRID_MAX + 1;
  grid.grid.rows = 1;
  gridLayout(&grid);
  EXPECT_EQ(grid.width, 0);
  EXPECT_EQ(grid.height, 0);
  EXPECT_FALSE(gridSetCell(&grid, 0, 0, &cells[0]));
  grid.grid.cells = NULL;
  grid.grid.columns = 2;
  EXPECT_FALSE(gridSetCell(&grid, 0, 0, &cells[0]));
  EXPECT_EQ(gridEvent(ZVEV_LEFT_DOWN, 30, 40, 0, &grid), 1);
}

TEST_F(containers, gridPressesMoveTheFocusAndCaptureTheCell)
{
  graphObjDef a = probe(0, 0, 50, 20, 30), b = probe(0, 0, 50, 20, 60);
  graphObjDef *table[2] = {&a, &b};
  graphObjDef grid = uikitWidget(GO_GRID, 10, 10, 0, 0);
  grid.grid.columns = 2;
  grid.grid.rows = 1;
  grid.grid.cells = table;
  dialogAddObj(&dlg, &grid);
  int key = uikitOpen(&dlg, "Grid", 200, 100);
  ASSERT_EQ(grid.width, 100);
  click(key, 30, 20);
  EXPECT_EQ(a.focus, 1);
  EXPECT_EQ(grid.grid.focusChild, &a);
  // Pressed on b, released over a: b has the capture.
  harnessMouseDown(key, 80, 20);
  harnessMouseUp(key, 30, 20);
  harnessDrain();
  EXPECT_EQ(a.focus, 0);
  EXPECT_EQ(b.focus, 1);
  ASSERT_EQ(seenBy(&b, ZVEV_LEFT_UP).size(), 1u);
  EXPECT_EQ(seenBy(&a, ZVEV_LEFT_UP).size(), 1u) << "only the first click's release";
  EXPECT_EQ(grid.grid.pressedChild, nullptr);
  harnessType(key, "k");
  harnessDrain();
  EXPECT_EQ(seenBy(&b, ZVEV_KEY).size(), 1u);
}

TEST_F(containers, scrolledPanelStacksAndScrollsItsChildren)
{
  graphObjDef panel = uikitWidget(GO_SCROLL_PANEL, 10, 10, 150, 100);
  panel.scrollPanel.gap = 4;
  graphObjDef kids[4] = {probe(5, 0, 100, 30, 30), probe(5, 0, 100, 30, 60), probe(5, 0, 100, 30, 90),
                         probe(5, 0, 100, 30, 120)};
  for (int i = 0; i < 2; i++)
    EXPECT_EQ(scrollPanelAddObj(&panel, &kids[i]), i);
  dialogAddObj(&dlg, &panel);
  int key = uikitOpen(&dlg, "Panel", 200, 130);
  EXPECT_EQ(kids[0].top, 13);
  EXPECT_EQ(kids[1].top, 47);
  EXPECT_EQ(kids[0].left, 5) << "left stays relative";
  EXPECT_EQ(kids[0].window, &dlg.windowKey) << "added before the panel joined the dialog";
  // Children that fit: the scroll value has no effect.
  panel.scrollPanel.scroll = 1000;
  graphObjDraw(&panel);
  EXPECT_EQ(kids[0].top, 13);
  EXPECT_EQ(kids[1].top, 47);

  // Four children of 30 + 4 overflow the 94 pixels: scrolled by 136 - 94.
  scrollPanelAddObj(&panel, &kids[2]);
  scrollPanelAddObj(&panel, &kids[3]);
  panel.scrollPanel.scroll = 0;
  graphObjDraw(&panel);
  EXPECT_EQ(kids[2].top, 81);
  panel.scrollPanel.scroll = 1000;
  graphObjDraw(&panel);
  EXPECT_EQ(kids[0].top, 13 - 42);
  EXPECT_EQ(kids[3].top, 13 - 42 + 3 * 34);

  // A click below the thumb pages the panel down.
  panel.scrollPanel.scroll = 0;
  graphObjDraw(&panel);
  click(key, 160 - 7, 100);
  EXPECT_EQ(panel.scrollPanel.scroll, 100);
  EXPECT_EQ(kids[0].top, 13 - 4) << "the panel repainted with the new offset";
  EXPECT_EQ(scrollPanelCount(&panel), 4);
  EXPECT_EQ(scrollPanelRemoveNth(&panel, 3), &kids[3]);
  EXPECT_EQ(scrollPanelRemoveNth(&panel, 3), nullptr);
  scrollPanelClear(&panel);
  EXPECT_EQ(scrollPanelCount(&panel), 0);
}

TEST_F(containers, scrolledPanelRoutesToShiftedChildrenAndKeysToTheFocus)
{
  graphObjDef panel = uikitWidget(GO_SCROLL_PANEL, 10, 10, 150, 100);
  graphObjDef a = probe(5, 0, 100, 30, 30), b = probe(5, 0, 100, 30, 60);
  scrollPanelAddObj(&panel, &a);
  scrollPanelAddObj(&panel, &b);
  dialogAddObj(&dlg, &panel);
  int key = uikitOpen(&dlg, "Panel", 200, 130);
  click(key, 50, b.top + 10);
  std::vector<seenDef> down = seenBy(&b, ZVEV_LEFT_DOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].left, 15) << "the child sees its window position";
  EXPECT_EQ(b.left, 5);
  EXPECT_EQ(b.focus, 1);
  EXPECT_EQ(panel.scrollPanel.focusChild, &b);
  EXPECT_EQ(seenBy(&a, ZVEV_LEFT_DOWN).size(), 0u);
  harnessType(key, "q");
  harnessDrain();
  std::vector<seenDef> keys = seenBy(&b, ZVEV_KEY);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].left, 15);
  EXPECT_EQ(keys[0].top, b.top);
  // A press and release on the scroll bar takes the focus away, uncommitted.
  click(key, 160 - 7, 100);
  EXPECT_EQ(b.focus, 0);
  EXPECT_EQ(panel.scrollPanel.focusChild, nullptr);
  scrollPanelClear(&panel);
}

// A field's owner that repaints the whole scrolled panel from inside the
// field's event (as a parameter area refreshing after an edit does), and may
// also ask the panel to be painted again once the event is done.  It may lay
// the field out again first, putting it at its place in its box.
graphObjDef *repaintedPanel;
bool askAfter, layOutAgain;
int repaintFromInside(int kind, int x, int y, int key, graphObjDef *w)
{
  probeEvent(kind, x, y, key, w);
  if (kind != ZVEV_KEY && kind != ZVEV_LEFT_UP)
    return 1;
  if (layOutAgain)
    w->top = 6;
  graphObjDraw(repaintedPanel);
  if (askAfter)
    repaintedPanel->scrollPanel.needsRedraw = 1;
  return 1;
}

// A key typed into a field in a fold box in a scrolled panel, or a click on
// it, whose owner repaints the panel from inside the event: the panel is
// painted in place, as a fresh paint after the event paints it.  A field
// laid out again from inside its event keeps the place in its box the
// layout gave it.
TEST_F(containers, aPanelRepaintedFromInsideAChildsEventPaintsInPlace)
{
  graphObjDef panel = uikitWidget(GO_SCROLL_PANEL, 10, 10, 150, 100);
  graphObjDef box = uikitWidget(GO_BOX, 5, 0, 120, 0);
  box.box.title = "Fold";
  box.box.headerHeight = 20;
  box.box.isOpen = 1;
  graphObjDef field = probe(8, 6, 60, 16, 150);
  field.app.eventFn = repaintFromInside;
  boxAddObj(&box, &field);
  boxFitHeight(&box);
  scrollPanelAddObj(&panel, &box);
  dialogAddObj(&dlg, &panel);
  repaintedPanel = &panel;
  int key = uikitOpen(&dlg, "Panel", 200, 130);
  int fx = 10 + 5 + 8 + 30, fy = 10 + 3 + 20 + 6 + 8;
  struct eventCase {
    const char *name;
    bool typed;  // a key into the focused field, else a click on it
    bool askAfter, layOutAgain;
  } cases[] = {{"key", true, false, false},           {"key, repainted after", true, true, false},
               {"click", false, false, false},        {"click, repainted after", false, true, false},
               {"key, laid out again", true, false, true}, {"click, laid out again", false, true, true}};
  click(key, fx, fy);
  ASSERT_EQ(field.focus, 1);
  for (const eventCase &c : cases) {
    SCOPED_TRACE(c.name);
    askAfter = c.askAfter;
    layOutAgain = c.layOutAgain;
    seen.clear();
    if (c.typed) {
      harnessType(key, "q");
      harnessDrain();
    } else {
      click(key, fx, fy);
    }
    EXPECT_EQ(seenBy(&field, c.typed ? ZVEV_KEY : ZVEV_LEFT_UP).size(), 1u);
    std::vector<uint32_t> after = menusSnapshot(key);
    graphObjDraw(&panel);
    EXPECT_TRUE(menusUnchanged(key, after));
    EXPECT_EQ(8, field.left) << "the field's place is back to relative";
    EXPECT_EQ(6, field.top) << "the field's place is back to relative";
  }
  layOutAgain = false;
  boxClear(&box);
  scrollPanelClear(&panel);
}

TEST_F(containers, foldBoxTogglesOnReleaseOverItsHeaderOnly)
{
  graphObjDef box = uikitWidget(GO_BOX, 10, 10, 200, 0);
  box.box.title = "Bevel";
  box.box.headerHeight = 20;
  box.box.isOpen = 1;
  graphObjDef a = probe(10, 5, 50, 20, 30), b = probe(70, 5, 50, 20, 60);
  EXPECT_EQ(boxAddObj(&box, &a), 0);
  EXPECT_EQ(boxAddObj(&box, &b), 1);
  EXPECT_EQ(box.box.contentHeight, 28);
  boxFitHeight(&box);
  EXPECT_EQ(box.box.contentHeight, 45);
  EXPECT_EQ(box.height, 65);
  dialogAddObj(&dlg, &box);
  int key = uikitOpen(&dlg, "Box", 230, 120);

  // The pointer over a focusable child moves nothing; a press does.
  harnessMouseMove(key, 40, 45);
  harnessDrain();
  EXPECT_EQ(a.focus, 0);
  ASSERT_EQ(seenBy(&a, ZVEV_MOVE).size(), 1u);
  EXPECT_EQ(seenBy(&a, ZVEV_MOVE)[0].top, 10 + 20 + 5);
  click(key, 40, 45);
  EXPECT_EQ(a.focus, 1);
  EXPECT_EQ(box.box.focusChild, &a);

  harnessMouseDown(key, 100, 20);
  harnessDrain();
  EXPECT_EQ(box.box.isOpen, 1) << "a press on the header does nothing";
  harnessMouseUp(key, 100, 20);
  harnessDrain();
  EXPECT_EQ(box.box.isOpen, 0);
  EXPECT_EQ(box.height, 20);
  EXPECT_EQ(box.box.focusChild, nullptr);
  EXPECT_EQ(a.focus, 0);
  click(key, 40, 45);
  EXPECT_EQ(seenBy(&a, ZVEV_LEFT_DOWN).size(), 1u) << "a shut box hides its children";
  click(key, 100, 20);
  EXPECT_EQ(box.box.isOpen, 1);
  EXPECT_EQ(box.height, 65);
  boxClear(&box);
  EXPECT_EQ(box.box.contentHeight, 26);
}

TEST_F(containers, tabPagesShowTheClickedPageAndForgetTheFocus)
{
  graphObjDef tabs = uikitWidget(GO_PAGES, 10, 10, 220, 100);
  EXPECT_EQ(multiPageAddPage(&tabs, "One", NULL), 0);
  multiPageAddPage(&tabs, "Two", NULL);
  multiPageAddPage(&tabs, "Three", NULL);
  graphObjDef a = probe(5, 5, 60, 20, 30), c = probe(5, 5, 60, 20, 120);
  graphObjDef label = uikitWidget(GO_PROMPT, 0, 0, 200, 60);
  label.prompt.label = "over the child";
  EXPECT_EQ(multiPageAddObj(&tabs, 0, &label), 0);
  EXPECT_EQ(multiPageAddObj(&tabs, 0, &a), 1);
  EXPECT_EQ(multiPageAddObj(&tabs, 2, &c), 0);
  EXPECT_EQ(multiPageAddObj(&tabs, 3, &c), -1);
  EXPECT_EQ(multiPageAddObj(NULL, 0, &c), -1);
  dialogAddObj(&dlg, &tabs);
  int key = uikitOpen(&dlg, "Tabs", 250, 130);
  int pageTop = 10 + lineHeight + 7;
  click(key, 30, pageTop + 10);
  EXPECT_EQ(a.focus, 1) << "the prompt over the child is looked past";
  EXPECT_EQ(tabs.pages.focusChild, &a);
  EXPECT_EQ(seenBy(&a, ZVEV_LEFT_DOWN)[0].top, pageTop + 5);

  // Tabs "One" and "Two" are 27 wide, 2 apart, from left + 2.
  int third = 10 + 2 + 2 * (27 + 2) + 10;
  harnessMouseDown(key, third, 20);
  harnessDrain();
  EXPECT_EQ(tabs.pages.current, 0) << "only the release acts";
  harnessMouseUp(key, third, 20);
  harnessDrain();
  EXPECT_EQ(tabs.pages.current, 2);
  EXPECT_EQ(tabs.pages.focusChild, nullptr);
  EXPECT_EQ(a.focus, 0);
  click(key, 30, pageTop + 10);
  EXPECT_EQ(seenBy(&c, ZVEV_LEFT_DOWN).size(), 1u);
  EXPECT_EQ(seenBy(&a, ZVEV_LEFT_DOWN).size(), 1u);
  for (int i = 0; i < 3; i++)
    multiPageClear(&tabs, i);
}

// A combo's open list takes the dialog's capture for itself, so its release
// never passes through the container: the click after the list closed (by
// its button again, or by a choice) must reach the child under the pointer,
// not the combo.
TEST_F(containers, theClickAfterAComboOnAPageClosedReachesTheChildUnderIt)
{
  static const char *modes[] = {"Software", "OpenGL", NULL};
  graphObjDef tabs = uikitWidget(GO_PAGES, 10, 10, 220, 120);
  multiPageAddPage(&tabs, "Current", NULL);
  graphObjDef combo = uikitWidget(GO_COMBO, 5, 5, 100, 22);
  combo.combo.items = modes;
  graphObjDef field = probe(5, 60, 60, 20, 30);
  multiPageAddObj(&tabs, 0, &combo);
  multiPageAddObj(&tabs, 0, &field);
  dialogAddObj(&dlg, &tabs);
  int key = uikitOpen(&dlg, "Cfg", 250, 150);
  int pageTop = 10 + lineHeight + 7;
  int bx = 10 + 5 + 100 - 10, by = pageTop + 5 + 11;
  struct caseDef {
    const char *what;
    int row;  // the list row the second click picks; -1: the drop button again
  } cases[] = {{"closed by its button", -1}, {"closed by a choice", 1}};
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.what);
    seen.clear();
    click(key, bx, by);
    ASSERT_EQ(combo.combo.state, 2) << "the list is open";
    int before = combo.combo.selected;
    if (c.row < 0)
      click(key, bx, by);
    else
      click(key, 10 + 5 + 20, pageTop + 5 + 22 + 3 + c.row * lineHeight + lineHeight / 2);
    ASSERT_EQ(combo.combo.state, 0);
    EXPECT_EQ(combo.combo.selected, c.row < 0 ? before : c.row);
    EXPECT_EQ(dialogPressedObj(), nullptr);
    click(key, 10 + 5 + 30, pageTop + 60 + 10);
    EXPECT_EQ(seenBy(&field, ZVEV_LEFT_DOWN).size(), 1u);
    EXPECT_EQ(seenBy(&field, ZVEV_LEFT_UP).size(), 1u);
    EXPECT_EQ(tabs.pages.focusChild, &field);
  }
  multiPageClear(&tabs, 0);
}

TEST_F(containers, pagesBeyondTheBoundAreRefused)
{
  graphObjDef tabs = uikitWidget(GO_PAGES, 0, 0, 100, 100);
  for (int i = 0; i < GO_PAGES_MAX; i++)
    ASSERT_EQ(multiPageAddPage(&tabs, "p", NULL), i);
  EXPECT_EQ(multiPageAddPage(&tabs, "one too many", NULL), -1);
  EXPECT_EQ(tabs.pages.count, GO_PAGES_MAX);
}

TEST_F(containers, splitterKeepsItsLimitsAndRestoresTheCursor)
{
  cursorDef arrow;
  memset(&arrow, 0, sizeof arrow);
  memset(arrow.andMask, 0xF0, sizeof arrow.andMask);
  arrow.hotX = 1;
  graphObjDef split = uikitWidget(GO_SPLITTER, 150, 0, 9, 200);
  split.splitter.vertical = 1;
  split.splitter.min = 100;
  split.splitter.max = 400;
  split.splitter.position = 150;
  split.splitter.restoreCursor = &arrow;
  split.splitter.moveFn = countMove;
  split.splitter.releaseFn = countRelease;
  dialogAddObj(&dlg, &split);
  int key = uikitOpen(&dlg, "Split", 500, 200);
  EXPECT_EQ(split.width, 5) << "painting sets the thickness";

  harnessMouseMove(key, 152, 50);
  harnessDrain();
  uint8_t andMask[32], xorMask[32];
  int hx, hy;
  ASSERT_TRUE(headlessLastCursor(andMask, xorMask, &hx, &hy));
  EXPECT_EQ(hx, 7);
  EXPECT_EQ(hy, 7);
  EXPECT_NE(memcmp(andMask, arrow.andMask, 32), 0);

  harnessMouseDown(key, 152, 50);
  int expected[][2] = {{102, 150}, {103, 101}, {401, 399}, {402, 399}, {300, 298}, {300, 298}};
  for (auto &e : expected) {
    harnessMouseMove(key, e[0], 50);
    harnessDrain();
    EXPECT_EQ(split.splitter.position, e[1]) << "pointer at " << e[0];
  }
  EXPECT_EQ(moves, 3) << "a vertical bar reports real moves only";
  harnessMouseUp(key, 300, 50);
  harnessDrain();
  EXPECT_EQ(releases, 1);
  ASSERT_TRUE(headlessLastCursor(andMask, xorMask, &hx, &hy));
  EXPECT_EQ(memcmp(andMask, arrow.andMask, 32), 0);
  EXPECT_EQ(hx, 1);

  // A horizontal bar reports every drag; a disabled one nothing.
  graphObjDef across = uikitWidget(GO_SPLITTER, 0, 0, 100, 9);
  across.splitter.min = 0;
  across.splitter.max = 50;
  across.splitter.position = 10;
  across.splitter.moveFn = countMove;
  across.window = &dlg.windowKey;
  moves = 0;
  graphObjEvent(ZVEV_LEFT_DOWN, 5, 4, 0, &across);
  graphObjEvent(ZVEV_DRAG, 5, 100, 0, &across);
  graphObjEvent(ZVEV_DRAG, 5, 20, 0, &across);
  EXPECT_EQ(across.splitter.position, 26);
  EXPECT_EQ(moves, 2);
  graphObjEvent(ZVEV_LEFT_UP, 5, 20, 0, &across);
  across.splitter.disabled = 1;
  graphObjEvent(ZVEV_LEFT_DOWN, 5, 4, 0, &across);
  graphObjEvent(ZVEV_DRAG, 5, 10, 0, &across);
  EXPECT_EQ(across.splitter.position, 26);
  EXPECT_EQ(moves, 2);
}

TEST_F(containers, goldenPanelBoxesAndPages)
{
  graphObjDef panel = uikitWidget(GO_SCROLL_PANEL, 10, 15, 140, 90);
  panel.scrollPanel.title = "Objects";
  panel.scrollPanel.gap = 3;
  graphObjDef p1 = probe(4, 0, 110, 30, 30), p2 = probe(4, 0, 110, 30, 60), p3 = probe(4, 0, 110, 30, 90);
  scrollPanelAddObj(&panel, &p1);
  scrollPanelAddObj(&panel, &p2);
  scrollPanelAddObj(&panel, &p3);
  panel.scrollPanel.scroll = 500;
  graphObjDef open = uikitWidget(GO_BOX, 160, 10, 130, 0), shut = open;
  open.box.title = "Open";
  open.box.headerHeight = 20;
  open.box.isOpen = 1;
  graphObjDef inside = probe(8, 6, 60, 16, 150);
  boxAddObj(&open, &inside);
  boxFitHeight(&open);
  shut.top = 10 + open.height + 6;
  shut.box.title = "Shut";
  shut.box.headerHeight = 20;
  graphObjDef tabs = uikitWidget(GO_PAGES, 10, 120, 280, 70);
  multiPageAddPage(&tabs, "First", NULL);
  multiPageAddPage(&tabs, "Second", NULL);
  multiPageAddPage(&tabs, "Third", NULL);
  tabs.pages.current = 1;
  graphObjDef onPage = probe(10, 8, 80, 20, 200);
  multiPageAddObj(&tabs, 1, &onPage);
  dialogAddObj(&dlg, &panel);
  dialogAddObj(&dlg, &open);
  dialogAddObj(&dlg, &shut);
  dialogAddObj(&dlg, &tabs);
  int key = uikitOpen(&dlg, "Containers", 300, 200);
  menusGolden(key, "containers.ppm");
  scrollPanelClear(&panel);
  boxClear(&open);
  multiPageClear(&tabs, 1);
}

}  // namespace
