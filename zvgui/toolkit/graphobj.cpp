// Widget dispatch, focus commit, parent clipping and the frame painters.
#include "graphobj.h"

#include <errno.h>
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "button.h"
#include "contain.h"
#include "draw.h"
#include "font.h"
#include "input.h"
#include "label.h"
#include "menu.h"
#include "raster.h"
#include "scroll.h"
#include "selist.h"
#include "textedit.h"
#include "wingraph.h"

static_assert(sizeof(graphObjHeaderDef) <= sizeof(graphObjDef), "header is a prefix");
static_assert(offsetof(graphObjHeaderDef, window) == offsetof(graphObjDef, window), "header order");
static_assert(offsetof(graphObjHeaderDef, top) == offsetof(graphObjDef, top), "header order");
static_assert(offsetof(graphObjHeaderDef, resize) == offsetof(graphObjDef, resize), "header order");
static_assert(offsetof(graphObjHeaderDef, focus) == offsetof(graphObjDef, focus), "header order");
static_assert(offsetof(graphObjHeaderDef, user) == offsetof(graphObjDef, user), "header order");
static_assert(offsetof(graphObjHeaderDef, parent) == offsetof(graphObjDef, parent), "header order");

// ---- dispatch ----

// A painter runs inside the painting protocol; a NULL painter paints nothing
// and a NULL handler answers 1.  Families whose widgets are still to come
// have NULL entries: their records exist, they are inert.
struct goFamilyDef {
  void (*paint)(graphObjDef *w);
  graphObjEventFn event;
  uint8_t focusable;
  uint8_t passive;
};

// ORDER GOTYPE
static const goFamilyDef goFamilies[] = {
    {NULL, NULL, 1, 0},                           // 0 free widget (graphObjDraw calls drawFn)
    {buttonPaint, pushButtonEvent, 1, 0},         // 1 push button
    {radioButtonPaint, radioButtonEvent, 1, 0},   // 2 radio button
    {inputPaint, inputEvent, 1, 0},               // 3 text input
    {promptPaint, NULL, 0, 1},                    // 4 prompt
    {textBlockPaint, NULL, 0, 1},                 // 5 text block
    {scrollBarDraw, scrollBarEvent, 0, 0},        // 6 vertical scroll bar
    {scrollBarDraw, scrollBarEvent, 0, 0},        // 7 horizontal scroll bar
    {selectListPaint, selectListEvent, 1, 0},     // 8 select list
    {comboPaint, comboEvent, 0, 0},               // 9 combo
    {groupFramePaint, NULL, 0, 1},                // 10 group frame
    {picturePaint, pictureEvent, 0, 0},           // 11 picture
    {menuPaint, menuEvent, 0, 0},                 // 12 menu
    {shapePaint, NULL, 0, 1},                     // 13 shape
    {textEditPaint, textEditEvent, 1, 0},         // 14 text editor
    {toolBarPaint, toolBarEvent, 0, 0},           // 15 tool bar
    {captionPaint, NULL, 0, 1},                   // 16 caption plate
    {progressBarPaint, NULL, 0, 1},               // 17 progress bar
    {radioGroupPaint, radioGroupEvent, 0, 0},     // 18 radio group
    {scrollPanelPaint, scrollPanelEvent, 1, 0},   // 19 scrolled panel
    {gridPaint, gridEvent, 1, 0},                 // 20 grid
    {boxPaint, boxEvent, 1, 0},                   // 21 fold box
    {menuBarPaint, menuBarEvent, 1, 0},           // 22 menu bar
    {sliderPaint, sliderEvent, 0, 0},             // 23 slider
    {multiPagePaint, multiPageEvent, 1, 0},       // 24 tab pages
    {buttonPaint, toggleButtonEvent, 1, 0},       // 25 toggle button
    {splitterPaint, splitterEvent, 0, 0},         // 26 splitter
    {spinnerPaint, spinnerEvent, 1, 0},           // 27 integer spinner
    {spinnerPaint, spinnerEvent, 1, 0},           // 28 float spinner
};
static_assert(sizeof goFamilies / sizeof goFamilies[0] == GO_TYPE_COUNT, "one family per widget type");

void graphObjPaintBegin(graphObjDef *w)
{
  if (w->window)
    selectWindow(*w->window);
  if (w->parent)
    graphObjClipParents(w->parent, 1);
}

void graphObjPaintEnd(graphObjDef *w)
{
  if (w->parent)
    graphObjClipParents(w->parent, 0);
}

