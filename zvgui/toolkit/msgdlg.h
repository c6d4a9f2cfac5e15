// The message and question dialog: the one modal dialog through which the
// system tells the user something or asks a question with up to three
// answers.
#pragma once

// Shows text (may hold newlines; NULL shows none) under the caption title
// with one to three push buttons, and waits until one is clicked.  button2
// NULL: one button (button3 ignored); button3 NULL: two.  Returns the
// number of the button clicked, 1, 2 or 3; -1 at once, showing nothing, when
// button1 is NULL or the dialog is already open, and -1 when the window could
// not be opened or the program ended while it waited.  The strings are only
// pointed to.  Modal, without a close box: only a button ends it.
int warningDialog(const char *title, const char *text, const char *button1, const char *button2,
                  const char *button3);

// Tests: frees the widget lists of a dialog a failed test left open and
// forgets it.
void warningDialogReset();
