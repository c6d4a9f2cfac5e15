// The outline of an integer polygon on the current window (the rest of the
// polygon module lives in the base library, which has no windows).
#include <limits.h>

#include "draw.h"
#include "intpoly.h"

// Shifted coordinates past 32 bits are held at the int range; such a point
// lies far outside every window either way.
static int shifted(int32_t v, int d)
{
  int64_t s = (int64_t)v + d;
  return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : (int)s;
}

void intPolyDraw(const intPolyDef *poly, int dx, int dy)
{
  if (!poly || poly->count <= 0 || !poly->points)
    return;
  const intPointDef *p = poly->points;
  for (int i = 0, prev = poly->count - 1; i < poly->count; prev = i++)
    drawLine(shifted(p[i].x, dx), shifted(p[i].y, dy), shifted(p[prev].x, dx), shifted(p[prev].y, dy));
}
