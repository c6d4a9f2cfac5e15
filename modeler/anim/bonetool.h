// The bone tools: one view handler for selecting bones and dragging their
// handles (TOOL_BONE_SELECT), moving and turning a bone (TOOL_BONE_MOVE),
// drawing out a son (TOOL_BONE_ADD), attaching vertices and typing their
// weights (TOOL_BONE_ATTACH, TOOL_BONE_WEIGHT), posing the joints of the
// pose keyframe (TOOL_BONE_POSE) and stepping through the keyframes of the
// current sequence (TOOL_ANIM_KEYFRAMES); the bone popup and the commands
// it offers.
//
// They edit the skeleton of modDoc.animObject; the pose keyframe is
// modDoc.animKeyframe.  Nothing is recorded for undo and nothing logged.
// State kept between events (one set for all views): the handle being
// dragged, the new son's start and rubber band, the joint being posed, and
// what the drag changes as its press found it (the bone's frame, the pose:
// bonePoseKeep), which a drag the views end (view.h) puts back.
#pragma once

#include "graphobj.h"
#include "vec3d.h"

struct boneDef;

// The toolHandler of TOOL_BONE_SELECT .. TOOL_BONE_POSE, TOOL_ANIM_KEYFRAMES
// and TOOL_ANIM_SEQUENCES; 1.
int boneTool(int event, int x, int y, int key, graphObjDef *view);
// The right-button popup of tools 512 to 517: "View" (the View popup), a
// separator, "Select Bone", "Edit selected bone", "Add Bone tool" and
// "Remove selected Bones" (the two acting on the selection greyed while it
// is empty).  Nothing when the view's window has no dialog.
void openBonePopup(graphObjDef *view, int x, int y);
// Selects the bone of the tree under bone whose grab point lies under
// (x, y), the tree walked father first: with Shift held a record already
// naming it is dropped from the selection, else one is added; without Shift
// the selection becomes that bone alone.  1 when a bone was hit.
int pickBone(int x, int y, graphObjDef *view, boneDef *bone);

// The bone commands of the popup: each stores its tool id and rebuilds the
// toolbox column; boneDel first removes the bone of the first selection
// record (not the root), its record then naming the father.  Each 1.
int boneSelect();
int boneMove();
int boneAdd();
int boneDel();
// The bone toolbox's attach (TOOL_BONE_ATTACH) and weight (TOOL_BONE_WEIGHT)
// tools; each 1.
int boneAttach();
int boneWeight();

// The popup record (tests).
graphObjDef *bonePopupMenu();
// Tests: drag state and popup back to their start.
void boneToolReset();
