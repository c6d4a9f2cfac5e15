// Layout, drawing and events of the "Tree Draw" window.
#include "treewin.h"

#include <math.h>
#include <string.h>

#include "dialog.h"
#include "draw.h"
#include "scroll.h"
#include "stddlg.h"
#include "wingraph.h"

// Places the nodes of a tree record top-down and shows the result on a scrolling canvas in a modal
// window. treeWindow runs treeLayout first, since drawing and events rely on the text measures and
// centres it stores in the nodes. Layout, drawing and hit tests all get node boxes from
// treeNodeBox, so they agree on sizes. Nodes keep tree coordinates; treeArea derives the screen
// origin from the scroll values, and both treeDraw and treeEvent add it. The dialog, its two
// widgets and the drag outline are static, so one window can be open at a time.
enum { TREE_FACE = 172, TREE_GRID = 129, TREE_HIGHLIGHT = 180, TREE_OUTLINE = 5 };

static dialogDef treeDlg;
static graphObjDef treeClose, treeCanvas;
// The XOR outline of a dragged node: shown flag and its box on screen.
static int outlineShown, outlineL, outlineT, outlineR, outlineB;

// One side of a box: at least the grid spacing and 5, else the text plus 4.
static int boxSide(int text, int m)
{
  // With spacing 10, a text 9 wide gives a side of 10, while one 10 wide gives 14.
  if (text < m || text <= 4)
    return m > 5 ? m : 5;
  return text + 4;
}

// Needs the text measures that measure stores. The ellipse and the diamond are widened about the
// same centre to make room for the text: with w = 60 a rectangle reaches 30 to each side of x, an
// ellipse 40 and a diamond 50. Only the diamond grows in height too.
void treeNodeBox(const treeDrawDef *tree, const treeNodeDef *node, int *left, int *top, int *right, int *bottom)
{
  int w = boxSide(charWidth * node->maxChars, tree->gridSpacing);
  int h = boxSide(lineHeight * node->nbLines, tree->gridSpacing);
  int x = node->x, y = node->y;
  *left = x - w / 2;
  *top = y - h / 2;
  *right = x + w / 2;
  *bottom = y + h / 2;
  if (node->shape == TREE_SHAPE_ELLIPSE) {
    *left = x - 2 * w / 3;
    *right = x + 2 * w / 3;
  } else if (node->shape == TREE_SHAPE_DIAMOND) {
    *left = x - 5 * w / 6;
    *top = y - 5 * h / 6;
    *right = x + 5 * w / 6;
    *bottom = y + 5 * h / 6;
  }
}

// Takes the size from the finished box, so it includes the widening by shape and the rounding of
// the halves.
static void boxSize(const treeDrawDef *tree, const treeNodeDef *node, int *w, int *h)
{
  int l, t, r, b;
  treeNodeBox(tree, node, &l, &t, &r, &b);
  *w = r - l;
  *h = b - t;
}

// A NULL text gives 0 lines, an empty one 1 line of 0 characters, and "ab\nabcd" gives 2 lines and
// 4 characters. The end of the string is handled like a newline so that the last line counts
// towards the maximum.
static void measure(treeNodeDef *node)
{
  node->nbLines = 0;
  node->maxChars = 0;
  if (!node->text)
    return;
  node->nbLines = 1;
  int run = 0;
  for (const char *s = node->text;; s++) {
    if (*s == '\n' || !*s) {
      if (run > node->maxChars)
        node->maxChars = run;
      run = 0;
      if (!*s)
        break;
      node->nbLines++;
    } else {
      run++;
    }
  }
}

// Depth-first horizontal placement; depth guards against a cyclic record.
static int placeX(treeDrawDef *tree, treeNodeDef *node, int p, int g, int depth)
{
  // p is the next free left edge, and the return value is the one after this subtree. Only leaves
  // take up room; a parent is centred over the span its sons used. With g = 7 and two leaves 20
  // wide, the leaves get x = 17 and 44, end is 61 and their parent lands at (61 + 0 - 7) / 2 = 27.
  if (node->nbSons == 0 || depth > tree->nbNodes) {
    if (p == 0)
      p = g;
    int w, h;
    boxSize(tree, node, &w, &h);
    node->x = p + w / 2;
    int end = p + w + g;
    if (end > tree->width)
      tree->width = end;
    return end;
  }
  int end = p;
  for (int i = 0; i < node->nbSons; i++)
    end = placeX(tree, node->sons[i]->to, end, g, depth + 1);
  node->x = (end + p - g) / 2;
  return end;
}

