// Texture baking (matbake.h).
#include "matbake.h"

#include <string>

#include "facedraw.h"
#include "facerepl.h"
#include "material.h"
#include "midmap.h"
#include "moddoc.h"
#include "modobj.h"
#include "modops.h"
#include "projrec.h"
#include "scenemat.h"
#include "texgen.h"
#include "texpack.h"
#include "texture.h"
#include "txtproj.h"
#include "zvmem.h"

namespace {

// The faces' scratch marks.  Putting a material on the selection: had it
// already, newly given it, other.  Baking: to bake, other.  Both: covered by
// a projector.
enum { MARK_OTHER, MARK_HAD, MARK_NEW, MARK_COVERED, MARK_BAKE };

modObjDef *objectOf(const listDef *n) { return (modObjDef *)n->item; }

// 1 when faces of m show mat's procedural texture: m is mat or a clone of it.
int bakesWith(const rawMaterialDef *m, const rawMaterialDef *mat)
{
  return m == mat || (m && m->ext && m->ext->linkedMaterial == mat);
}

// Marks the faces of obj that its projectors cover (a projector without face
// list covers them all); the count of faces marked new among them.
int markCovered(modObjDef *obj)
{
  obj3dDef *mesh = &obj->mesh;
  int wasNew = 0;
  for (int i = 0; obj->projectors && i < obj->projectorCount; i++) {
    const txtProjDef *p = obj->projectors[i];
    if (!p)
      continue;
    int n = p->faces ? p->faceCount : mesh->nbFaces;
    for (int j = 0; j < n; j++) {
      int f = p->faces ? p->faces[j] : j;
      if (f < 0 || f >= mesh->nbFaces)
        continue;
      wasNew += mesh->faces[f].mark == MARK_NEW;
      mesh->faces[f].mark = MARK_COVERED;
    }
  }
  return wasNew;
}

void faceDropTexture(face3dDef *face)
{
  face3dClearMaps(face);
  face->drawFunc = face3dPickDrawFunc(face, modDoc.renderer / 8);
}

// Faces naming the slot lose it (as colour texture: every map), and the
// pyramid, which no scene texture holds, is freed; the slot stays, empty,
// for the compaction to remove.
void slotDrop(obj3dDef *mesh, int slot)
{
  for (int f = 0; f < mesh->nbFaces; f++) {
    face3dDef *face = &mesh->faces[f];
    if (face3dTextureIndex(face) == slot)
      faceDropTexture(face);
    for (int k = FACE3D_GLOSS; k < FACE3D_MAPS; k++)
      if (face3dMap(face, k) == slot)
        face3dSetMap(face, k, -1);
  }
  midmapFree(mesh->textures[slot]);
  mesh->textures[slot] = NULL;
}

// Registers the atlas in the slot as a generated scene texture named name
// (sanitised; kind 0 colour, else grey) and puts the entry's pyramid in the
// slot.  0 when memory ran out: the slot's users then lost it.
int slotRegister(obj3dDef *mesh, int slot, const std::string &name, int grey)
{
  midmapDef *atlas = mesh->textures[slot];
  std::string clean = name;
  textureNameSanitize(&clean[0]);
  textureDef *t = NULL;
  if (grey) {
    morasterDef *r = midmapToGrey(atlas);
    t = r ? textureNewMono(clean.c_str(), r) : NULL;
  } else {
    rasterDef *r = midmapToRaster(atlas);
    t = r ? textureNew(clean.c_str(), r) : NULL;
  }
  if (!t || !t->mipmap || !listAdd(&modDoc.textures, t)) {
    textureFree(t);
    slotDrop(mesh, slot);
    return 0;
  }
  t->generated = 1;
  midmapFree(atlas);
  mesh->textures[slot] = t->mipmap;
  return 1;
}

// The faces of one object marked to bake, rendered, packed and registered.
void bakeObject(modObjDef *obj, rawMaterialDef *mat, int *done, int total, materialBakeProgressFn progress)
{
  obj3dDef *mesh = &obj->mesh;
  const textureGeneratorDef *g = mat->ext->generator;
  const int before = mesh->nbTextures;
  int first = -1;
  for (int f = 0; f < mesh->nbFaces; f++) {
    if (mesh->faces[f].mark != MARK_BAKE)
      continue;
    int had = mesh->nbTextures;
    faceTextureGenerate(mesh, f, mat->ext->density, g->generate, g->params);
    if (mesh->nbTextures > had) {
      if (first < 0)
        first = f;
    } else {
      // Nothing rendered: its old texture must not go into the atlas, whose
      // packing frees what it packs.
      faceDropTexture(&mesh->faces[f]);
    }
    ++*done;
    if (progress)
      progress(*done, total);
  }
  if (first < 0)
    return;
  if (!materialTexturesPack(obj, 1, mat)) {
    // No atlas: the per-face pyramids, which only this mesh holds, go.
    for (int slot = before; slot < mesh->nbTextures; slot++)
      slotDrop(mesh, slot);
    obj3dCompactTextures(mesh);
    return;
  }
  obj3dCompactTextures(mesh);

  const face3dDef *face = &mesh->faces[first];
  const int slots[4] = {face3dTextureIndex(face), face3dGlossIndex(face), face3dBumpIndex(face), face3dAlphaIndex(face)};
  static const char *const suffixes[4] = {"", "_gloss", "_bump", "_alpha"};
  std::string name = std::string(obj->def.name ? obj->def.name : "") + "_" + (mat->name ? mat->name : "");
  int dropped = 0;
  for (int k = 0; k < 4; k++)
    if (slots[k] >= 0 && slots[k] < mesh->nbTextures)
      dropped |= !slotRegister(mesh, slots[k], name + suffixes[k], k > 0);
  if (dropped)
    obj3dCompactTextures(mesh);
}

}  // namespace

