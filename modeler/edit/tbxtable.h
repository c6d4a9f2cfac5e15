// The toolbox tables of the editing modes and the pending tool.  Each mode
// (object, vertex, face and edge tools, curves, blobs, deformers, cameras,
// lights, bones, projectors, scripts) hands its static table over with
// toolboxSetTable when it is installed; the shell's toolbox column
// (modeler/app/toolbox.h) shows the table of the current tool id.  A table
// not handed over shows an empty toolbox.
//
// A toolbox callback stores a tool id and rebuilds the column (through
// viewHooks.rebuildToolboxes); a tool that needs clean-up when it is left
// registers a cancel callback through switchToolWithCancel.
#pragma once

#include "graphobj.h"

struct rasterDef;

// One entry of a static toolbox table.
struct toolboxEntryDef {
  const char *text;             // label when there is no icon (two or three letters), or NULL
  rasterDef *icon;              // 32 x 32; NULL with NULL text: an empty gap
  graphObjCallbackFn callback;  // called with the toolbox widget; returns 1
  const char *tip;
  const char *rcKey;            // key of the "%sBmp", "%sBmpTransp", "%sTip" overrides, or NULL
};

// The toolbox tables.  ORDER TBX
enum {
  TBX_OBJECT, TBX_TOOLS, TBX_MIROR, TBX_PLANE_SEL, TBX_VIEW,
  TBX_VERTEX, TBX_VERTEX_NORMAL, TBX_EDGE, TBX_FACE, TBX_POLY_ON_FACE, TBX_NEW_FACE, TBX_SELECT_FACES,
  TBX_MORPH, TBX_MORPH_FACE, TBX_MORPH_VERTEX, TBX_MORPH_PLAY,
  TBX_BLOB, TBX_SHAPE2D, TBX_SHAPE_POINT_SHORT, TBX_SHAPE_POINT_FULL, TBX_CURVE3D,
  TBX_FREE_DEFORMER, TBX_STRETCH, TBX_BLEND, TBX_TWIST, TBX_SHEAR, TBX_TUBE,
  TBX_GHOST_ELLIPSE, TBX_GHOST_RECT, TBX_DRAW_PLAN, TBX_PATCH,
  TBX_CAMERA, TBX_LIGHT, TBX_BONE, TBX_BONE_WEIGHT, TBX_SEQUENCE, TBX_KEYFRAME, TBX_POSE, TBX_PLAY,
  TBX_PROJECTOR, TBX_UV, TBX_MODIFIER_SCRIPT,
  TBX_COUNT
};

// Hands a mode's table over (kept, not copied); count entries.
void toolboxSetTable(int table, toolboxEntryDef *entries, int count);
// The table handed over for table (NULL when none) and its entry count.
const toolboxEntryDef *toolboxTableOf(int table, int *count);
// A mode initialiser's hand-over: each entry's icon the built-in picture of
// icons[i] (NULL: none), then toolboxSetTable and loadToolboxOverrides, whose
// result it returns.
int toolboxHandOver(int table, toolboxEntryDef *entries, const char *const *icons, int count);
// Patches the table from the rc table: "%sBmp" images replace icons (their
// "%sBmpTransp" colour made transparent), "%sTip" values replace tips.
// Returns count.
int loadToolboxOverrides(int count, toolboxEntryDef *table);
// Every table handed over patched again from the rc table (after the icon
// editor changed an entry).
void toolboxTablesReload();
// Tests and exit: every table forgotten.
void toolboxTablesReset();

// Makes toolId the pending tool with its cancel callback, after running the
// cancel callback of the tool pending before (whose result is returned).
// When toolId is already the current tool id, returns it and does nothing.
int switchToolWithCancel(int toolId, int (*cancel)());
// A pending tool that is no longer the current one is cancelled and
// forgotten; called first by the toolbox column's rebuild and at shutdown.
void commitPendingTool();
