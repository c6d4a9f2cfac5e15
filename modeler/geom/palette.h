// RGB gradient palettes: a few key colours at positions 0 .. 255, expanded
// into a 256-entry colour table by linear interpolation between neighbouring
// keys.  Palettes colour height fields and the terrain editor's views and are
// the palette-typed values of procedural textures and scripts.
//
// Invariants kept by every editing path: at least 2 keys, positions strictly
// increasing, the first key at 0 and the last at 255.  Only a damaged file or
// a script can break the order; the table expansion then skips the spans that
// do not go forward, and the chunk readers refuse such palettes.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "chunk.h"

struct paletteColorDef {
  int colour;        // 0x00RRGGBB
  uint8_t position;  // 0 .. 255
};

struct paletteDef {
  int count;               // number of keys, at least 2
  int selected;            // key selected in the palette window; 0 when new, read or reset
  paletteColorDef *keys;   // count keys, owned
};

// Two keys: black at 0, white at 255; selected 0.  NULL when memory runs out.
paletteDef *paletteNew(const char *file = __builtin_FILE(), int line = __builtin_LINE());
// Deep copy (count, selected, keys); NULL gives NULL.
paletteDef *paletteDup(const paletteDef *palette);
// Frees the keys and the record; NULL is ignored.
void paletteFree(paletteDef *palette);
// A new table of 256 colours (free with memFree): for each pair of
// neighbouring keys, every entry from the first key's position to the
// second's, inclusive, interpolated per channel in 12-bit fixed point
// (steps truncated toward zero; the next pair rewrites the exact key colour
// at its start, and the last key's entry is its exact colour too).  Entries
// outside the keys stay 0.  NULL for a NULL palette.
int *paletteToTable(const paletteDef *palette);
// The colour at a position: wrapped into 0 .. 255 by whole turns of 256 (a
// result between -1 and 0 taken as 0), interpolated between the keys around
// it with the untruncated position; at or past the last key its colour.
// 0 for a NULL palette or one without keys.
int paletteGetColor(const paletteDef *palette, float position);

// A lookup position wrapped into 0 .. 255 by whole turns of 256, a result
// between -1 and 0, and a position that is not a number, giving 0.  Huge
// positions cost no long walk.
float paletteWrapPosition(float position);

// 1 when count >= 2 keys sit at strictly increasing positions from 0 to 255,
// as every palette window and table expects.
template <typename Key>
int paletteKeysInOrder(const Key *keys, int count)
{
  if (!keys || count < 2 || keys[0].position != 0 || keys[count - 1].position != 255)
    return 0;
  for (int k = 0; k + 1 < count; k++)
    if (keys[k].position >= keys[k + 1].position)
      return 0;
  return 1;
}

// The modal palette window edits a palette in place (changes kept on Ok).
// It belongs to the palette window of the materials library, which installs
// it here; until then paletteEdit does nothing.
extern void (*paletteEditHook)(paletteDef *palette);
void paletteEdit(paletteDef *palette);

// ---- Chunk "palobj  " -----------------------------------------------------------
//
//   offset   size   field
//   0        4      count
//   4        8 n    per key: colour (0x00RRGGBB), position (0 .. 255) as an int
// All big-endian; payload length 8 count + 4.  A ".pal" file is one such
// chunk.

int paletteChunkSize(const paletteDef *palette);
// Writes the whole chunk; 1 when every byte was written.
int paletteChunkWrite(FILE *f, const paletteDef *palette);
// Reads a payload whose header h was read into palette: a new key array (the
// caller frees the old keys first), selected 0.  1 on success; 0 with
// palette unchanged and nothing allocated for fewer than 2 keys, a count that
// does not match the payload length, a position outside 0 .. 255, keys out
// of order or not spanning 0 .. 255, or a short file.
int paletteChunkRead(FILE *f, const chunkHeaderDef *h, paletteDef *palette);
