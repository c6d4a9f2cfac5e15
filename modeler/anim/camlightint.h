// Inside the camera and light modes: what their tools share.
#pragma once

#include "graphobj.h"
#include "vec3d.h"

struct cameraDef;
struct sceneLightDef;

// Colour of the rubber bands (XOR drawing); Enter arrives as a character.
enum { CAMLIGHT_RUBBER_COLOR = 210 };

// 1 when (x, y) lies within the handle half-size of (hx, hy) on both axes,
// the edges counting when ends is set.
int camlightOnHandle(int x, int y, int hx, int hy, int ends);
// Moves p under the pointer at p's own eye depth, snapped to the grid.
void camlightPlaceUnder(graphObjDef *view, int x, int y, point3dDef *p);
// The view's info text, the cursor, the shell's refresh of everything.
void camlightInfo(graphObjDef *view, const char *text);
void camlightCursor(int which);
void camlightRefreshAll();
// The selection becomes one record naming the camera or the light.
void camlightSelectOnly(cameraDef *camera, sceneLightDef *light);
// Frees the selection records naming the camera or the light.
void camlightDeselect(cameraDef *camera, sceneLightDef *light);

// One entry of a mode's menu.
struct camlightMenuItemDef {
  const char *label;
  int kind;                     // MENU_PLAIN or MENU_GREYED
  graphObjCallbackFn callback;
};
// Builds the popup: "View" (the View menu as its submenu), a separator, the
// items; opens it at (x, y) in the view's dialog.  Nothing when the view's
// window has no dialog.
void camlightOpenPopup(graphObjDef *popup, graphObjDef *view, int x, int y, const camlightMenuItemDef *items,
                       int count);
void camlightPopupReset(graphObjDef *popup);

void camlightCameraReset();
void camlightLightReset();
