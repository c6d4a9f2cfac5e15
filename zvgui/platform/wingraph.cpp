// The window table: start-up, opening, closing, selecting and resizing
// windows, the blit window, the command line and CloseGraph.
#include "wingraph.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "draw.h"
#include "font.h"
#include "tables.h"
#include "timer.h"
#include "wingraphint.h"
#include "zvmem.h"

// Keeps the open windows as a packed table in wg and gives each record its own framebuffer.
// Opening appends a record and asks the backend for a window; closing runs the destroy callback
// and shifts later records down, so hold keys, not record pointers, across callbacks. Changed
// pixels are gathered in a dirty rectangle that windowsPresent hands to the backend. The blit
// window lives outside the table in wg.blit. platformInit has to come first, because it starts the
// backend and sets the first key.
wingraphStateDef wg;

int charWidth = 7;
int lineHeight = 18;

// The overlapped frame around a client area: the window is placed so that
// its frame, not only its client area, starts on the screen.
static const int frameTop = 23;  // caption and top border

static const uint32_t windowBackground = 0x00FFFFFF;

// ---- rectangles ----

int winRectEmpty(const winRectDef *r) { return r->right <= r->left || r->bottom <= r->top; }

void winRectIntersect(winRectDef *out, const winRectDef *a, const winRectDef *b)
{
  // Built in a local because out may be one of the inputs, as in windowClipRect. Inputs that do
  // not meet give an inverted rectangle, which winRectEmpty counts as empty: 0..10 and 20..30 give
  // left 20, right 10.
  winRectDef r;
  r.left = a->left > b->left ? a->left : b->left;
  r.top = a->top > b->top ? a->top : b->top;
  r.right = a->right < b->right ? a->right : b->right;
  r.bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
  *out = r;
}

void winRectUnion(winRectDef *out, const winRectDef *a, const winRectDef *b)
{
  // An empty operand is left out, since its corners would still stretch the result. Otherwise the
  // result is the bounding box, gaps included: 0..10 and 20..30 give 0..30.
  if (winRectEmpty(a)) {
    *out = *b;
    return;
  }
  if (winRectEmpty(b)) {
    *out = *a;
    return;
  }
  winRectDef r;
  r.left = a->left < b->left ? a->left : b->left;
  r.top = a->top < b->top ? a->top : b->top;
  r.right = a->right > b->right ? a->right : b->right;
  r.bottom = a->bottom > b->bottom ? a->bottom : b->bottom;
  *out = r;
}

static winRectDef clientRect(const windowDef *w)
{
  // The framebuffer size is used rather than width and height, because the framebuffer is 0 x 0
  // when its allocation failed; clipping to this rectangle then leaves no pixel to touch.
  winRectDef r = {0, 0, w->fbWidth, w->fbHeight};
  return r;
}

// ---- framebuffers, dirty and invalid areas ----

// (Re)allocates the framebuffer for width x height, keeping the pixels that
// still fit and filling the rest with the window background.
static void framebufferResize(windowDef *w, int width, int height)
{
  if (width < 0)
    width = 0;
  if (height < 0)
    height = 0;
  uint32_t *pixels = NULL;
  if (width > 0 && height > 0) {
    // Widened before multiplying, so that a large width times height times 4 does not overflow an
    // int.
    pixels = (uint32_t *)memAlloc((int64_t)width * height * 4);
    // Without memory the record ends up with a 0 x 0 framebuffer and the old pixels are still
    // freed below, so code that draws has to go by fbWidth and fbHeight.
    if (!pixels)
      width = height = 0;
  } else {
    width = height = 0;
  }
  for (int y = 0; y < height; y++) {
    uint32_t *row = pixels + (size_t)y * width;
    int keep = 0;
    if (w->pixels && y < w->fbHeight) {
      // Rows are copied one by one because the row length changes. Going from 100 x 50 to 120 x
      // 40, each of the 40 rows keeps 100 pixels and gets 20 of background.
      keep = width < w->fbWidth ? width : w->fbWidth;
      memcpy(row, w->pixels + (size_t)y * w->fbWidth, (size_t)keep * 4);
    }
    for (int x = keep; x < width; x++)
      row[x] = windowBackground;
  }
  if (w->pixels)
    memFree(w->pixels);
  w->pixels = pixels;
  w->fbWidth = width;
  w->fbHeight = height;
}

