// Scene texture entries: images with their pyramids, and the "texture " chunk.
#include "texture.h"

#include <string.h>

#include <string>

#include "list.h"
#include "sceneint.h"

// Builds, rebuilds, releases and stores texture entries, each an image with a pyramid derived from
// it. Both constructors take over the raster they are given and release it when they fail.
// pyramidOf derives the levels again for textureUpdateMipmaps and for textureRead, since the chunk
// holds the image but not the pyramid. textureClear releases what an entry owns and serves both
// textureFree and a failed read. Free names come from counting up until nameTaken finds no exact
// match, passing over empty list items and unnamed entries.
static int nameTaken(const listDef *textures, const char *name)
{
  for (const listDef *l = textures; l; l = l->next) {
    const textureDef *t = (const textureDef *)l->item;
    if (t && t->name && !strcmp(t->name, name))
      return 1;
  }
  return 0;
}

char *textureFreeName(const listDef *textures, const char *name)
{
  std::string fresh;
  // Numbers have at least three digits: with "wood002" taken, "wood" gives "wood003", and after
  // 999 comes 1000. A NULL name counts as empty, so its first candidate is "002".
  for (int n = 2;; n++) {
    char number[16];
    snprintf(number, sizeof number, "%03d", n);
    fresh = std::string(name ? name : "") + number;
    if (!nameTaken(textures, fresh.c_str()))
      return memStrdup(fresh.c_str());
  }
}

textureDef *textureNew(const char *name, rasterDef *raster)
{
  textureDef *t = (textureDef *)memCalloc(1, sizeof(textureDef));
  midmapDef *m = raster ? midmapNew(raster, MIDMAP_RASTER) : NULL;
  // A NULL raster is no error and gives an entry without pyramid; only a raster whose pyramid
  // could not be built counts as a failure.
  if (!t || (raster && !m)) {
    sceneFree(t);
    midmapFree(m);
    rasterFree(raster);
    return NULL;
  }
  t->raster = raster;
  t->kind = TEXTURE_COLOR;
  t->mipmap = m;
  t->name = memStrdup(name);
  return t;
}

textureDef *textureNewMono(const char *name, morasterDef *grey)
{
  textureDef *t = (textureDef *)memCalloc(1, sizeof(textureDef));
  rasterDef *r = grey ? morasterToRaster(grey) : NULL;
  midmapDef *m = grey ? midmapNewGrey(grey) : NULL;
  morasterFree(grey);
  if (!t || (grey && (!r || !m))) {
    sceneFree(t);
    rasterFree(r);
    midmapFree(m);
    return NULL;
  }
  t->raster = r;
  t->kind = TEXTURE_MONO;
  t->mipmap = m;
  t->name = memStrdup(name);
  return t;
}

void textureClear(textureDef *tex)
{
  sceneForget(tex->raster, sizeof(rasterDef));
  rasterFree(tex->raster);
  midmapFree(tex->mipmap);
  sceneFree(tex->name);
  memset(tex, 0, sizeof *tex);
}

int textureFree(textureDef *tex)
{
  if (!tex)
    return 0;
  sceneForget(tex, sizeof *tex);
  textureClear(tex);
  memFree(tex);
  return 1;
}

void textureFreeItem(void *tex)
{
  textureFree((textureDef *)tex);
}

// A new pyramid of the entry's kind from its image.
static midmapDef *pyramidOf(const textureDef *tex)
{
  if (tex->kind != TEXTURE_MONO)
    return midmapNew(tex->raster, MIDMAP_RASTER);
  morasterDef *g = midmapGreyLevels(tex->raster);
  midmapDef *m = g ? midmapNewGrey(g) : NULL;
  morasterFree(g);
  return m;
}

int textureUpdateMipmaps(textureDef *tex)
{
  if (!tex || !tex->raster)
    return 0;
  // Built before the entry is touched, so a failure leaves the old pyramid in use.
  midmapDef *fresh = pyramidOf(tex);
  if (!fresh)
    return 0;
  if (!tex->mipmap) {
    tex->mipmap = fresh;
    return 1;
  }
  // Meshes hold the record's address: swap the contents, free the old levels.
  midmapDef old = *tex->mipmap;
  *tex->mipmap = *fresh;
  *fresh = old;
  // After the swap fresh holds the old levels, which go together with the spare record.
  midmapFree(fresh);
  return 1;
}

// ---- "texture " chunk --------------------------------------------------------

int textureChunkSize(const textureDef *tex)
{
  // Each 12 is one sub-chunk header. An entry named "wood" without image takes 5 + 12 + 1 + 12 =
  // 30 bytes, or 42 when monochrome.
  int size = stringChunkSize(tex->name) + 12 + byteChunkSize() + 12;
  if (tex->raster)
    size += rasterChunkSize(tex->raster) + 12;
  if (tex->kind == TEXTURE_MONO)
    size += 12;
  return size;
}

int textureWrite(FILE *f, const textureDef *tex)
{
  int ok = chunkWriteHeader(f, "texture ", textureChunkSize(tex));
  // The optional sub-chunks follow the same conditions as in textureChunkSize; the two must change
  // together or the length in the header no longer matches the payload.
  if (ok && tex->kind == TEXTURE_MONO)
    ok = chunkWriteHeader(f, "mtexture", 0);
  if (ok && tex->raster)
    ok = rasterChunkWrite(f, tex->raster) > 0;
  char generated = (char)tex->generated;
  return ok && stringChunkWrite(f, tex->name) && byteChunkWrite(f, &generated);
}

int textureRead(FILE *f, chunkHeaderDef *h, textureDef *tex)
{
  memset(tex, 0, sizeof *tex);
  // Remembered until the loop ends, because the pyramid depends on the kind and the sub-chunks are
  // accepted in any order.
  int mono = 0;
  chunkReaderDef kids = chunkReaderOf(f, h->length);
  chunkHeaderDef sub;
  while (chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "raster  ")) {
      rasterDef *r = (rasterDef *)memCalloc(1, sizeof(rasterDef));
      if (!r || !rasterChunkRead(f, &sub, r)) {
        sceneFree(r);
        goto fail;
      }
      rasterFree(tex->raster);
      tex->raster = r;
    } else if (chunkIs(&sub, "string  ")) {
      char *name;
      if (!stringChunkRead(f, &sub, &name))
        goto fail;
      sceneFree(tex->name);
      tex->name = name;
    } else if (chunkIs(&sub, "byte    ")) {
      char g;
      if (!byteChunkRead(f, &sub, &g))
        goto fail;
      tex->generated = (uint8_t)g;
    } else if (chunkIs(&sub, "mtexture")) {
      mono = 1;
      if (!chunkSkip(f, &sub))
        goto fail;
    } else if (!chunkSkip(f, &sub)) {
      goto fail;
    }
  }
  if (kids.failed)
    goto fail;
  tex->kind = mono ? TEXTURE_MONO : TEXTURE_COLOR;
  if (!tex->raster)
    return 1;
  tex->mipmap = pyramidOf(tex);
  if (!tex->mipmap)
    goto fail;
  return 1;
fail:
  textureClear(tex);
  return 0;
}
