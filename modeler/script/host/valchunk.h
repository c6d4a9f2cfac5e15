// Chunks of value structures, of the parameter record of a script-made
// object and of a reference to a model script.
//
//   "strucval"  length S = size(name) + 12 + sum (D + 12)
//     "string  "  the structure's name
//     "dispval "  one per item, length D = V + 12 + sum (size(option) + 12)
//       "value   "  length V = size(name) + 12 + T
//         "string  "  the item's name
//         typed chunk, the last of "value   ":
//           "valbool " "valint  " "valfloat" "valchoic" "valcombo" "valcolor"
//                       length field 16 (not 4), 4 payload bytes      T = 16
//           "valstr  "  length field V + size(text) + 12; "string  "  T = size + 24
//           "valpal  "  length field V + P + 12; "palobj  "            T = P + 24
//           "valmpal "  length field V + M + 12; "mpalobj "            T = M + 24
//           "valvect "  length field V + 24; "vector3d" x, y, z        T = 36
//       "string  "  one per option text (choice and combo items)
//
//   "zvsparam"  length Z = size(id) + 12 + size(author) + 12 + 16 (+ S + 12)
//     "scriptid"  identifier and its 0 (one 0 byte for none)
//     "scriauth"  author and its 0
//     "scriver "  version, float bits
//     "strucval"  the values, when there are any
//
//   "moscript"  length = size(id) + 12 + size(author) + 12 + 4 + 12
//     "scriptid", "scriauth", "scriver " as above
//
// size(text) is strlen + 1, 1 for NULL.  The typed chunks' length fields are
// not payload lengths (older files have them so): readers read a typed chunk
// by its own structure, as the last thing of its "value   " chunk.
//
// Readers are bounded by their container and the file (chunk.h), skip
// sub-chunks they do not know, and fail (0) on anything damaged with the
// record given back empty: nothing half-built is kept.
#pragma once

#include <stdio.h>

#include "chunk.h"

struct valueStructDef;
struct valueItemDef;
struct scriptParamsDef;
struct modelScriptDef;

// S; 0 for NULL.  The writers write whole chunks (nothing for NULL) and
// return 1 when every byte was written.
int valueStructChunkSize(const valueStructDef *vs);
int valueStructChunkWrite(FILE *f, const valueStructDef *vs);
// Reads a "strucval" payload whose header h was read into a zeroed
// structure (no owner).  0 on damage, vs then zeroed again.
int valueStructChunkRead(FILE *f, chunkHeaderDef *h, valueStructDef *vs);

// D and the "dispval " chunk.  Items of a type outside 0..9 are not written.
int valueItemChunkSize(const valueItemDef *item);
int valueItemChunkWrite(FILE *f, const valueItemDef *item);
int valueItemChunkRead(FILE *f, chunkHeaderDef *h, valueItemDef *item);
// V and the "value   " chunk; 0 for NULL.
int valueChunkSize(const valueItemDef *item);
int valueChunkWrite(FILE *f, const valueItemDef *item);
int valueChunkRead(FILE *f, chunkHeaderDef *h, valueItemDef *item);

// Z and the "zvsparam" chunk.  The reader fills a zeroed record; 0 on
// damage with the record emptied again.
int scriptParamsChunkSize(const scriptParamsDef *p);
int scriptParamsChunkWrite(FILE *f, const scriptParamsDef *p);
int scriptParamsChunkRead(FILE *f, chunkHeaderDef *h, scriptParamsDef *p);
// The scene file's form: a new record, NULL on damage.
scriptParamsDef *scriptParamsChunkReadNew(FILE *f, chunkHeaderDef *h);

// A script reference is a modelScriptDef with only identifier, author and
// version set.  The reader fills them (freeing what they held) from a
// "moscript" payload: 1, or 0 on damage with the three left empty.  The
// caller frees the two texts and the record after matching.
int scriptRefChunkSize(const modelScriptDef *ref);
int scriptRefWrite(FILE *f, const modelScriptDef *ref);
int scriptRefRead(FILE *f, chunkHeaderDef *h, modelScriptDef *ref);
