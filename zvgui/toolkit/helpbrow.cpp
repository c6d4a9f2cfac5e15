// Help browser.
#include "helpbrow.h"

#include <stdio.h>
#include <string.h>

#include "htmllay.h"
#include "inputdlg.h"
#include "paths.h"
#include "raster.h"
#include "wingraph.h"
#include "zvmem.h"

static helpBrowserDef browser;
static helpAskFn askFn;

helpBrowserDef *helpBrowserState() { return &browser; }

void helpSetAskFn(helpAskFn fn) { askFn = fn; }

void helpReset() { askFn = NULL; }

// Longest path a link may resolve to.
#define HELP_PATH_MAX 4096

// ---- button pictures ----
//
// 16 x 16 round blue buttons carrying a sign, transparent outside the disc.

enum { HELP_ICON_CLOSE, HELP_ICON_BACK, HELP_ICON_FORWARD, HELP_ICON_INDEX, HELP_ICON_SEARCH, HELP_ICON_COUNT };

struct helpSignDef {
  uint32_t color;
  const char *rows[16];
};

static const helpSignDef helpSigns[HELP_ICON_COUNT] = {
    {0x00FF00,  // a check mark
     {"", "", "", "", "...........##", "..........##", ".........##", "...##...##", "....##.##", ".....###",
      "......#", "", "", "", "", ""}},
    {0xFFFFFF,  // a left arrow
     {"", "", "", "", "......#", ".....##", "....#########", "...##########", "...##########", "....#########",
      ".....##", "......#", "", "", "", ""}},
    {0xFFFFFF,  // a right arrow
     {"", "", "", "", ".........#", ".........##", "...#########", "...##########", "...##########",
      "...#########", ".........##", ".........#", "", "", "", ""}},
    {0xFFFF00,  // bulleted lines
     {"", "", "", "", "....#.######", "", "....#.######", "", "....#.######", "", "....#.######", "", "", "", "",
      ""}},
    {0xFFFF00,  // a question mark
     {"", "", "", "......####", ".....##..##", ".........##", "........##", ".......##", ".......##", "",
      ".......##", ".......##", "", "", "", ""}},
};

static uint32_t helpIconPixels[HELP_ICON_COUNT][16 * 16];
static rasterDef helpIcons[HELP_ICON_COUNT];

static rasterDef *helpIcon(int which)
{
  rasterDef *r = &helpIcons[which];
  if (r->pixels)
    return r;
  uint32_t *p = helpIconPixels[which];
  const helpSignDef *sign = &helpSigns[which];
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      // Distance from the centre (7.5, 7.5), doubled to stay in integers.
      int dx = 2 * x - 15, dy = 2 * y - 15, d = dx * dx + dy * dy;
      uint32_t c = d > 225 ? RASTER_TRANSPARENT : d > 169 ? 0x000066 : 0x0033CC;
      const char *row = sign->rows[y];
      if (x < (int)strlen(row) && row[x] == '#')
        c = sign->color;
      p[y * 16 + x] = c;
    }
  r->width = r->height = 16;
  r->pixels = p;
  return r;
}

// ---- layout ----

void helpLayout(int width, int height)
{
  helpBrowserDef *b = &browser;
  graphObjPlace(&b->contentsView, 5, 30, 200, height - 60);
  graphObjPlace(&b->pageView, 210, 30, width - 215, height - 60);
  graphObjPlace(&b->closeButton, 5, height - 25, 100, 22);
  graphObjPlace(&b->backButton, 5, 5, 100, 22);
  graphObjPlace(&b->forwardButton, b->backButton.left + b->backButton.width + 5, 5, 100, 22);
  graphObjPlace(&b->indexButton, b->forwardButton.left + b->forwardButton.width + 5, 5, 100, 22);
  graphObjPlace(&b->searchButton, b->indexButton.left + b->indexButton.width + 5, 5, 100, 22);
}

static void makeButton(graphObjDef *w, const char *label, int icon, graphObjCallbackFn fn)
{
  memset(w, 0, sizeof *w);
  w->type = GO_BUTTON;
  w->button.label = label;
  w->button.icon = helpIcon(icon);
  w->button.callback = fn;
}

