// HTML viewer widget, page opening and file search.
#include "htmlview.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "ascii.h"
#include "draw.h"
#include "htmllay.h"
#include "paths.h"
#include "scroll.h"
#include "msgdlg.h"
#include "wingraph.h"
#include "xml.h"
#include "zvmem.h"

// ---- messages ----

static htmlMessageFn messageFn;

void htmlSetMessageFn(htmlMessageFn fn) { messageFn = fn; }

void htmlMessage(const char *title, const char *text)
{
  // A registered handler replaces the dialog entirely, so with one set no window opens for a
  // failure.
  if (messageFn)
    messageFn(title, text);
  else
    warningDialog(title, text, "Ok", NULL, NULL);
}

void htmlViewReset() { messageFn = NULL; }

// printf into a new debug-allocator block of the length needed; NULL when
// memory runs out.
static char *memPrintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static char *memPrintf(const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  // The first pass writes nothing and only measures. The length returned leaves out the
  // terminator, hence the + 1 in the allocation.
  int n = vsnprintf(NULL, 0, fmt, ap);
  va_end(ap);
  if (n < 0)
    return NULL;
  char *s = (char *)memAlloc((int64_t)n + 1);
  if (!s)
    return NULL;
  // The measuring pass used up the argument list, so it has to be started again before the real
  // print.
  va_start(ap, fmt);
  vsnprintf(s, (size_t)n + 1, fmt, ap);
  va_end(ap);
  return s;
}

// Every fmt passed here must take exactly two strings. Callers with one value pass NULL for b and
// end the format with a "%s" that prints as nothing. When memory runs out the message is dropped
// silently.
static void viewerMessage(const char *fmt, const char *a, const char *b)
{
  char *text = memPrintf(fmt, a ? a : "", b ? b : "");
  if (text) {
    htmlMessage("HTML Viewer", text);
    memFree(text);
  }
}

// ---- documents ----

htmlDocDef *htmlDocOpen(xmlElementDef *root, const char *path, int showErrors)
{
  // The early returns below hand out this block half filled: they count on the zeroed fields for
  // scroll 0, no link callback, no tree and no page.
  htmlDocDef *doc = (htmlDocDef *)memCalloc(1, sizeof(htmlDocDef));
  if (!doc) {
    // The tree was handed over with the call, so it is released even when no document can hold it.
    xmlElementFree(root);
    return NULL;
  }
  if (path) {
    doc->name = memStrdup(fileBaseName(path));
    doc->dir = memStrdup(fileDirectory(path));
  }
  // A given tree wins over the path, which then serves only for name, dir and the error text.
  if (!root && path) {
    FILE *f = fileOpen(path, "rb");
    if (!f) {
      if (showErrors)
        viewerMessage("Can't open file %s.%s", path, NULL);
      return doc;
    }
    root = xmlRead(f);
    if (!root) {
      if (showErrors)
        viewerMessage("File %s is not a valid XML file.%s", path, NULL);
      return doc;
    }
  }
  doc->root = root;
  if (root) {
    doc->page = htmlLayoutNew(root, doc->name, doc->dir);
    if (!doc->page && showErrors)
      viewerMessage("Processing the file %s returns the error:\n%s", path, htmlError);
  }
  return doc;
}

void htmlDocFree(htmlDocDef *doc)
{
  if (!doc)
    return;
  if (doc->name)
    memFree(doc->name);
  if (doc->dir)
    memFree(doc->dir);
  htmlPageFree(doc->page);
  xmlElementFree(doc->root);
  memFree(doc);
}

// ---- the viewer ----

static void viewArea(const graphObjDef *w, int *x, int *y, int *width, int *height)
{
  *x = w->left + 3;
  *y = w->top + 3;
  *width = w->width - 24;
  *height = w->height - 6;
}

// Gives the document only when it has a layout, so callers may use doc->page without testing it.
static htmlDocDef *viewDoc(const graphObjDef *w)
{
  htmlDocDef *doc = w ? (htmlDocDef *)w->app.userData : NULL;
  return doc && doc->page ? doc : NULL;
}

