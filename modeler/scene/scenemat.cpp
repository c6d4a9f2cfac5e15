// Scene materials with their model extension, and their chunks.
#include "scenemat.h"

#include <string.h>

#include "sceneint.h"
#include "scenehooks.h"
#include "scenelight.h"

// Looks after materials and their optional extension record, which owns a texture generator, a
// raster and two texts and refers to a linked material it does not own. A plain material is stored
// as "rawmat3d"; one with an extension becomes an "extmat  " chunk holding "rawmat3d" and "modmat
// ". A link is saved as the material's id and comes back in linkedId, while linkedMaterial stays
// NULL after reading. The size functions must count exactly what the writers put out.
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
  sceneTextureGeneratorFree(ext->generator);
  // The record can live on after this, as in sceneMaterialAssign, so no freed pointer may stay in
  // it.
  ext->generator = NULL;
  rasterFree(ext->raster);
  ext->raster = NULL;
  sceneFree(ext->povText);
  ext->povText = NULL;
  sceneFree(ext->ribText);
  ext->ribText = NULL;
}

// linkedMaterial is not freed, since the extension only refers to it.
void modMatFree(modMatDef *ext)
{
  if (!ext)
    return;
  modMatClearData(ext);
  memFree(ext);
}

// The generator, raster and texts are duplicated, so both records can be freed independently. The
// linked material is shared: only the pointer is copied.
modMatDef *modMatDup(const modMatDef *ext)
{
  if (!ext)
    return NULL;
  modMatDef *r = modMatNew();
  if (!r)
    return NULL;
  r->generator = sceneTextureGeneratorDup(ext->generator);
  r->density = ext->density;
  r->raster = rasterDup(ext->raster);
  r->povText = memStrdup(ext->povText);
  r->ribText = memStrdup(ext->ribText);
  r->linkedMaterial = ext->linkedMaterial;
  r->retexture = ext->retexture;
  r->modified = ext->modified;
  return r;
}

// Density and raster do not count on their own, because modMatWrite stores them only together with
// a generator.
int modMatHasData(const modMatDef *ext)
{
  return ext && (ext->generator || ext->povText || ext->ribText || ext->linkedMaterial);
}

// The two default materials are shared objects that materials lists may refer to, so they are
// passed over.
void sceneMaterialFree(rawMaterialDef *mat)
{
  if (!mat || mat == &defaultMat || mat == &defaultSmoothMat)
    return;
  sceneForget(mat, sizeof *mat);
  modMatFree(mat->ext);
  // Cleared so that rawMaterialFree does not meet a pointer to the extension just freed.
  mat->ext = NULL;
  rawMaterialFree(mat);
}

void sceneMaterialFreeItem(void *mat)
{
  sceneMaterialFree((rawMaterialDef *)mat);
}

// When memory runs out for the extension, the result is still a material, but without one.
rawMaterialDef *sceneMaterialDup(const rawMaterialDef *mat)
{
  if (!mat)
    return NULL;
  rawMaterialDef *r = rawMaterialCopy(mat);
  if (r && mat->ext)
    r->ext = modMatDup(mat->ext);
  return r;
}

// Copies the look of src into dst in place, so pointers to dst stay valid. The name and id are not
// touched.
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
    // The copy is made before the old extension is freed: if memory runs out, dst keeps the one it
    // has.
    modMatDef *copy = modMatDup(src->ext);
    if (copy) {
      modMatFree(dst->ext);
      dst->ext = copy;
      // Replaces the link that modMatDup took over, so dst now refers to src itself rather than to
      // the material src was linked to.
      copy->linkedMaterial = (rawMaterialDef *)src;
    }
  } else if (dst->ext) {
    // Only the owned data goes; the extension record stays attached to dst.
    modMatClearData(dst->ext);
  }
}

// ---- Chunks ------------------------------------------------------------------

static int generatorSaved(const modMatDef *ext)
{
  // Both conditions must hold. If either fails, the density and raster are left out along with the
  // generator.
  return sceneTextureGeneratorIsSaved(ext->generator) && sceneTextureGeneratorChunkBytes(ext->generator) > 0;
}

int modMatChunkSize(const modMatDef *ext)
{
  int size = 0;
  if (generatorSaved(ext)) {
    // The 12 is the header of the density's float chunk; sceneTextureGeneratorChunkBytes is taken
    // as the generator's whole chunk.
    size += sceneTextureGeneratorChunkBytes(ext->generator) + floatChunkSize() + 12;
    if (ext->raster)
      size += rasterChunkSize(ext->raster) + 12;
  }
  if (ext->povText)
    size += stringChunkSize(ext->povText) + 12;
  if (ext->ribText)
    size += stringChunkSize(ext->ribText) + 12;
  if (ext->linkedMaterial)
    size += dwordChunkSize() + 12;
  return size;
}

