// Materials.
#include "material.h"

#include <string.h>

#include <deque>
#include <unordered_map>

#include "coreint.h"

static char defaultFlatName[] = "default.flat";
static char defaultSmoothName[] = "default.smooth";

static rawMaterialDef builtinMaterial(int id, char *name, int group)
{
  rawMaterialDef m;
  memset(&m, 0, sizeof m);
  m.id = id;
  m.name = name;
  memset(m.ambient, 15, 3);
  memset(m.diffuse, 204, 3);
  memset(m.specular, 255, 3);
  m.shininess = 100;
  m.smoothGroup = (int8_t)group;
  return m;
}

rawMaterialDef defaultMat = builtinMaterial(0, defaultFlatName, 0);
rawMaterialDef defaultSmoothMat = builtinMaterial(1, defaultSmoothName, 1);

void rawMaterialResetDefaults()
{
  strcpy(defaultFlatName, "default.flat");
  strcpy(defaultSmoothName, "default.smooth");
  defaultMat = builtinMaterial(0, defaultFlatName, 0);
  defaultSmoothMat = builtinMaterial(1, defaultSmoothName, 1);
}

rawMaterialDef *rawMaterialCopy(const rawMaterialDef *mat)
{
  if (!mat)
    return NULL;
  rawMaterialDef *r = (rawMaterialDef *)memAlloc(sizeof(rawMaterialDef));
  if (!r)
    return NULL;
  *r = *mat;
  r->ext = NULL;
  r->name = NULL;
  if (mat->name && !(r->name = memStrdup(mat->name))) {
    memFree(r);
    return NULL;
  }
  return r;
}

// ---- Slots -----------------------------------------------------------------------

uintptr_t rawMaterialSlotTable[RAW_MATERIAL_SLOTS];

namespace {

// An address rotated by 32 bits (its own inverse): never a pointer into the
// heap, so neither the table nor the map keeps a leaked material reachable.
uintptr_t rotated(const void *p)
{
  uintptr_t v = (uintptr_t)p;
  return v << 32 | v >> 32;
}

struct slotRegistryDef {
  std::unordered_map<uintptr_t, uint16_t> slots;  // rotated live address -> slot
  std::deque<uint16_t> given;                    // slots given up, oldest first
  int fresh = RAW_MATERIAL_SLOT_SMOOTH + 1;      // the next slot never handed out
  int limit = RAW_MATERIAL_SLOTS;                // tests: slots from here on are taken
  uintptr_t last = 0;                            // the last address looked up, rotated,
  int lastSlot = 0;                              // and its slot
};

// Process-wide and never freed, not even at exit (a scene freed by an exit
// handler still gives its slots up): faces of every mesh name these slots.
slotRegistryDef &slotRegistry()
{
  static slotRegistryDef &r = *new slotRegistryDef;
  if (!rawMaterialSlotTable[RAW_MATERIAL_SLOT_FLAT]) {
    rawMaterialSlotTable[RAW_MATERIAL_SLOT_FLAT] = rotated(&defaultMat);
    rawMaterialSlotTable[RAW_MATERIAL_SLOT_SMOOTH] = rotated(&defaultSmoothMat);
  }
  return r;
}

// The fixed slots are set before any face can name them.
const int slotsReady = (slotRegistry(), 1);

// A slot for a new address: one never handed out, else the one given up
// longest ago; -1 when none is left.
int slotTake(slotRegistryDef &r)
{
  if (r.fresh < r.limit)
    return r.fresh++;
  for (auto it = r.given.begin(); it != r.given.end(); ++it)
    if (*it < r.limit) {
      int slot = *it;
      r.given.erase(it);
      return slot;
    }
  return -1;
}

}  // namespace

int rawMaterialSlot(const rawMaterialDef *mat)
{
  if (!mat)
    return 0;
  slotRegistryDef &r = slotRegistry();
  uintptr_t key = rotated(mat);
  if (key == r.last)
    return r.lastSlot;
  int slot;
  if (mat == &defaultMat) {
    slot = RAW_MATERIAL_SLOT_FLAT;
  } else if (mat == &defaultSmoothMat) {
    slot = RAW_MATERIAL_SLOT_SMOOTH;
  } else {
    auto found = r.slots.find(key);
    if (found != r.slots.end()) {
      slot = found->second;
    } else {
      if ((slot = slotTake(r)) < 0) {
        memLogf("material slots: all %d taken by live materials; the face keeps its material",
                RAW_MATERIAL_SLOTS - 1);
        return -1;
      }
      r.slots[key] = (uint16_t)slot;
      rawMaterialSlotTable[slot] = key;
    }
  }
  r.last = key;
  r.lastSlot = slot;
  return slot;
}