// memFree of NULL is reported by the allocator; the framebuffer may be absent.
static void framebufferFree(windowDef *w)
{
  if (w->pixels)
    memFree(w->pixels);
  w->pixels = NULL;
  w->fbWidth = w->fbHeight = 0;
}

// Adds r (NULL: all of bounds), clipped to bounds, to the area *acc that
// *flag says is in use.
static void rectAccumulate(int32_t *flag, winRectDef *acc, const winRectDef *bounds, const winRectDef *r)
{
  winRectDef add;
  if (r)
    winRectIntersect(&add, r, bounds);
  else
    add = *bounds;
  // An area wholly outside the bounds must not set the flag, or an empty rectangle would be
  // presented or painted.
  if (winRectEmpty(&add))
    return;
  // While the flag is 0, acc still holds the rectangle of an earlier round, so it is overwritten
  // and not merged.
  if (*flag)
    winRectUnion(acc, acc, &add);
  else
    *acc = add;
  *flag = 1;
}

void windowMarkDirty(windowDef *w, const winRectDef *r)
{
  if (!w)
    return;
  winRectDef all = clientRect(w);
  rectAccumulate(&w->dirty, &w->dirtyRect, &all, r);
}

void windowInvalidate(windowDef *w, const winRectDef *r)
{
  // The blit window has no paint step: blitWindowProc does not handle RAW_PAINT, so only its dirty
  // area counts.
  if (!w || w == &wg.blit)
    return;
  winRectDef all = {0, 0, w->width, w->height};
  rectAccumulate(&w->invalid, &w->invalidRect, &all, r);
}

int windowClipRect(const windowDef *w, winRectDef *out)
{
  winRectDef r = clientRect(w);
  if (w->hasClip)
    winRectIntersect(&r, &r, &w->clipRect);
  if (w->hasSuperClip)
    winRectIntersect(&r, &r, &w->superClipRect);
  *out = r;
  // The result is 0 when nothing is left to draw in; out is filled either way and may then be
  // inverted.
  return !winRectEmpty(&r);
}

static void presentOne(windowDef *w)
{
  if (!w->dirty)
    return;
  // Cleared before the checks, so the area of a record without a backend window is dropped and not
  // saved for later.
  w->dirty = 0;
  const backendDef *b = backendCurrent();
  if (!w->backendOpen || !w->pixels || !b)
    return;
  b->present(w->windowKey, w->pixels, w->fbWidth, w->fbHeight, w->dirtyRect.left, w->dirtyRect.top,
             w->dirtyRect.right, w->dirtyRect.bottom);
}

void windowsPresent()
{
  for (int i = 0; i < wg.count; i++)
    presentOne(&wg.windows[i]);
  if (wg.blit.windowKey)
    presentOne(&wg.blit);
}

// ---- table ----

int windowIndexOf(int key)
{
  // Key 0 is what a cleared record holds, so it must not match one; windowDefOf guards the unused
  // blit record in the same way.
  if (key == 0)
    return -1;
  for (int i = 0; i < wg.count; i++)
    if (wg.windows[i].windowKey == key)
      return i;
  return -1;
}

windowDef *currentWindowDef()
{
  if (wg.current < 0 || wg.current >= wg.count)
    return NULL;
  return &wg.windows[wg.current];
}

windowDef *windowDefOf(int key)
{
  int i = windowIndexOf(key);
  if (i >= 0)
    return &wg.windows[i];
  if (key != 0 && key == wg.blit.windowKey)
    return &wg.blit;
  return NULL;
}

