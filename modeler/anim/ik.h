// Inverse kinematics (TOOL_IK_TARGET): a press on the posed end of a bone
// picks the chain of its joints up to the root; while dragging, the x and
// y rotations of that chain in the pose keyframe (modDoc.animKeyframe) turn
// so that the bone's end follows the pointer, within each bone's limits,
// and the animation object's mesh is posed again.
//
// State (one set for all views): the chain and the depth of the pick,
// from the press to the release; a drag the views end (view.h) puts the
// pose back as the press found it.
#pragma once

#include "graphobj.h"
#include "list.h"
#include "vec3d.h"

struct boneDef;
struct keyframeDef;
struct obj3dDef;

enum { IK_STEPS = 200 };    // solver steps per drag event
#define IK_STEP_SIZE 0.02f  // degrees per unit of gain and step

// The toolHandler of TOOL_IK_TARGET; 1.
int ikTargetTool(int event, int x, int y, int key, graphObjDef *view);
// One solver step over chain (jointDef items, the dragged bone's first):
// the error from the dragged bone's posed end to target, then each joint's
// xRot and yRot moved by its gain times step where the bone's limits leave
// that axis free, held within the limits and within -360..360.  Reads the
// bones' pose matrices; the z rotation is never changed.
void ikStep(listDef *chain, const point3dDef *target, float step);
// Signed gain of one rotation axis for the error vector: |axis' x r| |z' x
// r| |error|, r the error's direction and axis', zAxis' the two axes
// turned by the bone's pose matrix (written back into them), negative
// unless (axis' x zAxis') . r > 0.
float ikAxisGain(boneDef *bone, const point3dDef *error, point3dDef *axis, point3dDef *zAxis);
// The joints of key from bone's up to (not including) the root's, bone's
// first: a new list (free with listFree; the joints are key's).
listDef *ikChainOf(keyframeDef *key, boneDef *bone);
// One drag event's work: IK_STEPS steps, the pose matrices recomputed after
// each (the mesh is not needed for the steps), then the mesh posed once.
void ikFollow(listDef *chain, keyframeDef *key, obj3dDef *mesh, const point3dDef *target);

// Tests: the chain freed, the state back to its start.
void ikReset();
