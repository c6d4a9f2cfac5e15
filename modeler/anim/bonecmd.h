// The bone mode's commands behind its toolboxes: the joint dialog, the
// sequence editor, the test deformation, the sequence, keyframe, pose and
// play commands, and the playback loop.
//
// They work on modDoc.animObject and its skeleton; the pose keyframe is
// modDoc.animKeyframe, the current sequence and keyframe are
// modDoc.animSequenceIndex and animKeyframeIndex, the keyframe clipboard
// modDoc.animKeyClipboard, and a pose returns to modDoc.savedToolId.  While
// a pose is shown the mesh's saved positions hold its rest shape.  Nothing
// is recorded for undo and nothing logged.
#pragma once

#include "graphobj.h"

struct boneDef;
struct keyframeDef;
struct modObjDef;
struct vec3dDef;
struct sequenceDef;

// The shell's service the commands use (filled by the shell at start-up;
// an empty slot is skipped).  The key pose panels, whose joints belong to
// the pose keyframe about to be replaced or left, are freed by plain calls
// (bonepnl.h).
struct boneShellHooksDef {
  // The first view of the main window (playback shows its text there; the
  // show bones commands toggle its flag).
  graphObjDef *(*firstView)();
};
extern boneShellHooksDef boneShellHooks;

// Bone toolbox commands; each 1.
int boneJoint();
int boneSequence();
int boneDeform();

// Sequence toolbox.
int animSeqNew();
int animSeqEdit();
int animSeqOk();
// Keyframe toolbox.
int animKeyAdd();
int animKeyEdit();
int animKeyDel();
int animKeyCopy();
int animKeyPaste();
int animKeyCut();
int animKeyOk();
int animKeyPlay();
// Pose toolbox.
int animPosEdit();
int animPosIk();
int animPosShow();
int animPosOk();
// Play toolbox.
int animPlayShow();
int animPlayOk();

// Plays the current sequence until Escape, "Stop playing" or a change that
// takes the played object, skeleton or sequence away; then back to the
// keyframe tool.  A sequence of no length shows its first keyframe and
// returns at once.
void playSequence();
// One frame of playback at t ms (0 <= t < the last keyframe's time): the mesh
// posed with the keyframe within 9 ms of t or the blend of the two around
// it, and its text ("t=..." with the keyframes) into info (size bytes).
void playFrame(sequenceDef *seq, int t, char *info, int size);

// The mesh's positions into its saved positions (the rest shape), and back
// with the face planes recomputed.
void boneSaveRest();
void boneRestoreRest();
// The rest positions (the animation object's saved ones) while a pose is
// shown in the vertices of obj, else NULL (sceneHooks.poseRest).
const vec3dDef *bonePoseRest(const modObjDef *obj);
// 1 while a pose is shown in the animation object's vertices (its rest shape
// in the saved positions): only then may a keyframe pose the mesh.
int bonePoseShown();
// The tool left the keyframe list, the pose editor and Play by another way
// than their own (a mode key, the mode selector, another toolbox): the rest
// shape comes back as their End gives it; nothing while a pose's tool (or
// the view toolbox) is current or no pose is shown.
void bonePoseLeft();
// Replaces the pose keyframe (the old one freed with the key pose panels).
void boneSetPoseKeyframe(keyframeDef *key);

// Tests: the playback flag back to its start.
void boneCmdReset();
