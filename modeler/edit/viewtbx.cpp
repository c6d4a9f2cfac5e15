// The view toolbox and the "View" panel.
#include "viewtbx.h"

#include <string.h>

#include "iconart.h"
#include "moddoc.h"
#include "panelkit.h"
#include "tbxtable.h"
#include "toolid.h"
#include "view.h"

// Switches between the view tools and looks after a small zoom panel. The toolbox callbacks pass a
// tool id to chooseTool, which stores it in the global document and returns the result of the
// toolbox rebuild; the tools themselves do not run here. initViewToolbox fills the static table
// with pictures before it hands the table over. The panel lives in one static record, whose built
// flag prevents a second build and tells the other functions whether there is a panel.
static int chooseTool(int toolId)
{
  modDoc.toolId = toolId;
  return viewRebuildToolboxes();
}

int viewRotate(graphObjDef *) { return chooseTool(TOOL_VIEW_ROTATE); }
int viewClock(graphObjDef *) { return chooseTool(TOOL_VIEW_TURN); }
int viewRightLeft(graphObjDef *) { return chooseTool(TOOL_VIEW_TURN_RIGHT_LEFT); }
int viewUpDown(graphObjDef *) { return chooseTool(TOOL_VIEW_TURN_UP_DOWN); }
int viewZoom(graphObjDef *) { return chooseTool(TOOL_VIEW_ZOOM); }
int viewPan(graphObjDef *) { return chooseTool(TOOL_VIEW_PAN); }
int viewMove(graphObjDef *) { return chooseTool(TOOL_VIEW_MOVE); }
// The return tool is read at the click; openViewToolbox stored it when view mode was entered.
int viewQuit(graphObjDef *) { return chooseTool(modDoc.viewReturnToolId); }

enum { VIEW_TOOLBOX_ENTRIES = 8 };

// Icons come from the built-in pictures at initialisation.  ORDER VIEWTBX
static toolboxEntryDef viewToolbox[] = {
    {NULL, NULL, viewRotate, "Rotate view around selected object with mouse", "viewRotate"},
    {NULL, NULL, viewClock, "Rotate view", "viewClock"},
    {NULL, NULL, viewRightLeft, "Rotate view right/left", "viewRightLeft"},
    {NULL, NULL, viewUpDown, "Rotate view up/down", "viewUpDown"},
    {NULL, NULL, viewZoom, "Zoom", "viewZoom"},
    {NULL, NULL, viewPan, "Pan view", "viewPan"},
    {NULL, NULL, viewMove, "Move view", "viewMove"},
    {NULL, NULL, viewQuit, "Quit view mode", "viewQuit"},
};
static_assert(sizeof viewToolbox / sizeof *viewToolbox == VIEW_TOOLBOX_ENTRIES, "eight view toolbox entries");

// The built-in picture of each entry.  ORDER VIEWTBX
static const char *const viewIconFiles[VIEW_TOOLBOX_ENTRIES] = {
    "viewrotate.tga", "viewclock.tga", "viewrightleft.tga", "viewupdown.tga",
    "viewzoom.tga",   "viewpan.tga",   "viewmove.tga",      "viewquit.tga",
};

int initViewToolbox()
{
  // Entry and picture are paired by index alone, so a row moved in one table has to move in the
  // other too.
  for (int i = 0; i < VIEW_TOOLBOX_ENTRIES; i++)
    viewToolbox[i].icon = iconArtBuiltin(viewIconFiles[i]);
  toolboxSetTable(TBX_VIEW, viewToolbox, VIEW_TOOLBOX_ENTRIES);
  // The overrides come last; run earlier, their icons would be overwritten by the built-in ones.
  return loadToolboxOverrides(VIEW_TOOLBOX_ENTRIES, viewToolbox);
}

// ---- the "View" panel ----

static paramPanelDef zoomPanel;

void buildViewZoomPanel()
{
  // Does nothing when the panel already exists, and gives up before touching the field when it
  // cannot be made.
  if (zoomPanel.built || !paramPanelMake(&zoomPanel, "View", 1, 4, "L:zoom :|||T"))
    return;
  graphObjDef *field = paramField(&zoomPanel.box, 0);
  if (field) {
    field->left = 5;
    field->top = 20;
    field->width = 80;
    field->height = 20;
    field->resize = GO_RESIZE_HEIGHT;
    field->input.editable = 1;
    field->input.enterFn = noAction;
    field->input.changeFn = onViewZoomPanel;
  }
}

graphObjDef *viewZoomPanel() { return zoomPanel.built ? &zoomPanel.box : NULL; }

int onViewZoomPanel(graphObjDef *)
{
  if (viewParamArea()->scrollPanel.needsRedraw)
    viewRebuildParamArea();
  viewRefreshViews();
  return 1;
}

void freeViewZoomPanel()
{
  if (zoomPanel.built)
    paramPanelFree(&zoomPanel);
  // Forget it too, so that a later start in the same process builds it
  // again instead of finding an emptied panel marked as built.
  memset(&zoomPanel, 0, sizeof zoomPanel);
}
