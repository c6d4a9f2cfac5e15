// Menus: menu bar sessions (click, click; drag through; hovering the bar),
// greyed items in every kind of menu, popup and submenu placement at the
// window's edges, the pixels under every closed menu, item bounds and the
// bar's layout; golden images of an open drop-down with its submenu and of
// a popup.
#include <string.h>

#include "menukit.h"
#include "raster.h"

namespace {

struct firedDef {
  int count;
  graphObjDef *level;  // the menu or popup holding the item
  int index;           // its current item when it fired
};
firedDef menuFired;
int recordFire(graphObjDef *m) { return menuFired.count++, menuFired.level = m, menuFired.index = m->menu.current, 1; }

int openFnCalls;
int greyFirstOnOpen(graphObjDef *m)
{
  openFnCalls++;
  m->menu.items[0].kind = MENU_GREYED;
  return 1;
}

// A view under the bar: a striped picture (so restored pixels are worth
// checking) that opens the dialog's popup on a right press.
popupMenuDef *viewPopup;
int paintView(graphObjDef *w)
{
  selectWindow(*w->window);
  setClipRect(w->left, w->top, w->left + w->width, w->top + w->height);
  for (int y = w->top; y < w->top + w->height; y += 6) {
    goFill(y / 6 % 2 ? 30 : 180, w->left, y, w->left + w->width, y + 5);
    goDrawText(GO_BLACK, "under the menus", w->left + 8 + y % 40, y + 5);
  }
  setClipRect(0, 0, 0, 0);
  return 1;
}
int viewEvent(int kind, int x, int y, int, graphObjDef *)
{
  if (kind == ZVEV_RIGHT_DOWN && viewPopup)
    menuPopup(x, y, viewPopup);
  return 1;
}

class menus : public menuTestBase {
 protected:
  graphObjDef bar, file, edit, recent, older, view;
  popupMenuDef pop;
  int key = 0;

  void SetUp() override
  {
    menuTestBase::SetUp();
    menuFired = {0, NULL, -1};
    openFnCalls = 0;
    bar = uikitWidget(GO_MENU_BAR, 0, 0, 260, 27);
    bar.menuBar.gap = 4;
    file = uikitWidget(GO_MENU, 0, 0, 0, 0);
    file.menu.title = "File";
    edit = file;
    edit.menu.title = "Edit";
    recent = uikitWidget(GO_MENU, 0, 0, 0, 0);
    older = recent;
    pop = recent;
    menuAddItem(&file, "Open", MENU_PLAIN, recordFire);
    menuAddItem(&file, "Recent", MENU_PLAIN, NULL, &recent);
    menuAddItem(&file, "", MENU_PLAIN, NULL);
    menuAddItem(&file, "Locked", MENU_GREYED, recordFire);
    menuAddItem(&file, "Grid", MENU_CHECKED, recordFire);
    menuAddItem(&file, "Snap", MENU_MARKED, recordFire);
    menuAddItem(&edit, "Undo", MENU_PLAIN, recordFire);
    menuAddItem(&edit, "Redo", MENU_PLAIN, recordFire);
    menuAddItem(&recent, "a.scn", MENU_PLAIN, recordFire);
    menuAddItem(&recent, "b.scn", MENU_GREYED, recordFire);
    menuAddItem(&recent, "Older", MENU_PLAIN, NULL, &older);
    menuAddItem(&older, "z.scn", MENU_PLAIN, recordFire);
    menuAddItem(&pop, "Cut", MENU_PLAIN, recordFire);
    menuAddItem(&pop, "Frozen", MENU_GREYED, recordFire);
    menuAddItem(&pop, NULL, MENU_PLAIN, NULL);
    menuAddItem(&pop, "Wire", MENU_CHECKED, recordFire);
    menuAddItem(&pop, "Solid", MENU_MARKED, recordFire);
    menuAddItem(&pop, "Recent", MENU_PLAIN, NULL, &recent);
    view = uikitWidget(GO_FREE, 0, 28, 260, 172);
    view.app.drawFn = paintView;
    view.app.eventFn = viewEvent;
    dialogAddObj(&dlg, &view);
    dialogAddObj(&dlg, &bar);
    menuBarAddMenu(&bar, &file);
    menuBarAddMenu(&bar, &edit);
    dlg.popup = &pop;
    pop.window = &dlg.windowKey;
    viewPopup = &pop;
    key = uikitOpen(&dlg, "Menus", 260, 200);
  }
  void TearDown() override
  {
    viewPopup = NULL;
    menuBarClear(&bar);
    menuTestBase::TearDown();
  }

