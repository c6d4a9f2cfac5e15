// What the standard dialogs share: placing their static widgets, running
// their modal loops, and forgetting a dialog in tests.
#pragma once

#include "dialog.h"

// Zero-fills the widget and gives it its type and rectangle.
void stdDialogWidget(graphObjDef *w, int type, int left, int top, int width, int height);
// stdDialogWidget for a push button with its label and callback.
void stdDialogButton(graphObjDef *w, const char *label, graphObjCallbackFn callback, int left, int top, int width,
                     int height);
// stdDialogWidget for a one-line label (GO_PROMPT) as wide and high as its
// text in the current font.
void stdDialogLabel(graphObjDef *w, const char *text, int left, int top);
// Runs the dialog's modal loop and returns its result.  When the user ended
// it by the window's close box, the window record that the platform keeps
// after such a close is closed for good.
int stdDialogModalLoop(dialogDef *dlg);
// Closes a window opened on top of a running modal loop (a progress window
// over the dialog that started the work) without ending that loop: the
// dialog layer ends the running modal loop when its top window goes, so the
// window is closed with the modal counter down.
void stdDialogCloseAboveModal(int windowKey);
// Tests: frees the widget lists of a dialog a failed test left open and
// zero-fills the record.
void stdDialogForget(dialogDef *dlg);
