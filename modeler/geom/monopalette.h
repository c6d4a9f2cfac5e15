// Grey-level palettes: a few key levels at positions 0 .. 255, expanded into
// a 256-byte table by linear interpolation between neighbouring keys.  The
// one-channel sister of the RGB gradient palette (palette.h), with the same
// invariants: at least 2 keys, positions strictly increasing, the first key
// at 0 and the last at 255.  Procedural textures and scripts take them as
// grey-level palette values.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "chunk.h"

struct paletteLevelDef {
  uint8_t level;     // 0 .. 255
  uint8_t position;  // 0 .. 255
};

struct monoPaletteDef {
  int count;               // number of keys, at least 2
  int selected;            // key selected in the palette window; 0 when new, read or reset
  paletteLevelDef *keys;   // count keys, owned
};

// Two keys: level 0 at 0, 255 at 255; selected 0.  NULL when memory runs out.
monoPaletteDef *monoPaletteNew(const char *file = __builtin_FILE(), int line = __builtin_LINE());
// Deep copy (count, selected, keys); NULL gives NULL.
monoPaletteDef *monoPaletteDup(const monoPaletteDef *palette);
// Frees the keys and the record; NULL is ignored.
void monoPaletteFree(monoPaletteDef *palette);
// A new table of 256 levels (free with memFree): for each pair of
// neighbouring keys, every entry from the first key's position to the
// second's, inclusive, interpolated in 12-bit fixed point (steps truncated
// toward zero; spans that do not go forward are skipped), the next pair
// rewriting its first key's exact level and the last key's entry its exact
// level.  Entries outside the keys stay 0.  NULL for a NULL palette.
uint8_t *monoPaletteToTable(const monoPaletteDef *palette);
// The level at a position wrapped as the RGB lookup wraps it, interpolated
// between the keys around it with the untruncated position; at or past the
// last key its level.  0 for a NULL palette or one without keys.
int monoPaletteGetLevel(const monoPaletteDef *palette, float position);

// The modal grey-level palette window edits a palette in place (changes kept
// on Ok).  The palette windows install it here; until then monoPaletteEdit
// does nothing.
extern void (*monoPaletteEditHook)(monoPaletteDef *palette);
void monoPaletteEdit(monoPaletteDef *palette);

// ---- Chunk "mpalobj " -----------------------------------------------------------
//
//   offset   size   field
//   0        4      count, big-endian
//   4        2 n    per key: level, position (one byte each)
// Payload length 2 count + 4.  A ".mpal" file is one such chunk.

int monoPaletteChunkSize(const monoPaletteDef *palette);
// Writes the whole chunk; 1 when every byte was written.
int monoPaletteChunkWrite(FILE *f, const monoPaletteDef *palette);
// Reads a payload whose header h was read into palette: a new key array (the
// caller frees the old keys first), selected 0.  1 on success; 0 with palette
// unchanged and nothing allocated for fewer than 2 keys, a count that does
// not match the payload length, keys out of order or not spanning 0 .. 255,
// or a short file.
int monoPaletteChunkRead(FILE *f, const chunkHeaderDef *h, monoPaletteDef *palette);
