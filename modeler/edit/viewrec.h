// The record behind each of the four view widgets: projection, matrix, draw
// mode, display flags, background image and the document.  The shell makes
// the four records (menus module) and frees them at exit with viewFree; the
// view drawing and the view tools read and change them.
#pragma once

#include "vec3d.h"

struct rasterDef;
struct modDocDef;

// Draw modes.
enum {
  VIEW_WIRE_ALL = 0,
  VIEW_WIRE_VISIBLE = 1,
  VIEW_SOLID = 2,
  VIEW_FLAT = 3,
  VIEW_PHONG = 4,
  VIEW_CARTOON = 5,
  VIEW_SILHOUETTE = 6,
  VIEW_UV = 7               // offered by the UV tools only
};

struct viewDef {
  float zoom;               // scale of the orthographic projection
  int fov;                  // perspective field of view, whole degrees
  rasterDef *renderRaster;  // 32-bit image the view renders into; owned
  int displayBitmap;        // platform image id of the last frame; 0 none
  mat3dDef matrix;          // world to view
  int drawMode;             // VIEW_...
  int lightFromView;        // 1: lit from the view point
  int orthographic;         // 1 orthographic, 0 perspective
  int showMarkers;          // 1: a small square at the centre of each selected face
  int showManipulators;     // 1: the current tool's manipulators
  int showBoundSpheres;     // 1: orthographic views draw bounding spheres
  int measuring;            // 1 while a measure drag (L held at the press) runs
  int showBones;            // 1: the pose and play modes draw the posed skeleton here
  rasterDef *background;    // transformed background image; owned; NULL none
  int backgroundDx, backgroundDy;      // pixels right of and below the view centre
  float backgroundSx, backgroundSy;    // scales, 1.0 at loading, at least 0.001
  int backgroundAngle;                 // whole degrees, 0..360
  rasterDef *backgroundImage;  // background as loaded; owned; NULL none
  modDocDef *doc;
  void (*infoText)(int ignored, const char *text);  // shows a text in the info area
};

// A new record as the menus make it: zoom 1.0, fov 66, identity matrix with
// translation (0, 0, -150), solid drawing, markers and manipulators on, the
// document, and an info-text callback that leads to viewHooks.infoText.
// NULL when memory runs out.
viewDef *viewNew(modDocDef *doc);
// Frees the record with its rasters and display image; NULL ignored.  The
// view drawing's viewFree also drops the shared drawing state.
void viewRecordFree(viewDef *view);
// Frees the views' shared axes mesh, then the record (NULL: only the mesh).
void viewFree(viewDef *view);
