// The animation library's one install function, called by the program's
// composition root at start-up.
#pragma once

// Fills the scene model's node copy and free (sceneHooks.animNodeCopy,
// animNodeFree), the views' handlers of the light (80..85) and camera
// (96..98) tools, the bone, weighting and inverse-kinematics tools with the
// bone overlay, the projector tool (1024) with its gizmo overlay, the UV
// editor (the UV view's drawing and events, the UV tools 1025..1031) and the
// face tools' projector slots (faceToolHooks.addTextureProjector,
// selFaceAccept, selFaceCancel); then hands over the camera, light, bone,
// sequence and projector toolbox tables and fills the parameter area's slots
// of their panels (paramPanelSlots).
void animInstall();

// Tests: the window, the tree, the time settings, the camera and light
// tools, the bone tools' and the projector tool's drag states back to their
// start.
void animReset();