void graphObjDraw(graphObjDef *w)
{
  if (!w || w->type >= GO_TYPE_COUNT)
    return;
  if (w->type == GO_FREE) {
    if (w->app.drawFn)
      w->app.drawFn(w);
    return;
  }
  const goFamilyDef *f = &goFamilies[w->type];
  if (!f->paint)
    return;
  graphObjPaintBegin(w);
  f->paint(w);
  graphObjPaintEnd(w);
}

int graphObjEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  if (!w || w->type >= GO_TYPE_COUNT)
    return 1;
  if (w->type == GO_FREE)
    return w->app.eventFn ? w->app.eventFn(kind, x, y, key, w) : 1;
  const goFamilyDef *f = &goFamilies[w->type];
  return f->event ? f->event(kind, x, y, key, w) : 1;
}

bool graphObjFocusable(const graphObjDef *w)
{
  return w && w->type < GO_TYPE_COUNT && goFamilies[w->type].focusable;
}

bool graphObjPassive(const graphObjDef *w)
{
  return !w || w->type >= GO_TYPE_COUNT || goFamilies[w->type].passive;
}

bool graphObjTypedChar(int key) { return key >= 0x20 && key <= 0xFF && key != 0x7F; }

bool graphObjContains(const graphObjDef *w, int x, int y)
{
  // 64-bit sums: a widget near INT_MAX must not wrap into a hit.
  return w && w->left < x && (int64_t)x < (int64_t)w->left + w->width && w->top < y &&
         (int64_t)y < (int64_t)w->top + w->height;
}

void graphObjPlace(graphObjDef *w, int left, int top, int width, int height)
{
  w->left = left;
  w->top = top;
  w->width = width;
  w->height = height;
}

void graphObjMoveTo(graphObjDef *w, int left, int top) { graphObjPlace(w, left, top, w->width, w->height); }

// ---- focus commit ----

static int commitList(listDef *children)
{
  int all = 1;
  for (listDef *n = children; n; n = n->next)
    if (!graphObjCommit((graphObjDef *)n->item))
      all = 0;
  return all;
}

static int commitGrid(graphObjDef *g)
{
  if (!g->grid.cells || g->grid.columns <= 0 || g->grid.rows <= 0)
    return 1;
  int columns = g->grid.columns < 128 ? g->grid.columns : 128;
  int rows = g->grid.rows < 128 ? g->grid.rows : 128;
  int all = 1;
  for (int i = 0; i < columns * rows; i++)
    if (g->grid.cells[i] && !graphObjCommit(g->grid.cells[i]))
      all = 0;
  return all;
}

// The decimal number the text starts with, its whole part (toward zero),
// kept within int; 0 when it holds none.  A fraction or an exponent typed
// into an integer spinner is read, not cut off ("1e3" is 1000, not 1).
static int parseInt(const char *text)
{
  double v = strtod(text, NULL);
  if (v != v)
    return 0;
  if (v >= (double)INT_MAX)
    return INT_MAX;
  if (v <= (double)INT_MIN)
    return INT_MIN;
  return (int)v;
}

static float parseFloat(const char *text)
{
  double v = strtod(text, NULL);
  if (v != v)
    return 0.0f;
  if (v > 3.0e38)
    return 3.0e38f;
  if (v < -3.0e38)
    return -3.0e38f;
  return (float)v;
}

// The parsed value clamped as the spinner's bounds say (min, then max),
// printed back, and the callback told.
template <typename spinT, typename valueT>
static int commitSpin(graphObjDef *w, spinT *s, valueT v, const char *format)
{
  if ((s->bounds & 2) && v < s->min)
    v = s->min;
  if ((s->bounds & 1) && v > s->max)
    v = s->max;
  s->value = v;
  snprintf(s->text, sizeof s->text, format, v);
  return graphObjCall(s->callback, w);
}

static int commitIntSpin(graphObjDef *w)
{
  w->intSpin.text[GO_SPIN_CHARS - 1] = 0;
  return commitSpin(w, &w->intSpin, parseInt(w->intSpin.text), "%d");
}

static int commitFloatSpin(graphObjDef *w)
{
  w->floatSpin.text[GO_SPIN_CHARS - 1] = 0;
  return commitSpin(w, &w->floatSpin, parseFloat(w->floatSpin.text), "%g");
}

