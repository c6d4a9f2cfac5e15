// The view toolbox: eight entries with built-in icons that choose the view
// navigation tools (560..566) and leave view mode; the start-up step that
// hands the table over and applies its resource overrides ("%sBmp",
// "%sBmpTransp", "%sTip" of each entry's rc key); and the "View" zoom panel,
// which the module offers but nothing in the program opens.
#pragma once

#include "graphobj.h"

// Toolbox callbacks: each makes its tool current and rebuilds the toolbox
// column; viewQuit returns to the tool view mode was entered from (the
// document's viewReturnToolId).  Each returns 1.
int viewRotate(graphObjDef *w);
int viewClock(graphObjDef *w);
int viewRightLeft(graphObjDef *w);
int viewUpDown(graphObjDef *w);
int viewZoom(graphObjDef *w);
int viewPan(graphObjDef *w);
int viewMove(graphObjDef *w);
int viewQuit(graphObjDef *w);

// Hands the table over (TBX_VIEW) with its built-in icons, then the rc
// overrides; returns what loadToolboxOverrides returns (8).  Called by
// editInstall.
int initViewToolbox();

// The "View" panel: a frame titled "View" with the label "zoom :" and an
// editable field; built once.
void buildViewZoomPanel();
graphObjDef *viewZoomPanel();
// The field's change callback: rebuilds the parameter area when it asks for
// a redraw, then redraws the views.  1.
int onViewZoomPanel(graphObjDef *w);
void freeViewZoomPanel();
