// Entry points the shell calls in modules that are not built yet: the
// parameter area (modeler/app, its own module), the view drawing and view
// tools (modeler/edit) and the morph mode (modeler/edit).  Each owner installs
// its functions here at start-up and the slot then leads to it; a NULL slot
// does nothing (and answers 1 where a result is asked for).
#pragma once

#include "graphobj.h"

struct viewDef;
struct modObjDef;

struct appHooksDef {
  // Parameter area: rebuild its panels for the tool id and selection, or
  // refresh the values of the panels shown.
  int (*rebuildParamArea)();
  int (*refreshParamArea)();
  // Morph mode: reset the morph object's mesh to its rest positions and
  // apply the current target with weight 1.0.
  void (*morphShowCurrent)();
  // View drawing and dispatch: paints a view widget and answers its events
  // (without them a view paints its frame and background only).
  int (*viewPaint)(graphObjDef *w);
  int (*viewEvent)(int kind, int x, int y, int key, graphObjDef *w);
  // Gives the view a standard orientation ('c': the document's view camera;
  // 99: the perspective orientation).
  void (*viewSetStdOrientation)(viewDef *view, int key);
  // Drops the cached display bitmap of the view.
  void (*viewDropBitmap)(viewDef *view);
  // Whole-object operations (scene model): drops the texture references of
  // the object's mesh that the scene no longer holds.
  void (*objDropMissingTextures)(modObjDef *obj);
  // Toolbox icon editor (shell): opens the editor for a button's rc key.
  void (*iconEditFor)(const char *rcKey);
  // Skeletons (scene model): gives an object without skeleton a root bone
  // made from its mesh, and the vertices without weight to that root.
  void (*boneEnsureRoot)(modObjDef *obj);
  // Texture projectors (projector editing): prepares the projector mode's
  // object when its tools are entered (UV projectors without data back to
  // plane projectors, a current projector chosen, the UV selection derived);
  // the current projector's kind 0..3 (-1 none); the four kind buttons.
  void (*projectorModeEnter)();
  int (*projectorKind)();
  graphObjCallbackFn projectorButtons[4];
  // POV-Ray and RIB exports (rendering): the modal export windows, each
  // doing its own export and rendering.
  void (*povExportWindow)();
  void (*ribExportWindow)();
  // Scene browser: paints and answers its widget.
  int (*browserPaint)(graphObjDef *w);
  int (*browserEvent)(int kind, int x, int y, int key, graphObjDef *w);
};

// The one table; every slot NULL until its owner fills it.
extern appHooksDef appHooks;
// Tests: every slot back to NULL.
void appHooksReset();
