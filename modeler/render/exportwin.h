// The modal export windows of the Rendering menu: "POV" (POV-Ray, see
// povexport.h) and "RIB export" (RenderMan, see ribexport.h).  Each asks
// for an output file and a camera of the scene (modDoc), exports on "Ok"
// and, on "Render", exports and then starts the renderer of the rc key
// povCommand or ribCommand on the file (through renderHooks; the button is
// there only when the key holds a command).  Their fields keep their values
// from one opening to the next.
//
// A scene without cameras leaves nothing to export from: "Ok" and "Render"
// are disabled.  An export that fails (the file cannot be written, an image
// cannot be written) is reported in a warning naming what failed, the
// window stays open and no renderer is started.
//
// Widget records are static and live for the whole run; tests read them and
// press their buttons.
#pragma once

#include "graphobj.h"

struct povExportWidgetsDef {
  graphObjDef paramFrame, sdsLabel, sds;
  graphObjDef cameraLabel, camera, typeLabel, type;
  graphObjDef saveLabel, file, browse;
  graphObjDef ok, cancel, render;
};
extern povExportWidgetsDef povExportWidgets;

// "POV", 300 x 210: SDS level -1 .. 10 (2 at first), camera, file type
// ("POV 3.5" textured, the first choice at first; "POV 3.1" plain), output
// file.  "Ok" with a name exports and closes (without one it only closes);
// "Render" without a name warns "No output File defined".  The browse
// button's choice gets the extension ".pov".
void povExportWindow();

struct ribExportWidgetsDef {
  graphObjDef imageFrame, widthLabel, width, heightLabel, height, alpha;
  graphObjDef cameraLabel, camera, lensLabel, lens, focalLabel, focal;
  graphObjDef saveLabel, file, browse;
  graphObjDef ok, cancel, render;
};
extern ribExportWidgetsDef ribExportWidgets;

// "RIB export", 290 x 250: image width and height ("320", "240" at first),
// alpha, camera, lens diameter ("0") and focal distance ("60"), output
// file.  "Ok" and "Render" without a name warn "Please, select an export
// file name before."; with one they read the fields leniently (atoi, atof)
// into ribSettings and export.  The browse button's choice gets ".rib".
void ribExportWindow();

// Tests: both windows closed and their remembered values back to the first
// ones.
void exportWindowsReset();