int windowCount() { return wg.count; }
windowDef *windowAt(int index) { return index >= 0 && index < wg.count ? &wg.windows[index] : NULL; }
int currentWindowIndex() { return wg.current; }
int screenWidth() { return wg.screenW; }
int screenHeight() { return wg.screenH; }

int windowWidth()
{
  windowDef *w = currentWindowDef();
  return w ? w->width : 0;
}

int windowHeight()
{
  windowDef *w = currentWindowDef();
  return w ? w->height : 0;
}

// A fresh record: black drawing colour, default font, white framebuffer.
static void windowRecordInit(windowDef *w, int width, int height)
{
  memset(w, 0, sizeof *w);
  // Keys count upwards and are not reused before platformReset, so a key kept after its window
  // closed finds no window instead of a newer one. A failed open uses up a key too.
  w->windowKey = wg.nextKey++;
  w->width = width;
  w->height = height;
  // Relies on the memset above: with pixels NULL there is nothing to keep or free.
  framebufferResize(w, width, height);
  w->color = 0;
  w->colorIndex = 0;
}

// Frees what a record owns, without callbacks.
static void windowRecordFree(windowDef *w)
{
  listFreeWith(&w->superClipList, listFreeItem);
  framebufferFree(w);
  memset(w, 0, sizeof *w);
}

// ---- start-up ----

static void mainWinPaint(int, int) {}
static int mainWinEvent(int, int, int, int, int) { return 1; }
static void mainWinDestroy(int) {}

// charWidth is the advance of "X" in the default font; lineHeight is its cell
// height plus 3 (7 and 18 for the baked 15-pixel face).
static void measureDefaultFont()
{
  const fontDef *f = fontDefault();
  charWidth = fontCharAdvance(f, 'X');
  lineHeight = fontCellHeight(f) + 3;
}

int platformInit()
{
  const backendDef *b = backendCurrent();
  if (!b)
    b = backendStart();
  if (!b)
    return 0;
  // A repeated call keeps the key counter and the open windows; it reads the screen size again,
  // sets running and selects entry 0.
  if (wg.nextKey == 0)
    wg.nextKey = 1;
  b->screenSize(&wg.screenW, &wg.screenH);
  wg.running = 1;
  wg.current = -1;
  if (wg.count == 0) {
    // This record has no backend window: backendOpen stays 0, so presenting, raising and closing
    // it skip the backend calls. It gives selectWindow an entry to fall back on.
    windowDef *w = &wg.windows[0];
    windowRecordInit(w, 10, 10);
    w->onPaint = mainWinPaint;
    w->onEvent = mainWinEvent;
    w->onDestroy = mainWinDestroy;
    wg.count = 1;
  }
  wg.current = 0;
  measureDefaultFont();
  return 1;
}

// One block: argc pointers, then "zvguiProg" and the words, each terminated.
static int argvBlock(int count, const char *const *words, char ***argv)
{
  static const char prog[] = "zvguiProg";
  *argv = NULL;
  if (count < 0)
    count = 0;
  // For the words "a" and "bc" this is 3 pointers, 10 bytes for the program name and 2 + 3 for the
  // words. No NULL pointer follows the last word, so the caller has to go by the returned count.
  int64_t bytes = (int64_t)(count + 1) * (int64_t)sizeof(char *) + (int64_t)sizeof prog;
  for (int i = 0; i < count; i++)
    bytes += (int64_t)strlen(words[i]) + 1;
  char **out = (char **)memAlloc(bytes);
  if (!out)
    return 0;
  char *text = (char *)(out + count + 1);
  memcpy(text, prog, sizeof prog);
  out[0] = text;
  text += sizeof prog;
  for (int i = 0; i < count; i++) {
    size_t n = strlen(words[i]) + 1;
    memcpy(text, words[i], n);
    out[i + 1] = text;
    text += n;
  }
  *argv = out;
  return count + 1;
}

int platformArgs(int count, const char *const *words, char ***argv) { return argvBlock(count, words, argv); }

static int isBlank(char c) { return c == ' ' || c == '\t'; }

