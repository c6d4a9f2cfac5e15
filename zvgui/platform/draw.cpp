// Colour, fonts, text, lines, ellipses, arcs, fills and the two-level clip,
// drawn into the current window's framebuffer.
//
// Every shape is computed in 64-bit (and 128-bit where products need it)
// coordinates and walked only over the part of it inside the clip, so huge or
// negative coordinates cost no more than the visible part and never reach
// memory outside the framebuffer.
#include "draw.h"

#include <limits.h>
#include <math.h>
#include <stdlib.h>

#include <utility>

#include "drawint.h"
#include "font.h"
#include "list.h"
#include "tables.h"
#include "zvmem.h"

namespace {

typedef __int128 wide;

int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t max64(int64_t a, int64_t b) { return a > b ? a : b; }

// Writes pixels inside the clip, by copy or exclusive-or, and collects the
// bounding box of what it touched for windowMarkDirty.
struct plotterDef {
  windowDef *w;
  winRectDef clip;
  uint32_t color;
  int xorMode;
  int touched;
  winRectDef box;
};

int plotterBegin(plotterDef *p, int xorMode)
{
  p->w = drawTarget(&p->clip);
  if (!p->w)
    return 0;
  p->color = p->w->color;
  p->xorMode = xorMode;
  p->touched = 0;
  p->box = winRectDef{0, 0, 0, 0};
  return 1;
}

// The box grows to hold (x, y), inside the clip.
void plotTouch(plotterDef *p, int64_t x, int64_t y)
{
  int32_t ix = (int32_t)x, iy = (int32_t)y;
  if (!p->touched) {
    p->box = winRectDef{ix, iy, ix + 1, iy + 1};
    p->touched = 1;
    return;
  }
  if (ix < p->box.left)
    p->box.left = ix;
  if (ix >= p->box.right)
    p->box.right = ix + 1;
  if (iy < p->box.top)
    p->box.top = iy;
  if (iy >= p->box.bottom)
    p->box.bottom = iy + 1;
}

// (x, y) lies inside the clip.
void plot(plotterDef *p, int64_t x, int64_t y)
{
  uint32_t *px = p->w->pixels + (size_t)y * (size_t)p->w->fbWidth + (size_t)x;
  *px = p->xorMode ? *px ^ p->color : p->color;
  plotTouch(p, x, y);
}

void plotterEnd(plotterDef *p)
{
  if (p->touched)
    windowMarkDirty(p->w, &p->box);
}

// ---- lines ----

// Pixel i of a line whose major coordinate runs u1 .. u1 + du (du >= 0) has
// the minor coordinate v1 + sv * round(i * dv / du), halves rounded away from
// v1.  The ends are put in the order of increasing major coordinate first, so
// the set does not depend on which end the caller names first.  Only the
// steps whose major coordinate lies inside the clip are walked.
void lineWalk(plotterDef &p, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
  int xMajor = llabs(x2 - x1) >= llabs(y2 - y1);
  if ((xMajor ? x2 - x1 : y2 - y1) < 0) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int64_t u1 = xMajor ? x1 : y1, v1 = xMajor ? y1 : x1;
  int64_t du = xMajor ? x2 - x1 : y2 - y1, dv = xMajor ? y2 - y1 : x2 - x1;
  int sv = dv < 0 ? -1 : 1;
  int64_t adv = llabs(dv);
  int64_t uLo = xMajor ? p.clip.left : p.clip.top, uHi = (xMajor ? p.clip.right : p.clip.bottom) - 1;
  int64_t vLo = xMajor ? p.clip.top : p.clip.left, vHi = (xMajor ? p.clip.bottom : p.clip.right) - 1;
  int64_t i0 = max64(0, uLo - u1), i1 = min64(du, uHi - u1);
  if (i0 > i1)
    return;
  // q and r: quotient and remainder of (2 i adv + du) / (2 du), stepped;
  // the first without a division for a line starting inside the clip, in
  // 64 bits where the product fits them (the usual cases).
  int64_t den = du > 0 ? 2 * du : 1, q, r;
  if (i0 == 0) {
    q = 0;
    r = du;
  } else if (i0 < ((int64_t)1 << 30) && adv < ((int64_t)1 << 30)) {
    int64_t num = 2 * i0 * adv + du;
    q = num / den;
    r = num % den;
  } else {
    wide num = (wide)2 * i0 * adv + du;
    q = (int64_t)(num / den);
    r = (int64_t)(num % den);
  }
  // The pixels are written here; the box takes the first and the last (the
  // minor coordinate only moves one way, so they span the rest).
  uint32_t *pixels = p.w->pixels, color = p.color;
  size_t stride = (size_t)p.w->fbWidth;
  int xorMode = p.xorMode;
  int64_t first = -1, last = -1, firstV = 0, lastV = 0;
  for (int64_t i = i0; i <= i1; i++) {
    int64_t v = v1 + sv * q;
    if (v >= vLo && v <= vHi) {
      int64_t x = xMajor ? u1 + i : v, y = xMajor ? v : u1 + i;
      uint32_t *px = pixels + (size_t)y * stride + (size_t)x;
      *px = xorMode ? *px ^ color : color;
      if (first < 0)
        first = i, firstV = v;
      last = i, lastV = v;
    } else if (sv > 0 ? v > vHi : v < vLo) {
      break;  // the line has left the clip for good
    }
    r += 2 * adv;
    if (r >= den) {
      r -= den;
      q++;
    }
  }
  if (first < 0)
    return;
  plotTouch(&p, xMajor ? u1 + first : firstV, xMajor ? firstV : u1 + first);
  plotTouch(&p, xMajor ? u1 + last : lastV, xMajor ? lastV : u1 + last);
}

void lineDraw(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int xorMode)
{
  plotterDef p;
  if (!plotterBegin(&p, xorMode))
    return;
  lineWalk(p, x1, y1, x2, y2);
  plotterEnd(&p);
}

// ---- ellipses ----

// Semi-axes beyond this are clamped so that every product below fits 128 bits.
const int64_t axisMax = (int64_t)1 << 30;

// The ellipse with semi-axes a, b holds the pixels (x, y) (relative to the
// centre) whose centres lie within the ellipse of semi-axes a + 1/2 and
// b + 1/2: 4 x^2 B^2 + 4 y^2 A^2 <= A^2 B^2 with A = 2a + 1, B = 2b + 1.  So it
// spans exactly -a .. a by -b .. b, and the rule treats x and y alike.
struct ellipseDef {
  int64_t a, b, A, B;
};

ellipseDef ellipseMake(int a, int b)
{
  ellipseDef e;
  e.a = min64(llabs((int64_t)a), axisMax);
  e.b = min64(llabs((int64_t)b), axisMax);
  e.A = 2 * e.a + 1;
  e.B = 2 * e.b + 1;
  return e;
}

int ellipseHolds(const ellipseDef &e, int64_t x, int64_t y)
{
  return (wide)4 * x * x * e.B * e.B + (wide)4 * y * y * e.A * e.A <= (wide)e.A * e.A * e.B * e.B;
}

// Half height of column x (0 <= x <= a): the largest y in 0..b held.  The
// estimate is corrected by the exact test.
int64_t ellipseHalfHeight(const ellipseDef &e, int64_t x)
{
  long double est = (long double)e.B * sqrtl((long double)(e.A * e.A - 4 * x * x)) / (2.0L * (long double)e.A);
  int64_t y = est < 0 ? 0 : est > (long double)e.b ? e.b : (int64_t)est;
  while (y < e.b && ellipseHolds(e, x, y + 1))
    y++;
  while (y > 0 && !ellipseHolds(e, x, y))
    y--;
  return y;
}

// The counter-clockwise sector between two rays from the centre (y up).
struct sectorDef {
  int full;
  int64_t sx, sy, ex, ey;
};

// 0 for directions in [0, 180) degrees, 1 for [180, 360).
int halfPlane(int64_t x, int64_t y) { return y > 0 || (y == 0 && x > 0) ? 0 : 1; }

// The direction of u comes before that of v, counting angles from 0 degrees.
int angleBefore(int64_t ux, int64_t uy, int64_t vx, int64_t vy)
{
  int hu = halfPlane(ux, uy), hv = halfPlane(vx, vy);
  if (hu != hv)
    return hu < hv;
  return (wide)ux * vy - (wide)uy * vx > 0;
}

int sectorHolds(const sectorDef &s, int64_t x, int64_t y)
{
  if (s.full || (x == 0 && y == 0))
    return 1;
  int afterStart = !angleBefore(x, y, s.sx, s.sy), beforeEnd = !angleBefore(s.ex, s.ey, x, y);
  if (!angleBefore(s.ex, s.ey, s.sx, s.sy))
    return afterStart && beforeEnd;
  return afterStart || beforeEnd;  // the arc runs through 0 degrees
}

int wholeDegrees(float deg)
{
  if (!isfinite(deg))
    return 0;
  int d = (int)fmod((double)deg, 360.0);
  return d < 0 ? d + 360 : d;
}

// floor(v / 4096), the arithmetic shift of the end point formula.
int64_t shiftDown12(int64_t v) { return v >= 0 ? v >> 12 : -((-v + 4095) >> 12); }

// The ray through the arc's end point at deg.  A small ellipse can round its
// end point onto the centre; the unrounded point keeps the direction then.
void arcRay(const ellipseDef &e, int deg, int64_t *x, int64_t *y)
{
  int64_t c = fixedCos(deg), s = fixedSin(deg);
  *x = shiftDown12(e.a * c);
  *y = shiftDown12(e.b * s);
  if (*x == 0 && *y == 0) {
    *x = e.a * c;
    *y = e.b * s;
  }
  if (*x == 0 && *y == 0) {
    *x = c;
    *y = s;
  }
}

enum { ELLIPSE_OUTLINE, ELLIPSE_FILL };

// Column by column over the columns inside the clip.  The filled ellipse is
// -h(x) .. h(x) in column x; the outline keeps the pixels of a column from
// h(x) down to just above the next column's h (at least h(x) itself), and
// all of the last column, mirrored: an 8-connected ring in which every pixel
// occurs once.
void ellipseDraw(int xc, int yc, int a, int b, int kind, const sectorDef *sector, int xorMode)
{
  plotterDef p;
  if (!plotterBegin(&p, xorMode))
    return;
  ellipseDef e = ellipseMake(a, b);
  int64_t x0 = max64(-e.a, (int64_t)p.clip.left - xc), x1 = min64(e.a, (int64_t)p.clip.right - 1 - xc);
  int64_t yMin = (int64_t)p.clip.top - yc, yMax = (int64_t)p.clip.bottom - 1 - yc;
  for (int64_t x = x0; x <= x1; x++) {
    int64_t ax = llabs(x), h = ellipseHalfHeight(e, ax), lo = 0;
    if (kind == ELLIPSE_OUTLINE && ax < e.a)
      lo = min64(ellipseHalfHeight(e, ax + 1) + 1, h);
    // Rows -h .. -lo and lo .. h, the row 0 once.
    int64_t ranges[2][2] = {{-h, -lo}, {lo == 0 ? 1 : lo, h}};
    for (auto &range : ranges)
      for (int64_t y = max64(range[0], yMin); y <= min64(range[1], yMax); y++)
        if (!sector || sectorHolds(*sector, x, -y))
          plot(&p, xc + x, yc + y);
  }
  plotterEnd(&p);
}

void arcDraw(int xc, int yc, int a, int b, float fromDeg, float toDeg, int xorMode)
{
  ellipseDef e = ellipseMake(a, b);
  int from = wholeDegrees(fromDeg), to = wholeDegrees(toDeg);
  sectorDef s;
  s.full = from == to;
  arcRay(e, from, &s.sx, &s.sy);
  arcRay(e, to, &s.ex, &s.ey);
  // Only equal angles give the whole ring: distinct angles whose rays
  // coincide (a flattened ellipse) give the pixels on that ray.
  ellipseDraw(xc, yc, a, b, ELLIPSE_OUTLINE, &s, xorMode);
}

// [v, v + 1) for the inclusive bound v, kept inside 32 bits.
int32_t exclusiveEdge(int v) { return v == INT_MAX ? INT_MAX : v + 1; }

winRectDef inclusiveRect(int l, int t, int r, int b)
{
  return winRectDef{l, t, exclusiveEdge(r), exclusiveEdge(b)};
}

const fontDef *fontOf(const windowDef *w)
{
  return w ? fontSelect(w->fontSize, w->fontFace, w->fontStyle) : fontDefault();
}

// Bounding box of the ink of s drawn at (x, yBottom); 0 when there is none.
int textInk(const fontDef *f, const char *s, int x, int yBottom, winRectDef *out)
{
  int64_t pen = x, base = (int64_t)yBottom - f->descent;
  int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;
  for (const unsigned char *c = (const unsigned char *)s; *c; c++) {
    if (*c < FONT_FIRST_CHAR)
      continue;
    const fontGlyphDef *g = &f->glyphs[*c - FONT_FIRST_CHAR];
    if (g->width && g->height) {
      l = min64(l, pen + g->left);
      r = max64(r, pen + g->left + g->width);
      t = min64(t, base - g->top);
      b = max64(b, base - g->top + g->height);
    }
    pen += g->advance;
  }
  if (l >= r)
    return 0;
  out->left = (int32_t)max64(l, INT_MIN);
  out->top = (int32_t)max64(t, INT_MIN);
  out->right = (int32_t)min64(r, INT_MAX);
  out->bottom = (int32_t)min64(b, INT_MAX);
  return 1;
}

}  // namespace

