// The "Join Definition" dialog: how a bone moves relative to its father
// (not at all, turning about its own axes, or sliding along its z axis) and
// the limits of that movement.
#pragma once

#include "graphobj.h"

struct boneDef;

// Runs the dialog modally on the bone; what its fields hold when Ok closes
// it is stored into the bone (there is no Cancel).
void openJointDialog(boneDef *bone);
// Builds the widgets on the first call only.
void buildJointDialog();
// The three kind toggles as one group: each sets itself and clears the
// other two; 1.
int onJointNone(graphObjDef *w);
int onJointRotation(graphObjDef *w);
int onJointTranslation(graphObjDef *w);
// Closes the dialog; 0 ends its loop.
int onJointDialogOk(graphObjDef *w);

// The dialog's widgets (tests).  ORDER JOINT_W
enum {
  JOINT_W_NONE, JOINT_W_ROTATION, JOINT_W_TRANSLATION,
  JOINT_W_X_MIN, JOINT_W_X_MAX, JOINT_W_Y_MIN, JOINT_W_Y_MAX, JOINT_W_Z_MIN, JOINT_W_Z_MAX,
  JOINT_W_TRANS_MIN, JOINT_W_TRANS_MAX, JOINT_W_OK, JOINT_W_COUNT
};
graphObjDef *jointDialogWidget(int which);
int jointDialogKey();

// Tests: the dialog forgotten.
void jointDialogReset();
