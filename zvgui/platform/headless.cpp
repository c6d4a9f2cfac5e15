// The headless backend (see headless.h).
#include "headless.h"

#include <stdio.h>
#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "router.h"
#include "zvmem.h"

namespace {

// One simulated window. No pixels are kept, only how often it was presented and the last rectangle
// given. Records live by value in a vector, so a pointer to one lasts only until the vector
// changes.
struct hlWindow {
  // Nonzero, since hlCreateWindow refuses 0; that lets 0 mean "no window" in active and capture.
  int key;
  std::string title;
  int x, y, width, height;  // client rectangle on the screen
  int flags;
  int presents;
  int lastLeft, lastTop, lastRight, lastBottom;
};

struct hlBox {
  std::string text;
  std::string caption;
  // Tells a NULL caption from an empty one, as both are stored as "".
  int hasCaption;
};

// Everything the backend remembers. A reset replaces the whole object, so the initialisers here
// are also the values after headlessReset.
struct hlState {
  int screenWidth = 1280, screenHeight = 1024;
  int64_t clock = 0;
  std::deque<rawEventDef> queue;
  std::vector<hlWindow> windows;  // stacking order, front-most last
  int active = 0;
  int capture = 0;
  uint8_t keys[ZVK_COUNT] = {};
  int hasClipboard = 0;
  std::string clipboard;
  std::vector<hlBox> boxes;
  int cursors = 0;
  uint8_t cursorAnd[32] = {}, cursorXor[32] = {};
  int cursorHotX = 0, cursorHotY = 0;
  int audioOpen = 0;
  std::deque<int> audioQueue;
  int audioFailOpen = 0, audioFailQueue = 0;
  headlessIdleFn idle = NULL;
  void *idleCtx = NULL;
  int inIdle = 0;
  headlessStuckFn stuck = NULL;
  int64_t stuckLimit = 3600 * 1000;
  int64_t idleAdvanced = 0;  // virtual ms spent waiting since the last event
  int idleSpins = 0;         // idle calls in a row that produced no event
  int frontActivated = 0;    // the queued front press has had its activation
};

hlState *hl;

// Creates the state on first use, so the test controls work before hlInit. Whatever they set that
// early is lost, because hlInit resets.
hlState &st()
{
  if (!hl)
    hl = new hlState;
  return *hl;
}

// The result points into the windows vector: creating, destroying or raising a window can leave it
// dangling or aimed at a different window.
hlWindow *findWindow(int key)
{
  for (hlWindow &w : st().windows)
    if (w.key == key)
      return &w;
  return NULL;
}

void toFront(int key)
{
  std::vector<hlWindow> &ws = st().windows;
  for (size_t i = 0; i < ws.size(); i++)
    if (ws[i].key == key) {
      // Copied out first, because erase shifts the later records down over this slot.
      hlWindow w = ws[i];
      ws.erase(ws.begin() + i);
      ws.push_back(w);
      return;
    }
}

void stuck(const char *why)
{
  if (st().stuck)
    st().stuck(why);
  else
    fprintf(stderr, "zvgui headless: %s\n", why);
}

// Generic Shift, Ctrl and Alt are down while either side is.
void setKey(int vkey, int down)
{
  // The code indexes keys directly, so anything outside 1 .. ZVK_COUNT - 1 is dropped here.
  // prepare still delivers the event that carried it.
  if (vkey <= 0 || vkey >= ZVK_COUNT)
    return;
  st().keys[vkey] = down ? 1 : 0;
}

// Fills in what the system would know when the event is taken: screen
// positions and the key state (the router routes).  0 when the event is to
// be dropped.
int prepare(rawEventDef *ev)
{
  hlState &s = st();
  switch (ev->type) {
  case RAW_MOUSE_DOWN:
  case RAW_MOUSE_UP:
  case RAW_MOUSE_MOVE: {
    hlWindow *w = findWindow(ev->window);
    if (!w)
      return 0;
    // Client to screen coordinates, using the window's place when the event is taken, not when it
    // was pushed: with the window at (100, 50), a press at (10, 20) becomes (110, 70).
    ev->x += w->x;
    ev->y += w->y;
    return 1;
  }
  case RAW_KEY_DOWN:
  case RAW_KEY_UP:
    setKey(ev->vkey, ev->type == RAW_KEY_DOWN);
    return 1;
  case RAW_RESIZE: {
    hlWindow *w = findWindow(ev->window);
    if (!w)
      return 0;
    // A resize event carries the new client size in x and y.
    w->width = ev->x;
    w->height = ev->y;
    return 1;
  }
  case RAW_ACTIVATE: {
    if (!findWindow(ev->window))
      return 0;
    // A deactivation counts only for the window that is active now, so a late one cannot clear the
    // activation of another window.
    if (ev->state != RAW_INACTIVE) {
      s.active = ev->window;
      toFront(ev->window);
    } else if (s.active == ev->window) {
      s.active = 0;
    }
    return 1;
  }
  case RAW_CLOSE: {
    if (!findWindow(ev->window))
      return 0;
    return 1;
  }
  case RAW_EXPOSE:
    return findWindow(ev->window) != NULL;
  default:
    return 1;
  }
}

// Takes the next event that survives preparation.  A button press on a
// window other than the active one first activates it, as a click does.
int takeQueued(rawEventDef *out)
{
  hlState &s = st();
  while (!s.queue.empty()) {
    // Only copied at this point. If an activation has to go first, the press stays at the front of
    // the queue for the next call.
    rawEventDef ev = s.queue.front();
    // A press on an inactive window activates it once; if the activation
    // hands the front to another window (a modal dialog raising itself), the
    // press is still delivered rather than activating again for ever.
    if (ev.type == RAW_MOUSE_DOWN && ev.window != s.active && !s.capture && !s.frontActivated &&
        findWindow(ev.window)) {
      // With window 1 active and a press on window 2, this call returns the activation of 2 and
      // the next call returns the press. The made-up event does not pass through prepare, so
      // active and the stacking order are updated here.
      rawEventDef act = {};
      act.type = RAW_ACTIVATE;
      act.window = ev.window;
      act.state = RAW_CLICK_ACTIVE;
      s.active = ev.window;
      s.frontActivated = 1;
      toFront(ev.window);
      *out = act;
      return 1;
    }
    s.queue.pop_front();
    // The flag describes the front event only, so it goes when that event is popped; the next
    // press can then activate its own window.
    s.frontActivated = 0;
    if (prepare(&ev)) {
      *out = ev;
      return 1;
    }
  }
  return 0;
}

// ---- backend functions ----

int hlInit()
{
  headlessReset();
  return 1;
}

void hlShutdown() { headlessReset(); }

void hlScreenSize(int *width, int *height)
{
  *width = st().screenWidth;
  *height = st().screenHeight;
}

int hlCreateWindow(int key, const char *title, int x, int y, int width, int height, int flags)
{
  if (key == 0 || findWindow(key))
    return 0;
  hlWindow w = {};
  w.key = key;
  w.title = title ? title : "";
  w.x = x;
  w.y = y;
  w.width = width;
  w.height = height;
  w.flags = flags;
  st().windows.push_back(w);
  // A new window becomes active without a RAW_ACTIVATE event, unlike in hlRaiseWindow.
  st().active = key;
  return 1;
}

void hlDestroyWindow(int key)
{
  hlState &s = st();
  for (size_t i = 0; i < s.windows.size(); i++)
    if (s.windows[i].key == key) {
      s.windows.erase(s.windows.begin() + i);
      break;
    }
  if (s.capture == key)
    s.capture = 0;
  // The front-most window left takes over, with no event queued. Window events still queued for
  // the destroyed key are dropped later by prepare, which no longer finds it.
  if (s.active == key)
    s.active = s.windows.empty() ? 0 : s.windows.back().key;
}

void hlRaiseWindow(int key)
{
  if (!findWindow(key))
    return;
  toFront(key);
  // Active at once, while the event is applied again when taken. After raising A and then B,
  // taking A's event makes A active for a moment until B's event is taken.
  st().active = key;
  // A window manager reports the activation it made for the program.
  rawEventDef ev = {};
  ev.type = RAW_ACTIVATE;
  ev.window = key;
  ev.state = RAW_ACTIVE;
  ev.programmatic = 1;
  st().queue.push_back(ev);
}

void hlResizeWindow(int key, int width, int height)
{
  // Changes the record only; no RAW_RESIZE is queued for a size the program set itself.
  hlWindow *w = findWindow(key);
  if (w) {
    w->width = width;
    w->height = height;
  }
}

void hlSetTitle(int key, const char *title)
{
  hlWindow *w = findWindow(key);
  if (w)
    w->title = title ? title : "";
}

void hlPresent(int key, const uint32_t *, int, int, int left, int top, int right, int bottom)
{
  hlWindow *w = findWindow(key);
  if (!w)
    return;
  w->presents++;
  w->lastLeft = left;
  w->lastTop = top;
  w->lastRight = right;
  w->lastBottom = bottom;
}

// An unknown key, 0 included, releases the capture.
void hlCaptureMouse(int key) { st().capture = findWindow(key) ? key : 0; }

// Never really sleeps: a positive timeout moves the virtual clock on by its full length. A timeout
// of 0 only polls, running no idle script and leaving the clock alone; a negative one means wait
// without limit.
int hlWaitEvent(int timeoutMs, rawEventDef *ev)
{
  hlState &s = st();
  for (;;) {
    if (takeQueued(ev)) {
      s.idleAdvanced = 0;
      s.idleSpins = 0;
      return BACKEND_EVENT;
    }
    if (timeoutMs == 0)
      return BACKEND_TIMEOUT;
    int acted = 0;
    if (s.idle && !s.inIdle) {
      // The idle script may itself end up waiting for events; the flag keeps such a nested wait
      // from calling the script again.
      s.inIdle = 1;
      acted = s.idle(s.idleCtx);
      s.inIdle = 0;
      if (!s.queue.empty())
        continue;
    }
    // An idle script that keeps "acting" without anything ever happening
    // would spin for ever.
    if (acted && ++s.idleSpins > 10000) {
      // idleSpins goes back to 0 only when an event is delivered, so the 10001st acting call that
      // leaves the queue empty ends up here.
      stuck("the idle script keeps acting but no event comes");
      return BACKEND_NEVER;
    }
    // The script did something, so the caller gets control back to look at the result, with no
    // virtual time spent.
    if (acted)
      return BACKEND_TIMEOUT;
    if (timeoutMs < 0) {
      stuck("an event loop waits for ever: no event queued and the idle script did nothing");
      return BACKEND_NEVER;
    }
    s.clock += timeoutMs;
    s.idleAdvanced += timeoutMs;
    // With the default limit of 3600000 ms and timeouts of 1000 ms, 3600 waits in a row are
    // accepted and the next one is stuck. Time added by headlessAdvanceClock does not count.
    if (s.idleAdvanced > s.stuckLimit) {
      stuck("virtual time ran past the stuck limit with no event");
      return BACKEND_NEVER;
    }
    return BACKEND_TIMEOUT;
  }
}

void hlPump() {}

int hlKeyState(int vkey)
{
  if (vkey <= 0 || vkey >= ZVK_COUNT)
    return 0;
  const uint8_t *k = st().keys;
  switch (vkey) {
  case ZVK_SHIFT:
    // Entries are 0 or 1, so the result is too. A side's own code falls to the default case and
    // reports that side alone.
    return k[ZVK_SHIFT] | k[ZVK_LSHIFT] | k[ZVK_RSHIFT];
  case ZVK_CONTROL:
    return k[ZVK_CONTROL] | k[ZVK_LCONTROL] | k[ZVK_RCONTROL];
  case ZVK_MENU:
    return k[ZVK_MENU] | k[ZVK_LMENU] | k[ZVK_RMENU];
  default:
    return k[vkey];
  }
}

int64_t hlClockMs() { return st().clock; }

int hlWindowOrigin(int key, int *x, int *y)
{
  hlWindow *w = findWindow(key);
  if (!w)
    return 0;
  *x = w->x;
  *y = w->y;
  return 1;
}

int hlActiveWindow() { return st().active; }

int hlSetClipboardText(const char *text, int length)
{
  // Length 0 is accepted and leaves an empty clipboard, which differs from having none:
  // hlGetClipboardText then returns "" instead of NULL.
  if (!text || length < 0)
    return 0;
  st().clipboard.assign(text, (size_t)length);
  st().hasClipboard = 1;
  return 1;
}

char *hlGetClipboardText()
{
  if (!st().hasClipboard)
    return NULL;
  const std::string &c = st().clipboard;
  // A fresh copy for the caller, with one byte more for the terminator.
  char *out = (char *)memAlloc((int64_t)c.size() + 1);
  if (!out)
    return NULL;
  memcpy(out, c.data(), c.size());
  out[c.size()] = 0;
  return out;
}

int hlSetCursor(int hotX, int hotY, const uint8_t andMask[32], const uint8_t xorMask[32])
{
  hlState &s = st();
  memcpy(s.cursorAnd, andMask, 32);
  memcpy(s.cursorXor, xorMask, 32);
  s.cursorHotX = hotX;
  s.cursorHotY = hotY;
  s.cursors++;
  return 1;
}

void hlMessageBox(const char *text, const char *caption)
{
  hlBox b;
  b.text = text ? text : "";
  b.hasCaption = caption != NULL;
  b.caption = caption ? caption : "";
  st().boxes.push_back(b);
}

int hlAudioOpen(int)
{
  // An armed failure is used up by the call it fails, so the next open succeeds.
  if (st().audioFailOpen) {
    st().audioFailOpen = 0;
    return 0;
  }
  st().audioOpen = 1;
  return 1;
}

void hlAudioClose()
{
  st().audioOpen = 0;
  // Buffers still pending are forgotten without a RAW_AUDIO_DONE event.
  st().audioQueue.clear();
}

int hlAudioQueue(int index, const int16_t *, int count)
{
  if (!st().audioOpen || count < 0)
    return 0;
  if (st().audioFailQueue) {
    st().audioFailQueue = 0;
    return 0;
  }
  // Only the index is kept, not the samples; headlessAudioFinishOne hands it back in the event's
  // state.
  st().audioQueue.push_back(index);
  return 1;
}

}  // namespace

