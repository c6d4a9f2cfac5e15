// The ray-tracing job: what the ray tracer traces (meshes, lights, camera),
// how (focal factor, background, recursion depth) and into what (the result
// raster, with a per-pixel progress callback).  Start-up makes the one job
// of the document; the ray tracer and its window (modeler/render) fill and
// use it.
#pragma once

#include <stdint.h>

#include "light3d.h"
#include "obj3d.h"
#include "moddoc.h"
#include "raster.h"

struct raytraceDef {
  int nbMeshes;                 // entries of meshes
  obj3dDef **meshes;            // owned array of owned meshes: the visible meshes to trace
  int nbLights;                 // entries of lights
  lightDef *lights;             // owned array
  viewCameraDef *camera;        // camera to trace from (position, direction, up); not owned
  float focal;                  // image plane distance, in units of the larger image side
  int backgroundKind;           // 0 fixed colour, 1 background raster (0 when it has none)
  uint32_t backgroundColor;     // 0x00RRGGBB for kind 0
  rasterDef *background;        // owned image of kind 1, or NULL
  int depth;                    // recursion level of reflected rays
  rasterDef *result;            // owned image being computed
  int (*progress)(raytraceDef *job);  // after every pixel; 0 stops the render
  int x, y;                     // pixel being computed
};

// The start-up job: no meshes or lights, camera as given, focal 2.0, a
// black fixed background, depth 5 and a 320 x 200 result filled with 0.
// NULL when memory runs out.
raytraceDef *raytraceNew(viewCameraDef *camera);
// Frees the meshes and their array and the lights; both arrays NULL and
// both counts 0 afterwards (the rest of the job stays).  NULL ignored.
void raytraceEmpty(raytraceDef *job);
// Frees the meshes and their array, the lights, the background and result
// rasters and the job; NULL ignored.  1, or 0 for NULL.
int raytraceFree(raytraceDef *job);