  // Centre of item i of a menu widget's drop-down or of an open popup.
  void dropItem(graphObjDef *m, int i, int *x, int *y)
  {
    int dx, dy, dw, dh;
    menuDropRect(m, &dx, &dy, &dw, &dh);
    *x = dx + 20;
    *y = dy + 3 + i * lineHeight + lineHeight / 2;
  }
  void popupItem(const graphObjDef *p, int i, int *x, int *y)
  {
    *x = p->left + 20;
    *y = p->top + 3 + i * lineHeight + lineHeight / 2;
  }
  void clickTitle(const graphObjDef *m)
  {
    uikitClickObj(m);
    harnessDrain();
  }
  // Opens the menu by its title and rests the pointer on item i, at (x, y).
  void openOnItem(graphObjDef *m, int i, int *x, int *y)
  {
    clickTitle(m);
    dropItem(m, i, x, y);
    moveTo(*x, *y);
  }
  void moveTo(int x, int y)
  {
    harnessMouseMove(key, x, y);
    harnessDrain();
  }
  void clickAt(int x, int y)
  {
    harnessClick(key, x, y);
    harnessDrain();
  }
  // A right click on the view: its press opens the popup there, its release
  // is the one the popup swallows.
  void rightClick(int x, int y)
  {
    harnessMouseDown(key, x, y, RAW_BUTTON_RIGHT);
    harnessMouseUp(key, x, y, RAW_BUTTON_RIGHT);
    harnessDrain();
  }
  // Every menu closed and the pointer off the bar (no title keeps a hover
  // look): the window is as it was before the session.
  void expectRestored(const std::vector<uint32_t> &before)
  {
    moveTo(250, 190);
    EXPECT_TRUE(menusUnchanged(key, before));
  }
};

TEST_F(menus, clickThenClickFiresAndRestoresThePixels)
{
  std::vector<uint32_t> before = menusSnapshot(key);
  clickTitle(&file);
  ASSERT_EQ(file.menu.isOpen, 1) << "the release that ends the opening click leaves the menu open";
  EXPECT_EQ(bar.menuBar.openMenu, &file);
  EXPECT_EQ(dialogPressedObj(), &bar) << "the bar holds the capture while its menu is open";
  EXPECT_NE(menusSnapshot(key), before);
  int x, y;
  dropItem(&file, 5, &x, &y);
  moveTo(x, y);
  EXPECT_EQ(file.menu.current, 5);
  clickAt(x, y);
  EXPECT_EQ(menuFired.count, 1);
  EXPECT_EQ(menuFired.level, &file);
  EXPECT_EQ(menuFired.index, 5);
  EXPECT_EQ(file.menu.isOpen, 0);
  EXPECT_EQ(file.menu.saveImage, 0);
  EXPECT_EQ(dialogPressedObj(), nullptr);
  expectRestored(before);
}

TEST_F(menus, clickOutsideClosesWithoutFiring)
{
  std::vector<uint32_t> before = menusSnapshot(key);
  clickTitle(&file);
  clickAt(200, 150);
  EXPECT_EQ(file.menu.isOpen, 0);
  EXPECT_EQ(menuFired.count, 0);
  EXPECT_EQ(dialogPressedObj(), nullptr);
  // The next press reaches the widgets again.
  harnessMouseDown(key, 200, 150, RAW_BUTTON_RIGHT);
  harnessDrain();
  EXPECT_EQ(pop.menu.isOpen, 1);
  harnessMouseUp(key, 200, 150, RAW_BUTTON_RIGHT);
  clickAt(5, 190);
  EXPECT_EQ(pop.menu.isOpen, 0);
  expectRestored(before);
}

TEST_F(menus, pressDragReleaseFiresInOneGesture)
{
  int tx, ty, x, y;
  uikitObjCentre(&file, &tx, &ty);
  dropItem(&file, 4, &x, &y);
  uikitDrag(key, tx, ty, x, y);
  harnessDrain();
  EXPECT_EQ(menuFired.count, 1);
  EXPECT_EQ(menuFired.index, 4);
  EXPECT_EQ(file.menu.isOpen, 0);
  EXPECT_EQ(dialogPressedObj(), nullptr);
}

TEST_F(menus, hoveringTheBarSwitchesMenus)
{
  std::vector<uint32_t> before = menusSnapshot(key);
  clickTitle(&file);
  uikitMoveOver(&edit);
  harnessDrain();
  EXPECT_EQ(file.menu.isOpen, 0);
  EXPECT_EQ(file.menu.saveImage, 0);
  EXPECT_EQ(edit.menu.isOpen, 1);
  EXPECT_EQ(bar.menuBar.openMenu, &edit);
  uikitMoveOver(&file);
  harnessDrain();
  EXPECT_EQ(edit.menu.isOpen, 0);
  EXPECT_EQ(file.menu.isOpen, 1);
  // Clicking the open menu's own title closes it.
  clickTitle(&file);
  EXPECT_EQ(file.menu.isOpen, 0);
  EXPECT_EQ(menuFired.count, 0);
  expectRestored(before);
}

TEST_F(menus, greyedItemsAreHighlightedButNeverFire)
{
  std::vector<uint32_t> before = menusSnapshot(key);
  int x, y;
  // In a drop-down.
  openOnItem(&file, 3, &x, &y);
  EXPECT_EQ(file.menu.current, 3);
  clickAt(x, y);
  EXPECT_EQ(file.menu.isOpen, 0);
  // In a submenu of the drop-down.
  openOnItem(&file, 1, &x, &y);
  ASSERT_EQ(recent.menu.isOpen, 1);
  popupItem(&recent, 1, &x, &y);
  moveTo(x, y);
  EXPECT_EQ(recent.menu.current, 1);
  clickAt(x, y);
  EXPECT_EQ(file.menu.isOpen, 0);
  EXPECT_EQ(recent.menu.isOpen, 0);
  // In a popup.
  rightClick(60, 60);
  ASSERT_EQ(pop.menu.isOpen, 1);
  popupItem(&pop, 1, &x, &y);
  moveTo(x, y);
  EXPECT_EQ(pop.menu.current, 1);
  clickAt(x, y);
  EXPECT_EQ(pop.menu.isOpen, 0);
  EXPECT_EQ(menuFired.count, 0);
  expectRestored(before);
}

TEST_F(menus, popupNearTheBottomRightOpensUpAndLeft)
{
  std::vector<uint32_t> before = menusSnapshot(key);
  int px = 250, py = 190;
  rightClick(px, py);
  ASSERT_EQ(pop.menu.isOpen, 1);
  // The longest label, "Recent", leads to a submenu: 8 more for its arrow.
  int w = 22 + charWidth * 6 + 8, h = 6 * lineHeight + 6;
  EXPECT_EQ(pop.width, w);
  EXPECT_EQ(pop.height, h);
  EXPECT_EQ(pop.left, px - w - 1);
  EXPECT_EQ(pop.top, py - h - 1);
  int x, y;
  popupItem(&pop, 3, &x, &y);
  moveTo(x, y);
  clickAt(x, y);
  EXPECT_EQ(menuFired.count, 1);
  EXPECT_EQ(menuFired.level, &pop);
  EXPECT_EQ(menuFired.index, 3);
  EXPECT_EQ(pop.menu.isOpen, 0);
  expectRestored(before);
}

TEST_F(menus, popupRightDragThroughFiresOnRelease)
{
  std::vector<uint32_t> before = menusSnapshot(key);
  harnessMouseDown(key, 60, 60, RAW_BUTTON_RIGHT);
  harnessDrain();
  int x, y;
  popupItem(&pop, 0, &x, &y);
  harnessMouseMove(key, x, y);
  harnessMouseUp(key, x, y, RAW_BUTTON_RIGHT);
  harnessDrain();
  EXPECT_EQ(menuFired.count, 1);
  EXPECT_EQ(menuFired.index, 0);
  EXPECT_EQ(pop.menu.isOpen, 0);
  expectRestored(before);
}

TEST_F(menus, submenusOpenBesideTheirItemAndFlipLeftAtTheEdge)
{
  int x, y, dx, dy, dw, dh;
  clickTitle(&file);
  menuDropRect(&file, &dx, &dy, &dw, &dh);
  dropItem(&file, 1, &x, &y);
  moveTo(x, y);
  ASSERT_EQ(recent.menu.isOpen, 1);
  EXPECT_EQ(recent.left, dx + dw + 1) << "room on the right";
  EXPECT_EQ(recent.top, dy + lineHeight);
  clickAt(200, 150);
  EXPECT_EQ(recent.menu.isOpen, 0);

  // A popup whose right side leaves no room: its submenu opens on its left.
  std::vector<uint32_t> before = menusSnapshot(key);
  rightClick(180, 40);
  ASSERT_EQ(pop.menu.isOpen, 1);
  ASSERT_EQ(pop.left, 180);
  popupItem(&pop, 5, &x, &y);
  moveTo(x, y);
  ASSERT_EQ(recent.menu.isOpen, 1);
  EXPECT_EQ(recent.left, pop.left - 1 - recent.width);
  // Deeper still: "Older" has room on the right of its submenu again, over
  // the popup itself; the pointer reaches it through the popup.
  popupItem(&recent, 2, &x, &y);
  moveTo(x, y);
  ASSERT_EQ(older.menu.isOpen, 1);
  EXPECT_EQ(older.left, recent.left + recent.width + 1);
  popupItem(&older, 0, &x, &y);
  ASSERT_GT(x, pop.left);
  ASSERT_LT(x, pop.left + pop.width);
  moveTo(x, y);
  EXPECT_EQ(older.menu.isOpen, 1) << "the deepest level keeps the chain open";
  EXPECT_EQ(older.menu.current, 0);
  clickAt(x, y);
  EXPECT_EQ(menuFired.count, 1);
  EXPECT_EQ(menuFired.level, &older);
  EXPECT_EQ(menuFired.index, 0);
  EXPECT_EQ(pop.menu.isOpen + recent.menu.isOpen + older.menu.isOpen, 0);
  expectRestored(before);  // every level put its pixels back
}

// A click on an item that carries a submenu opens it (the pointer may rest
// where hovering opens nothing) and keeps the whole chain open, in a
// drop-down and in a popup, at every depth; the next click chooses.
TEST_F(menus, clickingASubmenuItemOpensItAndKeepsTheMenuOpen)
{
  struct caseDef {
    const char *what;
    bool popup;
  } cases[] = {{"drop-down", false}, {"popup", true}};
  std::vector<uint32_t> before = menusSnapshot(key);
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.what);
    menuFired = {0, NULL, -1};
    graphObjDef *top = c.popup ? &pop : &file;
    int row = c.popup ? 5 : 1, x, y;
    if (c.popup) {
      rightClick(60, 60);
      popupItem(&pop, row, &x, &y);
    } else {
      clickTitle(&file);
      dropItem(&file, row, &x, &y);
    }
    ASSERT_EQ(top->menu.isOpen, 1);
    // Right of the arrow's band: resting there opens nothing, a click does.
    int dx = top->left, dw = top->width, dy, dh;
    if (!c.popup)
      menuDropRect(&file, &dx, &dy, &dw, &dh);
    x = dx + dw - 3;
    moveTo(x, y);
    ASSERT_EQ(recent.menu.isOpen, 0);
    clickAt(x, y);
    EXPECT_EQ(top->menu.isOpen, 1);
    EXPECT_EQ(recent.menu.isOpen, 1);
    clickAt(x, y);  // again: it stays open
    EXPECT_EQ(top->menu.isOpen, 1);
    ASSERT_EQ(recent.menu.isOpen, 1);
    popupItem(&recent, 2, &x, &y);
    moveTo(x, y);
    clickAt(x, y);
    EXPECT_EQ(recent.menu.isOpen, 1);
    ASSERT_EQ(older.menu.isOpen, 1);
    EXPECT_EQ(menuFired.count, 0);
    popupItem(&older, 0, &x, &y);
    moveTo(x, y);
    clickAt(x, y);
    EXPECT_EQ(menuFired.count, 1);
    EXPECT_EQ(menuFired.level, &older);
    EXPECT_EQ(top->menu.isOpen + recent.menu.isOpen + older.menu.isOpen, 0);
    EXPECT_EQ(bar.menuBar.openMenu, nullptr);
    expectRestored(before);
  }
  // A click outside still closes a menu whose submenu a click opened.
  int x, y;
  clickTitle(&file);
  dropItem(&file, 1, &x, &y);
  moveTo(x, y);
  clickAt(x, y);
  ASSERT_EQ(recent.menu.isOpen, 1);
  clickAt(200, 150);
  EXPECT_EQ(file.menu.isOpen + recent.menu.isOpen, 0);
  EXPECT_EQ(menuFired.count, 1);
  expectRestored(before);
  clickTitle(&edit);
  EXPECT_EQ(edit.menu.isOpen, 1);
}