static void makeViewer(graphObjDef *w)
{
  memset(w, 0, sizeof *w);
  w->type = GO_FREE;
  w->app.drawFn = htmlViewDraw;
  w->app.eventFn = htmlViewEvent;
}

// ---- documents ----

static void redraw(graphObjDef *w)
{
  if (browser.dlg.isOpen)
    graphObjDraw(w);
}

// Puts a new document into a viewer: the viewer forgets the old one before
// it is freed, since the opening messages let the window repaint.
static htmlDocDef *viewerOpen(graphObjDef *view, htmlDocDef *old, xmlElementDef *root, const char *path)
{
  view->app.userData = NULL;
  htmlDocFree(old);
  htmlDocDef *doc = root || path ? htmlDocOpen(root, path, 1) : NULL;
  if (doc)
    doc->linkFn = helpFollowLink;
  view->app.userData = doc;
  return doc;
}

static void openContents()
{
  helpBrowserDef *b = &browser;
  b->contents = viewerOpen(&b->contentsView, b->contents, NULL, b->tocPath);
}

static void showPage()
{
  helpBrowserDef *b = &browser;
  b->backButton.button.disabled = b->back == NULL;
  b->forwardButton.button.disabled = b->forward == NULL;
  b->searchButton.button.disabled = b->contentsFlag == 0;
  b->indexButton.button.disabled = !b->searchButton.button.disabled;
  b->page = viewerOpen(&b->pageView, b->page, NULL, b->pagePath);
  redraw(&b->pageView);
  redraw(&b->backButton);
  redraw(&b->forwardButton);
  redraw(&b->indexButton);
  redraw(&b->searchButton);
}

void helpFollowLink(const char *href)
{
  helpBrowserDef *b = &browser;
  // A link into the page itself names no file: nothing to open.
  if (!b->helpDir || !href || href[0] == '#' || !href[0])
    return;
  char target[HELP_PATH_MAX];
  char *path = htmlJoinPath(target, sizeof target, b->helpDir, href) ? memStrdup(target) : NULL;
  if (!path) {
    char msg[HELP_PATH_MAX + 64];
    snprintf(msg, sizeof msg, "Can't open file %s.", href);
    htmlMessage("HTML Viewer", msg);
    return;
  }
  if (b->pagePath && !listAdd(&b->back, b->pagePath))
    memFree(b->pagePath);
  b->pagePath = path;
  listFreeWith(&b->forward, listFreeItem);
  showPage();
}

// Moves the head of `from` to the page shown, the page shown to the head of
// `to`.
static void historyStep(listDef **from, listDef **to)
{
  helpBrowserDef *b = &browser;
  if (!*from)
    return;
  char *path = (char *)listRemoveNth(from, 0);
  if (b->pagePath && !listAdd(to, b->pagePath))
    memFree(b->pagePath);
  b->pagePath = path;
  showPage();
}

int helpBack(graphObjDef *)
{
  historyStep(&browser.back, &browser.forward);
  return 1;
}

int helpForward(graphObjDef *)
{
  historyStep(&browser.forward, &browser.back);
  return 1;
}

// The left viewer now shows the contents (flag 1) or search results (0):
// "Index" is offered only for results, "Search ..." either way.
static void contentsShown(int flag)
{
  helpBrowserDef *b = &browser;
  b->contentsFlag = flag;
  b->indexButton.button.disabled = flag;
  b->searchButton.button.disabled = 0;
  redraw(&b->contentsView);
  redraw(&b->indexButton);
  redraw(&b->searchButton);
}

int helpIndex(graphObjDef *)
{
  openContents();
  contentsShown(1);
  return 1;
}

int helpSearch(graphObjDef *)
{
  helpBrowserDef *b = &browser;
  const char *answer = (askFn ? askFn : inputDialog)("Help Search", "Search for:", "");
  if (!answer || !answer[0])
    return 1;
  char *pattern = memStrdup(answer);
  char *cwd = getCurrentDir();
  xmlElementDef *tree = NULL;
  // The search lists the current folder: it runs in the help folder and
  // the current folder is put back after it.
  if (pattern && cwd && (!b->helpDir[0] || setCurrentDir(b->helpDir) == 0)) {
    tree = htmlSearchFiles(pattern, "*.html");
    setCurrentDir(cwd);
  }
  if (cwd)
    memFree(cwd);
  if (pattern)
    memFree(pattern);
  if (!tree)
    return 1;
  b->contents = viewerOpen(&b->contentsView, b->contents, tree, NULL);
  if (b->contents && !b->contents->dir)
    b->contents->dir = memStrdup(b->helpDir);
  contentsShown(0);
  return 1;
}

