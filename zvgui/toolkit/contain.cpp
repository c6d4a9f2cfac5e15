// Scrolled panels, grids, fold boxes, tab pages and splitters.
#include "contain.h"

#include <limits.h>
#include <string.h>

#include <vector>

#include "dialog.h"
#include "draw.h"
#include "menu.h"
#include "raster.h"
#include "scroll.h"
#include "services.h"
#include "wingraph.h"

// The splitter being dragged: the pointer coordinate along its axis and its
// position when the press came.
static int splitDragging;
static int32_t splitStart, splitStartPos;

// The children being handed an event right now, each with the shift it
// carries for the call, innermost last.
struct shiftedChildDef {
  graphObjDef *child;
  int dx, dy;
  int left, top;  // the child's position with the shift on
};
static std::vector<shiftedChildDef> shiftedNow;

void containReset()
{
  shiftedNow.clear();
  splitDragging = 0;
  splitStart = -1;
  splitStartPos = 0;
}

static int32_t clampInt(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

static bool isPress(int kind) { return kind == ZVEV_LEFT_DOWN || kind == ZVEV_RIGHT_DOWN; }
static bool isRelease(int kind) { return kind == ZVEV_LEFT_UP || kind == ZVEV_RIGHT_UP; }

// ---- shared container machinery ----

// The fields every container keeps, wherever its layout puts them.
struct contFieldsDef {
  graphObjDef **focusChild;
  graphObjDef **pressedChild;
  int32_t *needsRedraw;
};

// A child follows its container into whatever dialog the container was
// added to, even when it was added to the container first.
static void adopt(graphObjDef *cont, graphObjDef *c)
{
  c->window = cont->window;
  c->parent = cont;
}

// A child placed relative to (dx, dy): its position is shifted for the
// length of the call and put back after it.  A place the call gave it (a
// layout run from a callback, which knows the child by its place in the
// container) is kept as given: taking the shift off it would move the
// child out of its container.
static int shiftedEvent(graphObjDef *cont, graphObjDef *c, int dx, int dy, int kind, int x, int y, int key)
{
  adopt(cont, c);
  int left = c->left, top = c->top;
  c->left += dx;
  c->top += dy;
  shiftedNow.push_back({c, dx, dy, c->left, c->top});
  int r = graphObjEvent(kind, x, y, key, c);
  shiftedChildDef s = shiftedNow.back();
  shiftedNow.pop_back();
  if (c->left == s.left)
    c->left = left;
  if (c->top == s.top)
    c->top = top;
  return r;
}

// A container painted from inside an event of one of its children (a
// callback that repaints its area) finds that child already shifted for the
// call: it is drawn at the place it has without the call's shift (unless
// the call placed it anew).
static void shiftedDraw(graphObjDef *cont, graphObjDef *c, int dx, int dy)
{
  adopt(cont, c);
  for (auto s = shiftedNow.rbegin(); s != shiftedNow.rend(); ++s)
    if (s->child == c) {
      if (c->left == s->left)
        dx -= s->dx;
      if (c->top == s->top)
        dy -= s->dy;
      break;
    }
  c->left += dx;
  c->top += dy;
  graphObjDraw(c);
  c->left -= dx;
  c->top -= dy;
}

// The focus of a container moves to c: the old child loses its focus byte
// (its value is not committed), c gets it.  Returns the old child.
static graphObjDef *moveFocus(const contFieldsDef &f, graphObjDef *c)
{
  graphObjDef *old = *f.focusChild;
  if (old && old != c)
    old->focus = 0;
  c->focus = 1;
  *f.focusChild = c;
  return old;
}

static void dropFocus(const contFieldsDef &f)
{
  if (*f.focusChild)
    (*f.focusChild)->focus = 0;
  *f.focusChild = NULL;
}

// True when c, or a widget inside it, took the dialog's capture for itself
// (an open combo's list): the dialog then hands it every event up to its
// release directly, past this container.
static bool capturedPastUs(const graphObjDef *c)
{
  int depth = 0;
  for (const graphObjDef *p = dialogPressedObj(); p && depth < 64; p = p->parent, depth++)
    if (p == c)
      return true;
  return false;
}

// Hands an event to child c (shifted by dx, dy) and repaints the container
// when the child's owner asked for it or the child changed size.  Releases
// end the pressed child's capture, and so does a child that took the
// dialog's capture: its release never comes this way, and the next press
// would go to it wherever the pointer is.
static int toChild(graphObjDef *w, const contFieldsDef &f, graphObjDef *c, int dx, int dy, int kind, int x, int y,
                   int key)
{
  int width = c->width, height = c->height;
  *f.needsRedraw = 0;
  int r = shiftedEvent(w, c, dx, dy, kind, x, y, key);
  if (isRelease(kind) || capturedPastUs(c))
    *f.pressedChild = NULL;
  if (*f.needsRedraw || c->width != width || c->height != height)
    graphObjDraw(w);
  return r;
}

// The part every relative container shares: keys to the focused child,
// everything to the pressed child while there is one.  Returns 1 with
// *result set when it delivered the event.
static int toFocusOrPressed(graphObjDef *w, const contFieldsDef &f, int dx, int dy, int kind, int x, int y, int key,
                            int *result)
{
  graphObjDef *c = kind == ZVEV_KEY ? *f.focusChild : *f.pressedChild;
  if (kind == ZVEV_KEY && !c) {
    *result = 1;
    return 1;
  }
  if (!c)
    return 0;
  *result = toChild(w, f, c, dx, dy, kind, x, y, key);
  return 1;
}

// A press on child c makes it the pressed child; a left press on a
// focusable child moves the focus to it and repaints the container.
static void pressChild(graphObjDef *w, const contFieldsDef &f, graphObjDef *c, int kind)
{
  if (!isPress(kind))
    return;
  *f.pressedChild = c;
  if (kind == ZVEV_LEFT_DOWN && graphObjFocusable(c)) {
    moveFocus(f, c);
    graphObjDraw(w);
  }
}

static int appendChild(graphObjDef *cont, listDef **list, graphObjDef *child)
{
  if (!cont || !child)
    return -1;
  int had = listCount(*list);
  if (!listAppend(list, child))
    return -1;
  adopt(cont, child);
  return had;
}

static graphObjDef *removeChild(const contFieldsDef &f, listDef **list, int n)
{
  if (!listNth(list, n))
    return NULL;
  graphObjDef *c = (graphObjDef *)listRemoveNth(list, n);
  if (*f.focusChild == c)
    *f.focusChild = NULL;
  if (*f.pressedChild == c)
    *f.pressedChild = NULL;
  return c;
}

static void clearChildren(const contFieldsDef &f, listDef **list)
{
  listFree(list);
  *f.focusChild = *f.pressedChild = NULL;
}

// ---- scrolled panel ----

static contFieldsDef panelFields(graphObjDef *w)
{
  return {&w->scrollPanel.focusChild, &w->scrollPanel.pressedChild, &w->scrollPanel.needsRedraw};
}

// Top of the content area: a title over the top edge pushes it down by half
// the title's height.
static int panelContentTop(const graphObjDef *w)
{
  const char *title = w->scrollPanel.title;
  if (!title || !title[0])
    return w->top;
  int th;
  stringExtent(title, NULL, &th);
  return w->top + th / 2;
}

// The panel's scroll bar: its right edge, 15 wide, as high as the panel.
static graphObjDef panelScrollBar(const graphObjDef *w)
{
  return scrollBarOf(w, w->left + w->width - 15, w->top, 15, w->height, w->scrollPanel.scroll);
}

// Stacks the children from the content top, scrolled, assigning their tops,
// and lists the visible ones: those ending above the content top are
// skipped; the walk stops at the first one starting below the bottom.
static void panelStack(graphObjDef *w, std::vector<graphObjDef *> *visible)
{
  const goScrollPanelDef *sp = &w->scrollPanel;
  int64_t total = 0;
  for (listDef *n = sp->children; n; n = n->next)
    total += (int64_t)((graphObjDef *)n->item)->height + sp->gap;
  int scroll = sp->scroll < 0 ? 0 : sp->scroll > SCROLL_RANGE ? SCROLL_RANGE : sp->scroll;
  int64_t offset = total < w->height - 6 ? 0 : (total - w->height + 6) * scroll / SCROLL_RANGE;
  int contentTop = panelContentTop(w);
  int64_t y = contentTop + 3 - offset;
  int64_t bottom = (int64_t)w->top + w->height - 6;
  for (listDef *n = sp->children; n; n = n->next) {
    graphObjDef *c = (graphObjDef *)n->item;
    if (y > bottom)
      break;
    c->top = clampInt(y);
    if (y + c->height >= contentTop && visible)
      visible->push_back(c);
    y += (int64_t)c->height + sp->gap;
  }
}

void scrollPanelPaint(graphObjDef *w)
{
  int l = w->left, t = w->top, r = w->left + w->width, b = w->top + w->height;
  drawDownBox(l, t, w->width, w->height);
  graphObjDef bar = panelScrollBar(w);
  scrollBarDraw(&bar);
  goFill(GO_FACE, l + 1, t + 1, r - 16, b - 1);
  const char *title = w->scrollPanel.title;
  if (title && title[0]) {
    int tw, th;
    stringExtent(title, &tw, &th);
    goFill(GO_FACE, l + 3, t - th / 2, l + tw + 6, t + th / 2);
    goDrawText(GO_BLUE, title, l + 6, t + th / 2);
  }
  setSuperClip(l + 1, panelContentTop(w) + 1, r - 16, b - 1);
  std::vector<graphObjDef *> visible;
  panelStack(w, &visible);
  for (graphObjDef *c : visible)
    shiftedDraw(w, c, l, 0);
  setSuperClip(0, 0, 0, 0);
}

int scrollPanelEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  goScrollPanelDef *sp = &w->scrollPanel;
  contFieldsDef f = panelFields(w);
  graphObjDef bar = panelScrollBar(w);
  if (scrollBarRoute(&bar, &sp->scrollDrag, kind, x, y, key)) {
    if (kind == ZVEV_LEFT_UP)
      dropFocus(f);
    if (bar.scrollBar.value != sp->scroll) {
      sp->scroll = bar.scrollBar.value;
      graphObjDraw(w);
    }
    return 1;
  }
  std::vector<graphObjDef *> visible;
  panelStack(w, &visible);
  // A key goes to the focused child where the panel shows it now, shifted
  // as a pointer event is: a repaint it asks for comes after the shift.
  if (kind == ZVEV_KEY) {
    if (sp->focusChild)
      toChild(w, f, sp->focusChild, w->left, 0, kind, x, y, key);
    return 1;
  }
  graphObjDef *target = sp->pressedChild;
  if (!target && y > panelContentTop(w) && x < w->left + w->width - 15) {
    for (graphObjDef *c : visible)
      if (graphObjContains(c, x - w->left, y)) {
        target = c;
        break;
      }
  }
  if (!target) {
    if (isRelease(kind))
      sp->pressedChild = NULL;
    return 1;
  }
  if (isPress(kind) && !sp->pressedChild)
    pressChild(w, f, target, kind);
  toChild(w, f, target, w->left, 0, kind, x, y, key);
  return 1;
}

