// The percent gauge and the cell table, custom widgets on the free widget,
// and the cell table dialog.
#include "celltab.h"

#include <stdio.h>
#include <string.h>

#include "dialog.h"
#include "draw.h"
#include "scroll.h"
#include "stddlg.h"
#include "wingraph.h"
#include "zvmem.h"

// ---- percent gauge ----

// The widget and its gauge record in one block, freed together.
struct gaugeBlockDef {
  graphObjDef widget;
  percentGaugeDef gauge;
};

graphObjDef *percentGaugeNew(const graphObjDef *place, int value, uint8_t remainingColour, uint8_t doneColour)
{
  if (!place)
    return NULL;
  gaugeBlockDef *b = (gaugeBlockDef *)memCalloc(1, sizeof *b);
  if (!b)
    return NULL;
  graphObjDef *w = &b->widget;
  w->type = GO_FREE;
  w->window = place->window;
  w->top = place->top;
  w->left = place->left;
  w->width = place->width;
  w->height = place->height;
  b->gauge.value = value;
  b->gauge.remainingColour = remainingColour;
  b->gauge.doneColour = doneColour;
  w->app.userData = &b->gauge;
  w->app.drawFn = percentGaugeDraw;
  w->app.eventFn = NULL;  // a free widget without a handler ignores every event (answers 1)
  return w;
}

void percentGaugeFree(graphObjDef *gauge) { memFree(gauge); }

percentGaugeDef *percentGaugeOf(graphObjDef *gauge) { return gauge ? (percentGaugeDef *)gauge->app.userData : NULL; }

// goFill for corners that must be in order: a span that ends before it
// starts is empty, not turned round.
static void fillSpan(int color, int x1, int y1, int x2, int y2)
{
  if (x2 >= x1 && y2 >= y1)
    goFill(color, x1, y1, x2, y2);
}

int percentGaugeDraw(graphObjDef *w)
{
  const percentGaugeDef *g = percentGaugeOf(w);
  if (!g)
    return 1;
  graphObjPaintBegin(w);
  int l = w->left, t = w->top, width = w->width, h = w->height;
  goFill(GO_BLACK, l, t, l + width, t + h);
  int v = g->value < 0 ? 0 : g->value > 1000 ? 1000 : g->value;
  int d = (int)((int64_t)(width - 2) * v / 1000);
  fillSpan(g->remainingColour, l + d + 1, t + 1, l + width - 2, t + h - 2);
  fillSpan(g->doneColour, l + 1, t + 1, l + d, t + h - 2);
  char text[32];
  snprintf(text, sizeof text, "%d %%", g->value / 10);
  int tw, th;
  stringExtent(text, &tw, &th);
  goDrawText(GO_WHITE, text, l + (width - tw) / 2, t + (h + th) / 2);
  graphObjPaintEnd(w);
  return 1;
}

// ---- cell table record ----

cellTableDef *cellTableNew(int nbRows, int nbCols, int cellWidth, int cellHeight)
{
  cellTableDef *t = (cellTableDef *)memCalloc(1, sizeof *t);
  if (!t)
    return NULL;
  if (nbRows < 0 || nbCols < 0)
    nbRows = nbCols = 0;
  int64_t count = (int64_t)nbRows * nbCols;
  if (count > 0) {
    t->cells = count <= INT32_MAX / (int64_t)sizeof(tableCellDef)
                   ? (tableCellDef *)memCalloc((size_t)count, sizeof(tableCellDef))
                   : NULL;
    if (!t->cells) {
      memFree(t);
      return NULL;
    }
  }
  t->nbRows = nbRows;
  t->nbCols = nbCols;
  t->cellWidth = (uint16_t)(cellWidth < 0 ? 0 : cellWidth > UINT16_MAX ? UINT16_MAX : cellWidth);
  t->cellHeight = (uint16_t)(cellHeight < 0 ? 0 : cellHeight > UINT16_MAX ? UINT16_MAX : cellHeight);
  for (int64_t i = 0; i < count; i++) {
    tableCellDef *c = &t->cells[i];
    c->textColour = GO_BLACK;
    c->backColour = GO_WHITE;
    c->editable = 1;
    c->borders = CELL_TOP | CELL_RIGHT | CELL_BOTTOM | CELL_LEFT;
    c->align = CELL_ALIGN_CENTRE;
  }
  return t;
}

