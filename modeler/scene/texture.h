// Scene textures: the entries of the document's texture list, each an image
// and the mip-map pyramid that meshes hold in their texture slots, and the
// "texture " chunk.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "chunk.h"
#include "list.h"
#include "midmap.h"
#include "raster.h"

enum { TEXTURE_COLOR = 2, TEXTURE_MONO = 3 };

struct textureDef {
  rasterDef *raster;        // owned 32-bit image (grey RGB for a mono entry); may be NULL
  int kind;                 // TEXTURE_COLOR or TEXTURE_MONO
  midmapDef *mipmap;        // owned; meshes point at it, so its address never changes
  char *name;               // owned
  uint8_t generated;        // 1: made by a procedural generator
  uint8_t data1, data2;     // free for scripts; not saved
};

// A colour entry taking over raster; its pyramid is built from a copy.
// NULL (raster freed) when memory runs out.
textureDef *textureNew(const char *name, rasterDef *raster);
// A monochrome entry from a grey raster, which is consumed.
textureDef *textureNewMono(const char *name, morasterDef *grey);
// Frees raster, pyramid, name and entry; 0 for NULL, else 1.
int textureFree(textureDef *tex);
void textureFreeItem(void *tex);
// Rebuilds the pyramid from the image, keeping the pyramid record's address;
// a monochrome entry's levels come from midmapGreyLevels.  0 for
// NULL, an entry without image or when memory runs out (pyramid unchanged).
int textureUpdateMipmaps(textureDef *tex);

// "texture " payload:
//   "mtexture"  empty; monochrome entries only
//   "raster  "  the image (left out for an entry without image)
//   "string  "  the name with its terminating zero
//   "byte    "  generated
// Size: raster payload + name payload + 1 + 36, + 12 for a monochrome entry.
int textureChunkSize(const textureDef *tex);
// Whole chunk; 1 when every byte was written.
int textureWrite(FILE *f, const textureDef *tex);
// Fills a zeroed entry from a payload whose header was read; unknown
// sub-chunks are skipped.  With an image, the pyramid is built (monochrome:
// from the image's grey levels).  0 on a malformed payload (a bad raster, an
// unterminated name, a sub-chunk past the payload), the entry then emptied
// again; 1 otherwise.
int textureRead(FILE *f, chunkHeaderDef *h, textureDef *tex);
// Frees what an entry owns and zeroes it, leaving the record.
void textureClear(textureDef *tex);
// The first "%s%03d" of name, counting from 2, that no entry of textures
// has (memAlloc); NULL when memory runs out.
char *textureFreeName(const listDef *textures, const char *name);
