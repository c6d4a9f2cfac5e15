// Select lists and combos.
#include "selist.h"

#include <string.h>

#include <algorithm>

#include "dialog.h"
#include "draw.h"
#include "raster.h"
#include "scroll.h"
#include "wingraph.h"
#include "zvmem.h"

// ---- module state ----

static graphObjDef *openCombo;  // the combo whose list is open, or NULL
static int32_t openChoice;      // its choice when it opened
static int32_t openTop;         // its list's top when it opened

void selectListReset()
{
  openCombo = NULL;
  openChoice = openTop = 0;
}

static int rowHeight() { return lineHeight > 0 ? lineHeight : 1; }

static int itemCount(const char **items)
{
  int n = 0;
  while (items && items[n] && n < INT32_MAX)
    n++;
  return n;
}

int selectListItemCount(const graphObjDef *w) { return itemCount(w->selectList.items); }

// ---- the selection ----

// A list declared with its initial index alone becomes a single-selection
// list owning a one-element array with that index.
static void selectListInit(graphObjDef *w)
{
  goSelectListDef *s = &w->selectList;
  if (s->maxSelected || s->minSelected || s->selCount)
    return;
  intptr_t index = (intptr_t)s->selection;
  int32_t *a = (int32_t *)memAlloc(sizeof *a);
  if (!a)
    return;
  a[0] = index < INT32_MIN ? INT32_MIN : index > INT32_MAX ? INT32_MAX : (int32_t)index;
  s->selection = a;
  s->maxSelected = s->minSelected = s->selCount = 1;
}

static bool singleSelection(const goSelectListDef *s) { return s->maxSelected <= 1; }

// Position of index in the selection, -1 when it is not selected.
static int selectedAt(const goSelectListDef *s, int index)
{
  for (int k = 0; k < s->selCount && s->selection; k++)
    if (s->selection[k] == index)
      return k;
  return -1;
}

// The selection array is the list's own only while it holds something; an
// emptied one is freed, so a NULL or foreign pointer is never freed.
static void dropSelection(goSelectListDef *s)
{
  if (s->selCount > 0)
    memFree(s->selection);
  s->selection = NULL;
  s->selCount = 0;
}

void selectListFreeSelection(graphObjDef *w) { dropSelection(&w->selectList); }

// Makes index the only selected row.  0 when memory runs out.
static int selectOnly(goSelectListDef *s, int index)
{
  if (s->selCount < 1 || !s->selection) {
    int32_t *a = (int32_t *)memAlloc(sizeof *a);
    if (!a)
      return 0;
    dropSelection(s);
    s->selection = a;
  }
  s->selection[0] = index;
  s->selCount = 1;
  return 1;
}

int selectListAdd(graphObjDef *w, int index)
{
  selectListInit(w);
  goSelectListDef *s = &w->selectList;
  if (index < 0 || index >= itemCount(s->items) || selectedAt(s, index) >= 0)
    return 0;
  if (singleSelection(s))
    return selectOnly(s, index);
  int count = s->selCount > 0 && s->selection ? s->selCount : 0;
  if (count >= s->maxSelected)
    return 0;
  int32_t *a = (int32_t *)memAlloc((int64_t)(count + 1) * (int64_t)sizeof *a);
  if (!a)
    return 0;
  if (count)
    memcpy(a, s->selection, (size_t)count * sizeof *a);
  a[count] = index;
  dropSelection(s);
  s->selection = a;
  s->selCount = count + 1;
  return 1;
}

// Removes the entry at position k, the later ones moving up.
static void unselectAt(goSelectListDef *s, int k)
{
  if (s->selCount == 1) {
    dropSelection(s);
    return;
  }
  memmove(s->selection + k, s->selection + k + 1, (size_t)(s->selCount - k - 1) * sizeof *s->selection);
  s->selCount--;
}

// ---- select list geometry ----

static graphObjDef listScrollBar(const graphObjDef *w)
{
  return scrollBarOf(w, w->left + w->width - 18, w->top + 3, 15, w->height - 6, w->selectList.scroll);
}

