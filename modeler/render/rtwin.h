// The ray-tracing windows: the modal "Ray Tracing" parameter window that
// sets the job's image size, camera, recursion level and background; the
// non-modal "Ray Tracing" progress window that shows the image growing row
// by row with a gauge, "Stop" and "Hide"; and the modal "Raster" window that
// shows a finished image and can save it or make it the scene's icon.  The
// Rendering menu's command runs them in this order around raytraceRender.
//
// Widget records are static and live for the whole run; tests read them and
// press their buttons.
//
// While a render runs, the progress callback lets pending window events run
// with the progress window as the only one that hears the user (the modal
// counter raised): the job's meshes point at the scene's materials and
// texture pyramids, so no other window may change the scene under the
// tracer.  The progress window's close box counts as "Stop".
#pragma once

#include "graphobj.h"
#include "raytrace.h"

struct rasterDef;
struct modDocDef;

// Largest image side the parameter window accepts; larger values are cut
// to it.
enum { RAYTRACE_MAX_SIDE = 4096 };

struct raytraceParamsWidgetsDef {
  graphObjDef imageFrame, widthLabel, width, heightLabel, height;
  graphObjDef traceFrame, cameraLabel, camera, levelLabel, level;
  graphObjDef backgroundFrame, backgroundKind, cfg;
  graphObjDef ok, cancel;
};
extern raytraceParamsWidgetsDef raytraceParamsWidgets;

// "Ray Tracing", 500 x 200: 1 after "Ok" with the job updated (camera frame
// brought up to date and copied, width and height read with atoi, below 10
// giving 320 and 200, above RAYTRACE_MAX_SIDE cut to it; a result raster of
// that size, the old one kept when the size is the same; focal from the
// camera's field of view; the recursion level within 0..RAYTRACE_MAX_DEPTH;
// background colour, raster and kind).  0 after "Cancel" or the close box
// with the job unchanged, and 0 with a warning when the image cannot be
// made.  "Ok" is disabled when the scene has no camera; with "Raster" chosen
// and no background raster it warns and the window stays.
int raytraceParamsDialog(raytraceDef *job, modDocDef *doc);

struct raytraceProgressWidgetsDef {
  graphObjDef image;   // application widget painting the result raster
  graphObjDef *gauge;  // percent gauge, owned while the window is built
  graphObjDef stop, hide;
};
extern raytraceProgressWidgetsDef raytraceProgressWidgets;

// Builds and opens the progress window for the job's result raster: width
// the raster's + 20, at least 170; height the raster's + 85.  Stop and hide
// states are cleared and pending events run once.
void raytraceProgressOpen(raytraceDef *job);
// The job's progress callback, after every pixel: opens the window when it
// is not open, draws the finished row at the start of the next one (unless
// hidden) and the red progress line, and about every per cent of the pixels
// shows the per mille and lets pending events run.  0 once "Stop" was
// pressed, else 1.
int raytraceProgress(raytraceDef *job);
// Closes the window, forgets the job and frees the gauge.
void raytraceProgressClose(raytraceDef *job);
// Tests: 1 while the row drawing is hidden; the per mille shown last.
int raytraceProgressHidden();
int raytraceProgressShown();

struct rasterWindowWidgetsDef {
  graphObjDef picture, save, icon, ok;
};
extern rasterWindowWidgetsDef rasterWindowWidgets;

// "Raster": the raster beside "Save ..." (a "*.tga" file selector; the
// format follows the chosen name's extension; "Save Raster" / "Saving
// failed" on failure), "Set scene icon" (modDoc.icon becomes the raster
// scaled to 100 pixels on its larger side) and "Ok" at the bottom.  The
// window is 140 wider than the raster and 20 higher, at least 100 high.
// Returns when closed.
void rasterWindow(rasterDef *raster);
// The scene icon's size for a w x h image: the larger side 100, the other
// in proportion (truncated, at least 1).
void rasterIconSize(int w, int h, int *iconW, int *iconH);

// Tests: closes and forgets the three windows.
void raytraceWindowsReset();