// The initialisers are positional, so their order must follow the fields of backendDef.
const backendDef backendHeadless = {
    "headless",        hlInit,           hlShutdown,         hlScreenSize,      hlCreateWindow,
    hlDestroyWindow,   hlRaiseWindow,    hlResizeWindow,     hlSetTitle,        hlPresent,
    hlCaptureMouse,    hlWaitEvent,      hlPump,            hlKeyState,
    hlClockMs,         hlWindowOrigin,   hlActiveWindow,
    hlSetClipboardText, hlGetClipboardText, hlSetCursor,     hlMessageBox,      hlAudioOpen,
    hlAudioClose,      hlAudioQueue,
};

// ---- test controls ----

void headlessPush(const rawEventDef *ev)
{
  if (ev)
    st().queue.push_back(*ev);
}

int headlessQueueLength() { return (int)st().queue.size(); }
void headlessClearQueue()
{
  st().queue.clear();
  // The press it referred to is gone; left set, it would deny the next press its activation.
  st().frontActivated = 0;
}

int64_t headlessClock() { return st().clock; }
void headlessAdvanceClock(int64_t ms)
{
  if (ms > 0)
    st().clock += ms;
}

void headlessSetScreenSize(int width, int height)
{
  st().screenWidth = width;
  st().screenHeight = height;
}

