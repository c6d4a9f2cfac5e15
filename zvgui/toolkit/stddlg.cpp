// What the standard dialogs share around their modal loops.
#include "stddlg.h"

#include "wingraph.h"

int stdDialogModalLoop(dialogDef *dlg)
{
  int result = dialogModalLoop();
  // Buttons close the window themselves; a close box leaves its record.
  if (!dlg->isOpen && dlg->windowKey && windowDefOf(dlg->windowKey))
    closeWindow(dlg->windowKey);
  return result;
}
