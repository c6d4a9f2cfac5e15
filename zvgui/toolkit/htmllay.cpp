// HTML page layout and drawing.
#include "htmllay.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "draw.h"
#include "font.h"
#include "graphobj.h"
#include "imgfile.h"
#include "raster.h"
#include "xml.h"
#include "zvmem.h"

char htmlError[HTML_ERROR_SIZE];

void htmlLayReset() { htmlError[0] = 0; }

// Measures and positions saturate here, far below INT_MAX, so sums of a few
// of them and the comparisons of drawing never wrap.
#define HTML_MEASURE_MAX (INT_MAX / 8)

static int clampMeasure(int64_t v)
{
  if (v > HTML_MEASURE_MAX)
    return HTML_MEASURE_MAX;
  if (v < -HTML_MEASURE_MAX)
    return -HTML_MEASURE_MAX;
  return (int)v;
}

// A measure that may still be -1 (nothing measured) counts as 0 in sums.
static int measured(int m) { return m > 0 ? m : 0; }

static void raiseMeasures(int *minWidth, int *maxWidth, int lo, int hi)
{
  if (lo > *minWidth)
    *minWidth = lo;
  if (hi > *maxWidth)
    *maxWidth = hi;
}

// Appends p to an array whose capacity is the smallest power of two not
// below its count, so it doubles when full.  0 when memory runs out (the
// array is unchanged).
template <class T>
static int arrayAppend(T ***arr, int *count, T *p)
{
  int n = *count;
  if (n == 0 || (n & (n - 1)) == 0) {
    if (n > INT_MAX / 4)
      return 0;
    T **grown = (T **)memAlloc((int64_t)(n ? 2 * n : 1) * (int64_t)sizeof(T *));
    if (!grown)
      return 0;
    if (n) {
      memcpy(grown, *arr, (size_t)n * sizeof(T *));
      memFree(*arr);
    }
    *arr = grown;
  }
  (*arr)[n] = p;
  *count = n + 1;
  return 1;
}

static int layoutFail(const char *fmt, const char *arg)
{
  snprintf(htmlError, sizeof htmlError, fmt, arg ? arg : "");
  return 0;
}

static int outOfMemory() { return layoutFail("Out of memory.%s", ""); }

// ---- records ----

static htmlItemDef *itemNew()
{
  htmlItemDef *it = (htmlItemDef *)memCalloc(1, sizeof(htmlItemDef));
  if (it)
    it->minWidth = it->maxWidth = -1;
  return it;
}

static htmlLineDef *lineNew(int indent)
{
  htmlLineDef *l = (htmlLineDef *)memCalloc(1, sizeof(htmlLineDef));
  if (l) {
    l->minWidth = l->maxWidth = -1;
    l->indent = indent;
  }
  return l;
}

static htmlFlowDef *flowNew()
{
  htmlFlowDef *f = (htmlFlowDef *)memCalloc(1, sizeof(htmlFlowDef));
  if (f)
    f->minWidth = f->maxWidth = -1;
  return f;
}

// A box holding one empty flow.
static htmlBoxDef *boxNew()
{
  htmlBoxDef *b = (htmlBoxDef *)memCalloc(1, sizeof(htmlBoxDef));
  htmlFlowDef *f = flowNew();
  if (!b || !f || !arrayAppend(&b->flows, &b->nbFlows, f)) {
    if (b)
      memFree(b);
    htmlFlowFree(f);
    return NULL;
  }
  b->minWidth = b->maxWidth = -1;
  return b;
}

void htmlItemFree(htmlItemDef *item)
{
  if (!item)
    return;
  rasterFree(item->raster);
  if (item->image)
    freeImage(item->image);
  if (item->text)
    memFree(item->text);
  memFree(item);
}

void htmlLineFree(htmlLineDef *line)
{
  if (!line)
    return;
  for (int i = 0; i < line->nbItems; i++)
    htmlItemFree(line->items[i]);
  if (line->items)
    memFree(line->items);
  memFree(line);
}

void htmlParagraphFree(htmlParagraphDef *p)
{
  if (!p)
    return;
  for (int i = 0; i < p->nbTextLines; i++)
    htmlLineFree(p->textLines[i]);
  if (p->textLines)
    memFree(p->textLines);
  memFree(p);
}

