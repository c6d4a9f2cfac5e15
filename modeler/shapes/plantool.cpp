// The building plan tool's placeholders.
#include "plantool.h"

#include "wingraph.h"

int planTool(int, int, int, int, graphObjDef *view)
{
  if (view && view->window)
    selectWindow(*view->window);
  return 1;
}

void planDraw(graphObjDef *) {}
