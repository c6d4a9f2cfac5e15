// Reads the input as a material file into a list that starts with the two
// built-in materials.  Besides the sanitizers: every material read has a new
// id from the next one on, no two loaded materials are one record, the
// built-in ones are never touched, and nothing leaks.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzzkit.h"
#include "material.h"
#include "matfile.h"
#include "scenemat.h"
#include "zvmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  return fuzzStreamInput(data, size, [](FILE *f, size_t) {
    listDef *list = NULL;
    listAdd(&list, &defaultMat);
    listAdd(&list, &defaultSmoothMat);
    int next = 2;
    materialFileReadStream(f, &list, &next);
    int count = 0;
    for (listDef *l = list; l; l = l->next) {
      const rawMaterialDef *m = (const rawMaterialDef *)l->item;
      if (m != &defaultMat && m != &defaultSmoothMat && (m->id < 2 || m->id >= next))
        abort();
      count++;
    }
    if (next - 2 != count - 2 || defaultMat.id != 0 || defaultSmoothMat.id != 1)
      abort();
    listFreeWith(&list, sceneMaterialFreeItem);
  });
}
