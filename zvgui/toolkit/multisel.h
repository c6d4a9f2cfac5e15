// The list dialogs: a select list of strings above up to two push buttons.
// multiSelectDialog lets the user select several strings and answers by its
// buttons; selectionDialog picks one string, by a button or by selecting the
// same string twice (a second click, or Enter after selecting).
//
// Both lay out alike: the list rows are lineHeight apart and the window is
// n rows + 70 pixels high with buttons (+ 40 without), 100..600; each button
// is its label's width + 20 but at most 70 wide; the window is as wide as
// the buttons' row or the widest string + 60, 100..400.  Modal, without a
// close box.  Each keeps its dialog and widgets in static storage and is not
// entered again while it is open.
#pragma once

#include "list.h"

// Shows the strings of list (only pointed to) with row 0 selected and waits.
// firstLabel and secondLabel name the buttons; either may be NULL to leave
// it out.  Returns 1 when the first button ended the dialog, 0 for the
// second, -1 otherwise (the window could not be opened, the program ended
// while it waited, or the dialog is already open).  *out (out may be NULL)
// becomes a new list of the selected indices, 0-based positions in list,
// stored as integers in the item pointers, the last selected first; NULL
// when nothing was selected or the dialog did not run.  The caller frees it
// with listFree.
int multiSelectDialog(const char *title, const char *firstLabel, const char *secondLabel, listDef *list,
                      listDef **out);

// Shows the strings of items (only pointed to) with row 0 selected and
// waits.  Returns the 0-based index of the string chosen: selected twice in
// a row, or selected when acceptLabel's button was clicked (row 0 when the
// user selected nothing).  -1 for cancelLabel's button, for an empty list
// accepted, when the window could not be opened, when the program ended
// while it waited, or when the dialog is already open.  Either label may be
// NULL to leave that button out.
int selectionDialog(const char *title, const char *acceptLabel, const char *cancelLabel, listDef *items);

// Tests: free what a failed test left and forget the dialogs.
void multiSelectDialogReset();
void selectionDialogReset();
