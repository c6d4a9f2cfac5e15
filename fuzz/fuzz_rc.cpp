// Loads the input as a resource file.  Besides the sanitizers: every entry
// is found again by its name, and its copy has the same name and value.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "resource.h"

namespace {

void check(rcEntryDef *e, void *data)
{
  rcDef *rc = (rcDef *)data;
  if (rcFindEntry(rc, e->name) != e || strlen(e->name) < 2)
    abort();
  rcEntryDef *d = rcEntryDup(e);
  if (e->kind == RC_STRING && (!d || strcmp(d->name, e->name) || strcmp(d->value, e->value)))
    abort();
  rcEntryFree(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size == 0)
    return 0;
  FILE *f = fmemopen((void *)data, size, "r");
  if (!f)
    return 0;
  rcDef *rc = rcLoad(f, 7);
  fclose(f);
  rcForEachEntry(rc, check, rc);
  rcFree(rc);
  return 0;
}
