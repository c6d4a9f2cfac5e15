// Helpers of the projector tests.
#pragma once

#include "obj3d.h"
#include "zvmem.h"

// Gives every face texture positions from its corners' coordinates (z shifts
// them, so no two corners of a unit cube share one).
inline void projkitTexturize(obj3dDef *m)
{
  for (int f = 0; f < m->nbFaces; f++) {
    face3dDef *face = &m->faces[f];
    face3dSetTexture(face, 0);
    for (int c = 0; c < face->nbPoints; c++) {
      const vertex3dDef &v = m->vertices[face->vertexIndexes[c]];
      face3dTexturePos(face)[c][0] = (int)(v.x * 100 + v.z * 50);
      face3dTexturePos(face)[c][1] = (int)(v.y * 100 + v.z * 30);
    }
  }
}
