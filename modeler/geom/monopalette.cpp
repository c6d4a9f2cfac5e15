// Grey-level palettes.
#include "monopalette.h"

#include "geomint.h"
#include "palette.h"
#include "palettekeys.h"

// Creates, samples, edits and stores grey-level palettes. Record and key-array handling is left to
// shared palette helpers, to which the chunk functions pass only the two-byte layout of one key. A
// palette can be expanded into a whole table or sampled at one position; both interpolate the same
// keys but round differently.
void (*monoPaletteEditHook)(monoPaletteDef *palette) = NULL;

monoPaletteDef *monoPaletteNew(const char *file, int line)
{
  monoPaletteDef *p = paletteRecordNew<monoPaletteDef>(file, line);
  // Only the second key's level is set here; the rest of the new record stays as paletteRecordNew
  // made it.
  if (p)
    p->keys[1].level = 255;
  return p;
}

monoPaletteDef *monoPaletteDup(const monoPaletteDef *palette)
{
  return paletteRecordDup(palette);
}

void monoPaletteFree(monoPaletteDef *palette)
{
  paletteRecordFree(palette);
}

uint8_t *monoPaletteToTable(const monoPaletteDef *palette)
{
  if (!palette)
    return NULL;
  uint8_t *table = (uint8_t *)memCalloc(256, 1);
  if (!table)
    return NULL;
  for (int k = 0; palette->keys && k + 1 < palette->count; k++) {
    const paletteLevelDef &a = palette->keys[k], &b = palette->keys[k + 1];
    int d = b.position - a.position;
    if (d <= 0)
      continue;  // keys out of order or on one position (a damaged palette): no span to fill
    // Levels carry 12 fraction bits. From level 0 at position 0 to 100 at 3 the step is 409600 / 3
    // = 136533, so position 3 gets 409599 >> 12 = 99 until the key's exact level replaces it.
    int step = (b.level - a.level) * 4096 / d, acc = a.level * 4096;
    for (int j = a.position; j <= b.position; j++, acc += step)
      table[j] = (uint8_t)((acc >> 12) & 0xFF);
  }
  // Truncated steps end a span a little short of its key; every following
  // span starts on its key's exact level, and the last key gets it here.
  if (palette->keys && palette->count > 0) {
    const paletteLevelDef &last = palette->keys[palette->count - 1];
    table[last.position] = last.level;
  }
  return table;
}

int monoPaletteGetLevel(const monoPaletteDef *palette, float position)
{
  if (!palette || !palette->keys || palette->count <= 0)
    return 0;
  float t = 0;
  int k = paletteFindSpan(palette->keys, palette->count, paletteWrapPosition(position), &t);
  // No span was found, so the position takes the last key's level.
  if (k < 0)
    return palette->keys[palette->count - 1].level;
  const paletteLevelDef &a = palette->keys[k], &b = palette->keys[k + 1];
  // The cast cuts the change toward zero: from 10 to 5 with t 0.5, -2.5 becomes -2 and the level
  // 8, where the table's shift rounds down to 7.
  return (a.level + (int)((b.level - a.level) * t)) & 0xFF;
}

void monoPaletteEdit(monoPaletteDef *palette)
{
  if (palette && monoPaletteEditHook)
    monoPaletteEditHook(palette);
}

int monoPaletteChunkSize(const monoPaletteDef *palette)
{
  return palette ? palette->count * 2 + 4 : 4;
}

int monoPaletteChunkWrite(FILE *f, const monoPaletteDef *palette)
{
  // Level goes before position, and monoPaletteChunkRead takes the bytes in that order.
  return paletteChunkWriteKeys(f, "mpalobj ", 2, palette, [](FILE *out, const paletteLevelDef &key) {
    return fputc(key.level, out) != EOF && fputc(key.position, out) != EOF;
  });
}

int monoPaletteChunkRead(FILE *f, const chunkHeaderDef *h, monoPaletteDef *palette)
{
  return paletteChunkReadKeys(f, h, 2, palette, [](FILE *in, paletteLevelDef *key) {
    // Kept as int so that EOF stays distinct from a byte of 255; the narrowed copies could not
    // tell them apart.
    int level = fgetc(in), position = fgetc(in);
    key->level = (uint8_t)level;
    key->position = (uint8_t)position;
    return level != EOF && position != EOF;
  });
}