int scrollPanelAddObj(graphObjDef *panel, graphObjDef *child)
{
  return panel ? appendChild(panel, &panel->scrollPanel.children, child) : -1;
}

void scrollPanelClear(graphObjDef *panel)
{
  if (panel)
    clearChildren(panelFields(panel), &panel->scrollPanel.children);
}

int scrollPanelCount(graphObjDef *panel) { return panel ? listCount(panel->scrollPanel.children) : 0; }

graphObjDef *scrollPanelRemoveNth(graphObjDef *panel, int n)
{
  return panel ? removeChild(panelFields(panel), &panel->scrollPanel.children, n) : NULL;
}

// ---- grid ----

static contFieldsDef gridFields(graphObjDef *w)
{
  return {&w->grid.focusChild, &w->grid.pressedChild, &w->grid.needsRedraw};
}

static bool gridUsable(const graphObjDef *g)
{
  const goGridDef *d = &g->grid;
  return d->cells && d->columns > 0 && d->rows > 0 && d->columns <= GRID_MAX && d->rows <= GRID_MAX;
}

static graphObjDef *gridCell(const graphObjDef *g, int c, int r) { return g->grid.cells[r * g->grid.columns + c]; }

int gridCellSpans(const graphObjDef *grid, int column, int row)
{
  if (!grid || !gridUsable(grid) || column < 0 || row < 0 || column >= grid->grid.columns ||
      row >= grid->grid.rows || !gridCell(grid, column, row) || column == grid->grid.columns - 1)
    return 0;
  for (int c = column + 1; c < grid->grid.columns; c++)
    if (gridCell(grid, c, row))
      return 0;
  return 1;
}