// The window y of the content's top: the area's top, moved up by the
// scroll's share of what the last draw did not fit.
static int viewContentTop(const htmlDocDef *doc, int areaTop, int areaHeight)
{
  // For a page 1000 high in an area of 400, over is 600; with the scroll at half of SCROLL_RANGE
  // the top moves up by 300. At the full range the page's bottom meets the area's bottom. The
  // product is taken in 64 bits so that a tall page cannot overflow it.
  int over = doc->page->height - areaHeight;
  if (over <= 0)
    return areaTop;
  return areaTop - (int)((int64_t)doc->scroll * over / SCROLL_RANGE);
}

// The bar is no widget of its own: drawing and events each build this temporary record from the
// same geometry, and only doc->scroll outlives it.
static graphObjDef viewScrollBar(const graphObjDef *w, const htmlDocDef *doc)
{
  int ax, ay, aw, ah;
  viewArea(w, &ax, &ay, &aw, &ah);
  graphObjDef b;
  memset(&b, 0, sizeof b);
  b.type = GO_VSCROLL;
  b.window = w->window;
  b.parent = w->parent;
  // In a viewer 200 wide the content area spans 3 to 179 and the bar 182 to 197, counted from the
  // left edge. These offsets must stay in step with viewArea.
  b.left = w->left + w->width - 18;
  b.top = ay;
  b.width = 15;
  b.height = ah;
  b.scrollBar.value = doc->scroll;
  b.scrollBar.disabled = doc->page->height < ah;
  return b;
}

int htmlViewArea(const graphObjDef *w, int *x, int *y, int *width, int *height, int *contentTop)
{
  if (!w)
    return 0;
  int ax, ay, aw, ah;
  viewArea(w, &ax, &ay, &aw, &ah);
  if (x)
    *x = ax;
  if (y)
    *y = ay;
  if (width)
    *width = aw;
  if (height)
    *height = ah;
  // The area is filled in even for an empty view; contentTop then falls back to the area's top.
  htmlDocDef *doc = viewDoc(w);
  if (contentTop)
    *contentTop = doc ? viewContentTop(doc, ay, ah) : ay;
  return doc != NULL;
}

int htmlViewDraw(graphObjDef *w)
{
  graphObjPaintBegin(w);
  int ax, ay, aw, ah;
  viewArea(w, &ax, &ay, &aw, &ah);
  goFill(GO_WHITE, ax, ay, ax + aw, ay + ah);
  drawDownBox(w->left, w->top, w->width, w->height);
  htmlDocDef *doc = viewDoc(w);
  if (doc) {
    setClipRect(ax, ay, ax + aw, ay + ah);
    // htmlViewEvent tests clicks against the link rectangles, so those of the previous draw are
    // dropped first.
    htmlPageClearRects(doc->page);
    int top = viewContentTop(doc, ay, ah);
    // The top comes from the height of the previous draw, while the bar below sees the new one.
    // The origin ax, top passed here is the one htmlViewEvent adds back to each link rectangle.
    doc->page->height = htmlDrawBox(doc->page->body, top, ax, aw, ax, top);
    setFont(0, 0, 0);
    // The bar lies to the right of the content area, so the clip must be lifted before it is
    // drawn.
    setClipRect(0, 0, 0, 0);
    graphObjDef bar = viewScrollBar(w, doc);
    scrollBarDraw(&bar);
  }
  graphObjPaintEnd(w);
  return 1;
}