void htmlTableFree(htmlTableDef *t)
{
  if (!t)
    return;
  if (t->cells) {
    for (int i = 0; i < t->nbRows * t->nbCols; i++)
      htmlBoxFree(t->cells[i]);
    memFree(t->cells);
  }
  memFree(t);
}

void htmlFlowFree(htmlFlowDef *flow)
{
  if (!flow)
    return;
  htmlParagraphFree(flow->paragraph);
  htmlTableFree(flow->table);
  memFree(flow);
}

void htmlBoxFree(htmlBoxDef *box)
{
  if (!box)
    return;
  for (int i = 0; i < box->nbFlows; i++)
    htmlFlowFree(box->flows[i]);
  if (box->flows)
    memFree(box->flows);
  memFree(box);
}

void htmlLinkClearRects(htmlLinkDef *link)
{
  if (link)
    listFreeWith(&link->rects, listFreeItem);
}

void htmlPageClearRects(htmlPageDef *page)
{
  if (page)
    for (int i = 0; i < page->nbLinks; i++)
      htmlLinkClearRects(page->links[i]);
}

void htmlLinkFree(htmlLinkDef *link)
{
  if (!link)
    return;
  htmlLinkClearRects(link);
  if (link->href)
    memFree(link->href);
  memFree(link);
}

void htmlPageFree(htmlPageDef *page)
{
  if (!page)
    return;
  htmlBoxFree(page->body);
  for (int i = 0; i < page->nbLinks; i++)
    htmlLinkFree(page->links[i]);
  if (page->links)
    memFree(page->links);
  char *strings[3] = {page->title, page->name, page->dir};
  for (char *s : strings)
    if (s)
      memFree(s);
  memFree(page);
}

// ---- paths ----

static int isSeparator(char c) { return c == '/' || c == '\\'; }

int htmlJoinPath(char *out, int size, const char *dir, const char *rel)
{
  if (!out || size < 1)
    return 0;
  out[0] = 0;
  if (!rel)
    return 0;
  if (!dir)
    dir = "";
  size_t relLen = strcspn(rel, "#");
  if (relLen == 0 || isSeparator(rel[0]) || (relLen >= 2 && rel[1] == ':'))
    return 0;
  // Each component goes down one level, ".." up one, "." nowhere; the path
  // may never stand above dir.
  int depth = 0;
  for (size_t i = 0; i < relLen;) {
    size_t n = 0;
    while (i + n < relLen && !isSeparator(rel[i + n]))
      n++;
    if (n == 2 && rel[i] == '.' && rel[i + 1] == '.') {
      if (--depth < 0)
        return 0;
    } else if (n > 0 && !(n == 1 && rel[i] == '.')) {
      depth++;
    }
    i += n + 1;
  }
  size_t dirLen = strlen(dir);
  int sep = dirLen > 0 && !isSeparator(dir[dirLen - 1]);
  if (dirLen + (size_t)sep + relLen + 1 > (size_t)size)
    return 0;
  memcpy(out, dir, dirLen);
  if (sep)
    out[dirLen] = '/';
  char *p = out + dirLen + sep;
  for (size_t i = 0; i < relLen; i++)
    p[i] = rel[i] == '\\' ? '/' : rel[i];
  p[relLen] = 0;
  return 1;
}

// ---- building ----

// What an element's layout gets by value from its parent.
struct layCtxDef {
  htmlPageDef *page;
  htmlBoxDef *box;               // NULL before "body": only the title counts there
  htmlStyleDef style;
  htmlLinkDef *link;
  int indent;
  int counter;                   // list level ("ul") or item number ("ol")
  const xmlElementDef *parent;   // NULL for the root
  int depth;
};

static const htmlStyleDef startStyle = {0, 0, 0, 0, 0, 1};

static int styleFontStyle(const htmlStyleDef *s) { return (s->bold ? FONT_BOLD : 0) | (s->italic ? FONT_ITALIC : 0); }

static const fontDef *styleFont(const htmlStyleDef *s) { return fontSelect(s->size, s->face, styleFontStyle(s)); }

static int textWidthN(const fontDef *f, const char *s, int n)
{
  int64_t w = 0;
  for (int i = 0; i < n && s[i]; i++)
    w += fontCharAdvance(f, (unsigned char)s[i]);
  return clampMeasure(w);
}

