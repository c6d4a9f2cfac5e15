// The text editor widget: line table, layout, painting, mouse and keys.
//
// Painting rule: every region the editor repaints is painted the way a full
// redraw paints it (background, selection band, then the whole row's text,
// all clipped to the region), so any sequence of small repaints leaves the
// same pixels as one full redraw.  Glyphs of the fixed-pitch font may reach
// a pixel into the next cell; repainting whole rows through a clip keeps
// those pixels too.  The caret is erased the same way: its one-pixel column
// is repainted from the row's content.
#include "textedit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "draw.h"
#include "font.h"
#include "intutil.h"
#include "scroll.h"
#include "services.h"
#include "textedint.h"
#include "wingraph.h"
#include "zvmem.h"

#define TE(ed) (&(ed)->textEdit)

// ---- module scratch (one editor works at a time) ----

struct teLayoutDef {
  int areaX, areaY, areaW, areaH;  // text area
  int visibleLines;                // at least 1
  int wrapCols;                    // at least 1
};

static teLayoutDef lay;
static graphObjDef bar;      // the scroll bar, set up before each use
static int paintOn;          // painting is allowed during the current operation
static int fullPending;      // the operation asked for a full redraw
static struct {
  int active;                // a press in the text area started a drag
  int32_t col, line;         // where it started
} drag;

void textEditReset()
{
  memset(&lay, 0, sizeof lay);
  memset(&bar, 0, sizeof bar);
  memset(&drag, 0, sizeof drag);
  paintOn = 0;
  fullPending = 0;
}

static int teNoAction(graphObjDef *) { return 1; }
static void teNoKey(graphObjDef *, int) {}

// ---- memory and capacity ----

void *textEditAlloc(int64_t size, int line) { return memAlloc(size, "gr_edit", line); }

void textEditRelease(void *p, int line)
{
  if (p)
    memFree(p, "gr_edit", line);
}

int64_t textEditCapacity(int64_t len) { return (len / 1024 + 1) * 1024; }

int textEditLength(const textEditDef *ed)
{
  const goTextEditDef *te = TE(ed);
  return (int)(te->lines[te->nbLines] - te->text);
}

char *textEditGrow(textEditDef *ed, int64_t newLen)
{
  goTextEditDef *te = TE(ed);
  int64_t len = textEditLength(ed);
  if (newLen < textEditCapacity(len))
    return te->text;
  if (newLen > TE_MAX_TEXT)
    return NULL;
  char *buf = (char *)textEditAlloc(textEditCapacity(newLen) + 1);
  if (!buf)
    return NULL;
  memcpy(buf, te->text, (size_t)len + 1);
  for (int i = 0; i <= te->nbLines; i++)
    te->lines[i] = buf + (te->lines[i] - te->text);
  textEditRelease(te->text);
  te->text = buf;
  return buf;
}

// ---- line table ----

// One pass of the splitting rule; fills starts (nbLines + 1 entries) when
// given.  Returns the number of display lines.
static int64_t splitLines(char *text, int wrap, char **starts)
{
  char *p = text;
  int64_t n = 0;
  for (;;) {
    if (starts)
      starts[n] = p;
    n++;
    int count = 0, lf = 0;
    while (*p && count < wrap) {
      count++;
      if (*p++ == '\n') {
        lf = 1;
        break;
      }
    }
    // After a line feed a display line always follows, empty at the end of
    // the text; after a full line only when text is left.
    if (!lf && !*p)
      break;
  }
  if (starts)
    starts[n] = p;
  return n;
}

static void buildTable(textEditDef *ed, int wrap)
{
  goTextEditDef *te = TE(ed);
  int64_t n = splitLines(te->text, wrap, NULL);
  char **t = (char **)textEditAlloc((n + 1) * (int64_t)sizeof(char *));
  if (!t) {
    // A table of a few pointers cannot be had: nothing sensible is left to do.
    memLog("gr_edit: no memory for the line table");
    abort();
  }
  splitLines(te->text, wrap, t);
  textEditRelease(te->lines);
  te->lines = t;
  te->nbLines = (int32_t)n;
  te->tableCols = wrap;
}

static int rawLength(const textEditDef *ed, int k) { return (int)(TE(ed)->lines[k + 1] - TE(ed)->lines[k]); }

static int endsWithLF(const textEditDef *ed, int k)
{
  const goTextEditDef *te = TE(ed);
  return te->lines[k + 1] > te->lines[k] && te->lines[k + 1][-1] == '\n';
}

int textEditLineLength(const textEditDef *ed, int k) { return rawLength(ed, k) - endsWithLF(ed, k); }

int textEditOffset(const textEditDef *ed, int col, int line)
{
  return (int)(TE(ed)->lines[line] - TE(ed)->text) + col;
}

void textEditPlace(const textEditDef *ed, int offset, int preferLine, int32_t *col, int32_t *line)
{
  const goTextEditDef *te = TE(ed);
  if (preferLine >= 0 && preferLine < te->nbLines) {
    int start = textEditOffset(ed, 0, preferLine);
    if (start <= offset && offset <= start + textEditLineLength(ed, preferLine)) {
      *line = preferLine;
      *col = offset - start;
      return;
    }
  }
  int lo = 0, hi = te->nbLines - 1;
  while (lo < hi) {
    int mid = lo + (hi - lo + 1) / 2;
    if (te->lines[mid] - te->text <= offset)
      lo = mid;
    else
      hi = mid - 1;
  }
  int c = offset - textEditOffset(ed, 0, lo), n = textEditLineLength(ed, lo);
  *line = lo;
  *col = c < 0 ? 0 : c > n ? n : c;
}