// Escape closes a drop-down with its open submenu, and a popup, firing
// nothing and putting the pixels back; the bar lets go of the capture, so
// the next click reaches the widgets.
TEST_F(menus, escapeClosesAnOpenMenu)
{
  std::vector<uint32_t> before = menusSnapshot(key);
  int x, y;
  openOnItem(&file, 1, &x, &y);
  ASSERT_EQ(recent.menu.isOpen, 1);
  harnessKey(key, ZVK_ESCAPE);
  harnessDrain();
  EXPECT_EQ(file.menu.isOpen + recent.menu.isOpen, 0);
  EXPECT_EQ(bar.menuBar.openMenu, nullptr);
  EXPECT_EQ(dialogPressedObj(), nullptr);
  EXPECT_EQ(menuFired.count, 0);
  expectRestored(before);

  rightClick(60, 60);
  ASSERT_EQ(pop.menu.isOpen, 1);
  harnessKey(key, ZVK_ESCAPE);
  harnessDrain();
  EXPECT_EQ(pop.menu.isOpen, 0);
  EXPECT_EQ(menuFired.count, 0);
  expectRestored(before);
  clickTitle(&edit);
  EXPECT_EQ(edit.menu.isOpen, 1);
}

// A click lands on an item with no move over it first (the pointer jumped
// there): the item under the click fires, in a drop-down, a submenu and a
// popup; a click on a separator fires nothing.
TEST_F(menus, aClickFiresTheItemUnderItWithoutAMoveFirst)
{
  struct clickCase {
    const char *name;
    bool popup;
    int item;                 // of the drop-down or popup
    int subItem;              // of the submenu the item opens, -1 none
    graphObjDef *firedLevel;  // NULL: nothing fires
    int firedIndex;
  } cases[] = {
      {"drop-down", false, 4, -1, &file, 4},
      {"submenu", false, 1, 0, &recent, 0},
      {"popup", true, 3, -1, &pop, 3},
      {"popup separator", true, 2, -1, NULL, -1},
  };
  for (const clickCase &c : cases) {
    SCOPED_TRACE(c.name);
    menuFired = {0, NULL, -1};
    int x, y;
    if (c.popup) {
      rightClick(60, 60);
      ASSERT_EQ(pop.menu.isOpen, 1);
      pop.menu.current = 0;
      popupItem(&pop, c.item, &x, &y);
    } else {
      clickTitle(&file);
      ASSERT_EQ(file.menu.isOpen, 1);
      dropItem(&file, c.item, &x, &y);
    }
    clickAt(x, y);
    if (c.subItem >= 0) {
      ASSERT_EQ(recent.menu.isOpen, 1);
      recent.menu.current = 2;
      clickAt(recent.left + 20, recent.top + 3 + c.subItem * lineHeight + lineHeight / 2);
    }
    EXPECT_EQ(menuFired.count, c.firedLevel ? 1 : 0);
    EXPECT_EQ(menuFired.level, c.firedLevel);
    EXPECT_EQ(menuFired.index, c.firedIndex);
    EXPECT_EQ(file.menu.isOpen + recent.menu.isOpen + pop.menu.isOpen, 0);
  }
}

