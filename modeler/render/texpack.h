// Packing of generated face textures.  Rendering a procedural texture face
// by face leaves every face its own small colour pyramid, plus one grey
// pyramid per gloss, bump or alpha map the generator makes.  Packing copies
// them into one atlas per map kind (shelves of textures, tallest first, with
// a 2-texel gap after every texture and between the shelves), moves the
// faces' texture positions onto the atlases and renumbers the mesh's texture
// array: the atlases come first (colour 0, then gloss, bump and alpha for
// the kinds present), every texture not packed follows in its old order.
// Material baking packs each object after rendering its faces.
//
// The matching of faces to packed textures is indexed by texture number; a
// switch brings back the plain walk over the packed textures for every face
// (benchmarks and the tests that the two agree).
#pragma once

#include "list.h"

struct modObjDef;
struct obj3dDef;
struct rawMaterialDef;

// One packed colour texture while a packing runs.
struct texturePackSlotDef {
  int colour;               // index of the colour pyramid in the mesh's texture array
  int gloss, bump, alpha;   // indices of the matching grey pyramids, or -1
  int width, height;        // size of the colour pyramid's level 0
  int x, y;                 // place of the texture in the atlas
};

// Packs the textures of the object's faces that use the material or a clone
// of it (a material whose extension links to it), leaving alone the faces a
// texture projector covers (a projector without face list covers them all).
// The faces' scratch marks are overwritten.  Faces are taken in order, each
// colour texture once; a face's grey maps go with its colour texture, so a
// face without a gloss map beside one with it keeps its maps in step.  With
// freePacked the packed pyramids are freed (they belong to the mesh, as
// faceTextureGenerate leaves them).  texturesPack's result; 0 for a NULL
// object or material, a mesh without textures or no face to pack.
int materialTexturesPack(modObjDef *object, int freePacked, rawMaterialDef *material);

// Packs the listed textures of the mesh.  The lists hold texture indices
// ((void *)(intptr_t) items) and are walked in step: node i of the gloss,
// bump and alpha lists belongs to node i of the colour list (-1 or a list
// that ends: no such map); a NULL gloss, bump or alpha list means the map
// kind is absent and gets no atlas.  Colour entries that name no pyramid of
// the mesh, or one already listed, are passed over, as are grey entries that
// name none.  Every face whose texture is packed has its positions shifted
// by the texture's place; every face's four indices are renumbered (an index
// of a packed texture that is not of its own kind becomes 0).  With
// freePacked the packed pyramids are freed, each once and never one that a
// kept entry of the array also holds.  The lists stay the caller's.
// 1 when packed; 0 for a NULL mesh or colour list, no texture to pack, or an
// atlas past the raster limits or memory: the mesh is then unchanged.
int texturesPack(obj3dDef *mesh, int freePacked, listDef *colourList, listDef *glossList, listDef *bumpList,
                 listDef *alphaList);

// 1: every face looks its texture up by walking the packed textures, and the
// faces' colour textures are checked against the list gathered so far (the
// plain search the indexed one replaces).  0 by default.
void texturePackPlainSearch(int on);
// Tests: the indexed search again.
void texturePackReset();