int splitCommandLine(const char *cmdLine, char ***argv)
{
  std::string copy = cmdLine ? cmdLine : "";
  size_t len = copy.size();
  std::vector<size_t> starts;
  size_t i = 0;
  while (i < len) {
    size_t start;
    // A quote counts only at the start of a word. "a b" c gives the words a b and c, while x"a b"
    // splits into x"a and b". A quote that is not closed runs to the end of the line.
    if (copy[i] == '"') {
      start = ++i;
      while (i < len && copy[i] != '"')
        i++;
    } else {
      start = i;
      while (i < len && !isBlank(copy[i]))
        i++;
    }
    if (i < len)
      copy[i++] = 0;  // the closing quote or the blank ends the word
    // Offsets are kept while the copy is being edited; they become pointers only after the loop.
    // argvBlock copies the words, so the locals may go when this returns.
    starts.push_back(start);
    while (i < len && isBlank(copy[i]))
      i++;
  }
  std::vector<const char *> words;
  for (size_t s : starts)
    words.push_back(copy.c_str() + s);
  return argvBlock((int)words.size(), words.data(), argv);
}

// ---- opening and closing ----

// Left and top of the client area for the placement codes.  raise lifts
// negative edges (and a frame above the screen) to the screen edge.
static void placeWindow(int hPos, int vPos, int width, int height, int raise, int *x, int *y)
{
  // hPos 0 is right, 2 left, anything else centred; vPos 1 is top, 3 bottom, anything else
  // centred. On a 1920-pixel wide screen a width of 800 gives left 1115, 5 or 560.
  int left = hPos == 0 ? wg.screenW - width - 5 : hPos == 2 ? 5 : (wg.screenW - width) / 2;
  int top = vPos == 1 ? 5 : vPos == 3 ? wg.screenH - height - 5 : (wg.screenH - height) / 2;
  if (raise) {
    if (left < 0)
      left = 0;
    if (top < 0)
      top = 0;
    // Leaves room for the caption: the top placement of 5 becomes 23.
    if (top - frameTop < 0)
      top = frameTop;
  }
  *x = left;
  *y = top;
}

int openWindow(int hPos, int vPos, const char *title, int width, int height, int decorated, winPaintFn onPaint,
               winEventFn onEvent, winDestroyFn onDestroy)
{
  const backendDef *b = backendCurrent();
  // Refusing new windows during CloseGraph keeps destroy callbacks from refilling the table that
  // its loop is emptying.
  if (!b || wg.closingGraph)
    return 0;
  if (wg.count >= WINDOW_TABLE_SIZE) {
    memLog("openWindow : window table full");
    return 0;
  }
  int idx = wg.count;
  // The record is filled in the slot past the end and count is raised only after the backend
  // succeeds, so a failed open leaves the table and the current window as they were.
  windowDef *w = &wg.windows[idx];
  windowRecordInit(w, width, height);
  w->onPaint = onPaint;
  w->onEvent = onEvent;
  w->onDestroy = onDestroy;
  placeWindow(hPos, vPos, width, height, 1, &w->screenX, &w->screenY);
  int flags = decorated ? BACKEND_WIN_DECORATED : 0;
  if (!b->createWindow(w->windowKey, title ? title : "", w->screenX, w->screenY, width, height, flags)) {
    windowRecordFree(w);
    return 0;
  }
  w->backendOpen = 1;
  wg.count++;
  wg.current = idx;
  // Invalid asks for a paint callback, dirty for presenting the framebuffer; a new window needs
  // both.
  windowInvalidate(w, NULL);
  windowMarkDirty(w, NULL);
  return w->windowKey;
}

void selectWindow(int key)
{
  if (wg.count == 0)
    return;
  if (wg.current >= 0 && wg.current < wg.count && wg.windows[wg.current].windowKey == key)
    return;
  // An unknown key selects entry 0 and is not an error.
  int i = windowIndexOf(key);
  wg.current = i < 0 ? 0 : i;
}

