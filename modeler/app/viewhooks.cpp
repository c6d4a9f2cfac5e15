// Joins the views (modeler/edit) to the shell: the views' colours from the
// rc table, and the shell's services the views and the editing tools reach
// through their hook table (refresh, area toggle, layout, cursors, the info
// text, the toolbox column, the undo ring, the parameter area, the pick box),
// and the shell's commands the object tools run (transform dialogs, delete).
#include <stdlib.h>
#include <string.h>

#include "editcmd.h"
#include "facepopup.h"
#include "facetool.h"
#include "iconart.h"
#include "mainwin.h"
#include "objtbx.h"
#include "objtools.h"
#include "paramarea.h"
#include "startup.h"
#include "tables.h"
#include "toolbox.h"
#include "undo.h"
#include "viewcfg.h"
#include "view.h"

// ORDER VIEWCOLORS
static const struct {
  const char *key;
  int viewColorsDef::*slot;
} colorKeys[] = {
    {"unselectedColor", &viewColorsDef::unselectedColor},
    {"unselectedBackColor", &viewColorsDef::unselectedBackColor},
    {"selectedColor", &viewColorsDef::selectedColor},
    {"selectedBackColor", &viewColorsDef::selectedBackColor},
    {"selectedPartColor", &viewColorsDef::selectedPartColor},
    {"selectedPartBackColor", &viewColorsDef::selectedPartBackColor},
    {"cameraColor", &viewColorsDef::cameraColor},
    {"unselectedCameraColor", &viewColorsDef::unselectedCameraColor},
    {"lightColor", &viewColorsDef::lightColor},
    {"unselectedLightColor", &viewColorsDef::unselectedLightColor},
    {"axes3dColor", &viewColorsDef::axes3dColor},
    {"unselectedAxes3dColor", &viewColorsDef::unselectedAxes3dColor},
    {"unselectedBoxColor", &viewColorsDef::unselectedBoxColor},
    {"selectedBoxColor", &viewColorsDef::selectedBoxColor},
    {"wireBackColor", &viewColorsDef::wireBackColor},
    {"shadedBackColor", &viewColorsDef::shadedBackColor},
    {"gridColor", &viewColorsDef::gridColor},
};
static_assert(sizeof colorKeys / sizeof colorKeys[0] == sizeof(viewColorsDef) / sizeof(int), "every colour has its key");

void shellReadViewColors()
{
  for (const auto &c : colorKeys) {
    const char *text = rcString(c.key, NULL);
    char *end = NULL;
    unsigned long rgb = text ? strtoul(text, &end, 0) : 0;
    if (text && end != text && rgb <= 0xFFFFFF)
      viewColors.*c.slot = colorIndexFromRgb((uint32_t)rgb);
  }
}

int *viewColorOfKey(const char *key)
{
  for (const auto &c : colorKeys)
    if (key && strcmp(c.key, key) == 0)
      return &(viewColors.*c.slot);
  return NULL;
}

// The shell's cursor (startup.h: 0 view, 1 move, 2 rotate, 3 scale, 4
// default) of a view cursor.
static int shellCursorOf(int which)
{
  switch (which) {
    case VIEW_CURSOR_VIEW: return 0;
    case VIEW_CURSOR_MOVE: return 1;
    case VIEW_CURSOR_TURN: return 2;
    case VIEW_CURSOR_SCALE: return 3;
    default: return 4;
  }
}

void shellInstallViewHooks()
{
  shellReadViewColors();
  viewHooks.refreshAll = refreshAll;
  viewHooks.hideAll = [] { toggleAllAreas(NULL); };
  viewHooks.relayout = relayoutWindow;
  viewHooks.setCursor = [](int which) { shellSetCursor(shellCursorOf(which)); };
  viewHooks.infoText = showInfoText;
  viewHooks.infoTextShown = getInfoText;
  viewHooks.statusText = [](const char *text) {
    setStatusText(text);
    redrawStatusLine();
  };
  viewHooks.rebuildToolboxes = rebuildToolboxes;
  viewHooks.undoRecord = undoRecord;
  viewHooks.undoDropLast = undoDropLast;
  viewHooks.undoRecordObjects = undoRecordObjects;
  viewHooks.undoMarkStop = undoMarkStop;
  viewHooks.undoDropEditorSteps = undoDropEditorSteps;
  viewHooks.undoDropIfUnchanged = undoDropIfUnchanged;
  viewHooks.refreshViews = refreshViews;
  viewHooks.rebuildParamArea = rebuildParamArea;
  viewHooks.refreshParamArea = refreshParamArea;
  viewHooks.selBoxSize = [] { return startSettings.selBoxSize > 0 ? startSettings.selBoxSize : 1; };
  viewHooks.oneView = [] { return viewsOne(NULL); };
  viewHooks.fourStdViews = [] { return viewsFourStandard(NULL); };
  viewHooks.configDialog = viewConfigHook;
  objToolHooks.moveDialog = moveSelectionDialog;
  objToolHooks.rotateDialog = rotateSelectionDialog;
  objToolHooks.scaleDialog = scaleSelectionDialog;
  objToolHooks.objDel = objDel;
  viewHooks.paramArea = getParamArea;
  viewHooks.undoRecordPanelEdit = undoRecordPanelEdit;
  viewHooks.resetToolboxSelection = resetToolboxSelection;
  // The face tools' popups.
  faceToolHooks.openFacePopup = openFacePopup;
  faceToolHooks.openSelFacePopup = openSelFacePopup;
}