void cellTableFree(cellTableDef *t)
{
  if (!t)
    return;
  if (t->cells)
    for (int64_t i = 0, n = (int64_t)t->nbRows * t->nbCols; i < n; i++)
      memFree(t->cells[i].text);
  memFree(t->cells);
  memFree(t);
}

tableCellDef *cellTableCell(cellTableDef *t, int col, int row)
{
  if (!t || !t->cells || col < 0 || row < 0 || col >= t->nbCols || row >= t->nbRows)
    return NULL;
  return &t->cells[(size_t)row * (size_t)t->nbCols + (size_t)col];
}

static int cellTextLength(const tableCellDef *c) { return c && c->text ? (int)strlen(c->text) : 0; }

// ---- cell table geometry ----

// What is shown along one axis: n cells from the first, shifted back by
// shift pixels.
struct tableAxisDef {
  int n, first, shift;
};

// The cell area, the scroll bars and the cells shown, shared by drawing and
// events.
struct tableViewDef {
  int x0, y0, vw, vh;
  tableAxisDef cols, rows;
};

static tableAxisDef tableAxis(int count, int cell, int visible, int scroll)
{
  tableAxisDef a = {0, 0, 0};
  if (cell <= 0 || count <= 0)
    return a;  // nothing to show, nothing to divide by
  a.n = visible / cell + 2;
  if (a.n > count)
    a.n = count;
  if (scroll >= 0) {
    // A table that fits its area does not scroll.
    int64_t range = (int64_t)cell * count - visible;
    int64_t o = range > 0 ? range * (scroll > SCROLL_RANGE ? SCROLL_RANGE : scroll) / SCROLL_RANGE : 0;
    a.first = (int)(o / cell);
    a.shift = (int)(o % cell);
  }
  if (a.first + a.n >= count)
    a.n = count - a.first;
  return a;
}

// The scroll bar records of a table widget (type 6 right, 7 below).
static graphObjDef tableScrollBar(const graphObjDef *w, int vertical, int value)
{
  graphObjDef bar;
  if (vertical)
    stdDialogWidget(&bar, GO_VSCROLL, w->left + w->width - 18, w->top + 3, 15, w->height - 21);
  else
    stdDialogWidget(&bar, GO_HSCROLL, w->left + 3, w->top + w->height - 18, w->width - 21, 15);
  bar.window = w->window;
  bar.parent = w->parent;
  bar.scrollBar.value = value;
  return bar;
}

static tableViewDef tableView(const graphObjDef *w, const cellTableDef *t)
{
  tableViewDef v;
  v.x0 = w->left + 3;
  v.y0 = w->top + 3;
  v.vw = t->vScroll >= 0 ? w->width - 24 : w->width - 6;
  v.vh = t->hScroll >= 0 ? w->height - 24 : w->height - 6;
  v.cols = tableAxis(t->nbCols, t->cellWidth, v.vw, t->hScroll);
  v.rows = tableAxis(t->nbRows, t->cellHeight, v.vh, t->vScroll);
  return v;
}

// ---- cell table drawing ----

// Where a shown cell lies along one axis: the index and the pixel position
// of shown cell i, and the lowest pixel it may paint.  A fixed first cell
// stays at the start and the others are clipped after it.
static void tableAxisPlace(const tableAxisDef *a, int i, int start, int cell, int fixed, int *index, int *pos,
                           int *minPos)
{
  *minPos = start;
  if (fixed && i == 0) {
    *index = 0;
    *pos = start;
    return;
  }
  *index = a->first + i;
  *pos = start + i * cell - a->shift;
  if (fixed)
    *minPos = start + cell + 1;
}

