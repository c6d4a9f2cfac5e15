// What the shape and curve mode's own files share: the popups' menu calls
// and the view tools' services.
#pragma once

#include "actlog.h"
#include "blob.h"
#include "curve3d.h"
#include "list.h"
#include "moddoc.h"
#include "shape2d.h"
#include "view.h"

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

// ---- undo steps of the editors ------------------------------------------------------------------------

// Whether two shape sets (two curves) hold the same geometry: counts,
// points with their kind and continuity, closure, generator and matrix.
// The points' shown bytes are the editors' view state and are not compared.
bool shapeSetSame(const shapeSetDef *a, const shapeSetDef *b);
bool curve3dSame(const curve3dDef *a, const curve3dDef *b);
// Whether two blobs hold the same components, in order, with the same
// geometry, radii and strengths, and the same threshold.  The references a
// gesture saved and the cached boxes are the tools' state, not compared.
bool blobSame(const blobDef *a, const blobDef *b);

// A drag's release: the step its press recorded goes when the drag left the
// shapes (the curve) as they were at the press, so an empty drag leaves no
// step that Undo would seem to take back for nothing.
void shapeDropStepIfSame(const shapeSetDef *atPress);
void curve3dDropStepIfSame(const curve3dDef *atPress);

// A typed change (a dialog's or a panel's): its step, returning to
// returnToolId, is recorded before change runs and dropped again when change
// left the shapes (the curve) as they were.
template <typename F> void shapeTypedChange(const char *message, int returnToolId, F change)
{
  shapeSetDef *before = modDoc.shapeSet ? shapeSetCopy(modDoc.shapeSet) : NULL;
  int recorded = viewUndoRecord(UNDO_SHAPES, message, returnToolId);
  change();
  if (recorded && shapeSetSame(before, modDoc.shapeSet))
    viewUndoDropLast();
  shapeSetFree(before);
}
template <typename F> void curve3dTypedChange(const char *message, int returnToolId, F change)
{
  curve3dDef *before = curve3dCopy(modDoc.curve3d);
  int recorded = viewUndoRecord(UNDO_CURVE, message, returnToolId);
  change();
  if (recorded && curve3dSame(before, modDoc.curve3d))
    viewUndoDropLast();
  curve3dFree(before);
}

// Escape in the editors: while a drag was held the key only ended it;
// otherwise the editor is left through cancel, after a question when it
// holds work (what is named by what) that would be thrown away.
void shapeEscape(bool holdsWork, const char *what, int (*cancel)());