// The address no longer names a material: its slot goes back to the free
// ones.  The table keeps the old address until the slot is handed out again.
static void rawMaterialSlotGiveUp(const rawMaterialDef *mat)
{
  slotRegistryDef &r = slotRegistry();
  uintptr_t key = rotated(mat);
  auto found = r.slots.find(key);
  if (found == r.slots.end())
    return;
  r.given.push_back(found->second);
  r.slots.erase(found);
  if (r.last == key)
    r.last = 0;
}

int rawMaterialSlotsTaken()
{
  return (int)slotRegistry().slots.size() + RAW_MATERIAL_SLOT_SMOOTH + 1;
}

void rawMaterialSlotLimitForTests(int limit)
{
  slotRegistry().limit = limit > 0 && limit < RAW_MATERIAL_SLOTS ? limit : RAW_MATERIAL_SLOTS;
}

void rawMaterialFree(rawMaterialDef *mat)
{
  if (!mat || mat == &defaultMat || mat == &defaultSmoothMat)
    return;
  rawMaterialSlotGiveUp(mat);
  coreFree(mat->name);
  memFree(mat);
}

int rawMaterialExChunkSize(const rawMaterialDef *)
{
  return 2;
}

int rawMaterialExChunkWrite(FILE *f, const rawMaterialDef *mat)
{
  uint8_t b[2] = {mat->noShading, mat->doubleSided};
  return chunkWriteHeader(f, "mat3dex ", 2) && chunkWriteBytes(f, b, 2);
}

int rawMaterialExChunkRead(FILE *f, const chunkHeaderDef *h, rawMaterialDef *mat)
{
  uint8_t b[2];
  if (h->length != 2 || !chunkReadBytes(f, b, 2))
    return 0;
  mat->noShading = b[0];
  mat->doubleSided = b[1];
  return 1;
}

int rawMaterialChunkSize(const rawMaterialDef *mat)
{
  return 16 + 12 + stringChunkSize(mat->name) + (mat->reflexivity ? 12 + byteChunkSize() : 0) + 12 +
         rawMaterialExChunkSize(mat);
}

int rawMaterialChunkWrite(FILE *f, const rawMaterialDef *mat)
{
  uint8_t fixed[12];
  memcpy(fixed, mat->ambient, 3);
  memcpy(fixed + 3, mat->diffuse, 3);
  memcpy(fixed + 6, mat->specular, 3);
  fixed[9] = mat->shininess;
  fixed[10] = mat->transparency;
  fixed[11] = (uint8_t)mat->smoothGroup;
  if (!chunkWriteHeader(f, "rawmat3d", rawMaterialChunkSize(mat)) || !chunkWriteInt(f, mat->id) ||
      !chunkWriteBytes(f, fixed, 12) || !stringChunkWrite(f, mat->name))
    return 0;
  if (mat->reflexivity && !byteChunkWrite(f, (const char *)&mat->reflexivity))
    return 0;
  return rawMaterialExChunkWrite(f, mat);
}

int rawMaterialChunkRead(FILE *f, const chunkHeaderDef *h, rawMaterialDef *mat)
{
  memset(mat, 0, sizeof *mat);
  int32_t id;
  uint8_t fixed[12];
  if (h->length < 16 || !chunkReadInt(f, &id) || !chunkReadBytes(f, fixed, 12))
    return 0;
  mat->id = id;
  memcpy(mat->ambient, fixed, 3);
  memcpy(mat->diffuse, fixed + 3, 3);
  memcpy(mat->specular, fixed + 6, 3);
  mat->shininess = fixed[9];
  mat->transparency = fixed[10];
  mat->smoothGroup = (int8_t)fixed[11];

  chunkReaderDef kids = chunkReaderOf(f, h->length - 16);
  chunkHeaderDef sub;
  int ok = 1;
  while (ok && chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "string  ")) {
      char *name = NULL;
      ok = stringChunkRead(f, &sub, &name);
      if (ok) {
        coreFree(mat->name);  // a repeated name replaces the first
        mat->name = name;
      }
    } else if (chunkIs(&sub, "byte    ")) {
      char b = 0;
      ok = byteChunkRead(f, &sub, &b);
      mat->reflexivity = (uint8_t)b;
    } else if (chunkIs(&sub, "mat3dex ")) {
      ok = rawMaterialExChunkRead(f, &sub, mat);
    } else {
      ok = chunkSkip(f, &sub);
    }
  }
  if (!ok || kids.failed) {
    coreFree(mat->name);
    memset(mat, 0, sizeof *mat);
    return 0;
  }
  return 1;
}