void gridLayout(graphObjDef *grid)
{
  if (!grid)
    return;
  if (!gridUsable(grid)) {
    grid->width = grid->height = 0;
    return;
  }
  int columns = grid->grid.columns, rows = grid->grid.rows;
  int64_t cw[GRID_MAX] = {0}, rh[GRID_MAX] = {0};
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < columns; c++) {
      graphObjDef *cell = gridCell(grid, c, r);
      if (!cell)
        continue;
      int64_t w = (int64_t)cell->width + grid->grid.colGap, h = (int64_t)cell->height + grid->grid.rowGap;
      if (w > cw[c] && !gridCellSpans(grid, c, r))
        cw[c] = w;
      if (h > rh[r])
        rh[r] = h;
    }
  // A spanning cell wider than the columns it covers widens the last one.
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < columns; c++) {
      if (!gridCellSpans(grid, c, r))
        continue;
      int64_t covered = 0;
      for (int k = c; k < columns; k++)
        covered += cw[k];
      int64_t w = (int64_t)gridCell(grid, c, r)->width + grid->grid.colGap;
      if (w > covered)
        cw[columns - 1] += w - covered;
    }
  int64_t y = grid->top;
  for (int r = 0; r < rows; r++) {
    int64_t x = grid->left;
    for (int c = 0; c < columns; c++) {
      graphObjDef *cell = gridCell(grid, c, r);
      if (cell) {
        adopt(grid, cell);
        cell->left = clampInt(x);
        cell->top = clampInt(y);
      }
      x += cw[c];
    }
    y += rh[r];
  }
  int64_t width = 0, height = 0;
  for (int c = 0; c < columns; c++)
    width += cw[c];
  for (int r = 0; r < rows; r++)
    height += rh[r];
  grid->width = clampInt(width);
  grid->height = clampInt(height);
}