// Rows the text area shows beyond the first one, and the first row shown.
static int visibleRows(const graphObjDef *w) { return (w->height - 6) / rowHeight(); }

static int firstRow(const graphObjDef *w, int n)
{
  int over = n - visibleRows(w);
  int scroll = w->selectList.scroll < 0 ? 0 : w->selectList.scroll > SCROLL_RANGE ? SCROLL_RANGE : w->selectList.scroll;
  return over > 0 ? (int)((int64_t)scroll * over / SCROLL_RANGE) : 0;
}

// The scroll that brings row index into view from the top.
static int scrollToRow(const graphObjDef *w, int index, int n)
{
  int over = n - visibleRows(w);
  if (over <= 0)
    return 0;
  int64_t v = (int64_t)index * SCROLL_RANGE / over;
  return v < 0 ? 0 : v > SCROLL_RANGE ? SCROLL_RANGE : (int)v;
}

void selectListPaint(graphObjDef *w)
{
  selectListInit(w);
  goSelectListDef *s = &w->selectList;
  int l = w->left, t = w->top, r = l + w->width, b = t + w->height, lh = rowHeight();
  goFill(GO_FACE, l, t, r, b);
  drawDownBox(l, t, w->width, w->height);
  s->scroll = s->scroll < 0 ? 0 : s->scroll > SCROLL_RANGE ? SCROLL_RANGE : s->scroll;
  graphObjDef bar = listScrollBar(w);
  scrollBarDraw(&bar);
  goFill(GO_FACE, l + 3, t + 3, r - 24, b - 6);
  if (!s->items)
    return;
  int n = itemCount(s->items), v = visibleRows(w), first = firstRow(w, n);
  setClipRect(l + 3, t + 3, r - 24, b - 6);
  setColor(GO_BLACK);
  for (int i = first; i < n && i <= first + v; i++)
    drawString(s->items[i], l + 6, t + lh + 3 + (i - first) * lh);
  for (int k = 0; k < s->selCount && s->selection; k++) {
    if (s->selection[k] >= n)
      s->selection[k] = n - 1;
    int row = s->selection[k];
    if (row < 0 || row < first - 1 || row > first + v + 1)
      continue;  // nothing of it shows
    int y = t + (row - first) * lh + 4;
    goFill(GO_SHADOW, l + 4, y + 1, r - 26, y + lh - 2);
    goDrawText(GO_BLACK, s->items[row], l + 6, y + lh - 1);
    drawDownBox(l + 3, y, w->width - 27, lh);
  }
  setClipRect(0, 0, 0, 0);
}

// Up and down move a single selection by one row, scrolling it into view;
// without exactly one valid selected row they select row 0 alone.
static int selectListArrow(graphObjDef *w, int down)
{
  goSelectListDef *s = &w->selectList;
  if (!singleSelection(s))
    return 1;
  int n = itemCount(s->items);
  int current = s->selCount == 1 && s->selection ? s->selection[0] : -1;
  int row = 0;
  if (current >= 0 && current < n) {
    if (down ? current == n - 1 : current == 0)
      return 1;
    row = down ? current + 1 : current - 1;
    int first = firstRow(w, n);
    if (down ? row >= first + visibleRows(w) : row < first)
      s->scroll = scrollToRow(w, row, n);
  }
  if (!selectOnly(s, row))
    return 1;
  graphObjDraw(w);
  return graphObjCall(s->callback, w);
}

static int selectListKey(graphObjDef *w, int key)
{
  goSelectListDef *s = &w->selectList;
  switch (key) {
  case ZVKEY_PAGE_UP: s->scroll = s->scroll - 100 > 0 ? s->scroll - 100 : 0; break;
  case ZVKEY_PAGE_DOWN: s->scroll = s->scroll + 100 < SCROLL_RANGE ? s->scroll + 100 : SCROLL_RANGE; break;
  case ZVKEY_HOME: s->scroll = 0; break;
  case ZVKEY_END: s->scroll = SCROLL_RANGE; break;
  case ZVKEY_RETURN: return graphObjCall(s->callback, w);
  case ZVKEY_UP: return selectListArrow(w, 0);
  case ZVKEY_DOWN: return selectListArrow(w, 1);
  default: return 1;
  }
  graphObjDraw(w);
  return 1;
}