// Content goes to the last flow of the current box: a table appends a flow
// after itself, so what follows it lands below it.
static htmlFlowDef *currentFlow(const layCtxDef *c)
{
  return c->box && c->box->nbFlows ? c->box->flows[c->box->nbFlows - 1] : NULL;
}

// The flow's paragraph, made with its first line at the current indent
// when it has none yet; NULL when memory runs out.
static htmlParagraphDef *flowParagraph(const layCtxDef *c, htmlFlowDef *flow)
{
  if (flow->paragraph)
    return flow->paragraph;
  htmlParagraphDef *p = (htmlParagraphDef *)memCalloc(1, sizeof(htmlParagraphDef));
  htmlLineDef *l = lineNew(c->indent);
  if (!p || !l || !arrayAppend(&p->textLines, &p->nbTextLines, l)) {
    if (p)
      memFree(p);
    htmlLineFree(l);
    return NULL;
  }
  p->minWidth = p->maxWidth = -1;
  flow->paragraph = p;
  return p;
}

// Appends a line at the current indent to the current flow's paragraph.
// Without a flow nothing happens; 0 only when memory runs out.
static int newLine(const layCtxDef *c, int before, int after, htmlLineDef **made = NULL)
{
  if (made)
    *made = NULL;
  htmlFlowDef *flow = currentFlow(c);
  if (!flow)
    return 1;
  htmlParagraphDef *p = flowParagraph(c, flow);
  htmlLineDef *l = p ? lineNew(c->indent) : NULL;
  if (!l || !arrayAppend(&p->textLines, &p->nbTextLines, l)) {
    htmlLineFree(l);
    return outOfMemory();
  }
  l->spaceBefore = before;
  l->spaceAfter = after;
  if (made)
    *made = l;
  return 1;
}

// Adds the item to the last line of the current flow and raises the
// measures of line, paragraph, flow and box.  The item is owned by the
// layout from here on, or freed.  A rule line takes no items: they go to a
// new line after it.
static int addItem(const layCtxDef *c, htmlItemDef *it)
{
  htmlFlowDef *flow = currentFlow(c);
  htmlParagraphDef *p = flow ? flowParagraph(c, flow) : NULL;
  if (!p) {
    htmlItemFree(it);
    return flow ? outOfMemory() : 1;
  }
  htmlLineDef *l = p->textLines[p->nbTextLines - 1];
  if (l->rule && (!newLine(c, 0, 0, &l) || !l)) {
    htmlItemFree(it);
    return 0;
  }
  if (!arrayAppend(&l->items, &l->nbItems, it)) {
    htmlItemFree(it);
    return outOfMemory();
  }
  raiseMeasures(&l->minWidth, &l->maxWidth, it->minWidth, -1);
  l->maxWidth = clampMeasure((int64_t)measured(l->maxWidth) + measured(it->maxWidth));
  raiseMeasures(&p->minWidth, &p->maxWidth, l->minWidth, l->maxWidth);
  raiseMeasures(&flow->minWidth, &flow->maxWidth, p->minWidth, p->maxWidth);
  raiseMeasures(&c->box->minWidth, &c->box->maxWidth, flow->minWidth, flow->maxWidth);
  return 1;
}

static int addText(const layCtxDef *c, const char *text)
{
  if (!text || !*text || !currentFlow(c))
    return 1;
  htmlItemDef *it = itemNew();
  if (!it || !(it->text = memStrdup(text))) {
    htmlItemFree(it);
    return outOfMemory();
  }
  it->style = c->style;
  it->link = c->link;
  const fontDef *f = styleFont(&c->style);
  it->maxWidth = textWidthN(f, text, INT_MAX);
  int widest = 0;
  for (const char *s = text; *s;) {
    int n = (int)strcspn(s, " ");
    int w = textWidthN(f, s, n);
    if (w > widest)
      widest = w;
    s += n;
    s += strspn(s, " ");
  }
  it->minWidth = widest;
  return addItem(c, it);
}

static const char *attrValue(const xmlElementDef *e, const char *name)
{
  for (int i = 0; i < e->nbAttrs; i++)
    if (e->attrs[i] && e->attrs[i]->name && strcasecmp(e->attrs[i]->name, name) == 0)
      return e->attrs[i]->value ? e->attrs[i]->value : "";
  return NULL;
}

