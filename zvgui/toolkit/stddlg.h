// What the standard dialogs share around their modal loops.
#pragma once

#include "dialog.h"

// Runs the dialog's modal loop and returns its result.  When the user ended
// it by the window's close box, the window record that the platform keeps
// after such a close is closed for good.
int stdDialogModalLoop(dialogDef *dlg);
