// The animation library's installation.
#include "animinstall.h"

#include "animtrack.h"
#include "animwin.h"
#include "bonecmd.h"
#include "bonepnl.h"
#include "bonetbx.h"
#include "bonedraw.h"
#include "bonetool.h"
#include "boneweight.h"
#include "camlight.h"
#include "camlightpnl.h"
#include "ik.h"
#include "facetool.h"
#include "jointdlg.h"
#include "projector.h"
#include "projpnl.h"
#include "projtbx.h"
#include "scenehooks.h"
#include "uvpopup.h"
#include "uvview.h"
#include "view.h"

void animInstall()
{
  sceneHooks.animNodeCopy = animNodeCopy;
  sceneHooks.animNodeFree = animNodeFree;
  sceneHooks.poseRest = bonePoseRest;
  viewSetToolHandler(TOOL_LIGHT_MOVE, TOOL_LIGHT_SPOT, lightTool);
  viewSetToolHandler(TOOL_CAMERA_MOVE, TOOL_CAMERA_ADD, cameraTool);
  viewSetToolHandler(TOOL_BONE_SELECT, TOOL_BONE_POSE, boneTool);
  viewSetToolHandler(TOOL_BONE_VERTEX_RECT, TOOL_BONE_VERTEX_RECT, boneVertexRectTool);
  viewSetToolHandler(TOOL_IK_TARGET, TOOL_IK_TARGET, ikTargetTool);
  viewSetToolHandler(TOOL_ANIM_KEYFRAMES, TOOL_ANIM_SEQUENCES, boneTool);
  viewSetOverlay(OVERLAY_BONES, drawBonesOverlay);
  // Texture projectors: the tool and gizmo of tool 1024, the face mode's
  // material command and the face-selection sub-mode the mode lends.
  viewSetToolHandler(TOOL_PROJECTOR, TOOL_PROJECTOR, projectorTool);
  viewSetOverlay(OVERLAY_PROJECTOR, drawProjector);
  faceToolHooks.addTextureProjector = addTextureProjector;
  faceToolHooks.selFaceAccept = projectorFaceSelOk;
  faceToolHooks.selFaceCancel = projectorFaceSelCancel;
  // The UV editor: the UV view of draw mode 7 and the UV tools in 3D views.
  viewSetOverlay(OVERLAY_UV_VIEW, drawUvViewOverlay);
  viewSetUvEvent(uvViewEvent);
  viewSetToolHandler(TOOL_UV_FIRST, TOOL_UV_LAST, uvTool);
  // The modes' toolbox tables and parameter panels.
  initCameraToolbox();
  initLightToolbox();
  cameraLightPanelsInstall();
  initAnimToolboxes();
  bonePanelsInstall();
  initProjectorToolboxes();
  projectorPanelsInstall();
}

void animReset()
{
  animControlReset();
  camlightReset();
  boneToolReset();
  boneCmdReset();
  jointDialogReset();
  boneShellHooks = {};
  boneWeightReset();
  ikReset();
  projectorReset();
  uvViewReset();
  uvPopupReset();
}
