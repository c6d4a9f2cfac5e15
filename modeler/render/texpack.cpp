// Packing of generated face textures into atlases (texpack.h).
#include "texpack.h"

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "material.h"
#include "midmap.h"
#include "modobj.h"
#include "obj3d.h"
#include "projrec.h"
#include "raster.h"
#include "scenemat.h"
#include "zvmem.h"

// Map kinds; one atlas each.  ORDER: the atlases' order in the array.
enum { PACK_COLOUR, PACK_GLOSS, PACK_BUMP, PACK_ALPHA, PACK_KINDS };
static_assert((int)PACK_KINDS == (int)FACE3D_MAPS && (int)PACK_ALPHA == (int)FACE3D_ALPHA, "the kinds are the face's maps in order");

static int plainSearch;

void texturePackPlainSearch(int on) { plainSearch = on != 0; }

void texturePackReset() { plainSearch = 0; }

namespace {

int listIndex(const listDef *l) { return (int)(intptr_t)l->item; }

int slotField(const texturePackSlotDef &s, int kind)
{
  switch (kind) {
  case PACK_COLOUR: return s.colour;
  case PACK_GLOSS: return s.gloss;
  case PACK_BUMP: return s.bump;
  default: return s.alpha;
  }
}

// Which textures one packing names.  The tables are indexed by texture
// number; the plain search walks the slots instead.
struct packNamesDef {
  std::vector<texturePackSlotDef> slots;
  std::vector<uint8_t> kinds;    // per texture: bit k set when a slot names it as kind k
  std::vector<int> colourSlot;   // per texture: the slot it is the colour of, or -1
};

int packColourSlot(const packNamesDef &p, int index)
{
  if (!plainSearch)
    return p.colourSlot[index];
  for (size_t i = 0; i < p.slots.size(); i++)
    if (p.slots[i].colour == index)
      return (int)i;
  return -1;
}

int packNames(const packNamesDef &p, int kind, int index)
{
  if (!plainSearch)
    return p.kinds[index] >> kind & 1;
  for (const texturePackSlotDef &s : p.slots)
    if (slotField(s, kind) == index)
      return 1;
  return 0;
}

int packNamesAny(const packNamesDef &p, int index)
{
  for (int k = 0; k < PACK_KINDS; k++)
    if (packNames(p, k, index))
      return 1;
  return 0;
}

int validPyramid(const obj3dDef *mesh, int index)
{
  return index >= 0 && index < mesh->nbTextures && mesh->textures[index] && mesh->textures[index]->width > 0 &&
         mesh->textures[index]->height > 0;
}

// One slot per colour node that names a pyramid not listed before; the grey
// nodes in step with it.
void packFillSlots(const obj3dDef *mesh, listDef *const lists[PACK_KINDS], packNamesDef *p)
{
  const listDef *at[PACK_KINDS] = {lists[0], lists[1], lists[2], lists[3]};
  for (; at[PACK_COLOUR]; at[PACK_COLOUR] = at[PACK_COLOUR]->next) {
    int index[PACK_KINDS];
    index[PACK_COLOUR] = listIndex(at[PACK_COLOUR]);
    for (int k = PACK_GLOSS; k < PACK_KINDS; k++) {
      index[k] = at[k] ? listIndex(at[k]) : -1;
      if (at[k])
        at[k] = at[k]->next;
      if (!validPyramid(mesh, index[k]))
        index[k] = -1;
    }
    int c = index[PACK_COLOUR];
    if (!validPyramid(mesh, c) || p->colourSlot[c] >= 0)
      continue;
    texturePackSlotDef s = {c, index[PACK_GLOSS], index[PACK_BUMP], index[PACK_ALPHA],
                            mesh->textures[c]->width, mesh->textures[c]->height, 0, 0};
    p->colourSlot[c] = (int)p->slots.size();
    p->slots.push_back(s);
  }
}

void packIndexSlots(packNamesDef *p)
{
  std::fill(p->colourSlot.begin(), p->colourSlot.end(), -1);
  for (size_t i = 0; i < p->slots.size(); i++) {
    p->colourSlot[p->slots[i].colour] = (int)i;
    for (int k = 0; k < PACK_KINDS; k++)
      if (slotField(p->slots[i], k) >= 0)
        p->kinds[slotField(p->slots[i], k)] |= (uint8_t)(1 << k);
  }
}

// Shelves, tallest textures first, each row at most W wide (W from the
// total width and the square root of the count, so the atlas comes out
// roughly square).  Sets every slot's place and the atlas size.
void packPlace(std::vector<texturePackSlotDef> &slots, int64_t *width, int64_t *height)
{
  std::stable_sort(slots.begin(), slots.end(),
                   [](const texturePackSlotDef &a, const texturePackSlotDef &b) { return a.height > b.height; });
  int64_t n = (int64_t)slots.size(), sum = 0, widest = 0;
  for (const texturePackSlotDef &s : slots) {
    sum += s.width + 2;
    widest = std::max<int64_t>(widest, s.width);
  }
  int64_t rowLimit = std::max(sum * (int64_t)sqrt((double)n) / n, widest);
  int64_t x = 0, y = 0, h = 0, a = 0;
  for (texturePackSlotDef &s : slots) {
    if (x + s.width > rowLimit) {
      y += h + 2;
      a = std::max(a, x);
      x = 0;
      h = 0;
    }
    s.x = (int)x;
    s.y = (int)y;
    h = std::max<int64_t>(h, s.height);
    x += s.width + 2;
  }
  *width = std::max(a, x);
  *height = y + h;
}

// The atlases of one packing: the colour raster and a grey raster per kind
// present, then their pyramids.
struct packAtlasDef {
  rasterDef *colour;
  morasterDef *grey[PACK_KINDS];   // [PACK_GLOSS..PACK_ALPHA]
  midmapDef *maps[PACK_KINDS];
};

void packAtlasFree(packAtlasDef *a, int withMaps)
{
  rasterFree(a->colour);
  for (int k = 0; k < PACK_KINDS; k++) {
    morasterFree(a->grey[k]);
    if (withMaps)
      midmapFree(a->maps[k]);
  }
}

void packAddColour(rasterDef *atlas, const midmapDef *m, int x, int y)
{
  if (m->kind == MIDMAP_RASTER && m->rasters && m->rasters[0]) {
    rasterAdd(atlas, m->rasters[0], x, y);
    return;
  }
  rasterDef *r = midmapToRaster(m);
  if (r)
    rasterAdd(atlas, r, x, y);
  rasterFree(r);
}

void packAddGrey(morasterDef *atlas, const midmapDef *m, int x, int y)
{
  if (m->kind == MIDMAP_GREY && m->greys && m->greys[0]) {
    morasterAdd(atlas, m->greys[0], x, y);
    return;
  }
  morasterDef *g = midmapToGrey(m);
  if (g)
    morasterAdd(atlas, g, x, y);
  morasterFree(g);
}

// Draws every slot's maps into new atlases and makes their pyramids; 0 (all
// freed) when an atlas passes the raster limits or memory runs out.
int packAtlasMake(const obj3dDef *mesh, const std::vector<texturePackSlotDef> &slots, const int present[PACK_KINDS],
                  int64_t width, int64_t height, packAtlasDef *a)
{
  *a = packAtlasDef{};
  if (width > RASTER_MAX_SIDE || height > RASTER_MAX_SIDE)
    return 0;
  int ok = (a->colour = rasterNew((int)width, (int)height, 0)) != NULL;
  for (int k = PACK_GLOSS; ok && k < PACK_KINDS; k++)
    if (present[k])
      ok = (a->grey[k] = morasterNew((int)width, (int)height, 0)) != NULL;
  for (size_t i = 0; ok && i < slots.size(); i++) {
    const texturePackSlotDef &s = slots[i];
    packAddColour(a->colour, mesh->textures[s.colour], s.x, s.y);
    for (int k = PACK_GLOSS; k < PACK_KINDS; k++)
      if (a->grey[k] && slotField(s, k) >= 0)
        packAddGrey(a->grey[k], mesh->textures[slotField(s, k)], s.x, s.y);
  }
  if (ok)
    ok = (a->maps[PACK_COLOUR] = midmapNew(a->colour, MIDMAP_RASTER)) != NULL;
  for (int k = PACK_GLOSS; ok && k < PACK_KINDS; k++)
    if (a->grey[k])
      ok = (a->maps[k] = midmapNewGrey(a->grey[k])) != NULL;
  if (!ok)
    packAtlasFree(a, 1);
  return ok;
}

// The new number of one of a face's indices of the kind.
int packRenumber(const packNamesDef &p, const std::vector<int> &kept, const int atlasNumber[PACK_KINDS], int kind,
                 int index)
{
  if (index < 0 || index >= (int)kept.size())
    return -1;
  if (kept[index] >= 0)
    return kept[index];
  return packNames(p, kind, index) ? atlasNumber[kind] : 0;
}

void packMoveFaces(obj3dDef *mesh, const packNamesDef &p, const std::vector<int> &kept,
                   const int atlasNumber[PACK_KINDS])
{
  for (int f = 0; f < mesh->nbFaces; f++) {
    face3dDef *face = &mesh->faces[f];
    int t = face3dTextureIndex(face);
    int s = t >= 0 && t < mesh->nbTextures ? packColourSlot(p, t) : -1;
    if (s >= 0 && face3dTexturePos(face))
      for (int c = 0; c < face->nbPoints; c++) {
        face3dTexturePos(face)[c][0] += p.slots[s].x;
        face3dTexturePos(face)[c][1] += p.slots[s].y;
      }
    // The pack's kinds are the face's maps in order; the block is there
    // whenever a map is renumbered, so no call fails.
    for (int k = 0; k < PACK_KINDS; k++)
      face3dSetMap(face, k, packRenumber(p, kept, atlasNumber, k, face3dMap(face, k)));
  }
}

// Frees the packed pyramids, each once, and none a kept entry still holds.
void packFreePacked(obj3dDef *mesh, const std::vector<int> &kept)
{
  std::unordered_set<midmapDef *> keep, freed;
  for (int i = 0; i < mesh->nbTextures; i++)
    if (kept[i] >= 0)
      keep.insert(mesh->textures[i]);
  for (int i = 0; i < mesh->nbTextures; i++) {
    midmapDef *m = mesh->textures[i];
    if (kept[i] < 0 && m && !keep.count(m) && freed.insert(m).second)
      midmapFree(m);
  }
}

}  // namespace

