// The bone mode's commands and the playback loop.
#include "bonecmd.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "backend.h"
#include "animint.h"
#include "boneint.h"
#include "bonepnl.h"
#include "inputdlg.h"
#include "jointdlg.h"
#include "timer.h"
#include "wingraph.h"
#include "zvmem.h"

boneShellHooksDef boneShellHooks;

static int playing;    // 1 while playSequence runs
static int poseShown;  // 1 from boneSaveRest to boneRestoreRest: a pose is in the vertices

void boneCmdReset() { playing = poseShown = 0; }

// ---- shared helpers ---------------------------------------------------------------------------

static int setToolAll(int id)
{
  viewSetTool(id);
  boneRefreshAll();
  return 1;
}

static keyframeDef *currentKeyframe()
{
  sequenceDef *seq = boneCurrentSequence();
  int k = modDoc.animKeyframeIndex;
  return seq && k >= 0 && k < seq->nbKeyframes ? seq->keyframes[k] : NULL;
}

void boneSetPoseKeyframe(keyframeDef *key)
{
  freeKeyPosePanels();
  keyframeFree(modDoc.animKeyframe);
  modDoc.animKeyframe = key;
}

// A new pose keyframe for the skeleton, the mesh posed with it.
static void freshPose()
{
  boneSetPoseKeyframe(keyframeNew(boneRoot()));
  bonePoseMesh(modDoc.animKeyframe);
}

void boneSaveRest()
{
  modObjDef *obj = modDoc.animObject;
  if (!obj || !obj3dReserveSaved(&obj->mesh))
    return;
  obj3dDef *mesh = &obj->mesh;
  for (int v = 0; v < mesh->nbVertices && v < mesh->nbSaved; v++)
    mesh->saved[v] = {mesh->vertices[v].x, mesh->vertices[v].y, mesh->vertices[v].z};
  poseShown = 1;
}

void boneRestoreRest()
{
  modObjDef *obj = modDoc.animObject;
  poseShown = 0;
  if (!obj || !obj->mesh.saved)
    return;
  obj3dDef *mesh = &obj->mesh;
  for (int v = 0; v < mesh->nbVertices && v < mesh->nbSaved; v++) {
    mesh->vertices[v].x = mesh->saved[v].x;
    mesh->vertices[v].y = mesh->saved[v].y;
    mesh->vertices[v].z = mesh->saved[v].z;
  }
  obj3dComputeFacePlanes(mesh);
}

const vec3dDef *bonePoseRest(const modObjDef *obj)
{
  const obj3dDef *mesh = obj ? &obj->mesh : NULL;
  return poseShown && obj == modDoc.animObject && mesh->saved && mesh->nbSaved == mesh->nbVertices ? mesh->saved
                                                                                                   : NULL;
}

int bonePoseShown() { return poseShown && modDoc.animObject; }

// The tools in which a sequence's pose stays shown: the keyframe list, the
// pose editor and Play; the view toolbox only looks around.
static int showsPose(int toolId)
{
  return toolId == TOOL_ANIM_KEYFRAMES || toolId == TOOL_BONE_POSE || toolId == TOOL_IK_TARGET ||
         toolId == TOOL_ANIM_PLAY || (toolId >= TOOL_VIEW_ROTATE && toolId <= TOOL_VIEW_MOVE);
}

void bonePoseLeft()
{
  if (!poseShown || showsPose(modDoc.toolId))
    return;
  // As the keyframe list's and the test deformation's End: the rest shape
  // back; a pose being edited is not stored.
  boneRestoreRest();
}

// A time typed in seconds, in whole milliseconds (0 for what is no number
// or no finite one, held within the int range).
static int askTime(const sequenceDef *seq)
{
  char initial[32];
  snprintf(initial, sizeof initial, "%g", seq->keyframes[seq->nbKeyframes - 1]->time / 1000.0);
  double ms = trunc(animTextNumber(inputDialog("Key frame", "Time :", initial)) * 1000.0);
  return ms > 2e9 ? 2000000000 : ms < -2e9 ? -2000000000 : (int)ms;
}

