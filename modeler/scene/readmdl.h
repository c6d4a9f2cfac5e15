// Half-Life MDL import: a studio model file ("IDST", version 10) becomes one
// scene object per model of its body parts: a polygon mesh in the
// skeleton's rest pose, textured with the file's 8-bit palette textures,
// its vertices attached to the file's bones.  Every object owns a skeleton
// of its own, weighted only by its own mesh's vertices.  Sequences, bone
// controllers, hit boxes, attachments, skin families and sounds are not read.
//
// Little-endian layout (offsets from the file's start): header with bones
// (count 140, offset 144; 112-byte records: name 32, parent 32, position 64,
// rotation 76), textures (180, 184; 80-byte records: width 68, height 72,
// pixels 76, then a 256-colour palette) and body parts (204, 208; 76-byte
// records: model count 64, models 72); models of 112 bytes (name 64, meshes
// 72/76, vertices 80, bone bytes 84, positions 88, normals 92/96/100);
// meshes of 20 bytes (triangle count 0, commands 4, texture 8); commands of
// an int16 count (> 0 strip, < 0 fan, 0 end) and four int16 per vertex
// (vertex, normal, s, t).
#pragma once

#include <stdint.h>

#include "list.h"
#include "obj3d.h"

struct boneDef;
struct modObjDef;

// The models of an MDL file's bytes, not added anywhere: *meshes (obj3dDef,
// each with its own texture pyramids), *names (owned strings) and
// *skeletons (owned boneDef roots, one per mesh, its vertex weights naming
// that mesh's vertices) are parallel lists in file order.  1 when read; 0
// (lists empty) for a file that is not "IDST" version 10, has no bones or no
// body parts (a texture-only file), two root bones, a parent that does not
// come before its son, or any count, offset or index outside the file or its
// tables.  Triangles beyond a mesh record's stated count are not stored.
int mdlReadMem(const void *data, int64_t size, listDef **meshes, listDef **names, listDef **skeletons);
// Frees what mdlReadMem returned.
void mdlListsFree(listDef **meshes, listDef **names, listDef **skeletons);

// Reads the file and adds one object per model to the document (modObjNew,
// type 128, the model's name), each with its own skeleton; the object of the
// last model, or NULL when the file cannot be read (nothing added).
modObjDef *importMdlFile(const char *path);

// The rest pose of a bone tree whose every bone's matrix holds its own
// placement: fathers' matrices composed onto their sons' (depth-first,
// father first), the axes turned and the centre placed by the result.
void mdlBoneTreePose(boneDef *root);
