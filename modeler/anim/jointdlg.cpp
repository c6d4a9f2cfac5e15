// The "Join Definition" dialog.
#include "jointdlg.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "animint.h"
#include "skeleton.h"
#include "stddlg.h"

// Edits a bone's joint kind and its eight limits in a modal dialog. Opening it copies the bone's
// values into static widgets, runs the dialog's loop, then reads the widgets back into the bone.
// The widgets are built once and shared by all openings, so their contents are only meaningful
// after openJointDialog has filled them.
static dialogDef jointDlg;
static graphObjDef widgets[JOINT_W_COUNT];
static graphObjDef labels[4], arrows[4];
static int built;

static const char *const kindLabels[3] = {"None", "Rotation", "Translation"};
static const char *const rowLabels[4] = {"x Rotation :", "y Rotation :", "z Rotation :", "z Translation :"};

// A which outside 0..2 clears all three toggles. Drawing waits for an open window, so the same
// call also serves to preset the toggles.
static int setKind(int which)
{
  for (int i = 0; i < 3; i++) {
    widgets[JOINT_W_NONE + i].radio.checked = i == which;
    if (jointDlg.windowKey)
      graphObjDraw(&widgets[JOINT_W_NONE + i]);
  }
  return 1;
}

int onJointNone(graphObjDef *) { return setKind(0); }
int onJointRotation(graphObjDef *) { return setKind(1); }
int onJointTranslation(graphObjDef *) { return setKind(2); }

int onJointDialogOk(graphObjDef *)
{
  dialogClose(jointDlg.windowKey);
  return 0;
}

void buildJointDialog()
{
  if (built)
    return;
  static const graphObjCallbackFn kindFns[3] = {onJointNone, onJointRotation, onJointTranslation};
  for (int i = 0; i < 3; i++) {
    graphObjDef *t = &widgets[JOINT_W_NONE + i];
    stdDialogWidget(t, GO_RADIO, 10, 10 + 30 * i, 150, 20);
    t->radio.label = kindLabels[i];
    t->radio.callback = kindFns[i];
  }
  // Each row: its label, then min field, arrow, max field.
  for (int r = 0; r < 4; r++) {
    int top = 100 + 60 * r;
    stdDialogLabel(&labels[r], rowLabels[r], 10, top);
    for (int k = 0; k < 2; k++) {
      // The index relies on min and max alternating in the JOINT_W order: row 1 with k = 1 gives
      // JOINT_W_X_MIN + 3, which is JOINT_W_Y_MAX.
      graphObjDef *f = &widgets[JOINT_W_X_MIN + 2 * r + k];
      stdDialogWidget(f, GO_INPUT, k ? 140 : 10, top + 20, 100, 27);
      f->input.editable = 1;
    }
    stdDialogWidget(&arrows[r], GO_PROMPT, 120, top + 27, 20, 14);
    arrows[r].prompt.label = "->";
  }
  stdDialogButton(&widgets[JOINT_W_OK], "Ok", onJointDialogOk, 10, 360, 70, 20);
  built = 1;
}

static void showLimit(int which, float v)
{
  snprintf(widgets[which].input.text, GO_INPUT_CHARS, "%g", v);
}

static float readLimit(int which) { return animTextFloat(widgets[which].input.text); }

void openJointDialog(boneDef *bone)
{
  if (!bone)
    return;
  buildJointDialog();
  dialogFreeObjs(&jointDlg);
  // This also zeroes windowKey, so setKind below sets the toggles without drawing them.
  memset(&jointDlg, 0, sizeof jointDlg);
  int kind = bone->jointKind;
  setKind(kind >= 0 && kind <= 2 ? kind : -1);
  // Same order as JOINT_W_X_MIN to JOINT_W_TRANS_MAX; the loops that show and read the limits pair
  // the two by index.
  float *limits[8] = {&bone->minXRot, &bone->maxXRot, &bone->minYRot, &bone->maxYRot,
                      &bone->minZRot, &bone->maxZRot, &bone->minTrans, &bone->maxTrans};
  for (int i = 0; i < 8; i++)
    showLimit(JOINT_W_X_MIN + i, *limits[i]);
  jointDlg.modal = 1;
  for (int i = 0; i < JOINT_W_COUNT; i++)
    dialogAddObj(&jointDlg, &widgets[i]);
  for (int r = 0; r < 4; r++) {
    dialogAddObj(&jointDlg, &labels[r]);
    dialogAddObj(&jointDlg, &arrows[r]);
  }
  if (dialogOpen(&jointDlg, 4, 4, "Join Definition", 250, 390))
    stdDialogModalLoop(&jointDlg);
  dialogFreeObjs(&jointDlg);
  jointDlg.windowKey = 0;
  // With no toggle checked, as after an unknown kind, the bone gets BONE_JOINT_NONE.
  bone->jointKind = widgets[JOINT_W_TRANSLATION].radio.checked ? BONE_JOINT_TRANSLATION
                    : widgets[JOINT_W_ROTATION].radio.checked  ? BONE_JOINT_ROTATION
                                                               : BONE_JOINT_NONE;
  for (int i = 0; i < 8; i++)
    *limits[i] = readLimit(JOINT_W_X_MIN + i);
}

graphObjDef *jointDialogWidget(int which)
{
  buildJointDialog();
  return which >= 0 && which < JOINT_W_COUNT ? &widgets[which] : NULL;
}

int jointDialogKey() { return jointDlg.windowKey; }

void jointDialogReset()
{
  stdDialogForget(&jointDlg);
  memset(widgets, 0, sizeof widgets);
  memset(labels, 0, sizeof labels);
  memset(arrows, 0, sizeof arrows);
  // The widgets were just zeroed, so the next use has to build them again.
  built = 0;
}