void headlessSetIdle(headlessIdleFn fn, void *ctx)
{
  st().idle = fn;
  st().idleCtx = ctx;
}

void headlessSetStuckHook(headlessStuckFn fn) { st().stuck = fn; }
void headlessSetStuckLimit(int64_t ms) { st().stuckLimit = ms; }

int headlessWindowExists(int key) { return findWindow(key) != NULL; }

int headlessWindowRect(int key, int *x, int *y, int *width, int *height)
{
  hlWindow *w = findWindow(key);
  if (!w)
    return 0;
  *x = w->x;
  *y = w->y;
  *width = w->width;
  *height = w->height;
  return 1;
}

// The string belongs to the window record; use it before the title or the set of windows changes.
const char *headlessWindowTitle(int key)
{
  hlWindow *w = findWindow(key);
  return w ? w->title.c_str() : NULL;
}

int headlessWindowFlags(int key)
{
  hlWindow *w = findWindow(key);
  return w ? w->flags : 0;
}

int headlessActiveWindow() { return st().active; }
int headlessTopWindow() { return st().windows.empty() ? 0 : st().windows.back().key; }
int headlessCaptureWindow() { return st().capture; }
int headlessPointerX() { return routerPointerX(); }
int headlessPointerY() { return routerPointerY(); }