// The node's own y must be set before the call, as the sons' rows are computed from it.
static void placeY(treeDrawDef *tree, treeNodeDef *node, int v, int depth)
{
  int w, H, M = 0;
  boxSize(tree, node, &w, &H);
  for (int i = 0; i < node->nbSons; i++) {
    int cw, ch;
    boxSize(tree, node->sons[i]->to, &cw, &ch);
    if (ch > M)
      M = ch;
  }
  // The tallest son's height M serves all sons, so their centres share one row. The gap from this
  // box's bottom to the tallest son's top is 2 * v + lineHeight, apart from rounding.
  for (int i = 0; i < node->nbSons; i++)
    node->sons[i]->to->y = node->y + 2 * v + lineHeight + M / 2 + H / 2;
  if (node->y + H / 2 > tree->height)
    tree->height = node->y + H / 2;
  // Stops the descent in a cyclic record, where the sons would lead back here.
  if (depth > tree->nbNodes)
    return;
  for (int i = 0; i < node->nbSons; i++)
    placeY(tree, node->sons[i]->to, v, depth + 1);
}

void treeLayout(treeDrawDef *tree, int hGap, int vGap)
{
  if (!tree)
    return;
  // Measuring comes first because every box size used below depends on it.
  for (int i = 0; i < tree->nbNodes; i++)
    measure(&tree->nodes[i]);
  tree->width = 0;
  tree->height = 0;
  if (tree->nbNodes < 1)
    return;
  treeNodeDef *root = &tree->nodes[0];
  placeX(tree, root, 0, hGap, 0);
  int w, h;
  boxSize(tree, root, &w, &h);
  // Puts the top of the root's box at 0; the other rows follow from this in placeY.
  root->y = h / 2;
  placeY(tree, root, vGap, 0);
}

// ---- drawing ----

struct treeAreaDef {
  int left, top, width, height;  // drawing area
  int ox, oy;                    // origin of tree coordinates
};

static treeAreaDef treeArea(const graphObjDef *c, const treeDrawDef *tree)
{
  treeAreaDef a;
  a.left = c->left + 4;
  a.top = c->top + 4;
  // The 8 is the margin of 4 on both sides; the 19 is the bar's 15 plus a gap of 4.
  a.width = c->width - 8 - 19;
  a.height = c->height - 8 - 19;
  // At scroll 0 the tree's left edge meets the area's, and at SCROLL_RANGE the right edges meet. A
  // tree 1000 wide in an area of 573 is then shifted left by 427. The factor is negative for a
  // tree narrower than the area, which scrolls to the right instead.
  a.ox = a.left - (tree->width - a.width) * tree->hScroll / SCROLL_RANGE;
  a.oy = a.top - (tree->height - a.height) * tree->vScroll / SCROLL_RANGE;
  return a;
}

// The bar is a temporary built from the record for each draw or event, so a new value lasts only
// because routeBar copies it back.
static graphObjDef vBar(const graphObjDef *c, const treeDrawDef *tree)
{
  int right = c->left + c->width - 4;
  return scrollBarOf(c, right - 15, c->top + 4, 15, c->height - 8 - 15, tree->vScroll);
}

static graphObjDef hBar(const graphObjDef *c, const treeDrawDef *tree)
{
  int bottom = c->top + c->height - 4;
  graphObjDef bar = scrollBarOf(c, c->left + 4, bottom - 15, c->width - 8 - 15, 15, tree->hScroll);
  bar.type = GO_HSCROLL;
  return bar;
}

static void drawLines(const char *text, int x, int y)
{
  if (!text)
    return;
  int lh = lineHeight;
  const char *s = text;
  for (;;) {
    const char *e = strchr(s, '\n');
    int n = e ? (int)(e - s) : (int)strlen(s);
    goDrawTextN(s, n, x, y);
    if (!e)
      break;
    s = e + 1;
    y += lh;
  }
}

static void drawCentred(const treeNodeDef *n, int l, int t, int r, int b)
{
  // The widest line is centred and all lines start at its left edge.
  drawLines(n->text, (l + r - charWidth * n->maxChars) / 2, (t + b + lineHeight * n->nbLines) / 2);
}

