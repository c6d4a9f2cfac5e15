// The 2D shape mode's view popups.
#include <string.h>

#include <initializer_list>

#include "list.h"
#include "menu.h"
#include "moddoc.h"
#include "shapeint.h"
#include "shapemode.h"
#include "shapetool.h"
#include "view.h"
#include "viewpopup.h"

namespace {

// The five records live as long as the program and are refilled at each opening. A parent entry
// refers to its submenu by address, so a submenu must not be a local of the function that fills
// it.
graphObjDef shapePopup, pointPopup, addCurveMenu, pointTypeMenu, showMenu;

// Wraps a command without parameters in a captureless lambda, which converts to the plain function
// pointer a menu entry takes. The menu record passed in is ignored and the command's result is
// handed on.
#define SHAPE_ITEM(fn) [](graphObjDef *) { return fn(); }

void separator(graphObjDef *m) { menuAddItem(m, NULL, MENU_PLAIN, noAction); }

// Greys a command that has too few selected records: with n = 1, a command needing 2 is greyed and
// one needing 1 stays usable.
int activeFrom(int n, int least) { return n >= least ? MENU_PLAIN : MENU_GREYED; }

}  // namespace

graphObjDef *shapeSubmenuStart(graphObjDef *m, graphObjDef *view)
{
  // Closing comes before clearing, so that no open popup is left showing entries that are gone.
  // The items are then dropped, because menuAddItem appends and a second opening would otherwise
  // list the commands twice.
  if (m->menu.isOpen)
    popupMenuClose(m);
  menuClearItems(m);
  m->type = GO_MENU;
  m->window = view->window;
  m->menu.current = -1;
  m->menu.openSub = -1;
  return m;
}

void shapeMenuClear(graphObjDef *m)
{
  // A record that was never opened is still all zero, so this test skips the close for it. The
  // items must go before the memset, which would wipe the pointers leading to them.
  if (m->menu.isOpen && m->window)
    popupMenuClose(m);
  menuClearItems(m);
  memset((void *)m, 0, sizeof *m);
}

namespace {

// The commands of a point popup: the 2D and the 3D editor fill the same
// records with the same entries.
struct pointCommandsDef {
  graphObjCallbackFn select, corner, continuous, smooth, showOnCurve, showAll, showNone;
  graphObjCallbackFn move, add, remove, straight, spline;
};

void openPointPopup(graphObjDef *view, int x, int y, const pointCommandsDef &c)
{
  graphObjDef *m = view ? modePopupStart(&pointPopup, view) : NULL;
  if (!m)
    return;
  // Counts selection records, which in the point modes stand for points. The popup is rebuilt at
  // each opening, so the greyed entries follow the selection as it is now.
  int n = listCount(modDoc.selection);
  shapeSubmenuStart(&pointTypeMenu, view);
  menuAddItem(&pointTypeMenu, "Corner", MENU_PLAIN, c.corner);
  menuAddItem(&pointTypeMenu, "Continuous", MENU_PLAIN, c.continuous);
  menuAddItem(&pointTypeMenu, "Smooth", MENU_PLAIN, c.smooth);
  shapeSubmenuStart(&showMenu, view);
  menuAddItem(&showMenu, "On curve points", MENU_PLAIN, c.showOnCurve);
  menuAddItem(&showMenu, "All points", MENU_PLAIN, c.showAll);
  menuAddItem(&showMenu, "None", MENU_PLAIN, c.showNone);
  menuAddItem(m, "Select points tool", MENU_PLAIN, c.select);
  separator(m);
  menuAddItem(m, "Point Type", activeFrom(n, 1), noAction, &pointTypeMenu);
  menuAddItem(m, "Show", MENU_PLAIN, noAction, &showMenu);
  separator(m);
  menuAddItem(m, "Move points tool", activeFrom(n, 1), c.move);
  menuAddItem(m, "Add point tool", MENU_PLAIN, c.add);
  menuAddItem(m, "Remove selected points tool", activeFrom(n, 1), c.remove);
  // Straight and Smooth work between points and therefore ask for two selected ones, where Move
  // and Remove are content with one.
  menuAddItem(m, "Straight tool", activeFrom(n, 2), c.straight);
  menuAddItem(m, "Smooth tool", activeFrom(n, 2), c.spline);
  menuAddItem(m, "Bevel tool", activeFrom(n, 1), noAction);
  modePopupOpen(m, view, x, y);
}

}  // namespace

