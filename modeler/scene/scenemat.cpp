// Scene materials with their model extension, and their chunks.
#include "scenemat.h"

#include <string.h>

#include "sceneint.h"
#include "scenehooks.h"

modMatDef *modMatNew()
{
  modMatDef *e = (modMatDef *)memCalloc(1, sizeof(modMatDef));
  if (e)
    e->density = 10.0f;
  return e;
}

// Frees the generator, raster and texts, leaving those fields NULL.
static void modMatClearData(modMatDef *ext)
{
  if (ext->generator && sceneHooks.textureGeneratorFree)
    sceneHooks.textureGeneratorFree(ext->generator);
  ext->generator = NULL;
  rasterFree(ext->raster);
  ext->raster = NULL;
  sceneFree(ext->povText);
  ext->povText = NULL;
  sceneFree(ext->ribText);
  ext->ribText = NULL;
}

void modMatFree(modMatDef *ext)
{
  if (!ext)
    return;
  modMatClearData(ext);
  memFree(ext);
}

modMatDef *modMatDup(const modMatDef *ext)
{
  if (!ext)
    return NULL;
  modMatDef *r = modMatNew();
  if (!r)
    return NULL;
  if (ext->generator && sceneHooks.textureGeneratorDup)
    r->generator = sceneHooks.textureGeneratorDup(ext->generator);
  r->density = ext->density;
  r->raster = rasterDup(ext->raster);
  r->povText = memStrdup(ext->povText);
  r->ribText = memStrdup(ext->ribText);
  r->linkedMaterial = ext->linkedMaterial;
  r->retexture = ext->retexture;
  r->modified = ext->modified;
  return r;
}

int modMatHasData(const modMatDef *ext)
{
  return ext && (ext->generator || ext->povText || ext->ribText || ext->linkedMaterial);
}

void sceneMaterialFree(rawMaterialDef *mat)
{
  if (!mat || mat == &defaultMat || mat == &defaultSmoothMat)
    return;
  modMatFree(mat->ext);
  mat->ext = NULL;
  rawMaterialFree(mat);
}

void sceneMaterialFreeItem(void *mat)
{
  sceneMaterialFree((rawMaterialDef *)mat);
}

rawMaterialDef *sceneMaterialDup(const rawMaterialDef *mat)
{
  if (!mat)
    return NULL;
  rawMaterialDef *r = rawMaterialCopy(mat);
  if (r && mat->ext)
    r->ext = modMatDup(mat->ext);
  return r;
}

void sceneMaterialAssign(rawMaterialDef *dst, const rawMaterialDef *src)
{
  if (!dst || !src || dst == src)
    return;
  memcpy(dst->ambient, src->ambient, 3);
  memcpy(dst->diffuse, src->diffuse, 3);
  memcpy(dst->specular, src->specular, 3);
  dst->shininess = src->shininess;
  dst->transparency = src->transparency;
  dst->reflexivity = src->reflexivity;
  dst->noShading = src->noShading;
  dst->doubleSided = src->doubleSided;
  dst->data1 = src->data1;
  dst->data2 = src->data2;
  if (src->ext) {
    modMatDef *copy = modMatDup(src->ext);
    if (copy) {
      modMatFree(dst->ext);
      dst->ext = copy;
      copy->linkedMaterial = (rawMaterialDef *)src;
    }
  } else if (dst->ext) {
    modMatClearData(dst->ext);
  }
}
