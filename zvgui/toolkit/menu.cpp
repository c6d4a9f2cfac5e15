// Menu widgets, menu bars and popup menus.
#include "menu.h"

#include <stdint.h>
#include <string.h>

#include "dialog.h"
#include "draw.h"
#include "raster.h"
#include "wingraph.h"

// Swallow the release that ends the click which opened a menu.
static int barSwallow = 1;
static int popupSwallow = 1;

void menuReset() { barSwallow = popupSwallow = 1; }

// Open submenu chains longer than this are a loop in the records.
#define MENU_MAX_DEPTH 32

struct menuRectDef {
  int x, y, w, h;
};

static bool rectContains(const menuRectDef &r, int x, int y)
{
  return r.x < x && (int64_t)x < (int64_t)r.x + r.w && r.y < y && (int64_t)y < (int64_t)r.y + r.h;
}

static int rowHeight() { return lineHeight > 0 ? lineHeight : 1; }

static int itemCount(const graphObjDef *m)
{
  int n = m->menu.count;
  return n < 0 ? 0 : n > GO_MENU_ITEMS ? GO_MENU_ITEMS : n;
}

static bool validItem(const graphObjDef *m, int i) { return i >= 0 && i < itemCount(m); }

static int labelChars(const menuItemDef *it)
{
  size_t n = it->label ? strlen(it->label) : 0;
  return n > 4096 ? 4096 : (int)n;
}

// The submenu of item i when it is a record to open, else NULL.
static graphObjDef *subAt(const graphObjDef *m, int i)
{
  return validItem(m, i) ? m->menu.items[i].submenu : NULL;
}

// The open submenu of m, NULL when none.
static graphObjDef *openSubOf(const graphObjDef *m)
{
  graphObjDef *s = subAt(m, m->menu.openSub);
  return s && s->menu.isOpen ? s : NULL;
}

static menuRectDef popupRect(const graphObjDef *p) { return {p->left, p->top, p->width, p->height}; }

static bool selectOwnWindow(const graphObjDef *m)
{
  if (!m->window)
    return false;
  selectWindow(*m->window);
  return true;
}

// ---- geometry ----

static menuRectDef dropRect(const graphObjDef *m)
{
  int cw = 0, ch = 0;
  stringExtent("X", &cw, &ch);
  int n = itemCount(m);
  int64_t widest = 0;
  for (int i = 0; i < n; i++) {
    const menuItemDef *it = &m->menu.items[i];
    int64_t w = (int64_t)labelChars(it) * cw + 10 + (it->submenu ? 8 : 0);
    if (w > widest)
      widest = w;
  }
  menuRectDef r;
  r.x = m->left;
  r.y = m->top + m->height - 1;
  r.h = n * (ch + 3) + 6;
  r.w = (int)(12 + (widest > 1 << 20 ? 1 << 20 : widest));
  return r;
}

void menuDropRect(graphObjDef *menu, int *x, int *y, int *w, int *h)
{
  if (menu->window)
    selectWindow(*menu->window);
  menuRectDef r = dropRect(menu);
  *x = r.x;
  *y = r.y;
  *w = r.w;
  *h = r.h;
}

// 22 + charWidth x the longest label wide; a label followed by a submenu's
// arrow counts 8 pixels more, as in the drop-down, so the arrow never lies
// over its text.
static void popupSize(const graphObjDef *p, int *w, int *h)
{
  int n = itemCount(p);
  int64_t widest = 0;
  for (int i = 0; i < n; i++) {
    const menuItemDef *it = &p->menu.items[i];
    int64_t width = (int64_t)charWidth * labelChars(it) + (it->submenu ? 8 : 0);
    if (width > widest)
      widest = width;
  }
  *w = (int)(22 + (widest > 1 << 20 ? 1 << 20 : widest));
  *h = n * rowHeight() + 6;
}

// Row under y in a level whose rows start at top, kept within the items.
static int rowAt(const graphObjDef *m, int top, int y)
{
  int r = (int)(((int64_t)y - top) / rowHeight());
  int n = itemCount(m);
  return r < 0 ? 0 : r >= n ? n - 1 : r;
}