static void drawCell(const cellTableDef *t, const tableCellDef *c, int x, int y, int current)
{
  int cw = t->cellWidth, ch = t->cellHeight;
  goFill(c->backColour, x + 1, y + 1, x + cw, y + ch);
  setColor(c->borders & CELL_TOP ? GO_BLACK : GO_WHITE);
  drawLine(x, y, x + cw, y);
  setColor(c->borders & CELL_RIGHT ? GO_BLACK : GO_WHITE);
  drawLine(x + cw, y, x + cw, y + ch);
  setColor(c->borders & CELL_BOTTOM ? GO_BLACK : GO_WHITE);
  drawLine(x, y + ch, x + cw, y + ch);
  setColor(c->borders & CELL_LEFT ? GO_BLACK : GO_WHITE);
  drawLine(x, y, x, y + ch);

  int fh;
  stringExtent("X", NULL, &fh);
  int len = cellTextLength(c);
  int tw = len * charWidth;
  int tx = x + (cw - tw) / 2, ty = y + (ch + fh) / 2;
  switch (c->align) {
  case CELL_ALIGN_RIGHT: tx = x + cw - tw - 3; break;
  case CELL_ALIGN_TOP: ty = y + fh; break;
  case CELL_ALIGN_LEFT: tx = x + 3; break;
  case CELL_ALIGN_BOTTOM: ty = y + ch - 3; break;
  default: break;
  }
  if (c->text)
    goDrawText(c->textColour, c->text, tx, ty);
  if (!current)
    return;
  setColor(c->textColour);
  if (len == 0) {
    int cx = x + cw / 2, cy = y + (ch + fh) / 2;
    drawLine(cx, cy + 1, cx, cy - fh - 1);
    return;
  }
  int pos = t->cursorPos < 0 ? 0 : t->cursorPos > len ? len : t->cursorPos;
  drawLine(tx + charWidth * pos, ty + 1, tx + charWidth * pos, ty - fh - 1);
}

int cellTableDraw(graphObjDef *w)
{
  cellTableDef *t = (cellTableDef *)w->app.userData;
  if (!t)
    return 1;
  graphObjPaintBegin(w);
  int l = w->left, top = w->top;
  drawDownBox(l, top, w->width, w->height);
  if (t->vScroll >= 0) {
    graphObjDef bar = tableScrollBar(w, 1, t->vScroll);
    graphObjDraw(&bar);
  }
  if (t->hScroll >= 0) {
    graphObjDef bar = tableScrollBar(w, 0, t->hScroll);
    graphObjDraw(&bar);
  }
  tableViewDef v = tableView(w, t);
  // The area beyond the last cells shows no stale cells after scrolling.
  fillSpan(GO_FACE, v.x0, v.y0, v.x0 + v.vw, v.y0 + v.vh);
  for (int i = 0; i < v.rows.n; i++) {
    int row, y, minY;
    tableAxisPlace(&v.rows, i, v.y0, t->cellHeight, t->flags & CELL_FIXED_ROW, &row, &y, &minY);
    for (int j = 0; j < v.cols.n; j++) {
      int col, x, minX;
      tableAxisPlace(&v.cols, j, v.x0, t->cellWidth, t->flags & CELL_FIXED_COL, &col, &x, &minX);
      const tableCellDef *c = cellTableCell(t, col, row);
      if (!c)
        continue;
      int cl = x > minX ? x : minX, ct = y > minY ? y : minY;
      int cr = x + t->cellWidth < v.x0 + v.vw ? x + t->cellWidth : v.x0 + v.vw;
      int cb = y + t->cellHeight < v.y0 + v.vh ? y + t->cellHeight : v.y0 + v.vh;
      if (cr < cl || cb < ct)
        continue;
      setClipRect(cl, ct, cr, cb);
      drawCell(t, c, x, y, col == t->curCol && row == t->curRow);
    }
  }
  setClipRect(0, 0, 0, 0);
  graphObjPaintEnd(w);
  return 1;
}

// ---- cell table events ----

// The cell after (or before) the current one in reading order; false at the
// end (or the start) of the table.
static bool tableStep(const cellTableDef *t, int dir, int *col, int *row)
{
  int64_t index = (int64_t)t->curRow * t->nbCols + t->curCol + dir;
  if (t->nbCols <= 0 || index < 0 || index >= (int64_t)t->nbRows * t->nbCols)
    return false;
  *col = (int)(index % t->nbCols);
  *row = (int)(index / t->nbCols);
  return true;
}

static void tableMoveTo(cellTableDef *t, int col, int row)
{
  t->curCol = col;
  t->curRow = row;
}

