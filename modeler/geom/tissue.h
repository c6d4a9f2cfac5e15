// The cloth record: a square grid mesh whose vertices are the cloth's
// particles, two per-point work arrays and the simulation constants.  Its
// step visits the points and moves nothing yet.
#pragma once

#include <stdint.h>

#include "obj3d.h"

struct clothDef {
  int32_t nx, ny;          // grid counts, at least 2 each
  int32_t pointCount;      // nx x ny
  float params[7];         // 0.0001, the grid size, 10, 1, 0, 0, 9.8 (gravity)
  int32_t words[9];        // 0
  point3dDef *workA;       // pointCount zeroed records, owned
  vertex3dDef *points;     // the mesh's vertex array
  point3dDef *workB;       // pointCount zeroed records, owned
  obj3dDef *mesh;          // the grid, owned
};

// A size x size grid of nx x ny points in the XY plane about the origin;
// NULL when nx or ny is below 2, size is not above 0 or memory runs out.
clothDef *clothNew(int nx, int ny, float size);
// Frees the work arrays, the mesh and the record; NULL is ignored.
void clothFree(clothDef *cloth);
// Visits every point; changes nothing.
void clothStep(clothDef *cloth);
