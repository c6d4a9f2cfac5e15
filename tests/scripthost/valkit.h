// Building value structures item by item in tests.
#pragma once

#include <string.h>

#include <vector>

#include "valstruct.h"
#include "zvmem.h"

// Appends an item of that type and name; the structure owns it.
inline valueItemDef *valkitAddItem(valueStructDef *vs, int type, const char *name)
{
  valueItemDef *items = (valueItemDef *)memCalloc(vs->count + 1, sizeof(valueItemDef));
  if (vs->items) {
    memcpy(items, vs->items, vs->count * sizeof(valueItemDef));
    memFree(vs->items);
  }
  vs->items = items;
  valueItemDef *it = &items[vs->count++];
  it->type = type;
  it->name = memStrdup(name);
  return it;
}

// An owned NULL-terminated choice array.
inline char **valkitChoices(std::vector<const char *> texts)
{
  char **c = (char **)memCalloc(texts.size() + 1, sizeof(char *));
  for (size_t i = 0; i < texts.size(); i++)
    c[i] = memStrdup(texts[i]);
  return c;
}