// A new text for the cell: the old one with n characters removed at pos and
// ch (when nonzero) inserted there.  False when memory runs out (the cell
// keeps its text).
static bool cellEdit(tableCellDef *c, int pos, int removed, int ch)
{
  int len = cellTextLength(c);
  int newLen = len - removed + (ch ? 1 : 0);
  char *s = (char *)memAlloc((size_t)newLen + 1);
  if (!s)
    return false;
  if (pos > 0)
    memcpy(s, c->text, (size_t)pos);
  int at = pos;
  if (ch)
    s[at++] = (char)ch;
  if (len - pos - removed > 0)
    memcpy(s + at, c->text + pos + removed, (size_t)(len - pos - removed));
  s[newLen] = 0;
  memFree(c->text);
  c->text = s;
  return true;
}

// A key on the table; true when something changed.
static bool tableKey(cellTableDef *t, int key)
{
  tableCellDef *c = cellTableCell(t, t->curCol, t->curRow);
  int len = cellTextLength(c);
  // The cursor is used where it is drawn: within the current text.
  int pos = t->cursorPos < 0 ? 0 : t->cursorPos > len ? len : t->cursorPos;
  int col, row;
  switch (key) {
  case ZVKEY_TAB:
    if (!tableStep(t, 1, &col, &row))
      return false;
    tableMoveTo(t, col, row);
    return true;
  case ZVKEY_RIGHT:
    if (pos < len) {
      t->cursorPos = pos + 1;
    } else {
      if (tableStep(t, 1, &col, &row))
        tableMoveTo(t, col, row);
      t->cursorPos = 0;
    }
    return true;
  case ZVKEY_LEFT:
    if (pos > 0) {
      t->cursorPos = pos - 1;
    } else {
      if (tableStep(t, -1, &col, &row))
        tableMoveTo(t, col, row);
      t->cursorPos = cellTextLength(cellTableCell(t, t->curCol, t->curRow));
    }
    return true;
  case ZVKEY_UP:
  case ZVKEY_DOWN:
    row = t->curRow + (key == ZVKEY_UP ? -1 : 1);
    if (!cellTableCell(t, t->curCol, row))
      return false;
    tableMoveTo(t, t->curCol, row);
    t->cursorPos = cellTextLength(cellTableCell(t, t->curCol, row));
    return true;
  case ZVKEY_DELETE:
    if (!c || !c->editable || pos >= len)
      return false;
    t->cursorPos = pos;
    return cellEdit(c, pos, 1, 0);
  case ZVKEY_BACKSPACE:
    if (!c || !c->editable || pos <= 0)
      return false;
    t->cursorPos = pos - 1;
    return cellEdit(c, pos - 1, 1, 0);
  default:
    if (!graphObjTypedChar(key) || !c || !c->editable)
      return false;
    if (!cellEdit(c, pos, 0, key))
      return false;
    t->cursorPos = pos + 1;
    return true;
  }
}

// A release on the cell area: the cell under it becomes current, or, when it
// already is, its callback runs.
static bool tableRelease(graphObjDef *w, cellTableDef *t, const tableViewDef *v, int x, int y)
{
  if (t->cellWidth == 0 || t->cellHeight == 0)
    return false;
  if (x < v->x0 || x >= v->x0 + v->vw || y < v->y0 || y >= v->y0 + v->vh)
    return false;
  int row = v->rows.first + (y - v->y0 + v->rows.shift) / t->cellHeight;
  int col = v->cols.first + (x - v->x0 + v->cols.shift) / t->cellWidth;
  tableCellDef *c = cellTableCell(t, col, row);
  if (!c)
    return false;
  if (col == t->curCol && row == t->curRow) {
    if (c->callback)
      c->callback(w, col, row);
  } else {
    tableMoveTo(t, col, row);
    t->cursorPos = cellTextLength(c);
  }
  return true;
}

// The table whose scroll bar was pressed, and which bar: it gets the drag
// and the release wherever the pointer goes, like a pressed widget.
static graphObjDef *tableGrab;
static int tableGrabVertical;

// The event handed to a scroll bar of the table (shown: value >= 0); the
// table is redrawn when the bar's value changed.
static void tableScrollTo(graphObjDef *w, cellTableDef *t, int vertical, int kind, int x, int y, int key)
{
  int32_t *value = vertical ? &t->vScroll : &t->hScroll;
  graphObjDef bar = tableScrollBar(w, vertical, *value);
  graphObjEvent(kind, x, y, key, &bar);
  if (bar.scrollBar.value != *value) {
    *value = bar.scrollBar.value;
    cellTableDraw(w);
  }
}

