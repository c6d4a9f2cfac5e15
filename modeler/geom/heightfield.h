// Height fields: a rectangular grid of float heights with an optional
// colouring (a raster painted from the heights through a 256-colour table, a
// water level below which the field is flat and painted in a water colour).
// The operations build terrains (smooth random noise, arithmetic between
// fields, 5 x 5 filters, warping, radial stamps, erosion, colouring,
// flooding); the field is meshed for a Height Field object and stored as the
// chunk "highfild".
//
// Cell (x, y) is heights[y width + x].  Near the last column and row a cell's
// right and lower neighbours are the cell itself ("clamped").  Colour raster
// pixel (colorScale x + l, colorScale y + k), 0 <= k, l < colorScale, belongs
// to cell (x, y).
//
// Every operation but heightFieldNew, heightFieldToObj3d and the chunk
// functions accepts a NULL field and then does nothing; the two-field
// operations do nothing when either is NULL or their sizes differ.
//
// A field may keep the gradient palette its colouring was made from
// (palette.h); the colouring itself takes the palette's table.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "chunk.h"
#include "obj3d.h"
#include "palette.h"
#include "poly2d.h"
#include "raster.h"

struct heightFieldDef {
  int width;              // columns
  int height;             // rows
  float *heights;         // width x height, row after row; owned (NULL when empty)
  int colorScale;         // raster pixels per cell along each axis (1 or more once coloured)
  paletteDef *palette;    // the palette of the colouring, owned; or NULL
  int waterColor;         // 0x00RRGGBB painted below the water level
  float waterLevel;       // height of the water surface
  rasterDef *colorRaster; // colorScale width x colorScale height pixels, owned; or NULL
};

// All heights 0, every other field 0 or NULL; NULL for a negative size, one
// past what an array can hold, or when memory runs out.
heightFieldDef *heightFieldNew(int width, int height, const char *file = __builtin_FILE(),
                               int line = __builtin_LINE());
// Frees heights, colour raster, palette and record.
void heightFieldFree(heightFieldDef *field);
// Deep copy (heights, colour raster, palette, colorScale, water colour and
// level).
heightFieldDef *heightFieldCopy(const heightFieldDef *field);
// The smallest and largest height; 0 and 0 for a NULL or empty field.
void heightFieldRange(const heightFieldDef *field, float *min, float *max);

// The table index of a height: 0 at or below min, 255 at or above max,
// otherwise trunc((f - min) / (max - min) 255).
int heightFieldColorIndex(float f, float min, float max);
// The seed of the time-seeded noise (the colour warp, heightFieldWarp and the
// terrain editor's default seed): the hook's value when one is set, so runs
// can be repeated, the clock otherwise.  Never 0 (0 means "do not reseed").
extern int (*heightFieldSeedHook)(void);
int heightFieldSeed(void);
// Rebuilds the colour raster: scale (1 or less stored as 1) pixels per cell,
// each cell's square blended in integer arithmetic between the table colours
// of its four corners (neighbours clamped), then brightened by noise and
// blurred (1 3 1 / 3 9 3 / 1 3 1, divisor 25); with warp not 0, the pixels
// are then displaced by two smooth noise fields of +-2 warp scale, the first
// seeded with heightFieldSeed().  Makes no raster (colorRaster NULL) for an
// empty field or when a side or the pixel count would pass INT32_MAX / 4.
void heightFieldColorize(heightFieldDef *field, float min, float max, const uint32_t table[256], int scale,
                         int warp);