// A popup closed by its owner's code, not by a click, leaves the next popup
// to swallow its own opening release: it stays open for a choice.
TEST_F(menus, aPopupClosedByCodeLetsTheNextOneStayOpen)
{
  rightClick(60, 60);
  ASSERT_EQ(pop.menu.isOpen, 1);
  popupMenuClose(&pop);
  EXPECT_EQ(pop.menu.isOpen, 0);
  rightClick(80, 80);
  EXPECT_EQ(pop.menu.isOpen, 1);
  int x, y;
  popupItem(&pop, 0, &x, &y);
  clickAt(x, y);
  EXPECT_EQ(menuFired.count, 1);
  EXPECT_EQ(menuFired.index, 0);
}

TEST_F(menus, movingOffASubmenuRowClosesItOnly)
{
  int x, y;
  openOnItem(&file, 1, &x, &y);
  ASSERT_EQ(recent.menu.isOpen, 1);
  dropItem(&file, 0, &x, &y);
  moveTo(x, y);
  EXPECT_EQ(recent.menu.isOpen, 0);
  EXPECT_EQ(file.menu.openSub, -1);
  EXPECT_EQ(file.menu.isOpen, 1);
  EXPECT_EQ(file.menu.current, 0);
}

TEST_F(menus, openFnRunsBeforeEveryOpening)
{
  file.menu.openFn = greyFirstOnOpen;
  int tx, ty, x, y;
  uikitObjCentre(&file, &tx, &ty);
  dropItem(&file, 0, &x, &y);
  uikitDrag(key, tx, ty, x, y);
  harnessDrain();
  EXPECT_EQ(openFnCalls, 1);
  EXPECT_EQ(menuFired.count, 0) << "the item the open hook greyed does not fire";
}

