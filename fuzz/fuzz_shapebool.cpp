// Feeds pairs of shapes built from the input to the booleans: every result
// of shape2dBooleanAll and the in-place crossing insertion.  The input is
// read byte by byte:
//   byte 0       curves of A (1 + b % 2), byte 1 curves of B (the same)
//   per curve    a byte n: points 1 + n % 16, bit 7 closed; then per point
//                x, y (signed bytes on a grid of 1/8: shared vertices,
//                collinear and repeated points come easily) and a byte
//                whose bit 0 makes it a handle.
// Missing bytes read as 0.  Besides the sanitizers: the set holds five
// shapes, no result curve is empty, and nothing is left allocated.
#include <stdint.h>
#include <stdlib.h>

#include "fuzzkit.h"
#include "shapebool.h"
#include "tables.h"
#include "zvmem.h"

namespace {

struct inputDef {
  const uint8_t *data;
  size_t size, at;
  int next() { return at < size ? data[at++] : 0; }
};

shape2dDef *readShape(inputDef &in, int curves)
{
  shape2dDef *s = shape2dNew();
  for (int c = 0; c < curves; c++) {
    int head = in.next(), n = 1 + (head & 127) % 16;
    curve2dDef *curve = curve2dNew(n);
    if (!curve)
      continue;
    curve->closed = head >> 7;
    for (int i = 0; i < n; i++) {
      curve->points[i].x = (float)(int8_t)in.next() / 8.0f;
      curve->points[i].y = (float)(int8_t)in.next() / 8.0f;
      curve->points[i].onCurve = !(in.next() & 1);
    }
    curve2dUpdateBounds(curve);
    if (shape2dAddCurve(s, curve))
      curve2dFree(curve);
  }
  return shape2dUpdateBounds(s);
}

void check(const shapeSetDef *set)
{
  if (!set)
    return;
  if (set->count != BOOL_RESULT_COUNT)
    abort();
  for (int i = 0; i < set->count; i++)
    for (int k = 0; k < set->shapes[i]->count; k++) {
      const curve2dDef *c = set->shapes[i]->curves[k];
      if (c->count < 1)
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  trigInit();
  int64_t before = memLiveBlocks();
  inputDef in = {data, size, 0};
  int na = 1 + in.next() % 2, nb = 1 + in.next() % 2;
  shape2dDef *a = readShape(in, na), *b = readShape(in, nb);
  shapeSetDef *set = shape2dBooleanAll(a, b);
  check(set);
  shapeSetFree(set);
  shape2dFree(shape2dBoolean(a, b, BOOL_DIFFERENCE));
  shape2dBoolean(a, b, BOOL_INSERT);
  shape2dFree(a);
  shape2dFree(b);
  if (memLiveBlocks() != before)
    abort();
  return 0;
}
