// Joins the views (modeler/edit) to the shell: the views' colours from the
// rc table, and the shell's services the views reach through their hook
// table (refresh, area toggle, layout, cursors, the info text).
#include <stdlib.h>
#include <string.h>

#include "mainwin.h"
#include "startup.h"
#include "tables.h"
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

void shellInstallViewHooks()
{
  shellReadViewColors();
  viewHooks.refreshAll = refreshAll;
  viewHooks.hideAll = [] { toggleAllAreas(NULL); };
  viewHooks.relayout = relayoutWindow;
  viewHooks.setCursor = [](int which) { shellSetCursor(which == VIEW_CURSOR_VIEW ? 0 : 4); };
  viewHooks.infoText = showInfoText;
}
