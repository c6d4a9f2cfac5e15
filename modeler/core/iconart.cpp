// The installation's pictures and their drawing.
#include "iconart.h"

#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "raster.h"

namespace {

// Turns short text descriptions into small square pictures and keeps the drawn ones for later
// calls. A static table gives each picture a file name, a side length, a background colour and a
// description. iconArtDraw makes a raster from one entry: draw reads the commands between
// semicolons and carries them out through helpers that share one canvas, its raster and current
// colour, and set pixels through put. iconArtBuiltin sits on top of that: it finds an entry by
// name, draws it on the first request and keeps the raster in a slot of a parallel array. It gives
// NULL until iconArtInstall has run and again after iconArtFreeAll, which also frees the kept
// rasters.
struct canvasDef {
  rasterDef *r;
  uint32_t color;
};

// Sets one pixel to the canvas's current colour. The shape helpers do no clipping themselves and
// rely on the test here, so a shape may run over the picture's edge and simply loses the part
// outside.
void put(canvasDef *c, int x, int y)
{
  // Pixels lie row after row, so on a 32 wide raster the point (3, 2) is entry 2 * 32 + 3 = 67.
  // Without the x tests a point past the right edge would land at the start of the next row.
  if (x >= 0 && y >= 0 && x < c->r->width && y < c->r->height)
    c->r->pixels[y * c->r->width + x] = c->color;
}

// Bresenham's line with both end points drawn, in any direction and with integers only. From (0,
// 0) to (3, 1) it sets (0, 0), (1, 0), (2, 1) and (3, 1). Equal end points give one pixel.
void line(canvasDef *c, int x0, int y0, int x1, int y1)
{
  // dy is kept negative, so a single error term serves both axes: a step in x adds dy to it and a
  // step in y adds dx. For the line (0, 0) to (3, 1), dx is 3, dy is -1 and err starts at 2.
  int dx = abs(x1 - x0), dy = -abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
  for (;;) {
    put(c, x0, y0);
    // The test comes after the pixel is set and before the step, so the last point is drawn and
    // the loop can't run past it.
    if (x0 == x1 && y0 == y1)
      break;
    // Taken once, before either step changes err: both tests below must judge the same value. When
    // both pass, x and y move together and the line takes a diagonal step.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// Pixel centres inside the polygon (even-odd rule).
void fillPolygon(canvasDef *c, const std::vector<int> &xy)
{
  // Two numbers make a corner. The pixels are found by testing each one of the raster against
  // every side, so the cost grows with the picture's area, not with the polygon's; that is small
  // at the table's sizes.
  int n = (int)xy.size() / 2;
  for (int y = 0; y < c->r->height; y++)
    for (int x = 0; x < c->r->width; x++) {
      // Corners get the same half pixel below, so a corner lies exactly on a pixel centre. With
      // the strict comparisons, the left and top sides of an upright square are filled and the
      // right and bottom ones are not: corners 2 2 5 2 5 5 2 5 fill columns and rows 2 to 4, while
      // the command f 2 2 5 5 fills 2 to 5.
      double px = x + 0.5, py = y + 0.5;
      bool in = false;
      // j trails i by one corner and starts at the last, so the side that closes the polygon is
      // tested too and a description needn't repeat its first corner.
      for (int i = 0, j = n - 1; i < n; j = i++) {
        double xi = xy[2 * i] + 0.5, yi = xy[2 * i + 1] + 0.5, xj = xy[2 * j] + 0.5, yj = xy[2 * j + 1] + 0.5;
        // A side counts when its ends lie on different sides of the pixel's row and it crosses
        // that row to the right of the pixel. The first test must stay in front: it rules out
        // level sides, for which yj - yi would be a division by zero.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
          in = !in;
      }
      if (in)
        put(c, x, y);
    }
}

// Rows y0..y1 of columns x0..x1, each row one step from `from` to `to`.
void gradient(canvasDef *c, int x0, int y0, int x1, int y1, uint32_t from, uint32_t to)
{
  // A gradient of a single row would otherwise divide by zero; with a span of 1 that row simply
  // gets the first colour. When y1 is above y0 the loop below doesn't run and nothing is drawn.
  int span = y1 > y0 ? y1 - y0 : 1;
  for (int y = y0; y <= y1; y++) {
    uint32_t color = 0;
    // Blue, green and red are blended apart, because blending the packed number would carry from
    // one channel into the next. The top byte of both colours is dropped and stays 0 in the
    // result.
    for (int shift = 0; shift <= 16; shift += 8) {
      int a = (int)(from >> shift & 0xFF), b = (int)(to >> shift & 0xFF);
      // Multiplying before dividing keeps the steps fine in integers, and the first and last rows
      // get exactly the two given colours. For red going from 0x20 to 0x90 over rows 0 to 99, row
      // 50 gets 32 + 112 * 50 / 99 = 88.
      color |= (uint32_t)(a + (b - a) * (y - y0) / span) << shift;
    }
    // put takes its colour from the canvas, so the current colour is overwritten here once per
    // row; the caller in draw puts the old one back.
    c->color = color;
    for (int x = x0; x <= x1; x++)
      put(c, x, y);
  }
}

// 1, or 0 at the first command it does not know.
int draw(canvasDef *c, const char *description, const char **why)
{
  // Commands run in the order written, and later ones paint over earlier ones. What was drawn
  // before a failing command stays on the raster, so the caller has to discard it.
  std::stringstream all(description);
  std::string command;
  while (std::getline(all, command, ';')) {
    std::stringstream s(command);
    std::string op;
    // An empty piece, such as one between two semicolons or a blank tail, is skipped and isn't an
    // error.
    if (!(s >> op))
      continue;
    if (op == "c") {
      std::string hex;
      s >> hex;
      // The colour is written as hex digits without a prefix and holds for all shapes up to the
      // next c command.
      c->color = (uint32_t)strtoul(hex.c_str(), NULL, 16);
      continue;
    }
    // Handled apart from the shapes below because its last two values are hex colours, which the
    // integer loop would misread or stop at.
    if (op == "g") {
      int x0, y0, x1, y1;
      std::string from, to;
      if (!(s >> x0 >> y0 >> x1 >> y1 >> from >> to)) {
        if (why)
          *why = "malformed gradient";
        return 0;
      }
      // A gradient must not change the colour that later commands draw with, and gradient
      // overwrites it on each row.
      uint32_t saved = c->color;
      gradient(c, x0, y0, x1, y1, (uint32_t)strtoul(from.c_str(), NULL, 16), (uint32_t)strtoul(to.c_str(), NULL, 16));
      c->color = saved;
      continue;
    }
    // The numbers are gathered first and counted after, so each shape is chosen by its letter and
    // its count together. A known letter with the wrong count falls through to the error at the
    // end.
    std::vector<int> v;
    int k;
    while (s >> k)
      v.push_back(k);
    if ((op == "f" || op == "r" || op == "l") && v.size() == 4) {
      if (op == "l") {
        line(c, v[0], v[1], v[2], v[3]);
      } else if (op == "f") {
        // Both corners are included, so f 1 1 30 30 fills 30 by 30 pixels. The corners must be
        // given as top left and bottom right; the other way round the loops don't run and nothing
        // is filled.
        for (int y = v[1]; y <= v[3]; y++)
          for (int x = v[0]; x <= v[2]; x++)
            put(c, x, y);
      } else {
        // Only the border, as four lines that share their corner pixels. It covers the outermost
        // pixels that f fills with the same numbers, so an r after an f makes a rim inside the
        // filled area.
        line(c, v[0], v[1], v[2], v[1]);
        line(c, v[2], v[1], v[2], v[3]);
        line(c, v[2], v[3], v[0], v[3]);
        line(c, v[0], v[3], v[0], v[1]);
      }
    } else if ((op == "d" || op == "o") && v.size() == 3) {
      // Centre and radius: the square around the centre is scanned and the distance test picks the
      // pixels. The shape is 2 * radius + 1 pixels wide, since the centre pixel counts as well.
      for (int y = -v[2]; y <= v[2]; y++)
        for (int x = -v[2]; x <= v[2]; x++) {
          // Squared distances avoid a root. Adding the radius to its square moves the limit out by
          // about half a pixel, which rounds the shape better. For radius 2 the limit is 4 + 2 =
          // 6: the offset (2, 1) gives 5 and is in, (2, 2) gives 8 and is out. The ring also
          // leaves out what is below 4 - 2 = 2, so its centre stays as it was.
          int d2 = x * x + y * y, r2 = v[2] * v[2];
          if (op == "d" ? d2 <= r2 + v[2] : (d2 <= r2 + v[2] && d2 >= r2 - v[2]))
            put(c, v[0] + x, v[1] + y);
        }
    } else if (op == "p" && v.size() >= 6 && v.size() % 2 == 0) {
      // At least three corners, in pairs. The filling leaves out pixels on the right and bottom
      // sides, so a q command with the same numbers after it completes the outline.
      fillPolygon(c, v);
    } else if (op == "q" && v.size() >= 4 && v.size() % 2 == 0) {
      int n = (int)v.size() / 2;
      for (int i = 0; i < n; i++) {
        // The remainder brings the last point back to the first, so the outline is closed. An open
        // line has to be written as separate l commands.
        int j = (i + 1) % n;
        line(c, v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1]);
      }
    } else {
      // Reached for an unknown letter and for a known one with the wrong count of numbers. The
      // message is a string constant, so the caller must not free it.
      if (why)
        *why = "unknown or malformed command";
      return 0;
    }
  }
  return 1;
}

// A plate behind every toolbox icon: light grey with a darker rim.
#define PLATE "c D8D8D8;f 1 1 30 30;c 808080;r 1 1 30 30;"
// iconArtBuiltin looks for this one colour when it replaces the background of a finished picture.
// Entries that name another background, such as the cursors, aren't matched through it.
#define MAGENTA ICON_ART_TRANSPARENT

// Each entry holds the file name to look up, the side length in pixels, the background and the
// description. Coordinates run from 0 to the side length minus 1. Neighbouring string pieces join
// into one description, so a piece followed by another must end with a semicolon, as PLATE does.
// Order within a description matters: the plate comes first because it would cover whatever was
// drawn before it. iconArtAt hands out entries by position, so inserting one shifts the numbers of
// those after it.
const iconArtDef icons[] = {
    // Toolbox icons, by their rc keys (slot order of the icon table).
    {"vertices.tga", 32, MAGENTA, PLATE "c 606060;q 6 24 16 6 26 24;c C00000;d 6 24 2;d 16 6 2;d 26 24 2"},
    {"faces.tga", 32, MAGENTA, PLATE "c 3070D0;p 6 24 16 6 26 24;c 203060;q 6 24 16 6 26 24"},
    {"objects.tga", 32, MAGENTA,
     PLATE "c 4080C0;p 6 12 18 12 18 26 6 26;c 70A8E0;p 6 12 12 6 24 6 18 12;c 305880;p 18 12 24 6 24 20 18 26;"
           "c 102040;q 6 12 18 12 18 26 6 26;l 6 12 12 6;l 12 6 24 6;l 24 6 18 12;l 24 6 24 20;l 24 20 18 26"},
    {"cameras.tga", 32, MAGENTA, PLATE "c 404040;f 5 11 21 23;p 21 15 27 11 27 23 21 19;c A0A0A0;d 10 8 3;d 17 8 3"},
    {"lights.tga", 32, MAGENTA, PLATE "c F0D020;d 16 13 7;c 808080;f 13 20 19 25;c A08000;l 16 3 16 4;l 6 13 7 13;l 25 13 26 13;l 9 6 10 7;l 23 6 22 7"},
    {"blob.tga", 32, MAGENTA, PLATE "c 30A060;d 12 17 7;d 20 14 6;d 18 22 5"},
    {"rotate.tga", 32, MAGENTA, PLATE "c 2060C0;o 16 16 9;c D8D8D8;f 6 14 12 18;c 2060C0;p 4 14 12 14 8 19"},
    {"extrude.tga", 32, MAGENTA, PLATE "c 5080B0;f 6 18 20 26;c 90B8E0;p 6 18 12 8 26 8 20 18;c C02020;l 23 24 23 10;p 19 12 27 12 23 6"},
    {"toolbox.tga", 32, MAGENTA, PLATE "c B06020;f 5 12 27 25;c 603010;r 5 12 27 25;f 12 8 20 9;l 12 8 12 12;l 20 8 20 12"},
    {"selface.tga", 32, MAGENTA, PLATE "c 3070D0;p 5 20 14 6 24 20;c 000000;p 18 14 18 28 21 25 24 30 26 29 23 24 27 24"},
    {"selnormal.tga", 32, MAGENTA, PLATE "c 3070D0;p 4 26 14 18 28 26;c C02020;l 16 22 16 5;p 12 9 20 9 16 3"},
    {"stickface.tga", 32, MAGENTA, PLATE "c 3070D0;f 4 20 27 26;c 30A060;p 10 20 22 20 16 8"},
    {"pyramid.tga", 32, MAGENTA, PLATE "c D0A040;p 5 25 16 5 16 27;c A07010;p 16 5 27 23 16 27;c 604000;q 5 25 16 5 27 23 16 27"},
    {"bezierpatch.tga", 32, MAGENTA, PLATE "c 808080;q 5 8 15 4 27 9 26 26 6 24;c C02020;d 5 8 2;d 27 9 2;d 26 26 2;d 6 24 2;c 3070D0;l 8 14 24 15;l 9 19 24 20"},
    {"addpolyface.tga", 32, MAGENTA, PLATE "c 3070D0;f 4 6 27 26;c FFFFFF;q 9 11 21 10 23 20 11 22"},
    {"addpoly.tga", 32, MAGENTA, PLATE "c 000000;q 6 24 9 8 22 5 27 18 17 27;c C02020;d 6 24 1;d 9 8 1;d 22 5 1;d 27 18 1;d 17 27 1"},
    {"addspline.tga", 32, MAGENTA, PLATE "c 000000;l 4 24 9 14;l 9 14 15 10;l 15 10 21 12;l 21 12 27 6;c C02020;d 4 24 1;d 15 10 1;d 27 6 1"},
    {"ellipse.tga", 32, MAGENTA, PLATE "c 2060C0;o 16 16 10;o 16 16 9"},
    {"rectangle.tga", 32, MAGENTA, PLATE "c 2060C0;r 5 8 26 23;r 6 9 25 22"},
    {"anim.tga", 32, MAGENTA, PLATE "c 604020;d 16 6 3;l 16 9 16 19;l 16 12 9 16;l 16 12 23 9;l 16 19 10 27;l 16 19 22 27"},
    {"editpos.tga", 32, MAGENTA, PLATE "c 604020;d 11 6 3;l 11 9 11 19;l 11 12 5 16;l 11 12 17 15;l 11 19 6 27;l 11 19 16 27;c C02020;f 20 18 27 25"},
    {"keyframe.tga", 32, MAGENTA, PLATE "c 404040;l 4 22 27 22;c C02020;p 8 22 11 18 14 22 11 26;p 18 22 21 18 24 22 21 26"},
    {"play.tga", 32, MAGENTA, PLATE "c 20A040;p 10 6 10 26 25 16"},
    {"normal.tga", 32, MAGENTA, PLATE "c 606060;l 4 24 28 24;c C00000;d 16 24 2;l 16 24 16 6;p 12 10 20 10 16 4"},
    {"architecture.tga", 32, MAGENTA, PLATE "c 404040;r 4 6 27 25;l 14 6 14 17;l 14 17 27 17;l 4 14 10 14"},
    {"deform.tga", 32, MAGENTA, PLATE "c 8040B0;p 6 6 26 6 22 16 26 26 6 26 10 16"},
    {"miror.tga", 32, MAGENTA, PLATE "c 3070D0;p 4 24 14 8 14 24;c 90B8E0;p 18 8 28 24 18 24;c 000000;l 16 4 16 28"},
    {"planecut.tga", 32, MAGENTA, PLATE "c 4080C0;f 8 8 24 24;c C02020;l 3 20 29 12"},
    {"polycut.tga", 32, MAGENTA, PLATE "c 4080C0;f 6 6 26 26;c C02020;q 10 12 20 9 24 20 13 23"},
    {"animselvtx.tga", 32, MAGENTA, PLATE "c 604020;l 8 6 8 26;l 8 16 24 10;c C00000;d 20 20 2;d 25 24 2;d 15 25 2"},
    {"skin.tga", 32, MAGENTA, PLATE "c 2060C0;o 16 8 4;o 16 16 7;o 16 24 5;c 606060;l 9 16 12 24;l 23 16 20 24;l 12 8 9 16;l 20 8 23 16"},
    {"newface.tga", 32, MAGENTA, PLATE "c 3070D0;p 4 26 12 8 22 18;c 20A040;f 20 5 22 15;f 16 9 26 11"},
    {"edges.tga", 32, MAGENTA, PLATE "c 404040;l 5 25 16 6;l 16 6 27 25;c E04020;l 5 25 27 25;l 5 24 27 24"},
    {"morph.tga", 32, MAGENTA, PLATE "c 3070D0;r 4 10 14 20;c 30A060;o 23 15 6;c 404040;l 15 15 17 15;p 15 12 15 18 18 15"},
    {"view.tga", 32, MAGENTA, PLATE "c 000000;o 16 16 10;c FFFFFF;d 16 16 9;c 2060C0;d 16 16 5;c 000000;d 16 16 2"},
    // The view toolbox's built-in icons (its entries' rc keys may override them).
    {"viewrotate.tga", 32, MAGENTA, PLATE "c 2060C0;o 16 16 10;c D8D8D8;f 20 4 28 11;c 2060C0;p 21 3 28 9 19 12;c 404040;f 13 13 19 19"},
    {"viewclock.tga", 32, MAGENTA, PLATE "c 2060C0;o 16 16 10;c D8D8D8;f 13 4 19 8;c 2060C0;p 12 3 12 10 18 6;c C02020;l 16 16 16 10;l 16 16 21 16"},
    {"viewrightleft.tga", 32, MAGENTA, PLATE "c 2060C0;l 5 16 27 16;p 4 16 9 11 9 21;p 28 16 23 11 23 21;c 404040;o 16 16 5"},
    {"viewupdown.tga", 32, MAGENTA, PLATE "c 2060C0;l 16 5 16 27;p 16 4 11 9 21 9;p 16 28 11 23 21 23;c 404040;o 16 16 5"},
    {"viewzoom.tga", 32, MAGENTA, PLATE "c 404040;o 13 13 7;o 13 13 6;l 18 18 26 26;l 19 18 27 26;l 18 19 26 27;c 90B8E0;d 13 13 5"},
    {"viewpan.tga", 32, MAGENTA, PLATE "c 2060C0;r 4 6 27 25;c C02020;r 11 11 21 19;r 12 12 20 18"},
    {"viewmove.tga", 32, MAGENTA, PLATE "c 404040;l 16 5 16 27;l 5 16 27 16;p 16 3 12 8 20 8;p 16 29 12 24 20 24;p 3 16 8 12 8 20;p 29 16 24 12 24 20"},
    {"viewquit.tga", 32, MAGENTA, PLATE "c C02020;l 8 8 24 24;l 9 8 24 23;l 8 9 23 24;l 24 8 8 24;l 23 8 8 23;l 24 9 9 24"},
    // The camera and light toolboxes' built-in icons (their rc keys may override them).
    {"camselect.tga", 32, MAGENTA, PLATE "c 404040;f 4 12 17 22;p 17 15 23 11 23 23 17 19;c 000000;p 18 14 18 28 21 25 24 30 26 29 23 24 27 24"},
    {"cammove.tga", 32, MAGENTA, PLATE "c 404040;f 4 12 17 22;p 17 15 23 11 23 23 17 19;c C02020;l 26 4 26 14;l 21 9 29 9;p 26 2 24 5 28 5;p 26 16 24 13 28 13"},
    {"camadd.tga", 32, MAGENTA, PLATE "c 404040;f 4 12 17 22;p 17 15 23 11 23 23 17 19;c 20A040;f 24 20 26 29;f 21 23 29 25"},
    {"camdel.tga", 32, MAGENTA, PLATE "c 404040;f 4 12 17 22;p 17 15 23 11 23 23 17 19;c C02020;l 20 20 28 28;l 21 20 28 27;l 28 20 20 28;l 27 20 20 27"},
    {"campoint.tga", 32, MAGENTA, PLATE "c 404040;f 4 12 17 22;p 17 15 23 11 23 23 17 19;c C02020;l 23 17 28 24;d 28 25 2"},
    {"lightselect.tga", 32, MAGENTA, PLATE "c F0D020;d 12 12 6;c 808080;f 10 19 14 23;c 000000;p 18 14 18 28 21 25 24 30 26 29 23 24 27 24"},
    {"lightmove.tga", 32, MAGENTA, PLATE "c F0D020;d 12 12 6;c 808080;f 10 19 14 23;c C02020;l 24 4 24 14;l 19 9 29 9;p 24 2 22 5 26 5;p 24 16 22 13 26 13"},
    {"lightadd.tga", 32, MAGENTA, PLATE "c F0D020;d 12 12 6;c 808080;f 10 19 14 23;c 20A040;f 24 20 26 29;f 21 23 29 25"},
    {"lightspot.tga", 32, MAGENTA, PLATE "c F0D020;d 12 12 6;c 808080;f 10 19 14 23;c F0E060;p 15 15 28 22 22 28"},
    {"lightdel.tga", 32, MAGENTA, PLATE "c F0D020;d 12 12 6;c 808080;f 10 19 14 23;c C02020;l 20 20 28 28;l 21 20 28 27;l 28 20 20 28;l 27 20 20 27"},
    // The script tool: the default icons of scripted objects and of script
    // modifiers (a page of script beside a box, beside a bent bar) and its
    // Ok row.
    {"scriptobj.tga", 32, MAGENTA, PLATE "c 3070D0;f 5 12 17 24;c 2050A0;p 5 12 9 8 21 8 17 12;p 17 12 21 8 21 20 17 24;"
     "c FFFFFF;f 19 16 28 28;c 404040;r 19 16 28 28;l 21 19 26 19;l 21 22 26 22;l 21 25 24 25"},
    {"scriptmod.tga", 32, MAGENTA, PLATE "c 30A060;p 4 22 10 8 14 8 8 22;p 10 8 18 14 16 17 12 11;"
     "c FFFFFF;f 19 16 28 28;c 404040;r 19 16 28 28;l 21 19 26 19;l 21 22 26 22;l 21 25 24 25"},
    {"scriptok.tga", 32, MAGENTA, PLATE "c 20A040;l 7 16 13 22;l 7 17 13 23;l 8 16 14 22;l 13 22 25 9;l 13 23 25 10;l 14 22 26 9"},
    {"projector.tga", 32, MAGENTA, PLATE "c 404040;f 4 12 12 20;c F0D020;p 12 14 27 6 27 26 12 18"},
    {"selplane.tga", 32, MAGENTA, PLATE "c 90B8E0;p 4 22 12 10 28 10 20 22;c 2060C0;q 4 22 12 10 28 10 20 22;c 000000;p 18 14 18 28 21 25 24 30 26 29 23 24 27 24"},
    {"curvept.tga", 32, MAGENTA, PLATE "c 000000;l 4 22 8 12;l 8 12 14 8;l 14 8 19 12;l 19 12 23 22;l 23 22 28 26;c C02020;f 12 6 16 10;f 21 20 25 24"},
    {"curve3d.tga", 32, MAGENTA, PLATE "c 808080;l 4 26 12 20;l 4 26 4 14;l 4 26 14 27;c 000000;l 6 20 11 10;l 11 10 18 8;l 18 8 23 14;l 23 14 27 6"},
    {"curve.tga", 32, MAGENTA, PLATE "c 000000;l 4 22 8 12;l 8 12 14 8;l 14 8 19 12;l 19 12 23 22;l 23 22 28 26"},
    {"facessel.tga", 32, MAGENTA, PLATE "c 3070D0;f 4 4 15 15;f 17 17 28 28;c 90B8E0;f 17 4 28 15;f 4 17 15 28"},
    // The object and tools toolboxes.
    {"objselect.tga", 32, MAGENTA, PLATE "c 4080C0;f 5 8 15 18;c 102040;r 5 8 15 18;c 000000;p 14 10 14 28 18 24 21 30 24 29 21 23 26 23"},
    {"objscale.tga", 32, MAGENTA, PLATE "c 90B8E0;f 5 15 16 26;c 2060C0;r 5 5 26 26;c C02020;l 10 21 24 7;p 25 6 18 7 24 13"},
    {"objdup.tga", 32, MAGENTA, PLATE "c 4080C0;f 5 11 17 23;c 102040;r 5 11 17 23;c 90B8E0;f 13 5 26 18;c 102040;r 13 5 26 18"},
    {"objdel.tga", 32, MAGENTA, PLATE "c 4080C0;f 5 10 19 24;c 102040;r 5 10 19 24;c C02020;l 16 5 27 16;l 17 5 27 15;l 27 5 16 16;l 26 5 16 15"},
    {"objmaterial.tga", 32, MAGENTA, PLATE "c C04030;d 13 13 8;c 30A050;d 19 19 7;c FFFFFF;d 10 10 2"},
    {"objcylinder.tga", 32, MAGENTA, PLATE "c 4080C0;f 8 8 24 24;c 305880;p 8 24 12 27 20 27 24 24;c 70A8E0;p 8 8 12 5 20 5 24 8 20 11 12 11;c 102040;l 8 8 8 24;l 24 8 24 24"},
    {"objsphere.tga", 32, MAGENTA, PLATE "c 102040;d 16 16 11;c 4080C0;d 16 16 10;c 90C8F0;d 13 12 3"},
    {"objcone.tga", 32, MAGENTA, PLATE "c 4080C0;p 16 4 26 24 6 24;c 305880;p 6 24 10 27 22 27 26 24;c 102040;q 16 4 26 24 22 27 10 27 6 24"},
    {"objlathe.tga", 32, MAGENTA, PLATE "c 808080;l 16 3 16 28;c 4080C0;p 10 5 22 5 20 10 24 18 21 26 11 26 8 18 12 10;c 102040;q 10 5 22 5 20 10 24 18 21 26 11 26 8 18 12 10"},
    {"objmerge.tga", 32, MAGENTA, PLATE "c 4080C0;f 4 5 11 12;f 4 19 11 26;c C02020;l 12 9 19 14;l 12 22 19 17;c 305880;f 19 10 28 21"},
    {"objunmerge.tga", 32, MAGENTA, PLATE "c 305880;f 4 10 13 21;c C02020;l 13 14 20 9;l 13 17 20 22;c 4080C0;f 20 5 27 12;f 20 19 27 26"},
    {"toolpivot.tga", 32, MAGENTA, PLATE "c 4080C0;f 6 6 25 25;c C02020;l 16 9 16 23;l 9 16 23 16;d 16 16 2"},
    {"toolxysym.tga", 32, MAGENTA, PLATE "c 3070D0;p 5 5 17 5 5 17;c 90B8E0;p 27 27 15 27 27 15;c C02020;l 4 28 28 4"},
    {"toolyzsym.tga", 32, MAGENTA, PLATE "c 3070D0;p 4 24 13 8 13 24;c 90B8E0;p 19 8 28 24 19 24;c C02020;l 16 4 16 28"},
    {"toolxzsym.tga", 32, MAGENTA, PLATE "c 3070D0;p 8 4 24 13 8 13;c 90B8E0;p 8 19 24 19 8 28;c C02020;l 4 16 28 16"},
    {"toolsimplify.tga", 32, MAGENTA, PLATE "c 3070D0;f 3 9 13 19;c 000000;r 3 9 13 19;l 8 9 8 19;l 3 14 13 14;c C02020;l 15 14 18 14;p 19 14 16 11 16 17;c 3070D0;f 20 9 29 19;c 000000;r 20 9 29 19"},
    {"tooltriangle.tga", 32, MAGENTA, PLATE "c 3070D0;f 5 5 26 26;c 000000;r 5 5 26 26;l 5 26 26 5;l 5 16 16 5;l 16 26 26 16"},
    {"toolzrot.tga", 32, MAGENTA, PLATE "c 2060C0;o 16 16 9;c D8D8D8;f 6 14 12 18;c 2060C0;p 4 14 12 14 8 19;d 16 16 2"},
    {"toolxrot.tga", 32, MAGENTA, PLATE "c C02020;o 16 16 9;c D8D8D8;f 6 14 12 18;c C02020;p 4 14 12 14 8 19;d 16 16 2"},
    {"toolyrot.tga", 32, MAGENTA, PLATE "c 20A040;o 16 16 9;c D8D8D8;f 6 14 12 18;c 20A040;p 4 14 12 14 8 19;d 16 16 2"},
    {"toolrand.tga", 32, MAGENTA, PLATE "c 3070D0;p 4 26 8 14 12 20 16 8 20 18 24 10 28 26;c 102040;q 4 26 8 14 12 20 16 8 20 18 24 10 28 26"},
    {"toolsubdiv.tga", 32, MAGENTA, PLATE "c 3070D0;p 10 4 22 4 28 10 28 22 22 28 10 28 4 22 4 10;c 000000;q 10 4 22 4 28 10 28 22 22 28 10 28 4 22 4 10;l 16 4 16 28;l 4 16 28 16"},
    {"tooledit.tga", 32, MAGENTA, PLATE "c 4080C0;f 4 12 16 26;c 102040;r 4 12 16 26;c D0A040;p 14 21 25 6 29 9 17 25;c 404040;p 14 21 17 25 12 27"},
    // The deformers' kinds: a bar bent over, a bar twisted about its axis, a
    // slanted box, a vase's profile widened in the middle, a bar along a curve.
    {"blend.tga", 32, MAGENTA, PLATE "c 8040B0;p 5 27 11 27 11 19 19 11 27 11 27 5 17 5 5 17;c 402060;q 5 27 11 27 11 19 19 11 27 11 27 5 17 5 5 17"},
    {"twist.tga", 32, MAGENTA, PLATE "c 8040B0;p 9 4 23 4 16 16;p 9 28 23 28 16 16;c C0A0E0;p 16 16 23 10 23 22;c 402060;l 9 4 23 28;l 23 4 9 28"},
    {"shear.tga", 32, MAGENTA, PLATE "c 8040B0;p 4 26 18 26 28 6 14 6;c 402060;q 4 26 18 26 28 6 14 6;c C02020;l 20 3 27 3;p 29 3 25 1 25 5"},
    {"stretch.tga", 32, MAGENTA, PLATE "c 8040B0;p 11 4 21 4 19 10 27 17 21 28 11 28 5 17 13 10;c 402060;q 11 4 21 4 19 10 27 17 21 28 11 28 5 17 13 10"},
    {"tube.tga", 32, MAGENTA, PLATE "c 402060;l 7 25 14 15;l 14 15 23 10;l 23 10 27 4;c 8040B0;d 7 25 4;d 14 15 4;d 23 10 4;c C0A0E0;d 14 15 2"},
    // Top-bar icons, in the order of the bar's buttons.
    {"topnew.tga", 16, MAGENTA, "c FFFFFF;p 3 1 10 1 13 4 13 14 3 14;c 404040;q 3 1 10 1 13 4 13 14 3 14"},
    {"topopen.tga", 16, MAGENTA, "c D0A040;f 1 5 14 13;c A07010;f 1 3 6 5;r 1 5 14 13"},
    {"topsave.tga", 16, MAGENTA, "c 2060C0;f 1 1 14 14;c FFFFFF;f 4 2 11 6;c 404040;f 4 9 11 14"},
    {"topsaveincr.tga", 16, MAGENTA, "c 2060C0;f 1 1 11 11;c FFFFFF;f 3 2 8 4;c C02020;f 11 9 13 15;f 9 11 15 13"},
    {"topcut.tga", 16, MAGENTA, "c 404040;l 4 1 11 10;l 11 1 4 10;o 4 12 2;o 11 12 2"},
    {"topcopy.tga", 16, MAGENTA, "c FFFFFF;f 2 2 9 10;c 404040;r 2 2 9 10;c FFFFFF;f 6 5 13 14;c 404040;r 6 5 13 14"},
    {"toppaste.tga", 16, MAGENTA, "c D0A040;f 2 2 12 14;c FFFFFF;f 6 5 14 15;c 404040;r 6 5 14 15"},
    {"topdelete.tga", 16, MAGENTA, "c C02020;l 2 2 13 13;l 3 2 13 12;l 13 2 2 13;l 12 2 2 12"},
    {"topundo.tga", 16, MAGENTA, "c 2060C0;o 9 9 5;c FF00FF;f 9 9 15 15;c 2060C0;p 1 8 7 8 4 12"},
    {"topredo.tga", 16, MAGENTA, "c 2060C0;o 7 9 5;c FF00FF;f 0 9 6 15;c 2060C0;p 9 8 15 8 12 12"},
    {"topmaterials.tga", 16, MAGENTA, "c C04030;d 7 7 5;c 30A050;d 10 10 4;c FFFFFF;d 5 5 1"},
    {"toptextures.tga", 16, MAGENTA, "c 404040;f 1 1 14 14;c D0D0D0;f 1 1 7 7;f 8 8 14 14"},
    {"toptools.tga", 16, MAGENTA, "c B06020;f 1 5 14 14;c 603010;r 1 5 14 14;l 5 2 10 2;l 5 2 5 5;l 10 2 10 5"},
    {"topmanipulators.tga", 16, MAGENTA, "c C02020;l 8 8 15 8;c 20A040;l 8 8 8 1;c 2060C0;l 8 8 2 14"},
    // View cursors: black and white pixels are drawn, the grey stays transparent.
    {"cursorview.tga", 16, 0x808080, "c 000000;o 7 7 5;c FFFFFF;o 7 7 4;c 000000;d 7 7 1"},
    {"cursormove.tga", 16, 0x808080, "c 000000;l 7 0 7 14;l 0 7 14 7;p 7 0 4 3 10 3;p 7 14 4 11 10 11;p 0 7 3 4 3 10;p 14 7 11 4 11 10"},
    {"cursorrotate.tga", 16, 0x808080, "c 000000;o 7 7 6;c FFFFFF;o 7 7 5;c 000000;p 10 0 14 3 10 5"},
    {"cursorscale.tga", 16, 0x808080, "c 000000;l 1 1 13 13;p 1 1 6 1 1 6;p 13 13 8 13 13 8;c FFFFFF;l 2 1 14 13"},
    {"cursordefault.tga", 16, 0x808080, "c 000000;p 0 0 0 12 3 9 6 15 8 14 5 8 9 8;c FFFFFF;p 1 2 1 10 3 8 6 13 7 13 4 7 7 7"},
    // The icon of the tips.
    {"tip.tga", 32, MAGENTA, "c F0D020;d 16 12 9;c FFFFFF;d 13 9 2;c 808080;f 12 22 20 27;c 404040;l 12 24 20 24"},
    // The picture of the About box: a cube and a ball on a plain under a sky.
    {"about.tga", 150, 0x000000,
     "g 0 0 149 99 203060 90C0F0;g 0 100 149 149 507040 A0B080;"
     "c 405030;p 110 120 133 100 147 106 124 127;"
     "c C08040;f 55 65 110 120;c E0B070;p 55 65 78 45 133 45 110 65;c 805020;p 110 65 133 45 133 100 110 120;"
     "c 402010;r 55 65 110 120;q 55 65 78 45 133 45 110 65;l 133 45 133 100;l 133 100 110 120;"
     "c 304030;p 20 132 48 132 52 128 24 128;c 3070D0;d 32 116 16;c 6098E0;d 27 111 8;c C0D8F8;d 25 108 3"},
    // The marks of light and camera rows in the scene browser.
    {"light.tga", 16, MAGENTA, "c FFFF00;d 8 7 4;c FFFFFF;l 1 7 3 7;l 13 7 15 7;l 8 0 8 2;l 8 12 8 14"},
    {"camera.tga", 16, MAGENTA, "c FFFFFF;f 1 5 10 12;l 11 8 14 5;l 11 9 14 12;l 14 5 14 12"},
    // Procedural textures: a brick wall for a texture made by a generator,
    // and the empty frame crossed out for none.
    {"proctex.tga", 16, MAGENTA,
     "c C0C0C0;f 1 1 14 14;c B03020;f 1 1 6 3;f 8 1 14 3;f 1 5 2 7;f 4 5 10 7;f 12 5 14 7;f 1 9 6 11;f 8 9 14 11;"
     "f 1 13 2 14;f 4 13 10 14;f 12 13 14 14;c D05030;f 2 2 4 2;f 9 2 12 2;f 5 6 8 6;f 2 10 4 10;f 9 10 12 10"},
    {"procnone.tga", 16, MAGENTA, "c 808080;r 1 1 14 14;c C02020;l 2 2 13 13;l 2 13 13 2"},
    // The material editor's clone button: a material and its copy.
    {"matclone.tga", 18, MAGENTA, "c C04030;f 1 1 10 10;c 402010;r 1 1 10 10;c 30A050;f 7 7 16 16;c 103020;r 7 7 16 16"},
    // The gizmos of the vertex scale and rotate tools, 17 x 17, black outline,
    // red body, white centre: the centre (a four-way arrow cross), the scale
    // handle (a square with an arrow toward each corner) and the rotate
    // handle (two curved arrows).
    {"vtxcentre.tga", 17, MAGENTA, "c FF0000;p 8 0 11 3 9 3 9 7 13 7 13 5 16 8 13 11 13 9 9 9 9 13 11 13 8 16 5 13 7 13 7 9 3 9 3 11 0 8 3 5 3 7 7 7 7 3 5 3;c 000000;q 8 0 11 3 9 3 9 7 13 7 13 5 16 8 13 11 13 9 9 9 9 13 11 13 8 16 5 13 7 13 7 9 3 9 3 11 0 8 3 5 3 7 7 7 7 3 5 3;c FFFFFF;f 8 8 8 8"},
    {"vtxscale.tga", 17, MAGENTA,
     "c FF0000;f 5 5 11 11;c 000000;r 5 5 11 11;c FFFFFF;f 7 7 9 9;"
     "c FF0000;p 0 0 4 0 0 4;p 16 0 16 4 12 0;p 16 16 12 16 16 12;p 0 16 0 12 4 16;"
     "c 000000;q 0 0 4 0 0 4;q 16 0 16 4 12 0;q 16 16 12 16 16 12;q 0 16 0 12 4 16;"
     "l 2 2 5 5;l 14 2 11 5;l 14 14 11 11;l 2 14 5 11"},
    {"vtxrotate.tga", 17, MAGENTA,
     "c 000000;d 8 8 7;c FF0000;d 8 8 6;c 000000;d 8 8 4;c FF00FF;d 8 8 3;f 9 0 16 6;f 0 10 7 16;"
     "c FF0000;p 8 0 12 3 8 6;p 8 16 4 13 8 10;c 000000;l 8 0 12 3;l 12 3 8 6;l 8 16 4 13;l 4 13 8 10;c FFFFFF;f 7 7 9 9"},
    // The texture projector's gizmo handles: the centre (19 x 19, a
    // four-way arrow cross), the rotate handle (9 x 9, a ring) and the scale
    // handle (15 x 15, a square with a corner arrow); yellow, black outline.
    {"projmove.tga", 19, MAGENTA,
     "c FFD020;p 9 0 13 4 11 4 11 7 14 7 14 5 18 9 14 13 14 11 11 11 11 14 13 14 9 18 5 14 7 14 7 11 4 11 4 13 0 9 4 5 4 7 7 7 7 4 5 4;"
     "c 000000;q 9 0 13 4 11 4 11 7 14 7 14 5 18 9 14 13 14 11 11 11 11 14 13 14 9 18 5 14 7 14 7 11 4 11 4 13 0 9 4 5 4 7 7 7 7 4 5 4"},
    {"projrotate.tga", 9, MAGENTA, "c 000000;d 4 4 4;c FFD020;d 4 4 3;c 000000;d 4 4 1"},
    {"projscale.tga", 15, MAGENTA,
     "c FFD020;f 1 5 9 13;c 000000;r 1 5 9 13;c FFD020;p 14 0 14 6 8 0;c 000000;q 14 0 14 6 8 0;l 5 9 12 2"},
};

}  // namespace

// Taken from the table itself, so a new entry needs no count changed by hand.
int iconArtCount() { return (int)(sizeof icons / sizeof icons[0]); }

// Lets a caller walk the table by number. The entry belongs to the table and must not be freed; an
// index below 0 or past the end gives NULL.
const iconArtDef *iconArtAt(int i) { return i >= 0 && i < iconArtCount() ? &icons[i] : NULL; }

// Compares the whole name with case, from the start of the table, so of two entries with the same
// name only the first could be found. A NULL or unknown name gives NULL.
const iconArtDef *iconArtFind(const char *file)
{
  // The loop variable is a reference so that the address returned is that of the table's entry and
  // not of a local copy; iconArtBuiltin computes a slot number from it.
  for (const iconArtDef &a : icons)
    if (file && strcmp(a.file, file) == 0)
      return &a;
  return NULL;
}

// Draws a fresh raster on each call, which the caller owns and frees with rasterFree. The
// background colour is left in it as drawn. NULL comes back for no entry, for no raster and for a
// bad description; only the last of these sets why.
rasterDef *iconArtDraw(const iconArtDef *art, const char **why)
{
  if (!art)
    return NULL;
  // The whole raster starts in the entry's background colour, and the current colour starts at 0,
  // black, until the first c command.
  canvasDef c = {rasterNew(art->size, art->size, art->background), 0};
  if (!c.r)
    return NULL;
  if (!draw(&c, art->description, why)) {
    // A half drawn picture is never handed out: the raster was made here, so it has to be freed
    // here before NULL is returned.
    rasterFree(c.r);
    return NULL;
  }
  return c.r;
}

// One slot per table entry at the same position, NULL until that picture is first asked for. The
// size follows the table, so the two can't drift apart.
static rasterDef *builtins[sizeof icons / sizeof icons[0]];
// Decides whether iconArtBuiltin answers at all; while it is false, every name gives NULL.
static bool installed;

// Draws nothing yet; each picture is made when it is first requested. Calling it again changes
// nothing.
void iconArtInstall() { installed = true; }

// Gives the same raster for a name on each call. It stays owned by the slot: the caller must not
// free it or use it after iconArtFreeAll, and changes made to its pixels are seen by everyone who
// asks for that name.
rasterDef *iconArtBuiltin(const char *file)
{
  const iconArtDef *art = installed ? iconArtFind(file) : NULL;
  if (!art)
    return NULL;
  // The entry's distance from the start of the table is its slot number. The slot is taken by
  // reference, so that assigning r below stores the new raster for the next call.
  rasterDef *&r = builtins[art - icons];
  // A picture that failed to draw leaves its slot NULL, so the next request tries again.
  if (!r) {
    r = iconArtDraw(art);
    // Done once, when the slot is filled, so later calls get the finished raster. The replacement
    // has its top byte set, while a six digit colour in a description has it at 0, so drawn white
    // (0x00FFFFFF) stays different from the replaced background.
    if (r)
      rasterReplaceColor(r, ICON_ART_TRANSPARENT, 0xFFFFFFFFu);
  }
  return r;
}

// Every raster given out by iconArtBuiltin is gone after this, so callers must have dropped
// theirs. Pictures made by a direct call of iconArtDraw aren't touched.
void iconArtFreeAll()
{
  installed = false;
  for (rasterDef *&r : builtins) {
    rasterFree(r);
    // Clearing the slot keeps a second call from freeing the raster twice and makes iconArtBuiltin
    // draw it anew after another iconArtInstall.
    r = NULL;
  }
}
