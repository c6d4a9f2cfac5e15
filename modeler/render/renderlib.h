// The rendering library's place in the program: the hook table through
// which the shell's Rendering menu reaches the ray tracer and its windows,
// and the library's install function, which the program's composition root
// calls once at start-up to fill every slot the library serves.
#pragma once

struct raytraceDef;
struct modDocDef;
struct rasterDef;

// The Rendering menu's "Ray Tracing ..." command (modeler/app/rendercmd.cpp)
// runs these in order; an empty slot renders nothing.
struct renderCmdHooksDef {
  // The "Ray Tracing" parameter window: 1 on OK (the job then holds the
  // chosen size, camera, depth, background and a result raster), 0 cancelled.
  int (*raytraceParamsDialog)(raytraceDef *job, modDocDef *doc);
  // The progress window, the render of every pixel into the job's result
  // (calling the job's progress after each, 0 stops) and the window's close.
  void (*raytraceProgressOpen)(raytraceDef *job);
  void (*raytraceRender)(raytraceDef *job);
  void (*raytraceProgressClose)(raytraceDef *job);
  // The progress window's per-pixel callback: 0 when the user stopped.
  int (*raytraceProgressPixel)(raytraceDef *job);
  // The modal "Raster" window showing an image.
  void (*rasterWindow)(rasterDef *raster);
};
extern renderCmdHooksDef renderCmdHooks;

// Fills renderCmdHooks with the ray tracer and its windows, and the scene's
// texture-projector slots.
void renderInstall();
// Tests: the windows closed and forgotten, no UV trace folder, the indexed
// texture packing.
void renderReset();
