// Tree list widget.
#include "treelist.h"

#include <string.h>

#include "draw.h"
#include "scroll.h"
#include "wingraph.h"
#include "zvmem.h"

// The component table of the last split.
static char components[TREE_MAX_LEVELS][TREE_MAX_NAME + 1];
static int componentCount;

int treeListSplit(const char *path)
{
  componentCount = 0;
  if (!path)
    return 0;
  int n = 0;
  const char *p = path;
  for (;;) {
    const char *dot = strchr(p, '.');
    size_t len = dot ? (size_t)(dot - p) : strlen(p);
    if (n == TREE_MAX_LEVELS || len > TREE_MAX_NAME)
      return 0;
    memcpy(components[n], p, len);
    components[n][len] = 0;
    n++;
    if (!dot)
      break;
    p = dot + 1;
  }
  componentCount = n;
  return n;
}

const char *treeListComponent(int i) { return i >= 0 && i < componentCount ? components[i] : ""; }

void treeListFreeNodes(treeListDef *tree)
{
  if (!tree)
    return;
  for (int i = 0; i < tree->openCount; i++)
    memFree(tree->openNodes[i]);
  memFree(tree->openNodes);
  tree->openNodes = NULL;
  tree->openCount = 0;
}

// ---- paths ----

// Bytes of the first m components of path; -1 when it has fewer.
static int prefixLength(const char *path, int m)
{
  const char *p = path;
  for (int i = 1; i < m; i++) {
    p = strchr(p, '.');
    if (!p)
      return -1;
    p++;
  }
  const char *dot = strchr(p, '.');
  return (int)(dot ? dot - path : (p - path) + (int)strlen(p));
}

// True when path starts with the same first m components as node, whose
// length over them is len (so "ab" never matches the node "a").
static bool samePrefix(const char *path, const char *node, int m, int len)
{
  return path && prefixLength(path, m) == len && memcmp(path, node, (size_t)len) == 0;
}

static int itemCount(const treeListDef *t)
{
  int n = 0;
  while (t->items && t->items[n])
    n++;
  return n;
}

static const char *selectedPath(const treeListDef *t)
{
  return t->selected >= 0 && t->selected < itemCount(t) ? t->items[t->selected] : NULL;
}

// The node of the first k + 1 components of item is open when the selected
// item (selPath) lies under it or the user opened it (or a node below it).
static bool nodeOpen(const treeListDef *t, const char *selPath, const char *item, int k)
{
  int len = prefixLength(item, k + 1);
  if (len < 0)
    return false;
  if (samePrefix(selPath, item, k + 1, len))
    return true;
  for (int i = 0; i < t->openCount; i++)
    if (samePrefix(t->openNodes[i], item, k + 1, len))
      return true;
  return false;
}

// ---- the row walk ----

struct treeRowDef {
  int item;         // index in items
  int level;        // k: the component shown
  int node;         // 1 for an inner node, 0 for a leaf or root item
  int open;         // a node's open state
  int row;          // row number from 0
  int parentRow;    // row of the node above it (level > 0)
  const char *name; // the component shown
};

// Calls visit for every visible row in order until it returns true; returns
// the number of rows walked.
template <typename visitFn>
static int walkRows(const treeListDef *t, visitFn visit)
{
  char shown[TREE_MAX_LEVELS][TREE_MAX_NAME + 1];
  int hasShown[TREE_MAX_LEVELS] = {0};
  int open[TREE_MAX_LEVELS] = {0};
  int levelRow[TREE_MAX_LEVELS] = {0};
  char names[TREE_MAX_LEVELS][TREE_MAX_NAME + 1];
  const char *selPath = selectedPath(t);
  int row = 0;
  for (int i = 0; t->items && t->items[i]; i++) {
    int n = treeListSplit(t->items[i]);
    if (n == 0)
      continue;
    memcpy(names, components, sizeof names);
    if (n == 1) {
      if (visit(treeRowDef{i, 0, 0, 0, row, 0, names[0]}))
        return row + 1;
      row++;
      continue;
    }
    for (int k = 0; k < n; k++) {
      bool leaf = k == n - 1;
      bool fresh = !hasShown[k] || strcmp(shown[k], names[k]) != 0;
      bool make = (k == 0 && fresh) || (k > 0 && open[k - 1] && (fresh || leaf));
      if (!make)
        continue;
      treeRowDef r = {i, k, !leaf, 0, row, k > 0 ? levelRow[k - 1] : 0, names[k]};
      if (!leaf) {
        r.open = nodeOpen(t, selPath, t->items[i], k);
        // A new node starts afresh below it; a shut one hides all below.
        for (int j = k; j < TREE_MAX_LEVELS; j++) {
          hasShown[j] = 0;
          if (!r.open)
            open[j] = 0;
        }
        open[k] = r.open;
        strcpy(shown[k], names[k]);
        hasShown[k] = 1;
        levelRow[k] = row;
      }
      if (visit(r))
        return row + 1;
      row++;
    }
  }
  return row;
}

