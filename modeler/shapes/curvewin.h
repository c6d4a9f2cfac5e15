// The curve edit window "Curve Edit": a modal window that edits a 2D
// polyline used as a profile, y as a function of x (the height-field
// editor's brush: height "h" against radius "r").  The plot is the curve
// graph widget (grcurved.h) configured for profiles: x in 0 .. 1024, y in
// -100 .. 100, the first point's x locked, a grid every 5 units in colour
// 129, a spline through the points, scroll positions that move the view by
// units.  A column of four buttons beside it: no action, zoom, smooth switch,
// grid step.
//
// The widgets and the view state (zoom, grid step, scrolling, smooth switch)
// are made at the first opening and kept for the run; each opening only sets
// the curve.
#pragma once

#include "graphobj.h"
#include "poly2d.h"

// The buttons of the column, in order.
enum { CURVE_EDIT_NONE = 0, CURVE_EDIT_ZOOM = 1, CURVE_EDIT_SMOOTH = 2, CURVE_EDIT_GRID = 3, CURVE_EDIT_BUTTONS = 4 };

// Runs the window modally on curve, which it takes over (NULL: a new
// two-point polyline (0, 0), (10, 0)) and frees when it closes.  Returns a
// new copy of the edited polyline after "Ok" (the caller's), NULL after
// "Cancel" or the close box.  While the window is already open it only frees
// curve and returns NULL.
poly2dDef *curveEditWindow(poly2dDef *curve);

// The window's widgets (tests press them).  plot is the curve graph widget,
// NULL before the first opening.
struct curveEditWidgetsDef {
  graphObjDef buttons;  // tool bar: the column of four 33 x 33 icon buttons
  graphObjDef *plot;    // 400 x 400 curve graph, owned
  graphObjDef ok, cancel;
};
extern curveEditWidgetsDef curveEditWidgets;

// Tests: frees the widgets and forgets the view state.
void curveEditReset();
