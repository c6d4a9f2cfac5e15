// The View popup and its "From ..." submenu.
#include "viewpopup.h"

#include <string.h>

#include "dialog.h"
#include "draw.h"
#include "menu.h"
#include "raster.h"
#include "rscale.h"
#include "scenelight.h"
#include "view.h"

// Builds the right-click menu of a view and carries out its entries. buildFromSubmenu stores the
// target view and refills one static record; buildViewPopup calls it, refills the other record and
// hangs the first under it, and modePopupStart hangs that result under a further popup. The
// callbacks get a menu, not a view, so they reach the view through viewPopupTarget. Draw modes,
// cameras and spot lights are found by subtracting a first position from the highlighted item's
// position, so the order in which items are added is part of what the callbacks rely on. The
// callbacks that change the view end in a redraw of it.
graphObjDef *viewPopupTarget;

static graphObjDef viewPopup;  // the View popup
static graphObjDef fromMenu;   // its "From ..." submenu

// Item positions the callbacks count from: the first draw-mode entry of the
// View popup, the first camera and the first spot-light entry of "From ...".
enum { FIRST_MODE_ITEM = 4 };
// Set by buildFromSubmenu and good for that build of fromMenu; the camera and spot-light callbacks
// subtract them from the picked position.
static int firstCameraItem, firstSpotItem;

// Camera and spot-light entries beyond this many are listed but do nothing.
enum { FROM_ENTRIES_ACTIVE = 10 };

// ORDER DRAWMODE (VIEW_WIRE_ALL .. VIEW_UV)
static const char *const drawModeLabels[] = {
    "Wire, all", "Wire, visible", "Wire hidden", "Flat shaded", "Textured", "Cartoon", "Silhouette", "Uv projected",
};
// This checks the number of labels, not their order, which has to be kept in step with the VIEW_
// values by hand.
static_assert(sizeof drawModeLabels / sizeof *drawModeLabels == VIEW_UV + 1, "a label for every draw mode");

const char *viewDrawModeLabel(int mode) { return mode >= 0 && mode <= VIEW_UV ? drawModeLabels[mode] : ""; }

graphObjDef *viewPopupMenu() { return &viewPopup; }
graphObjDef *viewFromMenu() { return &fromMenu; }

void viewPopupReset()
{
  // The close comes before the memset because it needs the record's window and open state, which
  // the memset wipes.
  if (viewPopup.menu.isOpen && viewPopup.window)
    popupMenuClose(&viewPopup);
  memset(&viewPopup, 0, sizeof viewPopup);
  memset(&fromMenu, 0, sizeof fromMenu);
  viewPopupTarget = NULL;
  firstCameraItem = firstSpotItem = 0;
}

// ---- building ----

static dialogDef *dialogOfView(graphObjDef *w) { return w && w->window ? dialogFind(*w->window) : NULL; }

// Empties a popup record for a new build in the view's window.
static void startMenu(graphObjDef *m, graphObjDef *view)
{
  // An open popup is closed before its items go, so that no menu stays on the screen over an
  // emptied record.
  if (m->menu.isOpen)
    popupMenuClose(m);
  menuClearItems(m);
  // Type and window are set at every build, because the record starts zeroed and the previous
  // build may have been for a view in another window.
  m->type = GO_MENU;
  m->window = view->window;
  m->menu.current = -1;  // nothing highlighted until the pointer moves
  m->menu.openSub = -1;
}

// A separator is an item with a NULL label and takes up a position like any other, so the position
// arithmetic has to count it.
static void separator(graphObjDef *m) { menuAddItem(m, NULL, MENU_PLAIN, noAction); }

// The count, the listing and fromSpotLightItem share this test; if they differed, an entry would
// pick the wrong light.
static int isSpot(const sceneLightDef *l) { return l->spot != 0; }

