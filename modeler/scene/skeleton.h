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

// Nested "bone3d  " chunks deeper than this are refused.
enum { BONE_MAX_DEPTH = 256 };

// A root covering the whole mesh: named "root", axes (-1, 0, 0), (0, 1, 0),
// (0, 0, -1), from the top of the bounding box (centre of x and y, max z)
// down to its bottom, every vertex weighted 1.0.  NULL when memory runs out.
boneDef *boneNewRoot(const obj3dDef *mesh);
// A bone from start to end named name, appended to father's sons; its x axis
// from the father's x axis (its y axis when their dot product is 0.9 or
// more).  NULL when memory runs out.
boneDef *boneNewChild(boneDef *father, const point3dDef *start, const point3dDef *end, const char *name);
// Re-frames the bone from start to end: zAxis towards the end, the old
// xAxis made perpendicular to it, yAxis = zAxis x xAxis, the length and the
// start.  An end equal to the start keeps the axes and makes the length 0
// (there is no direction to turn them to).  The sons keep their starts.
// 0, with the bone left as it was, when the frame would not be finite (a
// length past the float range) or would not reach the end asked for (its
// end off by more than 1/256 of the length, lost to rounding); 1 otherwise.
int boneReframe(boneDef *bone, const vec3dDef *start, const vec3dDef *end);
// A joint value held at most hi, then at least lo (lo wins when they cross).
float boneLimit(float v, float lo, float hi);
// Removes one bone: its sons move to the end of its father's sons, its
// weights are dropped.  Nothing for the root.  Keyframes that name the bone
// must drop their joints first (sequenceListDropBone; modObjRemoveBone does
// both).
void boneRemove(boneDef *bone);
// Appends (index, 1.0); returns bone.
boneDef *boneAddVertex(boneDef *bone, int vertexIndex);
// Drops zero weights, normalises every vertex's weights over the tree under
// bone, and gives every vertex without weight to bone with 1.0.
void boneAttachUnweighted(const obj3dDef *mesh, boneDef *bone);
// Moves every bone of the tree by m (frames re-orthonormalised, lengths
// from the moved end points).
void boneTreeTransform(boneDef *root, const mat3dDef *m);
// The 6-vertex, 8-triangle, 12-edge mesh that draws the bone.
obj3dDef *boneMeshNew(const boneDef *bone);
// 1 when every vertex index of every bone lies in 0 .. nbVertices - 1.
int boneTreeIndicesValid(const boneDef *root, int nbVertices);
// Every bone's weights follow a renumbering of the mesh's vertices: index v
// becomes to[v] (to NULL: v itself), and a weight whose index falls outside
// 0 .. nbOld - 1 (with to), becomes -1 or falls outside 0 .. nbVertices - 1
// is dropped, the others keeping their order.  The number dropped.
int boneTreeRenumber(boneDef *root, const int *to, int nbOld, int nbVertices);

// "bone3d  " payload: int32 id, father's id, jointKind, nbSons; "string  "
// name; "bonecntr", "bonexaxe", "boneyaxe", "bonezaxe" each holding a
// "vector3d"; "bonelen " float; "bonepts " int32 n then n (int32 index,
// float weight); "boneparm" eight float limits; then the sons' "bone3d  ".
// nbVertices is the owning mesh's vertex count: a weight naming a vertex
// outside it is not written, so the file always reads back.
int boneChunkSize(const boneDef *bone, int nbVertices);
// The bone and its sons; 1 when every byte was written.
int boneChunkWrite(FILE *f, const boneDef *bone, int nbVertices);
// Fills a zeroed bone from a payload whose header was read, building its
// sons.  Counts are checked against the payload, a "bonepts " pair count
// against its length, sons beyond the stated count are skipped and missing
// ones leave the son count short; nesting past BONE_MAX_DEPTH is refused.
// 0 on a malformed payload, the bone then emptied (sons freed); 1 otherwise.
int boneChunkRead(FILE *f, chunkHeaderDef *h, boneDef *bone);
// Frees what a bone owns (sons included) and zeroes it, leaving the record.
void boneClear(boneDef *bone);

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
// 1 when the two trees have the same shape (each bone as many sons, in
// order), so that a bone's pre-order place names the same bone in both.
int boneTreesAlike(const boneDef *a, const boneDef *b);
// id of every bone = its position in pre-order, the root 0.
void boneTreeNumber(boneDef *root);
// The bone at pre-order position index, or NULL.
boneDef *boneTreeNth(boneDef *root, int index);
// Pre-order position of bone in the tree under root, or -1.
int boneTreeIndexOf(const boneDef *root, const boneDef *bone);
