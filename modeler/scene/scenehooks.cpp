// The table of services installed by the libraries above the scene model.
#include "scenehooks.h"

#include <string.h>

sceneHooksDef sceneHooks;

void sceneHooksReset()
{
  memset(&sceneHooks, 0, sizeof sceneHooks);
}
