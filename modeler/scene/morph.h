// Morph targets: named per-vertex displacements of one object's mesh, and
// their "morph3d " chunk.
#pragma once

#include <stdio.h>

#include "chunk.h"
#include "obj3d.h"
#include "raster.h"

struct morphTargetDef {
  char *name;               // owned
  rasterDef *icon;          // owned; only read from files that carry one, never written
  int weight;               // percent applied by the morph editor; not saved
  int count;
  int *indices;             // owned; count vertex indices into the object's mesh
  point3dDef *deltas;       // owned; count displacements (x, y, z)
};

// Deep copy (weight 0); NULL gives NULL, as does running out of memory.
morphTargetDef *morphTargetDup(const morphTargetDef *target);
// Frees name, icon, arrays and record; NULL accepted.
void morphTargetFree(morphTargetDef *target);
