// Keyframes and sequences of a skeleton: a keyframe holds a time, a root
// matrix and one joint per bone; a sequence keeps its keyframes in time
// order; an object owns a list of sequences.  Posing rebuilds a mesh from a
// keyframe; interpolation makes a keyframe between two.
#pragma once

#include <stdio.h>

#include "chunk.h"
#include "obj3d.h"

struct boneDef;

struct jointDef {
  int boneId;               // the bone's id when made or read; finds the bone on reading
  boneDef *bone;            // not owned; NULL when no bone matched
  float trans;              // translation along the bone's z axis
  float xRot, yRot, zRot;   // degrees
};

struct keyframeDef {
  int time;                 // ms from the start of the sequence
  mat3dDef matrix;          // root matrix
  boneDef *root;            // not owned
  int nbJoints;
  jointDef **joints;        // owned; a slot may be NULL
};

struct sequenceDef {
  char *name;               // owned
  int duration;             // ms
  int nbKeyframes;
  keyframeDef **keyframes;  // owned, increasing time; equal times in adding order
};

struct sequenceListDef {
  int nbSequences;
  sequenceDef **sequences;  // owned
};

// Time 0, identity, the root, one zero joint per bone in pre-order (boneId
// the bone's id).  NULL when memory runs out.
keyframeDef *keyframeNew(boneDef *root);
void keyframeFree(keyframeDef *key);
// Copy of time, matrix, root and every joint (bone pointers kept).  NULL
// gives NULL.
keyframeDef *keyframeDup(const keyframeDef *key);
// Gives the keyframe a zero joint for every bone of the tree that has none,
// after its existing joints; empty slots are left out of the new array.
void keyframeSyncBones(keyframeDef *key, boneDef *root);
void sequenceSyncBones(sequenceDef *seq, boneDef *root);
void sequenceListSyncBones(sequenceListDef *list, boneDef *root);
// Bone matrix from the bone's joint values after the parent matrix, then the
// same down its sons.
void boneComputeMatrix(boneDef *bone, const mat3dDef *parent);
// The keyframe's joint values into its bones and every bone matrix of the
// pose, the root's being m after the keyframe's matrix; the mesh is left.
void keyframePoseMatrices(keyframeDef *key, const mat3dDef *m);
// Rebuilds every vertex from its rest position (the mesh's saved positions,
// the origin without one), the bone matrices of the keyframe's pose and the
// weights; the root moves by the keyframe's matrix after m.  Empty joint slots, joints without bone and
// weights naming vertices outside the mesh are passed over.
void keyframePose(keyframeDef *key, obj3dDef *mesh, const mat3dDef *m);
// A keyframe between a (weight t) and b (weight 1 - t): t = 1 gives a, t = 0
// gives b.  A copy of a when the two do not match (roots, joint counts).
keyframeDef *keyframeInterpolate(const keyframeDef *a, const keyframeDef *b, float t);
// Whole degrees of a joint angle: truncated toward zero, then into 0 .. 359.
int boneAngleDegrees(float angle);

sequenceDef *sequenceNew(const char *name);
void sequenceFree(sequenceDef *seq);
sequenceDef *sequenceDup(const sequenceDef *seq);
// Inserts after every keyframe of an equal or smaller time; the sequence
// takes the keyframe.  Returns seq.
sequenceDef *sequenceAddKeyframe(sequenceDef *seq, keyframeDef *key);
// Frees keyframe index; an index outside the keyframes does nothing.
sequenceDef *sequenceRemoveKeyframe(sequenceDef *seq, int index);
sequenceListDef *sequenceListNew();
// Frees every sequence, the array and the record; NULL accepted.
void sequenceListFree(sequenceListDef *list);
// Frees every sequence and the array of an embedded list, leaving it empty.
void sequenceListClear(sequenceListDef *list);
sequenceListDef *sequenceListDup(const sequenceListDef *list);
sequenceListDef *sequenceListAdd(sequenceListDef *list, sequenceDef *seq);
// Removes from every keyframe of the list the joints that name bone (before
// the bone is removed from its tree).
void sequenceListDropBone(sequenceListDef *list, const boneDef *bone);

// "joint3d " payload (20): int32 bone id, floats trans, xRot, yRot, zRot.
// "keyframe" payload: int32 time, "matrix43", one "joint3d " per joint.
// "sequence" payload: int32 duration, int32 nbKeyframes, "string  " name,
// one "keyframe" per keyframe.  "sequencs": int32 count, one "sequence" each.
// Readers fill zeroed records, resolve bone ids in the tree under root, keep
// at most as many joints as the tree has bones and as many keyframes and
// sequences as stated (and as the payload can hold), trim empty slots, and
// skip unknown tags.  0 on a malformed payload, the record then emptied.
int jointChunkSize(const jointDef *joint = 0);
int jointChunkWrite(FILE *f, const jointDef *joint);
int jointChunkRead(FILE *f, chunkHeaderDef *h, jointDef *joint, boneDef *root);
int keyframeChunkSize(const keyframeDef *key);
int keyframeChunkWrite(FILE *f, const keyframeDef *key);
int keyframeChunkRead(FILE *f, chunkHeaderDef *h, keyframeDef *key, boneDef *root);
int sequenceChunkSize(const sequenceDef *seq);
int sequenceChunkWrite(FILE *f, const sequenceDef *seq);
int sequenceChunkRead(FILE *f, chunkHeaderDef *h, sequenceDef *seq, boneDef *root);
int sequenceListChunkSize(const sequenceListDef *list);
int sequenceListChunkWrite(FILE *f, const sequenceListDef *list);
int sequenceListChunkRead(FILE *f, chunkHeaderDef *h, sequenceListDef *list, boneDef *root);

// Re-points every keyframe root and joint bone of the list from the tree
// under oldRoot to the bone at the same pre-order place under newRoot (a
// copy of it); a joint whose bone is not in the old tree gets NULL.
void sequenceListRepoint(sequenceListDef *list, const boneDef *oldRoot, boneDef *newRoot);
// The same for one keyframe (NULL does nothing).
void keyframeRepoint(keyframeDef *key, const boneDef *oldRoot, boneDef *newRoot);