// A release on a row: a single list selects it; a multiple one toggles it
// within minSelected..maxSelected.
static int selectListRelease(graphObjDef *w, int y)
{
  goSelectListDef *s = &w->selectList;
  int n = itemCount(s->items);
  if (y - w->top - 3 < 0)
    return 1;
  int64_t row = firstRow(w, n) + (int64_t)(y - w->top - 3) / rowHeight();
  if (row >= n)
    return 1;
  int k = selectedAt(s, (int)row);
  if (singleSelection(s)) {
    if (k < 0 && !selectOnly(s, (int)row))
      return 1;
  } else if (k < 0) {
    if (!selectListAdd(w, (int)row))
      return 1;
  } else {
    if (s->selCount <= s->minSelected)
      return 1;
    unselectAt(s, k);
  }
  graphObjDraw(w);
  return graphObjCall(s->callback, w);
}

int selectListEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  selectListInit(w);
  goSelectListDef *s = &w->selectList;
  graphObjDef bar = listScrollBar(w);
  if (scrollBarRoute(&bar, &s->scrollDrag, kind, x, y, key)) {
    if (bar.scrollBar.value != s->scroll) {
      s->scroll = bar.scrollBar.value;
      graphObjDraw(w);
    }
    return 1;
  }
  if (!s->items || !s->items[0] || !s->items[0][0])
    return 1;
  if (kind == ZVEV_KEY)
    return selectListKey(w, key);
  if (kind == ZVEV_LEFT_UP)
    return selectListRelease(w, y);
  return 1;
}

// Case-insensitive order: a-z folded to upper case, other bytes compared as
// signed 8-bit values; a string that is a prefix of another comes first.
static int foldByte(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : (signed char)c; }

static bool itemBefore(const char *a, const char *b)
{
  for (;; a++, b++) {
    if (!*a)
      return *b != 0;
    if (!*b)
      return false;
    if (foldByte(*a) != foldByte(*b))
      return foldByte(*a) < foldByte(*b);
  }
}

void selectListSort(graphObjDef *w)
{
  goSelectListDef *s = &w->selectList;
  int n = itemCount(s->items);
  if (n > 1)
    std::stable_sort(s->items, s->items + n, itemBefore);
  if (s->selCount > 0 && s->selection)
    s->selection[0] = 0;
  else if (!s->maxSelected && !s->minSelected)
    s->selection = SELECT_LIST_INDEX(0);  // still declared by its index
  s->scroll = 0;
}

// ---- combo ----

// The text of item index, NULL for an index outside the items.
static const char *comboItem(const graphObjDef *w, int index)
{
  const char **items = w->combo.items;
  if (!items || index < 0)
    return NULL;
  for (int i = 0; i < index; i++)
    if (!items[i])
      return NULL;
  return items[index];
}

// The 9 x 5 drop arrow: a light upper edge (h) over a blue triangle (b)
// with a dark middle (d); blanks are transparent.
static const char *const dropArrow[5] = {"hhhhhhhhh", " bbbbbbb ", "  bbdbb  ", "   bdb   ", "    d    "};

static uint32_t dropArrowPixel(char c)
{
  switch (c) {
  case 'h': return 0x99CCFF;
  case 'b': return 0x3366FF;
  case 'd': return 0x0000CC;
  default: return RASTER_TRANSPARENT;
  }
}

static void drawDropArrow(int x, int y)
{
  uint32_t pixels[9 * 5];
  for (int r = 0; r < 5; r++)
    for (int c = 0; c < 9; c++)
      pixels[r * 9 + c] = dropArrowPixel(dropArrow[r][c]);
  rasterDef arrow = {9, 5, pixels};
  goDrawRaster(&arrow, x, y);
}

