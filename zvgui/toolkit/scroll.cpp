// Vertical and horizontal scroll bars.
#include "scroll.h"

#include <string.h>

#include "draw.h"
#include "wingraph.h"

static int thumbDrag;  // 1 while a press that landed on a thumb is held

void scrollBarReset() { thumbDrag = 0; }

// The bar seen along its length: `a` runs along it (y of a vertical bar, x of
// a horizontal one), `c` across it.  Every drawing call goes through here, so
// one painter serves both orientations.
struct barAxesDef {
  int horizontal;
  int a0, len;  // start and length along the bar
  int c0, wide; // start and thickness across it
};

static barAxesDef barAxes(const graphObjDef *w)
{
  if (w->type == GO_HSCROLL)
    return {1, w->left, w->width, w->top, w->height};
  return {0, w->top, w->height, w->left, w->width};
}

static void barLine(const barAxesDef *g, int a1, int c1, int a2, int c2)
{
  if (g->horizontal)
    drawLine(a1, c1, a2, c2);
  else
    drawLine(c1, a1, c2, a2);
}

static void barFill(const barAxesDef *g, int color, int a1, int c1, int a2, int c2)
{
  if (g->horizontal)
    goFill(color, a1, c1, a2, c2);
  else
    goFill(color, c1, a1, c2, a2);
}

// The frame painters are symmetric about the diagonal, so a box is the same
// call with its sides exchanged.
static void barBox(const barAxesDef *g, void (*box)(int, int, int, int), int a, int c, int alen, int clen)
{
  if (g->horizontal)
    box(a, c, alen, clen);
  else
    box(c, a, clen, alen);
}

static int clampValue(int v) { return v < 0 ? 0 : v > SCROLL_RANGE ? SCROLL_RANGE : v; }

static int thumbStart(const barAxesDef *g, int value)
{
  return g->a0 + (int)((int64_t)(g->len - SCROLL_THUMB - 2) * clampValue(value) / SCROLL_RANGE) + 1;
}

int scrollBarThumb(const graphObjDef *w)
{
  barAxesDef g = barAxes(w);
  return thumbStart(&g, w->scrollBar.value);
}

// Grip lines across the thumb: colour, inset from both sides, offset along.
static const uint8_t grips[8][3] = {
    {GO_SHADOW, 4, 3}, {GO_WHITE, 4, 2},  {GO_SHADOW, 5, 6},  {GO_WHITE, 5, 5},
    {GO_SHADOW, 4, 13}, {GO_WHITE, 4, 12}, {GO_SHADOW, 5, 10}, {GO_WHITE, 5, 9},
};

void scrollBarDraw(graphObjDef *w)
{
  barAxesDef g = barAxes(w);
  int a0 = g.a0, c0 = g.c0, aEnd = g.a0 + g.len, cEnd = g.c0 + g.wide, mid = g.c0 + g.wide / 2;
  w->scrollBar.value = clampValue(w->scrollBar.value);
  if (w->scrollBar.disabled) {
    barFill(&g, GO_FACE, a0, c0, aEnd, cEnd);
    barBox(&g, drawEtchedBox, a0, c0, g.len, g.wide);
    setColor(GO_SHADOW);
    barLine(&g, a0 + 3, mid, aEnd - 4, mid);
    setColor(GO_WHITE);
    barLine(&g, a0 + 4, mid + 1, aEnd - 3, mid + 1);
    return;
  }
  barFill(&g, GO_SHADOW, a0, c0, aEnd, cEnd);
  barBox(&g, drawDownBox, a0, c0, g.len, g.wide);
  setColor(GO_BLACK);
  barLine(&g, a0 + 3, mid, aEnd - 3, mid);
  int t = thumbStart(&g, w->scrollBar.value);
  barFill(&g, GO_FACE, t, c0 + 1, t + SCROLL_THUMB, cEnd - 1);
  barBox(&g, drawUpBox, t, c0 + 1, SCROLL_THUMB, g.wide - 2);
  for (const uint8_t *grip : grips) {
    setColor(grip[0]);
    barLine(&g, t + grip[2], c0 + grip[1], t + grip[2], cEnd - grip[1]);
  }
}

int scrollBarEvent(int kind, int x, int y, int, graphObjDef *w)
{
  if (w->scrollBar.disabled)
    return 1;
  barAxesDef g = barAxes(w);
  int p = g.horizontal ? x : y;
  int t = thumbStart(&g, w->scrollBar.value);
  int v = w->scrollBar.value;
  switch (kind) {
  case ZVEV_LEFT_DOWN:
    thumbDrag = t <= p && p <= t + SCROLL_THUMB;
    return 1;
  case ZVEV_LEFT_UP:
    thumbDrag = 0;
    if (p < t)
      v -= 100;
    else if (p > t + SCROLL_THUMB)
      v += 100;
    break;
  case ZVEV_DRAG:
    if (!thumbDrag)
      return 1;
    // A bar without room for the thumb to travel keeps its value.
    if (g.len - SCROLL_THUMB - 2 <= 0)
      return 1;
    {
      int64_t along = ((int64_t)p - g.a0 - 8) * SCROLL_RANGE / (g.len - SCROLL_THUMB - 2);
      v = along < 0 ? 0 : along > SCROLL_RANGE ? SCROLL_RANGE : (int)along;
    }
    break;
  default:
    return 1;
  }
  w->scrollBar.value = clampValue(v);
  graphObjDraw(w);
  return graphObjCall(w->scrollBar.callback, w);
}

graphObjDef scrollBarOf(const graphObjDef *owner, int left, int top, int width, int height, int value)
{
  graphObjDef bar;
  memset(&bar, 0, sizeof bar);
  bar.type = GO_VSCROLL;
  bar.window = owner->window;
  bar.parent = owner->parent;
  bar.left = left;
  bar.top = top;
  bar.width = width;
  bar.height = height;
  bar.scrollBar.value = value;
  return bar;
}

int scrollBarRoute(graphObjDef *bar, int32_t *dragging, int kind, int x, int y, int key)
{
  if (kind == ZVEV_LEFT_DOWN)
    *dragging = graphObjContains(bar, x, y);
  if (!*dragging)
    return 0;
  scrollBarEvent(kind, x, y, key, bar);
  if (kind == ZVEV_LEFT_UP)
    *dragging = 0;
  return 1;
}