TEST_F(menus, goldenDropDownWithSubmenu)
{
  int x, y;
  openOnItem(&file, 1, &x, &y);
  menusGolden(key, "dropdown.ppm", 0, 0, 150, 140);
}

TEST_F(menus, goldenPopup)
{
  rightClick(40, 50);
  int x, y;
  popupItem(&pop, 4, &x, &y);
  moveTo(x, y);
  menusGolden(key, "popup.ppm", 35, 45, 82, 124);
}

TEST_F(menus, itemsBeyondTheBoundAreRefused)
{
  graphObjDef m = uikitWidget(GO_MENU, 0, 0, 0, 0);
  for (int i = 0; i < GO_MENU_ITEMS; i++)
    ASSERT_EQ(menuAddItem(&m, "x", MENU_PLAIN, NULL), i);
  EXPECT_EQ(menuAddItem(&m, "one too many", MENU_PLAIN, recordFire), -1);
  EXPECT_EQ(m.menu.count, GO_MENU_ITEMS);
  // A record whose count was set past the bound by hand is read only that far.
  m.menu.count = 1000;
  m.window = &dlg.windowKey;
  int dx, dy, dw, dh;
  menuDropRect(&m, &dx, &dy, &dw, &dh);
  EXPECT_EQ(dh, GO_MENU_ITEMS * lineHeight + 6);
}