// First and last display line of the hard line holding display line k.
static int hardFirst(const textEditDef *ed, int k)
{
  while (k > 0 && !endsWithLF(ed, k - 1))
    k--;
  return k;
}

static int hardLast(const textEditDef *ed, int k)
{
  while (k < TE(ed)->nbLines - 1 && !endsWithLF(ed, k))
    k++;
  return k;
}

static int caretOffset(const textEditDef *ed) { return textEditOffset(ed, TE(ed)->cursorCol, TE(ed)->cursorLine); }

void textEditSanitize(textEditDef *ed)
{
  goTextEditDef *te = TE(ed);
  te->cursorLine = clampInt(te->cursorLine, 0, te->nbLines - 1);
  te->cursorCol = clampInt(te->cursorCol, 0, textEditLineLength(ed, te->cursorLine));
  if (te->selStartCol < 0)
    return;
  te->selStartLine = clampInt(te->selStartLine, 0, te->nbLines - 1);
  te->selStartCol = clampInt(te->selStartCol, 0, textEditLineLength(ed, te->selStartLine));
  te->selEndLine = clampInt(te->selEndLine, 0, te->nbLines - 1);
  te->selEndCol = clampInt(te->selEndCol, 0, textEditLineLength(ed, te->selEndLine));
  if (textEditOffset(ed, te->selStartCol, te->selStartLine) > textEditOffset(ed, te->selEndCol, te->selEndLine)) {
    int32_t c = te->selStartCol, l = te->selStartLine;
    te->selStartCol = te->selEndCol;
    te->selStartLine = te->selEndLine;
    te->selEndCol = c;
    te->selEndLine = l;
  }
}

// ---- layout ----

static int cellWidth() { return charWidth > 0 ? charWidth : 7; }
static int cellHeight() { return lineHeight > 0 ? lineHeight : 18; }

static void computeLayout(const textEditDef *ed)
{
  lay.areaX = ed->left + 3;
  lay.areaY = ed->top + 3;
  lay.areaW = ed->width - 24;
  lay.areaH = ed->height - 6;
  // Narrow or low editors still get one column and one line: a wrap width
  // of 0 would never end a display line, and 0 visible lines would page
  // backwards.
  int cols = lay.areaW / cellWidth() - 1;
  lay.wrapCols = cols < 1 ? 1 : cols;
  int rows = lay.areaH / cellHeight();
  int vis = TE(ed)->nbLines < rows ? TE(ed)->nbLines : rows;
  lay.visibleLines = vis < 1 ? 1 : vis;
}

static int firstLineLimit(const textEditDef *ed)
{
  int m = TE(ed)->nbLines - lay.visibleLines;
  return m > 0 ? m : 0;
}

static void clampFirstLine(textEditDef *ed)
{
  TE(ed)->firstLine = clampInt(TE(ed)->firstLine, 0, firstLineLimit(ed));
}

// Rebuilds the table at the layout's wrap width, keeping the caret and the
// selection on the same characters.
static void rewrap(textEditDef *ed)
{
  goTextEditDef *te = TE(ed);
  int caret = 0, s = 0, e = 0;
  if (te->lines) {
    textEditSanitize(ed);
    caret = caretOffset(ed);
    if (te->selStartCol >= 0) {
      s = textEditOffset(ed, te->selStartCol, te->selStartLine);
      e = textEditOffset(ed, te->selEndCol, te->selEndLine);
    }
  }
  buildTable(ed, lay.wrapCols);
  textEditPlace(ed, caret, -1, &te->cursorCol, &te->cursorLine);
  if (te->selStartCol >= 0) {
    textEditPlace(ed, s, -1, &te->selStartCol, &te->selStartLine);
    textEditPlace(ed, e, -1, &te->selEndCol, &te->selEndLine);
  }
}

void textEditLayout(textEditDef *ed)
{
  computeLayout(ed);
  if (!TE(ed)->lines || TE(ed)->tableCols != lay.wrapCols) {
    rewrap(ed);
    computeLayout(ed);
  }
  clampFirstLine(ed);
}

void textEditRebuild(textEditDef *ed)
{
  computeLayout(ed);
  buildTable(ed, lay.wrapCols);
  computeLayout(ed);
  clampFirstLine(ed);
}

int textEditVisibleLines() { return lay.visibleLines; }

// ---- painting ----

static int canPaint(const textEditDef *ed) { return ed->window && *ed->window && windowDefOf(*ed->window); }

static int colX(int c) { return lay.areaX + 3 + c * cellWidth(); }
static int rowTop(int r) { return lay.areaY + r * cellHeight() + 1; }
static int rowBottom(int r) { return lay.areaY + (r + 1) * cellHeight(); }
static int areaRight() { return lay.areaX + lay.areaW - 1; }
static int areaBottom() { return lay.areaY + lay.areaH - 1; }

// Clips drawing to the rectangle's part inside the text area; 0 when none
// is left.  (0, 0, 0, 0) would remove the clip, so that one pixel is never
// painted, by either kind of redraw.
static int clipToArea(int l, int t, int r, int b)
{
  if (l < lay.areaX)
    l = lay.areaX;
  if (t < lay.areaY)
    t = lay.areaY;
  if (r > areaRight())
    r = areaRight();
  if (b > areaBottom())
    b = areaBottom();
  if (r < l || b < t || (l == 0 && t == 0 && r == 0 && b == 0))
    return 0;
  setClipRect(l, t, r, b);
  return 1;
}