int menuTitleWidth(graphObjDef *menu)
{
  int iw, ih, tw = 0;
  goRasterSize(menu->menu.icon, &iw, &ih);
  if (!menu->menu.title)
    return iw + (menu->menu.icon ? 9 : 6);
  stringExtent(menu->menu.title, &tw, NULL);
  return tw + (menu->menu.icon ? iw + 12 : 9);
}

// ---- small pictures ----

static void drawBits(const char *const *rows, int n, int x, int y)
{
  for (int r = 0; r < n; r++)
    for (int c = 0; rows[r][c]; c++)
      if (rows[r][c] == '#')
        drawPixel(x + c, y + r);
}

static const char *const checkMark[7] = {
    "......#", ".....##", "#...##.", "##.##..", ".###...", "..#....", ".......",
};
static const char *const markDot[7] = {
    "..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###..",
};

void menuDrawRightTriangle(int x, int y)
{
  for (int c = 0; c < 4; c++)
    drawLine(x + c, y + c, x + c, y + 6 - c);
}

void menuDrawDownTriangle(int x, int y)
{
  for (int r = 0; r < 4; r++)
    drawLine(x + r, y + r, x + 6 - r, y + r);
}

// ---- painting ----

static void paintPopupLevel(graphObjDef *p, int depth);

// The items of m in the area r, clipped to it, with row `current` framed;
// then its open submenu over it.
static void paintItems(graphObjDef *m, const menuRectDef &r, int depth)
{
  int lh = rowHeight(), n = itemCount(m);
  setClipRect(r.x, r.y, r.x + r.w, r.y + r.h);
  for (int i = 0; i < n; i++) {
    const menuItemDef *it = &m->menu.items[i];
    int bottom = r.y + 3 + (i + 1) * lh;
    if (!it->label || !it->label[0]) {
      int ly = r.y + (i + 1) * lh - lh / 2 + 4;
      setColor(GO_WHITE);
      drawLine(r.x + 6, ly, r.x + r.w - 6, ly);
      setColor(GO_BLACK);
      drawLine(r.x + 6, ly - 1, r.x + r.w - 6, ly - 1);
      continue;
    }
    int greyed = it->kind == MENU_GREYED;
    if (greyed) {
      goDrawText(GO_WHITE, it->label, r.x + 17, bottom + 1);
      goDrawText(GO_SHADOW, it->label, r.x + 16, bottom);
    } else {
      goDrawText(GO_BLACK, it->label, r.x + 16, bottom);
    }
    int middle = r.y + 3 + i * lh + lh / 2;
    setColor(GO_BLACK);
    if (it->kind == MENU_CHECKED)
      drawBits(checkMark, 7, r.x + 4, middle - 3);
    else if (it->kind == MENU_MARKED)
      drawBits(markDot, 7, r.x + 4, middle - 3);
    if (it->submenu)
      menuDrawRightTriangle(r.x + r.w - 11, r.y + (i + 1) * lh - lh / 2);
  }
  if (validItem(m, m->menu.current))
    drawUpBox2(r.x + 3, r.y + 3 + m->menu.current * lh, r.w - 6, lh + 1);
  setClipRect(0, 0, 0, 0);
  graphObjDef *s = openSubOf(m);
  if (s && depth < MENU_MAX_DEPTH)
    paintPopupLevel(s, depth + 1);
}

static void paintPopupLevel(graphObjDef *p, int depth)
{
  if (!p->menu.isOpen)
    return;
  menuRectDef r = popupRect(p);
  goFill(GO_FACE, r.x, r.y, r.x + r.w, r.y + r.h);
  drawUpBox(r.x, r.y, r.w, r.h);
  paintItems(p, r, depth);
}

void popupMenuDraw(popupMenuDef *p)
{
  if (p && p->menu.isOpen && selectOwnWindow(p))
    paintPopupLevel(p, 0);
}