static void drawNode(const graphObjDef *c, const treeDrawDef *tree, const treeNodeDef *n, int ox, int oy)
{
  int l, t, r, b;
  treeNodeBox(tree, n, &l, &t, &r, &b);
  l += ox, r += ox, t += oy, b += oy;
  // Highlighting replaces the fill of ellipses and rectangles only; the other shapes do not use
  // it.
  int fill = n->highlighted ? (int)TREE_HIGHLIGHT : (int)n->fillColor;
  switch (n->shape) {
  case TREE_SHAPE_TEXT:
    setColor(n->lineColor);
    drawLines(n->text, l + 2, b - 2);
    break;
  case TREE_SHAPE_ELLIPSE:
    setColor(fill);
    drawFillEllipse((l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2);
    setColor(n->lineColor);
    drawEllipse((l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2);
    drawCentred(n, l, t, r, b);
    break;
  case TREE_SHAPE_RECT:
    goFill(fill, l, t, r, b);
    setColor(n->lineColor);
    drawLine(l, t, r, t);
    drawLine(r, t, r, b);
    drawLine(r, b, l, b);
    drawLine(l, b, l, t);
    drawLines(n->text, l + 2, t + lineHeight + 2);
    break;
  case TREE_SHAPE_DIAMOND: {
    int mx = (l + r) / 2, my = (t + b) / 2;
    setColor(n->lineColor);
    drawLine(mx, t, r, my);
    drawLine(r, my, mx, b);
    drawLine(mx, b, l, my);
    drawLine(l, my, mx, t);
    drawCentred(n, l, t, r, b);
    break;
  }
  case TREE_SHAPE_BUTTON: {
    // A throwaway widget used just for its looks. It borrows the canvas's window and parent for
    // drawing, and clicks on it are found by treeEvent.
    graphObjDef button;
    stdDialogWidget(&button, GO_BUTTON, l, t, r - l, b - t);
    button.window = c->window;
    button.parent = c->parent;
    button.button.label = n->text;
    graphObjDraw(&button);
    break;
  }
  default:
    break;
  }
}

// The two ends of a link on screen: parent's end first.
static void linkEnds(const treeDrawDef *tree, const treeLinkDef *k, int ox, int oy, int *x1, int *y1, int *x2,
                     int *y2)
{
  // A link leaves the parent's bottom when the son's centre lies below the parent's top, else its
  // top; the son's end is chosen the same way. Working this out on each draw lets links follow
  // dragged nodes.
  int fl, ft, fr, fb, tl, tt, tr, tb;
  treeNodeBox(tree, k->from, &fl, &ft, &fr, &fb);
  treeNodeBox(tree, k->to, &tl, &tt, &tr, &tb);
  *x1 = (fl + fr) / 2 + ox;
  *y1 = (k->to->y > ft ? fb : ft) + oy;
  *x2 = (tl + tr) / 2 + ox;
  *y2 = (k->from->y > tt ? tb : tt) + oy;
}

static int isqrt(int v) { return v > 0 ? (int)sqrt((double)v) : 0; }

static void drawLink(const treeDrawDef *tree, const treeLinkDef *k, int ox, int oy)
{
  int x1, y1, x2, y2;
  linkEnds(tree, k, ox, oy, &x1, &y1, &x2, &y2);
  setColor(k->highlighted ? (int)TREE_HIGHLIGHT : k->color);
  if (k->label && *k->label) {
    // The bend lies three fifths of the way down: y1 = 100 and y2 = 150 give 130. Below it the
    // line runs straight down at x2. A labelled link returns before the arrowhead code.
    int ym = (3 * y2 + 2 * y1) / 5;
    drawLine(x1, y1, x2, ym);
    drawLine(x2, ym, x2, y2);
    return;
  }
  drawLine(x1, y1, x2, y2);
  if (k->style != TREE_LINK_ARROW)
    return;
  int dx = x2 - x1, dy = y2 - y1;
  int L = isqrt(dx * dx + dy * dy);
  // Coinciding ends have no direction, and L divides below.
  if (L == 0)
    return;
  // Each stroke runs back along the link and half as far sideways. For a link 50 straight down,
  // the strokes end 10 above the tip, 5 to the right and 5 to the left.
  drawLine(x2, y2, x2 + (dy / 2 - dx) * 10 / L, y2 - (dx / 2 + dy) * 10 / L);
  drawLine(x2, y2, x2 - (dy / 2 + dx) * 10 / L, y2 + (dx / 2 - dy) * 10 / L);
}

static void drawLabel(const treeDrawDef *tree, const treeLinkDef *k, int ox, int oy)
{
  if (!k->label || !*k->label)
    return;
  int x1, y1, x2, y2;
  linkEnds(tree, k, ox, oy, &x1, &y1, &x2, &y2);
  // Must stay the same formula as in drawLink, so that the label sits on the bend.
  int ym = (3 * y2 + 2 * y1) / 5;
  int tw, th;
  stringExtent(k->label, &tw, &th);
  // Blanks the lines behind the text.
  goFill(TREE_FACE, x2 - tw / 2, ym + th / 2 - th, x2 - tw / 2 + tw, ym + th / 2);
  goDrawText(k->color, k->label, x2 - tw / 2, ym + th / 2);
}

int treeDraw(graphObjDef *c)
{
  treeDrawDef *tree = c ? (treeDrawDef *)c->app.userData : NULL;
  if (!tree)
    return 1;
  graphObjPaintBegin(c);
  drawDownBox(c->left, c->top, c->width, c->height);
  graphObjDef v = vBar(c, tree), h = hBar(c, tree);
  scrollBarDraw(&v);
  scrollBarDraw(&h);
  treeAreaDef a = treeArea(c, tree);
  int right = a.left + a.width - 1, bottom = a.top + a.height - 1;
  goFill(TREE_FACE, a.left, a.top, right, bottom);
  setClipRect(a.left, a.top, right, bottom);
  // The test also keeps the loops finite, since a spacing of 0 would never advance x or y. The
  // grid starts from the area's corner and does not scroll.
  if (tree->gridSpacing > 1) {
    setColor(TREE_GRID);
    for (int x = a.left + tree->gridSpacing; x <= right; x += tree->gridSpacing)
      drawLine(x, a.top, x, bottom);
    for (int y = a.top + tree->gridSpacing; y <= bottom; y += tree->gridSpacing)
      drawLine(a.left, y, right, y);
  }
  for (int i = 0; i < tree->nbNodes; i++)
    drawNode(c, tree, &tree->nodes[i], a.ox, a.oy);
  for (int i = 0; i < tree->nbLinks; i++)
    if (tree->links[i].from && tree->links[i].to)
      drawLink(tree, &tree->links[i], a.ox, a.oy);
  // Labels get a pass of their own so that no link drawn later crosses them.
  for (int i = 0; i < tree->nbLinks; i++)
    if (tree->links[i].from && tree->links[i].to)
      drawLabel(tree, &tree->links[i], a.ox, a.oy);
  setClipRect(0, 0, 0, 0);
  graphObjPaintEnd(c);
  return 1;
}

// ---- events ----

static bool hit(const treeDrawDef *tree, const treeNodeDef *n, const treeAreaDef &a, int x, int y)
{
  int l, t, r, b;
  treeNodeBox(tree, n, &l, &t, &r, &b);
  // The whole bounding box counts, edges included, even the corners outside an ellipse or diamond.
  return x >= l + a.ox && x <= r + a.ox && y >= t + a.oy && y <= b + a.oy;
}

static void xorBox(graphObjDef *c, const treeAreaDef &a, int l, int t, int r, int b)
{
  graphObjPaintBegin(c);
  setClipRect(a.left, a.top, a.left + a.width - 1, a.top + a.height - 1);
  setColor(TREE_OUTLINE);
  // Drawing the same box twice removes it. The sides start one pixel past the corner already
  // drawn, because a pixel hit twice would cancel itself out.
  drawXorLine(l, t, r, t);
  drawXorLine(r, t + 1, r, b);
  drawXorLine(r - 1, b, l, b);
  drawXorLine(l, b - 1, l, t + 1);
  setClipRect(0, 0, 0, 0);
  graphObjPaintEnd(c);
}

static void eraseOutline(graphObjDef *c, const treeAreaDef &a)
{
  // Relies on the saved box still being the one drawn, so it must run before the outline fields
  // change.
  if (outlineShown)
    xorBox(c, a, outlineL, outlineT, outlineR, outlineB);
  outlineShown = 0;
}

// An event for one of the scroll bars while it holds the mouse: the tree
// takes the bar's new value and is redrawn when it changed.
static bool routeBar(graphObjDef *c, graphObjDef *bar, int32_t *drag, int *value, int kind, int x, int y, int key)
{
  if (!scrollBarRoute(bar, drag, kind, x, y, key))
    return false;
  if (bar->scrollBar.value != *value) {
    *value = bar->scrollBar.value;
    treeDraw(c);
  }
  return true;
}

int treeEvent(int kind, int x, int y, int key, graphObjDef *c)
{
  treeDrawDef *tree = c ? (treeDrawDef *)c->app.userData : NULL;
  if (!tree)
    return 1;
  graphObjDef v = vBar(c, tree), h = hBar(c, tree);
  // The bars come first; an event one of them takes never reaches the nodes.
  if (routeBar(c, &v, &tree->vDrag, &tree->vScroll, kind, x, y, key) ||
      routeBar(c, &h, &tree->hDrag, &tree->hScroll, kind, x, y, key))
    return 1;
  treeAreaDef a = treeArea(c, tree);
  switch (kind) {
  case ZVEV_LEFT_UP:
    for (int i = 0; i < tree->nbNodes; i++)
      if (tree->nodes[i].shape == TREE_SHAPE_BUTTON && hit(tree, &tree->nodes[i], a, x, y) && tree->nodeClick)
        tree->nodeClick(&tree->nodes[i], i);
    tree->dragged = NULL;
    break;
  case ZVEV_RIGHT_DOWN:
    // A left release drops the dragged node without erasing, so an outline may still be on screen
    // here.
    eraseOutline(c, a);
    tree->dragged = NULL;
    // Where boxes overlap, the node with the lowest index is taken.
    for (int i = 0; i < tree->nbNodes && !tree->dragged; i++)
      if (hit(tree, &tree->nodes[i], a, x, y))
        tree->dragged = &tree->nodes[i];
    break;
  case ZVEV_DRAG:
    if (tree->dragged) {
      int l, t, r, b;
      treeNodeBox(tree, tree->dragged, &l, &t, &r, &b);
      int w = r - l, hh = b - t, cx = x + 4, cy = y + 4;
      eraseOutline(c, a);
      outlineL = cx - w / 2, outlineT = cy - hh / 2, outlineR = cx + w / 2, outlineB = cy + hh / 2;
      xorBox(c, a, outlineL, outlineT, outlineR, outlineB);
      outlineShown = 1;
    }
    break;
  case ZVEV_RIGHT_UP:
    if (tree->dragged) {
      eraseOutline(c, a);
      treeNodeDef *n = tree->dragged;
      tree->dragged = NULL;
      if (x - a.ox != n->x || y - a.oy != n->y) {
        // The node's centre lands on the pointer, turned back into tree coordinates: x = 100 with
        // origin 40 gives 60.
        n->x = x - a.ox;
        n->y = y - a.oy;
        treeDraw(c);
      }
    }
    break;
  default:
    break;
  }
  return 1;
}

// ---- the window ----

static int treeCloseClick(graphObjDef *)
{
  dialogClose(treeDlg.windowKey);
  return 0;
}

void treeWindow(treeDrawDef *tree)
{
  if (!tree || treeDlg.isOpen)
    return;
  // Runs on every opening, so positions from earlier dragging are replaced for the nodes reachable
  // from the root.
  treeLayout(tree, 7, 10);
  memset(&treeDlg, 0, sizeof treeDlg);
  outlineShown = 0;
  stdDialogButton(&treeClose, "Close", treeCloseClick, 10, 120, 70, 20);
  stdDialogWidget(&treeCanvas, GO_FREE, 100, 10, 600, 400);
  treeCanvas.app.userData = tree;
  treeCanvas.app.drawFn = treeDraw;
  treeCanvas.app.eventFn = treeEvent;
  dialogAddObj(&treeDlg, &treeClose);
  dialogAddObj(&treeDlg, &treeCanvas);
  treeDlg.modal = 1;
  if (dialogOpen(&treeDlg, 4, 4, "Tree Draw", 720, 430))
    stdDialogModalLoop(&treeDlg);
  // Runs even when the dialog could not be opened, as the widgets were already added.
  dialogFreeObjs(&treeDlg);
  // The record outlives the window, so no drag may carry over into the next opening; the scroll
  // values stay.
  tree->dragged = NULL;
  tree->hDrag = tree->vDrag = 0;
}

void treeWindowReset()
{
  // Must precede the memset, which wipes the dialog's fields.
  stdDialogForget(&treeDlg);
  memset(&treeDlg, 0, sizeof treeDlg);
  outlineShown = 0;
}