// The time of a keyframe to insert: asked when the sequence has keyframes,
// else 0.
static void timeOfNew(const sequenceDef *seq, keyframeDef *key)
{
  key->time = seq->nbKeyframes > 0 ? askTime(seq) : 0;
}

// ---- bone toolbox -----------------------------------------------------------------------------

int boneJoint()
{
  selectionDef *s = selectionFirst(&modDoc);
  if (s && s->bone)
    openJointDialog(s->bone);
  return viewSetTool(TOOL_BONE_SELECT);
}

int boneSequence()
{
  modObjDef *obj = modDoc.animObject;
  if (obj)
    sequenceListSyncBones(&obj->sequences, obj->skeleton);
  return setToolAll(TOOL_ANIM_SEQUENCES);
}

int boneDeform()
{
  if (!boneRoot())
    return 1;
  boneSetPoseKeyframe(keyframeNew(boneRoot()));
  boneSaveRest();
  bonePoseMesh(modDoc.animKeyframe);
  modDoc.savedToolId = TOOL_BONE_SELECT;
  return setToolAll(TOOL_BONE_POSE);
}

// ---- sequences --------------------------------------------------------------------------------

int animSeqNew()
{
  modObjDef *obj = modDoc.animObject;
  if (!obj || !boneRoot())
    return 1;
  boneSetPoseKeyframe(keyframeNew(boneRoot()));
  boneSaveRest();
  bonePoseMesh(modDoc.animKeyframe);
  const char *name = inputDialog("Sequence", "Sequence name :", "seq");
  sequenceDef *seq = sequenceNew(name);
  if (seq) {
    int before = obj->sequences.nbSequences;
    sequenceListAdd(&obj->sequences, seq);
    if (obj->sequences.nbSequences == before)
      sequenceFree(seq);
  }
  modDoc.animSequenceIndex = obj->sequences.nbSequences - 1;
  return setToolAll(TOOL_ANIM_KEYFRAMES);
}

int animSeqEdit()
{
  boneSaveRest();
  sequenceDef *seq = boneCurrentSequence();
  if (!seq)
    return 1;
  if (seq->nbKeyframes == 0) {
    modDoc.animKeyframeIndex = -1;
    freshPose();
  } else {
    modDoc.animKeyframeIndex = 0;
    bonePoseMesh(seq->keyframes[0]);
  }
  return setToolAll(TOOL_ANIM_KEYFRAMES);
}

int animSeqOk() { return setToolAll(TOOL_BONE_SELECT); }

// ---- keyframes --------------------------------------------------------------------------------

// Into the pose tool with key as the pose keyframe, storing back to the
// keyframe list.
static int startPose(keyframeDef *key)
{
  boneSetPoseKeyframe(key);
  modDoc.savedToolId = TOOL_ANIM_KEYFRAMES;
  return setToolAll(TOOL_BONE_POSE);
}

int animKeyAdd()
{
  keyframeDef *cur = currentKeyframe();
  keyframeDef *key = cur ? keyframeDup(cur) : keyframeNew(boneRoot());
  modDoc.animKeyframeIndex = -1;
  return startPose(key);
}

int animKeyEdit()
{
  keyframeDef *cur = currentKeyframe();
  return cur ? startPose(keyframeDup(cur)) : 1;
}

static void clearClipboard()
{
  keyframeFree(modDoc.animKeyClipboard);
  modDoc.animKeyClipboard = NULL;
}

int animKeyDel()
{
  clearClipboard();
  sequenceDef *seq = boneCurrentSequence();
  if (seq)
    sequenceRemoveKeyframe(seq, modDoc.animKeyframeIndex);
  return setToolAll(TOOL_ANIM_KEYFRAMES);
}