int treeListHeight(treeListDef *tree)
{
  if (!tree)
    return 0;
  int rows = walkRows(tree, [](const treeRowDef &) { return false; });
  return (int)((int64_t)rows * lineHeight > INT32_MAX ? INT32_MAX : (int64_t)rows * lineHeight);
}

// ---- geometry ----

#define BOX_HALF 4  // half the width of the 9 x 9 node boxes

static int levelX(const graphObjDef *w, int k) { return w->left + BOX_HALF + 3 + k * (BOX_HALF + 5); }
static int textRight(const graphObjDef *w) { return w->left + w->width - 21; }

static graphObjDef treeScrollBar(const graphObjDef *w, const treeListDef *t)
{
  return scrollBarOf(w, w->left + w->width - 18, w->top + 2, 15, w->height - 4, t->scroll);
}

// Centre of row 0, scrolled.
static int firstRowCentre(const graphObjDef *w, treeListDef *t)
{
  int64_t over = (int64_t)treeListHeight(t) - w->height;
  int scroll = t->scroll < 0 ? 0 : t->scroll > SCROLL_RANGE ? SCROLL_RANGE : t->scroll;
  int64_t offset = over > 0 ? over * scroll / SCROLL_RANGE : 0;
  return (int)(w->top + lineHeight / 2 + 3 - offset);
}

static int rowCentre(int first, int row) { return (int)(first + (int64_t)row * lineHeight); }

// The row of the selected item, -1 when it shows none.
static int selectedRow(treeListDef *t)
{
  int found = -1;
  walkRows(t, [&](const treeRowDef &r) {
    if (!r.node && r.item == t->selected)
      found = r.row;
    return found >= 0;
  });
  return found;
}

void treeListScrollToSelection(graphObjDef *w)
{
  treeListDef *t = w ? (treeListDef *)w->app.userData : NULL;
  if (!t)
    return;
  int total = treeListHeight(t), h = w->height;
  int row = selectedRow(t);
  int64_t y = row > 0 ? (int64_t)row * lineHeight : 0;
  if (total <= h) {
    t->scroll = 0;
    return;
  }
  int64_t s = (y - h / 2) * SCROLL_RANGE / ((int64_t)total - h);
  t->scroll = s < 0 ? 0 : s > SCROLL_RANGE ? SCROLL_RANGE : (int32_t)s;
}

// ---- painting ----

static void drawNodeBox(int x, int y, int open)
{
  setColor(GO_BLACK);
  drawLine(x, y, x + 8, y);
  drawLine(x + 8, y, x + 8, y + 8);
  drawLine(x + 8, y + 8, x, y + 8);
  drawLine(x, y + 8, x, y);
  drawLine(x + 2, y + 4, x + 6, y + 4);
  if (!open)
    drawLine(x + 4, y + 2, x + 4, y + 6);
}

static void paintRow(const graphObjDef *w, const treeListDef *t, const treeRowDef &r, int first)
{
  int lh = lineHeight, s = BOX_HALF, k = r.level;
  int cy = rowCentre(first, r.row), xk = levelX(w, k), rx = textRight(w);
  if (k > 0) {
    int parentCy = rowCentre(first, r.parentRow);
    setColor(GO_BLACK);
    drawLine(xk - s - 5, parentCy + s + 1, xk - s - 5, cy);
  }
  if (r.node) {
    drawNodeBox(xk - s, cy - 4, r.open);
    setColor(GO_BLACK);
    drawLine(xk + s, cy, xk + s + 3, cy);
    if (k > 0)
      drawLine(xk - s, cy, xk - s - 5, cy);
  } else {
    if (r.item == t->selected) {
      goFill(GO_SHADOW, xk + s + 3, cy - lh / 2, rx, cy + lh / 2);
      drawDownBox(xk + s + 3, cy - lh / 2, rx - (xk + s + 3), lh);
    }
    setColor(GO_BLACK);
    if (k == 0)
      drawLine(xk - s, cy, xk + s + 3, cy);
    else
      drawLine(xk - s - 5, cy, xk + s + 3, cy);
  }
  goDrawText(GO_BLACK, r.name, xk + s + 5, cy + lh / 2 - 2);
}

