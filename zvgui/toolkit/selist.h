// The choosing widgets: the select list (GO_SELECT_LIST), a scrolled list of
// strings with single or multiple selection between a minimum and a maximum
// count, and the combo (GO_COMBO), a closed box showing one choice that
// drops a list open, takes the mouse while open and puts the window's
// pixels back when it closes.
//
// A select list owns its `selection` array (debug allocator); its owner
// frees it with selectListFreeSelection when the list is done with.  A list
// whose maxSelected, minSelected and selCount are all 0 when first painted
// becomes a single-selection list holding the index its owner left in the
// `selection` field (SELECT_LIST_INDEX), so a static list is declared with
// just its initial index.
//
// Module state: the open combo with its choice and list top at opening (one
// combo is open at a time: it holds the mouse).
#pragma once

#include <stdint.h>

#include "graphobj.h"

// The `selection` field of a list declared with its initial index alone.
#define SELECT_LIST_INDEX(i) ((int32_t *)(intptr_t)(i))

// Painters run inside graphObjDraw's painting protocol; the handlers are
// what graphObjEvent calls for their types.
void selectListPaint(graphObjDef *w);
// Scroll bar presses and drags scroll; page up, page down, home and end
// scroll by tenths; up and down move a single selection; Enter calls back;
// a release selects or deselects the row under it within the list's
// limits and calls back.  Refused changes answer 1 without a callback.
int selectListEvent(int kind, int x, int y, int key, graphObjDef *w);
// Sorts `items` in place without regard to case (a prefix first), then
// selects row 0 as the first selected index and scrolls to the top.
void selectListSort(graphObjDef *w);
// Number of items before the NULL that ends `items`; 0 without items.
int selectListItemCount(const graphObjDef *w);
// Selects row `index`: a single-selection list replaces its selection, a
// multiple one appends it.  Refused (0) for an index outside the items, a
// row already selected, a multiple list holding maxSelected rows, or when
// memory runs out; 1 when selected.  Paints nothing, calls nothing.
int selectListAdd(graphObjDef *w, int index);
// Frees the selection array; nothing is selected afterwards.
void selectListFreeSelection(graphObjDef *w);

// Closed: the choice at `selected` (nothing for an index outside the items)
// and the drop button.  Open: the list.
void comboPaint(graphObjDef *w);
// Opening on a press on the drop button; choosing by press-drag-release or
// by click and click; a press outside the open list closes it with the
// choice it had at opening and without a callback.
int comboEvent(int kind, int x, int y, int key, graphObjDef *w);

// Tests: forgets the open combo (its saved pixels go with the image list).
void selectListReset();