static void unclip() { setClipRect(0, 0, 0, 0); }

// Row r's content between x0 and x1: background, the selection's band, and
// the row's text, clipped to those columns.
static void paintRowPart(textEditDef *ed, int r, int x0, int x1)
{
  goTextEditDef *te = TE(ed);
  int t = rowTop(r), b = rowBottom(r);
  if (!paintOn || !clipToArea(x0, t, x1, b))
    return;
  goFill(te->bgColor, x0, t, x1, b);
  int k = te->firstLine + r;
  if (r >= 0 && r < lay.visibleLines && k < te->nbLines) {
    if (te->selStartCol >= 0 && k >= te->selStartLine && k <= te->selEndLine) {
      int a = k == te->selStartLine ? colX(te->selStartCol) : colX(0);
      int z = k == te->selEndLine ? colX(te->selEndCol) - 1 : areaRight();
      if (z >= a)
        goFill(te->selColor, a, t, z, b);
    }
    // Each character at its column: control characters (pasted tabs) take
    // one column like any other.  Only those that can reach the clip.
    int n = textEditLineLength(ed, k);
    int c0 = (x0 - colX(0)) / cellWidth() - 1, c1 = (x1 - colX(0)) / cellWidth() + 1;
    c0 = c0 < 0 ? 0 : c0;
    c1 = c1 > n - 1 ? n - 1 : c1;
    setColor(te->textColor);
    for (int c = c0; c <= c1; c++)
      putChar((unsigned char)te->lines[k][c], colX(c), b);
  }
  unclip();
}

// Rows from r0 down to the bottom of the text area, the first from x0.
static void paintToBottom(textEditDef *ed, int r0, int x0)
{
  if (r0 < 0) {
    r0 = 0;
    x0 = lay.areaX;
  }
  for (int r = r0; rowTop(r) <= areaBottom(); r++)
    paintRowPart(ed, r, r == r0 ? x0 : lay.areaX, areaRight());
}

static void redrawToBottom(textEditDef *ed, int col, int line)
{
  paintToBottom(ed, line - TE(ed)->firstLine, colX(col));
}

// The display lines of one hard line from (col, line), row by row.
static void redrawHardLine(textEditDef *ed, int col, int line)
{
  goTextEditDef *te = TE(ed);
  for (int k = line; k < te->nbLines; k++) {
    int r = k - te->firstLine;
    if (r >= lay.visibleLines)
      break;
    if (r >= 0)
      paintRowPart(ed, r, k == line ? colX(col) : lay.areaX, areaRight());
    if (endsWithLF(ed, k))
      break;
  }
}

// Whole rows of the display lines l0..l1 that are visible.
static void repaintLines(textEditDef *ed, int l0, int l1)
{
  int first = TE(ed)->firstLine;
  for (int k = l0 < first ? first : l0; k <= l1 && k - first < lay.visibleLines; k++)
    paintRowPart(ed, k - first, lay.areaX, areaRight());
}

static void caretRect(const textEditDef *ed, int *x, int *t, int *b)
{
  int r = TE(ed)->cursorLine - TE(ed)->firstLine;
  *x = colX(TE(ed)->cursorCol);
  *t = r < 0 ? INT32_MAX : rowTop(r) + 1;  // above the view: nothing to paint
  *b = rowBottom(r);
}

static void paintCaret(textEditDef *ed)
{
  int x, t, b;
  caretRect(ed, &x, &t, &b);
  if (!paintOn || t > b || !clipToArea(x, t, x, b))
    return;
  setColor(TE(ed)->textColor);
  drawLine(x, t, x, b);
  unclip();
}

static void eraseCaret(textEditDef *ed)
{
  int x, t, b;
  caretRect(ed, &x, &t, &b);
  if (t <= b)
    paintRowPart(ed, TE(ed)->cursorLine - TE(ed)->firstLine, x, x);
}

static int scrollValue(const textEditDef *ed)
{
  int range = TE(ed)->nbLines - lay.visibleLines;
  return (int)((int64_t)TE(ed)->firstLine * SCROLL_RANGE / (range > 1 ? range : 1));
}

static void setupBar(textEditDef *ed)
{
  memset(&bar, 0, sizeof bar);
  bar.type = GO_VSCROLL;
  bar.window = ed->window;
  bar.parent = ed->parent;
  bar.top = ed->top + 3;
  bar.left = ed->left + ed->width - 18;
  bar.width = 15;
  bar.height = ed->height - 6;
  bar.scrollBar.value = scrollValue(ed);
  bar.scrollBar.callback = teNoAction;
}

static void paintBar(textEditDef *ed)
{
  if (!paintOn)
    return;
  setupBar(ed);
  scrollBarDraw(&bar);
}

// Everything but the caret.
static void paintAll(textEditDef *ed)
{
  if (!paintOn)
    return;
  goFill(TE(ed)->bgColor, ed->left + 1, ed->top + 1, ed->left + ed->width - 1, ed->top + ed->height - 1);
  drawDownBox(ed->left, ed->top, ed->width, ed->height);
  paintBar(ed);
  paintToBottom(ed, 0, lay.areaX);
}

