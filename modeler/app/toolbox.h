// The toolbox column: the mode selector on top and the mode toolbox below
// it.  Which buttons they show follows the document's tool id: a toolbox
// callback stores a tool id and calls rebuildToolboxes, which refills both
// widgets, sets the selection kind the tool needs, highlights the tool's
// button, writes its hint into the status line and rebuilds the parameter
// area.  A tool that needs clean-up when it is left registers a cancel
// callback through switchToolWithCancel.  Leaving an open deformer's tools
// for any but the view toolbox cancels the deformer (deformerGiveUp).
//
// The toolbox tables belong to the editing modes (object, vertex, face and
// edge tools, curves, blobs, deformers, cameras, lights, bones, projectors,
// scripts); each mode hands its table over with toolboxSetTable when it is
// initialised.  A table not handed over shows an empty toolbox.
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

// What a tool id shows (the table of rebuildToolboxes), for tests and the
// documentation: the mode button highlighted (-1 when an indicator or the
// projector buttons replace the selector), the indicator's default tip, the
// toolbox table, the highlighted entry and the hint (NULL: left as it was).
struct toolViewDef {
  int selector;
  const char *indicator;
  int table;
  int highlight;
  const char *hint;
};
// Fills view for toolId as rebuildToolboxes would, without changing anything.
void toolViewOf(int toolId, toolViewDef *view);

// Refills the column for the current tool id; a tool's live drag ends
// (modDocChanged).  1.
int rebuildToolboxes();
// Callback of the eight mode buttons.  1.
int onModeSelector(graphObjDef *w);
// Makes toolId the pending tool with its cancel callback, after running the
// cancel callback of the tool pending before (whose result is returned).
// When toolId is already the current tool id, returns it and does nothing.
int switchToolWithCancel(int toolId, int (*cancel)());
// A pending tool that is no longer the current one is cancelled and
// forgotten; called first by rebuildToolboxes and at shutdown.
void commitPendingTool();
// Highlights the mode toolbox's first button and redraws it.  1.
int resetToolboxSelection();
graphObjDef *getModeToolbox();
graphObjDef *getModeSelectorToolbox();

// Reads the selector icons and the icons and tips of every table handed
// over from the rc table again (after the icon editor changed an entry); the
// next rebuildToolboxes shows them.
void toolboxIconsReload();
// Repaints the mode selector and the mode toolbox when the main dialog is open.
void redrawToolboxColumn();

// Frees the icon copies of the mode toolbox and the scaled selector icons
// (at exit); forgets the tables (tests).
void toolboxFree();
