// The curve edit window (see curvewin.h).
#include "curvewin.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dialog.h"
#include "grcurved.h"
#include "iconart.h"
#include "inputdlg.h"
#include "stddlg.h"
#include "view.h"

curveEditWidgetsDef curveEditWidgets;

namespace {

enum {
  WINDOW_WIDTH = 522,
  WINDOW_HEIGHT = 470,
  BUTTON_SIZE = 33,
  COLUMN_HGAP = 19,  // one button per row in the 72-pixel column
  COLUMN_VGAP = 2,
  GRID_COLOUR = 129
};

// Pictures of the column's buttons, in order.
const char *const buttonIcons[CURVE_EDIT_BUTTONS] = {"objselect.tga", "viewzoom.tga", "addspline.tga",
                                                     "selplane.tga"};
const char *const buttonTips[CURVE_EDIT_BUTTONS] = {"", "Zoom", "Smooth", "Grid step"};

curveEditWidgetsDef &W = curveEditWidgets;
dialogDef curveDlg;
int answer;

curveGraphDef *graph() { return curveGraphOf(W.plot); }

// Asks a new value for *value; an answer of 0, or one that is no finite
// number, changes nothing.
void askValue(const char *prompt, float *value)
{
  char initial[32];
  snprintf(initial, sizeof initial, "%g", *value);
  const char *text = inputDialog("Curve", prompt, initial);
  float v = (float)atof(text);
  if (v != 0.0f && isfinite(v))
    *value = v;
}

int buttonPicked(graphObjDef *bar)
{
  curveGraphDef *g = graph();
  switch (bar->toolBar.current) {
  case CURVE_EDIT_ZOOM: {
    // A zoom at or below 0 would turn the plot over and leave nothing to pick.
    float zoom = g->zoom;
    askValue("Zoom :", &zoom);
    if (zoom > 0.0f)
      g->zoom = zoom;
    break;
  }
  case CURVE_EDIT_SMOOTH: g->smooth = !g->smooth; break;
  case CURVE_EDIT_GRID: askValue("Grid step :", &g->gridStep); break;
  default: break;
  }
  bar->toolBar.current = CURVE_EDIT_NONE;
  graphObjDraw(bar);
  graphObjDraw(W.plot);
  return 1;
}

int closeWindow(int result)
{
  answer = result;
  dialogClose(curveDlg.windowKey);
  return 0;
}
int okPressed(graphObjDef *) { return closeWindow(1); }
int cancelPressed(graphObjDef *) { return closeWindow(0); }

// The widgets and the view state, once for the run.
bool buildWindow()
{
  if (W.plot)
    return true;
  memset(&curveDlg, 0, sizeof curveDlg);
  graphObjHeaderDef h = {};
  h.left = 92;
  h.top = 10;
  h.width = h.height = 400;
  W.plot = curveGraphNew(&h);
  curveGraphDef *g = graph();
  if (!g)
    return false;
  g->gridLineColor = GRID_COLOUR;
  g->gridStep = 5.0f;
  g->smooth = 1;
  g->lockFirstX = 1;
  g->xMin = 0.0f;
  g->xMax = 1024.0f;
  g->yMin = -100.0f;
  g->yMax = 100.0f;
  g->xLabel = "r";
  g->yLabel = "h";
  g->scrollUnits = 1;
  stdDialogWidget(&W.buttons, GO_TOOL_BAR, 10, 10, 72, 142);
  goToolBarDef *bar = &W.buttons.toolBar;
  bar->hGap = COLUMN_HGAP;
  bar->vGap = COLUMN_VGAP;
  bar->count = CURVE_EDIT_BUTTONS;
  for (int i = 0; i < CURVE_EDIT_BUTTONS; i++) {
    toolButtonDef *b = &bar->buttons[i];
    b->width = b->height = BUTTON_SIZE;
    b->icon = iconArtBuiltin(buttonIcons[i]);
    // Without the shell's pictures the buttons still show what they do.
    if (!b->icon)
      b->text = i == CURVE_EDIT_NONE ? "-" : buttonTips[i];
    b->tip = buttonTips[i];
    b->callback = buttonPicked;
  }
  bar->current = CURVE_EDIT_NONE;
  stdDialogButton(&W.ok, "Ok", okPressed, 10, 430, 70, 20);
  stdDialogButton(&W.cancel, "Cancel", cancelPressed, 100, 430, 70, 20);
  graphObjDef *all[] = {&W.buttons, W.plot, &W.ok, &W.cancel};
  for (graphObjDef *w : all)
    dialogAddObj(&curveDlg, w);
  return true;
}

poly2dDef *twoPoints()
{
  poly2dDef *p = poly2dNew(2);
  if (p) {
    p->points[0] = {0.0f, 0.0f};
    p->points[1] = {10.0f, 0.0f};
  }
  return p;
}

}  // namespace

poly2dDef *curveEditWindow(poly2dDef *curve)
{
  if (curveDlg.isOpen || !buildWindow()) {
    poly2dFree(curve);
    return NULL;
  }
  curveGraphDef *g = graph();
  g->points = curve ? curve : twoPoints();
  answer = 0;
  if (dialogOpen(&curveDlg, 4, 4, "Curve Edit", WINDOW_WIDTH, WINDOW_HEIGHT))
    stdDialogModalLoop(&curveDlg);
  poly2dDef *result = answer == 1 ? poly2dCopy(g->points) : NULL;
  poly2dFree(g->points);
  g->points = NULL;
  return result;
}

void curveEditReset()
{
  stdDialogForget(&curveDlg);
  curveGraphFree(W.plot);
  memset(&W, 0, sizeof W);
  answer = 0;
}
