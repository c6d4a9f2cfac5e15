// The animation library's installation.
#include "animinstall.h"

#include "animtrack.h"
#include "animwin.h"
#include "camlight.h"
#include "scenehooks.h"
#include "view.h"

void animInstall(const animShellSlotsDef &shell)
{
  sceneHooks.animNodeCopy = animNodeCopy;
  sceneHooks.animNodeFree = animNodeFree;
  viewSetToolHandler(TOOL_LIGHT_MOVE, TOOL_LIGHT_SPOT, lightTool);
  viewSetToolHandler(TOOL_CAMERA_MOVE, TOOL_CAMERA_ADD, cameraTool);
  if (shell.openAnimControlWindow)
    *shell.openAnimControlWindow = openAnimControlWindow;
  if (shell.closeAnimationWindow)
    *shell.closeAnimationWindow = closeAnimControlWindow;
}

void animReset()
{
  animControlReset();
  camlightReset();
}