static int addImage(const layCtxDef *c, const xmlElementDef *e)
{
  if (!currentFlow(c))
    return 1;
  const char *src = attrValue(e, "src");
  if (!src)
    return layoutFail("Tag 'img' without 'src' parameter.%s", "");
  char path[4096];
  rasterDef *r = NULL;
  if (htmlJoinPath(path, sizeof path, c->page->dir, src))
    r = rasterLoad(path);
  if (!r)
    return layoutFail("Unable to open image: %s.", src);
  htmlItemDef *it = itemNew();
  if (!it) {
    rasterFree(r);
    return outOfMemory();
  }
  it->raster = r;
  it->minWidth = it->maxWidth = r->width;
  it->link = c->link;
  return addItem(c, it);
}

static int nameIs(const xmlElementDef *e, const char *name) { return e && e->name && strcmp(e->name, name) == 0; }

static int layoutElement(const xmlElementDef *e, layCtxDef c);

// A number attribute from a page, clamped to a sane range.
static int attrInt(const xmlElementDef *e, const char *name)
{
  const char *v = attrValue(e, name);
  if (!v)
    return 0;
  long n = strtol(v, NULL, 10);
  return n < 0 ? 0 : n > 1000 ? 1000 : (int)n;
}

// A "table" of "tr" rows of "td" cells (text nodes between them allowed):
// 1 laid out or dropped (no cells), 0 failure, 2 not such a table (its
// children are then laid out as ordinary content).
static int layoutTable(const xmlElementDef *e, const layCtxDef *c)
{
  htmlFlowDef *flow = currentFlow(c);
  if (!flow)
    return 2;
  int rows = 0, cols = 0;
  for (int i = 0; i < e->nbChildren; i++) {
    const xmlElementDef *tr = e->children[i];
    if (!tr->name[0])
      continue;
    if (!nameIs(tr, "tr"))
      return 2;
    rows++;
    int n = 0;
    for (int j = 0; j < tr->nbChildren; j++) {
      if (!tr->children[j]->name[0])
        continue;
      if (!nameIs(tr->children[j], "td"))
        return 2;
      n++;
    }
    if (n > cols)
      cols = n;
  }
  if (rows == 0 || cols == 0)
    return 1;
  // Column widths are worked out in fixed arrays when drawing.
  if (cols > HTML_MAX_COLS || (int64_t)rows * cols > HTML_MAX_CELLS)
    return 2;
  htmlTableDef *t = (htmlTableDef *)memCalloc(1, sizeof(htmlTableDef));
  if (!t || !(t->cells = (htmlBoxDef **)memCalloc((int64_t)rows * cols, sizeof(htmlBoxDef *)))) {
    if (t)
      memFree(t);
    return outOfMemory();
  }
  t->minWidth = t->maxWidth = -1;
  t->nbRows = rows;
  t->nbCols = cols;
  t->border = attrInt(e, "border");
  if (flow->paragraph || flow->table) {
    htmlFlowDef *f = flowNew();
    if (!f || !arrayAppend(&c->box->flows, &c->box->nbFlows, f)) {
      htmlFlowFree(f);
      htmlTableFree(t);
      return outOfMemory();
    }
    flow = f;
  }
  flow->table = t;
  int r = 0;
  for (int i = 0; i < e->nbChildren; i++) {
    const xmlElementDef *tr = e->children[i];
    if (!tr->name[0])
      continue;
    int col = 0;
    int64_t rowMin = 0, rowMax = 0;
    for (int j = 0; j < tr->nbChildren; j++) {
      const xmlElementDef *td = tr->children[j];
      if (!td->name[0])
        continue;
      htmlBoxDef *cell = boxNew();
      if (!cell)
        return outOfMemory();
      t->cells[r * cols + col++] = cell;
      layCtxDef cc = {c->page, cell, startStyle, NULL, 0, 0, tr, c->depth + 2};
      if (!layoutElement(td, cc))
        return 0;
      rowMin += 6 + measured(cell->minWidth);
      rowMax += 6 + measured(cell->maxWidth);
    }
    raiseMeasures(&t->minWidth, &t->maxWidth, clampMeasure(rowMin), clampMeasure(rowMax));
    r++;
  }
  raiseMeasures(&flow->minWidth, &flow->maxWidth, t->minWidth, t->maxWidth);
  raiseMeasures(&c->box->minWidth, &c->box->maxWidth, flow->minWidth, flow->maxWidth);
  htmlFlowDef *next = flowNew();
  if (!next || !arrayAppend(&c->box->flows, &c->box->nbFlows, next)) {
    htmlFlowFree(next);
    return outOfMemory();
  }
  return 1;
}