void openShapePointPopup(graphObjDef *view, int x, int y)
{
  // The entries fill pointCommandsDef by position, so their order must be that of its members:
  // select, the three point types, the three show commands, then move, add, remove, straight and
  // spline. Swapping two compiles without complaint and puts a command under the wrong label.
  static const pointCommandsDef commands = {
      SHAPE_ITEM(curve2dPtSel),     SHAPE_ITEM(shapePointsCorner), SHAPE_ITEM(shapePointsContinuous),
      SHAPE_ITEM(shapePointsSmooth), SHAPE_ITEM(shapeShowOnCurve), SHAPE_ITEM(shapeShowAll),
      SHAPE_ITEM(shapeShowNone),    SHAPE_ITEM(curve2dPtMove),     SHAPE_ITEM(curve2dPtAdd),
      SHAPE_ITEM(curve2dPtDel),     SHAPE_ITEM(curve2dPtStraight), SHAPE_ITEM(curve2dPtSpline),
  };
  openPointPopup(view, x, y, commands);
}

void openCurve3dPointPopup(graphObjDef *view, int x, int y)
{
  static const pointCommandsDef commands = {
      SHAPE_ITEM(curve3dPtSel),        SHAPE_ITEM(curve3dPointsCorner), SHAPE_ITEM(curve3dPointsContinuous),
      SHAPE_ITEM(curve3dPointsSmooth), SHAPE_ITEM(curve3dShowOnCurve),  SHAPE_ITEM(curve3dShowAll),
      SHAPE_ITEM(curve3dShowNone),     SHAPE_ITEM(curve3dPtMove),       SHAPE_ITEM(curve3dPtAdd),
      SHAPE_ITEM(curve3dPtDel),        SHAPE_ITEM(curve3dPtStraight),   SHAPE_ITEM(curve3dPtSpline),
  };
  openPointPopup(view, x, y, commands);
}

void openShapePopup(graphObjDef *view, int x, int y)
{
  graphObjDef *m = view ? modePopupStart(&shapePopup, view) : NULL;
  if (!m)
    return;
  // Grouping needs two selected records and the other selection commands one; adding and selecting
  // curves work with an empty selection.
  int n = listCount(modDoc.selection);
  shapeSubmenuStart(&addCurveMenu, view);
  menuAddItem(&addCurveMenu, "Rectangle", MENU_PLAIN, SHAPE_ITEM(shapeAddRectangle));
  menuAddItem(&addCurveMenu, "Circle", MENU_PLAIN, SHAPE_ITEM(shapeAddCircle));
  menuAddItem(&addCurveMenu, "Polygon", MENU_PLAIN, SHAPE_ITEM(shapeAddPolygon));
  menuAddItem(&addCurveMenu, "Text", MENU_PLAIN, SHAPE_ITEM(shapeAddText));
  menuAddItem(m, "Select curves tool", MENU_PLAIN, SHAPE_ITEM(curve2dSel));
  menuAddItem(m, "Edit Ctrl points toolbox", activeFrom(n, 1), SHAPE_ITEM(curve2dPoints));
  separator(m);
  menuAddItem(m, "Add Curve", MENU_PLAIN, noAction, &addCurveMenu);
  menuAddItem(m, "Delete selected curves", activeFrom(n, 1), SHAPE_ITEM(curve2dDel));
  separator(m);
  menuAddItem(m, "Move curve tool", activeFrom(n, 1), SHAPE_ITEM(curve2dMove));
  menuAddItem(m, "Scale curves tool", activeFrom(n, 1), SHAPE_ITEM(shapeToolFreeScale));
  menuAddItem(m, "Uniform scale curves tool", activeFrom(n, 1), SHAPE_ITEM(shapeToolUnifScale));
  menuAddItem(m, "Rotate curves tool", activeFrom(n, 1), SHAPE_ITEM(curve2dRot));
  menuAddItem(m, "Duplicate curves tool", activeFrom(n, 1), SHAPE_ITEM(curve2dDup));
  separator(m);
  menuAddItem(m, "Group curves tool", activeFrom(n, 2), SHAPE_ITEM(curve2dGroup));
  menuAddItem(m, "Ungroup curves tool", activeFrom(n, 1), SHAPE_ITEM(curve2dUngroup));
  modePopupOpen(m, view, x, y);
}

void shapePopupsReset()
{
  // Both popups and their three submenus are listed; a menu added to this file belongs here too,
  // or it keeps its items after a reset.
  for (graphObjDef *m : {&shapePopup, &pointPopup, &addCurveMenu, &pointTypeMenu, &showMenu})
    shapeMenuClear(m);
}

graphObjDef *shapePopupMenu() { return &shapePopup; }
graphObjDef *shapePointPopupMenu() { return &pointPopup; }