int graphObjCommit(graphObjDef *w)
{
  if (!w)
    return 1;
  int result;
  switch (w->type) {
  case GO_SCROLL_PANEL: result = commitList(w->scrollPanel.children); break;
  case GO_BOX: result = commitList(w->box.children); break;
  case GO_GRID: result = commitGrid(w); break;
  default:
    if (!w->focus)
      return 1;
    switch (w->type) {
    case GO_INPUT: result = graphObjCall(w->input.enterFn, w); break;
    case GO_INT_SPIN: result = commitIntSpin(w); break;
    case GO_FLOAT_SPIN: result = commitFloatSpin(w); break;
    default: result = 1; break;
    }
    break;
  }
  w->focus = 0;
  graphObjDraw(w);
  return result;
}

// ---- parent clipping ----

// A parent chain longer than this is a loop in the records; the walk stops
// there, pushing and popping the same number of clips.
#define GO_MAX_DEPTH 64

int graphObjClipParents(graphObjDef *parent, int on)
{
  if (!parent)
    return 0;
  int depth = 0;
  for (graphObjDef *p = parent; p && depth < GO_MAX_DEPTH; p = p->parent, depth++) {
    if (!on) {
      setSuperClip(0, 0, 0, 0);
      continue;
    }
    int r = p->left + p->width, b = p->top + p->height;
    if (p->left == 0 && p->top == 0 && r == 0 && b == 0)
      setSuperClip(1, 1, 0, 0);  // (0, 0, 0, 0) would pop: push an empty clip instead
    else
      setSuperClip(p->left, p->top, r, b);
  }
  return 1;
}

// ---- small helpers ----

int noAction(graphObjDef *) { return 1; }

int ignoreEvent(int, int, int, int, graphObjDef *) { return 1; }

int textLineHeight() { return lineHeight + 2; }

int graphObjCall(graphObjCallbackFn fn, graphObjDef *w) { return fn ? fn(w) : 1; }

void goFill(int color, int x1, int y1, int x2, int y2)
{
  setColor(color);
  drawFillRectangle(x1, y1, x2, y2);
}

void goRasterSize(const rasterDef *r, int *w, int *h)
{
  *w = r ? r->width : 0;
  *h = r ? r->height : 0;
}

void goDrawRaster(const rasterDef *r, int x, int y)
{
  if (!r)
    return;
  int id = imageFromRaster(r);
  if (!id)
    return;
  putImage(id, x, y);
  freeImage(id);
}

void goDrawText(int color, const char *s, int x, int y)
{
  if (!s)
    return;
  setColor(color);
  drawString(s, x, y);
}

void goDrawTextN(const char *s, int n, int x, int y)
{
  char piece[256];
  while (n > 0) {
    int k = n < (int)sizeof piece - 1 ? n : (int)sizeof piece - 1;
    memcpy(piece, s, (size_t)k);
    piece[k] = 0;
    drawString(piece, x, y);
    x += goTextWidthN(s, k);
    s += k;
    n -= k;
  }
}

int goTextWidthN(const char *s, int n)
{
  const fontDef *f = currentFont();
  int64_t w = 0;
  for (int i = 0; i < n && s[i]; i++)
    w += fontCharAdvance(f, (unsigned char)s[i]);
  return w > INT_MAX ? INT_MAX : (int)w;
}

// ---- frame painters ----

// One line of a frame: each end is (x or r) + dx, (y or b) + dy, with r = x +
// w and b = y + h.  A line whose ends coincide is one pixel.
struct goFrameLineDef {
  uint8_t color;
  uint8_t x1r, y1b;  // 1: the end is measured from r (b), 0: from x (y)
  int8_t dx1, dy1;
  uint8_t x2r, y2b;
  int8_t dx2, dy2;
};

static void drawFrame(const goFrameLineDef *lines, int count, int x, int y, int w, int h)
{
  int r = x + w, b = y + h;
  for (int i = 0; i < count; i++) {
    const goFrameLineDef *l = &lines[i];
    setColor(l->color);
    drawLine((l->x1r ? r : x) + l->dx1, (l->y1b ? b : y) + l->dy1, (l->x2r ? r : x) + l->dx2,
             (l->y2b ? b : y) + l->dy2);
  }
}

#define FRAME(lines) lines, (int)(sizeof lines / sizeof lines[0])

