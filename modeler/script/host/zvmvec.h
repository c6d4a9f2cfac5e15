// Vectors, points, matrices and texture coordinates of model scripts.
//
// vector3d and point3d words name point records.  Those a script makes
// (New, Dup) are whole point3dDef records in its heap; the host also lends its
// own smaller records under the same types, and the handle's kind tells the
// layout: a mesh's vertices and normals are vertex3dDef, a face's plane
// normal a bare vec3dDef.  Every builtin touches only the fields the record
// has.  matrix3d words name mat3dDef records, uvVector words {u, v} records.
#pragma once

#include <stdint.h>

#include "vmheap.h"

struct scriptContextDef;
struct vec3dDef;
struct vertex3dDef;

// Handle kinds of the host's records under the vector types (point3dDef
// records, the script's own and the host's, are VM_KIND_VECTOR).
enum {
  ZVM_KIND_VERTEX = VM_KIND_HOST,  // vertex3dDef: x, y, z and the extra word
  ZVM_KIND_PLAIN_VEC,              // vec3dDef: x, y, z only
  ZVM_KIND_UV,                     // zvmUvDef
};

// A texture coordinate in texture pixels.
struct zvmUvDef {
  int32_t u, v;
};

// The word a script receives for a host record of that kind (one of
// VM_KIND_VECTOR, ZVM_KIND_VERTEX, ZVM_KIND_PLAIN_VEC); 0 for NULL.
int32_t zvmVectorWord(scriptContextDef *ctx, void *record, int kind);
// The record a vector3d / point3d word names and its kind; NULL for the null
// word, NULL with a run-time error for a word naming no live vector record.
vec3dDef *zvmVectorOf(scriptContextDef *ctx, int32_t word, int *kind);

// Copies the fields both records have (dst and src of those kinds).
void zvmVectorCopy(vec3dDef *dst, int dstKind, vec3dDef *src, int srcKind);

// Declares the four types with their families, builtins and documentation.
void zvmVectorsDeclare(scriptContextDef *ctx);