int gridSetCell(graphObjDef *grid, int column, int row, graphObjDef *child)
{
  if (!grid || !gridUsable(grid) || column < 0 || row < 0 || column >= grid->grid.columns ||
      row >= grid->grid.rows)
    return 0;
  grid->grid.cells[row * grid->grid.columns + column] = child;
  if (child)
    adopt(grid, child);
  return 1;
}

void gridPaint(graphObjDef *w)
{
  gridLayout(w);
  if (!gridUsable(w))
    return;
  for (int r = 0; r < w->grid.rows; r++)
    for (int c = 0; c < w->grid.columns; c++)
      graphObjDraw(gridCell(w, c, r));
}

int gridEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  contFieldsDef f = gridFields(w);
  if (!w->focus)
    w->grid.focusChild = NULL;
  if (!gridUsable(w))
    return 1;
  int result;
  if (toFocusOrPressed(w, f, 0, 0, kind, x, y, key, &result))
    return result;
  for (int r = 0; r < w->grid.rows; r++)
    for (int c = 0; c < w->grid.columns; c++) {
      graphObjDef *cell = gridCell(w, c, r);
      if (!cell || !graphObjContains(cell, x, y))
        continue;
      if (isPress(kind)) {
        w->grid.pressedChild = cell;
        if (kind == ZVEV_LEFT_DOWN && graphObjFocusable(cell)) {
          graphObjDef *old = moveFocus(f, cell);
          if (old && old != cell)
            graphObjDraw(old);
          graphObjDraw(cell);
        }
      }
      return toChild(w, f, cell, 0, 0, kind, x, y, key);
    }
  return 1;
}

// ---- fold box ----

static contFieldsDef boxFields(graphObjDef *w) { return {&w->box.focusChild, &w->box.pressedChild, &w->box.needsRedraw}; }

void boxPaint(graphObjDef *w)
{
  int x = w->left, y = w->top, width = w->width, hh = w->box.headerHeight;
  if (w->box.isOpen) {
    w->height = clampInt((int64_t)w->box.contentHeight + hh);
    drawDownBox(x, y + hh / 2, width, w->box.contentHeight - hh / 2);
  } else {
    w->height = hh;
  }
  goFill(GO_FACE, x + 4, y + 1, x + width - 4, y + hh - 2);
  drawUpBox2(x + 3, y, width - 6, hh);
  setColor(GO_BLACK);
  if (w->box.isOpen)
    menuDrawDownTriangle(x + 6, y + (hh - 4) / 2);
  else
    menuDrawRightTriangle(x + 6, y + (hh - 7) / 2);
  const char *title = w->box.title;
  if (title) {
    int tw, th;
    stringExtent(title, &tw, &th);
    goDrawText(GO_BLACK, title, x + 3 + (width - 6 - tw + charWidth) / 2, y + (hh + th) / 2);
  }
  if (!w->box.isOpen)
    return;
  for (listDef *n = w->box.children; n; n = n->next)
    shiftedDraw(w, (graphObjDef *)n->item, x, y + hh);
}

int boxEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  goBoxDef *b = &w->box;
  contFieldsDef f = boxFields(w);
  int dx = w->left, dy = w->top + b->headerHeight, result;
  if (toFocusOrPressed(w, f, dx, dy, kind, x, y, key, &result))
    return 1;
  if (w->left + 3 < x && x < w->left + w->width - 3 && w->top < y && y < w->top + b->headerHeight) {
    if (kind != ZVEV_LEFT_UP)
      return 1;
    if (b->isOpen) {
      b->isOpen = 0;
      dropFocus(f);
      w->height = b->headerHeight;
    } else {
      b->isOpen = 1;
      w->height = clampInt((int64_t)b->contentHeight + b->headerHeight);
    }
    graphObjDraw(w);
    return 1;
  }
  if (!b->isOpen)
    return 1;
  for (listDef *n = b->children; n; n = n->next) {
    graphObjDef *c = (graphObjDef *)n->item;
    if (!graphObjContains(c, x - dx, y - dy))
      continue;
    pressChild(w, f, c, kind);
    toChild(w, f, c, dx, dy, kind, x, y, key);
    return 1;
  }
  return 1;
}

int boxAddObj(graphObjDef *box, graphObjDef *child)
{
  if (!box)
    return -1;
  int had = appendChild(box, &box->box.children, child);
  if (had >= 0) {
    int64_t bottom = (int64_t)child->top + child->height + 3;
    if (bottom > box->box.contentHeight)
      box->box.contentHeight = clampInt(bottom);
  }
  return had;
}

void boxClear(graphObjDef *box)
{
  if (!box)
    return;
  clearChildren(boxFields(box), &box->box.children);
  box->box.contentHeight = box->box.headerHeight + 6;
}

int boxCount(graphObjDef *box) { return box ? listCount(box->box.children) : 0; }

graphObjDef *boxRemoveNth(graphObjDef *box, int n)
{
  return box ? removeChild(boxFields(box), &box->box.children, n) : NULL;
}

void boxFitHeight(graphObjDef *box)
{
  if (!box)
    return;
  int64_t m = 6;
  for (listDef *n = box->box.children; n; n = n->next) {
    graphObjDef *c = (graphObjDef *)n->item;
    if ((int64_t)c->top + c->height > m)
      m = (int64_t)c->top + c->height;
  }
  int64_t hh = box->box.headerHeight;
  box->box.contentHeight = clampInt(m + hh);
  box->height = clampInt(box->box.isOpen ? m + 2 * hh : hh);
}

// ---- tab pages ----

static contFieldsDef pagesFields(graphObjDef *w)
{
  return {&w->pages.focusChild, &w->pages.pressedChild, &w->pages.needsRedraw};
}

static int pageCount(const graphObjDef *w)
{
  int n = w->pages.count;
  return n < 0 ? 0 : n > GO_PAGES_MAX ? GO_PAGES_MAX : n;
}

// The current page, kept within the pages; -1 without pages.
static int currentPage(graphObjDef *w)
{
  int n = pageCount(w);
  if (n == 0)
    return -1;
  if (w->pages.current < 0)
    w->pages.current = 0;
  if (w->pages.current >= n)
    w->pages.current = n - 1;
  return w->pages.current;
}

// Tab widths in the current font: a title of width tw gives tw + 6; an icon
// adds its width + 3, and 3 more without a title.
static void layoutTabs(graphObjDef *w)
{
  int n = pageCount(w);
  for (int i = 0; i < n; i++) {
    goPageDef *p = &w->pages.pages[i];
    int tw = 0, iw, ih;
    if (p->title)
      stringExtent(p->title, &tw, NULL);
    goRasterSize(p->icon, &iw, &ih);
    int width = p->title ? tw + 6 : 0;
    if (p->icon)
      width += iw + 3 + (p->title ? 0 : 3);
    p->tabWidth = width;
  }
}

static int pageAreaTop(const graphObjDef *w) { return w->top + lineHeight + 7; }

