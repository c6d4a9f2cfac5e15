// Canvas lines, rectangles, ellipses and XOR drawing.
#include "canvline.h"

#include <stdint.h>
#include <stdlib.h>

#include "rwalk.h"

// Radii past this draw as if clamped: every pixel they could reach on a
// canvas within the raster limits is still reached, and the walk stays short.
static const int maxRadius = 1 << 17;

static inline void put(canvasDef *c, int x, int y, int color)
{
  // The unsigned casts fold both bounds into one compare: x = -1 becomes a huge value and fails,
  // just like x = width.
  if ((unsigned)x < (unsigned)c->width && (unsigned)y < (unsigned)c->height)
    c->rows[y][x] = (uint8_t)color;
}

void canvasHLine(canvasDef *c, int x0, int y, int x1, int color)
{
  if (!c || y < 0 || y >= c->height)
    return;
  int a = x0 < x1 ? x0 : x1, b = x0 < x1 ? x1 : x0;
  // A span wholly left or right of the canvas ends here; the clamps below then handle only partial
  // overlap.
  if (b < 0 || a >= c->width)
    return;
  if (a < 0)
    a = 0;
  if (b > c->width - 1)
    b = c->width - 1;
  uint8_t *row = c->rows[y];
  for (int x = a; x <= b; x++)
    row[x] = (uint8_t)color;
}

void canvasVLine(canvasDef *c, int x, int y0, int y1, int color)
{
  if (!c || x < 0 || x >= c->width)
    return;
  // No early return is needed for a column wholly above or below: after the clamps a is greater
  // than b and the loop does not run.
  int a = y0 < y1 ? y0 : y1, b = y0 < y1 ? y1 : y0;
  if (a < 0)
    a = 0;
  if (b > c->height - 1)
    b = c->height - 1;
  for (int y = a; y <= b; y++)
    c->rows[y][x] = (uint8_t)color;
}

void canvasLine(canvasDef *c, int xA, int yA, int xB, int yB, int color)
{
  if (!c)
    return;
  if (yA == yB) {
    canvasHLine(c, xA, yA, xB, color);
    return;
  }
  if (xA == xB) {
    canvasVLine(c, xA, yA, yB, color);
    return;
  }
  // The walk reports 64-bit points, so each is tested against the canvas before it is used as an
  // index.
  lineWalk(xA, yA, xB, yB, 1, c->width, c->height, [c, color](int64_t x, int64_t y) {
    if (x >= 0 && x < c->width && y >= 0 && y < c->height)
      c->rows[y][x] = (uint8_t)color;
  });
}

void canvasFillRect(canvasDef *c, int x0, int y0, int x1, int y1, int color)
{
  if (!c)
    return;
  int top = y0 < y1 ? y0 : y1, bottom = y0 < y1 ? y1 : y0;
  if (top < 0)
    top = 0;
  if (bottom > c->height - 1)
    bottom = c->height - 1;
  // Rows are cut first, so the loop runs at most height times however tall the rectangle is;
  // canvasHLine cuts the columns.
  for (int y = top; y <= bottom; y++)
    canvasHLine(c, x0, y, x1, color);
}

void canvasXorPixel(canvasDef *c, int x, int y, int value)
{
  if (c && (unsigned)x < (unsigned)c->width && (unsigned)y < (unsigned)c->height)
    c->rows[y][x] ^= (uint8_t)value;
}

static int clampRadius(int r)
{
  return r > maxRadius ? maxRadius : r < -maxRadius ? -maxRadius : r;
}

enum { ELLIPSE_OUTLINE, ELLIPSE_FILL, ELLIPSE_XOR };

// The three ellipses: a zero radius draws a line across the box in value.
static void ellipse(canvasDef *c, int cx, int cy, int rx, int ry, int value, int mode)
{
  if (!c)
    return;
  // With rx = 5 and ry = 0 this runs from cx - 5 to cx + 5 on row cy; with both zero it is one
  // pixel.
  if (rx == 0 || ry == 0) {
    canvasLine(c, cx - rx, cy - ry, cx + rx, cy + ry, value);
    return;
  }
  ellipseWalk(clampRadius(rx), clampRadius(ry), [&](int64_t walkX, int64_t walkY) {
    int x = (int)walkX, y = (int)walkY;  // within the clamped radii
    // Each walked point gives two spans, mirrored about cy. Rows may be filled repeatedly, which
    // is harmless because the colour is stored, not XORed.
    if (mode == ELLIPSE_FILL) {
      canvasHLine(c, cx - x, cy - y, cx + x, value);
      canvasHLine(c, cx - x, cy + y, cx + x, value);
      return;
    }
    const int px[4] = {cx + x, cx - x, cx - x, cx + x}, py[4] = {cy + y, cy + y, cy - y, cy - y};
    for (int k = 0; k < 4; k++)
      if (mode == ELLIPSE_XOR)
        canvasXorPixel(c, px[k], py[k], value);
      else
        put(c, px[k], py[k], value);
  });
}

void canvasEllipse(canvasDef *c, int cx, int cy, int rx, int ry, int color)
{
  ellipse(c, cx, cy, rx, ry, color, ELLIPSE_OUTLINE);
}

void canvasFillEllipse(canvasDef *c, int cx, int cy, int rx, int ry, int color)
{
  ellipse(c, cx, cy, rx, ry, color, ELLIPSE_FILL);
}

void canvasXorEllipse(canvasDef *c, int cx, int cy, int rx, int ry, int value)
{
  ellipse(c, cx, cy, rx, ry, value, ELLIPSE_XOR);
}

void canvasXorLine(canvasDef *c, int x0, int y0, int x1, int y1, int value)
{
  if (!c)
    return;
  // Widened before subtracting, since the distance between two int ends can exceed the int range.
  int64_t fx = llabs((int64_t)x1 - x0), fy = llabs((int64_t)y1 - y0);
  int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  // Long runs off the canvas are walked in full: a line is bounded by the
  // int range of its ends, and each step is a compare.
  int64_t x = x0, y = y0;
  // The walk follows the longer axis, with e deciding when to step the other. From (0,0) to (4,2),
  // e starts at 0 and the pixels are (0,0), (0,1), (1,1), (2,1), (2,2), (3,2), (4,2): seven, each
  // once, so drawing the same line again restores the canvas.
  if (fy < fx) {
    int64_t e = 2 * fy - fx;
    for (int64_t i = 0;; i++) {
      canvasXorPixel(c, (int)x, (int)y, value);
      // Leaving before the step keeps the last pixel and adds no corner beyond it.
      if (i == fx)
        break;
      if (e < 0) {
        e += 2 * fy;
      } else {
        y += sy;
        canvasXorPixel(c, (int)x, (int)y, value);
        e += 2 * fy - 2 * fx;
      }
      x += sx;
    }
  } else {
    // Steep lines, exact diagonals and single points come here; when both ends coincide, fy is 0
    // and one pixel is flipped.
    int64_t e = 2 * fx - fy;
    for (int64_t i = 0;; i++) {
      canvasXorPixel(c, (int)x, (int)y, value);
      if (i == fy)
        break;
      if (e < 0) {
        e += 2 * fx;
      } else {
        x += sx;
        canvasXorPixel(c, (int)x, (int)y, value);
        e += 2 * fx - 2 * fy;
      }
      y += sy;
    }
  }
}
