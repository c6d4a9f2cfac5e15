// Helpers shared by the scene model's files.
#pragma once

#include <stdio.h>

#include "chunk.h"
#include "obj3d.h"
#include "zvmem.h"

// Frees the arrays of a mesh record that lives inside another record and
// leaves it zeroed (an empty mesh).
void sceneMeshRelease(obj3dDef *mesh);
// Moves a heap mesh's contents into an embedded record and releases the
// heap record.  NULL leaves dst empty.
void sceneMeshMoveIn(obj3dDef *dst, obj3dDef *src);
// Before obj leaves doc's scene or its mesh is replaced: a tool's pending
// work ends (modDocEndPendingTool), and an open deformer that binds obj is
// given up, every bound vertex back at rest, since both hold pointers into
// it.
struct modDocDef;
struct modObjDef;
void modDocReleaseObject(modDocDef *doc, const modObjDef *obj);
// Tells the script host (sceneHooks.recordFreed) that the record of bytes
// bytes at record is about to be freed; NULL ignored.
void sceneForget(const void *record, size_t bytes);
// memFree that passes over NULL quietly.
inline void sceneFree(void *p, const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
  if (p)
    memFree(p, file, line);
}
// A new array holding a copy of n elements; NULL for none.  *ok becomes 0
// when memory runs out.
void *sceneCopyArray(const void *src, int64_t n, int64_t size, int *ok);
// Replaces *slot (freed) by a "string  "-style payload read with
// stringChunkRead; 0 with *slot unchanged on a bad payload.
int sceneReadString(FILE *f, chunkHeaderDef *h, char **slot);
// A container chunk tag holding one "vector3d" of v.
int sceneVectorWrite(FILE *f, const char *tag, const vec3dDef *v);
// Reads such a container: its "vector3d" gives p's x, y, z, other children
// are skipped.  0 on a bad payload.
int sceneVectorRead(FILE *f, chunkHeaderDef *h, point3dDef *p);
