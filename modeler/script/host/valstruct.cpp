// Typed value structures: life cycle and comparison.
#include "valstruct.h"

#include <string.h>

#include <unordered_set>
#include <vector>

#include "monopalette.h"
#include "palette.h"
#include "zvmem.h"

// Structures that name an owning script (see valueStructsReplaceOwner).
static std::unordered_set<valueStructDef *> &ownedStructs()
{
  // Being local, the set is built on first use, so it also works when called during the start-up
  // of other files. It holds plain pointers and owns no structure.
  static std::unordered_set<valueStructDef *> set;
  return set;
}

static void freeText(char **text)
{
  if (*text)
    memFree(*text);
  *text = NULL;
}

valueStructDef *valueStructNew(const char *name)
{
  // Zeroed memory means no items, count 0 and no owner, so the result can go to valueStructFree at
  // any point while it is being filled.
  valueStructDef *vs = (valueStructDef *)memCalloc(1, sizeof(valueStructDef));
  if (vs)
    vs->name = memStrdup(name);
  return vs;
}

int valueChoiceCount(char *const *choices)
{
  int n = 0;
  while (choices && choices[n])
    n++;
  return n;
}

char **valueChoicesDup(char *const *choices)
{
  if (!choices)
    return NULL;
  int n = valueChoiceCount(choices);
  // The extra entry stays zero and ends the list: two texts need three pointers.
  char **copy = (char **)memCalloc(n + 1, sizeof(char *));
  for (int i = 0; copy && i < n; i++)
    copy[i] = memStrdup(choices[i]);
  return copy;
}

void valueChoicesFree(char **choices)
{
  if (!choices)
    return;
  for (int i = 0; choices[i]; i++)
    memFree(choices[i]);
  memFree(choices);
}

void valueItemCopy(const valueItemDef *src, valueItemDef *dst)
{
  if (!src || !dst)
    return;
  // The option list is held over the memset and put back, since it belongs to the structure. Other
  // pointers in dst are overwritten without being freed, so dst should be empty or already passed
  // through valueItemFree.
  char **choices = dst->choices;
  memset(dst, 0, sizeof *dst);
  dst->choices = choices;
  dst->type = src->type;
  dst->name = memStrdup(src->name);
  switch (src->type) {
  case VALUE_BOOL:
  case VALUE_INT:
  case VALUE_CHOICE:
  case VALUE_COMBO:
    dst->intValue = src->intValue;
    dst->limitFlags = src->limitFlags;
    dst->minimum = src->minimum;
    dst->maximum = src->maximum;
    break;
  case VALUE_FLOAT:
    dst->floatValue = src->floatValue;
    dst->limitFlags = src->limitFlags;
    dst->minimum = src->minimum;
    dst->maximum = src->maximum;
    break;
  case VALUE_STRING: dst->stringValue = memStrdup(src->stringValue); break;
  case VALUE_COLOR: dst->color = src->color; break;
  case VALUE_PALETTE:
    dst->palette = paletteDup(src->palette);
    // The table is expanded from the copy's palette, so the two items share no memory.
    dst->paletteTable = paletteToTable(dst->palette);
    break;
  case VALUE_MONO_PALETTE: dst->monoPalette = monoPaletteDup(src->monoPalette); break;
  case VALUE_VECTOR: dst->vector = src->vector; break;
  default: break;
  }
}

void valueItemFree(valueItemDef *item)
{
  if (!item)
    return;
  freeText(&item->name);
  // The type decides what is freed, so it must still be the one the values were stored under.
  switch (item->type) {
  case VALUE_STRING: freeText(&item->stringValue); break;
  case VALUE_PALETTE:
  case VALUE_MONO_PALETTE:
    paletteFree(item->palette);
    monoPaletteFree(item->monoPalette);
    item->palette = NULL;
    item->monoPalette = NULL;
    if (item->paletteTable)
      memFree(item->paletteTable);
    item->paletteTable = NULL;
    break;
  default: break;
  }
}

