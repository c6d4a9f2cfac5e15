// Skeletons: a tree of bones under one root.  Each bone has its own frame,
// a start point and a length along its z axis, the weighted vertices of the
// owning object's mesh it moves, a joint kind with limits, the joint values
// of the current pose and the bone matrix computed from them; and the
// "bone3d  " chunk family the scene file stores a skeleton with.
#pragma once

#include <stdio.h>

#include "chunk.h"
#include "list.h"
#include "obj3d.h"

enum { BONE_JOINT_NONE = 0, BONE_JOINT_ROTATION = 1, BONE_JOINT_TRANSLATION = 2 };

struct boneDef {
  boneDef *father;          // NULL for the root
  int id;                   // pre-order number from boneTreeNumber; files refer to bones by it
  char *name;               // owned
  point3dDef xAxis;         // unit axes (x, y, z used); yAxis = zAxis x xAxis
  point3dDef yAxis;
  point3dDef zAxis;         // from the start point towards the end point
  point3dDef center;        // start point in object coordinates
  float length;             // from center to the end point along zAxis
  int nbVertices;
  int *vertexIndexes;       // owned; indices into the owning object's mesh
  float *weights;           // owned; parallel to vertexIndexes
  int jointKind;            // BONE_JOINT_...
  float minTrans, maxTrans;
  float minXRot, maxXRot, minYRot, maxYRot, minZRot, maxZRot;  // degrees
  float trans, xRot, yRot, zRot;  // joint values of the current pose
  mat3dDef matrix;          // bone matrix of the current pose
  int nbSons;
  boneDef **sons;           // owned array of owned sons, creation order; NULL when none
};

// Deep copy of the tree (names, frames, vertex arrays, joint kinds, limits);
// ids, joint values and matrices are not copied (matrix identity).  NULL
// gives NULL, as does running out of memory.  Free with boneTreeFree.
boneDef *boneTreeDup(const boneDef *root);
// Frees the tree, sons before their father; NULL accepted.
void boneTreeFree(boneDef *root);
// Number of bones in the tree; 0 for NULL.
int boneTreeCount(const boneDef *root);
// New list of every bone in depth-first pre-order; the caller frees the nodes.
listDef *boneTreeList(boneDef *root);
// id of every bone = its position in pre-order, the root 0.
void boneTreeNumber(boneDef *root);
// The bone at pre-order position index, or NULL.
boneDef *boneTreeNth(boneDef *root, int index);
// Pre-order position of bone in the tree under root, or -1.
int boneTreeIndexOf(const boneDef *root, const boneDef *bone);