static int usable(const textEditDef *ed)
{
  return ed && ed->type == GO_TEXT_EDIT && TE(ed)->text && TE(ed)->lines;
}

void textEditPaint(graphObjDef *w)
{
  if (!usable(w))
    return;
  int was = paintOn;
  paintOn = 1;
  textEditLayout(w);
  textEditSanitize(w);
  paintAll(w);
  paintCaret(w);
  paintOn = was;
}

void textEditDraw(textEditDef *ed)
{
  if (!usable(ed) || !canPaint(ed))
    return;
  graphObjPaintBegin(ed);
  textEditPaint(ed);
  graphObjPaintEnd(ed);
}

void textEditAfterKey(textEditDef *ed)
{
  if (TE(ed)->afterKeyHook)
    TE(ed)->afterKeyHook(ed);
}

static void otherKey(textEditDef *ed, int key)
{
  if (TE(ed)->otherKeyHook)
    TE(ed)->otherKeyHook(ed, key);
}

// ---- operations: the frame around every change ----

struct teOpDef {
  int painting;     // the protocol was begun
  int outer;        // paintOn before
  int firstLine;    // at the start
  int value;        // scroll bar value at the start
};

static void opBegin(textEditDef *ed, teOpDef *op)
{
  op->outer = paintOn;
  op->painting = canPaint(ed);
  if (op->painting)
    graphObjPaintBegin(ed);
  paintOn = op->painting;
  fullPending = 0;
  textEditLayout(ed);
  textEditSanitize(ed);
  op->firstLine = TE(ed)->firstLine;
  op->value = scrollValue(ed);
  eraseCaret(ed);
}

// A scrolled view is redrawn whole; otherwise the bar when its value moved.
static void opEnd(textEditDef *ed, teOpDef *op)
{
  clampFirstLine(ed);
  if (fullPending || TE(ed)->firstLine != op->firstLine)
    paintAll(ed);
  else if (scrollValue(ed) != op->value)
    paintBar(ed);
  paintCaret(ed);
  if (op->painting)
    graphObjPaintEnd(ed);
  paintOn = op->outer;
  fullPending = 0;
}

// ---- selection ----

struct teSelDef {
  int32_t sc, sl, ec, el;
};

static teSelDef selSnap(const textEditDef *ed)
{
  const goTextEditDef *te = TE(ed);
  return {te->selStartCol, te->selStartLine, te->selEndCol, te->selEndLine};
}

static int hasSel(const textEditDef *ed) { return TE(ed)->selStartCol >= 0; }
static int selStartOffset(const textEditDef *ed) { return textEditOffset(ed, TE(ed)->selStartCol, TE(ed)->selStartLine); }
static int selEndOffset(const textEditDef *ed) { return textEditOffset(ed, TE(ed)->selEndCol, TE(ed)->selEndLine); }

static void setSel(textEditDef *ed, int sc, int sl, int ec, int el)
{
  goTextEditDef *te = TE(ed);
  te->selStartCol = sc;
  te->selStartLine = sl;
  te->selEndCol = ec;
  te->selEndLine = el;
}

// The selection from a to b, whichever comes first in the text.
static void setSelOrdered(textEditDef *ed, int ac, int al, int bc, int bl)
{
  if (textEditOffset(ed, ac, al) <= textEditOffset(ed, bc, bl))
    setSel(ed, ac, al, bc, bl);
  else
    setSel(ed, bc, bl, ac, al);
}

// Repaints the rows whose band differs between the old selection and the
// current one: between the two starts and between the two ends.
static void repaintSelChange(textEditDef *ed, const teSelDef *old)
{
  teSelDef now = selSnap(ed);
  int had = old->sc >= 0, has = now.sc >= 0;
  if (!had && !has)
    return;
  if (!had || !has) {
    const teSelDef *s = had ? old : &now;
    repaintLines(ed, s->sl, s->el);
    return;
  }
  if (old->sc != now.sc || old->sl != now.sl)
    repaintLines(ed, old->sl < now.sl ? old->sl : now.sl, old->sl > now.sl ? old->sl : now.sl);
  if (old->ec != now.ec || old->el != now.el)
    repaintLines(ed, old->el < now.el ? old->el : now.el, old->el > now.el ? old->el : now.el);
}

static void dropSel(textEditDef *ed)
{
  teSelDef old = selSnap(ed);
  TE(ed)->selStartCol = -1;
  repaintSelChange(ed, &old);
}

// The selection as text offsets across a change of the text.
struct teSelKeepDef {
  int has;
  int s, e;
  teSelDef rc;
};

static void selKeep(const textEditDef *ed, teSelKeepDef *k)
{
  k->has = hasSel(ed);
  k->rc = selSnap(ed);
  k->s = k->has ? selStartOffset(ed) : 0;
  k->e = k->has ? selEndOffset(ed) : 0;
}

// Offsets behind removed characters [at, at + n) move back; offsets inside
// go to `at`.
static int mapRemoved(int x, int at, int n) { return x >= at + n ? x - n : x > at ? at : x; }

// Puts the kept selection back after characters [at, at + n) were removed
// and the table rebuilt or patched, repainting rows whose band changed.
static void selRestoreRemoved(textEditDef *ed, const teSelKeepDef *k, int at, int n)
{
  if (!k->has)
    return;
  goTextEditDef *te = TE(ed);
  textEditPlace(ed, mapRemoved(k->s, at, n), k->rc.sl, &te->selStartCol, &te->selStartLine);
  textEditPlace(ed, mapRemoved(k->e, at, n), k->rc.el, &te->selEndCol, &te->selEndLine);
  repaintSelChange(ed, &k->rc);
}

