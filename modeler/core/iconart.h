// The installation's pictures as short vector descriptions: the toolbox and
// top-bar icons, the view cursors, the icon of the tips, the About picture,
// the light and camera marks of the scene browser and the procedural-texture
// icons.  The icon baker (tools/iconbake) draws every one into a TGA file of
// data/rc/icons; the pictures the shell shows as built-in images (top bar,
// About box, browser marks, procedural-texture icon) are drawn from the same
// descriptions, so the files and the program show the same pixels.
//
// A description is a list of commands separated by ';':
//   c RRGGBB                 current colour
//   f x0 y0 x1 y1            filled rectangle, corners included
//   r x0 y0 x1 y1            rectangle outline
//   l x0 y0 x1 y1            line
//   d cx cy r                filled disc
//   o cx cy r                circle outline
//   p x y x y ...            filled polygon (pixel centres inside, even-odd)
//   q x y x y ...            closed polyline
//   g x0 y0 x1 y1 RRGGBB RRGGBB   rectangle filled top to bottom from the
//                            first colour to the second
#pragma once

#include <stdint.h>

struct rasterDef;

// The background of the icons, which the shell makes transparent.
#define ICON_ART_TRANSPARENT 0xFF00FFu

struct iconArtDef {
  const char *file;         // file name in data/rc/icons
  int size;                 // width and height
  uint32_t background;      // 0xRRGGBB every pixel starts with
  const char *description;
};

int iconArtCount();
// Picture i (0 .. count - 1), NULL outside.
const iconArtDef *iconArtAt(int i);
// The picture of that file name, NULL when there is none.
const iconArtDef *iconArtFind(const char *file);
// A new raster of the picture.  NULL when memory runs out or the
// description holds a command it does not know (why, when not NULL, names
// it).  Free with rasterFree.
rasterDef *iconArtDraw(const iconArtDef *art, const char **why = nullptr);
// The pictures as the program's built-in images: the program's start-up
// installs them before any library makes its toolboxes and windows, and its
// exit frees them.  Between the two, iconArtBuiltin gives the picture drawn at
// the first request, the background colour ICON_ART_TRANSPARENT made
// transparent (0xFFFFFFFF), shared and kept until iconArtFreeAll.  NULL for
// an unknown file, and before the install or after the free: a library used
// without the program shows its toolboxes and windows without pictures, and
// nothing asked for at exit is drawn again to outlive it.
void iconArtInstall();
rasterDef *iconArtBuiltin(const char *file);
void iconArtFreeAll();