int treeListDraw(graphObjDef *w)
{
  treeListDef *t = w ? (treeListDef *)w->app.userData : NULL;
  if (!t)
    return 1;
  graphObjPaintBegin(w);
  int l = w->left, top = w->top;
  goFill(GO_FACE, l, top, l + w->width, top + w->height);
  drawDownBox(l, top, w->width, w->height);
  graphObjDef bar = treeScrollBar(w, t);
  scrollBarDraw(&bar);
  setClipRect(l, top, textRight(w) + 1, top + w->height - 1);
  int first = firstRowCentre(w, t);
  // Every row is drawn through the clip: rows outside the view still draw
  // the part of their joins that crosses it.
  walkRows(t, [&](const treeRowDef &r) {
    paintRow(w, t, r, first);
    return false;
  });
  setClipRect(0, 0, 0, 0);
  graphObjPaintEnd(w);
  return 1;
}

// ---- events ----

static void toggleNode(treeListDef *t, const treeRowDef &r)
{
  const char *item = t->items[r.item];
  int len = prefixLength(item, r.level + 1);
  if (len < 0)
    return;
  if (r.open) {
    int kept = 0;
    for (int i = 0; i < t->openCount; i++) {
      if (samePrefix(t->openNodes[i], item, r.level + 1, len))
        memFree(t->openNodes[i]);
      else
        t->openNodes[kept++] = t->openNodes[i];
    }
    t->openCount = kept;
    if (kept == 0) {
      memFree(t->openNodes);
      t->openNodes = NULL;
    }
    return;
  }
  char **grown = (char **)memAlloc(sizeof(char *) * ((size_t)t->openCount + 1));
  char *path = (char *)memAlloc((size_t)len + 1);
  if (!grown || !path) {
    memFree(grown);
    memFree(path);
    return;
  }
  memcpy(path, item, (size_t)len);
  path[len] = 0;
  if (t->openCount > 0)
    memcpy(grown, t->openNodes, sizeof(char *) * (size_t)t->openCount);
  grown[t->openCount] = path;
  memFree(t->openNodes);
  t->openNodes = grown;
  t->openCount++;
}

static void changed(graphObjDef *w, treeListDef *t)
{
  if (t->callback)
    t->callback(w);
}

static void releaseAt(graphObjDef *w, treeListDef *t, int x, int y)
{
  int lh = lineHeight, s = BOX_HALF, rx = textRight(w);
  int first = firstRowCentre(w, t);
  treeRowDef hit = {};
  int found = 0;  // 1 a node's box, 2 a leaf's text band
  walkRows(t, [&](const treeRowDef &r) {
    int cy = rowCentre(first, r.row), xk = levelX(w, r.level);
    if (r.node && x - xk < s && xk - x < s && y - cy < 4 && cy - y < 4)
      found = 1;
    else if (!r.node && xk + s + 5 < x && x < rx && cy - lh / 2 < y && y < cy + lh / 2)
      found = 2;
    if (found)
      hit = r;
    return found != 0;
  });
  if (found == 1) {
    toggleNode(t, hit);
    treeListDraw(w);
  } else if (found == 2 && hit.item != t->selected) {
    t->selected = hit.item;
    changed(w, t);
    treeListDraw(w);
  }
}

int treeListEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  treeListDef *t = w ? (treeListDef *)w->app.userData : NULL;
  if (!t)
    return 1;
  graphObjDef bar = treeScrollBar(w, t);
  if (scrollBarRoute(&bar, &t->scrollDrag, kind, x, y, key)) {
    if (bar.scrollBar.value != t->scroll) {
      t->scroll = bar.scrollBar.value;
      treeListDraw(w);
    }
    return 1;
  }
  if (kind == ZVEV_KEY && (key == ZVKEY_DOWN || key == ZVKEY_UP)) {
    int n = itemCount(t);
    if (key == ZVKEY_DOWN && t->selected + 1 < n)
      t->selected = t->selected < 0 ? 0 : t->selected + 1;
    else if (key == ZVKEY_UP && t->selected > 0)
      t->selected = t->selected > n - 1 ? n - 1 : t->selected - 1;
    changed(w, t);
    treeListScrollToSelection(w);
    treeListDraw(w);
  } else if (kind == ZVEV_LEFT_UP) {
    releaseAt(w, t, x, y);
  }
  return 1;
}
