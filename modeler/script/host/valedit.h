// The value structure editor: one modal dialog that edits any value
// structure in place, one row per item with its label and a widget by its
// type, then "Ok" and "Cancel".  Every widget writes its item at once, so a
// caller that must be able to discard the edits passes a copy.
//
// Layout: the value column starts at C = the widest item name + 20; rows
// are 28 pixels apart from y = 10 (or 10 below the lowest caller widget); a
// choice takes 28 per option, a palette two rows, a vector three; then 10
// more, the buttons (80 x 20) and 25.  Width C + 125, + 136 with a palette
// item, or wider to hold the caller's widgets.
//
// One editor is open at a time.
#pragma once

#include "list.h"

struct valueStructDef;
struct graphObjDef;

// Runs after every change of a value, and once before the dialog runs.
typedef void (*valueChangedFn)(valueStructDef *vs);

// 1 after "Ok", 0 after "Cancel" (the structure keeps what was changed) and
// at once for NULL or while an editor is open.  extraWidgets (graphObjDef records, may be NULL) are
// shown above the rows and stay the caller's; changed may be NULL.
int valueStructEdit(const char *title, valueStructDef *vs, listDef *extraWidgets, valueChangedFn changed);

// The open editor's dialog widgets, newest first (tests); NULL when none.
listDef *valueEditWidgets();