graphObjDef *buildFromSubmenu(graphObjDef *view)
{
  // Tested before anything changes, so a failed build leaves the previous target and menu as they
  // were.
  if (!dialogOfView(view))
    return NULL;
  viewPopupTarget = view;
  modDocDef *doc = viewOf(view)->doc;
  startMenu(&fromMenu, view);
  static const struct {
    const char *label;
    graphObjCallbackFn fn;
  } axes[] = {
      {"-x", viewFromMinusX}, {"+x", viewFromPlusX}, {"-y", viewFromMinusY},
      {"+y", viewFromPlusY},  {"-z", viewFromMinusZ}, {"+z", viewFromPlusZ},
  };
  for (const auto &a : axes)
    menuAddItem(&fromMenu, a.label, MENU_PLAIN, a.fn);
  separator(&fromMenu);
  menuAddItem(&fromMenu, "1 view", MENU_PLAIN, [](graphObjDef *) {
    return viewOneView();
  });
  menuAddItem(&fromMenu, "4 std. views", MENU_PLAIN, [](graphObjDef *) {
    return viewFourStdViews();
  });
  separator(&fromMenu);
  // Six directions (0 to 5), a separator (6), two layouts (7, 8) and a separator (9) come before,
  // so the first camera is at 10, and three cameras take 10 to 12.
  firstCameraItem = fromMenu.menu.count;
  int i = 0;
  for (listDef *l = doc->cameras; l; l = l->next, i++) {
    const cameraDef *c = (const cameraDef *)l->item;
    // An unnamed camera is shown as "?" because a NULL label would make a separator of it.
    menuAddItem(&fromMenu, c->name ? c->name : "?", MENU_PLAIN, i < FROM_ENTRIES_ACTIVE ? fromCameraItem : noAction);
  }
  // Counted ahead of the listing, so that the separator is added only when a spot light follows
  // it.
  int spots = 0;
  for (listDef *l = doc->lights; l; l = l->next)
    spots += isSpot((const sceneLightDef *)l->item);
  // The extra 1 is for the separator added next. With three cameras the count is 13 here, the
  // separator takes 13 and the first spot light 14. Without spot lights no entry uses the value.
  firstSpotItem = fromMenu.menu.count + 1;
  if (spots) {
    separator(&fromMenu);
    int k = 0;
    for (listDef *l = doc->lights; l; l = l->next) {
      const sceneLightDef *s = (const sceneLightDef *)l->item;
      if (!isSpot(s))
        continue;
      menuAddItem(&fromMenu, s->name ? s->name : "?", MENU_PLAIN,
                  k < FROM_ENTRIES_ACTIVE ? fromSpotLightItem : noAction);
      // Counts spot lights and not all lights, so other lights in between neither use up one of
      // the active entries nor shift the numbering.
      k++;
    }
  }
  return &fromMenu;
}

static int uvDrawModeOffered(const modDocDef *doc)
{
  // The tools are tested as a range, so a tool id placed between the two bounds is offered the UV
  // mode as well.
  return doc->projectorObject && doc->toolId >= TOOL_PROJECTOR && doc->toolId <= TOOL_UV_LAST;
}

graphObjDef *buildViewPopup(graphObjDef *view)
{
  // The submenu comes first because its build also checks the dialog and sets the target for both
  // menus.
  graphObjDef *from = buildFromSubmenu(view);
  if (!from)
    return NULL;
  viewDef *v = viewOf(view);
  startMenu(&viewPopup, view);
  menuAddItem(&viewPopup, "From ...", MENU_PLAIN, noAction, from);
  separator(&viewPopup);
  menuAddItem(&viewPopup, "View toolbox ...", MENU_PLAIN, [](graphObjDef *) {
    openViewToolbox();
    return 1;
  });
  separator(&viewPopup);
  // The four items added above take positions 0 to 3, so mode m lands at FIRST_MODE_ITEM + m;
  // cartoon, mode 5, is item 9. An item added before this loop means changing that constant.
  for (int m = VIEW_WIRE_ALL; m <= VIEW_SILHOUETTE; m++)
    menuAddItem(&viewPopup, drawModeLabels[m], v->drawMode == m ? MENU_MARKED : MENU_PLAIN, setDrawMode);
  // The UV entry follows the seven others and so shifts none of them. It needs its own callback:
  // at position 11 it would be mode 7, which setDrawMode turns down.
  if (uvDrawModeOffered(v->doc))
    menuAddItem(&viewPopup, drawModeLabels[VIEW_UV], v->drawMode == VIEW_UV ? MENU_MARKED : MENU_PLAIN,
                setUvDrawMode);
  separator(&viewPopup);
  // Greyed in the UV mode, which setUvDrawMode makes orthographic; otherwise checked while the
  // orthographic flag is 0.
  int perspective = v->drawMode == VIEW_UV ? MENU_GREYED : v->orthographic ? MENU_PLAIN : MENU_CHECKED;
  menuAddItem(&viewPopup, "Perspective view", perspective, togglePerspective);
  menuAddItem(&viewPopup, "Light from view point", v->lightFromView ? MENU_CHECKED : MENU_PLAIN,
              toggleLightFromView);
  if (v->drawMode == VIEW_FLAT || v->drawMode == VIEW_PHONG) {
    separator(&viewPopup);
    menuAddItem(&viewPopup, "Set as scene icon", MENU_PLAIN, setSceneIcon);
  }
  return &viewPopup;
}

