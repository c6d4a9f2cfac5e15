// Scene materials: the mesh core's materials as entries of the document's
// material list, with the model extension (procedural generator, baked
// raster, renderer texts, link to another material) and their "extmat  "
// and "modmat  " chunks.
#pragma once

#include <stdio.h>

#include "chunk.h"
#include "material.h"
#include "raster.h"

struct textureGeneratorDef;

struct modMatDef {
  textureGeneratorDef *generator;  // owned procedural generator, or NULL
  float density;                   // handed to the generator; 10.0 when new
  rasterDef *raster;               // owned texture baked from the generator, or NULL
  int retexture;                   // material editor flags; copied, not saved
  int modified;
  char *povText;                   // owned, or NULL
  char *ribText;                   // owned, or NULL
  rawMaterialDef *linkedMaterial;  // scene material this one was assigned from; not owned
  int linkedId;                    // while a file is read: the linked id, -1 none
};

modMatDef *modMatNew();
void modMatFree(modMatDef *ext);
// Copy with its own generator, raster and texts, the same link and flags;
// linkedId not copied.  NULL gives NULL.
modMatDef *modMatDup(const modMatDef *ext);
// 1 when it has a generator, a POV text, a RIB text or a linked material.
int modMatHasData(const modMatDef *ext);

// Frees the extension, then the material (never the two built-in ones); NULL
// ignored.  The material list's item deleter (sceneMaterialFreeItem).
void sceneMaterialFree(rawMaterialDef *mat);
void sceneMaterialFreeItem(void *mat);
// Copy with a copy of its extension; NULL gives NULL.
rawMaterialDef *sceneMaterialDup(const rawMaterialDef *mat);
// dst takes src's shading (colours, shininess, transparency, reflexivity,
// flags and the two script bytes; id, name and smooth group kept) and, when
// src has an extension, a copy of it linked to src; when src has none, dst's
// extension loses its generator, raster and texts.
void sceneMaterialAssign(rawMaterialDef *dst, const rawMaterialDef *src);

// "modmat  " payload, each sub-chunk only when it applies:
//   "txtgendp"  the generator, when it is saved (its script is named)
//   "float   "  density        } same condition
//   "raster  "  baked raster   } same condition, and a raster exists
//   "povtxt  "  POV text with its zero
//   "ribtxt  "  RIB text with its zero
//   "dword   "  the linked material's id
int modMatChunkSize(const modMatDef *ext);
int modMatWrite(FILE *f, const modMatDef *ext);
// Fills a zeroed extension (linkedId -1 unless given); a generator without
// parameters is dropped, as is a raster without generator.  0 on a malformed
// payload, the extension then emptied; 1 otherwise.
int modMatRead(FILE *f, chunkHeaderDef *h, modMatDef *ext);

// A material with an extension as "extmat  " {"rawmat3d", "modmat  "},
// without one as a plain "rawmat3d".
int sceneMaterialChunkSize(const rawMaterialDef *mat);
int sceneMaterialWrite(FILE *f, const rawMaterialDef *mat);
// Reads a "rawmat3d" or "extmat  " payload into a zeroed material; an
// extension that ends with no data and no link is dropped.  0 on a
// malformed payload, the material then cleared (nothing kept); 1 otherwise.
int sceneMaterialRead(FILE *f, chunkHeaderDef *h, rawMaterialDef *mat);