// The heading styles of h1, h2, h3: size code, space before the heading
// line, space before the line after it.
struct headingDef {
  int size, before, after;
};
static const headingDef headings[] = {{4, 8, 5}, {2, 5, 3}, {0, 3, 2}};

static int layoutElement(const xmlElementDef *e, layCtxDef c)
{
  if (!e || c.depth > HTML_MAX_DEPTH)
    return 1;
  const char *name = e->name ? e->name : "";
  int ownText = 0;
  int after = -1;  // space before the line made after the children; -1: none
  int outerIndent = c.indent;
  int numbered = 0;
  if (!name[0]) {
    ownText = 1;
  } else if (!strcmp(name, "title")) {
    if (nameIs(c.parent, "head") && e->text) {
      char *title = memStrdup(e->text);
      if (!title)
        return outOfMemory();
      if (c.page->title)
        memFree(c.page->title);
      c.page->title = title;
    }
  } else if (!strcmp(name, "body")) {
    // A second body continues the first.
    if (!c.page->body && !(c.page->body = boxNew()))
      return outOfMemory();
    c.box = c.page->body;
  } else if (!strcmp(name, "table")) {
    int r = layoutTable(e, &c);
    if (r != 2)
      return r;
  } else if (!strcmp(name, "td")) {
    ownText = nameIs(c.parent, "tr");
  } else if (!strcmp(name, "font")) {
    const char *size = attrValue(e, "size");
    static const int sizeCodes[5] = {3, 1, 0, 2, 4};  // 12, 13, 15, 20, 22 pixels
    if (size && size[0] >= '1' && size[0] <= '5' && !size[1])
      c.style.size = sizeCodes[size[0] - '1'];
    const char *color = attrValue(e, "color");
    if (color && !strcasecmp(color, "red"))
      c.style.color = 180;
    else if (color && !strcasecmp(color, "blue"))
      c.style.color = 5;
    else if (color && !strcasecmp(color, "green"))
      c.style.color = 30;
    ownText = 1;
  } else if (!strcmp(name, "b")) {
    c.style.bold = 1;
    ownText = 1;
  } else if (!strcmp(name, "i")) {
    c.style.italic = 1;
    ownText = 1;
  } else if (name[0] == 'h' && name[1] >= '1' && name[1] <= '3' && !name[2]) {
    const headingDef *h = &headings[name[1] - '1'];
    c.style = startStyle;
    c.style.size = h->size;
    c.style.bold = 1;
    if (!newLine(&c, h->before, 0))
      return 0;
    after = h->after;
    ownText = 1;
  } else if (!strcmp(name, "img")) {
    if (!addImage(&c, e))
      return 0;
  } else if (!strcmp(name, "li")) {
    int inUl = nameIs(c.parent, "ul"), inOl = nameIs(c.parent, "ol");
    if (inUl || inOl) {
      htmlLineDef *l;
      if (!newLine(&c, 0, 0, &l))
        return 0;
      if (l && inUl)
        l->bullet = c.counter;
      else if (l)
        l->number = c.counter;
      ownText = 1;
    }
  } else if (!strcmp(name, "ul")) {
    c.indent += 20;  // 13 plus the bullet's 7
    c.counter++;
  } else if (!strcmp(name, "ol")) {
    c.indent += 20;
    c.counter = 1;
    numbered = 1;
  } else if (!strcmp(name, "hr")) {
    htmlLineDef *l;
    if (!newLine(&c, 0, 0, &l))
      return 0;
    if (l)
      l->rule = 1;
  } else if (!strcmp(name, "br")) {
    if (!newLine(&c, 0, 0))
      return 0;
    ownText = 1;
  } else if (!strcmp(name, "p")) {
    if (!newLine(&c, 2, 2))
      return 0;
    after = 2;
    ownText = 1;
  } else if (!strcmp(name, "blockquote")) {
    c.indent += 10;
    if (!newLine(&c, 2, 2))
      return 0;
    after = 2;
    ownText = 1;
  } else if (!strcmp(name, "a")) {
    const char *href = attrValue(e, "href");
    c.link = NULL;
    if (href) {
      htmlLinkDef *link = (htmlLinkDef *)memCalloc(1, sizeof(htmlLinkDef));
      if (!link || !(link->href = memStrdup(href)) || !arrayAppend(&c.page->links, &c.page->nbLinks, link)) {
        htmlLinkFree(link);
        return outOfMemory();
      }
      c.link = link;
      c.style.color = 5;
      c.style.underline = 1;
    }
    ownText = 1;
  }
  if (ownText && !addText(&c, e->text))
    return 0;
  layCtxDef child = c;
  child.parent = e;
  child.depth++;
  for (int i = 0; i < e->nbChildren; i++) {
    if (!layoutElement(e->children[i], child))
      return 0;
    if (numbered && nameIs(e->children[i], "li"))
      child.counter++;
  }
  if (after >= 0) {
    c.indent = outerIndent;
    if (!newLine(&c, after, 0))
      return 0;
  }
  return 1;
}

