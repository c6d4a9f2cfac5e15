// 3DS import: the triangle meshes of a binary 3DS file with their names;
// the file's materials become rawMaterialDef records on the faces, mapped
// ones with their image as a texture.  Lights, cameras and the keyframer are
// not read.
//
// Chunks: little-endian 16-bit id, 32-bit length counting the 6-byte header,
// payload.  Read: 0x4D4D main > 0x3D3D mesh data > 0xAFFF material entries
// (0xA000 name, 0xA010/20/30 colours, 0xA040 shininess, 0xA050
// transparency, 0xA200/0xA34C map with 0xA300 file name) and 0x4000 named
// objects > 0x4100 triangle mesh > 0x4110 vertices, 0x4120 faces (> 0x4130
// material groups), 0x4140 mapping coordinates.
#pragma once

#include "list.h"
#include "obj3d.h"

enum {
  READ3DS_OK = 0,
  READ3DS_CANNOT_OPEN = 1,
  READ3DS_NOT_3DS = 2,
  READ3DS_SHORT = 3,    // a chunk or count ran past its data; what was whole is returned
  READ3DS_MEMORY = 4,
};

// Reads a 3DS file.  *meshes (obj3dDef, with planes, edges, consistent
// orientation, moved together so their mean centre is the origin) and *names
// (owned strings) are parallel lists, the last object of the file first;
// meshes keep their own copies of the texture pyramids (free with
// meshFreePyramids) and point to new materials (xchFreeFaceMaterials frees
// them when no scene takes them).  Returns a READ3DS_ code; the lists are
// filled also for READ3DS_SHORT and READ3DS_MEMORY.  Map files are looked for
// beside the model (xchResolveModelFile); when interactive is set a missing
// one is reported and asked for through xchUi.  Material texture positions
// are computed when the object's mesh chunk ends, so mapping coordinates
// stored after the faces count.
int import3dsFile(const char *path, int interactive, listDef **meshes, listDef **names);
// The same over the file's bytes; modelPath names the model for its maps
// (NULL: none are loaded).
int import3dsMem(const void *data, int64_t size, const char *modelPath, int interactive, listDef **meshes,
                 listDef **names);
