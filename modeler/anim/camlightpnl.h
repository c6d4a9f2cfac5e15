// The camera and light modes' toolboxes and parameter panels, made with the
// views' toolbox and panel kits (tbxtable.h, panelkit.h); their tools and
// commands are in camlight.h.
//
// Panels, built once each and filled from the first selected camera or
// light at every refresh of the parameter area:
//   "Camera"        name, position, point-to, field of view, aim choice
//   "Camera Aim"    object, anchor, vertex index and delta of a pointed camera
//   "Cam. Render"   the POV and RIB command texts
//   "Light"         name, position, intensity, colour
//   "Light Fadeout" "use Fade" and the fade distances
//   "Spot Light"    cone angles, aim point, aim choice
//   "Light Aim"     object, anchor, vertex index and delta of a pointed spot
//   "Light Render"  the POV and RIB command texts
// Each widget's callback writes the panel back into the first selected
// camera or light (nothing without one) and logs "tools: down ...".
#pragma once

#include "graphobj.h"

// Called by animInstall: hand the five-entry tables over
// (TBX_CAMERA, TBX_LIGHT) with their built-in icons, then apply the rc
// overrides; return the entry count.
int initCameraToolbox();
int initLightToolbox();
// Puts the panels' builders, fillers and the two owners' free functions in
// paramPanelSlots (called by animInstall).
void cameraLightPanelsInstall();

void buildCameraPanels();
void buildCamRenderPanel();
void freeCameraPanels();
void buildLightPanel();
void buildLightFadeoutPanel();
void buildSpotLightPanel();
void buildLightAimPanel();
void buildLightRenderPanel();
void freeLightPanels();

// Widget callbacks; each 1.
int cameraPanelChanged(graphObjDef *w);
int cameraAimPanelChanged(graphObjDef *w);
int editCameraPovCommand(graphObjDef *w);
int editCameraRibCommand(graphObjDef *w);
int lightPanelChanged(graphObjDef *w);
int lightColourButton(graphObjDef *w);
int lightFadePanelChanged(graphObjDef *w);
int spotLightPanelChanged(graphObjDef *w);
int lightAimPanelChanged(graphObjDef *w);
int editLightPovCommand(graphObjDef *w);
int editLightRibCommand(graphObjDef *w);

// The panels' frames (built when needed), for tests.  ORDER CLPANEL
enum {
  CLPANEL_CAMERA, CLPANEL_CAMERA_AIM, CLPANEL_CAM_RENDER, CLPANEL_LIGHT, CLPANEL_LIGHT_FADEOUT,
  CLPANEL_SPOT_LIGHT, CLPANEL_LIGHT_AIM, CLPANEL_LIGHT_RENDER, CLPANEL_COUNT
};
graphObjDef *cameraLightPanel(int which);
