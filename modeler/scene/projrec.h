// The texture projector record.  Scene objects own arrays of projectors and
// the scene model asks them which textures they use; their life cycle, their
// chunk and their UV maps belong to the rendering library (txtproj.h).
#pragma once

#include <stdint.h>

#include "vec3d.h"

struct textureDef;

enum {
  TXTPROJ_PLANE = 0,
  TXTPROJ_CYLINDER = 1,
  TXTPROJ_SPHERE = 2,
  TXTPROJ_UV = 3,
};

// One edge of a UV map: its two UV points, their mesh vertices, the mesh
// edge, and the faces on either side with the corners of vertexA and vertexB
// in each (a border of the map names one face twice).
struct txtProjSeamDef {
  int32_t uvA, uvB;
  int32_t vertexA, vertexB;
  int32_t edge;
  int32_t face1, corner1A, corner1B;
  int32_t face2, corner2A, corner2B;
};
static_assert(sizeof(txtProjSeamDef) == 44, "eleven 32-bit words");

struct txtProjDef {
  int kind;                      // TXTPROJ_*
  int oldKind;                   // a UV projector's kind before its map was built
  char *name;                    // owned, or NULL
  mat3dDef matrix;               // placement
  point3dDef center;             // centre of the projection
  point3dDef size;               // extent (x, y, z)
  float loops;                   // turns of a cylinder projection
  textureDef *texture;           // colour map; scene textures, never owned
  textureDef *glossTexture;
  textureDef *bumpTexture;
  textureDef *alphaTexture;
  int faceCount;
  int *faces;                    // owned covered face indices, or NULL = every face
  int uvEdited;                  // 1 when the map was edited by hand
  int uvCount;
  int (*uvPoints)[2];            // owned (u, v) texels of the colour map
  int seamCount;
  txtProjSeamDef *seams;         // owned
  int luminosity;
  // Texture names read from a file (colour, gloss, bump, alpha), owned until
  // the projector is linked to the scene's textures.
  char *textureNames[4];
};

// Map i of a projector (0 colour, 1 gloss, 2 bump, 3 alpha), the order of
// textureNames.
inline textureDef **txtProjMap(txtProjDef *p, int i)
{
  textureDef **maps[4] = {&p->texture, &p->glossTexture, &p->bumpTexture, &p->alphaTexture};
  return maps[i];
}
