// What the standard dialogs share.
#include "stddlg.h"

#include <string.h>

#include "draw.h"
#include "wingraph.h"

// Builds static dialog widgets on one zero-filling helper, and wraps the dialog layer's modal
// loop, window closing and cleanup for the standard dialogs.
void stdDialogWidget(graphObjDef *w, int type, int left, int top, int width, int height)
{
  // Wipes the whole record, so labels and callbacks must be set after this call.
  memset(w, 0, sizeof *w);
  w->type = (uint8_t)type;
  graphObjPlace(w, left, top, width, height);
}

void stdDialogLabel(graphObjDef *w, const char *text, int left, int top)
{
  int tw = 0, th = 0;
  stringExtent(text, &tw, &th);
  stdDialogWidget(w, GO_PROMPT, left, top, tw, th);
  // Keeps the pointer, not a copy: the text must outlive the widget.
  w->prompt.label = text;
}

void stdDialogButton(graphObjDef *w, const char *label, graphObjCallbackFn callback, int left, int top, int width,
                     int height)
{
  stdDialogWidget(w, GO_BUTTON, left, top, width, height);
  w->button.label = label;
  w->button.callback = callback;
}

int stdDialogModalLoop(dialogDef *dlg)
{
  int result = dialogModalLoop();
  // Buttons close the window themselves; a close box leaves its record.
  if (!dlg->isOpen && dlg->windowKey && windowDefOf(dlg->windowKey))
    closeWindow(dlg->windowKey);
  return result;
}

void stdDialogCloseAboveModal(int windowKey)
{
  // Read once, before the loop lowers it: a count of 2 drops to 0 for the close, then returns to
  // 2.
  int nesting = modalNestingCount();
  for (int i = 0; i < nesting; i++)
    modalNestingDown();
  closeWindow(windowKey);
  for (int i = 0; i < nesting; i++)
    modalNestingUp();
}

void stdDialogForget(dialogDef *dlg)
{
  // Must precede the memset, which wipes the record's pointers.
  dialogFreeObjs(dlg);
  memset(dlg, 0, sizeof *dlg);
}
