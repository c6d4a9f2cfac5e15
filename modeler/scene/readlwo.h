// LightWave object import: an LWOB file (IFF "FORM" ... "LWOB", big-endian)
// into a mesh: "PNTS" points, "POLS" polygons, "SRFS" surface names and
// "SURF" surfaces, one material per surface with the face colours.  LWO2
// files are refused.
#pragma once

#include "obj3d.h"

// Reads an LWOB file into mesh (zeroed by the caller).  1 when read; 0 when
// the file cannot be opened, does not start with "FORM" or is not "LWOB"
// (the mesh unchanged).  progress (position, FORM length) after every
// top-level chunk.  Polygons of fewer than three points or naming a point the
// file does not hold are dropped; a polygon whose surface number names no
// surface keeps the default material and colour.  Faces point to new
// materials ("id 2", named after the surfaces; xchFreeMeshMaterials frees
// them when no scene takes them).
int lwoLoad(const char *path, obj3dDef *mesh, obj3dProgressFn progress);
// The same over the file's bytes.
int lwoReadMem(const void *data, int64_t size, obj3dDef *mesh, obj3dProgressFn progress);
