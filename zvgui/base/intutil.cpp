// Integer helpers: clamping, truncation and searching sorted arrays.
#include "intutil.h"

int clampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

int binarySearchInt(int n, const int *sorted, int key)
{
  if (!sorted)
    return -1;
  int lo = 0, hi = n;  // key, if present, is in [lo, hi)
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (sorted[mid] == key)
      return mid;
    if (sorted[mid] < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}
