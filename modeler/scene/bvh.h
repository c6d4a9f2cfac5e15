// BVH motion import: a motion-capture text file (a HIERARCHY of joints, then
// a MOTION section of one line of channel values per frame) turned into a
// skeleton for a mesh and one sequence with one keyframe per frame.
#pragma once

#include <stdio.h>

#include "list.h"
#include "obj3d.h"
#include "sequence.h"
#include "skeleton.h"

struct modObjDef;

enum { BVH_MAX_CHANNELS = 8, BVH_LINE = 1024 };

// Channel codes, in CHANNELS order.
enum { BVH_XPOS = 1, BVH_YPOS, BVH_ZPOS, BVH_XROT, BVH_YROT, BVH_ZROT };

struct bvhChannelsDef {
  boneDef *bone;                        // the bone made for the joint
  int nbChannels;                       // at most BVH_MAX_CHANNELS
  uint8_t channels[BVH_MAX_CHANNELS];   // BVH_XPOS ..
};

// The skeleton (ROOT from boneNewRoot of mesh, every JOINT a rotation bone)
// and one keyframe per frame line, as a new sequence named after the file
// whose keyframes' root is the new skeleton; the caller owns both.  NULL on
// any failure (a file without frame lines too, since its skeleton could not
// be reached); nothing is left allocated then.
sequenceDef *importBvhFile(const char *path, const obj3dDef *mesh);
// Reads one joint block from "{" to its "}" with the blocks nested in it;
// 1 when all are well formed.  A CHANNELS line of more than BVH_MAX_CHANNELS
// channels is malformed.  depth counts the blocks around it.
int bvhReadJoint(FILE *f, boneDef *bone, const obj3dDef *mesh, listDef **channels, int depth);
// Trims blanks, tabs, CR and LF at both ends, then turns tabs into blanks.
void bvhCleanLine(char *line);
// Cuts text in place at each run of separator characters; *out a new array
// of the words (free with memFree), NULL for none.  Returns the word count.
int splitWords(char *text, char separator, char ***out);

// The Animation menu's import onto an object: the result of the import.
enum { BVH_IMPORT_OK = 0, BVH_IMPORT_BAD_FORMAT = 1, BVH_IMPORT_HAS_SKELETON = 2 };
// Imports path onto obj: with no skeleton yet, the new skeleton becomes the
// object's and the sequence joins its list.  An object that already has a
// skeleton gets nothing (the new skeleton and sequence are freed) and
// BVH_IMPORT_HAS_SKELETON tells the caller to warn.
int bvhImportToObject(modObjDef *obj, const char *path);