TEST_F(menus, barLaysOutTitlesAndRemovesMenus)
{
  EXPECT_EQ(menuBarCount(&bar), 2);
  EXPECT_EQ(file.left, 4);
  EXPECT_EQ(file.top, 3);
  EXPECT_EQ(file.width, 4 * charWidth + 9);
  EXPECT_EQ(file.height, lineHeight + 3);
  EXPECT_EQ(edit.left, file.left + file.width + 4);
  EXPECT_EQ(file.parent, &bar);
  EXPECT_EQ(edit.window, &dlg.windowKey);
  rasterDef icon = {10, 8, NULL};
  graphObjDef tool = uikitWidget(GO_MENU, 0, 0, 0, 0);
  EXPECT_EQ(menuTitleWidth(&tool), 6);
  tool.menu.icon = &icon;
  EXPECT_EQ(menuTitleWidth(&tool), 19);
  tool.menu.title = "Go";
  EXPECT_EQ(menuTitleWidth(&tool), 2 * charWidth + 10 + 12);
  clickTitle(&file);
  menuBarRemoveMenu(&bar, 0);
  EXPECT_EQ(file.menu.isOpen, 0) << "a removed open menu closes";
  EXPECT_EQ(menuBarCount(&bar), 1);
  EXPECT_EQ(edit.left, 4);
}

}  // namespace