int htmlViewEvent(int kind, int x, int y, int, graphObjDef *w)
{
  htmlDocDef *doc = viewDoc(w);
  if (!doc)
    return 1;
  graphObjDef bar = viewScrollBar(w, doc);
  // A press on the bar captures the pointer: until the release, every event goes to the bar, even
  // outside it. That release is consumed too, so ending a drag over a link does not follow it.
  if (kind == ZVEV_LEFT_DOWN && graphObjContains(&bar, x, y))
    doc->scrolling = 1;
  if (doc->scrolling) {
    scrollBarEvent(kind, x, y, 0, &bar);
    if (kind == ZVEV_LEFT_UP)
      doc->scrolling = 0;
    // scrollBarEvent changes only the temporary record; the new value is copied back, and the page
    // is redrawn only when it differs.
    if (bar.scrollBar.value != doc->scroll) {
      doc->scroll = bar.scrollBar.value;
      htmlViewDraw(w);
    }
    return 1;
  }
  if (kind != ZVEV_LEFT_UP || !doc->linkFn)
    return 1;
  int ax, ay, aw, ah;
  viewArea(w, &ax, &ay, &aw, &ah);
  int top = viewContentTop(doc, ay, ah);
  htmlPageDef *page = doc->page;
  for (int i = 0; i < page->nbLinks; i++)
    for (listDef *n = page->links[i]->rects; n; n = n->next) {
      const htmlRectDef *r = (const htmlRectDef *)n->item;
      // The edges are exclusive: with ax 103, a rectangle at x 10 of width 20 is hit from 114 to
      // 132. The far edges are summed in 64 bits against overflow.
      if (ax + r->x < x && (int64_t)x < (int64_t)ax + r->x + r->width && top + r->y < y &&
          (int64_t)y < (int64_t)top + r->y + r->height) {
        // The callback may free the document: nothing is touched after it.
        doc->linkFn(page->links[i]->href);
        return 1;
      }
    }
  return 1;
}

// ---- file search ----


static int sameNoCase(const char *a, const char *b, size_t n)
{
  // Both strings must have at least n characters, since no terminator is looked for; fileMaskMatch
  // checks the lengths before calling.
  for (size_t i = 0; i < n; i++)
    if (asciiLower((unsigned char)a[i]) != asciiLower((unsigned char)b[i]))
      return 0;
  return 1;
}

int fileMaskMatch(const char *name, const char *mask)
{
  if (!name || !mask)
    return 0;
  size_t nl = strlen(name), ml = strlen(mask);
  if (ml == 1 && mask[0] == '*')
    return 1;
  // Two characters are required so that one star is not taken for both ends. "*read*" gives k = 4
  // and finds "README.txt" at i = 0; "**" gives k = 0 and matches any name.
  if (ml >= 2 && mask[0] == '*' && mask[ml - 1] == '*') {
    size_t k = ml - 2;
    for (size_t i = 0; i + k <= nl; i++)
      if (sameNoCase(name + i, mask + 1, k))
        return 1;
    return 0;
  }
  // "*.htm" against "index.htm" compares 4 characters from offset 5. The length test comes first
  // because the unsigned subtraction would wrap for a shorter name.
  if (ml >= 1 && mask[0] == '*')
    return nl >= ml - 1 && sameNoCase(name + nl - (ml - 1), mask + 1, ml - 1);
  if (ml >= 1 && mask[ml - 1] == '*')
    return nl >= ml - 1 && sameNoCase(name, mask, ml - 1);
  // The extension includes its dot and starts at the last one: "a.tar.gz" matches ".gz" but
  // neither "gz" nor ".tar.gz". An empty mask picks names without a dot.
  const char *dot = strrchr(name, '.');
  const char *ext = dot ? dot : name + nl;
  return strlen(ext) == ml && sameNoCase(ext, mask, ml);
}

struct searchCountDef {
  const char *pattern;
  const char *title;  // text of the last "title" met, or NULL
};

static int searchCount(xmlElementDef *e, void *arg)
{
  searchCountDef *s = (searchCountDef *)arg;
  if (e->name && !strcmp(e->name, "title") && e->text)
    s->title = e->text;
  // An element counts once however often its text holds the pattern. Unlike the file mask, this
  // comparison minds case.
  return e->text && strstr(e->text, s->pattern) ? 1 : 0;
}

// A new element named name with text (NULL: none) appended to parent; NULL
// when memory runs out (then text is freed).
static xmlElementDef *addElement(xmlElementDef *parent, const char *name, char *text)
{
  xmlElementDef *e = xmlElementNew(name);
  if (!e || !xmlElementAddChild(parent, e)) {
    xmlElementFree(e);
    if (text)
      memFree(text);
    return NULL;
  }
  // The text is attached as it comes, so a failed allocation passed in as NULL still gives an
  // element; callers that need the text must test it themselves.
  e->text = text;
  return e;
}

