// Integer helpers: clamping and searching sorted arrays.
#pragma once

// v limited to lo..hi.
int clampInt(int v, int lo, int hi);
// Index of key in n ascending ints, -1 when absent.
int binarySearchInt(int n, const int *sorted, int key);