graphObjDef *modePopupStart(graphObjDef *popup, graphObjDef *view, const char *viewLabel)
{
  // Every mode popup hangs the same static View popup under itself, so this build also redirects
  // the entries of a mode popup built earlier to the view given here.
  graphObjDef *viewMenu = buildViewPopup(view);
  if (!viewMenu)
    return NULL;
  startMenu(popup, view);
  menuAddItem(popup, viewLabel, MENU_PLAIN, noAction, viewMenu);
  separator(popup);
  return popup;
}

void modePopupOpen(graphObjDef *popup, graphObjDef *view, int x, int y)
{
  dialogDef *dlg = dialogOfView(view);
  if (!dlg)
    return;
  dlg->popup = popup;
  menuPopup(x, y, popup);
}

void openViewPopup(graphObjDef *view, int x, int y)
{
  dialogDef *dlg = dialogOfView(view);
  if (!dlg || !buildViewPopup(view))
    return;
  dlg->popup = &viewPopup;
  menuPopup(x, y, &viewPopup);
}

// ---- entries ----

// The view the popups were built for, NULL when it has gone.
static viewDef *target() { return viewPopupTarget ? viewOf(viewPopupTarget) : NULL; }

// Needs a target that is not NULL; the callers have tested target() before they come here.
static int redrawTarget()
{
  graphObjDraw(viewPopupTarget);
  return 1;
}

int setDrawMode(graphObjDef *menu)
{
  viewDef *v = target();
  // Item 6 gives mode 2. A missing menu gives -1 and a menu with nothing highlighted gives -5, and
  // both fail the range test below.
  int mode = menu ? menu->menu.current - FIRST_MODE_ITEM : -1;
  if (!v || mode < VIEW_WIRE_ALL || mode > VIEW_SILHOUETTE)
    return 1;
  v->drawMode = mode;
  return redrawTarget();
}

int setUvDrawMode(graphObjDef *)
{
  viewDef *v = target();
  if (!v)
    return 1;
  v->drawMode = VIEW_UV;
  if (v->displayBitmap)
    freeImage(v->displayBitmap);
  // The id goes back to 0, meaning no image, so that viewRecordFree does not free the same image
  // again.
  v->displayBitmap = 0;
  v->zoom = 1.0f;
  v->orthographic = 1;
  return redrawTarget();
}

// A flag of the target view flipped (nonzero to 0, 0 to 1), then redrawn.
static int toggle(int viewDef::*flag)
{
  viewDef *v = target();
  if (!v)
    return 1;
  v->*flag = v->*flag ? 0 : 1;
  return redrawTarget();
}

// The flag is the opposite of the label: picking the entry while it is checked changes
// orthographic from 0 to 1.
int togglePerspective(graphObjDef *) { return toggle(&viewDef::orthographic); }
int toggleLightFromView(graphObjDef *) { return toggle(&viewDef::lightFromView); }

// The six axis directions: rows 0, 1 and 2 of the matrix.  ORDER AXES
static const float axisRows[6][9] = {
    {0, 1, 0, 0, 0, 1, 1, 0, 0},    // -x
    {0, -1, 0, 0, 0, 1, -1, 0, 0},  // +x
    {0, 0, 1, 1, 0, 0, 0, 1, 0},    // -y
    {0, 0, -1, 1, 0, 0, 0, -1, 0},  // +y
    {1, 0, 0, 0, 1, 0, 0, 0, 1},    // -z
    {-1, 0, 0, 0, 1, 0, 0, 0, -1},  // +z
};