static void paintDrop(graphObjDef *m)
{
  menuRectDef r = dropRect(m);
  goFill(GO_FACE, r.x + 1, r.y + 1, r.x + r.w - 2, r.y + r.h - 2);
  drawUpBox2(r.x, r.y, r.w, r.h);
  paintItems(m, r, 0);
}

static void paintTitle(graphObjDef *w)
{
  int l = w->left, t = w->top, width = w->width, height = w->height;
  goFill(GO_FACE, l, t, l + width, t + height);
  const char *title = w->menu.title;
  int tw = 0, th = 0, iw, ih;
  if (title)
    stringExtent(title, &tw, &th);
  goRasterSize(w->menu.icon, &iw, &ih);
  if (title && w->menu.icon) {
    if (iw + tw + 6 < width) {
      goDrawRaster(w->menu.icon, l + 3, t + (height - ih) / 2 + 1);
      goDrawText(GO_BLACK, title, l + iw + 6, t + (height + th) / 2);
    } else {
      goDrawRaster(w->menu.icon, l + (width - iw) / 2, t + 3);
      goDrawText(GO_BLACK, title, l + (width - tw) / 2, t + 3 + ih + th);
    }
  } else if (title) {
    goDrawText(GO_BLACK, title, l + 3, t + (height + th) / 2);
  } else if (w->menu.icon) {
    goDrawRaster(w->menu.icon, l + 3, t + (height - ih) / 2 + 1);
  }
}

void menuPaint(graphObjDef *w)
{
  paintTitle(w);
  if (w->menu.isOpen != 1)
    return;
  drawDownBox2(w->left, w->top, w->width, w->height);
  // The drop-down hangs below the bar: out of the parents' clip.
  graphObjClipParents(w->parent, 0);
  paintDrop(w);
  graphObjClipParents(w->parent, 1);
}

// The drop-down again (after the highlight moved), outside the parents' clip.
static void repaintDrop(graphObjDef *m)
{
  if (selectOwnWindow(m))
    paintDrop(m);
}

static void repaintPopup(graphObjDef *p)
{
  if (selectOwnWindow(p))
    paintPopupLevel(p, 0);
}

// ---- saved pixels ----

static void saveUnder(graphObjDef *m, const menuRectDef &r)
{
  if (m->menu.saveImage)
    freeImage(m->menu.saveImage);
  m->menu.saveImage = getImage(r.x, r.y, r.x + r.w, r.y + r.h);
}

static void restoreUnder(graphObjDef *m, const menuRectDef &r)
{
  if (!m->menu.saveImage)
    return;
  putImage(m->menu.saveImage, r.x, r.y);
  freeImage(m->menu.saveImage);
  m->menu.saveImage = 0;
}

// ---- opening and closing ----

static void closeLevel(graphObjDef *p);

static void closeSub(graphObjDef *m)
{
  graphObjDef *s = openSubOf(m);
  m->menu.openSub = -1;
  if (s)
    closeLevel(s);
}

// Closes one level and the submenus below it.
static void closeLevel(graphObjDef *p)
{
  closeSub(p);
  if (selectOwnWindow(p))
    restoreUnder(p, popupRect(p));
  p->menu.openSub = -1;
  p->menu.isOpen = 0;
}

void popupMenuClose(popupMenuDef *p)
{
  if (!p)
    return;
  closeLevel(p);
  // However it closed, the next popup swallows its own opening release.
  popupSwallow = 1;
}

static void popupOpenAt(graphObjDef *p, int x, int y, int w, int h)
{
  p->left = x;
  p->top = y;
  p->width = w;
  p->height = h;
  p->menu.isOpen = 1;
  p->menu.openSub = -1;
  saveUnder(p, popupRect(p));
  paintPopupLevel(p, 0);
}

void menuPopup(int x, int y, popupMenuDef *p)
{
  if (!p || !selectOwnWindow(p))
    return;
  if (p->menu.isOpen)
    popupMenuClose(p);
  int w, h;
  popupSize(p, &w, &h);
  if ((int64_t)x + w >= windowWidth()) {
    x = x - w - 1;
    if (x < 0)
      x = 0;
  }
  if ((int64_t)y + h >= windowHeight()) {
    y = y - h - 1;
    if (y < 0)
      y = 0;
  }
  popupOpenAt(p, x, y, w, h);
}