static void drawTabLabel(const goPageDef *p, int a, int y, int c)
{
  int iw, ih;
  goRasterSize(p->icon, &iw, &ih);
  goDrawRaster(p->icon, a + 3, y + 6);
  goDrawText(GO_BLACK, p->title, p->icon ? a + iw + 6 : a + 3, c - 2);
}

void multiPagePaint(graphObjDef *w)
{
  int x = w->left, y = w->top, width = w->width, h = w->height, c = y + 6 + lineHeight;
  layoutTabs(w);
  goFill(GO_FACE, x, y, x + width, y + h);
  int n = pageCount(w), cur = currentPage(w);
  int s = x, t = 0;  // the current tab's left and width
  for (int i = 0; i < cur; i++)
    s += w->pages.pages[i].tabWidth + 2;
  if (cur >= 0)
    t = w->pages.pages[cur].tabWidth;
  setColor(GO_WHITE);
  drawLine(x, c, x, y + h);
  if (cur >= 0) {
    drawLine(x, c, s, c);
    drawLine(s + t + 4, c, x + width, c);
  } else {
    drawLine(x, c, x + width, c);
  }
  setColor(GO_BLACK);
  drawLine(x, y + h, x + width, y + h);
  drawLine(x + width, y + h, x + width, c);
  int a = x + 2;
  for (int i = 0; i < n; i++) {
    const goPageDef *p = &w->pages.pages[i];
    int tw = p->tabWidth;
    goFill(GO_SHADOW, a + 1, y + 5, a + tw - 1, c - 1);
    setColor(GO_SHADOW);
    drawLine(a + 2, y + 4, a + tw - 2, y + 4);
    setColor(GO_WHITE);
    drawLine(a, c, a, y + 6);
    drawLine(a, y + 6, a + 3, y + 3);
    drawLine(a + 3, y + 3, a + tw - 3, y + 3);
    setColor(GO_BLACK);
    drawLine(a + tw - 3, y + 3, a + tw, y + 6);
    drawLine(a + tw, y + 6, a + tw, c - 1);
    drawTabLabel(p, a, y, c);
    a += tw + 2;
  }
  if (cur < 0)
    return;
  goFill(GO_FACE, s, y, s + 4 + t, c);
  setColor(GO_WHITE);
  drawLine(s, c, s, y + 3);
  drawLine(s, y + 3, s + 3, y);
  drawLine(s + 3, y, s + t + 1, y);
  setColor(GO_BLACK);
  drawLine(s + t + 1, y, s + t + 4, y + 3);
  drawLine(s + t + 4, y + 3, s + t + 4, c - 1);
  drawTabLabel(&w->pages.pages[cur], s, y, c);
  for (listDef *l = w->pages.pages[cur].children; l; l = l->next)
    shiftedDraw(w, (graphObjDef *)l->item, x, pageAreaTop(w));
}

// Children the tab pages look past when searching under the pointer.
static bool pagesSkip(const graphObjDef *c)
{
  switch (c->type) {
  case GO_PROMPT:
  case GO_TEXT_BLOCK:
  case GO_FRAME:
  case GO_PICTURE:
  case GO_SHAPE: return true;
  default: return false;
  }
}

int multiPageEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  contFieldsDef f = pagesFields(w);
  int dx = w->left, dy = pageAreaTop(w), result;
  if (toFocusOrPressed(w, f, dx, dy, kind, x, y, key, &result))
    return 1;
  if (w->left < x && x < w->left + w->width && w->top < y && y < w->top + lineHeight + 7) {
    if (kind != ZVEV_LEFT_UP)
      return 1;
    if (w->window)
      selectWindow(*w->window);
    layoutTabs(w);
    int a = w->left + 2, n = pageCount(w);
    for (int i = 0; i < n; i++) {
      int tw = w->pages.pages[i].tabWidth;
      if (a < x && x < a + tw && w->top + 3 < y && y < w->top + lineHeight + 8) {
        w->pages.current = i;
        dropFocus(f);
        w->pages.pressedChild = NULL;
        graphObjDraw(w);
        break;
      }
      a += tw + 2;
    }
    return 1;
  }
  int cur = currentPage(w);
  if (cur < 0)
    return 1;
  for (listDef *l = w->pages.pages[cur].children; l; l = l->next) {
    graphObjDef *c = (graphObjDef *)l->item;
    if (pagesSkip(c) || !graphObjContains(c, x - dx, y - dy))
      continue;
    pressChild(w, f, c, kind);
    toChild(w, f, c, dx, dy, kind, x, y, key);
    return 1;
  }
  return 1;
}

