// Scrolled text views shared by the debugger and the assembly window.
#include "dbgview.h"

#include <stddef.h>
#include <string.h>

#include "dialog.h"
#include "draw.h"
#include "scroll.h"
#include "stddlg.h"
#include "wingraph.h"

// Lays out, paints and scrolls the text views. Painting and event handling derive the same
// geometry from the widget's rectangle, so clicks match what was drawn. A caller draws its rows
// between dbgViewPaintBegin and dbgViewPaintEnd, and keeps the scroll value itself; only the bar's
// drag state is shared between views.
enum { VIEW_INSET = 3, VIEW_BAR = 15, VIEW_TEXT_INSET = 21, ARROW_RED = 180 };

// One bar can be dragged at a time: its view and the drag flag.
static int32_t barDragging;
static const graphObjDef *barOwner;

static graphObjDef viewBar(const graphObjDef *w, int value)
{
  int innerRight = w->left + w->width - VIEW_INSET;
  return scrollBarOf(w, innerRight - VIEW_BAR, w->top + VIEW_INSET, VIEW_BAR, w->height - 2 * VIEW_INSET, value);
}

static int clampScroll(int s) { return s < 0 ? 0 : s > SCROLL_RANGE ? SCROLL_RANGE : s; }

dbgViewLayoutDef dbgViewLayout(const graphObjDef *w, int entries, int scroll)
{
  dbgViewLayoutDef l;
  l.x = w->left + VIEW_INSET;
  l.y = w->top + VIEW_INSET;
  l.w = w->width - 2 * VIEW_INSET - VIEW_TEXT_INSET;
  l.h = w->height - 2 * VIEW_INSET;
  // A line height of zero, or less, would otherwise break the division below.
  int cell = lineHeight > 0 ? lineHeight : 1;
  l.rows = l.h > 0 ? l.h / cell : 0;
  if (entries < 0)
    entries = 0;
  if (l.rows > entries)
    l.rows = entries;
  // Scroll picks among the entries - rows possible starts, so full scroll still fills the area:
  // 100 entries in 20 rows at 500 start at 80 * 500 / 1000 = 40, and at 1000 at 80. The product is
  // 64-bit so a long list cannot overflow it.
  l.first = l.rows == entries ? 0 : (int)((int64_t)(entries - l.rows) * clampScroll(scroll) / SCROLL_RANGE);
  return l;
}

dbgViewLayoutDef dbgViewPaintBegin(graphObjDef *w, int entries, int32_t *scroll)
{
  *scroll = clampScroll(*scroll);
  // Application widgets select their window themselves.
  graphObjPaintBegin(w);
  goFill(GO_FACE, w->left, w->top, w->left + w->width, w->top + w->height);
  drawDownBox(w->left, w->top, w->width, w->height);
  graphObjDef bar = viewBar(w, *scroll);
  scrollBarDraw(&bar);
  dbgViewLayoutDef l = dbgViewLayout(w, entries, *scroll);
  goFill(GO_WHITE, l.x, l.y, l.x + l.w, l.y + l.h);
  setClipRect(l.x, l.y, l.x + l.w, l.y + l.h);
  setColor(GO_BLACK);
  return l;
}

void dbgViewPaintEnd(graphObjDef *w)
{
  setClipRect(0, 0, 0, 0);
  graphObjPaintEnd(w);
}

int dbgViewRowBase(const dbgViewLayoutDef *l, int i) { return l->y + (i + 1) * lineHeight; }

void dbgViewArrow(int x, int y)
{
  setColor(ARROW_RED);
  // Nine columns from 9 pixels high down to the tip's one.
  for (int c = 0; c < 9; c++) {
    int half = (8 - c) / 2;
    drawLine(x + c, y - half, x + c, y + half);
  }
  setColor(GO_BLACK);
}

int dbgViewBarEvent(graphObjDef *w, int32_t *scroll, int kind, int x, int y, int key)
{
  // Any left press in a view claims the bar, even one beside it. Events of other views are then
  // refused, so a drag begun in one cannot move another's bar.
  if (kind == ZVEV_LEFT_DOWN)
    barOwner = w;
  if (barOwner != w)
    return 0;
  // The bar is rebuilt for each event, so a drag survives only in barDragging.
  graphObjDef bar = viewBar(w, clampScroll(*scroll));
  if (!scrollBarRoute(&bar, &barDragging, kind, x, y, key))
    return 0;
  if (bar.scrollBar.value != *scroll) {
    *scroll = bar.scrollBar.value;
    graphObjDraw(w);
  }
  return 1;
}

void dbgDialogStart(dialogDef *d, int (*keyHook)(int key), void (*resizeHook)(int width, int height))
{
  // This also clears isOpen and the widgets, so call it before adding any.
  memset(d, 0, sizeof *d);
  d->modal = 1;
  d->keyHook = keyHook;
  d->resizeHook = resizeHook;
}

void dbgMenuStart(graphObjDef *menu, const char *title, int left, int top, int width, int height)
{
  stdDialogWidget(menu, GO_MENU, left, top, width, height);
  menu->menu.title = title;
  menu->menu.openSub = -1;
}

void dbgViewReset()
{
  // Until the next left press, every view's bar now refuses events.
  barDragging = 0;
  barOwner = NULL;
}