int animKeyCopy()
{
  clearClipboard();
  modDoc.animKeyClipboard = keyframeDup(currentKeyframe());
  return setToolAll(TOOL_ANIM_KEYFRAMES);
}

// A copy of the clipboard for the skeleton under root: NULL when the
// clipboard is empty or was copied from another skeleton (its joints would
// pose that skeleton's bones); joints of bones removed since the copy are
// left out and bones added since get a zero joint.
static keyframeDef *clipboardFor(boneDef *root)
{
  keyframeDef *clip = modDoc.animKeyClipboard;
  keyframeDef *key = clip && root && clip->root == root ? keyframeDup(clip) : NULL;
  if (!key)
    return NULL;
  listDef *bones = boneTreeList(root);
  int n = 0;
  for (int j = 0; j < key->nbJoints && key->joints; j++) {
    jointDef *joint = key->joints[j];
    if (joint && joint->bone && listContains(&bones, joint->bone))
      key->joints[n++] = joint;
    else
      memFree(joint);
  }
  key->nbJoints = n;
  listFree(&bones);
  keyframeSyncBones(key, root);
  return key;
}

int animKeyPaste()
{
  sequenceDef *seq = boneCurrentSequence();
  keyframeDef *key = seq ? clipboardFor(boneRoot()) : NULL;
  if (key) {
    timeOfNew(seq, key);
    sequenceAddKeyframe(seq, key);
    modDoc.animKeyframeIndex = seq->nbKeyframes - 1;
  }
  return setToolAll(TOOL_ANIM_KEYFRAMES);
}

// The current keyframe goes to the clipboard and out of the sequence.
int animKeyCut()
{
  keyframeDef *cur = currentKeyframe();
  if (cur) {
    clearClipboard();
    modDoc.animKeyClipboard = keyframeDup(cur);
    sequenceRemoveKeyframe(boneCurrentSequence(), modDoc.animKeyframeIndex);
  }
  return setToolAll(TOOL_ANIM_KEYFRAMES);
}

int animKeyOk()
{
  boneRestoreRest();
  return setToolAll(TOOL_ANIM_SEQUENCES);
}

int animKeyPlay()
{
  setToolAll(TOOL_ANIM_PLAY);
  playSequence();
  return 1;
}

// ---- poses ------------------------------------------------------------------------------------

int animPosEdit() { return setToolAll(TOOL_BONE_POSE); }
int animPosIk() { return setToolAll(TOOL_IK_TARGET); }

static int toggleBones()
{
  graphObjDef *view = boneShellHooks.firstView ? boneShellHooks.firstView() : NULL;
  if (view && viewOf(view))
    viewOf(view)->showBones = !viewOf(view)->showBones;
  viewRebuildToolboxes();
  boneRefreshAll();
  return 1;
}

int animPosShow() { return toggleBones(); }
int animPlayShow() { return toggleBones(); }

// The pose keyframe stored into the current sequence: a keyframe still to
// be added at its asked time, an edited one in its own place and time.
static void storePose(sequenceDef *seq)
{
  keyframeDef *pose = modDoc.animKeyframe;
  int k = modDoc.animKeyframeIndex;
  if (!pose)
    return;
  if (k < 0) {
    keyframeDef *key = keyframeDup(pose);
    if (!key)
      return;
    timeOfNew(seq, key);
    if (seq->nbKeyframes > 0 && seq->duration < key->time)
      seq->duration = key->time;
    sequenceAddKeyframe(seq, key);
  } else if (k < seq->nbKeyframes) {
    keyframeDef *key = keyframeDup(pose);
    if (!key)
      return;
    key->time = seq->keyframes[k] ? seq->keyframes[k]->time : pose->time;
    keyframeFree(seq->keyframes[k]);
    seq->keyframes[k] = key;
  }
}

