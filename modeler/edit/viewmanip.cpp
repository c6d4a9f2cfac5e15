// The manipulators of the UV view: rotate, move and scale handles placed
// along the manipulator's direction, its perpendicular and the diagonal, with
// their lines, circle and icons.
#include <math.h>

#include "draw.h"
#include "raster.h"
#include "view.h"


// Icon kinds and their sizes.
enum { ICON_CENTRE, ICON_ROTATE, ICON_MOVE, ICON_SCALE, ICON_UNIFORM };
// Indexed by icon kind, so the order must follow the enum. The sizes are odd to give each icon a
// middle pixel.
static const int iconSizes[] = {13, 9, 19, 15, 15};

// A built-in handle icon: black outline, transparent around, in a colour.
static rasterDef *handleIcon(int kind, uint32_t rgb)
{
  int n = iconSizes[kind], c = n / 2;
  // 0xFFFFFFFF marks transparent pixels. The white handles use 0x00FFFFFF, which differs in the
  // top byte and so stays visible.
  rasterDef *r = rasterNew(n, n, 0xFFFFFFFF);
  if (!r)
    return NULL;
  auto put = [&](int x, int y, uint32_t v) {
    if (x >= 0 && y >= 0 && x < n && y < n)
      r->pixels[y * n + x] = v;
  };
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      int dx = x - c, dy = y - c, ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
      switch (kind) {
        case ICON_CENTRE:  // diamond with a square hole
          if (ax + ay <= c)
            put(x, y, ax + ay == c ? 0 : (ax <= 2 && ay <= 2 ? 0xFFFFFFFF : rgb));
          break;
        case ICON_ROTATE: {  // small ring
          // Squared distances avoid a root. With c 4, values 9 to 16 are black, 1 to 8 coloured,
          // and only the middle pixel is transparent.
          int d2 = dx * dx + dy * dy;
          if (d2 <= c * c)
            put(x, y, d2 >= (c - 1) * (c - 1) ? 0 : d2 >= (c - 3) * (c - 3) ? rgb : 0xFFFFFFFF);
          break;
        }
        case ICON_MOVE:  // four-way arrow cross
          // With c 9 the arms are three pixels wide and reach 7 from the middle. The heads start
          // at 3 with a half width of 4 and narrow outwards.
          if ((ax <= 1 && ay <= c - 2) || (ay <= 1 && ax <= c - 2) || (ay <= c - ax - 2 && ay <= 4 && ax >= c - 6) ||
              (ax <= c - ay - 2 && ax <= 4 && ay >= c - 6))
            put(x, y, rgb);
          break;
        // The square spans 4 pixels each way with a black border; the diagonal pixels from 5 to 7
        // form the arrows.
        default:  // square, with arrows at the corners (one for the uniform scale)
          if (ax <= 4 && ay <= 4)
            put(x, y, ax == 4 || ay == 4 ? 0 : rgb);
          else if (ax == ay && (kind == ICON_SCALE || (dx < 0 && dy < 0)))
            put(x, y, rgb);
          break;
      }
    }
  return r;
}

// Centres the icon on x, y. The image and the raster live only for this call, and the raster is
// freed even when no image could be made.
static void putIcon(int kind, uint32_t rgb, int x, int y)
{
  rasterDef *r = handleIcon(kind, rgb);
  if (!r)
    return;
  int id = imageFromRaster(r);
  if (id) {
    putImage(id, x - r->width / 2, y - r->height / 2);
    freeImage(id);
  }
  rasterFree(r);
}