int headlessPresentCount(int key)
{
  hlWindow *w = findWindow(key);
  return w ? w->presents : 0;
}

int headlessLastPresent(int key, int *left, int *top, int *right, int *bottom)
{
  hlWindow *w = findWindow(key);
  if (!w || !w->presents)
    return 0;
  *left = w->lastLeft;
  *top = w->lastTop;
  *right = w->lastRight;
  *bottom = w->lastBottom;
  return 1;
}

int headlessMessageBoxCount() { return (int)st().boxes.size(); }

const char *headlessMessageBoxText(int index)
{
  if (index < 0 || index >= (int)st().boxes.size())
    return NULL;
  // Points into the stored box, so it may dangle once another box is added or the state is reset.
  return st().boxes[index].text.c_str();
}

const char *headlessMessageBoxCaption(int index)
{
  if (index < 0 || index >= (int)st().boxes.size() || !st().boxes[index].hasCaption)
    return NULL;
  return st().boxes[index].caption.c_str();
}

int headlessCursorCount() { return st().cursors; }

int headlessLastCursor(uint8_t andMask[32], uint8_t xorMask[32], int *hotX, int *hotY)
{
  hlState &s = st();
  if (!s.cursors)
    return 0;
  memcpy(andMask, s.cursorAnd, 32);
  memcpy(xorMask, s.cursorXor, 32);
  *hotX = s.cursorHotX;
  *hotY = s.cursorHotY;
  return 1;
}

int headlessAudioIsOpen() { return st().audioOpen; }
int headlessAudioPending() { return (int)st().audioQueue.size(); }

// Buffers finish only through this call, oldest first. The event joins the common queue behind
// whatever is already waiting there.
int headlessAudioFinishOne()
{
  hlState &s = st();
  if (s.audioQueue.empty())
    return 0;
  rawEventDef ev = {};
  ev.type = RAW_AUDIO_DONE;
  ev.state = s.audioQueue.front();
  s.audioQueue.pop_front();
  s.queue.push_back(ev);
  return 1;
}

// Sets both switches at once, so passing 0 disarms a failure armed earlier.
void headlessAudioFailNext(int open, int queue)
{
  st().audioFailOpen = open;
  st().audioFailQueue = queue;
}

void headlessReset()
{
  // Also drops the idle script, stuck hook, stuck limit and screen size, so tests must set these
  // after hlInit. References obtained from st() earlier are dead afterwards.
  delete hl;
  hl = new hlState;
}
