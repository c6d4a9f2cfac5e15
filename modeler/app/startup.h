// Start-up, main loop and shutdown of the modeler: the installation folder
// from the registry, the resource file with its start settings, the
// document's start state, the main window, the scripts, the tip of the day,
// the scene named on the command line, then the main loop and the ordered
// release of everything.
#pragma once

#include <stdint.h>

struct rcDef;

// Drawing colours of the views that start-up may override; ORDER VIEWCOLOR
// (viewColorKeys in startup.cpp).
enum {
  VC_UNSELECTED, VC_UNSELECTED_BACK, VC_SELECTED, VC_SELECTED_BACK, VC_SELECTED_PART,
  VC_SELECTED_PART_BACK, VC_CAMERA, VC_UNSELECTED_CAMERA, VC_LIGHT, VC_UNSELECTED_LIGHT, VC_AXES3D,
  VC_UNSELECTED_AXES3D, VC_UNSELECTED_BOX, VC_SELECTED_BOX, VC_WIRE_BACK, VC_SHADED_BACK, VC_GRID,
  VC_COUNT
};

// The settings the resource file gives at start-up, after their clamps.
struct startSettingsDef {
  int nbViews;            // startNbViews: 1..4, else 4
  int width, height;      // startWindowWidth, startWindowHeight: 780 x 560
  int iconSize;           // startIconSize: 16..32
  int hideShortcut;       // startHideShortcut: "true" or "TRUE" only
  int show3dGrid;         // start3dGrid: likewise
  float grid3dStep;       // 1.0
  float grid3dSize;       // 50.0
  int splineRes;          // startSplineRes: 12
  int selBoxSize;         // selBoxSize: 3; 0 or less gives 1
  float gridStep[3];      // startXGridStep .. startZGridStep: 0.1
  int hasLastTip;         // lastTipNum exists
  int lastTipNum;         // its value; -1 when absent
  uint8_t colors[VC_COUNT];  // colour-cube indices of the view colours
};

// Reads every setting of rc (NULL: the defaults) into out.
void startupReadSettings(rcDef *rc, startSettingsDef *out);
// The rc key of view colour i (VC_...); NULL outside.
const char *viewColorKey(int i);
// The settings start-up read; the views read their colours and pick box here.
extern startSettingsDef startSettings;

// The shell's install function: the toolboxes still in the shell (object,
// tools, duplicate guides) hand their tables over (toolboxSetTable) with their
// rc overrides, then its menu commands and the slots it fills in the hook
// tables of the libraries below (the scene model's refresh and progress, the
// views' services).  Called once by appStart, in its list of libraries, after
// the resource file was read; each mode library hands its own toolboxes over
// from its own install function.
void shellInstall();

// Start-up in full, up to and without the main loop.  argv[1], when given,
// names a scene to load (relative to the folder the program started in).
// 1 when the main window is open; 0 when it could not be opened (everything
// made so far is released again).
int appStart(int argc, char **argv);
// Everything appStart made, released in order.
void appShutdown();
// appStart, the main loop until File > Quit, appShutdown.  0, or 1 when the
// main window could not be opened.
int appRun(int argc, char **argv);

// Makes a cursor loaded from the rc file current: 0 view, 1 move, 2 rotate,
// 3 scale, 4 default; nothing when that cursor was not loaded.
void shellSetCursor(int which);
// Tests: settings, hooks and cursors back to their start.
void startupReset();
