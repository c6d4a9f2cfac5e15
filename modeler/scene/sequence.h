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

void keyframeFree(keyframeDef *key);
// Copy of time, matrix, root and every joint (bone pointers kept).  NULL
// gives NULL.
keyframeDef *keyframeDup(const keyframeDef *key);
sequenceDef *sequenceNew(const char *name);
void sequenceFree(sequenceDef *seq);
sequenceDef *sequenceDup(const sequenceDef *seq);
sequenceListDef *sequenceListNew();
// Frees every sequence, the array and the record; NULL accepted.
void sequenceListFree(sequenceListDef *list);
// Frees every sequence and the array of an embedded list, leaving it empty.
void sequenceListClear(sequenceListDef *list);
sequenceListDef *sequenceListDup(const sequenceListDef *list);
sequenceListDef *sequenceListAdd(sequenceListDef *list, sequenceDef *seq);
// Re-points every keyframe root and joint bone of the list from the tree
// under oldRoot to the bone at the same pre-order place under newRoot (a
// copy of it); a joint whose bone is not in the old tree gets NULL.
void sequenceListRepoint(sequenceListDef *list, const boneDef *oldRoot, boneDef *newRoot);
