// Scroll bars: the vertical (GO_VSCROLL) and horizontal (GO_HSCROLL) bars,
// whose value runs from 0 to SCROLL_RANGE.  The horizontal bar is the vertical one
// with x and y, left and top, width and height exchanged.
//
// Compound widgets (select lists, panels, viewers) paint and drive a bar as
// a short-lived type-6 or type-7 record of their own: scrollBarDraw inside
// their painter, scrollBarEvent from their handler, then read `value`.
//
// Module state: the thumb drag flag, one for all scroll bars (only one can
// be dragged at a time).
#pragma once

#include "graphobj.h"

// Length of the thumb along the bar; a bar shorter than THUMB + 2 has no room
// to move it.
#define SCROLL_THUMB 15

// The value of a bar at its end (0 at its start); scroll positions of
// compound widgets run over the same range.
#define SCROLL_RANGE 1000

// Paints the bar of either orientation, clamping `value` into 0..SCROLL_RANGE.  Runs
// inside a painting protocol: graphObjDraw, or a compound widget's painter.
void scrollBarDraw(graphObjDef *w);
// Press: starts a thumb drag when it lands on the thumb.  Release: a page
// (100) towards the pointer when it is off the thumb, then the callback.
// Drag of the thumb: the value under the pointer, then the callback.  A
// disabled bar answers 1 to everything.
int scrollBarEvent(int kind, int x, int y, int key, graphObjDef *w);
// Top (left for a horizontal bar) of the thumb in window pixels.
int scrollBarThumb(const graphObjDef *w);

// A compound widget's own bar: an enabled vertical bar record at (left, top),
// width x height, in owner's window and container, showing value.
graphObjDef scrollBarOf(const graphObjDef *owner, int left, int top, int width, int height, int value);
// Routes an event of a compound widget to its bar: a press on the bar starts
// a drag kept in *dragging (the owner's field), and while it lasts every
// event goes to the bar until the release.  1 when the bar took the event
// (then read bar->scrollBar.value), 0 when the owner handles it.
int scrollBarRoute(graphObjDef *bar, int32_t *dragging, int kind, int x, int y, int key);

// Tests: forgets a thumb drag.
void scrollBarReset();