// (r-1, y)-(x+1, y); (x, y+1)-(x, b-1) in the first colour, (x+1, b)-(r-1, b);
// (r, b-1)-(r, y+1) in the second: the corners stay unpainted.
static const goFrameLineDef downBox[] = {
    {GO_BLACK, 1, 0, -1, 0, 0, 0, 1, 0}, {GO_BLACK, 0, 0, 0, 1, 0, 1, 0, -1},
    {GO_WHITE, 0, 1, 1, 0, 1, 1, -1, 0}, {GO_WHITE, 1, 1, 0, -1, 1, 0, 0, 1},
};
static const goFrameLineDef upBox[] = {
    {GO_WHITE, 1, 0, -1, 0, 0, 0, 1, 0}, {GO_WHITE, 0, 0, 0, 1, 0, 1, 0, -1},
    {GO_BLACK, 0, 1, 1, 0, 1, 1, -1, 0}, {GO_BLACK, 1, 1, 0, -1, 1, 0, 0, 1},
};
static const goFrameLineDef etchedBox[] = {
    {GO_SHADOW, 1, 0, -1, 0, 0, 0, 1, 0},  {GO_SHADOW, 0, 0, 0, 1, 0, 1, 0, -1},
    {GO_SHADOW, 0, 1, 2, -1, 1, 1, -2, -1}, {GO_SHADOW, 1, 1, -1, -2, 1, 0, -1, 2},
    {GO_WHITE, 0, 1, 1, 0, 1, 1, -1, 0},    {GO_WHITE, 1, 1, 0, -1, 1, 0, 0, 1},
    {GO_WHITE, 1, 0, -2, 1, 0, 0, 2, 1},    {GO_WHITE, 0, 0, 1, 2, 0, 1, 1, -2},
};
static const goFrameLineDef upBox2[] = {
    {GO_WHITE, 1, 0, -2, 0, 0, 0, 1, 0},   {GO_WHITE, 0, 0, 0, 1, 0, 1, 0, -2},
    {GO_BLACK, 0, 1, 1, -1, 1, 1, -2, -1}, {GO_BLACK, 1, 1, -1, -2, 1, 0, -1, 1},
    {GO_SHADOW, 0, 1, 2, 0, 1, 1, -1, 0},  {GO_SHADOW, 1, 0, 0, 2, 1, 1, 0, -1},
    {GO_SHADOW, 1, 1, -1, -1, 1, 1, -1, -1},
    {GO_FACE, 0, 0, 1, 1, 1, 0, -2, 1},    {GO_FACE, 0, 0, 1, 2, 0, 1, 1, -2},
};
static const goFrameLineDef downBox2[] = {
    {GO_BLACK, 1, 0, -2, 0, 0, 0, 1, 0},   {GO_BLACK, 0, 0, 0, 1, 0, 1, 0, -2},
    {GO_WHITE, 0, 1, 1, -1, 1, 1, -2, -1}, {GO_WHITE, 1, 1, -1, -2, 1, 0, -1, 1},
    {GO_SHADOW, 0, 0, 1, 1, 1, 0, -2, 1},  {GO_SHADOW, 0, 0, 1, 2, 0, 1, 1, -2},
    {GO_FACE, 0, 1, 2, 0, 1, 1, -1, 0},    {GO_FACE, 1, 0, 0, 2, 1, 1, 0, -1},
    {GO_FACE, 1, 1, -1, -1, 1, 1, -1, -1},
};

void drawDownBox(int x, int y, int w, int h) { drawFrame(FRAME(downBox), x, y, w, h); }
void drawUpBox(int x, int y, int w, int h) { drawFrame(FRAME(upBox), x, y, w, h); }
void drawEtchedBox(int x, int y, int w, int h) { drawFrame(FRAME(etchedBox), x, y, w, h); }
void drawUpBox2(int x, int y, int w, int h) { drawFrame(FRAME(upBox2), x, y, w, h); }
void drawDownBox2(int x, int y, int w, int h) { drawFrame(FRAME(downBox2), x, y, w, h); }

// ---- menu records ----

static void menuClear(graphObjDef *m)
{
  memset(m->menu.items, 0, sizeof m->menu.items);
  m->menu.count = 0;
  m->menu.current = 0;
  m->menu.openSub = -1;
}

void menuClearItems(graphObjDef *menu)
{
  if (!menu)
    return;
  if (menu->type == GO_MENU) {
    menuClear(menu);
  } else if (menu->type == GO_MENU_BAR) {
    for (listDef *n = menu->menuBar.menus; n; n = n->next) {
      graphObjDef *m = (graphObjDef *)n->item;
      if (m && m->type == GO_MENU)
        menuClear(m);
    }
  }
}
