// Helpers the compiler's own modules share.
#pragma once

#include <string.h>

#include "list.h"

// The first item of a list of records with a `name` field whose name equals
// name exactly (lists are newest first, so the most recent one); NULL when
// none or when name is NULL.
template <typename T>
T *zvsFindNamed(listDef *l, const char *name)
{
  if (!name)
    return NULL;
  for (; l; l = l->next)
    if (strcmp(((T *)l->item)->name, name) == 0)
      return (T *)l->item;
  return NULL;
}
