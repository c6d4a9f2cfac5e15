// The parameter panels' kit, shared by the shell's parameter area and the
// editing modes' own panels: the panel ids and their owners, the table of
// every panel's title and plain cells, the builder of a panel from a cell
// table, and the slots where each mode installs its builders and fillers.
// The area that shows the panels (which panels a tool id and selection show,
// their layout and values) is the shell's (modeler/app/paramarea.h); the kit
// reaches its widget through viewHooks.paramArea.
//
// The values are filled by position: the n-th field of a panel (every cell
// but labels, in row order) and the n-th label.  A mode's own builder keeps
// the cell order of the plain panel.
#pragma once

#include "graphobj.h"

enum paramPanelId {
  PP_MIROR, PP_STRETCH, PP_BLEND, PP_TWIST, PP_SHEAR, PP_MORPH,
  PP_PROJECTOR, PP_LUMINOSITY, PP_PROJ_POSITION, PP_PLANE_PROJ, PP_CYLINDER_PROJ, PP_UV_PROJ,
  PP_UV_COORD, PP_AXIS_PROJ,
  PP_SEL_OBJECTS, PP_PIVOT, PP_MESH, PP_BOX, PP_THICK_BOX, PP_CYLINDER, PP_THICK_CYLINDER,
  PP_SPHERE, PP_THICK_SPHERE, PP_PLANE, PP_CONE, PP_THICK_CONE, PP_TORUS, PP_THICK_TORUS,
  PP_SDS, PP_SDS_MESH, PP_SUBDIV2, PP_SUBDIV, PP_MATERIAL, PP_OBJ_RENDER, PP_SCENE_RENDER,
  PP_OBJ_MOVE, PP_OBJ_FREE_ROTATE, PP_OBJ_RESIZE, PP_OBJ_UNIF_SCALE, PP_3DE_FILE,
  PP_SEL_FACES, PP_FACE_EXTRUDE, PP_FACE_SCALE, PP_FACE_ROTATE, PP_SMALL_FACE,
  PP_SEL_VERTICES, PP_MOVE_VERTICES, PP_VERTEX_GRAB, PP_VTX_UNIF_SCALE, PP_ROTATE_VERTICES,
  PP_VTX_BEVEL,
  PP_SEL_EDGES, PP_SDS_WEIGHT, PP_MOVE_EDGES, PP_EDGE_BEVEL,
  PP_BLOB, PP_BLOB_SPHERE, PP_BLOB_ELLIPSE, PP_BLOB_OBJ, PP_BLOB_SPLINE,
  PP_BONE_POSITION, PP_SKELETON, PP_BONE, PP_TRANS_JOINT, PP_ROT_JOINT,
  PP_CURVE3D, PP_CURVE3D_POINT,
  PP_SHAPE, PP_SEL_SHAPES, PP_SHAPE_MOVE, PP_SHAPE_FREE_SCALE, PP_SHAPE_UNIF_SCALE,
  PP_SHAPE_ROTATE, PP_CIRCLE, PP_RECTANGLE, PP_POLYGON, PP_SHAPE_POINT,
  PP_LIGHT, PP_LIGHT_FADEOUT, PP_SPOT_LIGHT, PP_LIGHT_AIM, PP_LIGHT_RENDER,
  PP_CAMERA, PP_CAMERA_AIM, PP_CAM_RENDER,
  PP_COUNT
};

// Panel owners, in the order their free functions run at exit.  ORDER PO
enum paramOwnerId {
  PO_DEFORMER, PO_OBJECT, PO_LIGHT, PO_VERTEX, PO_EDGE, PO_FACE, PO_CURVE, PO_CAMERA, PO_BLOB,
  PO_MATERIAL, PO_BONE, PO_MORPH, PO_PROJECTOR, PO_MIROR, PO_3DE_FILE, PO_COUNT
};

// The modes' parameter panels, one slot per panel id and per owner, like the
// toolbox tables: each mode's install puts its builders, fillers and exit
// frees here, and the shell's parameter area takes them from here.
struct paramPanelSlotsDef {
  // The frame box of the panel, built on the first call and the same record
  // afterwards; NULL when the panel cannot be made.  NULL slot: the plain panel.
  graphObjDef *(*build[PP_COUNT])();
  // Fills the panel with values that only its mode computes; called by the
  // refresh after the shell's own values.  NULL: nothing more.
  void (*fill[PP_COUNT])(graphObjDef *frame);
  // Frees what each owner's panels hold (at exit); NULL: nothing.
  void (*freeOwner[PO_COUNT])();
};
extern paramPanelSlotsDef paramPanelSlots;

// The mode that owns the panel (PO_...); -1 outside the ids.
int paramPanelOwner(int id);
// 1 when the shell builds the panel itself (from its cell table, or the
// material and scene-file panels); 0 when only its mode's builder makes it.
int paramPanelPlain(int id);
// The rc key of a panel, whose "<key>Help" entry of help.rc describes it;
// NULL outside the panels.
const char *paramPanelRcKey(int id);
// The n-th field (every cell but labels, row order) or n-th label of a
// panel's grid; NULL when there is none.
graphObjDef *paramField(graphObjDef *frame, int n);
graphObjDef *paramLabel(graphObjDef *frame, int n);
// Gives a spin field of a panel (float or integer) its callback and, with
// min set, its lower limit (an integer field takes min's whole part).  0,
// with nothing changed, when f is no spin field.
int paramSpinWire(graphObjDef *f, graphObjCallbackFn fn, const float *min = nullptr);
// 1 when a commit of spin field f (its value as committed) changes nothing
// of what it shows for v: the value is v, or prints as the refresh shows v
// (rounded to the field's step within its limits, "%g").  A field left or
// committed as it was shown records and does nothing.
int paramSpinShows(graphObjDef *f, float v);
// 1 when spin field f would show v as a finite number (v rounded to its
// step within its limits passes no float range).
int paramSpinShowsFinite(graphObjDef *f, float v);

// ---- the plain panel kit (also for the modes' own builders) ----

// One panel made from a cell table: cells row after row, separated by '|':
// "L:text" label, "T" text field, "F" float field, "I" integer field,
// "C:text" check box, "B:text" button, "P" image cell, "K" choice, empty for
// an empty cell.  Texts point into the table, which must stay.
struct paramPanelDef {
  graphObjDef box;            // GO_BOX, the panel's frame
  graphObjDef grid;           // GO_GRID
  graphObjDef *cells;         // owned widgets, one per non-empty cell
  int cellCount;
  int built;
};
// Builds p once (returns at once when built): the frame at (5, 10), the
// area's width - 25 wide, open unless closed is set.  0 when memory runs out.
int paramPanelMake(paramPanelDef *p, const char *title, int columns, int rows, const char *table,
                   int closed = 0);
// Builds p once as the plain panel of id (its title and cell table), for a
// mode's builder that then gives the fields their limits and callbacks.  0
// when memory runs out or id has no cell table.
int paramPanelMakeFor(paramPanelDef *p, int id);
// Frees the cell array and widgets and empties the frame; the built flag
// stays set so the panel is not made again.
void paramPanelFree(paramPanelDef *p);
// Scrolls the parameter area back to its top.
void paramAreaScrollTop();
