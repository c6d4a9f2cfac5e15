// Entry points the shell calls in modules that are not built yet: the
// parameter area (modeler/app, its own module), the view drawing and view
// tools (modeler/edit) and the morph mode (modeler/edit).  Each owner installs
// its functions here at start-up and the slot then leads to it; a NULL slot
// does nothing (and answers 1 where a result is asked for).
#pragma once

struct graphObjDef;
struct viewDef;
struct modObjDef;
struct shapeSetDef;
struct shape2dDef;
struct curve3dDef;
struct blobDef;
struct obj3dDef;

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
  // Geometry builders: deep copies and frees of the shape set, the 3D curve
  // and the blob the curve and blob modes edit, and the blob editor's
  // preview mesh at a resolution.
  shapeSetDef *(*shapeSetCopy)(const shapeSetDef *set);
  void (*shapeSetFree)(shapeSetDef *set);
  // Position of a shape in a set (-1 when absent) and the shape at a position
  // (NULL outside).
  int (*shapeSetIndexOf)(const shapeSetDef *set, const shape2dDef *shape);
  shape2dDef *(*shapeSetNth)(const shapeSetDef *set, int index);
  curve3dDef *(*curve3dCopy)(const curve3dDef *curve);
  void (*curve3dFree)(curve3dDef *curve);
  blobDef *(*blobCopy)(const blobDef *blob);
  void (*blobFree)(blobDef *blob);
  obj3dDef *(*blobPolygonizePreview)(blobDef *blob, float step);
  // Scene browser: paints and answers its widget.
  int (*browserPaint)(graphObjDef *w);
  int (*browserEvent)(int kind, int x, int y, int key, graphObjDef *w);
};

// The one table; every slot NULL until its owner fills it.
extern appHooksDef appHooks;
// Tests: every slot back to NULL.
void appHooksReset();
