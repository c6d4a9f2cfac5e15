// The mesh records as the C-source export writes them, for the programs that
// compile exported sources (a mesh written as static data).  The export keeps
// the records' first layout: a face carries the display pipeline's per-frame
// fields (visible, light, depthCue, shade) and a whole point record for its
// plane normal, which the mesh core's own faces keep beside the mesh.  So
// these records are not the mesh core's: the modeler's modules include
// obj3d.h, never this header, and an exported mesh is read field by field.
#pragma once

#include <stdint.h>

#include "facedraw.h"
#include "material.h"
#include "vec3d.h"

struct midmapDef;
struct lightDef;

struct face3dDef {
  int nbPoints;
  int *vertexIndexes;
  int *normalIndexes;
  int textureIndex;
  int glossIndex;
  int bumpIndex;
  int alphaIndex;
  int (*texturePos)[2];
  int spare;
  point3dDef norm;
  float D;
  uint8_t visible;
  uint8_t hidden;
  lightDef *light;
  float depthCue;
  int ambient;
  int diffuse;
  int specular;
  int shade;
  uint8_t red, green, blue;
  uint8_t colorIndex;
  int mark;
  rawMaterialDef *material;
  draw3dFunc drawFunc;
};

struct segmentDef {
  int vertex0;
  face3dDef *face0;
  int vertex1;
  face3dDef *face1;
  uint8_t attr[4];
};

struct obj3dDef {
  int nbVertices;
  point3dDef *vertices;
  int nbNormals;
  point3dDef *normals;
  int nbFaces;
  face3dDef *faces;
  int nbEdges;
  segmentDef *edges;
  int nbTextures;
  midmapDef **textures;
  lightDef *light;
  float lightDist2;
  float depthCue;
  point3dDef lightVec;
  int nbBoundSpheres;
  point3dDef boundCentres[3];
  float boundRadii[3];
};
