// The fixed scene of the export tests, built into modDoc: every primitive
// kind (the three cylinder cap cases, a sphere of two materials), a
// textured and an untextured mesh, a spot and a point light, one camera,
// and names with blanks, dots and other bytes POV-Ray refuses.  Also what
// the tests compare renders with: the ray tracer's image of the scene, the
// covered-pixel masks and their comparison, and PPM images read back.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct cameraDef;
struct modObjDef;
struct rasterDef;

// Builds the scene into a reset modDoc (materials, textures, objects,
// lights, the camera "Cam 1" at (40, 0, 0) looking at the origin, y up,
// fov 60).  With ambientOnly, no lights and white diffuse colours, so that
// a pixel's value is its material's ambient colour.  Returns the camera.
cameraDef *expsceneBuild(int ambientOnly = 0);
// The scene object of that name in modDoc, or NULL.
modObjDef *expsceneObject(const char *name);

// The tracer's w x h image of modDoc's visible objects from camera, with
// modDoc's lights, on black, recursion depth 5.  Free with rasterFree.
rasterDef *expsceneTrace(cameraDef *camera, int w, int h);

// A covered-pixel mask: one byte per pixel, 1 where something was drawn.
struct expsceneMaskDef {
  int width = 0, height = 0;
  std::vector<uint8_t> on;
  uint8_t at(int x, int y) const { return on[(size_t)y * width + x]; }
};
// Pixels that are not black.
expsceneMaskDef expsceneMaskOf(const rasterDef *r);
// The mask seen with its rows spread from the middle by factor: row y
// takes the row nearest to middle + (y - middle) factor (POV-Ray's default
// right vector, 1.33 wide for a 4:3 image, gives factor 0.9975 against an
// image of square pixels).
expsceneMaskDef expsceneMaskScaleY(const expsceneMaskDef &m, double factor);
// Pixels of a only or b only that have no pixel of the other mask's value
// within one pixel (an edge band of one pixel is allowed); sizes must agree
// (else -1).
int expsceneMaskMismatch(const expsceneMaskDef &a, const expsceneMaskDef &b);

// The number of places what occurs in text (overlapping ones too).
int expsceneCount(const std::string &text, const std::string &what);

// A binary PPM (P6, maxval 255) as a raster; NULL when it is not one.
rasterDef *expsceneReadPpm(const std::string &bytes);
