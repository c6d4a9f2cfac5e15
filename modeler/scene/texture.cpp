// Scene texture entries: images with their pyramids, and the "texture " chunk.
#include "texture.h"

#include <string.h>

#include "sceneint.h"

textureDef *textureNew(const char *name, rasterDef *raster)
{
  textureDef *t = (textureDef *)memCalloc(1, sizeof(textureDef));
  midmapDef *m = raster ? midmapNew(raster, MIDMAP_RASTER) : NULL;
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

int textureFree(textureDef *tex)
{
  if (!tex)
    return 0;
  rasterFree(tex->raster);
  midmapFree(tex->mipmap);
  sceneFree(tex->name);
  memFree(tex);
  return 1;
}

void textureFreeItem(void *tex)
{
  textureFree((textureDef *)tex);
}

// The grey levels of an image: where every pixel is grey (R = G = B) its
// level as it is, so a monochrome texture keeps its levels through any
// number of saves and loads; otherwise the weighted conversion.
static morasterDef *greyOf(const rasterDef *r)
{
  int64_t n = (int64_t)r->width * r->height;
  for (int64_t i = 0; i < n; i++) {
    uint32_t p = r->pixels[i];
    if (((p >> 16) & 255) != ((p >> 8) & 255) || ((p >> 8) & 255) != (p & 255))
      return morasterFromRaster(r);
  }
  morasterDef *g = morasterNew(r->width, r->height, 0);
  if (g)
    for (int64_t i = 0; i < n; i++)
      g->pixels[i] = (uint8_t)(r->pixels[i] & 255);
  return g;
}

// A new pyramid of the entry's kind from its image.
static midmapDef *pyramidOf(const textureDef *tex)
{
  if (tex->kind != TEXTURE_MONO)
    return midmapNew(tex->raster, MIDMAP_RASTER);
  morasterDef *g = greyOf(tex->raster);
  midmapDef *m = g ? midmapNewGrey(g) : NULL;
  morasterFree(g);
  return m;
}

int textureUpdateMipmaps(textureDef *tex)
{
  if (!tex || !tex->raster)
    return 0;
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
  midmapFree(fresh);
  return 1;
}
