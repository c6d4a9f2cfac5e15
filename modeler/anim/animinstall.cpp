// The animation library's installation.
#include "animinstall.h"

#include "animtrack.h"
#include "animwin.h"
#include "scenehooks.h"

void animInstall(const animShellSlotsDef &shell)
{
  sceneHooks.animNodeCopy = animNodeCopy;
  sceneHooks.animNodeFree = animNodeFree;
  if (shell.openAnimControlWindow)
    *shell.openAnimControlWindow = openAnimControlWindow;
  if (shell.closeAnimationWindow)
    *shell.closeAnimationWindow = closeAnimControlWindow;
}

void animReset() { animControlReset(); }
