// Volume, mass, centre of mass and inertia tensor of a closed polygon mesh of
// uniform density (Mirtich's polyhedral mass properties).
#pragma once

#include "obj3d.h"

// 21 floats: density, mass, the centre (x, y, z of a point record), then the
// inertia tensor about the centre of mass, row by row.
struct massPropsDef {
  float density;
  float mass;        // density x volume
  point3dDef center; // x, y, z only; the other fields are 0
  float inertia[9];
};
static_assert(sizeof(massPropsDef) == 21 * 4, "21 floats");

// Input: planar faces with outward unit normals and D up to date, forming a
// closed surface; faces with a zero normal (no area) add nothing.  An open
// mesh or inward normals give meaningless values (inward: negative mass; zero
// volume: a centre that is not a number).  Returns a new record, NULL when
// memory runs out; free with massPropsFree.
massPropsDef *obj3dMassProperties(const obj3dDef *mesh, float density);
// NULL is ignored.
void massPropsFree(massPropsDef *p);