int texturesPack(obj3dDef *mesh, int freePacked, listDef *colourList, listDef *glossList, listDef *bumpList,
                 listDef *alphaList)
{
  if (!mesh || mesh->nbTextures <= 0 || !mesh->textures || !colourList)
    return 0;
  listDef *const lists[PACK_KINDS] = {colourList, glossList, bumpList, alphaList};
  int present[PACK_KINDS], atlasNumber[PACK_KINDS], atlasCount = 0;
  for (int k = 0; k < PACK_KINDS; k++) {
    present[k] = k == PACK_COLOUR || lists[k];
    atlasNumber[k] = present[k] ? atlasCount++ : -1;
  }

  packNamesDef p;
  p.kinds.assign(mesh->nbTextures, 0);
  p.colourSlot.assign(mesh->nbTextures, -1);
  packFillSlots(mesh, lists, &p);
  if (p.slots.empty())
    return 0;
  int64_t width, height;
  packPlace(p.slots, &width, &height);
  // Back in colour order: the plain search walks them so.
  std::sort(p.slots.begin(), p.slots.end(),
            [](const texturePackSlotDef &a, const texturePackSlotDef &b) { return a.colour < b.colour; });
  packIndexSlots(&p);

  // Every texture no slot names keeps its place after the atlases.
  std::vector<int> kept(mesh->nbTextures, -1);
  int newCount = atlasCount;
  for (int i = 0; i < mesh->nbTextures; i++)
    if (!packNamesAny(p, i))
      kept[i] = newCount++;

  // Everything that may fail comes first, so a failure leaves the mesh as it was.
  packAtlasDef atlas;
  if (!packAtlasMake(mesh, p.slots, present, width, height, &atlas))
    return 0;
  midmapDef **array = mesh->textures;
  if (newCount > mesh->nbTextures &&
      !(array = (midmapDef **)memCalloc(newCount, sizeof(midmapDef *)))) {
    packAtlasFree(&atlas, 1);
    return 0;
  }

  packMoveFaces(mesh, p, kept, atlasNumber);
  if (freePacked)
    packFreePacked(mesh, kept);
  std::vector<midmapDef *> old(mesh->textures, mesh->textures + mesh->nbTextures);
  for (int i = 0; i < (int)old.size(); i++)
    if (kept[i] >= 0)
      array[kept[i]] = old[i];
  for (int k = 0; k < PACK_KINDS; k++)
    if (present[k])
      array[atlasNumber[k]] = atlas.maps[k];
  for (int i = newCount; i < mesh->nbTextures; i++)
    array[i] = NULL;
  if (array != mesh->textures)
    memFree(mesh->textures);
  mesh->textures = array;
  mesh->nbTextures = newCount;
  packAtlasFree(&atlas, 0);
  return 1;
}

