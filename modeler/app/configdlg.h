// The configuration dialog "Config." (Options > Cfg ...): five pages, "Current" (settings in use now), "Start" (what the next
// start uses), "Colors" (the views' drawing colours), "General" and
// "Command" (the external renderers' command lines).  It edits the rc table
// in memory and, on "Ok", writes it back to modDoc.rcPath with rcSave.  A
// key is only ever changed, never added: a setting whose key the table lacks
// is not written.
//
// Colour picks and "Save window size" change the table at once; "Cancel"
// does not undo them (they reach the file with the next rcSave).  A renderer
// command line that renderCommandCheck refuses keeps its old value and a
// warning says why; an empty one (which hides the renderer's button) is kept
// as typed.
//
// "Drawing mode :" shows "OpenGL" for renderer 1 and "Software" for every
// other value; on "Ok", "OpenGL" stores 1 and "Software" stores 0 only in
// place of 1, so the start value 32 (true-colour face drawing for new
// objects) is kept when "Software" is left as shown.
#pragma once

#include "graphobj.h"

// Number of colour buttons of page "Colors".
#define CONFIG_COLORS 17

// The dialog's widgets: static records, filled afresh by configDialogBuild
// each time the dialog opens.  Tests read and fill them.
struct configWidgetsDef {
  graphObjDef pages;                    // GO_PAGES, 5 pages
  graphObjDef ok, cancel;
  // "Current"
  graphObjDef drawingModeLabel, drawingMode;  // combo "Software", "OpenGL"
  graphObjDef boundSpheres;                   // check box
  graphObjDef gridGroup, gridLabels[3], grid[3];
  graphObjDef splineResLabel, splineRes;
  // "Start"
  graphObjDef startViews;                     // combo "1 view", "4 views"
  graphObjDef saveWindowSize;
  graphObjDef startGridGroup, startGridLabels[3], startGrid[3];
  graphObjDef startSplineResLabel, startSplineRes;
  // "Colors"
  graphObjDef colorGroups[4];
  graphObjDef colorLabels[15];
  graphObjDef colors[CONFIG_COLORS];          // in the order of viewColorKey
  // "General"
  graphObjDef grid3d, iconSizeLabel, iconSize, hideShortcut, selBoxLabel, selBoxSize;
  // "Command"
  graphObjDef povLabel, pov, ribLabel, rib;
};
extern configWidgetsDef configWidgets;

// Runs the dialog modally over the main window (windowKey) and applies the
// answer; the views (each carrying its viewDef as user data) get the
// bounding-sphere setting.  Afterwards the toolbox column is rebuilt and the
// main window laid out and repainted, whichever button closed the dialog.
void configDialog(graphObjDef *views, int count, int windowKey);
// Fills every widget record and adds the widgets to the pages and the dialog.
void configDialogBuild();
// The common work of the colour buttons: the colour dialog on the colour
// of *colorIndex; the nearest cube colour of the answer becomes the colour
// at once, the button's icon shows it, and key, when the rc table has it,
// gets "0x%06x" of that cube colour.  1 (the dialog stays open).
int configPickColor(graphObjDef *button, int *colorIndex, const char *key);
// "Save window size": startWindowWidth and startWindowHeight, when present,
// get the main window's client size.  1.
int configSaveWindowSize(graphObjDef *w);
// "Ok" and "Cancel": record the answer and close the dialog.  0.
int configOk(graphObjDef *w);
int configCancel(graphObjDef *w);

// Installs Options > Cfg ....
void configCommandsInstall();
// Tests: closes and forgets the dialog and its colour icons.
void configDialogReset();
