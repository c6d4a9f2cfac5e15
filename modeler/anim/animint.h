// Inside the animation library: the exactly sized pointer arrays its
// records keep their children in, and the numbers its dialogs read back.
#pragma once

#include <math.h>
#include <stdlib.h>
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

// The decimal number a dialog field holds: 0 for NULL, for text that is no
// number and for "nan", "inf" or an overflow (a weight, limit or position
// that is not finite would spread into every posed vertex).
inline double animTextNumber(const char *text)
{
  double v = text ? strtod(text, NULL) : 0.0;
  return isfinite(v) ? v : 0.0;
}
inline float animTextFloat(const char *text)
{
  float v = text ? strtof(text, NULL) : 0.0f;
  return isfinite(v) ? v : 0.0f;
}