// ---- caret moves ----

static void stepRight(textEditDef *ed)
{
  goTextEditDef *te = TE(ed);
  if (te->cursorCol < textEditLineLength(ed, te->cursorLine)) {
    te->cursorCol++;
  } else if (te->cursorLine < te->nbLines - 1) {
    te->cursorLine++;
    te->cursorCol = 0;
  }
}

// Steps right until the caret stands at offset target: a wrap is one text
// position with two places, so it takes at most two steps a character.
static void advanceTo(textEditDef *ed, int target)
{
  for (int i = 0; i < 3 && caretOffset(ed) < target; i++)
    stepRight(ed);
}

static int scrollStep() { return lay.visibleLines * 2 / 3 > 1 ? lay.visibleLines * 2 / 3 : 1; }
static int pageStep() { return lay.visibleLines - 1 > 1 ? lay.visibleLines - 1 : 1; }

static void limitCol(textEditDef *ed)
{
  goTextEditDef *te = TE(ed);
  int n = textEditLineLength(ed, te->cursorLine);
  if (te->cursorCol > n)
    te->cursorCol = n;
}

static void moveCaret(textEditDef *ed, int key, int shift)
{
  goTextEditDef *te = TE(ed);
  switch (key) {
  case ZVKEY_RIGHT: stepRight(ed); break;
  case ZVKEY_LEFT:
    if (te->cursorCol > 0) {
      te->cursorCol--;
    } else if (te->cursorLine > 0) {
      te->cursorLine--;
      te->cursorCol = textEditLineLength(ed, te->cursorLine);
    }
    break;
  case ZVKEY_UP:
    if (te->cursorLine > 0) {
      te->cursorLine--;
      limitCol(ed);
    }
    if (te->cursorLine < te->firstLine)
      te->firstLine = te->firstLine - scrollStep() > 0 ? te->firstLine - scrollStep() : 0;
    break;
  case ZVKEY_DOWN:
    if (te->cursorLine < te->nbLines - 1) {
      te->cursorLine++;
      limitCol(ed);
    }
    if (te->cursorLine >= te->firstLine + lay.visibleLines)
      te->firstLine = clampInt(te->firstLine + scrollStep(), 0, firstLineLimit(ed));
    break;
  case ZVKEY_PAGE_UP:
    te->cursorLine = te->cursorLine - pageStep() > 0 ? te->cursorLine - pageStep() : 0;
    limitCol(ed);
    if (te->firstLine > 0 || shift)
      te->firstLine = te->firstLine - pageStep() > 0 ? te->firstLine - pageStep() : 0;
    break;
  case ZVKEY_PAGE_DOWN:
    te->cursorLine = clampInt(te->cursorLine + pageStep(), 0, te->nbLines - 1);
    limitCol(ed);
    if (te->cursorLine >= te->firstLine + lay.visibleLines || shift)
      te->firstLine = clampInt(te->firstLine + lay.visibleLines, 0, firstLineLimit(ed));
    break;
  case ZVKEY_HOME:
    te->cursorLine = hardFirst(ed, te->cursorLine);
    te->cursorCol = 0;
    break;
  case ZVKEY_END:
    te->cursorLine = hardLast(ed, te->cursorLine);
    te->cursorCol = textEditLineLength(ed, te->cursorLine);
    break;
  default: break;
  }
}

static int shiftHeld() { return keyPressed(ZVKEY_SHIFT) || keyPressed(ZVKEY_RSHIFT); }

// (line, col) order of two places.
static int placeBefore(int c1, int l1, int c2, int l2) { return l1 < l2 || (l1 == l2 && c1 < c2); }

// A caret-moving key; with Shift held the selection follows the caret.  The
// end standing at the caret moves with it and the other end stays, so a
// shifted move selects exactly what it passed over.  A caret at neither end
// (a selection made elsewhere) takes the end its direction points to.
static void moveKey(textEditDef *ed, int key)
{
  goTextEditDef *te = TE(ed);
  int shift = shiftHeld();
  if (!shift) {
    moveCaret(ed, key, 0);
    return;
  }
  teSelDef old = selSnap(ed);
  if (!hasSel(ed))
    setSel(ed, te->cursorCol, te->cursorLine, te->cursorCol, te->cursorLine);
  int p = caretOffset(ed), atEnd = p == selEndOffset(ed), atStart = p == selStartOffset(ed);
  moveCaret(ed, key, 1);
  int cc = te->cursorCol, cl = te->cursorLine;
  if (atEnd) {
    setSelOrdered(ed, te->selStartCol, te->selStartLine, cc, cl);
  } else if (atStart) {
    setSelOrdered(ed, cc, cl, te->selEndCol, te->selEndLine);
  } else {
    int toStart;
    switch (key) {
    case ZVKEY_LEFT:
    case ZVKEY_HOME: toStart = placeBefore(cc, cl, te->selStartCol, te->selStartLine); break;
    case ZVKEY_UP:
    case ZVKEY_PAGE_UP:
      toStart = cl < te->selStartLine || (cl == te->selStartLine && cc > te->selStartCol);
      break;
    default: toStart = !placeBefore(te->selEndCol, te->selEndLine, cc, cl); break;
    }
    if (toStart)
      setSelOrdered(ed, cc, cl, te->selEndCol, te->selEndLine);
    else
      setSelOrdered(ed, te->selStartCol, te->selStartLine, cc, cl);
  }
  repaintSelChange(ed, &old);
}