int multiPageAddPage(graphObjDef *tabs, const char *title, rasterDef *icon)
{
  if (!tabs)
    return -1;
  int n = tabs->pages.count < 0 ? 0 : tabs->pages.count;
  if (n >= GO_PAGES_MAX)
    return -1;
  goPageDef *p = &tabs->pages.pages[n];
  memset(p, 0, sizeof *p);
  p->title = title;
  p->icon = icon;
  tabs->pages.count = n + 1;
  return n;
}

static listDef **pageList(graphObjDef *tabs, int page)
{
  if (!tabs || page < 0 || page >= pageCount(tabs))
    return NULL;
  return &tabs->pages.pages[page].children;
}

int multiPageAddObj(graphObjDef *tabs, int page, graphObjDef *child)
{
  listDef **list = pageList(tabs, page);
  return list ? appendChild(tabs, list, child) : -1;
}

void multiPageClear(graphObjDef *tabs, int page)
{
  listDef **list = pageList(tabs, page);
  if (list)
    clearChildren(pagesFields(tabs), list);
}

graphObjDef *multiPageRemoveNth(graphObjDef *tabs, int page, int n)
{
  listDef **list = pageList(tabs, page);
  return list ? removeChild(pagesFields(tabs), list, n) : NULL;
}

// ---- splitter ----

// The splitter cursor of a vertical bar: a left-right double arrow across a
// double vertical bar ('#' black, '.' white, blank transparent); the
// horizontal bar's is the same picture turned over its diagonal.  Hot spot
// (7, 7).
static const char *const splitPicture[16] = {
    "     .#..#.     ", "     .#..#.     ", "     .#..#.     ", "     .#..#.     ",
    "   . .#..#. .   ", "  .# .#..#. #.  ", " .############. ", ".##############.",
    " .############. ", "  .# .#..#. #.  ", "   . .#..#. .   ", "     .#..#.     ",
    "     .#..#.     ", "     .#..#.     ", "     .#..#.     ", "                ",
};

static void splitterCursor(int vertical)
{
  uint8_t andMask[32], xorMask[32];
  memset(andMask, 0, sizeof andMask);
  memset(xorMask, 0, sizeof xorMask);
  for (int r = 0; r < 16; r++)
    for (int c = 0; c < 16; c++) {
      char p = vertical ? splitPicture[r][c] : splitPicture[c][r];
      uint8_t bit = (uint8_t)(0x80 >> (c & 7));
      if (p == ' ')
        andMask[r * 2 + c / 8] |= bit;
      else if (p == '.')
        xorMask[r * 2 + c / 8] |= bit;
    }
  setCursor(7, 7, andMask, xorMask);
}

static void splitterRestoreCursor(const graphObjDef *w)
{
  const cursorDef *c = w->splitter.restoreCursor;
  if (c)
    setCursor(c->hotX, c->hotY, c->andMask, c->xorMask);
}

void splitterPaint(graphObjDef *w)
{
  if (w->splitter.vertical)
    w->width = 5;
  else
    w->height = 5;
}

int splitterEvent(int kind, int x, int y, int, graphObjDef *w)
{
  goSplitterDef *s = &w->splitter;
  if (s->disabled)
    return 1;
  int along = s->vertical ? x : y;
  switch (kind) {
  case GO_EV_ENTER:
  case ZVEV_MOVE:
    splitterCursor(s->vertical);
    break;
  case GO_EV_LEAVE:
    splitterRestoreCursor(w);
    break;
  case ZVEV_LEFT_DOWN:
    splitDragging = 1;
    splitStart = along;
    splitStartPos = s->position;
    break;
  case ZVEV_DRAG: {
    if (!splitDragging)
      break;
    int64_t d = (int64_t)splitStartPos + ((int64_t)along - splitStart);
    bool within = s->min < d && d < s->max;
    if (s->vertical) {
      if (within && d != s->position) {
        s->position = (int32_t)d;
        graphObjCall(s->moveFn, w);
      }
    } else {
      if (within)
        s->position = (int32_t)d;
      graphObjCall(s->moveFn, w);
    }
    break;
  }
  case ZVEV_LEFT_UP:
    splitDragging = 0;
    splitStart = -1;
    graphObjCall(s->releaseFn, w);
    splitterRestoreCursor(w);
    break;
  default: break;
  }
  return 1;
}