int materialTexturesPack(modObjDef *object, int freePacked, rawMaterialDef *material)
{
  if (!object || !material || object->mesh.nbTextures <= 0)
    return 0;
  obj3dDef *mesh = &object->mesh;
  for (int f = 0; f < mesh->nbFaces; f++) {
    const rawMaterialDef *m = face3dMaterial(&mesh->faces[f]);
    mesh->faces[f].mark = m == material || (m && m->ext && m->ext->linkedMaterial == material);
  }
  for (int i = 0; i < object->projectorCount; i++) {
    const txtProjDef *proj = object->projectors ? object->projectors[i] : NULL;
    if (!proj)
      continue;
    if (!proj->faces) {
      for (int f = 0; f < mesh->nbFaces; f++)
        mesh->faces[f].mark = 0;
      break;
    }
    for (int j = 0; j < proj->faceCount; j++)
      if (proj->faces[j] >= 0 && proj->faces[j] < mesh->nbFaces)
        mesh->faces[proj->faces[j]].mark = 0;
  }

  // Lists run from the last face found to the first, in step: a face
  // without one of the maps holds -1 there once another face has it.
  listDef *lists[PACK_KINDS] = {NULL, NULL, NULL, NULL};
  int has[PACK_KINDS] = {0, 0, 0, 0};
  std::vector<uint8_t> listed(mesh->nbTextures, 0);
  int ok = 1, found = 0;
  for (int f = 0; ok && f < mesh->nbFaces; f++) {
    const face3dDef *face = &mesh->faces[f];
    int t = face3dTextureIndex(face);
    if (!face->mark || t < 0 || t >= mesh->nbTextures)
      continue;
    if (plainSearch ? listContains(&lists[PACK_COLOUR], (void *)(intptr_t)t) : listed[t])
      continue;
    listed[t] = 1;
    int index[PACK_KINDS] = {t, face3dGlossIndex(face), face3dBumpIndex(face), face3dAlphaIndex(face)};
    for (int k = 0; ok && k < PACK_KINDS; k++) {
      if (index[k] >= 0 && !has[k]) {
        // The first map of the kind: the faces found before it had none.
        for (int i = 0; ok && i < found; i++)
          ok = listAdd(&lists[k], (void *)(intptr_t)-1);
        has[k] = 1;
      }
      if (has[k])
        ok = ok && listAdd(&lists[k], (void *)(intptr_t)index[k]);
    }
    found++;
  }
  int packed = ok && lists[PACK_COLOUR] &&
               texturesPack(mesh, freePacked, lists[PACK_COLOUR], lists[PACK_GLOSS], lists[PACK_BUMP],
                            lists[PACK_ALPHA]);
  for (int k = 0; k < PACK_KINDS; k++)
    listFree(&lists[k]);
  return packed;
}
