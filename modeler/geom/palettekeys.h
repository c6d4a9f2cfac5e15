// What the RGB and the grey-level palettes share: a record of count keys at
// strictly increasing positions 0 .. 255 (field `position`), its copies, the
// lookup of the span around a position, and the chunk layout "count, then
// the keys" with the count checked against the payload.  Palette is
// paletteDef or monoPaletteDef.
#pragma once

#include <math.h>
#include <string.h>

#include <type_traits>

#include "geomint.h"
#include "palette.h"

// A new record with two zeroed keys, the second at 255 (the caller gives
// the keys their values); NULL when memory runs out.
template <typename Palette>
Palette *paletteRecordNew(const char *file, int line)
{
  using Key = std::remove_pointer_t<decltype(Palette::keys)>;
  Palette *p = (Palette *)memCalloc(1, sizeof(Palette), file, line);
  if (!p)
    return NULL;
  p->keys = (Key *)memCalloc(2, sizeof(Key), file, line);
  if (!p->keys) {
    memFree(p);
    return NULL;
  }
  p->count = 2;
  p->keys[1].position = 255;
  return p;
}

template <typename Palette>
Palette *paletteRecordDup(const Palette *palette)
{
  using Key = std::remove_pointer_t<decltype(Palette::keys)>;
  if (!palette)
    return NULL;
  Palette *p = (Palette *)memCalloc(1, sizeof(Palette));
  if (!p)
    return NULL;
  *p = *palette;
  p->keys = NULL;
  if (palette->count > 0 && palette->keys) {
    p->keys = (Key *)memAlloc((int64_t)palette->count * sizeof(Key));
    if (!p->keys) {
      memFree(p);
      return NULL;
    }
    memcpy(p->keys, palette->keys, (size_t)palette->count * sizeof(Key));
  } else {
    p->count = 0;
  }
  return p;
}

template <typename Palette>
void paletteRecordFree(Palette *palette)
{
  if (!palette)
    return;
  geomFree(palette->keys);
  memFree(palette);
}

// The key k whose span holds the wrapped position (keys[k].position <= its
// integer part < keys[k + 1].position), with t the untruncated position's
// fraction of the span; -1 at or past the last key.
template <typename Key>
int paletteFindSpan(const Key *keys, int count, float position, float *t)
{
  int c = (int)position;
  for (int k = 0; k + 1 < count; k++)
    if (keys[k].position <= c && c < keys[k + 1].position) {
      *t = (position - keys[k].position) / (float)(keys[k + 1].position - keys[k].position);
      return k;
    }
  return -1;
}

// Writes the chunk: tag, payload length, count, then writeKey(f, key) for
// each key.  1 when every byte was written.
template <typename Palette, typename WriteKey>
int paletteChunkWriteKeys(FILE *f, const char *tag, int keySize, const Palette *palette, WriteKey writeKey)
{
  if (!palette || palette->count < 0 || (palette->count > 0 && !palette->keys))
    return 0;
  int ok = chunkWriteHeader(f, tag, palette->count * keySize + 4) && chunkWriteInt(f, palette->count);
  for (int k = 0; ok && k < palette->count; k++)
    ok = writeKey(f, palette->keys[k]);
  return ok;
}

// Reads a payload of a count and count keys of keySize bytes, each through
// readKey(f, &key): a new key array in palette (the caller frees the old
// keys first), selected 0.  1 on success; 0 with palette unchanged and
// nothing allocated for fewer than 2 keys, a count that does not match the
// payload length, keys out of order or not spanning 0 .. 255, or a short
// file.
template <typename Palette, typename ReadKey>
int paletteChunkReadKeys(FILE *f, const chunkHeaderDef *h, int keySize, Palette *palette, ReadKey readKey)
{
  using Key = std::remove_pointer_t<decltype(Palette::keys)>;
  int32_t count = 0;
  if (!h || !palette || h->length < 4 || !chunkReadInt(f, &count) || count < 2 ||
      (int64_t)count * keySize + 4 != h->length)
    return 0;
  Key *keys = (Key *)memCalloc(count, sizeof(Key));
  int ok = keys != NULL;
  for (int k = 0; ok && k < count; k++)
    ok = readKey(f, &keys[k]);
  if (!ok || !paletteKeysInOrder(keys, count)) {
    geomFree(keys);
    return 0;
  }
  palette->count = count;
  palette->keys = keys;
  palette->selected = 0;
  return 1;
}