void textureNameSanitize(char *name)
{
  for (char *c = name; c && *c; c++)
    if (*c == '.')
      *c = '_';
}

void materialGenerateTextures(rawMaterialDef *mat, materialBakeProgressFn progress)
{
  if (!mat || !mat->ext || !mat->ext->generator)
    return;
  textureGeneratorDef *g = mat->ext->generator;
  // Script generators read their values from the script's own parameters.
  texGenPrepare(g->params);

  int total = 0;
  for (listDef *n = modDoc.objects; n; n = n->next) {
    obj3dDef *mesh = &objectOf(n)->mesh;
    for (int f = 0; f < mesh->nbFaces; f++) {
      face3dDef *face = &mesh->faces[f];
      face->mark = bakesWith(face3dMaterial(face), mat) ? MARK_BAKE : MARK_OTHER;
      total += face->mark == MARK_BAKE;
    }
  }
  // The total keeps the covered faces: the bar ends short of full before
  // the final call fills it.
  for (listDef *n = modDoc.objects; n; n = n->next)
    markCovered(objectOf(n));
  int done = 0;
  for (listDef *n = modDoc.objects; n; n = n->next)
    bakeObject(objectOf(n), mat, &done, total, progress);
  // The faces now show what the material says.
  mat->ext->retexture = 0;
  if (progress)
    progress(-1, -1);
}

void materialApplyToSelection(rawMaterialDef *mat, materialBakeProgressFn progress)
{
  if (!mat)
    return;
  for (listDef *n = modDoc.objects; n; n = n->next) {
    obj3dDef *mesh = &objectOf(n)->mesh;
    for (int f = 0; f < mesh->nbFaces; f++)
      mesh->faces[f].mark = face3dMaterial(&mesh->faces[f]) == mat ? MARK_HAD : MARK_OTHER;
  }
  if (!modDoc.selection)
    return;

  int given = 0;
  auto give = [&](face3dDef *face) {
    if (face->mark == MARK_HAD || face->mark == MARK_NEW)
      return;
    face->mark = MARK_NEW;
    face3dSetMaterial(face, mat);
    given++;
  };
  const selectionDef *first = (const selectionDef *)modDoc.selection->item;
  if (modDoc.selKind == SEL_OBJECTS && first->object) {
    obj3dDef *mesh = &first->object->mesh;
    for (int f = 0; f < mesh->nbFaces; f++)
      give(&mesh->faces[f]);
  } else if (modDoc.selKind == SEL_FACES) {
    for (listDef *n = modDoc.selection; n; n = n->next)
      if (face3dDef *face = ((selectionDef *)n->item)->face)
        give(face);
  }
  for (listDef *n = modDoc.objects; n; n = n->next)
    given -= markCovered(objectOf(n));

  if (!mat->ext || !mat->ext->generator) {
    for (listDef *n = modDoc.objects; n; n = n->next) {
      obj3dDef *mesh = &objectOf(n)->mesh;
      for (int f = 0; f < mesh->nbFaces; f++) {
        face3dDef *face = &mesh->faces[f];
        if ((face->mark == MARK_HAD || face->mark == MARK_NEW) && face3dTextureIndex(face) >= 0)
          faceDropTexture(face);
      }
    }
  } else if (given > 0 || mat->ext->retexture) {
    materialGenerateTextures(mat, progress);
  }

  if (modDoc.selKind == SEL_OBJECTS) {
    for (listDef *n = modDoc.selection; n; n = n->next)
      if (modObjDef *obj = ((selectionDef *)n->item)->object)
        obj3dCleanUp(&obj->mesh);
  } else if (modDoc.selKind == SEL_FACES && first->object) {
    obj3dCleanUp(&first->object->mesh);
  }
  generatedTexturesPurge();
}

void generatedTexturesPurge()
{
  listDef *n = modDoc.textures;
  int freed = 0;
  while (n) {
    textureDef *t = (textureDef *)n->item;
    n = n->next;
    if (t && t->generated && !textureFindUser(t->mipmap)) {
      listRemove(&modDoc.textures, t);
      textureFree(t);
      freed = 1;
    }
  }
  if (freed)
    modDocForgetFreedInKept();
}
