// RGB gradient palettes.
#include "palette.h"

#include <math.h>
#include <string.h>

#include "geomint.h"
#include "palettekeys.h"

void (*paletteEditHook)(paletteDef *palette) = NULL;

paletteDef *paletteNew(const char *file, int line)
{
  paletteDef *p = paletteRecordNew<paletteDef>(file, line);
  if (p)
    p->keys[1].colour = 0xFFFFFF;
  return p;
}

paletteDef *paletteDup(const paletteDef *palette)
{
  return paletteRecordDup(palette);
}

void paletteFree(paletteDef *palette)
{
  paletteRecordFree(palette);
}

int *paletteToTable(const paletteDef *palette)
{
  if (!palette)
    return NULL;
  int *table = (int *)memCalloc(256, sizeof(int));
  if (!table)
    return NULL;
  for (int k = 0; palette->keys && k + 1 < palette->count; k++) {
    const paletteColorDef &a = palette->keys[k], &b = palette->keys[k + 1];
    int d = b.position - a.position;
    if (d <= 0)
      continue;  // keys out of order (a damaged file): no span to fill
    int acc[3], step[3];
    for (int c = 0; c < 3; c++) {
      int shift = 16 - 8 * c;
      int from = (a.colour >> shift) & 0xFF, to = (b.colour >> shift) & 0xFF;
      step[c] = (to - from) * 4096 / d;
      acc[c] = from * 4096;
    }
    for (int j = a.position; j <= b.position; j++) {
      table[j] = ((acc[0] >> 12) & 0xFF) << 16 | ((acc[1] >> 12) & 0xFF) << 8 | ((acc[2] >> 12) & 0xFF);
      for (int c = 0; c < 3; c++)
        acc[c] += step[c];
    }
  }
  // Truncated steps end a span a little short of its key; every following
  // span starts on its key's exact colour, and the last key gets it here.
  if (palette->keys && palette->count > 0) {
    const paletteColorDef &last = palette->keys[palette->count - 1];
    table[last.position] = last.colour & 0xFFFFFF;
  }
  return table;
}

int paletteGetColor(const paletteDef *palette, float position)
{
  if (!palette || !palette->keys || palette->count <= 0)
    return 0;
  float t = 0;
  int k = paletteFindSpan(palette->keys, palette->count, paletteWrapPosition(position), &t);
  if (k < 0)
    return palette->keys[palette->count - 1].colour;
  const paletteColorDef &a = palette->keys[k], &b = palette->keys[k + 1];
  int out = 0;
  for (int s = 16; s >= 0; s -= 8) {
    int from = (a.colour >> s) & 0xFF, to = (b.colour >> s) & 0xFF;
    out |= ((from + (int)((to - from) * t)) & 0xFF) << s;
  }
  return out;
}

float paletteWrapPosition(float position)
{
  // Whole turns of 256 taken off at once (exact for floats).
  if (position < 0 || position > 255) {
    position = fmodf(position, 256.0f);
    if (position < 0)
      position += 256;
    if (position > 255)
      position -= 256;
  }
  return position >= 0 ? position : 0;  // between -1 and 0, or not a number at all
}

void paletteEdit(paletteDef *palette)
{
  if (palette && paletteEditHook)
    paletteEditHook(palette);
}

int paletteChunkSize(const paletteDef *palette)
{
  return palette ? palette->count * 8 + 4 : 4;
}

int paletteChunkWrite(FILE *f, const paletteDef *palette)
{
  return paletteChunkWriteKeys(f, "palobj  ", 8, palette, [](FILE *out, const paletteColorDef &key) {
    return chunkWriteInt(out, key.colour) && chunkWriteInt(out, key.position);
  });
}

int paletteChunkRead(FILE *f, const chunkHeaderDef *h, paletteDef *palette)
{
  return paletteChunkReadKeys(f, h, 8, palette, [](FILE *in, paletteColorDef *key) {
    int32_t colour = 0, position = 0;
    // A position is a byte: a wider one would not be written back as read.
    int ok = chunkReadInt(in, &colour) && chunkReadInt(in, &position) && position >= 0 && position <= 255;
    key->colour = colour;
    key->position = (uint8_t)position;
    return ok;
  });
}