// Opens the submenu of item i beside the level m whose rectangle is r: right
// of it, or left when it would reach the window's right edge, or against
// the right edge when neither side has room; level with the item, or moved
// up when it would reach the bottom.  A submenu already open (a loop in the
// records) is left alone.
static void openSubmenu(graphObjDef *m, const menuRectDef &r, int i)
{
  graphObjDef *s = subAt(m, i);
  if (!s || s->menu.isOpen)
    return;
  s->window = m->window;
  int w, h;
  popupSize(s, &w, &h);
  int width = windowWidth(), height = windowHeight();
  int x = r.x + r.w + 1;
  if ((int64_t)x + w >= width) {
    x = r.x - 1 - w;
    if (x < 0)
      x = width - w;
  }
  int y = r.y + i * rowHeight();
  if ((int64_t)y + h >= height) {
    y = y - h - 1;
    if (y < 0)
      y = 0;
  }
  m->menu.openSub = i;
  popupOpenAt(s, x, y, w, h);
}

void menuClose(graphObjDef *menu)
{
  if (!menu)
    return;
  closeSub(menu);
  menu->menu.isOpen = 0;
  if (selectOwnWindow(menu))
    restoreUnder(menu, dropRect(menu));
  graphObjDraw(menu);
}

// ---- shared event logic of drop-downs and popups ----

// Escape closes an open menu.  The key arrives as its library code and then
// as the character 27; the character comes last, so it is the one that
// closes, and neither reaches the widget behind the menu.
#define MENU_ESCAPE_CHAR 27

static bool escapeKey(int kind, int key) { return kind == ZVEV_KEY && key == MENU_ESCAPE_CHAR; }

// The deepest open level of m's submenu chain, NULL when none is open.
static graphObjDef *deepestSub(graphObjDef *m)
{
  graphObjDef *deep = NULL;
  graphObjDef *s = openSubOf(m);
  for (int depth = 0; s && depth < MENU_MAX_DEPTH; depth++, s = openSubOf(s))
    deep = s;
  return deep;
}

// The deepest open submenu level under the pointer: its current item is what
// a release chooses.  NULL when the pointer is over none of them.
static graphObjDef *levelUnder(graphObjDef *m, int x, int y)
{
  graphObjDef *found = NULL;
  graphObjDef *s = openSubOf(m);
  for (int depth = 0; s && depth < MENU_MAX_DEPTH; depth++, s = openSubOf(s))
    if (rectContains(popupRect(s), x, y))
      found = s;
  return found;
}

// True when (x, y) lies in the level's rectangle or in any open submenu.
static bool chainContains(graphObjDef *m, const menuRectDef &r, int x, int y)
{
  return rectContains(r, x, y) || levelUnder(m, x, y);
}

// Fires the current item of a level: a greyed item or one without callback
// answers 1.
static int fireCurrent(graphObjDef *level)
{
  if (!validItem(level, level->menu.current))
    return 1;
  const menuItemDef *it = &level->menu.items[level->menu.current];
  if (it->kind == MENU_GREYED)
    return 1;
  return graphObjCall(it->callback, level);
}

// Pointer moves over a level m with rectangle r (kinds 2 and 7): the open
// submenu takes the event while the pointer is outside m, on the row whose
// submenu is open, or inside its deepest level; elsewhere it closes.  Then
// the highlight follows the row under the pointer and a submenu opens when
// the pointer rests in its row's band.
static int levelMove(graphObjDef *m, const menuRectDef &r, int kind, int x, int y, int key,
                     void (*repaint)(graphObjDef *))
{
  int n = itemCount(m);
  if (n == 0)
    return 1;
  int lh = rowHeight();
  int row = rowAt(m, r.y, y);
  if (m->menu.openSub >= 0) {
    graphObjDef *s = openSubOf(m);
    if (s) {
      if (!rectContains(r, x, y) || row == m->menu.openSub)
        return popupMenuEvent(kind, x, y, key, s);
      graphObjDef *deep = deepestSub(m);
      if (deep && rectContains(popupRect(deep), x, y))
        return popupMenuEvent(kind, x, y, key, deep);
    }
    closeSub(m);
  }
  const menuItemDef *it = &m->menu.items[row];
  if (row != m->menu.current && it->label) {
    m->menu.current = row;
    repaint(m);
  }
  int band = r.y + row * lh + 3;
  if (it->submenu && r.x < x && x < r.x + r.w - 6 && band <= y && y < band + lh)
    openSubmenu(m, r, row);
  return 1;
}

