// Inside the animation library: the exactly sized pointer arrays its
// records keep their children in.
#pragma once

#include <string.h>

#include "zvmem.h"

// Appends item to an array sized to its count: a new array one longer, the
// old entries, item last; the old array freed.
template <class T>
void animArrayAppend(T ***array, int *count, T *item)
{
  T **grown = (T **)memAlloc((int64_t)(*count + 1) * (int64_t)sizeof(T *));
  if (*count > 0)
    memcpy(grown, *array, (size_t)*count * sizeof(T *));
  grown[*count] = item;
  memFree(*array);
  *array = grown;
  (*count)++;
}
