// The animation tree and the time ruler: the two custom widgets (type
// GO_FREE) of the Animation Control window.
//
// The tree lists the scene's channels: a "Scene" row over the groups
// "Objects", "Lights" and "Cameras", under them one row per owner, under each
// owner its tracks and under each track its curves.  Rows expand and
// collapse, one can be selected, and a vertical line marks the current frame
// across the time area right of the labels.  The ruler below shows the frame
// scale with a marker at the current frame, dragged or moved by keys.
//
// The tree points at animation records its owners may free at any time (a
// delete, an undo, a new scene) while the window stays open.  Two rules keep
// it from reading a freed record: animNodeFree tells the tree before a node
// goes (animTreeForgetNode drops every row), and before each draw and event
// the rows are checked against the document's lists and rebuilt when they
// differ (animTreeSync), keeping what was expanded and selected.  Owner rows
// read their label through the owner, so a rename shows at once and never
// leaves a row pointing at a freed name.
//
// Module state: the one tree view (animTreeView) and the ruler (animRuler).
#pragma once

#include <stdint.h>

#include "graphobj.h"
#include "list.h"

struct animNodeDef;

// The time settings shared by the window, the tree and the ruler.
struct animTimeDef {
  int frameCount;       // 0 until the window first opens, then 150
  int currentFrame;     // within 0..frameCount when typed, firstFrame..lastFrame on the ruler
  int framesPerSecond;  // 30 from the first opening
  int firstFrame;       // 0
  int lastFrame;        // 150 from the first opening
};

// Row kinds.
enum {
  ANIM_ROW_SCENE = 0,
  ANIM_ROW_OBJECTS = 1,
  ANIM_ROW_LIGHTS = 2,
  ANIM_ROW_CAMERAS = 3,
  ANIM_ROW_OBJECT = 4,
  ANIM_ROW_LIGHT = 5,
  ANIM_ROW_CAMERA = 6,
  ANIM_ROW_TRACK = 100,
  ANIM_ROW_CURVE = 101
};

// One row (memAlloc, zero-filled).  Rows never own labels or records.
struct animTreeNodeDef {
  animTreeNodeDef *parent;     // NULL for the top row
  int kind;                    // ANIM_ROW_*
  void *data;                  // animNodeDef, animTrackDef or animCurveDef; NULL for kinds 0..3
  const void *owner;           // the modObjDef, sceneLightDef or cameraDef of kinds 4..6
  const char *label;           // borrowed; kinds 4..6 read theirs through the owner
  uint8_t colour;              // cube index of the label
  int expanded;                // 1 when the sub-rows show
  int childCount;
  animTreeNodeDef **children;  // owned
  int x, y;                    // expander left and centre line where last drawn
};

// The tree widget's state.
struct animTreeViewDef {
  int scroll;                  // scroll bar position 0..1000
  int32_t grabbed;             // 1 while the scroll bar is dragged
  int labelWidth;              // width of the label column, 200
  animTimeDef *time;
  animTreeNodeDef *root;       // owned; NULL before a build or after animTreeForgetNode
  animTreeNodeDef *selected;   // a row of root, or NULL
};

// The ruler widget's state.
struct animRulerDef {
  animTimeDef *time;
  void (*frameChanged)();      // after the ruler changed the current frame; may be NULL
  int grabbed;                 // 1 while the marker is dragged
};

extern animTreeViewDef animTreeView;
extern animRulerDef animRuler;

// A collapsed row of that kind without children.
animTreeNodeDef *animTreeNodeNew(int kind);
// Appends child and sets its parent; returns row.
animTreeNodeDef *animTreeNodeAddChild(animTreeNodeDef *row, animTreeNodeDef *child);
// The row, its sub-rows and arrays; NULL ignored.
void animTreeNodeFree(animTreeNodeDef *row);
// The top row over the lists (modObjDef, sceneLightDef, cameraDef): "Scene"
// (expanded) with "Objects", "Lights", "Cameras", one row per owner with its
// tracks and curves.  An owner without an animation node gets one here.
animTreeNodeDef *animTreeBuild(listDef *objects, listDef *lights, listDef *cameras);
// Under row: one track row per track of node, one curve row per curve under each.
void animTreeAddTracks(animTreeNodeDef *row, animNodeDef *node);
// y + 12 for row and 12 for every row shown below it.
int animTreeRowsBottom(int y, const animTreeNodeDef *row);
// A press at (x, y): 1 when it expanded, collapsed or selected a row of
// row's subtree (into view->selected), else 0.
int animTreeHit(int x, int y, animTreeNodeDef *row, animTreeViewDef *view);
// The tree widget's callbacks (userData unused; the state is animTreeView).
int animTreeDraw(graphObjDef *w);
int animTreeEvent(int kind, int x, int y, int key, graphObjDef *w);
// The label a row shows (its owner's current name for kinds 4..6).
const char *animTreeRowLabel(const animTreeNodeDef *row);

// Rebuilds the rows from the document's lists when they no longer match
// (kept: what was expanded and selected).  1 when it rebuilt.
int animTreeSync();
// Called by animNodeFree before node goes: when a row shows it, every row
// is dropped (rebuilt by the next animTreeSync).
void animTreeForgetNode(const animNodeDef *node);
// Frees the rows and clears the view (scroll 0, no grab, no selection).
void animTreeClear();

// The ruler's height: the character cell's height + 17.
int animRulerHeight();
int animRulerDraw(graphObjDef *w);
int animRulerEvent(int kind, int x, int y, int key, graphObjDef *w);

// Tests: rows freed, view and ruler zeroed.
void animTreeReset();
