// The bone mode's parameter panels, made with the views' panel kit
// (panelkit.h) and shown by the shell's parameter area.
//
// Panels built once each, filled at every refresh of the parameter area:
//   "Skeleton"      the animation object's name, vertex and bone counts
//   "Bone"          the selected bone's name, father, sons, vertices, joint kind
//   "Trans. Joint"  the translation limits of a sliding joint
//   "Rot. Joint"    the three pairs of rotation limits of a turning joint
//   "Bone" (position) the start and end points of the selected bone
// and the key pose panels of the pose tools: one small panel per jointed
// bone with spin fields for the pose keyframe's joint values, made for each
// pose and freed when the pose keyframe is replaced or the pose tools left.
// None of their callbacks records undo or writes to the log.
#pragma once

#include "graphobj.h"

struct boneDef;
struct jointDef;

// Puts the panels' builders, fillers and owner free function in
// paramPanelSlots (called by animInstall).
void bonePanelsInstall();

void buildSkeletonPanel();
void buildBonePanel();
void buildTransJointPanel();
void buildRotJointPanel();
void buildBonePositionPanel();
// At exit: every panel built is emptied, the key pose panels freed.
void freeAnimPanels();

// Change callbacks; each 1.  They act on the bone of the first selection
// record and do nothing without one.
int onBoneJointKind(graphObjDef *w);
int onTransJointLimits(graphObjDef *w);
int onRotJointLimits(graphObjDef *w);
int onBoneStartEdit(graphObjDef *w);
int onBoneEndEdit(graphObjDef *w);

// One key pose panel: its bone, the pose keyframe's joint of it (NULL when
// the keyframe has none), and its frame (exactly one of the two set).
struct keyPoseEntryDef {
  boneDef *bone;
  jointDef *joint;
  graphObjDef *rotPanel;
  graphObjDef *transPanel;
  char title[64];         // the bone's name when made
  int axes[3];            // the axis (0 x, 1 y, 2 z) of each spin field of rotPanel
};

// The entry list is made once per pose, in depth-first bone order.
void buildKeyPosePanels();
// Adds each entry's translation panel, then its rotation panel, to the area.
void attachKeyPosePanels();
// The pose joints' values into the spin fields.
void updateKeyPosePanels();
// Frees the entries and their panels; the next build makes new ones.  The
// parameter area calls it at each rebuild for a tool other than the pose
// tools (their joints belong to the pose being left).
void freeKeyPosePanels();
// The pose tools' parameter area, built for tool ids TOOL_BONE_POSE and
// TOOL_IK_TARGET: entries of a pose whose object or keyframe went are
// dropped, the entries made when missing and their panels added to the area.
void showKeyPosePanels();
// Each refresh of the area under the pose tools: the same, the panels given
// the pose's values.
void refreshKeyPosePanels();
int onKeyPoseValue(graphObjDef *w);
graphObjDef *buildRotPosePanel(boneDef *bone);
graphObjDef *buildTransPosePanel(boneDef *bone);
// The entry list (keyPoseEntryDef items; NULL when none), for tests.
listDef *keyPoseEntries();

// The panels' frames (built when needed), for tests.  ORDER BONEPANEL
enum { BONEPANEL_SKELETON, BONEPANEL_BONE, BONEPANEL_TRANS_JOINT, BONEPANEL_ROT_JOINT, BONEPANEL_POSITION,
       BONEPANEL_COUNT };
graphObjDef *bonePanel(int which);