static int fromAxis(int axis)
{
  viewDef *v = target();
  if (!v)
    return 1;
  v->drawMode = VIEW_WIRE_ALL;
  v->lightFromView = 0;
  v->orthographic = 1;
  // The matrix keeps four numbers a row with the translation last, the table three, hence the two
  // strides: row 2, column 1 goes from table place 7 to m[9].
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++)
      v->matrix.m[r * 4 + c] = axisRows[axis][r * 3 + c];
  v->matrix.m[3] = v->matrix.m[7] = 0.0f;
  v->matrix.m[11] = 150.0f;
  return redrawTarget();
}

// The argument is the row of axisRows, so these six callbacks must follow the order of that table.
int viewFromMinusX(graphObjDef *) { return fromAxis(0); }
int viewFromPlusX(graphObjDef *) { return fromAxis(1); }
int viewFromMinusY(graphObjDef *) { return fromAxis(2); }
int viewFromPlusY(graphObjDef *) { return fromAxis(3); }
int viewFromMinusZ(graphObjDef *) { return fromAxis(4); }
int viewFromPlusZ(graphObjDef *) { return fromAxis(5); }

// Only the record changes here; the redraw is left to the caller, as in fromCameraItem.
void viewFromCamera(viewDef *v, const cameraDef *c)
{
  viewLookAlong(v, &c->position, &c->direction);
  v->fov = (int)c->fov;
}

void viewFromSpotLight(viewDef *v, const lightDef *l) { viewLookAlong(v, &l->pos, &l->spotDir); }

int fromCameraItem(graphObjDef *menu)
{
  viewDef *v = target();
  if (!v || !menu)
    return 1;
  // With the first camera at 10, item 12 gives index 2. The index is looked up in the list as it
  // is now, so it fits the label shown only while the cameras are as they were at the build.
  const cameraDef *c = (const cameraDef *)listNth(&v->doc->cameras, menu->menu.current - firstCameraItem);
  if (!c)
    return 1;
  viewFromCamera(v, c);
  return redrawTarget();
}

int fromSpotLightItem(graphObjDef *menu)
{
  viewDef *v = target();
  if (!v || !menu)
    return 1;
  int k = menu->menu.current - firstSpotItem;
  for (listDef *l = v->doc->lights; l; l = l->next) {
    const sceneLightDef *s = (const sceneLightDef *)l->item;
    // k goes down only on spot lights, because the && stops before it for the others. For a plain
    // light and two spots, k = 1 finds the second spot.
    if (isSpot(s) && k-- == 0) {
      viewFromSpotLight(v, s);
      return redrawTarget();
    }
  }
  return 1;
}

// Works on the global document, not on the popup's target. A view tool is not stored as the return
// tool: if opening the toolbox again during a zoom stored the zoom tool, viewQuit would lead back
// into view mode.
void openViewToolbox()
{
  modDocDef *doc = &modDoc;
  // The return tool has its own field: savedToolId may hold a running
  // sub-step's requesting code, which must survive a visit to view mode.
  if (doc->toolId < TOOL_VIEW_ROTATE || doc->toolId > TOOL_VIEW_MOVE)
    doc->viewReturnToolId = doc->toolId;
  doc->toolId = TOOL_VIEW_ROTATE;
  viewRebuildToolboxes();
}

int setSceneIcon(graphObjDef *)
{
  viewDef *v = target();
  // The sizes must be above 0 because one is divided by the other below.
  if (!v || !v->renderRaster || v->renderRaster->width <= 0 || v->renderRaster->height <= 0)
    return 1;
  modDocDef *doc = v->doc;
  rasterFree(doc->icon);
  doc->icon = NULL;
  int w = v->renderRaster->width, h = v->renderRaster->height, iw, ih;
  // A raster of 640 x 480 gives r = 0.75 and an icon of 100 x 75; 480 x 640 gives 75 x 100.
  if (w >= h) {
    float r = (float)h / (float)w;
    iw = 100;
    ih = (int)(100.0f * r);
  } else {
    float r = (float)w / (float)h;
    ih = 100;
    iw = (int)(100.0f * r);
  }
  // A sliver of a raster still gives a picture.
  doc->icon = rasterScale(v->renderRaster, iw > 0 ? iw : 1, ih > 0 ? ih : 1);
  return 1;
}
