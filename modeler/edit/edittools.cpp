// The view and object editing library's one install function.
#include "edittools.h"

#include "view.h"
#include "viewnav.h"
#include "viewpopup.h"

void editToolsInstall()
{
  // View navigation (the view toolbox) and the measure tool.
  viewSetToolHandler(TOOL_VIEW_ROTATE, TOOL_VIEW_ROTATE, viewRotateTool);
  viewSetToolHandler(TOOL_VIEW_TURN, TOOL_VIEW_TURN_RIGHT_LEFT, viewTurnTool);
  viewSetToolHandler(TOOL_VIEW_ZOOM, TOOL_VIEW_ZOOM, viewZoomTool);
  viewSetToolHandler(TOOL_VIEW_PAN, TOOL_VIEW_PAN, viewPanTool);
  viewSetToolHandler(TOOL_VIEW_MOVE, TOOL_VIEW_MOVE, viewMoveTool);
  viewSetMeasureTool(measureTool);
  viewHooks.openViewToolbox = openViewToolbox;
}