htmlPageDef *htmlLayoutNew(const xmlElementDef *root, const char *name, const char *dir)
{
  htmlError[0] = 0;
  if (!root)
    return NULL;
  htmlPageDef *page = (htmlPageDef *)memCalloc(1, sizeof(htmlPageDef));
  if (!page) {
    outOfMemory();
    return NULL;
  }
  if ((name && !(page->name = memStrdup(name))) || (dir && !(page->dir = memStrdup(dir)))) {
    outOfMemory();
    htmlPageFree(page);
    return NULL;
  }
  layCtxDef c = {page, NULL, startStyle, NULL, 0, 0, NULL, 0};
  if (!layoutElement(root, c)) {
    htmlPageFree(page);
    return NULL;
  }
  return page;
}

// ---- drawing ----

// Where drawing stands inside a box: (x, y) relative to its top-left corner
// (left, top), h the tallest piece of the current row.
struct drawCtxDef {
  int top, left, width;
  int originX, originY;
  int indent;
  int x, y, h;
};

static void nextRow(drawCtxDef *d)
{
  d->x = d->indent;
  d->y = clampMeasure((int64_t)d->y + 3 + d->h);
  d->h = 0;
}

static void addRect(htmlLinkDef *link, int x, int y, int w, int h)
{
  htmlRectDef *r = (htmlRectDef *)memAlloc(sizeof(htmlRectDef));
  if (!r)
    return;
  *r = {x, y, w, h};
  if (!listAdd(&link->rects, r))
    memFree(r);
}

// The bullet pictures, 7 x 7, black on transparent: by level % 3, 0 a bar,
// 1 a disc, 2 a square.
static const char *const bulletShapes[3][7] = {
    {".......", ".......", ".#####.", ".#####.", ".#####.", ".......", "......."},
    {".......", "..###..", ".#####.", ".#####.", ".#####.", "..###..", "......."},
    {".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."},
};

static void drawBullet(int level, int x, int y)
{
  setColor(0);
  const char *const *rows = bulletShapes[level % 3];
  for (int r = 0; r < 7; r++)
    for (int c = 0; c < 7; c++)
      if (rows[r][c] == '#')
        drawPixel(x + c, y + r);
}

static int itemHeight(const htmlItemDef *it)
{
  if (it->raster)
    return it->raster->height;
  return fontCellHeight(styleFont(&it->style));
}

static void drawImageItem(drawCtxDef *d, htmlItemDef *it)
{
  int w = it->raster->width, h = it->raster->height;
  if ((int64_t)d->x + w > d->width)
    nextRow(d);
  if (!it->image)
    it->image = imageFromRaster(it->raster);
  if (it->image)
    putImage(it->image, d->left + d->x, d->top + d->y);
  if (it->link)
    addRect(it->link, d->left + d->x - d->originX, d->top + d->y - d->originY, w, h);
  d->x = clampMeasure((int64_t)d->x + 3 + w);
  if (h > d->h)
    d->h = h;
}

