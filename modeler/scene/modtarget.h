// A second object chosen from the scene: the small modal dialog that lists
// the candidates (with "Del. object after"), the projection of an object's
// vertices onto another object's surface along lines from that object's
// vertex centroid, and a morph target made from an object of the same
// vertex count.
#pragma once

#include "modobj.h"

// Kind 0: choose the morphing target of object among the objects with as
// many vertices; kind 1: choose the projecting target among all others.
// Shows a warning when there is no candidate; on "Ok" acts (and deletes the
// chosen object when asked and the action succeeded); refreshes in any case.
// Any other kind does nothing.  record, when given, is called on "Ok" right
// before each change: (UNDO_CHANGED, object) before the action, then
// (UNDO_DELETED, target) before the target is deleted, so that the caller
// can record the undo steps.
typedef void (*targetStepFn)(int undoKind, modObjDef *obj);
void targetSelectDialog(modObjDef *object, int kind, targetStepFn record = NULL);
// Tests: forgets a target dialog a failed test left open.
void targetSelectDialogReset();
// Moves every vertex of mesh onto targetMesh along the line from the
// target's vertex centroid through the vertex, then recomputes the planes.
// 1 when every vertex found a face; 0 when one did not (it stays, the others
// move) or the target has no vertices.
// The lines are looked up in an index of the target's faces by direction;
// the result is exactly that of projectOntoTargetAllPairs.
int projectOntoTarget(obj3dDef *mesh, const obj3dDef *targetMesh);
// The same projection testing every face for every vertex (the reference
// the indexed one is checked and timed against).
int projectOntoTargetAllPairs(obj3dDef *mesh, const obj3dDef *targetMesh);
// The nearest hit (smallest |t|, both directions; the first on ties) of the
// line through vertex along direction with a face of targetMesh: 1 with the
// vertex moved there, else 0 with it unchanged.
int projectVertexOnMesh(vec3dDef *vertex, const vec3dDef *direction, const obj3dDef *targetMesh);
// 1 when the line origin + t direction meets the face (within 0.001 of its
// fan triangles in the face's dominant plane); hit gets t and the point.
// Faces of any point count are tested.
struct lineHitDef {
  float t;
  vec3dDef point;
};
int rayHitsFace(const face3dDef *face, const obj3dDef *targetMesh, const vec3dDef *origin,
                const vec3dDef *direction, lineHitDef *hit);
// Asks for a name ("Morphing Target"); an empty answer gives 0.  Otherwise
// adds to object a morph target over every vertex of target's mesh, delta i
// = target vertex i - object vertex i (at 100 % the object has the target's
// shape and place), and gives 1.
int morphTargetFromObject(modObjDef *object, const modObjDef *target);
