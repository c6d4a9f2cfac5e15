// The surface material every face points to, its two built-in defaults and
// its "rawmat3d" chunk.  Faces and meshes only point to materials; the scene's
// material list owns them.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "chunk.h"

struct modMatDef;  // the scene material list's extension record

struct rawMaterialDef {
  int32_t id;             // 0 and 1 belong to the built-in defaults
  char *name;             // owned, or NULL
  uint8_t ambient[3];     // R, G, B
  uint8_t diffuse[3];     // R, G, B
  uint8_t specular[3];    // R, G, B
  uint8_t shininess;      // specular exponent 0..255
  uint8_t transparency;   // 0..255 for 0..1
  uint8_t reflexivity;    // 0..255 for 0..1 (ray tracer)
  int8_t smoothGroup;     // 0 none, -1 matches every group
  uint8_t noShading;      // flag: faces drawn unlit
  uint8_t doubleSided;    // flag: no back-face culling
  uint8_t data1;          // free for scripts
  uint8_t data2;          // free for scripts
  modMatDef *ext;         // owned by the scene's material list, not here
};

// Built-in "default.flat" (id 0, group 0) and "default.smooth" (id 1, group 1).
// Static, never freed; a new face points to defaultMat.
extern rawMaterialDef defaultMat;
extern rawMaterialDef defaultSmoothMat;
// Tests: puts both built-in materials back to their defined values.
void rawMaterialResetDefaults();

// A new record with every field copied, its own copy of name and ext NULL;
// NULL gives NULL, as does running out of memory.  Free with rawMaterialFree.
rawMaterialDef *rawMaterialCopy(const rawMaterialDef *mat);
// Frees name and record; NULL and the two built-in materials are ignored.
void rawMaterialFree(rawMaterialDef *mat);

// "rawmat3d" payload, big-endian:
//   bytes   content
//   4       id
//   11      ambient RGB, diffuse RGB, specular RGB, shininess, transparency
//   1       smoothGroup
//   12 + n  "string  " sub-chunk: name (n = strlen + 1; NULL is one 0 byte)
//   13      "byte    " sub-chunk: reflexivity, only when it is not 0
//   14      "mat3dex " sub-chunk: noShading, doubleSided
// data1, data2 and ext are not stored.
int rawMaterialChunkSize(const rawMaterialDef *mat);
// 1 when every byte was written.
int rawMaterialChunkWrite(FILE *f, const rawMaterialDef *mat);
// Reads a "rawmat3d" payload whose header h the caller read.  The record is
// cleared first; sub-chunks of other tags are skipped.  Every read is bounded
// by the payload length: a short fixed part, a sub-chunk longer than what
// remains, an unterminated name or a sub-chunk of the wrong size gives 0 with
// the record cleared (no name kept); 1 on success.
int rawMaterialChunkRead(FILE *f, const chunkHeaderDef *h, rawMaterialDef *mat);

// "mat3dex " payload: noShading, doubleSided (one byte each).
int rawMaterialExChunkSize(const rawMaterialDef *mat = 0);
int rawMaterialExChunkWrite(FILE *f, const rawMaterialDef *mat);
// 1 when the payload is exactly 2 bytes and was read; otherwise 0, mat unchanged.
int rawMaterialExChunkRead(FILE *f, const chunkHeaderDef *h, rawMaterialDef *mat);
