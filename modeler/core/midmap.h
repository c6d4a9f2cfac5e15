// Texture mip-map pyramids: the full-size image and successively halved copies
// in one of four pixel forms, so the face routines find the form they draw
// with.  Meshes point to pyramids; the scene's texture list owns them.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "canvas.h"
#include "raster.h"

struct chunkHeaderDef;

enum {
  MIDMAP_CANVAS = 0,    // 8-bit cube canvases (painter's pipeline)
  MIDMAP_CANVAS16 = 1,  // 16-bit canvases (pixels never converted)
  MIDMAP_RASTER = 2,    // 32-bit rasters (depth-buffer pipeline)
  MIDMAP_GREY = 3,      // grey rasters (gloss and bump maps)
};

struct midmapDef {
  int spare;                  // 0 when made; copied with the record
  int width, height;          // size of level 0
  int nbLevels;               // at least 1
  int kind;                   // MIDMAP_...
  canvasDef **canvases;       // kind 0 only, else NULL; nbLevels entries
  canvas16Def **canvases16;   // kind 1 only
  rasterDef **rasters;        // kind 2 only
  morasterDef **greys;        // kind 3 only
};

// Levels of a width x height image: 1, plus one per halving of the smaller
// side while it is above 4 (256 x 256 gives 7, 5 x 5 gives 2, 4 x 4 gives 1).
int midmapLevelCount(int width, int height);
// Each output pixel the channel-wise truncated mean of its 2 x 2 block;
// (w / 2) x (h / 2).  NULL when a side halves to 0.
rasterDef *midmapHalve(const rasterDef *r);

// A new pyramid of kind 0, 1 or 2 from a copy of the raster (the caller keeps
// it).  NULL for a NULL or empty raster, another kind, or when memory runs
// out.  Free with midmapFree.
midmapDef *midmapNew(const rasterDef *raster, int kind, const char *file = __builtin_FILE(),
                     int line = __builtin_LINE());
// The grey levels of a 32-bit image: a grey pixel (R = G = B) keeps its
// level, any other is (R 870 + G 2930 + B 295) >> 12.  NULL for NULL or when
// memory runs out.
morasterDef *midmapGreyLevels(const rasterDef *r);
// A new grey pyramid (kind 3); grey levels are kept exactly.
midmapDef *midmapNewGrey(const morasterDef *grey, const char *file = __builtin_FILE(), int line = __builtin_LINE());
// Frees every level, the level array and the record; NULL ignored.
void midmapFree(midmapDef *m, const char *file = __builtin_FILE(), int line = __builtin_LINE());
// Deep copy; NULL for NULL, a kind outside 0..3 or a missing level.
midmapDef *midmapDup(const midmapDef *m);
// Converts the levels in place to kind 0, 1 or 2 (grey pyramids keep their
// kind).  Nothing for NULL or the same kind.  1 on success; 0 when memory ran
// out, the pyramid then unchanged.
int midmapSetKind(midmapDef *m, int kind);
// 1 when m exists and is of kind 3.
int midmapIsGrey(const midmapDef *m);
// New 32-bit raster / grey raster of level 0; NULL for NULL.
rasterDef *midmapToRaster(const midmapDef *m);
morasterDef *midmapToGrey(const midmapDef *m);
// Replaces every level of a kind-0 pyramid by its slope codes: byte (x, y) =
// (a << 4) | (b & 15) with a the vertical and b the horizontal difference
// clamped to -7..7.  1 on success.
int midmapToBump(midmapDef *m);

// "midmap  " chunk: exactly one sub-chunk holding level 0, a "moraster" for a
// grey pyramid, otherwise a "raster  ".
//   payload size = 12 + (4 w h + 8) or 12 + (w h + 8)
// Payload size, or -1 for NULL, an empty pyramid or one too large for a chunk.
int midmapChunkSize(const midmapDef *m);
// Writes the whole chunk; 1 when every byte was written.
int midmapChunkWrite(FILE *f, const midmapDef *m);
// Reads a payload whose header h the caller read: sub-chunks within its
// length, "raster  " and "moraster" read (each checked against its own
// length and the image size limits), others skipped.  A raster gives a kind-2
// pyramid, else a grey raster a kind-3 one.  1 with *out set; 0 with *out NULL
// for a payload without image or a bad sub-chunk.
int midmapChunkRead(FILE *f, chunkHeaderDef *h, midmapDef **out);
