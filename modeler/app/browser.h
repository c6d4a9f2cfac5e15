// The scene browser: the list panel of the main window that shows, and lets
// the user pick, what the current editing mode works on (objects, lights and
// cameras; or the bone tree, sequences, keyframes, morph targets, texture
// projectors or blob elements of the object being edited), with a scroll
// bar and the popup menu of an object row.  Its widget is made by
// buildMenus, which gives it browserDraw and browserEvent.
//
// The texture projector and blob records belong to the projector and blob
// editing modules; until they are built those two lists show their header
// only.
#pragma once

#include "graphobj.h"

struct modDocDef;

// The lists the browser shows, chosen from the tool id and selection kind.
enum {
  BROWSER_OBJECTS, BROWSER_SEQUENCES, BROWSER_KEYFRAMES, BROWSER_BONES,
  BROWSER_MORPHS, BROWSER_PROJECTORS, BROWSER_BLOB
};
int browserListKind(const modDocDef *doc);

// Paints the list chosen for the document; 1.
int browserDraw(graphObjDef *w);
// Hands the event (0 left down, 1 left up, 3 key, 4 right down, 5 right up)
// to the scroll bar or the list; 1.
int browserEvent(int kind, int x, int y, int key, graphObjDef *w);
// Fills the browser's popup menu for the object at index in the document's
// list and opens it at (x, y).
void browserObjectMenu(graphObjDef *w, int x, int y, int objectIndex);
// The popup record (tests read its items).
graphObjDef *browserPopup();

// Number of rows of the current list and the text of row k as drawn (before
// cutting to the width); "" outside the list.
int browserRowCount(modDocDef *doc);
const char *browserRowText(modDocDef *doc, int k);
// Top of the first row for the widget (scrolled).
int browserFirstRowTop(graphObjDef *w);

// The deformation test's values for bone in the working keyframe: a bone
// with a father takes x, y, z rotation and translation (each limited to the
// bone's range); the root takes x, y, z translation and x, y, z rotation,
// unlimited, and the keyframe's rotation is rebuilt from them.  The animated
// object is posed after.  0 when the keyframe has no joint for the bone.
int browserSetJointValues(modDocDef *doc, struct boneDef *bone, const float *values);

// Tests: popup closed and forgotten, row cache dropped.
void browserReset();