static void paintClosedCombo(graphObjDef *w)
{
  const goComboDef *c = &w->combo;
  int l = w->left, t = w->top, r = l + w->width, b = t + w->height;
  drawDownBox(l, t, w->width, w->height);
  goFill(c->disabled ? GO_FACE : GO_WHITE, l + 3, t + 3, r - 20, b - 3);
  setClipRect(l + 3, t + 3, r - 20, b - 3);
  const char *text = comboItem(w, c->selected);
  if (text) {
    int tw, th;
    stringExtent(text, &tw, &th);
    goDrawText(c->disabled ? GO_SHADOW : GO_BLACK, text, l + (w->width - tw - 20) / 2, t + (w->height + th) / 2);
  }
  setClipRect(0, 0, 0, 0);
  if (!c->disabled) {
    drawUpBox(r - 17, t + 3, 14, w->height - 6);
    drawDropArrow(r - 14, t + (w->height - 12) / 2 + 4);
  }
}

// The open list: hung from the anchor, below the box, or above it when it
// would reach the window's bottom.  The window must be selected.
struct comboListDef {
  int x, top, width, height, count;
};

static comboListDef comboList(const graphObjDef *w)
{
  const goComboDef *c = &w->combo;
  comboListDef g;
  g.count = itemCount(c->items);
  int64_t h = (int64_t)g.count * rowHeight() + 6;
  g.height = h > INT32_MAX / 2 ? INT32_MAX / 2 : (int)h;
  g.x = c->anchorX;
  g.width = w->width;
  if (w == openCombo) {
    g.top = openTop;
    return g;
  }
  g.top = c->anchorY + w->height;
  if ((int64_t)g.top + g.height >= windowHeight())
    g.top = c->anchorY - g.height > 0 ? c->anchorY - g.height : 0;
  return g;
}

// The part of the list inside the window, whose pixels the list saves and
// gives back (the rest cannot change).  0 when none of it is inside.
static int comboSaveRect(const comboListDef *g, int *l, int *t, int *r, int *b)
{
  *l = g->x > 0 ? g->x : 0;
  *t = g->top > 0 ? g->top : 0;
  *r = g->x + g->width < windowWidth() - 1 ? g->x + g->width : windowWidth() - 1;
  *b = (int64_t)g->top + g->height < windowHeight() - 1 ? g->top + g->height : windowHeight() - 1;
  return *l <= *r && *t <= *b;
}

static void comboClip(const comboListDef *g) { setClipRect(g->x, g->top, g->x + g->width, g->top + g->height); }

// Row `row` of the open list plain (grey with its text) or framed as the
// current choice.
static void paintComboRow(const graphObjDef *w, const comboListDef *g, int row, int framed)
{
  const char *text = comboItem(w, row);
  if (!text)
    return;
  int lh = rowHeight(), y = g->top + row * lh + 3;
  comboClip(g);
  if (framed) {
    drawDownBox(g->x + 1, y, g->width - 2, lh + 1);
  } else {
    goFill(GO_FACE, g->x + 1, y, g->x + g->width - 1, y + lh + 1);
    goDrawText(GO_BLACK, text, g->x + 3, g->top + (row + 1) * lh + 3);
  }
  setClipRect(0, 0, 0, 0);
}

static void paintOpenList(const graphObjDef *w, const comboListDef *g)
{
  int lh = rowHeight();
  goFill(GO_FACE, g->x, g->top, g->x + g->width, g->top + g->height);
  drawUpBox(g->x, g->top, g->width, g->height);
  comboClip(g);
  setColor(GO_BLACK);
  // Only the rows that can show inside the window are drawn.
  int from = g->top < 0 ? (-g->top) / lh - 1 : 0, bottom = windowHeight();
  for (int i = from < 0 ? 0 : from; i < g->count && (int64_t)g->top + (int64_t)i * lh < bottom; i++)
    drawString(w->combo.items[i], g->x + 3, g->top + (i + 1) * lh + 3);
  setClipRect(0, 0, 0, 0);
  paintComboRow(w, g, w->combo.selected, 1);
}

void comboPaint(graphObjDef *w)
{
  if (w->combo.state == 0) {
    paintClosedCombo(w);
    return;
  }
  // The open list hangs over everything, its container's edges included.
  if (w->parent)
    graphObjClipParents(w->parent, 0);
  comboListDef g = comboList(w);
  paintOpenList(w, &g);
  if (w->parent)
    graphObjClipParents(w->parent, 1);
}