// Reads one file of the search: 1 when it holds the pattern (an item
// linking to it is appended to ul), 0 when not or when it cannot be read,
// -1 when memory runs out.
static int searchFile(xmlElementDef *ul, const char *name, const char *pattern)
{
  // The name comes from the folder listing: it is opened as it stands.
  FILE *f = fopen(name, "r");
  if (!f)
    return 0;
  xmlElementDef *root = xmlRead(f);
  if (!root)
    return 0;
  searchCountDef s = {pattern, NULL};
  int count = xmlWalk(root, searchCount, &s);
  int hit = 0;
  if (count > 0) {
    // Failure is assumed from here on; only the last hand-over below turns it into 1.
    hit = -1;
    // s.title points into the tree of the file read, so the text must be formatted before root is
    // freed.
    char *text = s.title ? memPrintf("Found %d times in '%s'", count, s.title)
                         : memPrintf("Found %d times in file '%s'", count, name);
    xmlElementDef *li = xmlElementNew("li"), *a = xmlElementNew("a");
    xmlAttrDef *href = xmlAttrNew("href", name);
    // Each step hands its part over only when it succeeds; what is left
    // is freed below.
    if (text && li && a && href) {
      a->text = text;
      text = NULL;
      if (xmlElementAddAttr(a, href)) {
        href = NULL;
        if (xmlElementAddChild(li, a)) {
          a = NULL;
          if (xmlElementAddChild(ul, li)) {
            li = NULL;
            hit = 1;
          }
        }
      }
    }
    if (text)
      memFree(text);
    xmlAttrFree(href);
    xmlElementFree(a);
    xmlElementFree(li);
  }
  xmlElementFree(root);
  return hit;
}

xmlElementDef *htmlSearchFiles(const char *pattern, const char *mask)
{
  // With an empty pattern, every element that has text counts as a match.
  if (!pattern)
    pattern = "";
  xmlElementDef *html = xmlElementNew("html");
  if (!html)
    return NULL;
  xmlElementDef *head = addElement(html, "head", NULL);
  xmlElementDef *title = head ? addElement(head, "title", memPrintf("Search '%s'", pattern)) : NULL;
  xmlElementDef *body = title ? addElement(html, "body", NULL) : NULL;
  xmlElementDef *h2 = body ? addElement(body, "h2", NULL) : NULL;
  xmlElementDef *ul = h2 ? addElement(body, "ul", NULL) : NULL;
  // Each step above depends on the one before, so a non-NULL ul proves that all the others exist.
  // The heading's text waits until the number of files is known.
  if (!ul || !title->text) {
    xmlElementFree(html);
    return NULL;
  }
  char **dirs = NULL, **files = NULL;
  listDirectory(&dirs, &files);
  // The vector only borrows the name pointers, so files may be freed only after the search loop.
  std::vector<const char *> names;
  for (int i = 0; files && files[i]; i++)
    if (fileMaskMatch(files[i], mask))
      names.push_back(files[i]);
  // Name order, so the result does not depend on the file system's order.
  std::sort(names.begin(), names.end(), [](const char *a, const char *b) { return strcmp(a, b) < 0; });
  int found = 0, ok = 1;
  for (const char *name : names) {
    int r = searchFile(ul, name, pattern);
    if (r < 0) {
      ok = 0;
      break;
    }
    // r is 0 or 1 here, so found counts files, not matches within them.
    found += r;
  }
  if (dirs) {
    memFree(dirs[0]);
    memFree(dirs);
  }
  if (files) {
    if (files[0])
      memFree(files[0]);
    memFree(files);
  }
  if (ok && found == 0)
    ok = addElement(ul, "li", memStrdup("No result")) && (h2->text = memPrintf("Search for '%s':", pattern));
  else if (ok)
    ok = (h2->text = memPrintf("Search for '%s' returns %d items:", pattern, found)) != NULL;
  if (!ok) {
    xmlElementFree(html);
    return NULL;
  }
  return html;
}
