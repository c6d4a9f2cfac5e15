// Menus: the menu widget (GO_MENU), a title that drops a list of items open
// under itself; the menu bar (GO_MENU_BAR), a row of menu widgets that
// switches to the title under the pointer while one of them is open; and the
// popup menu, a free-standing list of items opened at a point (context menus
// and the submenus of items).  A popup is a graphObjDef of type GO_MENU that
// is never added to a dialog: its window, top, left, width and height are
// used, with its `menu` data.
//
// Items are plain, greyed (highlighted, never fired), checked or marked, and
// may carry a submenu, itself a popup, opened beside the item when the
// pointer rests on it; a click on such an item opens its submenu (or leaves
// it open) and keeps the menu open.  Every open drop-down, popup and submenu saves the
// window pixels under it when it opens and puts them back when it closes.
// Escape closes an open drop-down or popup with its submenus; menus take no
// other key.  A release fires the item it lands on, moved over or not.
//
// Module state: two swallow flags (menu bars, popups), each set when a menu
// opens so that the release ending the opening click leaves it open.
#pragma once

#include <stddef.h>

#include "graphobj.h"

// Item kinds.
enum {
  MENU_PLAIN = 0,
  MENU_GREYED = 2,   // highlighted but never fires
  MENU_CHECKED = 3,  // a check mark before the label
  MENU_MARKED = 4    // a dot before the label
};

// Painters and handlers of the dispatch table; they run inside graphObjDraw's
// painting protocol.  An open menu's drop-down is drawn outside its parent's
// clip (the bar), since it hangs below it.
void menuPaint(graphObjDef *w);
int menuEvent(int kind, int x, int y, int key, graphObjDef *w);
void menuBarPaint(graphObjDef *w);
int menuBarEvent(int kind, int x, int y, int key, graphObjDef *w);

// Appends an item to a menu widget or popup record; returns its index, or -1
// when the menu already holds GO_MENU_ITEMS items (nothing changes).
int menuAddItem(graphObjDef *menu, const char *label, int kind, graphObjCallbackFn callback,
                graphObjDef *submenu = NULL);

// Width of a menu's title: without title the icon's width + 9 (6 without
// icon); with a title of text width tw, tw + icon width + 12 (tw + 9 without).
int menuTitleWidth(graphObjDef *menu);
// Appends the menu to the bar (its window becomes the bar's, its parent the
// bar) and lays every title out from bar left + gap, gap apart, at bar top +
// 3, lineHeight + 3 high.  Returns the number of menus the bar had, -1 when
// memory runs out.
int menuBarAddMenu(graphObjDef *bar, graphObjDef *menu);
// Unlinks the n-th menu (closing it when open) and lays the rest out again.
void menuBarRemoveMenu(graphObjDef *bar, int n);
int menuBarCount(graphObjDef *bar);
// Empties the bar's list; the menu widgets stay.
void menuBarClear(graphObjDef *bar);

// Opens p at (x, y) in the window its `window` field names: 22 + charWidth x
// the longest label wide (8 more for a label with a submenu arrow), count x
// lineHeight + 6 high; it opens to the left
// of x when it would reach the window's right edge and above y when it would
// reach the bottom.  A popup already open is closed first.  `current` keeps
// its value from the last opening.
void menuPopup(int x, int y, popupMenuDef *p);
// Closes the open submenu, the drop-down (pixels put back) and repaints the
// title.
void menuClose(graphObjDef *menu);
// Closes the open submenu first, puts the pixels under p back, isOpen 0;
// the next popup swallows its opening release again, whether p closed on
// an event or was closed by code.
void popupMenuClose(popupMenuDef *p);
// popupMenuDraw and popupMenuEvent (graphobj.h) are defined here.

// The rectangle (x, y, width, height) of a menu widget's drop-down, in the
// font of its window.
void menuDropRect(graphObjDef *menu, int *x, int *y, int *w, int *h);

// Small black-outline arrows shared by the toolkit's painters, in the current
// colour: a 4 x 7 right-pointing and a 7 x 4 downward triangle with their
// top-left corner at (x, y).
void menuDrawRightTriangle(int x, int y);
void menuDrawDownTriangle(int x, int y);

// Tests: both swallow flags back to 1.
void menuReset();