// A release chooses the item it lands on, whatever the last move left
// current: the item under the pointer in the deepest level that holds it
// becomes that level's current one (none over a separator).  m is the top
// level, r its rectangle.
static void currentUnderPointer(graphObjDef *m, const menuRectDef &r, int x, int y)
{
  graphObjDef *level = levelUnder(m, x, y);
  menuRectDef lr = level ? popupRect(level) : r;
  if (!level) {
    if (!rectContains(r, x, y))
      return;
    level = m;
  }
  if (itemCount(level) == 0)
    return;
  int row = rowAt(level, lr.y, y);
  level->menu.current = level->menu.items[row].label ? row : -1;
}

// A release on an item that carries a submenu opens that submenu, or leaves
// it open, instead of closing the menu: the item has nothing to fire and the
// user who clicks it wants its choices.  m is the top level, r its
// rectangle; the item is the one under the pointer in the deepest level that
// holds it.  True when the menu stays open.
static bool releaseOpensSubmenu(graphObjDef *m, const menuRectDef &r, int x, int y)
{
  graphObjDef *level = levelUnder(m, x, y);
  menuRectDef lr = level ? popupRect(level) : r;
  if (!level) {
    if (!rectContains(r, x, y))
      return false;
    level = m;
  }
  int row = rowAt(level, lr.y, y);
  if (row != level->menu.current || !subAt(level, row))
    return false;
  if (level->menu.openSub != row || !openSubOf(level)) {
    closeSub(level);
    openSubmenu(level, lr, row);
  }
  return subAt(level, row)->menu.isOpen == 1;
}

// ---- menu widget ----

static void menuOpen(graphObjDef *w)
{
  if (w->menu.openFn)
    w->menu.openFn(w);
  if (itemCount(w) == 0 || !selectOwnWindow(w))
    return;
  w->menu.isOpen = 1;
  w->menu.current = 0;
  w->menu.openSub = -1;
  saveUnder(w, dropRect(w));
  graphObjDraw(w);
}

int menuEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  if (!w->window)
    return 1;
  selectWindow(*w->window);
  if (w->menu.isOpen != 1) {
    if (kind == ZVEV_LEFT_DOWN && graphObjContains(w, x, y) && itemCount(w) > 0) {
      menuOpen(w);
    } else if (kind == ZVEV_MOVE) {
      graphObjPaintBegin(w);
      drawUpBox2(w->left, w->top, w->width, w->height);
      graphObjPaintEnd(w);
    }
    return 1;
  }
  if (escapeKey(kind, key)) {
    menuClose(w);
    if (dialogPressedObj() == w)
      dialogSetPressedObj(NULL);
    return 1;
  }
  menuRectDef drop = dropRect(w);
  if (kind == ZVEV_DRAG || kind == ZVEV_MOVE)
    return levelMove(w, drop, kind, x, y, key, repaintDrop);
  if (kind != ZVEV_LEFT_UP)
    return 1;
  currentUnderPointer(w, drop, x, y);
  if (releaseOpensSubmenu(w, drop, x, y))
    return 1;
  w->menu.isOpen = 0;
  if (openSubOf(w)) {
    graphObjDef *level = levelUnder(w, x, y);
    closeSub(w);
    selectWindow(*w->window);
    restoreUnder(w, drop);
    graphObjDraw(w);
    return level ? fireCurrent(level) : 1;
  }
  w->menu.openSub = -1;
  restoreUnder(w, drop);
  graphObjDraw(w);
  if (!rectContains(drop, x, y))
    return 1;
  return fireCurrent(w);
}

