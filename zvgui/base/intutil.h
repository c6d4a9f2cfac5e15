// Integer helpers: clamping, truncation and searching sorted arrays.
#pragma once

#include <stdint.h>

// v limited to lo..hi.
int clampInt(int v, int lo, int hi);
// Index of key in n ascending ints, -1 when absent.
int binarySearchInt(int n, const int *sorted, int key);

// Truncation toward zero, clamped to the int range (NaN gives 0): the C
// conversion without its undefined cases.  Inline: rasterizers call it per
// vertex.
inline int truncInt(float v)
{
  if (!(v == v))
    return 0;
  if (v >= 2147483520.0f)
    return INT32_MAX;
  if (v <= -2147483648.0f)
    return INT32_MIN;
  return (int)v;
}