// ---- text changes ----

// Inserts one character at the caret and moves the caret behind it.
static void insertChar(textEditDef *ed, int ch)
{
  goTextEditDef *te = TE(ed);
  dropSel(ed);
  int len = textEditLength(ed), col = te->cursorCol, line = te->cursorLine;
  int p = caretOffset(ed), last = hardLast(ed, line);
  // A full last display line spills into a new one: the table changes shape.
  int spills = ch == '\n' || rawLength(ed, last) >= lay.wrapCols;
  if (!textEditGrow(ed, (int64_t)len + 1))
    return;
  te->modified = 1;
  memmove(te->text + p + 1, te->text + p, (size_t)(len - p) + 1);
  te->text[p] = (char)ch;
  if (spills) {
    textEditRebuild(ed);
    // Text before the caret kept its display lines, so (col, line) still
    // names p.
    advanceTo(ed, p + 1);
    if (te->cursorLine >= te->firstLine + lay.visibleLines)
      te->firstLine = clampInt(te->firstLine + scrollStep(), 0, firstLineLimit(ed));
    else
      redrawToBottom(ed, col, line);
    return;
  }
  for (int i = last + 1; i <= te->nbLines; i++)
    te->lines[i]++;
  redrawHardLine(ed, col, line);
  advanceTo(ed, p + 1);
}

// Removes the character before the caret; 0 when there is none.
static int deleteBefore(textEditDef *ed)
{
  goTextEditDef *te = TE(ed);
  int col = te->cursorCol, line = te->cursorLine;
  if (col == 0 && line == 0)
    return 0;
  teSelKeepDef keep;
  selKeep(ed, &keep);
  int len = textEditLength(ed), p = caretOffset(ed), last = hardLast(ed, line);
  int single = rawLength(ed, last) == 1;
  te->modified = 1;
  memmove(te->text + p - 1, te->text + p, (size_t)(len - p) + 1);
  if (col == 0) {
    // The previous display line's last character went: the caret stands
    // where it stood.
    textEditRebuild(ed);
    textEditPlace(ed, p - 1, line - 1, &te->cursorCol, &te->cursorLine);
    fullPending = 1;
  } else if (single) {
    // The hard line's last display line empties and goes.
    textEditRebuild(ed);
    textEditPlace(ed, p - 1, line, &te->cursorCol, &te->cursorLine);
    redrawToBottom(ed, te->cursorCol, te->cursorLine);
  } else {
    for (int i = last + 1; i <= te->nbLines; i++)
      te->lines[i]--;
    te->cursorCol--;
    redrawHardLine(ed, te->cursorCol, te->cursorLine);
  }
  selRestoreRemoved(ed, &keep, p - 1, 1);
  return 1;
}

static void deleteSelection(textEditDef *ed)
{
  goTextEditDef *te = TE(ed);
  int s = selStartOffset(ed), e = selEndOffset(ed), len = textEditLength(ed), sl = te->selStartLine;
  memmove(te->text + s, te->text + e, (size_t)(len - e) + 1);
  te->selStartCol = -1;
  te->modified = 1;
  textEditRebuild(ed);
  textEditPlace(ed, s, sl, &te->cursorCol, &te->cursorLine);
  fullPending = 1;
}

static void deleteKey(textEditDef *ed)
{
  int p = caretOffset(ed);
  if (hasSel(ed) && p == selEndOffset(ed)) {
    deleteSelection(ed);
  } else if (TE(ed)->text[p]) {
    advanceTo(ed, p + 1);
    deleteBefore(ed);
  }
}

// Inserts s at the caret; see textEditInsertText.
static void insertText(textEditDef *ed, const char *s, int select)
{
  goTextEditDef *te = TE(ed);
  size_t n = s ? strlen(s) : 0;
  int len = textEditLength(ed);
  if (!n || n > (size_t)TE_MAX_TEXT - (size_t)len)
    return;
  char *copy = NULL;
  if (s >= te->text && s <= te->text + len) {
    // Part of our own text: the buffer may move under it.
    if (!(copy = (char *)textEditAlloc((int64_t)n + 1)))
      return;
    memcpy(copy, s, n + 1);
    s = copy;
  }
  int p = caretOffset(ed), line = te->cursorLine;
  if (textEditGrow(ed, (int64_t)len + (int64_t)n)) {
    memmove(te->text + p + n, te->text + p, (size_t)(len - p) + 1);
    memcpy(te->text + p, s, n);
    te->modified = 1;
    textEditRebuild(ed);
    if (select) {
      textEditPlace(ed, p, line, &te->selStartCol, &te->selStartLine);
      textEditPlace(ed, p + (int)n, -1, &te->selEndCol, &te->selEndLine);
      te->cursorCol = te->selEndCol;
      te->cursorLine = te->selEndLine;
    } else {
      te->selStartCol = -1;
      textEditPlace(ed, p, line, &te->cursorCol, &te->cursorLine);
    }
    fullPending = 1;
  }
  textEditRelease(copy);
}

// ---- keys ----

