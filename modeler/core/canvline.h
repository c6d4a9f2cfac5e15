// Line, span, rectangle, ellipse and XOR primitives on the 8-bit canvas.  All
// coordinates are whole pixels; lines step in 20.12 fixed point.  Every
// primitive clips against the canvas, so any coordinates may be passed; a NULL
// canvas draws nothing.
#pragma once

#include "canvas.h"

// Row y from min(x0, x1) to max(x0, x1), clipped.
void canvasHLine(canvasDef *c, int x0, int y, int x1, int color);
// Column x from min(y0, y1) to max(y0, y1), clipped.
void canvasVLine(canvasDef *c, int x, int y0, int y1, int color);
// Straight line from A to B, both ends included.
void canvasLine(canvasDef *c, int xA, int yA, int xB, int yB, int color);
// The rectangle between two corners (either order), clipped.
void canvasFillRect(canvasDef *c, int x0, int y0, int x1, int y1, int color);
// Midpoint ellipses; a zero radius draws a line across the box.
void canvasEllipse(canvasDef *c, int cx, int cy, int rx, int ry, int color);
void canvasFillEllipse(canvasDef *c, int cx, int cy, int rx, int ry, int color);
void canvasXorEllipse(canvasDef *c, int cx, int cy, int rx, int ry, int value);
// pixel ^= value inside the canvas.
void canvasXorPixel(canvasDef *c, int x, int y, int value);
// 4-connected Bresenham line of XORed pixels.
void canvasXorLine(canvasDef *c, int x0, int y0, int x1, int y1, int value);