// ---- shared with image.cpp ----

windowDef *drawTarget(winRectDef *clip)
{
  windowDef *w = currentWindowDef();
  if (!w || !w->pixels || !windowClipRect(w, clip))
    return NULL;
  return w;
}

uint32_t drawIndexColor(int index)
{
  int r, g, b;
  colorIndexToComponents(index & 0xFF, &r, &g, &b);
  return (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

// ---- colour and font ----

void setColor(int index)
{
  windowDef *w = currentWindowDef();
  if (!w)
    return;
  w->colorIndex = index & 0xFF;
  w->color = drawIndexColor(index);
}

void setFont(int size, int face, int style)
{
  windowDef *w = currentWindowDef();
  if (!w)
    return;
  w->fontSize = size;
  w->fontFace = face;
  w->fontStyle = style;
}

const fontDef *currentFont() { return fontOf(currentWindowDef()); }

uint32_t rgbToColorref(uint32_t rgb) { return (rgb & 0xFF00FF00u) | (rgb >> 16 & 0xFF) | (rgb & 0xFF) << 16; }

// ---- text ----

void drawString(const char *s, int x, int y)
{
  winRectDef clip, ink;
  windowDef *w = drawTarget(&clip);
  if (!w || !s)
    return;
  const fontDef *f = fontOf(w);
  fontClipDef fc = {clip.left, clip.top, clip.right, clip.bottom};
  fontDrawText(w->pixels, w->fbWidth, w->fbHeight, w->fbWidth, &fc, f, s, x, y, w->color);
  if (textInk(f, s, x, y, &ink)) {
    winRectIntersect(&ink, &ink, &clip);
    if (!winRectEmpty(&ink))
      windowMarkDirty(w, &ink);
  }
}

void putChar(int ch, int x, int y)
{
  char s[2] = {(char)(ch & 0xFF), 0};
  drawString(s, x, y);
}

void stringExtent(const char *s, int *w, int *h)
{
  const fontDef *f = currentFont();
  if (w)
    *w = fontTextWidth(f, s);
  if (h)
    *h = fontCellHeight(f);
}

// ---- shapes ----

void drawPixel(int x, int y) { lineDraw(x, y, x, y, 0); }
void drawLine(int x1, int y1, int x2, int y2) { lineDraw(x1, y1, x2, y2, 0); }
void drawLines(const int *ends, int count)
{
  plotterDef p;
  if (count <= 0 || !plotterBegin(&p, 0))
    return;
  for (int k = 0; k < count; k++, ends += 4)
    lineWalk(p, ends[0], ends[1], ends[2], ends[3]);
  plotterEnd(&p);
}
void drawXorLine(int x1, int y1, int x2, int y2) { lineDraw(x1, y1, x2, y2, 1); }

void drawEllipse(int xc, int yc, int a, int b) { ellipseDraw(xc, yc, a, b, ELLIPSE_OUTLINE, NULL, 0); }
void drawFillEllipse(int xc, int yc, int a, int b) { ellipseDraw(xc, yc, a, b, ELLIPSE_FILL, NULL, 0); }

void drawArcEllipse(int xc, int yc, int a, int b, float fromDeg, float toDeg)
{
  arcDraw(xc, yc, a, b, fromDeg, toDeg, 0);
}

void drawXorArcEllipse(int xc, int yc, int a, int b, float fromDeg, float toDeg)
{
  arcDraw(xc, yc, a, b, fromDeg, toDeg, 1);
}

void drawFillRectangle(int x1, int y1, int x2, int y2)
{
  winRectDef clip;
  windowDef *w = drawTarget(&clip);
  if (!w)
    return;
  winRectDef r = inclusiveRect(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1);
  winRectIntersect(&r, &r, &clip);
  if (winRectEmpty(&r))
    return;
  for (int y = r.top; y < r.bottom; y++) {
    uint32_t *row = w->pixels + (size_t)y * (size_t)w->fbWidth;
    for (int x = r.left; x < r.right; x++)
      row[x] = w->color;
  }
  windowMarkDirty(w, &r);
}

// ---- clip ----

void setClipRect(int l, int t, int r, int b)
{
  windowDef *w = currentWindowDef();
  if (!w)
    return;
  w->hasClip = !(l == 0 && t == 0 && r == 0 && b == 0);
  w->clipRect = w->hasClip ? inclusiveRect(l, t, r, b) : winRectDef{0, 0, 0, 0};
}

void setSuperClip(int l, int t, int r, int b)
{
  windowDef *w = currentWindowDef();
  if (!w)
    return;
  if (l == 0 && t == 0 && r == 0 && b == 0) {
    if (w->superClipList)
      memFree(listRemoveNth(&w->superClipList, 0));
  } else {
    winRectDef *rect = (winRectDef *)memAlloc(sizeof(winRectDef));
    if (rect) {
      *rect = inclusiveRect(l, t, r, b);
      if (!listAdd(&w->superClipList, rect))
        memFree(rect);
    }
  }
  w->hasSuperClip = w->superClipList != NULL;
  if (w->hasSuperClip) {
    w->superClipRect = *(winRectDef *)w->superClipList->item;
    for (listDef *n = w->superClipList->next; n; n = n->next)
      winRectIntersect(&w->superClipRect, &w->superClipRect, (winRectDef *)n->item);
  }
  setClipRect(0, 0, 0, 0);
}
