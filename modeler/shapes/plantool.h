// The building plan tool (tool 128, chosen by Objects > "Architectural Plan
// ..."): a placeholder that keeps the tool id served.  Its handler takes
// every event without changing anything and its overlay, which the views
// call in place of their whole drawing for tools 128 to 143, draws nothing.
#pragma once

#include "graphobj.h"

// The view tool handler of tool 128: selects the view's window; 1.
int planTool(int event, int x, int y, int key, graphObjDef *view);
// The overlay of tools 128 to 143: draws nothing.
void planDraw(graphObjDef *view);
