// Loads the input as a scene file into a document that already holds a
// scene.  Besides the sanitizers: a refused file leaves the document's
// scene exactly as it was, an accepted one gives lights and cameras that
// point only at objects of the scene, and nothing leaks once the document
// is cleared.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "moddoc.h"
#include "modobj.h"
#include "scenefile.h"
#include "tables.h"
#include "fuzzkit.h"
#include "zvmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  trigInit();
  char path[64];
  if (!fuzzTempFile(data, size, "fuzz_scene", path))
    return 0;
  int64_t before = memLiveBlocks();
  modDocDef doc = {};
  sceneLightDef *l = lightNew();
  listAdd(&doc.lights, l);
  listDef *lightsBefore = doc.lights;
  int ok = sceneLoad(&doc, path);
  unlink(path);
  if (!ok && (doc.lights != lightsBefore || doc.lights->item != l || doc.objects))
    abort();  // a refused file touched the scene
  for (listDef *k = doc.lights; ok && k; k = k->next) {
    modObjDef *o = ((sceneLightDef *)k->item)->pointedObject;
    if (o && !listContains(&doc.objects, o))
      abort();
  }
  for (listDef *k = doc.cameras; ok && k; k = k->next) {
    modObjDef *o = ((cameraDef *)k->item)->pointedObject;
    if (o && !listContains(&doc.objects, o))
      abort();
  }
  sceneClear(&doc);
  if (memLiveBlocks() != before)
    abort();
  return 0;
}
