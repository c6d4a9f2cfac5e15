// The scrolled text views of the script tools: the debugger's source view,
// the assembly window's listing and its data-memory view.  Each is an
// application widget (GO_FREE) whose record keeps a per-mille scroll; they
// share one frame, scroll bar, row placement and current-line arrow.
//
// Geometry of a view w: a sunken frame over the widget; the inner box 3
// pixels inside it; a 15-pixel scroll bar along the inner box's right edge;
// the text area is the inner box less 21 pixels of width, filled white.
// Row i of the area shows entry first + i at x = area left + 10 with its
// baseline (i + 1) x lineHeight below the area's top.
#pragma once

#include <stdint.h>

#include "graphobj.h"
#include "wingraph.h"

// The function keys the script tools answer.
enum {
  DBG_KEY_F2 = ZVKEY_F1 + 1,
  DBG_KEY_F3 = ZVKEY_F1 + 2,
  DBG_KEY_F5 = ZVKEY_F1 + 4,
  DBG_KEY_F6 = ZVKEY_F1 + 5,
  DBG_KEY_F7 = ZVKEY_F1 + 6,
  DBG_KEY_F8 = ZVKEY_F1 + 7,
  DBG_KEY_F10 = ZVKEY_F1 + 9
};

struct dbgViewLayoutDef {
  int x, y, w, h;  // text area
  int rows;        // visible rows: h / lineHeight, at most the entry count
  int first;       // first shown entry
};

// The layout of w for entries rows at scroll (0..1000, clamped).
dbgViewLayoutDef dbgViewLayout(const graphObjDef *w, int entries, int scroll);
// Paints the frame, the bar at scroll (clamped into *scroll) and the white
// area, then clips to the area with black text: the caller draws its rows
// and ends with dbgViewPaintEnd.
dbgViewLayoutDef dbgViewPaintBegin(graphObjDef *w, int entries, int32_t *scroll);
void dbgViewPaintEnd(graphObjDef *w);
// The baseline of row i.
int dbgViewRowBase(const dbgViewLayoutDef *l, int i);
// The red 9 x 9 right-pointing arrow with its left edge at x, centred on y.
void dbgViewArrow(int x, int y);
// Routes an event over the view's scroll bar to it (a drag stays with the
// bar until its release).  1 when the bar took the event; *scroll then
// holds the bar's value and, when it changed, the view is repainted.
int dbgViewBarEvent(graphObjDef *w, int32_t *scroll, int kind, int x, int y, int key);
// The tool windows' records: the dialog emptied, modal, with its hooks
// (NULL for none); a menu widget with its title and no item.
struct dialogDef;
void dbgDialogStart(dialogDef *d, int (*keyHook)(int key), void (*resizeHook)(int width, int height));
void dbgMenuStart(graphObjDef *menu, const char *title, int left, int top, int width, int height);

// Tests: forgets a bar drag.
void dbgViewReset();