static void markKey(textEditDef *ed)
{
  goTextEditDef *te = TE(ed);
  teSelDef old = selSnap(ed);
  if (!hasSel(ed)) {
    int sc = te->cursorCol, sl = te->cursorLine;
    advanceTo(ed, caretOffset(ed) + 1);
    setSel(ed, sc, sl, te->cursorCol, te->cursorLine);
  } else {
    int p = caretOffset(ed);
    if (p < selStartOffset(ed)) {
      te->selStartCol = te->cursorCol;
      te->selStartLine = te->cursorLine;
    } else if (p == selEndOffset(ed) || p == selStartOffset(ed)) {
      te->selStartCol = -1;
    } else {
      te->selEndCol = te->cursorCol;
      te->selEndLine = te->cursorLine;
    }
  }
  repaintSelChange(ed, &old);
}

static void copySel(textEditDef *ed)
{
  int len;
  char *s = textEditGetSelection(ed, &len);
  if (s)
    putClipboardText(s, len);
}

static void pasteKey(textEditDef *ed)
{
  char *s = getClipboardText();
  insertText(ed, s, 1);
  memFree(s);
}

// Deletes from the caret to the end of its hard line, or its line feed when
// the caret stands there.
static void killKey(textEditDef *ed)
{
  goTextEditDef *te = TE(ed);
  dropSel(ed);
  int p = caretOffset(ed), len = textEditLength(ed), e = p;
  if (p >= len)
    return;
  while (te->text[e] && te->text[e] != '\n')
    e++;
  int n = e == p ? 1 : e - p;
  memmove(te->text + p, te->text + p + n, (size_t)(len - p - n) + 1);
  te->modified = 1;
  textEditRebuild(ed);
  textEditPlace(ed, p, te->cursorLine, &te->cursorCol, &te->cursorLine);
  redrawToBottom(ed, te->cursorCol, te->cursorLine);
}

// Blanks up to the start of the next word of the display line above.
static void tabKey(textEditDef *ed)
{
  goTextEditDef *te = TE(ed);
  int count = 4;
  if (te->cursorLine > 0) {
    int above = te->cursorLine - 1, n = textEditLineLength(ed, above), i = te->cursorCol;
    const char *s = te->lines[above];
    if (i < n) {
      while (i < n && s[i] != ' ')
        i++;
      while (i < n && s[i] == ' ')
        i++;
      count = i >= n ? 4 : i - te->cursorCol;
    }
  }
  for (int i = 0; i < count; i++)
    insertChar(ed, ' ');
}

// Handles a key in editing mode; returns the key to hand on to the owner's
// hook, or -1.
static int editKey(textEditDef *ed, int key)
{
  goTextEditDef *te = TE(ed);
  switch (key) {
  case ZVKEY_RIGHT:
  case ZVKEY_LEFT:
  case ZVKEY_UP:
  case ZVKEY_DOWN:
  case ZVKEY_PAGE_UP:
  case ZVKEY_PAGE_DOWN:
  case ZVKEY_HOME:
  case ZVKEY_END: moveKey(ed, key); return -1;
  case ZVKEY_DELETE: deleteKey(ed); return -1;
  case ZVKEY_CTRL_SPACE: markKey(ed); return -1;
  case ZVKEY_COPY: copySel(ed); return -1;
  case ZVKEY_CUT:
    if (hasSel(ed)) {
      copySel(ed);
      deleteSelection(ed);
    }
    return -1;
  case ZVKEY_PASTE: pasteKey(ed); return -1;
  case ZVKEY_CTRL_K: killKey(ed); return -1;
  case ZVKEY_CTRL_L:
    te->firstLine = clampInt(te->cursorLine - lay.visibleLines / 2, 0, firstLineLimit(ed));
    fullPending = 1;
    return -1;
  case ZVKEY_RETURN: insertChar(ed, '\n'); return ZVKEY_RETURN;
  case ZVKEY_TAB: tabKey(ed); return ZVKEY_TAB;
  case ZVKEY_BACKSPACE: deleteBefore(ed); return ZVKEY_BACKSPACE;
  default:
    if (graphObjTypedChar(key) && fontCharAdvance(currentFont(), key) >= 1) {
      insertChar(ed, key);
      return -1;
    }
    return key;
  }
}

// ---- mouse ----

static void pointerPlace(const textEditDef *ed, int x, int y, int32_t *col, int32_t *line)
{
  const goTextEditDef *te = TE(ed);
  int dx = x - lay.areaX, dy = y - lay.areaY;
  int l = te->firstLine + (dy < 0 ? 0 : dy / cellHeight());
  *line = clampInt(l, 0, te->nbLines - 1);
  *col = clampInt(dx < 0 ? 0 : dx / cellWidth(), 0, textEditLineLength(ed, *line));
}

static int inArea(int x, int y)
{
  return lay.areaX < x && x < lay.areaX + lay.areaW && lay.areaY < y && y < lay.areaY + lay.areaH;
}

static void barEvent(textEditDef *ed, int kind, int x, int y, int key)
{
  goTextEditDef *te = TE(ed);
  teOpDef op;
  opBegin(ed, &op);
  setupBar(ed);
  scrollBarEvent(kind, x, y, key, &bar);
  if (kind == ZVEV_LEFT_UP)
    te->scrolling = 0;
  if (bar.scrollBar.value != scrollValue(ed)) {
    int range = te->nbLines - lay.visibleLines;
    te->firstLine = clampInt((int)((int64_t)(range > 0 ? range : 0) * bar.scrollBar.value / SCROLL_RANGE), 0, firstLineLimit(ed));
    fullPending = 1;
  }
  opEnd(ed, &op);
}

