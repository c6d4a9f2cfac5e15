// The shape boolean dialog "Boolean Operation": the 2D shape mode's Boolean
// command combines the two selected shapes A and B with it.  The dialog
// computes the five results at once (shape2dBooleanAll: "A Union B",
// "A Inter B", "A - B", "B - A", "A + B"), shows the picked one in a 400 x 400
// preview (black, the outlines in colour 210, one scale for both axes over
// the union of A's and B's boxes) and asks whether A and B stay ("Org.
// Shapes": "Keep" or "Remove", "Remove" at every opening).
//
// One opening at a time: the widgets (shapeBoolWidgets), the result set and
// the preview record are the module's while the dialog runs and are freed
// before it returns.
#pragma once

#include "graphobj.h"
#include "shape2d.h"

// What the preview shows: the union of A's and B's boxes, pixels per unit,
// and the result on show (a pointer into the result set, or NULL).
struct boolPreviewDef {
  float minX, minY, maxX, maxY;
  float scale;
  const shape2dDef *shown;
};

// The dialog's widgets: static records, filled afresh by
// buildShapeBooleanDialog at each opening.  Tests read and press them.
struct shapeBoolWidgetsDef {
  graphObjDef label;       // "Bool. operation :"
  graphObjDef operations;  // column of five text buttons, the picked one current
  graphObjDef orgShapes;   // radio group "Org. Shapes": "Keep", "Remove"
  graphObjDef preview;     // application widget, boolPreviewDef as user data
  graphObjDef ok, cancel;
};
extern shapeBoolWidgetsDef shapeBoolWidgets;

// Index of "Keep" and "Remove" in the radio group.
enum { BOOL_ORG_KEEP = 0, BOOL_ORG_REMOVE = 1 };

// Runs the dialog modally on shapes a and b.  Returns a copy of the picked
// result when "Ok" ended it (the caller's; it may have no curve), else NULL;
// *keep becomes 1 for "Keep" and 0 for "Remove" either way.  When a or b is
// NULL or has no curve there is nothing to show: NULL at once, the dialog
// does not open and *keep is left as it was.
shape2dDef *shapeBooleanDialog(const shape2dDef *a, const shape2dDef *b, int *keep);
// Fills every widget record and adds them to the dialog.
void buildShapeBooleanDialog();

// The callbacks.  Picking a button shows that result (NULL past the set's
// end) and redraws the preview; Ok and Cancel store the answer and close.
int boolOperationPicked(graphObjDef *w);
int boolPreviewDraw(graphObjDef *w);
int boolPreviewEvent(int kind, int x, int y, int key, graphObjDef *w);
int boolDialogOk(graphObjDef *w);
int boolDialogCancel(graphObjDef *w);
// The resize hook: the widgets follow the new client size, the preview takes
// the room that is left and its scale is recomputed.
void boolDialogResize(int width, int height);
// Pixels per unit that fit the box into width x height with one scale for
// both axes.  An axis whose extent is zero (or not a finite positive number)
// does not limit it; with neither, 1.
float boolPreviewScale(const boolPreviewDef *p, int width, int height);

// Tests: forgets an opening a failed test left behind.
void shapeBoolDialogReset();
