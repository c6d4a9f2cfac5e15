// Pixel walks shared by the raster and canvas painters: the 20.12 line walk
// and the midpoint ellipse walk.  The callers clip what plot receives.
#pragma once

#include <stdint.h>
#include <stdlib.h>

// Walks the line from the end with the smaller major coordinate, calling
// plot(x, y) once per major step.  With clip set the walk covers only major
// coordinates 0 .. majorLimit - 1, the accumulator advanced to the first.
// The minor step is at most 4096 in magnitude, so 64 bits never overflow.
template <typename Plot>
static inline void lineWalk(int x1, int y1, int x2, int y2, int clip, int xLimit, int yLimit, Plot plot)
{
  if (x1 == x2 && y1 == y2) {
    plot((int64_t)x1, (int64_t)y1);
    return;
  }
  int64_t dx = (int64_t)x2 - x1, dy = (int64_t)y2 - y1;
  int xMajor = llabs(dx) >= llabs(dy);
  int64_t a1 = xMajor ? x1 : y1, a2 = xMajor ? x2 : y2;  // major
  int64_t b1 = xMajor ? y1 : x1, b2 = xMajor ? y2 : x2;  // minor
  if (a1 > a2) {
    int64_t t = a1;
    a1 = a2;
    a2 = t;
    t = b1;
    b1 = b2;
    b2 = t;
  }
  int64_t step = (b2 - b1) * 4096 / (a2 - a1);
  int64_t acc = b1 * 4096;
  if (clip) {
    int64_t limit = xMajor ? xLimit : yLimit;
    if (a1 < 0) {
      acc += -a1 * step;
      a1 = 0;
    }
    if (a2 > limit - 1)
      a2 = limit - 1;
  }
  for (int64_t a = a1; a <= a2; a++, acc += step) {
    if (xMajor)
      plot(a, acc >> 12);
    else
      plot(acc >> 12, a);
  }
}

// Walks the first quadrant of the ellipse of radii rx, ry > 0 around the
// origin; plot(x, y) gets every point as int64_t offsets from the centre,
// from (0, ry) to (rx, 0).  Radii up to 2^18 keep every term in range.
template <typename Plot>
static inline void ellipseWalk(int rx, int ry, Plot plot)
{
  int64_t a = (int64_t)rx * rx, b = (int64_t)ry * ry;
  int64_t x = 0, y = ry, h = 2 * a * ry, s = 0, d = b + a / 4 - a * ry;
  while (h > s) {
    plot(x, y);
    if (d > 0) {
      y--;
      d += 2 * a - h + s + 3 * b;
      h -= 2 * a;
    } else {
      d += s + 3 * b;
    }
    x++;
    s += 2 * b;
  }
  d += ((a - b) * 3 / 2 - h - s) / 2;
  while (y >= 0) {
    plot(x, y);
    if (d < 0) {
      x++;
      d += s + 2 * b + 3 * a - h;
      s += 2 * b;
    } else {
      d += 3 * a - h;
    }
    y--;
    h -= 2 * a;
  }
}
