// The toolbox column and mode selector.
#include "toolbox.h"

#include "apphooks.h"
#include "graphobj.h"
#include "mainwin.h"
#include "moddoc.h"

int switchToolWithCancel(int toolId, int (*cancel)())
{
  if (toolId == modDoc.toolId)
    return toolId;
  int result = 1;
  if (modDoc.pendingTool && modDoc.pendingCancel)
    result = modDoc.pendingCancel();
  modDoc.pendingTool = 1;
  modDoc.pendingToolId = toolId;
  modDoc.pendingCancel = cancel;
  return result;
}

void commitPendingTool()
{
  if (!modDoc.pendingTool || modDoc.toolId == modDoc.pendingToolId)
    return;
  int (*cancel)() = modDoc.pendingCancel;
  modDoc.pendingTool = 0;
  modDoc.pendingToolId = 0;
  modDoc.pendingCancel = NULL;
  if (cancel)
    cancel();
}

int rebuildToolboxes()
{
  commitPendingTool();
  resetStatusProgress();
  redrawStatusLine();
  if (appHooks.rebuildParamArea && mainDialog.isOpen)
    appHooks.rebuildParamArea();
  return 1;
}
