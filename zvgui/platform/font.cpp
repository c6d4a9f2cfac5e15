// Selection, measuring and drawing of the baked fonts (tables in fontdata.cpp).
#include "font.h"

#include <assert.h>
#include <limits.h>

static_assert(FONT_GLYPHS == 256 - FONT_FIRST_CHAR, "the tables cover cp1252 32..255");

// ORDER FONT SIZE: the table's size slots hold the cells 12, 13, 15, 20, 22.
// setFont's size codes: 1 -> 13, 2 -> 20, 3 -> 12, 4 -> 22, others -> 15.
static int sizeSlot(int size)
{
  switch (size) {
  case 1: return 1;
  case 2: return 3;
  case 3: return 0;
  case 4: return 4;
  default: return 2;
  }
}

const fontDef *fontSelect(int size, int face, int style)
{
  int faceSlot = face == 1 ? 1 : 0;
  return &fontTable[(faceSlot * FONT_SIZES + sizeSlot(size)) * FONT_STYLES + (style & 3)];
}

const fontDef *fontDefault() { return fontSelect(0, 0, 0); }

static const fontGlyphDef *glyphOf(const fontDef *f, int ch)
{
  ch &= 0xFF;
  return ch < FONT_FIRST_CHAR ? nullptr : &f->glyphs[ch - FONT_FIRST_CHAR];
}

int fontCharAdvance(const fontDef *f, int ch)
{
  const fontGlyphDef *g = glyphOf(f ? f : fontDefault(), ch);
  return g ? g->advance : 0;
}

int fontTextWidth(const fontDef *f, const char *s)
{
  if (!s)
    return 0;
  if (!f)
    f = fontDefault();
  int64_t w = 0;
  for (const unsigned char *p = (const unsigned char *)s; *p && w < INT_MAX; p++)
    w += fontCharAdvance(f, *p);
  return w < INT_MAX ? (int)w : INT_MAX;
}

int fontCellHeight(const fontDef *f) { return (f ? f : fontDefault())->cellHeight; }

// The pen is kept in 64 bits so that no x, however far off, overflows.
void fontDrawText(uint32_t *pixels, int width, int height, int stride, const fontClipDef *clip,
                  const fontDef *f, const char *s, int x, int yBottom, uint32_t rgb)
{
  if (!pixels || !s || width <= 0 || height <= 0)
    return;
  assert(stride >= width && "rows hold at least width pixels");
  if (!f)
    f = fontDefault();
  int64_t cx0 = 0, cy0 = 0, cx1 = width, cy1 = height;
  if (clip) {
    if (clip->x0 > cx0) cx0 = clip->x0;
    if (clip->y0 > cy0) cy0 = clip->y0;
    if (clip->x1 < cx1) cx1 = clip->x1;
    if (clip->y1 < cy1) cy1 = clip->y1;
  }
  if (cx0 >= cx1 || cy0 >= cy1)
    return;
  int64_t baseline = (int64_t)yBottom - f->descent;
  int64_t pen = x;
  for (const unsigned char *p = (const unsigned char *)s; *p; p++) {
    const fontGlyphDef *g = glyphOf(f, *p);
    if (!g)
      continue;
    // Glyphs reach at most a few pixels left of their pen, so once the pen
    // is far past the clip nothing more can show.
    if (pen - 128 >= cx1)
      break;
    int64_t gx = pen + g->left, gy = baseline - g->top;
    pen += g->advance;
    int64_t r0 = cy0 - gy, r1 = cy1 - gy, c0 = cx0 - gx, c1 = cx1 - gx;
    if (r0 < 0) r0 = 0;
    if (c0 < 0) c0 = 0;
    if (r1 > g->height) r1 = g->height;
    if (c1 > g->width) c1 = g->width;
    const uint8_t *bits = f->bits + g->offset;
    for (int64_t r = r0; r < r1; r++) {
      int64_t at = (gy + r) * stride + gx, bit = r * g->width + c0;
      for (int64_t c = c0; c < c1; c++, bit++)
        if (bits[bit >> 3] & (0x80 >> (bit & 7)))
          pixels[at + c] = rgb;
    }
  }
}
