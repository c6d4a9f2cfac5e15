// "View Config.": the modal settings dialog of one view (the views' 'o'
// key and configuration corner icon), 235 x 400 at (4, 4), rebuilt at each
// opening.  Zoom, field of view and the background image act on the view
// while the dialog is open; draw type, "Iso View" (parallel projection) and
// "Light at user" are taken over when it closes (draw type "Uv projected"
// keeps the view parallel).  It has no cancel.
//
// The background: "Back. Image" loads an image (placement reset: offsets 0,
// scales 1.0, angle 0), "back. Color" removes it; the offsets "Dx :", "Dy :"
// (pixels), scales "Sx :", "Sy :" (at least 0.001) and "Angle :" (brought
// into 0..360) place it, and "Filters :" applies one of the 17 raster
// filters to the loaded image (filters accumulate).  Without an image the
// placement fields are read-only and the filter list greyed.  "Help" opens
// helps/view_cfg.html.
#pragma once

#include "graphobj.h"

// The dialog's widgets, filled afresh by buildViewConfigDialog.  Tests read
// and fill them.
struct viewCfgWidgetsDef {
  graphObjDef drawTypeLabel, drawType;        // combo of the draw-mode labels
  graphObjDef iso, lightAtUser;               // check boxes
  graphObjDef zoomLabel, zoom;                // float spinner
  graphObjDef fovLabel, fov;                  // integer spinner
  graphObjDef backColor, backImage;           // buttons
  graphObjDef backFrame;                      // frame "back. image"
  graphObjDef dxLabel, dx, dyLabel, dy;       // integer spinners
  graphObjDef sxLabel, sx, syLabel, sy;       // float spinners
  graphObjDef angleLabel, angle;              // integer spinner
  graphObjDef filtersLabel, filters;          // combo: "" then the 17 filters
  graphObjDef ok, help;
};
extern viewCfgWidgetsDef viewCfgWidgets;

// Runs the dialog for the view widget, then refreshAll.  1.
int viewConfigDialog(graphObjDef *view);
// Fills the widget records for 235 x 400 and adds them to the dialog.
void buildViewConfigDialog();
void layoutViewConfigDialog();

// Callbacks; each returns 1 but viewCfgOk, which closes the dialog (0).
int viewCfgZoomChanged(graphObjDef *w);
int viewCfgFovChanged(graphObjDef *w);
int viewCfgBackImage(graphObjDef *w);
int viewCfgBackColor(graphObjDef *w);
int viewCfgBackOffset(graphObjDef *w);
int viewCfgBackScale(graphObjDef *w);
int viewCfgBackFilter(graphObjDef *w);
int viewCfgHelp(graphObjDef *w);
int viewCfgOk(graphObjDef *w);

// An angle in whole degrees brought into 0..360: 360 is taken away while it
// is above 360, then added while it is negative (725 -> 5, -30 -> 330, 360
// stays).
int viewCfgAngle(int degrees);

// The dialog's view-hook form (viewHooks.configDialog).
void viewConfigHook(graphObjDef *view);
// Tests: closes and forgets the dialog.
void viewConfigReset();
