// The skeleton over a view in the bone and animation modes (tool ids 512 to
// 559): at rest with selection colours, axes and handles while bones are
// edited; posed (the bones' pose matrices) in the pose, inverse-kinematics
// and play tools, where each view's showBones decides; posed in the keyframe
// tool whatever the flag.
#pragma once

#include "graphobj.h"
#include "list.h"

struct boneDef;

// Colour-cube indices of the rest drawing.
enum {
  BONE_COLOR_SELECTED = 30,
  BONE_COLOR_FATHER = 18,   // father of a selected bone
  BONE_COLOR_OTHER = 108,
  BONE_COLOR_X_AXIS = 35,
  BONE_COLOR_Y_AXIS = 180
};

// Draws the bone and its sons into the view's window.
void drawBone(graphObjDef *view, boneDef *bone);
// The OVERLAY_BONES overlay: drawBone on the animation object's root.
void drawBonesOverlay(graphObjDef *view);
// 1 when a record of the selection names the bone.
int selectionHasBone(listDef *selection, boneDef *bone);
// 1 when a record names a son of the bone; the scan stops with 0 at the
// first record that names no bone.
int selectionHasSon(listDef *selection, boneDef *bone);
