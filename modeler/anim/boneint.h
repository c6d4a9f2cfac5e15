// Inside the bone tools: the points of a bone, their pixels and the pick
// test, the current bone, and the shell's services they use.
#pragma once

#include "moddoc.h"
#include "modobj.h"
#include "sequence.h"
#include "skeleton.h"
#include "view.h"
#include "viewpopup.h"

// Start, end (start + zAxis x length) and grab point (start + zAxis x
// length / 5) of a bone; its end moved by its pose matrix.
vec3dDef boneStart(const boneDef *bone);
vec3dDef boneEnd(const boneDef *bone);
vec3dDef boneGrab(const boneDef *bone);
vec3dDef bonePosedEnd(const boneDef *bone);
// p projected into the view (p's eye triple set; its eye depth is what
// boneUnder unprojects at) and its pixel.
void boneProject(graphObjDef *view, const vec3dDef *p, point3dDef *out, int *x, int *y);
// 1 when the pixel (px, py) lies within the pick box around (x, y).
int boneHit(int px, int py, int x, int y);
// Projects p and tests it against the pointer; its eye depth into *depth
// when given.
int boneHitPoint(graphObjDef *view, const vec3dDef *p, int x, int y, float *depth = NULL);
// The point under (x, y) at p's eye depth (p projected first), rounded to
// the grid when snap is 1.
vec3dDef boneUnder(graphObjDef *view, int x, int y, const vec3dDef *p, int snap);
// The pick box half-size of the shell (3 when none is installed).
int bonePickSize();
// The bone of the first selection record, else the animation object's
// root; NULL without a skeleton.
boneDef *boneCurrent();
// The skeleton root of the animation object, or NULL.
boneDef *boneRoot();
void boneRefreshViews();
void boneRefreshAll();
void boneCursor(int which);
// 1 while either Shift key is down.
int boneShiftHeld();
// The nearest vertex of the mesh under (x, y) among the bone's weighted
// ones (bone given) or all of them (bone NULL): the smallest eye depth wins,
// the first found a tie; indices outside the mesh are passed over.  -1 when
// none is hit.
int boneVertexUnder(graphObjDef *view, const obj3dDef *mesh, const boneDef *bone, int x, int y);
// The first joint of key (in its order) whose bone's posed end lies under
// (x, y), its eye depth into *depth when given; -1 when none.
int boneJointUnder(graphObjDef *view, keyframeDef *key, int x, int y, float *depth);
// Poses the animation object's mesh with key (identity placement).
void bonePoseMesh(keyframeDef *key);
// A pose or inverse-kinematics press keeps the pose its drag changes: key's
// root matrix and joint values, the pose values and matrices of the bones of
// key's root, the animation object's mesh.  bonePoseCancel puts them back
// (a drag the views ended) and bonePoseForget lets them go (a release);
// each forgets what was kept.
void bonePoseKeep(keyframeDef *key);
void bonePoseCancel();
void bonePoseForget();
// The current sequence of the animation object, or NULL.
sequenceDef *boneCurrentSequence();
// Position of vertex index in the bone's weights, or -1.
int boneWeightIndex(const boneDef *bone, int vertex);