void activateWindow(int key)
{
  int i = windowIndexOf(key);
  if (i < 0) {
    if (wg.count > 0)
      wg.current = 0;
    return;
  }
  wg.current = i;
  // Set around the raise so that an activation delivered during it is not passed on as
  // ZVEV_ACTIVATE, which libraryWindowProc reports for user activation only.
  wg.programmatic = 1;
  if (wg.windows[i].backendOpen)
    backendCurrent()->raiseWindow(key);
  wg.programmatic = 0;
}

void windowSetCloseQuery(int key, winCloseQueryFn fn)
{
  windowDef *w = windowDefOf(key);
  if (w)
    w->onCloseQuery = fn;
}

void setWindowTitle(int key, const char *title)
{
  windowDef *w = windowDefOf(key);
  if (w && w->backendOpen)
    backendCurrent()->setTitle(key, title ? title : "");
}

void closeWindow(int key)
{
  int i = windowIndexOf(key);
  // The closing mark makes a nested close of the same window, from its own destroy callback,
  // return at once.
  if (i < 0 || wg.windows[i].closing)
    return;
  windowDef *w = &wg.windows[i];
  w->closing = 1;
  int clips = listCount(w->superClipList);
  if (clips > 0) {
    memLogf("closeWindow : ClipList has %d elems", clips);
    listFreeWith(&w->superClipList, listFreeItem);
  }
  w->hasClip = w->hasSuperClip = 0;
  if (wg.capture && wg.captureKey == key) {
    wg.capture = 0;
    wg.captureKey = 0;
  }
  if (w->backendOpen) {
    w->backendOpen = 0;
    backendCurrent()->destroyWindow(key);
  }
  // When the user closed the window, libraryWindowProc has already run the callback and left the
  // record here, so it must not run twice.
  if (!w->destroyed) {
    // The callback runs with its window selected; the current index is
    // given back afterwards.
    int current = wg.current;
    w->destroyed = 1;
    selectWindow(key);
    if (w->onDestroy)
      w->onDestroy(key);
    wg.current = current;
  }
  // The callback may have opened or closed other windows.
  i = windowIndexOf(key);
  // The index is looked up again because the callback may have shifted the table; w must not be
  // used from here on.
  if (i < 0)
    return;
  framebufferFree(&wg.windows[i]);
  memmove(&wg.windows[i], &wg.windows[i + 1], (size_t)(wg.count - i - 1) * sizeof(windowDef));
  wg.count--;
  // After the shift the last slot is a second copy of a live record, or the closed one itself;
  // clearing it leaves each framebuffer with one owner.
  memset(&wg.windows[wg.count], 0, sizeof(windowDef));
  if (wg.current >= wg.count)
    wg.current = wg.count - 1;
  windowDef *cur = currentWindowDef();
  if (cur && cur->backendOpen)
    backendCurrent()->raiseWindow(cur->windowKey);
}

void windowApplyResize(int key, int width, int height)
{
  windowDef *w = windowDefOf(key);
  if (!w)
    return;
  w->width = width;
  w->height = height;
  framebufferResize(w, width, height);
  // The area gathered at the old size is dropped, and the whole new client area takes its place.
  w->invalid = 0;
  windowInvalidate(w, NULL);
  windowMarkDirty(w, NULL);
  // The blit window is not in the table, so selecting it would fall back to entry 0; its handler
  // gets no resize event.
  if (w == &wg.blit)
    return;
  selectWindow(key);
  if (w->onEvent && w->onEvent(key, ZVEV_RESIZE, width, height, 0) == 0)
    wg.running = 0;
}

void resizeWindow(int key, int width, int height)
{
  windowDef *w = windowDefOf(key);
  if (!w || w == &wg.blit)
    return;
  if (w->backendOpen)
    backendCurrent()->resizeWindow(key, width, height);
  // Applied at once, without waiting for the backend's event. A later RAW_RESIZE with the same
  // size is ignored by libraryWindowProc, so the handler is not called twice.
  windowApplyResize(key, width, height);
}

