// The View popup: the right-click menu of the views (where the view looks
// from, its draw mode, perspective, lighting, the view toolbox and the scene
// icon) and its "From ..." submenu (axis directions, the layouts, cameras,
// spot lights).
//
// Both menus are static popup records shared by the four views, rebuilt from
// the view's and the document's state at each build, so marks and optional
// entries are always current.  Each build remembers its view widget
// (viewPopupTarget); the entries' callbacks act on that view.
//
// Tool handlers without a popup of their own call openViewPopup on a right
// release (or press); the editing modes' popups (objects, faces, edges,
// vertices, morph targets, ...) start with modePopupStart, which hangs the
// View popup under their first entry, and open with modePopupOpen.
#pragma once

#include "graphobj.h"

struct viewDef;
struct cameraDef;
struct lightDef;

// Builds the View popup for the view widget and opens it at (x, y) as the
// open popup of the widget's dialog; nothing when the widget's window has no
// dialog.
void openViewPopup(graphObjDef *view, int x, int y);
// Sets viewPopupTarget and rebuilds the View popup (with its "From ..."
// submenu); NULL when the widget's window has no dialog.
graphObjDef *buildViewPopup(graphObjDef *view);
// Sets viewPopupTarget and rebuilds the "From ..." submenu; NULL when the
// widget's window has no dialog.
graphObjDef *buildFromSubmenu(graphObjDef *view);
// Empties popup for a new build in the view widget's window and gives it its
// first two entries: viewLabel over the View popup, then a separator.  NULL
// (popup untouched) when the widget's window has no dialog.
graphObjDef *modePopupStart(graphObjDef *popup, graphObjDef *view, const char *viewLabel = "View");
// Opens popup at (x, y) as the open popup of the view widget's dialog.
void modePopupOpen(graphObjDef *popup, graphObjDef *view, int x, int y);
// The view widget the popups were last built for (NULL before the first).
extern graphObjDef *viewPopupTarget;

// The view looks from the camera's position along its direction (used as
// stored) with the camera's field of view truncated to whole degrees; draw
// mode, flags and zoom stay.  A direction along y takes world z as up.
void viewFromCamera(viewDef *view, const cameraDef *camera);
// Likewise from a spot light's position along its spot direction; the field
// of view stays.
void viewFromSpotLight(viewDef *view, const lightDef *light);

// "View toolbox ...": the current tool becomes the view toolbox's return
// tool (the document's viewReturnToolId), tool 560 is made current and the
// toolbox column rebuilt.  Also the view-toolbox corner icon.
void openViewToolbox();
// "Set as scene icon": the document's scene icon becomes the view's render
// raster resampled to 100 pixels on its longer side (the old icon freed).
int setSceneIcon(graphObjDef *menu);

// Entry callbacks (each returns 1; they act on viewPopupTarget).
int setDrawMode(graphObjDef *menu);
int setUvDrawMode(graphObjDef *menu);
int togglePerspective(graphObjDef *menu);
int toggleLightFromView(graphObjDef *menu);
int viewFromMinusX(graphObjDef *menu);
int viewFromPlusX(graphObjDef *menu);
int viewFromMinusY(graphObjDef *menu);
int viewFromPlusY(graphObjDef *menu);
int viewFromMinusZ(graphObjDef *menu);
int viewFromPlusZ(graphObjDef *menu);
int fromCameraItem(graphObjDef *menu);
int fromSpotLightItem(graphObjDef *menu);

// The label of draw mode 0..7 ("Wire, all" .. "Uv projected"), "" outside;
// shared with the view configuration dialog.
const char *viewDrawModeLabel(int mode);

// The popup records (tests), and back to their start (closed, emptied).
graphObjDef *viewPopupMenu();
graphObjDef *viewFromMenu();
void viewPopupReset();
