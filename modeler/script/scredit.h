// The script source editor: a modal "Edit" window around the toolkit's text
// editor in which the user edits a model script's source file, saves it,
// reloads it and recompiles the script in place, with clipboard editing,
// indentation, find, find next, replace with a Yes/No/All/Cancel
// confirmation and go to line.
//
// Menus (730 x 500 window): File ("Compile", "Reload         <F3>",
// "Save           <F2>", "Close     <Ctrl-Esc>"), Edit ("Select all file",
// "Cut      <Ctrl-x>", "Copy     <Ctrl-c>", "Past     <Ctrl-v>", "Delete",
// "Indent..."), Search ("Find...       <F5>", "Find next     <F6>",
// "Replace...    <F7>", "Goto line...  <F8>").  F2, F3, F5 to F8 and Escape
// reach the same actions from the text.  The status line shows the cursor,
// the line count, the length and "  Modified  " or "  Not edited"; while a
// replacement waits for its answer it asks "Replace ? Yes No All Cancel"
// and the text takes only Y, N, A and C.  Closing a modified text asks
// "Yes" (save), "No" or "Cancel" (stay).  The search state (pattern,
// replacement, area) outlives the window.
//
// The editor knows the model script only as a record its caller reloads:
// Compile saves the text and calls reload on the script, and goes on with the
// record it returns (NULL keeps the old one).
#pragma once

#include "dialog.h"

struct modelScriptDef;
typedef modelScriptDef *(*scriptEditReloadFn)(modelScriptDef *old);

// Opens the editor on the script's source file path (NULL or "": asked on
// the first Save or Reload) and returns when it closes.
void openScriptEditor(modelScriptDef *script, const char *path, scriptEditReloadFn reload);

// The window, its text editor and the script it edits while it is open
// (tests), and its status text.
dialogDef *scriptEditDialog();
textEditDef *scriptEditText();
modelScriptDef *scriptEditScript();
const char *scriptEditStatus();
// Tests: forgets an editor a failed test left open and the search state.
void scriptEditReset();
