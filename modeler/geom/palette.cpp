// RGB gradient palettes.
#include "palette.h"

#include <math.h>
#include <string.h>

#include "geomint.h"

void (*paletteEditHook)(paletteDef *palette) = NULL;

paletteDef *paletteNew(const char *file, int line)
{
  paletteDef *p = (paletteDef *)memCalloc(1, sizeof(paletteDef), file, line);
  if (!p)
    return NULL;
  p->keys = (paletteColorDef *)memCalloc(2, sizeof(paletteColorDef), file, line);
  if (!p->keys) {
    memFree(p);
    return NULL;
  }
  p->count = 2;
  p->keys[1].colour = 0xFFFFFF;
  p->keys[1].position = 255;
  return p;
}

paletteDef *paletteDup(const paletteDef *palette)
{
  if (!palette)
    return NULL;
  paletteDef *p = (paletteDef *)memCalloc(1, sizeof(paletteDef));
  if (!p)
    return NULL;
  *p = *palette;
  p->keys = NULL;
  if (palette->count > 0 && palette->keys) {
    p->keys = (paletteColorDef *)memAlloc((int64_t)palette->count * sizeof(paletteColorDef));
    if (!p->keys) {
      memFree(p);
      return NULL;
    }
    memcpy(p->keys, palette->keys, (size_t)palette->count * sizeof(paletteColorDef));
  } else {
    p->count = 0;
  }
  return p;
}

void paletteFree(paletteDef *palette)
{
  if (!palette)
    return;
  geomFree(palette->keys);
  memFree(palette);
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
  // Whole turns of 256 taken off at once (exact for floats), so a huge
  // position costs no long walk.
  if (position < 0 || position > 255) {
    position = fmodf(position, 256.0f);
    if (position < 0)
      position += 256;
    if (position > 255)
      position -= 256;
  }
  if (!(position >= 0))
    position = 0;  // between -1 and 0, or not a number at all
  int c = (int)position;
  for (int k = 0; k + 1 < palette->count; k++) {
    const paletteColorDef &a = palette->keys[k], &b = palette->keys[k + 1];
    if (a.position <= c && c < b.position) {
      float t = (position - a.position) / (float)(b.position - a.position);
      int out = 0;
      for (int s = 16; s >= 0; s -= 8) {
        int from = (a.colour >> s) & 0xFF, to = (b.colour >> s) & 0xFF;
        out |= ((from + (int)((to - from) * t)) & 0xFF) << s;
      }
      return out;
    }
  }
  return palette->keys[palette->count - 1].colour;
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
  if (!palette || palette->count < 0 || (palette->count > 0 && !palette->keys))
    return 0;
  int ok = chunkWriteHeader(f, "palobj  ", paletteChunkSize(palette)) && chunkWriteInt(f, palette->count);
  for (int k = 0; ok && k < palette->count; k++)
    ok = chunkWriteInt(f, palette->keys[k].colour) && chunkWriteInt(f, palette->keys[k].position);
  return ok;
}

int paletteChunkRead(FILE *f, const chunkHeaderDef *h, paletteDef *palette)
{
  int32_t count = 0;
  if (!h || !palette || h->length < 4 || !chunkReadInt(f, &count) || count < 2 ||
      (int64_t)count * 8 + 4 != h->length)
    return 0;
  paletteColorDef *keys = (paletteColorDef *)memCalloc(count, sizeof(paletteColorDef));
  int ok = keys != NULL;
  for (int k = 0; ok && k < count; k++) {
    int32_t colour = 0, position = 0;
    ok = chunkReadInt(f, &colour) && chunkReadInt(f, &position);
    keys[k].colour = colour;
    keys[k].position = (uint8_t)(position & 0xFF);
  }
  if (!ok) {
    geomFree(keys);
    return 0;
  }
  palette->count = count;
  palette->keys = keys;
  palette->selected = 0;
  return 1;
}
