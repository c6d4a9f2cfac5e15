// The note dialog: a modal window in which the user edits a multi-line text
// (the renderer command texts attached to objects, cameras, lights,
// materials and the scene) with a text editor and "Ok" and "Cancel".
#pragma once

// Shows text (NULL: empty) in an editor under the caption title and waits
// for "Ok", "Cancel" or the close box.  Returns a new memStrdup string the
// caller frees: the edited text after "Ok", else a copy of text (NULL when
// text is NULL).  The editor is inactive until the user clicks into it.
// Called while the dialog is open, it returns the copy at once.
char *noteDialog(const char *title, const char *text);

// Tests: frees what a failed test left of the dialog and forgets it.
void noteDialogReset();