int animPosOk()
{
  sequenceDef *seq = boneCurrentSequence();
  if (modDoc.savedToolId == TOOL_ANIM_KEYFRAMES && seq)
    storePose(seq);
  else if (modDoc.savedToolId == TOOL_BONE_SELECT)
    boneRestoreRest();
  freeKeyPosePanels();
  return setToolAll(modDoc.savedToolId);
}

int animPlayOk()
{
  modDoc.animStopRequest = 1;
  return 1;
}

// ---- playback ---------------------------------------------------------------------------------

void playFrame(sequenceDef *seq, int t, char *info, int size)
{
  for (int r = 0; r < seq->nbKeyframes; r++) {
    keyframeDef *key = seq->keyframes[r];
    int T = key->time;
    if (abs(t - T) <= 9 || (t < T && r == 0)) {
      bonePoseMesh(key);
      snprintf(info, size, "t=%g\n  key = %d", t / 1000.0, r);
      return;
    }
    if (t >= T)
      continue;
    int P = seq->keyframes[r - 1]->time;
    float x = (float)(t - T) / (float)(P - T);
    keyframeDef *blend = keyframeInterpolate(seq->keyframes[r - 1], key, x);
    if (blend) {
      bonePoseMesh(blend);
      keyframeFree(blend);
    }
    snprintf(info, size, "t=%g\n  key 1 = %d\n  key 2 = %d\n p = %g", t / 1000.0, r, r - 1, x);
    return;
  }
  snprintf(info, size, "t=%g", t / 1000.0);
}

// 1 while what playback started with is still there: the play tool, the
// object in the scene with the same skeleton, the same current sequence
// with as many keyframes.
static int stillPlayable(modObjDef *obj, boneDef *root, sequenceDef *seq, int count)
{
  return modDoc.toolId == TOOL_ANIM_PLAY && modDoc.animObject == obj && listContains(&modDoc.objects, obj) &&
         obj->skeleton == root && boneCurrentSequence() == seq && seq->nbKeyframes == count;
}

// Back to the keyframe tool unless the user went elsewhere meanwhile.
static void playEnded()
{
  if (modDoc.toolId == TOOL_ANIM_PLAY)
    setToolAll(TOOL_ANIM_KEYFRAMES);
}

void playSequence()
{
  sequenceDef *seq = boneCurrentSequence();
  modObjDef *obj = modDoc.animObject;
  if (!seq || playing) {
    playEnded();
    return;
  }
  int count = seq->nbKeyframes;
  seq->duration = count > 0 && seq->keyframes[count - 1] ? seq->keyframes[count - 1]->time : 0;
  if (seq->duration <= 0) {
    // No length to play over: the first keyframe is all there is to show.
    if (count > 0 && seq->keyframes[0])
      bonePoseMesh(seq->keyframes[0]);
    playEnded();
    return;
  }
  int speed = atoi(inputDialog("Play Sequence", "Speed ( > 1) :", "1"));
  if (speed <= 0)
    speed = 1;
  graphObjDef *view = boneShellHooks.firstView ? boneShellHooks.firstView() : NULL;
  boneDef *root = obj->skeleton;
  modDoc.animStopRequest = 0;
  int t0 = clockMs();
  playing = 1;
  while (!modDoc.animStopRequest && stillPlayable(obj, root, seq, count)) {
    int t = (int)(((int64_t)clockMs() - t0) / speed % seq->duration);
    char info[128];
    playFrame(seq, t, info, sizeof info);
    // Every shown view follows the pose, not only the one with the text.
    if (viewHooks.refreshViews)
      viewRefreshViews();
    else if (view)
      viewDraw(view);
    viewInfof(view, "%s", info);
    // Other windows and the toolbox stay live; the wait keeps the loop from
    // spinning a processor at full speed.
    eventLoop(1);
    // Escape held ends it, as does the program's loops ending.
    if (keyPressed(ZVK_ESCAPE) || platformLoopsAborted())
      modDoc.animStopRequest = 1;
  }
  playing = 0;
  playEnded();
}