// ---- popup menu ----

int popupMenuEvent(int kind, int x, int y, int key, popupMenuDef *p)
{
  if (!p || p->menu.isOpen != 1 || !selectOwnWindow(p))
    return 1;
  if (escapeKey(kind, key)) {
    popupMenuClose(p);
    return 1;
  }
  menuRectDef r = popupRect(p);
  if (kind == ZVEV_DRAG || kind == ZVEV_MOVE)
    return levelMove(p, r, kind, x, y, key, repaintPopup);
  if (kind != ZVEV_LEFT_UP && kind != ZVEV_RIGHT_UP)
    return 1;
  currentUnderPointer(p, r, x, y);
  if (releaseOpensSubmenu(p, r, x, y)) {
    popupSwallow = 0;  // the next release outside closes
    return 1;
  }
  if (openSubOf(p)) {
    graphObjDef *level = levelUnder(p, x, y);
    popupMenuClose(p);
    return level ? fireCurrent(level) : 1;
  }
  int current = p->menu.current;
  if (rectContains(r, x, y) && validItem(p, current) && p->menu.items[current].callback &&
      p->menu.items[current].kind != MENU_GREYED) {
    popupMenuClose(p);
    return p->menu.items[current].callback(p);
  }
  if (popupSwallow) {
    popupSwallow = 0;
  } else {
    popupMenuClose(p);
  }
  return 1;
}

// ---- items ----

int menuAddItem(graphObjDef *menu, const char *label, int kind, graphObjCallbackFn callback, graphObjDef *submenu)
{
  if (!menu)
    return -1;
  int n = menu->menu.count < 0 ? 0 : menu->menu.count;
  if (n >= GO_MENU_ITEMS)
    return -1;
  menuItemDef *it = &menu->menu.items[n];
  memset(it, 0, sizeof *it);
  it->label = label;
  it->kind = kind;
  it->callback = callback;
  it->submenu = submenu;
  menu->menu.count = n + 1;
  return n;
}

// ---- menu bar ----

// The bar's menus follow it into whatever dialog it was added to.
static void adoptMenus(graphObjDef *bar)
{
  for (listDef *n = bar->menuBar.menus; n; n = n->next) {
    graphObjDef *m = (graphObjDef *)n->item;
    m->window = bar->window;
    m->parent = bar;
  }
}

static void layoutBar(graphObjDef *bar)
{
  if (bar->window)
    selectWindow(*bar->window);
  int64_t x = (int64_t)bar->left + bar->menuBar.gap;
  for (listDef *n = bar->menuBar.menus; n; n = n->next) {
    graphObjDef *m = (graphObjDef *)n->item;
    m->left = (int32_t)(x > INT32_MAX ? INT32_MAX : x);
    m->top = bar->top + 3;
    m->width = menuTitleWidth(m);
    m->height = lineHeight + 3;
    x += m->width + bar->menuBar.gap;
  }
}

int menuBarAddMenu(graphObjDef *bar, graphObjDef *menu)
{
  if (!bar || !menu)
    return -1;
  int had = listCount(bar->menuBar.menus);
  if (!listAppend(&bar->menuBar.menus, menu))
    return -1;
  adoptMenus(bar);
  layoutBar(bar);
  return had;
}

static void dropOpenMenu(graphObjDef *bar)
{
  graphObjDef *open = bar->menuBar.openMenu;
  bar->menuBar.openMenu = NULL;
  if (open && open->menu.isOpen)
    menuClose(open);
}

void menuBarRemoveMenu(graphObjDef *bar, int n)
{
  if (!bar)
    return;
  graphObjDef *m = (graphObjDef *)listNth(&bar->menuBar.menus, n);
  if (!m)
    return;
  if (bar->menuBar.openMenu == m)
    dropOpenMenu(bar);
  listRemoveNth(&bar->menuBar.menus, n);
  layoutBar(bar);
}

