// The voxel view: a coloured height field seen as a landscape from a viewer
// standing above it, drawn by a column ray-caster into a 320 x 240 canvas of
// cube indices, in the modal "Voxel" window where the keyboard flies the
// viewer over the map (which wraps at its edges).  The height-field editor
// opens it on a coloured copy of its top field.
#pragma once

#include "graphobj.h"

struct canvasDef;
struct heightFieldDef;

enum {
  VOXEL_WIDTH = 320,
  VOXEL_HEIGHT = 240,
  VOXEL_TURN = 1920,  // steps of the view angle per turn
  VOXEL_STEPS = 200   // ray steps of two cells per column
};

struct voxelDef {
  canvasDef *screen;   // 320 x 240, the picture (cube indices)
  canvasDef *colours;  // a cube index per map cell
  canvasDef *heights;  // per cell the height's low 8 bits (truncated toward zero)
  int x, y;            // viewer position in cells (column, row), kept inside the map
  int altitude;        // eight units per map height unit
  int horizon;         // screen row of level rays, from the top
  int angle;           // view direction, 0 .. 1919
};

// 12-bit fixed-point cosine and sine of an angle in 1/1920 of a turn, for
// -1920 <= i < 3840 (the range a frame reaches from an angle 0 .. 1919).
int voxelCos(int i);
int voxelSin(int i);

// A view of the field from its centre at altitude 700, horizon 80, angle
// 480.  NULL without a colour raster of the field's own size (colour the
// field with scale 1 first) or when memory runs out.
voxelDef *voxelNew(const heightFieldDef *field);
void voxelFree(voxelDef *v);

// One frame into the screen: 319 columns (column 319 keeps its pixels),
// each filled upwards from the bottom row where the terrain rises above the
// ray; pixels above the terrain stay as they were.
void voxelRender(int x, int y, int altitude, int horizon, int angle, canvasDef *screen, const canvasDef *heights,
                 const canvasDef *colours);

// One key: turn (Left, Right), climb ("a", "z"), tilt (Page Up, Page Down),
// walk (Up, Down); the screen is cleared and drawn again after any key.
void voxelKey(voxelDef *v, int key);

// The modal "Voxel" window on the field; the field is not changed or kept.
void voxelView(const heightFieldDef *field);

struct voxelWidgetsDef {
  graphObjDef view, close;
};
extern voxelWidgetsDef voxelWidgets;
// The view of the open window, or NULL.
voxelDef *voxelCurrent();

// Tests: forgets the window.
void voxelReset();