// Flag 1 shows rotate, 2 move and 4 scale. Slot 0 (the origin) and slot 1 (the direction) are
// read; the handle slots are rewritten in the document on each draw, before any icon is placed
// from them.
void drawManipulators(graphObjDef *w, int flags)
{
  viewDef *v = viewOf(w);
  point3dDef *slot = v->doc->uvManipulator;
  int iw = 0, ih = 0;
  imageSize(v->displayBitmap, &iw, &ih);
  // Top left corner of the displayed bitmap, from which slot positions are measured. In a window
  // 800 wide, a shift of 20 and a bitmap of 256 give 292 from the left edge.
  int x0 = w->left + w->width / 2 + viewTrunc(v->matrix.m[3]) - iw / 2;
  int y0 = w->top + w->height / 2 - viewTrunc(v->matrix.m[7]) - ih / 2;
  float zoom = v->zoom > 0.0f ? v->zoom : 1.0f;
  auto pixel = [&](const point3dDef &p, int *x, int *y) {
    *x = viewTrunc(p.x * zoom) + x0;
    *y = viewTrunc(p.y * zoom) + y0;
  };
  const point3dDef O = slot[0];
  float dx = slot[1].x, dy = slot[1].y;
  float px = -dy, py = dx;
  // The diagonal is the unit vector opposite the sum of direction and perpendicular. Direction
  // (1,0) gives about (-0.71,-0.71), up and left on screen, away from both other handles. A zero
  // direction gives a zero diagonal instead of a division by zero.
  float n = sqrtf((dx - dy) * (dx - dy) + (dx + dy) * (dx + dy));
  float gx = n > 0.0f ? -(dx - dy) / n : 0.0f, gy = n > 0.0f ? -(dx + dy) / n : 0.0f;
  // Dividing by zoom cancels the multiplication in pixel, so handles keep their screen distance: r
  // 50 at zoom 2 is stored as 25 units.
  auto place = [&](int i, float ux, float uy, int r) {
    slot[i] = O;
    slot[i].x = O.x + ux * (float)r / zoom;
    slot[i].y = O.y + uy * (float)r / zoom;
  };
  const int R = 50;
  // Running radius that stacks the handles outwards without overlap. With all flags set, move sits
  // at 65, scale at 86 and uniform scale at 109.
  int r = R;
  place(4, dx, dy, R);
  place(7, px, py, R);
  if (flags & 1)
    r += iconSizes[ICON_ROTATE] / 2;
  // With move alone there is no centre icon, so the free move handle takes the origin; otherwise
  // it moves out along the diagonal.
  int diagonal = (flags & 5) != 0;
  if (flags & 2) {
    r += iconSizes[ICON_MOVE] / 2 + 2;
    place(3, dx, dy, r);
    place(6, px, py, r);
    if (diagonal)
      place(12, gx, gy, r);
    else
      slot[12] = O;
    r += iconSizes[ICON_MOVE] / 2;
  }
  if (flags & 4) {
    r += iconSizes[ICON_SCALE] * 14 / 20 + 2;
    place(5, dx, dy, r);
    place(8, px, py, r);
    place(14, gx, gy, r);
    r += iconSizes[ICON_UNIFORM] * 14 / 10 + 2;
    place(15, gx, gy, r);
  }
  int ox, oy, ax, ay, bx, by;
  pixel(O, &ox, &oy);
  pixel(slot[4], &ax, &ay);
  pixel(slot[7], &bx, &by);
  int gex = ox + viewTrunc(R * gx), gey = oy + viewTrunc(R * gy);
  int diagonalLine = (flags & 4) || ((flags & 2) && (flags & 5));
  // Shadow: the more horizontal line doubled above and below, the other left
  // and right.
  setColor(0);
  int pHorizontal = fabsf(dy) >= fabsf(dx);
  for (int s = -1; s <= 1; s += 2) {
    if (pHorizontal) {
      drawLine(ox, oy + s, bx, by + s);
      drawLine(ox + s, oy, ax + s, ay);
    } else {
      drawLine(ox, oy + s, ax, ay + s);
      drawLine(ox + s, oy, bx + s, by);
    }
    if (diagonalLine)
      drawLine(ox, oy + s, gex, gey + s);
  }
  if (flags & 1) {
    drawEllipse(ox, oy, R - 1, R - 1);
    drawEllipse(ox, oy, R + 1, R + 1);
  }
  // The coloured lines go over the middle of the shadow drawn above, leaving a dark edge on both
  // sides.
  setColor(180);
  drawLine(ox, oy, ax, ay);
  setColor(30);
  drawLine(ox, oy, bx, by);
  setColor(215);
  if (flags & 1)
    drawEllipse(ox, oy, R, R);
  if (diagonalLine)
    drawLine(ox, oy, gex, gey);
  const uint32_t red = 0xFF0000, green = 0x00FF00, white = 0xFFFFFF;
  // Icons come after all the lines so that they cover the line ends.
  if (flags & 5)
    putIcon(ICON_CENTRE, white, ox, oy);
  int x, y;
  if (flags & 1) {
    putIcon(ICON_ROTATE, red, ax, ay);
    putIcon(ICON_ROTATE, green, bx, by);
  }
  if (flags & 2) {
    const int slots[3] = {3, 6, 12};
    const uint32_t colours[3] = {red, green, white};
    for (int i = 0; i < 3; i++) {
      pixel(slot[slots[i]], &x, &y);
      putIcon(ICON_MOVE, colours[i], x, y);
    }
  }
  if (flags & 4) {
    const int slots[4] = {5, 8, 14, 15};
    const uint32_t colours[4] = {red, green, white, white};
    for (int i = 0; i < 4; i++) {
      pixel(slot[slots[i]], &x, &y);
      putIcon(i == 3 ? ICON_UNIFORM : ICON_SCALE, colours[i], x, y);
    }
  }
}