// The bytes of the colour raster colouring field at scale (1 or less
// counting as 1) makes, counted in 64 bits (saturating at INT64_MAX); 0 for
// a field without cells.
int64_t heightFieldColorBytes(const heightFieldDef *field, int scale);
// 1 when colouring field at scale (1 or less counting as 1) makes a colour
// raster and the field so coloured, with the palette it holds, still fits
// its "highfild" chunk; 1 for a field without cells, which gets no raster
// at any scale.
int heightFieldColorScaleFits(const heightFieldDef *field, int scale);
// Paints the raster where the surface (interpolated within each cell) is not
// above level; nothing without a colour raster.
void heightFieldPaintBelow(heightFieldDef *field, float level, int color);
// Paints below level, then raises every height not above it to it; nothing
// without a colour raster.
void heightFieldFloodBelow(heightFieldDef *field, float level, int color);
// Overwrites the heights with smooth random values in about min .. max:
// random knots every step cells (at least 3 per axis, the last on the last
// row and column) joined by Catmull-Rom spans along the knot rows, then
// along every column.  A seed not 0 reseeds the global generator first.
void heightFieldNoise(heightFieldDef *field, float min, float max, int step, int seed);
// a += b, a *= b cell by cell.
void heightFieldAdd(heightFieldDef *a, const heightFieldDef *b);
void heightFieldMultiply(heightFieldDef *a, const heightFieldDef *b);
void heightFieldOffset(heightFieldDef *field, float value);
void heightFieldScale(heightFieldDef *field, float factor);
// a += b where a's height is at least level.
void heightFieldAddAbove(heightFieldDef *a, const heightFieldDef *b, float level);
// 5 x 5 convolution: 25 weights row by row (two rows above to two below, two
// columns left to two right), then the divisor (0 counts as 1); indices
// clamped into the field, all new heights from the old ones.
void heightFieldFilter5x5(heightFieldDef *field, const int kernel[26]);
// Heights resampled at positions displaced by two smooth noise fields of
// -amount .. amount (the first seeded with heightFieldSeed()), clamped into
// the field.
void heightFieldWarp(heightFieldDef *field, int amount);
// Adds the radial profile (x = distance, y = height to add, read from its
// smallest x to its largest) around cell (column, row); cells farther than
// the largest x, or whose distance falls in no segment, are unchanged.
void heightFieldStamp(heightFieldDef *field, const poly2dDef *profile, int column, int row);
// Flow erosion: every cell's water follows the steepest way down (the first
// lowest of its neighbours and itself in raster order) while the cell is
// above 0; a cell with flow is lowered by it, every other cell raised by the
// amount.
void heightFieldErode(heightFieldDef *field, float amount);
// The mesh of the field (obj3dFromHeightGrid) with that cell size, textured
// with the colour raster when there is one; NULL when a side is below 2.
obj3dDef *heightFieldToObj3d(const heightFieldDef *field, float cellSize);

// Catmull-Rom fill: for knots at increasing positions with values, writes
// every sample from positions[0] to positions[count - 1] into out at
// position stride, span by span by forward differences (the first and last
// knot values doubled as their own outer neighbours).  count at least 2.
void catmullRomFill(int count, const int *positions, const float *values, float *out, int stride);

// ---- Chunk "highfild" -------------------------------------------------------------
//
//   offset       size     field
//   0            4        width
//   4            4        height
//   8            4 w h    heights as IEEE float bits, row after row
//   8 + 4 w h    4        waterColor
//   12 + 4 w h   4        waterLevel (float bits)
//   16 + 4 w h   4        colorScale
//   20 + 4 w h            with a colour raster its "raster  " chunk; with a
//                         palette its "palobj  " chunk
// All big-endian; payload length 4 w h + 20, plus 12 + the raster's payload,
// plus 12 + the palette's payload.

int heightFieldChunkSize(const heightFieldDef *field);
// Writes the whole chunk; 1 when every byte was written.
int heightFieldChunkWrite(FILE *f, const heightFieldDef *field);
// Reads a payload whose header h was read into a zeroed record; sub-chunks
// other than "raster  " and "palobj  " are stepped over.  1 on success; 0
// (the record left zeroed, nothing allocated) for a size that does not fit
// the payload, a colour raster whose size is not colorScale times the
// field's, a palette the palette reader refuses, a second raster or palette,
// or a short file.
int heightFieldChunkRead(FILE *f, const chunkHeaderDef *h, heightFieldDef *field);