static void comboSelectWindow(const graphObjDef *w)
{
  if (w->window)
    selectWindow(*w->window);
}

static bool onDropButton(const graphObjDef *w, int left, int top, int x, int y)
{
  return left + w->width - 17 < x && x < left + w->width - 3 && top + 3 < y && y < top + w->height - 3;
}

static bool inList(const comboListDef *g, int x, int y)
{
  return g->x <= x && x <= g->x + g->width && g->top <= y && (int64_t)y <= (int64_t)g->top + g->height;
}

static int rowAt(const comboListDef *g, int y)
{
  int row = (y - g->top) / rowHeight();
  return row < 0 ? 0 : row >= g->count ? g->count - 1 : row;
}

static void comboOpen(graphObjDef *w)
{
  goComboDef *c = &w->combo;
  comboSelectWindow(w);
  c->state = 1;
  c->anchorX = w->left;
  c->anchorY = w->top;
  openCombo = NULL;
  comboListDef g = comboList(w);
  openCombo = w;
  openChoice = c->selected;
  openTop = g.top;
  if (c->saveImage)
    freeImage(c->saveImage);
  int l, t, r, b;
  c->saveImage = comboSaveRect(&g, &l, &t, &r, &b) ? getImage(l, t, r, b) : 0;
  paintOpenList(w, &g);
  dialogSetPressedObj(w);
}

// The pixels under the list back, then the closed box painted where it
// opened.
static void comboClose(graphObjDef *w)
{
  goComboDef *c = &w->combo;
  comboSelectWindow(w);
  comboListDef g = comboList(w);
  c->state = 0;
  int l, t, r, b;
  if (c->saveImage) {
    if (comboSaveRect(&g, &l, &t, &r, &b))
      putImage(c->saveImage, l, t);
    freeImage(c->saveImage);
    c->saveImage = 0;
  }
  if (openCombo == w)
    openCombo = NULL;
  int left = w->left, top = w->top;
  w->left = c->anchorX;
  w->top = c->anchorY;
  graphObjDraw(w);
  w->left = left;
  w->top = top;
}

// The row under the pointer, or the choice at opening off the list, becomes
// the current one; only the two rows whose look changes are repainted.
static void comboTrack(graphObjDef *w, const comboListDef *g, int x, int y)
{
  goComboDef *c = &w->combo;
  int row = inList(g, x, y) ? rowAt(g, y) : openChoice;
  if (row == c->selected)
    return;
  comboSelectWindow(w);
  paintComboRow(w, g, c->selected, 0);
  c->selected = row;
  paintComboRow(w, g, row, 1);
}

int comboEvent(int kind, int x, int y, int, graphObjDef *w)
{
  goComboDef *c = &w->combo;
  if (c->state == 0) {
    if (kind == ZVEV_LEFT_UP && dialogPressedObj() == w)
      dialogSetPressedObj(NULL);
    if (kind == ZVEV_LEFT_DOWN && !c->disabled && itemCount(c->items) > 0 && onDropButton(w, w->left, w->top, x, y))
      comboOpen(w);
    return 1;
  }
  comboSelectWindow(w);
  comboListDef g = comboList(w);
  switch (kind) {
  case ZVEV_LEFT_DOWN: {
    if (c->state != 2)
      return 1;
    if (!inList(&g, x, y)) {
      c->selected = openChoice;
      comboClose(w);
      return 1;
    }
    int row = rowAt(&g, y);
    c->selected = row;
    comboClose(w);
    return row != openChoice ? graphObjCall(c->callback, w) : 1;
  }
  case ZVEV_LEFT_UP:
    if (c->state == 2)
      return 1;
    if (onDropButton(w, c->anchorX, c->anchorY, x, y)) {
      c->state = 2;
      return 1;
    }
    dialogSetPressedObj(NULL);
    comboClose(w);
    return graphObjCall(c->callback, w);
  case ZVEV_DRAG:
  case ZVEV_MOVE:
    comboTrack(w, &g, x, y);
    return 1;
  default:
    return 1;
  }
}