valueStructDef *valueStructDup(const valueStructDef *vs)
{
  if (!vs)
    return NULL;
  valueStructDef *copy = valueStructNew(vs->name);
  if (!copy)
    return NULL;
  if (vs->count > 0 && vs->items) {
    copy->items = (valueItemDef *)memCalloc(vs->count, sizeof(valueItemDef));
    if (!copy->items) {
      valueStructFree(copy);
      return NULL;
    }
    // The count is set only once the array exists, so the failure path above frees a structure
    // with no items.
    copy->count = vs->count;
    for (int i = 0; i < vs->count; i++) {
      valueItemCopy(&vs->items[i], &copy->items[i]);
      // valueItemCopy leaves dst's choices alone, here NULL from memCalloc, so they are duplicated
      // separately.
      copy->items[i].choices = valueChoicesDup(vs->items[i].choices);
    }
  }
  // Going through the setter also registers the copy, so a later valueStructsReplaceOwner reaches
  // it.
  valueStructSetOwner(copy, vs->owner);
  return copy;
}

int valueStructFree(valueStructDef *vs)
{
  if (!vs)
    return 0;
  // This must come before the memory is freed, or valueStructsReplaceOwner would read a dead
  // structure through the set.
  ownedStructs().erase(vs);
  freeText(&vs->name);
  for (int i = 0; vs->items && i < vs->count; i++) {
    valueItemFree(&vs->items[i]);
    valueChoicesFree(vs->items[i].choices);
  }
  if (vs->items)
    memFree(vs->items);
  memFree(vs);
  return 1;
}

// NULL and "" count as the same text.
static int textsEqual(const char *a, const char *b) { return strcmp(a ? a : "", b ? b : "") == 0; }

template <typename Palette, typename Same>
static int keysEqual(const Palette *a, const Palette *b, Same same)
{
  // Two missing palettes are equal, a missing and a present one are not. Past this point both can
  // be read.
  if (!a || !b)
    return a == b;
  // Equal counts are needed before the loop, which indexes both key arrays by a's count.
  if (a->count != b->count)
    return 0;
  for (int k = 0; k < a->count; k++)
    if (!same(a->keys[k], b->keys[k]))
      return 0;
  return 1;
}

static int itemsEqual(const valueItemDef &a, const valueItemDef &b)
{
  if (a.type != b.type)
    return 0;
  switch (a.type) {
  case VALUE_BOOL:
  case VALUE_INT:
  case VALUE_CHOICE:
  case VALUE_COMBO: return a.intValue == b.intValue;
  // The comparison is exact, with no tolerance, so values that differ only by rounding count as
  // different.
  case VALUE_FLOAT: return a.floatValue == b.floatValue;
  case VALUE_STRING: return textsEqual(a.stringValue, b.stringValue);
  case VALUE_COLOR: return a.color == b.color;
  case VALUE_PALETTE:
    return keysEqual(a.palette, b.palette, [](const paletteColorDef &x, const paletteColorDef &y) {
      return (int)(x.colour == y.colour && x.position == y.position);
    });
  case VALUE_MONO_PALETTE:
    return keysEqual(a.monoPalette, b.monoPalette, [](const paletteLevelDef &x, const paletteLevelDef &y) {
      return (int)(x.level == y.level && x.position == y.position);
    });
  default: return 1;  // vectors and unknown types are not compared
  }
}

int valueStructEqual(const valueStructDef *a, const valueStructDef *b)
{
  if (!a)
    return b == NULL;
  if (!b)
    return 0;
  // Without an owner on a, only b's owner matters and the items are not looked at. With one, b's
  // owner is not checked, and neither are titles, item names or limits.
  if (!a->owner)
    return b->owner == NULL;
  if (a->count != b->count)
    return 0;
  for (int i = 0; i < a->count; i++)
    if (!itemsEqual(a->items[i], b->items[i]))
      return 0;
  return 1;
}

void valueStructSetOwner(valueStructDef *vs, modelScriptDef *owner)
{
  if (!vs)
    return;
  vs->owner = owner;
  // Membership in the set follows the owner field. Assigning owner directly would hide the
  // structure from valueStructsReplaceOwner.
  if (owner)
    ownedStructs().insert(vs);
  else
    ownedStructs().erase(vs);
}

int valueStructsReplaceOwner(modelScriptDef *old, modelScriptDef *fresh)
{
  if (!old)
    return 0;
  // Matches are collected first because a NULL fresh makes valueStructSetOwner erase from the set,
  // which would invalidate the loop's iterator. If two of three registered structures belong to
  // old, both are changed and 2 is returned.
  std::vector<valueStructDef *> hit;
  for (valueStructDef *vs : ownedStructs())
    if (vs->owner == old)
      hit.push_back(vs);
  for (valueStructDef *vs : hit)
    valueStructSetOwner(vs, fresh);
  return (int)hit.size();
}