// Mouse events on a shown scroll bar, or on the one pressed, go to it; true
// when the event was the bar's.
static bool tableScrollEvent(graphObjDef *w, cellTableDef *t, int kind, int x, int y, int key)
{
  if (tableGrab == w) {
    if ((tableGrabVertical ? t->vScroll : t->hScroll) >= 0)
      tableScrollTo(w, t, tableGrabVertical, kind, x, y, key);
    if (kind == ZVEV_LEFT_UP)
      tableGrab = NULL;
    return true;
  }
  for (int vertical = 1; vertical >= 0; vertical--) {
    int32_t value = vertical ? t->vScroll : t->hScroll;
    if (value < 0)
      continue;
    graphObjDef bar = tableScrollBar(w, vertical, value);
    if (!graphObjContains(&bar, x, y))
      continue;
    if (kind == ZVEV_LEFT_DOWN) {
      tableGrab = w;
      tableGrabVertical = vertical;
    }
    tableScrollTo(w, t, vertical, kind, x, y, key);
    return true;
  }
  return false;
}

int cellTableEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  cellTableDef *t = (cellTableDef *)w->app.userData;
  if (!t)
    return 1;
  if (kind != ZVEV_KEY && tableScrollEvent(w, t, kind, x, y, key))
    return 1;
  bool changed = false;
  if (kind == ZVEV_KEY) {
    changed = tableKey(t, key);
  } else if (kind == ZVEV_LEFT_UP) {
    tableViewDef v = tableView(w, t);
    changed = tableRelease(w, t, &v, x, y);
  }
  if (changed)
    cellTableDraw(w);
  return 1;
}

// ---- cell table dialog ----

static dialogDef tableDlg;
static graphObjDef tableOk, tableCancel;
static int tableAnswer;  // 1 Ok, 0 Cancel or the close box

static int tableAnswerClick(graphObjDef *button)
{
  tableAnswer = button == &tableOk;
  closeWindow(tableDlg.windowKey);
  return 0;
}

int cellTableDialog(const char *title, int tableWidth, int tableHeight, cellTableDef *table)
{
  if (!table || tableDlg.isOpen)
    return 0;
  graphObjDef *w = (graphObjDef *)memCalloc(1, sizeof *w);
  if (!w)
    return 0;
  int dw = tableWidth + 10 < 130 ? 130 : tableWidth + 10;
  int dh = tableHeight + 60;
  int gap = (dw - 100) / 3;
  memset(&tableDlg, 0, sizeof tableDlg);
  stdDialogButton(&tableOk, "Ok", tableAnswerClick, gap, dh - 30, 50, 20);
  stdDialogButton(&tableCancel, "Cancel", tableAnswerClick, 50 + 2 * gap, dh - 30, 50, 20);
  w->type = GO_FREE;
  w->left = (dw - tableWidth) / 2;
  w->top = 5;
  w->width = tableWidth;
  w->height = tableHeight;
  w->app.userData = table;
  w->app.drawFn = cellTableDraw;
  w->app.eventFn = cellTableEvent;
  table->vScroll = table->hScroll = -1;
  table->curCol = table->curRow = 0;
  table->cursorPos = 0;
  dialogAddObj(&tableDlg, &tableOk);
  dialogAddObj(&tableDlg, &tableCancel);
  dialogAddObj(&tableDlg, w);
  // Each call answers for itself: a close by the close box is a Cancel.
  tableAnswer = 0;
  if (dialogOpen(&tableDlg, 1, 0, title, dw, dh)) {
    // Keys edit the table without a click into it first.
    dialogSetFocus(&tableDlg, w);
    stdDialogModalLoop(&tableDlg);
  }
  dialogFreeObjs(&tableDlg);
  if (tableGrab == w)
    tableGrab = NULL;
  memFree(w);
  return tableAnswer;
}

void cellTableDialogReset()
{
  tableGrab = NULL;
  stdDialogForget(&tableDlg);
  tableAnswer = 0;
}