int modMatWrite(FILE *f, const modMatDef *ext)
{
  int ok = chunkWriteHeader(f, "modmat  ", modMatChunkSize(ext));
  if (ok && generatorSaved(ext)) {
    ok = sceneTextureGeneratorChunkWrite(f, ext->generator) && floatChunkWrite(f, &ext->density);
    if (ok && ext->raster)
      ok = rasterChunkWrite(f, ext->raster) > 0;
  }
  if (ok && ext->povText)
    ok = povTextChunkWrite(f, ext->povText);
  if (ok && ext->ribText)
    ok = ribTextChunkWrite(f, ext->ribText);
  if (ok && ext->linkedMaterial) {
    // A pointer means nothing in a file, so the id stands for it.
    int id = ext->linkedMaterial->id;
    ok = dwordChunkWrite(f, &id);
  }
  return ok;
}

int modMatRead(FILE *f, chunkHeaderDef *h, modMatDef *ext)
{
  memset(ext, 0, sizeof *ext);
  // Id 0 could be a real material, so -1 marks "no link". The density starts at 0 here, not at the
  // 10 that modMatNew gives.
  ext->linkedId = -1;
  chunkReaderDef kids = chunkReaderOf(f, h->length);
  chunkHeaderDef sub;
  int ok = 1;
  while (ok && chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "txtgendp")) {
      textureGeneratorDef *g = NULL;
      ok = sceneTextureGeneratorChunkRead(f, &sub, &g);
      // Frees the generator of an earlier "txtgendp" chunk, so a repeated one does not leak it.
      sceneTextureGeneratorFree(ext->generator);
      ext->generator = ok ? g : NULL;
    } else if (chunkIs(&sub, "raster  ")) {
      rasterDef *r = (rasterDef *)memCalloc(1, sizeof(rasterDef));
      // Read into a separate record, so the raster already held is replaced only after a complete
      // read.
      ok = r && rasterChunkRead(f, &sub, r);
      if (ok) {
        rasterFree(ext->raster);
        ext->raster = r;
      } else {
        sceneFree(r);
      }
    } else if (chunkIs(&sub, "float   ")) {
      ok = floatChunkRead(f, &sub, &ext->density);
    } else if (chunkIs(&sub, "povtxt  ")) {
      ok = sceneReadString(f, &sub, &ext->povText);
    } else if (chunkIs(&sub, "ribtxt  ")) {
      ok = sceneReadString(f, &sub, &ext->ribText);
    } else if (chunkIs(&sub, "dword   ")) {
      ok = dwordChunkRead(f, &sub, &ext->linkedId);
    } else {
      ok = chunkSkip(f, &sub);
    }
  }
  if (!ok || kids.failed) {
    // Must come before the memset, which would lose the pointers to the owned data.
    modMatClearData(ext);
    memset(ext, 0, sizeof *ext);
    ext->linkedId = -1;
    return 0;
  }
  // A raster is kept only beside a generator, as in modMatWrite. This waits until after the loop
  // because the two chunks may come in either order.
  if (!ext->generator && ext->raster) {
    rasterFree(ext->raster);
    ext->raster = NULL;
  }
  return 1;
}

int sceneMaterialChunkSize(const rawMaterialDef *mat)
{
  if (!mat->ext)
    return rawMaterialChunkSize(mat);
  // The 24 is two 12-byte headers, for "rawmat3d" and "modmat  ". Payloads of 100 and 50 bytes
  // give 174; the header of "extmat  " itself is not included.
  return rawMaterialChunkSize(mat) + modMatChunkSize(mat->ext) + 24;
}

int sceneMaterialWrite(FILE *f, const rawMaterialDef *mat)
{
  if (!mat->ext)
    return rawMaterialChunkWrite(f, mat);
  return chunkWriteHeader(f, "extmat  ", sceneMaterialChunkSize(mat)) && rawMaterialChunkWrite(f, mat) &&
         modMatWrite(f, mat->ext);
}

// Takes either form: a bare "rawmat3d" is read directly and leaves ext NULL, and any other tag is
// treated as a container.
int sceneMaterialRead(FILE *f, chunkHeaderDef *h, rawMaterialDef *mat)
{
  memset(mat, 0, sizeof *mat);
  if (chunkIs(h, "rawmat3d"))
    return rawMaterialChunkRead(f, h, mat);
  modMatDef *ext = NULL;
  chunkReaderDef kids = chunkReaderOf(f, h->length);
  chunkHeaderDef sub;
  int ok = 1;
  while (ok && chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "rawmat3d")) {
      sceneFree(mat->name);
      ok = rawMaterialChunkRead(f, &sub, mat);
    } else if (chunkIs(&sub, "modmat  ")) {
      modMatFree(ext);
      // Needs no clearing, since modMatRead zeroes the record before using it.
      ext = (modMatDef *)memAlloc(sizeof(modMatDef));
      ok = ext && modMatRead(f, &sub, ext);
    } else {
      ok = chunkSkip(f, &sub);
    }
  }
  if (!ok || kids.failed) {
    modMatFree(ext);
    sceneFree(mat->name);
    memset(mat, 0, sizeof *mat);
    return 0;
  }
  // linkedId is tested separately because modMatHasData looks at linkedMaterial, which is still
  // NULL after a read. An extension holding nothing but a density is dropped, while one with
  // linkedId 0 is kept.
  if (ext && !modMatHasData(ext) && ext->linkedId < 0) {
    modMatFree(ext);
    ext = NULL;
  }
  mat->ext = ext;
  return 1;
}