int menuBarCount(graphObjDef *bar) { return bar ? listCount(bar->menuBar.menus) : 0; }

void menuBarClear(graphObjDef *bar)
{
  if (!bar)
    return;
  dropOpenMenu(bar);
  listFree(&bar->menuBar.menus);
}

void menuBarPaint(graphObjDef *w)
{
  adoptMenus(w);
  goFill(GO_FACE, w->left, w->top, w->left + w->width, w->top + w->height);
  for (listDef *n = w->menuBar.menus; n; n = n->next)
    graphObjDraw((graphObjDef *)n->item);
}

static void repaintTitles(graphObjDef *bar)
{
  for (listDef *n = bar->menuBar.menus; n; n = n->next)
    graphObjDraw((graphObjDef *)n->item);
}

static graphObjDef *titleAt(graphObjDef *bar, int x, int y)
{
  for (listDef *n = bar->menuBar.menus; n; n = n->next)
    if (graphObjContains((graphObjDef *)n->item, x, y))
      return (graphObjDef *)n->item;
  return NULL;
}

static void releaseBar(graphObjDef *bar)
{
  dialogSetPressedObj(NULL);
  bar->menuBar.openMenu = NULL;
}

static int barEventClosed(int kind, int x, int y, int key, graphObjDef *b)
{
  bool release = kind == ZVEV_LEFT_UP || kind == ZVEV_RIGHT_UP;
  bool hover = kind == ZVEV_MOVE || kind == GO_EV_LEAVE;
  if (release) {
    releaseBar(b);
    return 1;
  }
  if (!graphObjContains(b, x, y)) {
    if (hover)
      repaintTitles(b);
    return 1;
  }
  if (kind != ZVEV_LEFT_DOWN && !hover)
    return 1;
  if (hover)
    repaintTitles(b);
  graphObjDef *m = titleAt(b, x, y);
  if (!m) {
    repaintTitles(b);
    return 1;
  }
  int result = menuEvent(kind, x, y, key, m);
  if (kind == ZVEV_LEFT_DOWN && m->menu.isOpen) {
    b->menuBar.openMenu = m;
    barSwallow = 1;
  }
  return result;
}

int menuBarEvent(int kind, int x, int y, int key, graphObjDef *b)
{
  adoptMenus(b);
  graphObjDef *open = b->menuBar.openMenu;
  if (open && (open->menu.isOpen != 1 || !listContains(&b->menuBar.menus, open)))
    open = b->menuBar.openMenu = NULL;
  if (!open)
    return barEventClosed(kind, x, y, key, b);
  if (escapeKey(kind, key)) {
    menuClose(open);
    releaseBar(b);
    return 1;
  }
  graphObjDef *other = titleAt(b, x, y);
  if (other && other != open && itemCount(other) > 0) {
    menuClose(open);
    b->menuBar.openMenu = open = other;
    menuEvent(ZVEV_LEFT_DOWN, x, y, key, other);
    if (other->menu.isOpen != 1) {
      releaseBar(b);
      return 1;
    }
  }
  bool release = kind == ZVEV_LEFT_UP || kind == ZVEV_RIGHT_UP;
  if (b->window)
    selectWindow(*b->window);
  if (chainContains(open, dropRect(open), x, y)) {
    if (!release)
      return menuEvent(kind, x, y, key, open);
    currentUnderPointer(open, dropRect(open), x, y);
    // A left release on an item with a submenu keeps the bar's session.
    if (kind == ZVEV_LEFT_UP && releaseOpensSubmenu(open, dropRect(open), x, y)) {
      barSwallow = 0;
      return 1;
    }
    releaseBar(b);
    barSwallow = 1;
    int result = menuEvent(kind, x, y, key, open);
    if (open->menu.isOpen)
      menuClose(open);  // a right release: the menu answers only the left one
    return result;
  }
  if (release) {
    if (barSwallow) {
      barSwallow = 0;
    } else {
      menuClose(open);
      releaseBar(b);
    }
  }
  return 1;
}
