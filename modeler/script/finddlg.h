// The find and replace dialogs of the script source editor: they only
// collect the pattern (and the replacement) and the search area; the editor
// searches.  Both open with empty inputs, preselect "Selected Area" when the
// text editor has a selection (else "From cursor") and store the chosen area
// (1 from the cursor, 2 the whole file, 3 the selected area: the text
// editor's TE_AREA_ codes) whether the user confirms or cancels.  The texts
// returned live in the dialogs' own buffers until the next opening.
//
// "Find" (235 x 180): "Find String :" input, "Find Area :" combo, "Ok",
// "Cancel".  "Find & Replace" (240 x 230): also "Replace with :", whose
// Enter acts as "Ok"; Tab moves from the pattern to the replacement and from
// anywhere else to the pattern.
#pragma once

#include "graphobj.h"

// The pattern, or NULL when it is empty or the user cancelled.
const char *findDialog(textEditDef *editor, int *area);
// *pattern and *replacement, or a NULL *pattern when either is empty or
// the user cancelled.
void replaceDialog(textEditDef *editor, int *area, const char **pattern, const char **replacement);

// The dialog on top while one runs (tests).
struct dialogDef *findDialogOpen();
// Tests: forgets a dialog a failed test left open.
void findDialogReset();
