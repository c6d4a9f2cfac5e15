// The menu bar with its eleven menus and seven submenus, the top bar, the
// static widgets of the main window and the four view records: made once by
// buildMenus at start-up and kept for the run.  Menu labels and titles may
// be replaced by the resource file's `mnu` keys; items marked for developers
// exist only when the document's developer flag is set.
#pragma once

#include "graphobj.h"

struct modDocDef;

// The menus of the bar, in order.
enum {
  MENU_FILE, MENU_EDIT, MENU_VIEWS, MENU_EFFECTS, MENU_OBJECTS, MENU_MATERIALS,
  MENU_ANIMATION, MENU_RENDERING, MENU_SCRIPT, MENU_OPTIONS, MENU_HELP,
  MENU_COUNT
};
// The submenus.
enum {
  POPUP_EXPORT, POPUP_IMPORT, POPUP_MODIFIERS, POPUP_BASE_OBJECTS, POPUP_THICK_OBJECTS,
  POPUP_SCRIPTED_OBJECTS, POPUP_SCRIPTS,
  POPUP_COUNT
};

// Value of an item's itemData (its rc key otherwise) that leaves the item out
// of the generated help.
#define MENU_NOT_IN_HELP ((void *)1)

// The menu widgets and popup records; NULL outside the lists.
graphObjDef *mainMenu(int n);
graphObjDef *mainPopup(int n);

// The scene browser's user data.
struct browserDef {
  modDocDef *doc;
  int scroll;      // 0..1000 of the current list
  int dragging;    // 1 while the left button drags the scroll bar
};

// Builds everything once (a second call returns at once): icons, menus,
// widgets, view records; registers the widgets with the main dialog, lays
// the window out for 780 x 560 and gives the views their start orientation.
void buildMenus();
// 1 once buildMenus has run.
int menusBuilt();

// At exit: frees the four view records, the browser record and the icon
// copies; the built flag stays.
void freeMainWindowRecords();
// Tests: freeMainWindowRecords, the built flag cleared, every menu emptied.
void menusReset();