// Draws s[0..n) at the current position as one segment of a text item.
static void drawSegment(drawCtxDef *d, const htmlItemDef *it, const fontDef *f, const char *s, int n)
{
  if (n <= 0)
    return;
  int w = textWidthN(f, s, n), th = fontCellHeight(f);
  int x = d->left + d->x, bottom = d->top + d->y + th;
  goDrawTextN(s, n, x, bottom);
  if (it->style.underline && w > 0)
    drawLine(x, bottom, x + w - 1, bottom);
  if (it->link)
    addRect(it->link, x - d->originX, bottom - th - d->originY, w, th);
  if (th > d->h)
    d->h = th;
}

// Words (blank-separated) gather into a segment while it fits the width;
// the word that does not fit starts a new row.  A word wider than a whole
// row goes one character per row until the rest fits.  The last segment
// keeps its trailing blanks, so the next item follows without a gap.  A row
// starts with a word: blanks before it (a line break or indentation in the
// page's source) take no room, and an item of blanks alone adds no height.
static void drawTextItem(drawCtxDef *d, const htmlItemDef *it)
{
  const htmlStyleDef *st = &it->style;
  setFont(st->size, st->face, styleFontStyle(st));
  setColor(st->color);
  const fontDef *f = styleFont(st);
  int th = fontCellHeight(f);
  const char *s = it->text;
  int n = (int)strlen(s);
  int segStart = 0;  // first character of the segment being gathered
  if (d->x == d->indent)
    while (segStart < n && s[segStart] == ' ')
      segStart++;
  int segEnd = segStart;  // end of its last accepted word; segStart when it has none
  int segWidth = 0;  // width of segStart..segEnd, kept as words join
  for (;;) {
    int ws = segEnd;
    while (ws < n && s[ws] == ' ')
      ws++;
    if (ws >= n)
      break;
    int we = ws;
    while (we < n && s[we] != ' ')
      we++;
    if (th > d->h)
      d->h = th;
    int wide = clampMeasure((int64_t)segWidth + textWidthN(f, s + segEnd, we - segEnd));
    if ((int64_t)d->x + wide <= d->width) {
      segEnd = we;
      segWidth = wide;
      continue;
    }
    if (segEnd > segStart) {
      drawSegment(d, it, f, s + segStart, segEnd - segStart);
      nextRow(d);
    } else if (d->x > d->indent) {
      nextRow(d);
    } else {
      // Alone on its row and still too wide: one character, then the rest.
      drawSegment(d, it, f, s + ws, 1);
      nextRow(d);
      ws++;
    }
    segStart = segEnd = ws;
    segWidth = 0;
  }
  drawSegment(d, it, f, s + segStart, n - segStart);
  d->x = clampMeasure((int64_t)d->x + textWidthN(f, s + segStart, n - segStart));
}

static void drawLineItems(drawCtxDef *d, const htmlLineDef *line)
{
  d->y = clampMeasure((int64_t)d->y + line->spaceBefore);
  d->indent = d->x = line->indent;
  d->h = 0;
  if (line->rule) {
    setColor(172);
    drawLine(d->left + 3 + line->indent, d->top + 3 + d->y, d->left + d->width - 3, d->top + 3 + d->y);
    setColor(129);
    drawLine(d->left + 3 + line->indent, d->top + 4 + d->y, d->left + d->width - 3, d->top + 4 + d->y);
    d->y = clampMeasure((int64_t)d->y + 8);
    return;
  }
  if (line->bullet > 0 && line->nbItems > 0)
    drawBullet(line->bullet, d->left + d->x - 10, d->top + d->y + (itemHeight(line->items[0]) - 7) / 2);
  if (line->number > 0) {
    char num[16];
    snprintf(num, sizeof num, "%d. ", line->number);
    setFont(0, 1, 0);
    setColor(0);
    int th = 0;
    stringExtent(num, NULL, &th);
    drawString(num, d->left + d->x - 10, d->top + d->y + th);
  }
  for (int i = 0; i < line->nbItems; i++) {
    htmlItemDef *it = line->items[i];
    if (it->raster)
      drawImageItem(d, it);
    else if (it->text)
      drawTextItem(d, it);
  }
  d->y = clampMeasure((int64_t)d->y + 3 + line->spaceAfter + d->h);
}