// ---- the blit window ----

void openBlitWindow(int hPos, int vPos, const char *title, int width, int height, winEventFn onEvent)
{
  const backendDef *b = backendCurrent();
  if (!b || wg.closingGraph)
    return;
  // There is one blit record, so an earlier window gives way before the record is filled again.
  closeBlitWindow();
  windowDef *w = &wg.blit;
  windowRecordInit(w, width, height);
  placeWindow(hPos, vPos, width, height, 0, &w->screenX, &w->screenY);
  if (!b->createWindow(w->windowKey, title ? title : "", w->screenX, w->screenY, width, height,
                       BACKEND_WIN_DECORATED | BACKEND_WIN_BLIT)) {
    windowRecordFree(w);
    return;
  }
  w->backendOpen = 1;
  w->destroyed = 1;  // no destroy callback
  wg.blitOnEvent = onEvent;
  wg.blitDrag = 0;
  windowMarkDirty(w, NULL);
}

void closeBlitWindow()
{
  windowDef *w = &wg.blit;
  // Key 0 means no blit window is open, which makes the unconditional calls from openBlitWindow
  // and CloseGraph harmless.
  if (!w->windowKey)
    return;
  if (w->backendOpen)
    backendCurrent()->destroyWindow(w->windowKey);
  windowRecordFree(w);
  wg.blitOnEvent = NULL;
  wg.blitDrag = 0;
}

int blitWindowKey() { return wg.blit.windowKey; }
windowDef *blitWindowDef() { return wg.blit.windowKey ? &wg.blit : NULL; }

// ---- shutdown ----

void platformSetExitHook(platformExitFn fn) { wg.exitHook = fn; }
platformExitFn platformExitHook() { return wg.exitHook; }
void platformSetCloseHook(void (*fn)(void)) { wg.closeHook = fn; }
void platformSetAudioDoneHook(void (*fn)(int index)) { wg.audioDoneHook = fn; }

void CloseGraph()
{
  // Destroy callbacks and the close hook may call this again; the outer call finishes the work.
  if (wg.closingGraph)
    return;
  wg.closingGraph = 1;
  for (;;) {
    // Entry 0 first; a window whose close is already under way (CloseGraph
    // called from its destroy callback) is finished by that closeWindow.
    int i = 0;
    while (i < wg.count && wg.windows[i].closing)
      i++;
    if (i >= wg.count)
      break;
    closeWindow(wg.windows[i].windowKey);
  }
  closeBlitWindow();
  memLog("CloseGraph");
  imageReportUnreleased();
  if (wg.closeHook)
    wg.closeHook();
  if (wg.exitHook) {
    // With an exit hook this function returns to its caller, so running loops are told to end
    // first; without one the process exits below.
    windowAbortLoops();
    wg.exitHook(0);
    return;
  }
  backendStop();
  exit(0);
}

int platformLoopsAborted() { return wg.aborted; }

void windowAbortLoops()
{
  wg.aborted = 1;
  wg.running = 0;
}

void platformReset()
{
  // Windows go without their destroy callbacks, and the backend itself is not stopped.
  for (int i = 0; i < wg.count; i++) {
    if (wg.windows[i].backendOpen && backendCurrent())
      backendCurrent()->destroyWindow(wg.windows[i].windowKey);
    windowRecordFree(&wg.windows[i]);
  }
  if (wg.blit.windowKey && wg.blit.backendOpen && backendCurrent())
    backendCurrent()->destroyWindow(wg.blit.windowKey);
  windowRecordFree(&wg.blit);
  timersReset();
  imagesReset();
  windowPostedClear();
  // Hooks, the closing and aborted marks and the key counter go too, so the next platformInit
  // counts keys from 1 again. Records are freed before this, since it wipes the only pointers to
  // their framebuffers.
  memset(&wg, 0, sizeof wg);
  wg.current = -1;
  charWidth = 7;
  lineHeight = 18;
}
