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
// Frees name and record, and gives up the record's slot (below); NULL and the
// two built-in materials are ignored.
void rawMaterialFree(rawMaterialDef *mat);

// ---- Slots -------------------------------------------------------------------
// A face names its material by a 15-bit slot instead of a pointer.  The slots
// are shared by every mesh and name addresses one to one, so a face copied by
// value, into any mesh, names the same material, and comparing what two faces
// name compares the addresses.  Slot 0 is NULL (a zeroed face), 1 defaultMat,
// 2 defaultSmoothMat; a new address gets a slot never handed out before while
// there is one, then the one given up longest ago.  rawMaterialFree gives up
// the slot of the record it frees, so the limit is on live materials; a face
// still naming a freed material reads its old address, as a pointer would,
// until every other slot has been used.
enum { RAW_MATERIAL_SLOTS = 0x8000, RAW_MATERIAL_SLOT_FLAT = 1, RAW_MATERIAL_SLOT_SMOOTH = 2 };
// The addresses by slot, each rotated by 32 bits: the table is no reference a
// leak check would follow.  Read through rawMaterialInSlot.
extern uintptr_t rawMaterialSlotTable[RAW_MATERIAL_SLOTS];
inline rawMaterialDef *rawMaterialInSlot(int slot)
{
  uintptr_t v = rawMaterialSlotTable[slot & (RAW_MATERIAL_SLOTS - 1)];
  return (rawMaterialDef *)(v << 32 | v >> 32);
}
// The slot of mat, taken when mat has none; -1 when every slot is taken (the
// failure is logged).  NULL gives 0.
int rawMaterialSlot(const rawMaterialDef *mat);
// Slots taken by live addresses, the three fixed ones included (tests).
int rawMaterialSlotsTaken();
// Tests: slots at or above limit count as taken (RAW_MATERIAL_SLOTS, or 0, for
// every slot).
void rawMaterialSlotLimitForTests(int limit);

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