static void mouseEvent(textEditDef *ed, int kind, int x, int y)
{
  goTextEditDef *te = TE(ed);
  teOpDef op;
  opBegin(ed, &op);
  int inside = inArea(x, y), released = 0;
  if (kind == ZVEV_LEFT_DOWN && inside) {
    dropSel(ed);
    pointerPlace(ed, x, y, &drag.col, &drag.line);
    drag.active = 1;
    setSel(ed, drag.col, drag.line, drag.col, drag.line);
  } else if (kind == ZVEV_DRAG && drag.active) {
    if (y <= lay.areaY) {
      te->firstLine = te->firstLine > 0 ? te->firstLine - 1 : 0;
    } else if (y >= lay.areaY + lay.areaH) {
      te->firstLine = clampInt(te->firstLine + 1, 0, firstLineLimit(ed));
    } else {
      teSelDef old = selSnap(ed);
      int32_t c, l;
      pointerPlace(ed, x, y, &c, &l);
      int al = clampInt(drag.line, 0, te->nbLines - 1), ac = clampInt(drag.col, 0, textEditLineLength(ed, al));
      int a = textEditOffset(ed, ac, al), q = textEditOffset(ed, c, l);
      if (q > a)
        setSel(ed, ac, al, c, l);
      else if (q < a)
        setSel(ed, c, l, ac, al);
      repaintSelChange(ed, &old);
    }
  } else if (kind == ZVEV_LEFT_UP) {
    drag.active = 0;
    if (inside) {
      if (te->mode == 1)
        te->mode = 2;
      pointerPlace(ed, x, y, &te->cursorCol, &te->cursorLine);
      if (hasSel(ed) && selStartOffset(ed) == selEndOffset(ed))
        dropSel(ed);
      released = 1;
    }
  }
  opEnd(ed, &op);
  if (released)
    textEditAfterKey(ed);
}

int textEditEvent(int kind, int x, int y, int key, textEditDef *ed)
{
  if (!usable(ed))
    return 1;
  goTextEditDef *te = TE(ed);
  textEditLayout(ed);
  if (kind == ZVEV_LEFT_DOWN) {
    setupBar(ed);
    if (graphObjContains(&bar, x, y))
      te->scrolling = 1;
  }
  if (te->scrolling) {
    barEvent(ed, kind, x, y, key);
    return 1;
  }
  if (kind == ZVEV_KEY) {
    if (te->mode != 2) {
      otherKey(ed, key);
      return 1;
    }
    teOpDef op;
    opBegin(ed, &op);
    int pass = editKey(ed, key);
    opEnd(ed, &op);
    if (pass >= 0)
      otherKey(ed, pass);
    textEditAfterKey(ed);
    return 1;
  }
  if (kind == ZVEV_LEFT_DOWN || kind == ZVEV_LEFT_UP || kind == ZVEV_DRAG)
    mouseEvent(ed, kind, x, y);
  return 1;
}

// ---- record and owner calls ----

textEditDef *textEditNew(const graphObjDef *header, const char *text)
{
  textEditDef *ed = (textEditDef *)textEditAlloc(sizeof(graphObjDef));
  if (!ed)
    return NULL;
  memset(ed, 0, sizeof *ed);
  if (header)
    memcpy(ed, header, sizeof(graphObjHeaderDef));
  ed->type = GO_TEXT_EDIT;
  ed->focus = 0;
  goTextEditDef *te = TE(ed);
  size_t n = text ? strlen(text) : 0;
  if (n > (size_t)TE_MAX_TEXT)
    n = TE_MAX_TEXT;
  te->text = (char *)textEditAlloc(textEditCapacity((int64_t)n) + 1);
  if (!te->text) {
    textEditRelease(ed);
    return NULL;
  }
  if (n)
    memcpy(te->text, text, n);
  te->text[n] = 0;
  te->mode = 1;
  te->selStartCol = -1;
  te->bgColor = GO_WHITE;
  te->textColor = GO_BLACK;
  te->selColor = 173;
  te->afterKeyHook = teNoAction;
  te->otherKeyHook = teNoKey;
  textEditLayout(ed);
  return ed;
}

void textEditFree(textEditDef *ed)
{
  if (!ed)
    return;
  textEditRelease(TE(ed)->text);
  textEditRelease(TE(ed)->lines);
  textEditRelease(ed);
}

char *textEditGetSelection(textEditDef *ed, int *len)
{
  if (len)
    *len = 0;
  if (!usable(ed) || !hasSel(ed))
    return NULL;
  textEditSanitize(ed);
  int s = selStartOffset(ed);
  if (len)
    *len = selEndOffset(ed) - s;
  return TE(ed)->text + s;
}

void textEditDeleteSelection(textEditDef *ed)
{
  if (!usable(ed) || !hasSel(ed))
    return;
  teOpDef op;
  opBegin(ed, &op);
  deleteSelection(ed);
  opEnd(ed, &op);
}

void textEditInsertText(textEditDef *ed, const char *text, int select)
{
  if (!usable(ed) || !text || !*text)
    return;
  teOpDef op;
  opBegin(ed, &op);
  insertText(ed, text, select);
  opEnd(ed, &op);
}