// Column widths: each column needs at least its widest cell's minWidth and
// at most its widest cell's maxWidth (plus 6 of padding).  Columns whose
// bounds decide their width leave the pool pass by pass; the rest share
// what is left equally.
void htmlTableEdges(const htmlTableDef *t, int width, int *edges)
{
  int nc = t->nbCols < HTML_MAX_COLS ? t->nbCols : HTML_MAX_COLS;
  int64_t minW[HTML_MAX_COLS], maxW[HTML_MAX_COLS], colW[HTML_MAX_COLS];
  uint8_t open[HTML_MAX_COLS];
  int64_t total = 0;
  for (int c = 0; c < nc; c++) {
    minW[c] = maxW[c] = 0;
    for (int r = 0; r < t->nbRows; r++) {
      const htmlBoxDef *cell = t->cells[r * nc + c];
      if (cell) {
        minW[c] = minW[c] > cell->minWidth ? minW[c] : cell->minWidth;
        maxW[c] = maxW[c] > cell->maxWidth ? maxW[c] : cell->maxWidth;
      }
    }
    total += 6 + minW[c];
    open[c] = 1;
  }
  if (total < width)
    total = width;
  int nOpen = nc;
  int64_t share = 0;
  while (nOpen > 0) {
    share = (total - 6 * (int64_t)nOpen) / nOpen;
    int fixed = 0;
    for (int c = 0; c < nc; c++) {
      if (!open[c])
        continue;
      if (minW[c] >= share)
        colW[c] = minW[c] + 6;
      else if (maxW[c] <= share)
        colW[c] = maxW[c] + 6;
      else
        continue;
      open[c] = 2;  // fixed in this pass
      fixed++;
    }
    if (!fixed)
      break;
    for (int c = 0; c < nc; c++)
      if (open[c] == 2) {
        open[c] = 0;
        total -= colW[c];
        nOpen--;
      }
  }
  int64_t edge = 0;
  for (int c = 0; c < nc; c++) {
    edge += open[c] ? share + 6 : colW[c];
    edges[c] = clampMeasure(edge);
  }
}

static void drawTable(drawCtxDef *d, const htmlTableDef *t)
{
  int nc = t->nbCols;
  if (nc < 1 || nc > HTML_MAX_COLS)
    return;
  int edges[HTML_MAX_COLS];
  htmlTableEdges(t, d->width, edges);
  int last = edges[nc - 1];
  for (int r = 0; r < t->nbRows; r++) {
    int rowTop = d->y, rowH = 0;
    for (int c = 0; c < nc; c++) {
      // Every cell's content is its column's width less 6, the first one's
      // too although it starts 3 pixels in, so a column of its preferred
      // width does not wrap.
      int start = c == 0 ? 3 : edges[c - 1];
      int inner = edges[c] - start - (c == 0 ? 3 : 6);
      int h = htmlDrawBox(t->cells[r * nc + c], d->top + rowTop + 3, d->left + start, inner, d->originX, d->originY);
      if (h > rowH)
        rowH = h;
    }
    if (t->border > 0) {
      int y0 = d->top + rowTop, y1 = clampMeasure((int64_t)y0 + 6 + rowH);
      setColor(0);
      drawLine(d->left, y0, d->left + last, y0);
      drawLine(d->left, y0, d->left, y1);
      for (int c = 0; c < nc; c++) {
        int x = d->left + (c < nc - 1 ? edges[c] - 3 : edges[c]);
        drawLine(x, y0, x, y1);
      }
    }
    d->y = clampMeasure((int64_t)rowTop + 6 + rowH);
  }
  if (t->border > 0) {
    setColor(0);
    drawLine(d->left, d->top + d->y, d->left + last, d->top + d->y);
  }
}

int htmlDrawBox(htmlBoxDef *box, int top, int left, int width, int originX, int originY)
{
  if (!box)
    return 0;
  drawCtxDef d = {top, left, width, originX, originY, 0, 0, 0, 0};
  for (int i = 0; i < box->nbFlows; i++) {
    htmlFlowDef *flow = box->flows[i];
    if (flow->paragraph)
      for (int j = 0; j < flow->paragraph->nbTextLines; j++)
        drawLineItems(&d, flow->paragraph->textLines[j]);
    if (flow->table)
      drawTable(&d, flow->table);
  }
  return d.y;
}