int helpClose(graphObjDef *)
{
  dialogClose(browser.dlg.windowKey);
  return 0;
}

// ---- the browser ----

static void freeState()
{
  helpBrowserDef *b = &browser;
  b->contentsView.app.userData = NULL;
  b->pageView.app.userData = NULL;
  htmlDocFree(b->contents);
  htmlDocFree(b->page);
  listFreeWith(&b->back, listFreeItem);
  listFreeWith(&b->forward, listFreeItem);
  char *strings[4] = {b->tocPath, b->helpDir, b->pagePath, b->title};
  for (char *s : strings)
    if (s)
      memFree(s);
  memset(b, 0, sizeof *b);
}

// The page the contents' first link to a file inside the help folder names
// (a new string), or NULL when there is none.
static char *firstContentsPage()
{
  helpBrowserDef *b = &browser;
  htmlPageDef *page = b->contents ? b->contents->page : NULL;
  if (!page || !b->helpDir)
    return NULL;
  for (int i = 0; i < page->nbLinks; i++) {
    const char *href = page->links[i] ? page->links[i]->href : NULL;
    if (!href || !href[0] || href[0] == '#')
      continue;
    char target[HELP_PATH_MAX];
    if (htmlJoinPath(target, sizeof target, b->helpDir, href))
      return memStrdup(target);
  }
  return NULL;
}

void helpShow(const char *title, const char *tocPath, const char *pagePath)
{
  helpBrowserDef *b = &browser;
  // One browser at a time: a second call while it runs raises it.
  if (b->dlg.isOpen) {
    dialogRaise(b->dlg.windowKey);
    modalNestingDown();
    return;
  }
  if (!tocPath && !pagePath)
    return;
  freeState();
  makeButton(&b->closeButton, "Close", HELP_ICON_CLOSE, helpClose);
  makeButton(&b->backButton, "Back", HELP_ICON_BACK, helpBack);
  makeButton(&b->forwardButton, "Forward", HELP_ICON_FORWARD, helpForward);
  makeButton(&b->indexButton, "Index", HELP_ICON_INDEX, helpIndex);
  makeButton(&b->searchButton, "Search ...", HELP_ICON_SEARCH, helpSearch);
  makeViewer(&b->pageView);
  makeViewer(&b->contentsView);
  helpLayout(800, 550);
  graphObjDef *order[] = {&b->closeButton,  &b->backButton, &b->forwardButton, &b->indexButton,
                          &b->searchButton, &b->pageView,   &b->contentsView};
  for (graphObjDef *w : order)
    dialogAddObj(&b->dlg, w);
  b->dlg.resizeHook = helpLayout;

  b->contentsFlag = 1;
  b->backButton.button.disabled = 1;
  b->forwardButton.button.disabled = 1;
  b->indexButton.button.disabled = 1;
  b->searchButton.button.disabled = 0;
  b->tocPath = tocPath ? memStrdup(tocPath) : NULL;
  b->helpDir = memStrdup(fileDirectory(tocPath ? tocPath : pagePath));
  openContents();
  if (pagePath)
    b->pagePath = memStrdup(pagePath);
  else
    b->pagePath = firstContentsPage();
  if (b->pagePath)
    b->page = viewerOpen(&b->pageView, NULL, NULL, b->pagePath);
  const char *shown = title;
  if (!shown)
    shown = b->contents && b->contents->page && b->contents->page->title ? b->contents->page->title : "";
  b->title = memStrdup(shown);
  if (b->helpDir && dialogOpen(&b->dlg, 4, 4, b->title, 800, 550))
    dialogModalLoop();
  // A loop that ended for another reason leaves the window open.
  if (b->dlg.isOpen)
    dialogClose(b->dlg.windowKey);
  dialogFreeObjs(&b->dlg);
  freeState();
}
