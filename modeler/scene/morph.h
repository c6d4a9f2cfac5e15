// Morph targets: named per-vertex displacements of one object's mesh, and
// their "morph3d " chunk.
#pragma once

#include <stdio.h>

#include "chunk.h"
#include "list.h"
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

// name copied; with an index list (items are vertex indices) the indices in
// list order and zero deltas, with NULL an empty target.
morphTargetDef *morphTargetNew(listDef *indices, const char *name);
// Appends (index, delta) unless index is listed already.
void morphTargetAddVertex(morphTargetDef *target, int index, const vec3dDef *delta);
// Every vertex back to its rest position (the mesh's saved positions; the
// origin for every vertex of a mesh without any).  Nothing when the mesh
// holds saved positions of another vertex count (a mesh made anew or
// renumbered since): those positions are another mesh's.
void morphReset(obj3dDef *mesh);
// position += weight x delta for every listed index inside the mesh, then
// the face planes.
void morphApply(obj3dDef *mesh, const morphTargetDef *target, float weight);

// "morph3d " payload: int32 count, "string  " name, "morph3dD" {int32 n,
// n x (x, y, z)}, "morph3di" {int32 n, n x int32}.  Older files may hold a
// "raster  " icon and, instead of "morph3dD", the position lists "morph3dd"
// and "morph3do" whose difference gives the deltas.
int morphTargetChunkSize(const morphTargetDef *target);
int morphTargetWrite(FILE *f, const morphTargetDef *target);
// Fills a zeroed target.  Every list is checked against its payload; the
// target keeps count entries of lists that hold at least that many and is
// cut to the shorter list otherwise.  0 on a malformed payload, the target
// then emptied.
int morphTargetRead(FILE *f, chunkHeaderDef *h, morphTargetDef *target);

// The target follows a renumbering of the mesh's vertices as boneTreeRenumber
// does: an entry whose vertex went (or lies outside the mesh) is dropped
// with its delta.  The number dropped.
int morphTargetRenumber(morphTargetDef *target, const int *to, int nbOld, int nbVertices);
// Deep copy (weight 0); NULL gives NULL, as does running out of memory.
morphTargetDef *morphTargetDup(const morphTargetDef *target);
// Frees name, icon, arrays and record; NULL accepted.
void morphTargetFree(morphTargetDef *target);
