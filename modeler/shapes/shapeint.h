// What the shape and curve mode's own files share: the popups' menu calls
// and the view tools' services.
#pragma once

#include "actlog.h"
#include "list.h"
#include "moddoc.h"

struct graphObjDef;
// Empties a popup's submenu for a new build in the view's window; returns m.
graphObjDef *shapeSubmenuStart(graphObjDef *m, graphObjDef *view);
// Closes a popup record, frees its items and zeroes it (the tests' resets).
void shapeMenuClear(graphObjDef *m);

// ---- the view tools' services (each does nothing without its view hook) ----------------------------

// The pick box's half size in pixels, at least 1.
int shapeBoxSize();
// Whether pixel (sx, sy) lies within the pick box around the pointer (x, y)
// on both axes.
bool shapeHitPixel(int sx, int sy, int x, int y);
int shapeShiftHeld();                       // either shift key down

// Takes a record out of the selection and frees it.
void shapeRemoveRecord(selectionDef *s);

// A click's new selection record: without shift it becomes the only one;
// with shift it is added when no record matches (same(record)), or the
// matching one is removed when others stay.  A record not taken is freed at
// once.  The log lines name number.
template <typename F>
void shapeSelectRecord(selectionDef *rec, F same, int number, const char *addMsg, const char *removeMsg,
                       const char *selectMsg)
{
  if (!rec)
    return;
  if (shapeShiftHeld()) {
    selectionDef *match = NULL;
    for (listDef *l = modDoc.selection; l && !match; l = l->next)
      if (same((selectionDef *)l->item))
        match = (selectionDef *)l->item;
    if (!match) {
      listAdd(&modDoc.selection, rec);
      logPrintInt(addMsg, number);
      return;
    }
    if (modDoc.selection->next) {
      logPrintInt(removeMsg, number);
      shapeRemoveRecord(match);
    }
    selectionFree(rec);
    return;
  }
  logPrintInt(selectMsg, number);
  selectionClear(&modDoc);
  listAdd(&modDoc.selection, rec);
}
