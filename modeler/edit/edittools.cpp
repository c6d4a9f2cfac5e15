// The view and object editing library's one install function.
#include "edittools.h"

#include "edgepnl.h"
#include "edgetool.h"
#include "facepanels.h"
#include "facetbx.h"
#include "facepoly.h"
#include "facetool.h"
#include "gizmotool.h"
#include "miror.h"
#include "morphpnl.h"
#include "morphtool.h"
#include "objpanels.h"
#include "objtools.h"
#include "planesel.h"
#include "planetbx.h"
#include "scenehooks.h"
#include "view.h"
#include "viewnav.h"
#include "viewpopup.h"
#include "viewtbx.h"
#include "vtxpanels.h"
#include "vtxtbx.h"
#include "vtxtools.h"

void editToolsInstall()
{
  // A drag the change notice ends is cancelled before the change.
  sceneHooks.toolDragEnded = viewDragEnded;
  // The object tools; tool 10 (the tools toolbox) selects like tool 0.
  viewSetToolHandler(TOOL_OBJ_SELECT, TOOL_OBJ_SELECT, objSelectTool);
  viewSetToolHandler(TOOL_TOOLS, TOOL_TOOLS, objSelectTool);
  viewSetToolHandler(TOOL_OBJ_MOVE, TOOL_OBJ_MOVE, objMoveTool);
  viewSetToolHandler(TOOL_OBJ_ROTATE, TOOL_OBJ_ROTATE, objRotateTool);
  viewSetToolHandler(TOOL_OBJ_SCALE, TOOL_OBJ_SCALE, objScaleTool);
  viewSetToolHandler(TOOL_OBJ_DUP, TOOL_OBJ_DUP, objDupTool);
  viewSetToolHandler(TOOL_OBJ_PIVOT, TOOL_OBJ_PIVOT, objPivotTool);
  // View navigation (the view toolbox) and the measure tool.
  viewSetToolHandler(TOOL_VIEW_ROTATE, TOOL_VIEW_ROTATE, viewRotateTool);
  viewSetToolHandler(TOOL_VIEW_TURN, TOOL_VIEW_TURN_RIGHT_LEFT, viewTurnTool);
  viewSetToolHandler(TOOL_VIEW_ZOOM, TOOL_VIEW_ZOOM, viewZoomTool);
  viewSetToolHandler(TOOL_VIEW_PAN, TOOL_VIEW_PAN, viewPanTool);
  viewSetToolHandler(TOOL_VIEW_MOVE, TOOL_VIEW_MOVE, viewMoveTool);
  viewSetMeasureTool(measureTool);
  // Face mode: tools 32 and 38-43 and the new face's overlay.
  faceToolsInstall();
  vtxToolsInstall();
  // Edge mode: tools 256-264.
  edgeToolsInstall();
  // Polygons drawn on a face: tools 192-197 and their markers.
  facePolyInstall();
  // Morph-target editing: tools 576-579 and the vertex step's overlay.
  morphToolsInstall();
  // Plane selection (74, 75), the mirror (12, 14) and the gizmo tool (144,
  // 145) with their overlays.
  planeSelInstall();
  mirorInstall();
  gizmoToolInstall();
}

void editInstall()
{
  editToolsInstall();
  initViewToolbox();
  initFaceToolboxes();
  facePanelsInstall();
  objPanelsInstall();
  initEdgeToolbox();
  edgePanelsInstall();
  initPlaneSelToolbox();
  initMirorToolbox();
  initVertexToolboxes();
  vertexPanelsInstall();
  initFacePolyToolbox();
  initMorphToolboxes();
  morphPanelsInstall();
}
