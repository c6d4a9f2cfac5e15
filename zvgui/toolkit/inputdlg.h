// The input dialogs: inputDialog asks for one line of text under a prompt;
// multiInputDialog asks for several labelled values at once.  Neither can
// be cancelled: what the fields hold when the dialog ends is the answer
// (multiInputCancelDialog is the variant with a "Cancel" button).
// Each keeps its dialog and widgets in static storage and is not entered
// again while it is open.  Modal, without a close box; centred on the
// screen.
#pragma once

#include "graphobj.h"

// One field of multiInputDialog: the label shown left of its input (only
// pointed to) and the value, read when the dialog opens and written back
// when it closes.  text holds at most GO_INPUT_CHARS - 1 characters and
// its terminator.
struct inputFieldDef {
  const char *label;
  char text[GO_INPUT_CHARS];
};

// Shows prompt (wrapped at 500 pixels; NULL shows none) above a one-line
// input holding initial (NULL: empty; cut to GO_INPUT_CHARS - 1 characters)
// and an "Ok" button, and waits for Enter or "Ok".  Every key goes to the
// input, whichever widget has the focus.  Returns the dialog's own buffer of
// GO_INPUT_CHARS bytes with the text, valid until the next call; an empty
// string, showing nothing, when the dialog is already open.
char *inputDialog(const char *title, const char *prompt, const char *initial);

// Shows count labelled inputs and an "Ok" button; Tab moves the focus to the
// next input, from the last to the first.  When "Ok" ends the dialog (or the
// program ends while it waits) every field's text holds its input's final
// contents.  Nothing happens for a count below 1, NULL fields, or when the
// dialog is already open.
void multiInputDialog(const char *title, int count, inputFieldDef *fields);
// multiInputDialog with a "Cancel" button beside "Ok": 1 when "Ok" ended the
// dialog and the fields hold the inputs' final contents; 0 when "Cancel"
// ended it or nothing was shown, and the fields are untouched.
int multiInputCancelDialog(const char *title, int count, inputFieldDef *fields);

// Tests: free what a failed test left and forget the dialogs.
void inputDialogReset();
void multiInputDialogReset();
