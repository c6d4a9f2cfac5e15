// The 3D preview widget: a small self-contained view for dialogs.  It renders
// a list of meshes with the 32-bit depth-buffer renderer into its own raster
// and lets the user turn the camera about the meshes with the mouse and keys
// and switch between three draw types.  The material editor, the
// duplicate-objects tool and the decimation window show their meshes in one.
//
// A preview is an application widget (type GO_FREE) whose user data is a
// previewDef, whose draw callback is previewDraw and whose event callback is
// previewEvent.  The drag state (the last pointer position) is static and
// shared by every preview: one drag at a time.
#pragma once

#include <stdint.h>

#include "graphobj.h"
#include "list.h"
#include "raster.h"
#include "vec3d.h"

struct obj3dDef;

// Draw types.
enum {
  PREVIEW_TEXTURED = 0,  // the shaded pipeline: textures and per-face routines
  PREVIEW_FLAT = 1,      // flat shading
  PREVIEW_EDGES = 2,     // faces in the background colour, edges in yellow
};

// Owned by the dialog that makes the widget.
struct previewDef {
  listDef *lights;             // lightDef*, not owned; only the first is used,
                               // none: a white light at the eye
  listDef *objects;            // obj3dDef*, not owned: the meshes drawn
  point3dDef eye;              // camera position given to previewSetCamera
  point3dDef direction;        // viewing direction given to previewSetCamera
  uint32_t background;         // 0x00RRGGBB; 0 = none (black)
  rasterDef *backgroundRaster; // owned; of the render raster's size, or NULL
  mat3dDef camera;             // world to camera: rows camera x, y, z axes
  int drawType;                // PREVIEW_...
  rasterDef *raster;           // owned render raster, the widget's size
  int image;                   // platform image last made from raster, 0 none
};

// A zeroed record with an identity camera and a black width x height render
// raster; NULL when memory runs out.  Free with previewFree.
previewDef *previewNew(int width, int height);
// previewClear, then the record; NULL ignored.
void previewFree(previewDef *p);
// Makes w the preview widget of p at (left, top), width x height.
void previewWidget(graphObjDef *w, previewDef *p, int left, int top, int width, int height);

// Stores eye and direction in the widget's previewDef and builds its camera
// as a view looking along the direction from the eye does (lookAlongMatrix):
// Z = direction (not normalised), Y = the look-along up, X = Y x Z; the rows
// are (X, -eye.X), (Y, -eye.Y), (Z, -eye.Z).
void previewSetCamera(graphObjDef *w, const vec3dDef *eye, const vec3dDef *direction);
// The same on the record.
void previewSetCameraOf(previewDef *p, const vec3dDef *eye, const vec3dDef *direction);
// The mean of the centres of the meshes' first bounding spheres; (0, 0, 0)
// without meshes.
void previewCenter(const previewDef *p, vec3dDef *out);
// Renders the meshes into the raster (background, one light, focal distance
// (width / 2) / 0.176, the pipeline of the draw type) and shows it at the
// widget's top-left corner.  1.
int previewDraw(graphObjDef *w);
// Left drag turns the camera about the meshes' centre (a pixel a degree),
// arrows and Page Up / Down turn by 5 degrees, '+' and '-' move the camera 1
// unit along its axis (10 with Shift), 'c' resets the camera, 's' saves the
// render raster to an image file whose format follows the name; the right
// button's release asks for the draw type.  1.
int previewEvent(int kind, int x, int y, int key, graphObjDef *w);
// Empties both lists (meshes and lights are not freed), frees the background
// and render rasters and the platform image; returns p.
previewDef *previewClear(previewDef *p);
// Tests: forgets the drag.
void previewReset();
