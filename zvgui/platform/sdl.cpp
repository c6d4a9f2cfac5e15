// The SDL2 backend (see sdl.h and backend.h).
//
// Input is read from SDL into a queue of raw events ("intake") and handed
// out one at a time by waitEvent, mouse positions in screen coordinates;
// the router above decides where they go (capture, the key target).
// Two key states are kept: the one of the events handed out, which the
// window layer reads while it translates a key down, and the one of every
// event taken from the system, which keyPressed reads after a pump.
#include "sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "cp1252.h"
#include "zvmem.h"

// ---- cp1252 <-> UTF-8 ----

// A character with no cp1252 form becomes '?'.
static int codeToCp1252(uint32_t cp)
{
  int c = cp1252FromUnicode(cp);
  return c < 0 ? '?' : c;
}

void sdlCp1252ToUtf8(const char *in, int64_t maxIn, std::string *out)
{
  out->clear();
  if (!in)
    return;
  for (int64_t i = 0; i < maxIn && in[i]; i++) {
    uint32_t cp = cp1252ToUnicode((unsigned char)in[i]);
    if (cp < 0x80) {
      out->push_back((char)cp);
    } else if (cp < 0x800) {
      out->push_back((char)(0xC0 | (cp >> 6)));
      out->push_back((char)(0x80 | (cp & 0x3F)));
    } else {
      out->push_back((char)(0xE0 | (cp >> 12)));
      out->push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back((char)(0x80 | (cp & 0x3F)));
    }
  }
}

void sdlUtf8ToCp1252(const char *in, int64_t maxIn, std::string *out)
{
  out->clear();
  if (!in)
    return;
  const unsigned char *s = (const unsigned char *)in;
  int64_t i = 0;
  while (i < maxIn && s[i]) {
    unsigned char c = s[i];
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) {
      out->push_back('?');
      i++;
      continue;
    }
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    int64_t j = 1;
    for (; j <= extra; j++) {
      if (i + j >= maxIn || (s[i + j] & 0xC0) != 0x80)
        break;
      cp = (cp << 6) | (s[i + j] & 0x3F);
    }
    if (j <= extra) {  // cut short: the bytes read so far stand for one '?'
      out->push_back('?');
      i += j;
      continue;
    }
    // An overlong form (a NUL hidden in two bytes, say) is no character.
    static const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
    out->push_back(cp < least[extra] ? '?' : (char)codeToCp1252(cp));
    i += extra + 1;
  }
}

// ---- cursor masks ----

void sdlCursorMasks(const uint8_t andMask[32], const uint8_t xorMask[32], uint8_t data[32], uint8_t mask[32])
{
  for (int i = 0; i < 32; i++) {
    data[i] = (uint8_t) ~(andMask[i] ^ xorMask[i]);
    mask[i] = (uint8_t)~andMask[i];
  }
}

// ---- X errors about closed windows ----
//
// SDL wakes a thread blocked in SDL_WaitEvent by sending a message to one of
// its windows (the one opened last) through a second connection to the X
// server.  The main thread sends that message itself whenever an event
// arrives while it waits, so the click that closes a dialog has just sent a
// message to the dialog's window; nothing orders the two connections, and
// the server may destroy the window first.  Its BadWindow error then reaches
// Xlib's default handler (SDL's own passes errors on to it), which ends the
// program and loses the user's work.  Our own calls reach a window only
// through the window table, which forgets it as it is destroyed; the late
// wake-up is SDL's.  No X error is worth the user's work: errors about
// windows we destroyed are counted and logged, any other is logged, and
// neither ends the program.  libX11 is the one SDL has loaded: no link-time
// dependency.

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
typedef int (*xErrorFn)(Display *, XErrorEvent *);
typedef xErrorFn (*xSetErrorHandlerFn)(xErrorFn);

// The X windows destroyed last.  The audio thread's wake-ups read X errors
// too, so the list is read without a lock.
const int closedXMax = 64;
std::atomic<unsigned long> closedX[closedXMax];
std::atomic<int> closedXNext{0};
std::atomic<int> xErrorsIgnored{0};
xErrorFn xPrevious;
xSetErrorHandlerFn xSetHandler;

bool xWasClosed(unsigned long id)
{
  for (int i = 0; i < closedXMax; i++)
    if (id != 0 && closedX[i].load(std::memory_order_relaxed) == id)
      return true;
  return false;
}

int xErrorHandler(Display *, XErrorEvent *e)
{
  if ((e->error_code == BadWindow || e->error_code == BadDrawable) && xWasClosed(e->resourceid)) {
    xErrorsIgnored++;
    fprintf(stderr, "zvgui: X error %d of request %d about the closed window 0x%lx ignored\n", e->error_code,
            e->request_code, e->resourceid);
    return 0;
  }
  fprintf(stderr, "zvgui: X error %d of request %d.%d about 0x%lx ignored\n", e->error_code, e->request_code,
          e->minor_code, e->resourceid);
  return 0;
}

unsigned long xWindowOf(SDL_Window *win)
{
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!win || !SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11)
    return 0;
  return (unsigned long)info.info.x11.window;
}

void xErrorsInstall()
{
  const char *drv = SDL_GetCurrentVideoDriver();
  if (xSetHandler || !drv || strcmp(drv, "x11") != 0)
    return;
  void *lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!lib)
    return;
  xSetHandler = (xSetErrorHandlerFn)dlsym(lib, "XSetErrorHandler");
  dlclose(lib);  // SDL keeps it loaded until SDL_Quit
  if (xSetHandler)
    xPrevious = xSetHandler(xErrorHandler);
}

// Before SDL_Quit, which may unload libX11 and puts its own first handler back.
void xErrorsRemove()
{
  if (!xSetHandler)
    return;
  xErrorFn current = xSetHandler(xPrevious);
  if (current != xErrorHandler)
    xSetHandler(current);  // someone came after us: leave theirs
  xSetHandler = NULL;
  xPrevious = NULL;
}

void xWindowClosing(SDL_Window *win)
{
  unsigned long id = xWindowOf(win);
  if (id)
    closedX[closedXNext++ % closedXMax].store(id, std::memory_order_relaxed);
}

// A new window may get the number of one destroyed long ago.
void xWindowOpened(SDL_Window *win)
{
  unsigned long id = xWindowOf(win);
  for (int i = 0; id && i < closedXMax; i++)
    if (closedX[i].load(std::memory_order_relaxed) == id)
      closedX[i].store(0, std::memory_order_relaxed);
}
#else
void xErrorsInstall() {}
void xErrorsRemove() {}
void xWindowClosing(SDL_Window *) {}
void xWindowOpened(SDL_Window *) {}
#endif

}  // namespace

// ---- state ----

namespace {

// A window asked for by the window layer.
struct sdlWin {
  int key;
  SDL_Window *win;
  Uint32 id;
  int flags;              // BACKEND_WIN_*
  int hasSurface;         // presented at least once: an expose can re-show it
  int reqPending;         // a resize of ours is on its way
  int reqW, reqH;
  Uint64 activateUntil;   // a focus gain before this tick follows our own raise
  std::string title;      // UTF-8
};

struct sdlMsgBox {
  std::string text;
};

struct sdlState {
  int running = 0;
  std::vector<sdlWin> windows;
  std::deque<rawEventDef> queue;
  int active = 0;           // window with the keyboard focus as we know it
  int capture = 0;
  uint8_t handed[ZVK_COUNT] = {};
  uint8_t live[ZVK_COUNT] = {};
  int liveMode = 0;         // a pump ran since the last waitEvent: keyState answers live
  Uint32 audioEvent = 0;    // the user event type of finished audio buffers
  SDL_Cursor *cursor = NULL;
  std::vector<sdlMsgBox> boxes;
  int boxesShown = 0;       // of those, shown on the desktop
  // Audio: the buffers queued and not finished, oldest first.  The audio
  // thread reads them under the device lock.
  SDL_AudioDeviceID audioDev = 0;
  struct audioBuf {
    int index;
    const int16_t *samples;
    int count;
    int pos;
  } audioBufs[16];
  int audioCount = 0;
};

sdlState *sd;

sdlWin *findKey(int key)
{
  if (!sd || key == 0)
    return NULL;
  for (sdlWin &w : sd->windows)
    if (w.key == key)
      return &w;
  return NULL;
}

sdlWin *findId(Uint32 id)
{
  if (!sd)
    return NULL;
  for (sdlWin &w : sd->windows)
    if (w.id == id)
      return &w;
  return NULL;
}

int keyOfId(Uint32 id)
{
  sdlWin *w = findId(id);
  return w ? w->key : 0;
}

// A focus gain this soon after our own raise is taken as caused by it.
const Uint64 activateGraceMs = 1000;

void windowOrigin(int key, int *x, int *y)
{
  *x = *y = 0;
  sdlWin *w = findKey(key);
  if (w)
    SDL_GetWindowPosition(w->win, x, y);
}

// ---- key map ----

int vkeyFromSdl(const SDL_Keysym &ks)
{
  SDL_Keycode k = ks.sym;
  switch (k) {
  case SDLK_BACKSPACE: return ZVK_BACK;
  case SDLK_TAB: return ZVK_TAB;
  case SDLK_RETURN:
  case SDLK_KP_ENTER: return ZVK_RETURN;
  case SDLK_ESCAPE: return ZVK_ESCAPE;
  case SDLK_SPACE: return ZVK_SPACE;
  case SDLK_PAGEUP: return ZVK_PRIOR;
  case SDLK_PAGEDOWN: return ZVK_NEXT;
  case SDLK_END: return ZVK_END;
  case SDLK_HOME: return ZVK_HOME;
  case SDLK_LEFT: return ZVK_LEFT;
  case SDLK_UP: return ZVK_UP;
  case SDLK_RIGHT: return ZVK_RIGHT;
  case SDLK_DOWN: return ZVK_DOWN;
  case SDLK_INSERT: return ZVK_INSERT;
  case SDLK_DELETE: return ZVK_DELETE;
  case SDLK_PAUSE: return ZVK_PAUSE;
  case SDLK_CAPSLOCK: return ZVK_CAPITAL;
  case SDLK_LSHIFT: return ZVK_LSHIFT;
  case SDLK_RSHIFT: return ZVK_RSHIFT;
  case SDLK_LCTRL: return ZVK_LCONTROL;
  case SDLK_RCTRL: return ZVK_RCONTROL;
  case SDLK_LALT: return ZVK_LMENU;
  case SDLK_RALT: return ZVK_RMENU;
  case SDLK_KP_0: return ZVK_NUMPAD0;
  case SDLK_KP_MULTIPLY: return ZVK_MULTIPLY;
  case SDLK_KP_PLUS: return ZVK_ADD;
  case SDLK_KP_MINUS: return ZVK_SUBTRACT;
  case SDLK_KP_PERIOD: return ZVK_DECIMAL;
  case SDLK_KP_DIVIDE: return ZVK_DIVIDE;
  default: break;
  }
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
    return ZVK_NUMPAD0 + 1 + (k - SDLK_KP_1);
  if (k >= SDLK_F1 && k <= SDLK_F12)
    return ZVK_F1 + (k - SDLK_F1);
  if (k >= 'a' && k <= 'z')
    return k - 'a' + 'A';
  if (k >= '0' && k <= '9')
    return k;
  // Layouts whose letters are not Latin still name the key by its place.
  SDL_Scancode sc = ks.scancode;
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0)
    return '0';
  return 0;
}

int stateOf(const uint8_t *k, int vkey)
{
  switch (vkey) {
  case ZVK_SHIFT: return k[ZVK_SHIFT] | k[ZVK_LSHIFT] | k[ZVK_RSHIFT];
  case ZVK_CONTROL: return k[ZVK_CONTROL] | k[ZVK_LCONTROL] | k[ZVK_RCONTROL];
  case ZVK_MENU: return k[ZVK_MENU] | k[ZVK_LMENU] | k[ZVK_RMENU];
  default: return k[vkey];
  }
}

// ---- intake: SDL events to raw events ----

void queuePush(const rawEventDef &ev) { sd->queue.push_back(ev); }

void intakeWindowEvent(const SDL_WindowEvent &we)
{
  sdlWin *w = findId(we.windowID);
  if (!w)
    return;
  rawEventDef ev = {};
  ev.window = w->key;
  switch (we.event) {
  case SDL_WINDOWEVENT_SIZE_CHANGED:
    // Our own resizes are already applied by the window layer.
    if (w->reqPending && we.data1 == w->reqW && we.data2 == w->reqH) {
      w->reqPending = 0;
      return;
    }
    ev.type = RAW_RESIZE;
    ev.x = we.data1;
    ev.y = we.data2;
    queuePush(ev);
    return;
  case SDL_WINDOWEVENT_EXPOSED:
    // The window surface still holds what was last presented.
    if (w->hasSurface)
      SDL_UpdateWindowSurface(w->win);
    return;
  case SDL_WINDOWEVENT_FOCUS_GAINED:
    ev.type = RAW_ACTIVATE;
    ev.state = RAW_ACTIVE;
    ev.programmatic = SDL_GetTicks64() < w->activateUntil;
    w->activateUntil = 0;
    queuePush(ev);
    return;
  case SDL_WINDOWEVENT_FOCUS_LOST:
    ev.type = RAW_ACTIVATE;
    ev.state = RAW_INACTIVE;
    queuePush(ev);
    return;
  case SDL_WINDOWEVENT_CLOSE:
    // A window without a close box cannot be closed by the user.
    if (!(w->flags & BACKEND_WIN_DECORATED))
      return;
    ev.type = RAW_CLOSE;
    queuePush(ev);
    return;
  default:
    return;
  }
}

void intakeText(const SDL_TextInputEvent &te)
{
  // Text typed with Ctrl (and not AltGr, i.e. Ctrl+Alt) is a shortcut, not
  // typing: the window layer makes its control character from the key down.
  if (stateOf(sd->live, ZVK_CONTROL) && !stateOf(sd->live, ZVK_MENU))
    return;
  std::string cp;
  sdlUtf8ToCp1252(te.text, sizeof te.text, &cp);
  for (unsigned char c : cp) {
    if (c < 0x20 || c == 0x7F)
      continue;
    rawEventDef ev = {};
    ev.type = RAW_CHAR;
    ev.window = keyOfId(te.windowID);
    ev.ch = c;
    queuePush(ev);
  }
}

int rawButton(Uint8 b)
{
  switch (b) {
  case SDL_BUTTON_LEFT: return RAW_BUTTON_LEFT;
  case SDL_BUTTON_RIGHT: return RAW_BUTTON_RIGHT;
  case SDL_BUTTON_MIDDLE: return RAW_BUTTON_MIDDLE;
  default: return 0;
  }
}

void intake(const SDL_Event &e)
{
  rawEventDef ev = {};
  switch (e.type) {
  case SDL_QUIT:
    ev.type = RAW_QUIT;
    queuePush(ev);
    return;
  case SDL_WINDOWEVENT:
    intakeWindowEvent(e.window);
    return;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    ev.button = rawButton(e.button.button);
    ev.window = keyOfId(e.button.windowID);
    if (!ev.button || !ev.window)
      return;
    ev.type = e.type == SDL_MOUSEBUTTONDOWN ? RAW_MOUSE_DOWN : RAW_MOUSE_UP;
    ev.x = e.button.x;
    ev.y = e.button.y;
    queuePush(ev);
    return;
  case SDL_MOUSEMOTION:
    ev.window = keyOfId(e.motion.windowID);
    if (!ev.window)
      return;
    ev.type = RAW_MOUSE_MOVE;
    ev.x = e.motion.x;
    ev.y = e.motion.y;
    queuePush(ev);
    return;
  case SDL_MOUSEWHEEL: {
    int dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
    int over = keyOfId(e.wheel.windowID);
    if (dy == 0 || !over)
      return;
    // The wheel goes to the focus window with the pointer on the screen.
    int ox, oy;
    windowOrigin(over, &ox, &oy);
    ev.type = RAW_WHEEL;
    ev.window = sd->active && findKey(sd->active) ? sd->active : over;
    ev.x = ox + e.wheel.mouseX;
    ev.y = oy + e.wheel.mouseY;
    ev.delta = dy;
    queuePush(ev);
    return;
  }
  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    int vkey = vkeyFromSdl(e.key.keysym);
    if (vkey <= 0 || vkey >= ZVK_COUNT)
      return;
    sd->live[vkey] = e.type == SDL_KEYDOWN;
    ev.type = e.type == SDL_KEYDOWN ? RAW_KEY_DOWN : RAW_KEY_UP;
    ev.window = keyOfId(e.key.windowID);
    ev.vkey = vkey;
    queuePush(ev);
    return;
  }
  case SDL_TEXTINPUT:
    intakeText(e.text);
    return;
  default:
    if (sd->audioEvent && e.type == sd->audioEvent) {
      ev.type = RAW_AUDIO_DONE;
      ev.state = e.user.code;
      queuePush(ev);
    }
    return;
  }
}

// Takes every event SDL has now.
void intakeAll()
{
  SDL_Event e;
  while (SDL_PollEvent(&e))
    intake(e);
}

// ---- hand-out ----

// Fills in screen positions and key state as of this moment; 0 drops the
// event.
int prepare(rawEventDef *ev)
{
  switch (ev->type) {
  case RAW_MOUSE_DOWN:
  case RAW_MOUSE_UP:
  case RAW_MOUSE_MOVE: {
    if (!findKey(ev->window))
      return 0;
    int ox, oy;
    windowOrigin(ev->window, &ox, &oy);
    ev->x += ox;
    ev->y += oy;
    return 1;
  }
  case RAW_KEY_DOWN:
  case RAW_KEY_UP:
    sd->handed[ev->vkey] = ev->type == RAW_KEY_DOWN;
    return 1;
  case RAW_ACTIVATE:
    if (!findKey(ev->window))
      return 0;
    if (ev->state != RAW_INACTIVE)
      sd->active = ev->window;
    else if (sd->active == ev->window)
      sd->active = 0;
    return 1;
  case RAW_CLOSE:
    if (!findKey(ev->window))
      return 0;
    return 1;
  case RAW_RESIZE:
    return findKey(ev->window) != NULL;
  default:
    return 1;
  }
}

// The next event that survives preparation.
int takeQueued(rawEventDef *out)
{
  std::deque<rawEventDef> &q = sd->queue;
  while (!q.empty()) {
    rawEventDef ev = q.front();
    q.pop_front();
    if (prepare(&ev)) {
      *out = ev;
      return 1;
    }
  }
  return 0;
}

// ---- audio ----

void SDLCALL audioFill(void *, Uint8 *stream, int len)
{
  int16_t *out = (int16_t *)stream;
  int want = len / 2, done = 0;
  while (done < want && sd->audioCount > 0) {
    sdlState::audioBuf &b = sd->audioBufs[0];
    int n = b.count - b.pos;
    if (n > want - done)
      n = want - done;
    if (n > 0)
      memcpy(out + done, b.samples + b.pos, (size_t)n * 2);
    done += n;
    b.pos += n;
    if (b.pos >= b.count) {
      // SDL_PushEvent is safe from this thread; the main loop delivers it.
      SDL_Event e;
      SDL_zero(e);
      e.type = sd->audioEvent;
      e.user.code = b.index;
      SDL_PushEvent(&e);
      memmove(&sd->audioBufs[0], &sd->audioBufs[1], (size_t)(sd->audioCount - 1) * sizeof b);
      sd->audioCount--;
    }
  }
  if (done < want)
    memset(out + done, 0, (size_t)(want - done) * 2);
}

// ---- backend functions ----

// With neither XDG_RUNTIME_DIR nor an absolute WAYLAND_DISPLAY there is no
// Wayland socket to reach, yet SDL's Wayland driver would still try, and
// libwayland then prints an error line of its own before the program can say
// it found no display.  Leave that driver out of SDL's list then (unless
// SDL_VIDEODRIVER chooses the drivers).
static void sdlSkipUnreachableWayland()
{
  const char *runtime = getenv("XDG_RUNTIME_DIR"), *wayland = getenv("WAYLAND_DISPLAY");
  const char *asked = getenv("SDL_VIDEODRIVER");
  if ((runtime && *runtime) || (wayland && wayland[0] == '/') || (asked && *asked)) {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return;
  }
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); i++) {
    const char *name = SDL_GetVideoDriver(i);
    if (name && strcmp(name, "wayland") != 0)
      drivers += (drivers.empty() ? "" : ",") + std::string(name);
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

int sdlInit()
{
  delete sd;
  sd = new sdlState;
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");  // the hidden main window lives on
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");   // shown pixels are the framebuffer's
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");         // the window layer decides
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");   // a click that activates also clicks
  sdlSkipUnreachableWayland();
  // A failure here is told by the caller's "cannot open a display" alone.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    delete sd;
    sd = NULL;
    return 0;
  }
  // With no display SDL falls back to a driver that shows nothing; a program
  // would then sit invisible for ever.  Such a driver is taken only when
  // SDL_VIDEODRIVER names it.
  if (!sdlVideoDriverUsable(SDL_GetCurrentVideoDriver(), getenv("SDL_VIDEODRIVER"))) {
    SDL_Quit();
    delete sd;
    sd = NULL;
    return 0;
  }
  xErrorsInstall();
  sd->audioEvent = SDL_RegisterEvents(1);
  if (sd->audioEvent == (Uint32)-1)
    sd->audioEvent = SDL_USEREVENT;
  SDL_StartTextInput();
  sd->running = 1;
  return 1;
}

void sdlAudioClose();

void sdlShutdown()
{
  if (!sd)
    return;
  sdlAudioClose();
  for (sdlWin &w : sd->windows) {
    xWindowClosing(w.win);
    SDL_DestroyWindow(w.win);
  }
  sd->windows.clear();
  if (sd->cursor)
    SDL_FreeCursor(sd->cursor);
  sd->cursor = NULL;
  xErrorsRemove();
  SDL_Quit();
  delete sd;
  sd = NULL;
}

void sdlScreenSize(int *width, int *height)
{
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(0, &m) == 0 && m.w > 0 && m.h > 0) {
    *width = m.w;
    *height = m.h;
  } else {
    *width = 1024;
    *height = 768;
  }
}

int sdlCreateWindow(int key, const char *title, int x, int y, int width, int height, int flags)
{
  if (!sd || key == 0 || findKey(key))
    return 0;
  sdlWin w = {};
  w.key = key;
  w.flags = flags;
  sdlCp1252ToUtf8(title, INT64_MAX, &w.title);
  // SDL refuses empty windows; the framebuffer keeps its own size.
  w.win = SDL_CreateWindow(w.title.c_str(), x, y, width > 0 ? width : 1, height > 0 ? height : 1,
                           SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!w.win) {
    fprintf(stderr, "zvgui: SDL cannot open a window: %s\n", SDL_GetError());
    return 0;
  }
  w.id = SDL_GetWindowID(w.win);
  xWindowOpened(w.win);
  w.activateUntil = SDL_GetTicks64() + activateGraceMs;
  sd->windows.push_back(w);
  SDL_RaiseWindow(w.win);
  sd->active = key;
  return 1;
}

void sdlDestroyWindow(int key)
{
  if (!sd)
    return;
  for (size_t i = 0; i < sd->windows.size(); i++)
    if (sd->windows[i].key == key) {
      xWindowClosing(sd->windows[i].win);
      SDL_DestroyWindow(sd->windows[i].win);
      sd->windows.erase(sd->windows.begin() + i);
      break;
    }
  if (sd->capture == key) {
    sd->capture = 0;
    SDL_CaptureMouse(SDL_FALSE);
  }
  if (sd->active == key) {
    sd->active = 0;
    // The focus goes back to the window opened last, as a desktop gives it
    // to a closed dialog's owner.  Without a window manager nobody else
    // would, and the keyboard's typing would go nowhere.
    if (!sd->windows.empty()) {
      sdlWin &w = sd->windows.back();
      w.activateUntil = SDL_GetTicks64() + activateGraceMs;
      SDL_RaiseWindow(w.win);
      SDL_SetWindowInputFocus(w.win);
      sd->active = w.key;
    }
  }
}

void sdlRaiseWindow(int key)
{
  sdlWin *w = findKey(key);
  if (!w)
    return;
  w->activateUntil = SDL_GetTicks64() + activateGraceMs;
  SDL_RaiseWindow(w->win);
  sd->active = key;
}

void sdlResizeWindow(int key, int width, int height)
{
  sdlWin *w = findKey(key);
  if (!w)
    return;
  w->reqPending = 1;
  w->reqW = width > 0 ? width : 1;
  w->reqH = height > 0 ? height : 1;
  SDL_SetWindowSize(w->win, w->reqW, w->reqH);
}

void sdlSetTitle(int key, const char *title)
{
  sdlWin *w = findKey(key);
  if (!w)
    return;
  sdlCp1252ToUtf8(title, INT64_MAX, &w->title);
  SDL_SetWindowTitle(w->win, w->title.c_str());
}

void sdlPresent(int key, const uint32_t *pixels, int width, int height, int left, int top, int right, int bottom)
{
  sdlWin *w = findKey(key);
  if (!w || !pixels)
    return;
  SDL_Surface *s = SDL_GetWindowSurface(w->win);
  if (!s)
    return;
  // Clip to both the framebuffer and the surface (they differ while a
  // resize is on its way).
  int r = right < width ? right : width, b = bottom < height ? bottom : height;
  if (r > s->w)
    r = s->w;
  if (b > s->h)
    b = s->h;
  int l = left > 0 ? left : 0, t = top > 0 ? top : 0;
  if (r <= l || b <= t)
    return;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
    return;
  int bpp = s->format->BytesPerPixel;
  SDL_ConvertPixels(r - l, b - t, SDL_PIXELFORMAT_RGB888, pixels + (size_t)t * width + l, width * 4,
                    s->format->format, (Uint8 *)s->pixels + (size_t)t * s->pitch + (size_t)l * bpp, s->pitch);
  if (SDL_MUSTLOCK(s))
    SDL_UnlockSurface(s);
  SDL_Rect rect = {l, t, r - l, b - t};
  SDL_UpdateWindowSurfaceRects(w->win, &rect, 1);
  w->hasSurface = 1;
}

void sdlCaptureMouse(int key)
{
  if (!sd)
    return;
  sd->capture = findKey(key) ? key : 0;
  // Without system support (offscreen) the routing at hand-out still holds.
  SDL_CaptureMouse(sd->capture ? SDL_TRUE : SDL_FALSE);
}

int sdlWaitEvent(int timeoutMs, rawEventDef *ev)
{
  if (!sd)
    return BACKEND_NEVER;
  sd->liveMode = 0;
  Uint64 start = SDL_GetTicks64();
  for (;;) {
    intakeAll();
    if (takeQueued(ev))
      return BACKEND_EVENT;
    if (timeoutMs == 0)
      return BACKEND_TIMEOUT;
    SDL_Event e;
    int got;
    if (timeoutMs < 0) {
      got = SDL_WaitEvent(&e);
    } else {
      Uint64 spent = SDL_GetTicks64() - start;
      if (spent >= (Uint64)timeoutMs)
        return BACKEND_TIMEOUT;
      got = SDL_WaitEventTimeout(&e, (int)((Uint64)timeoutMs - spent));
    }
    if (got)
      intake(e);
    else if (timeoutMs < 0)
      return BACKEND_NEVER;  // SDL's queue failed: waiting again would spin
  }
}

void sdlPump()
{
  if (!sd)
    return;
  SDL_PumpEvents();
  intakeAll();
  sd->liveMode = 1;
}

int sdlKeyState(int vkey)
{
  if (!sd || vkey <= 0 || vkey >= ZVK_COUNT)
    return 0;
  return stateOf(sd->liveMode ? sd->live : sd->handed, vkey);
}

int64_t sdlClockMs() { return (int64_t)SDL_GetTicks64(); }

int sdlWindowOrigin(int key, int *x, int *y)
{
  if (!findKey(key))
    return 0;
  windowOrigin(key, x, y);
  return 1;
}

int sdlActiveWindow() { return sd && findKey(sd->active) ? sd->active : 0; }

// Text handed over through the clipboard is bounded: a larger clipboard
// (another program's) is cut at this many bytes.
const int64_t clipboardMax = 16 << 20;

int sdlSetClipboardText(const char *text, int length)
{
  if (!sd || !text || length < 0)
    return 0;
  std::string utf8;
  sdlCp1252ToUtf8(text, length < clipboardMax ? length : clipboardMax, &utf8);
  return SDL_SetClipboardText(utf8.c_str()) == 0;
}

char *sdlGetClipboardText()
{
  if (!sd || !SDL_HasClipboardText())
    return NULL;
  char *t = SDL_GetClipboardText();
  if (!t)
    return NULL;
  std::string cp;
  sdlUtf8ToCp1252(t, clipboardMax, &cp);
  SDL_free(t);
  if (cp.empty())
    return NULL;
  char *out = (char *)memAlloc((int64_t)cp.size() + 1);
  if (!out)
    return NULL;
  memcpy(out, cp.data(), cp.size() + 1);
  return out;
}

int sdlSetCursor(int hotX, int hotY, const uint8_t andMask[32], const uint8_t xorMask[32])
{
  if (!sd)
    return 0;
  uint8_t data[32], mask[32];
  sdlCursorMasks(andMask, xorMask, data, mask);
  hotX = hotX < 0 ? 0 : hotX > 15 ? 15 : hotX;
  hotY = hotY < 0 ? 0 : hotY > 15 ? 15 : hotY;
  SDL_Cursor *c = SDL_CreateCursor(data, mask, 16, 16, hotX, hotY);
  if (!c)
    return 0;
  SDL_SetCursor(c);
  if (sd->cursor)
    SDL_FreeCursor(sd->cursor);
  sd->cursor = c;
  return 1;
}

// A real box needs a desktop: the offscreen and dummy drivers have none, and
// a box that nobody can see would wait for ever.
int canShowBoxes()
{
  const char *drv = SDL_GetCurrentVideoDriver();
  return drv && strcmp(drv, "offscreen") != 0 && strcmp(drv, "dummy") != 0;
}

void sdlMessageBox(const char *text, const char *caption)
{
  if (!sd)
    return;
  sd->boxes.push_back(sdlMsgBox{text ? text : ""});
  std::string t, c;
  sdlCp1252ToUtf8(text, INT64_MAX, &t);
  sdlCp1252ToUtf8(caption ? caption : "Error", INT64_MAX, &c);
  if (canShowBoxes()) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, c.c_str(), t.c_str(), NULL) == 0) {
      sd->boxesShown++;
      return;
    }
    fprintf(stderr, "zvgui: cannot show a message box: %s\n", SDL_GetError());
  }
  fprintf(stderr, "zvgui: %s%s%s\n", c.c_str(), c.empty() ? "" : ": ", t.c_str());
}

int sdlAudioOpen(int samplesPerSecond)
{
  if (!sd || sd->audioDev)
    return sd && sd->audioDev;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    fprintf(stderr, "zvgui: SDL audio: %s\n", SDL_GetError());
    return 0;
  }
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = samplesPerSecond;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = audioFill;
  // No changes allowed: SDL converts to whatever the device plays.
  SDL_AudioSpec have;
  sd->audioDev = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
  if (!sd->audioDev) {
    fprintf(stderr, "zvgui: SDL audio: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  sd->audioCount = 0;
  SDL_PauseAudioDevice(sd->audioDev, 0);
  return 1;
}

void sdlAudioClose()
{
  if (!sd || !sd->audioDev)
    return;
  SDL_CloseAudioDevice(sd->audioDev);
  sd->audioDev = 0;
  sd->audioCount = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int sdlAudioQueue(int index, const int16_t *samples, int count)
{
  if (!sd || !sd->audioDev || !samples || count < 0)
    return 0;
  SDL_LockAudioDevice(sd->audioDev);
  int ok = sd->audioCount < (int)(sizeof sd->audioBufs / sizeof sd->audioBufs[0]);
  if (ok)
    sd->audioBufs[sd->audioCount++] = sdlState::audioBuf{index, samples, count, 0};
  SDL_UnlockAudioDevice(sd->audioDev);
  return ok;
}

}  // namespace

int sdlVideoDriverUsable(const char *driver, const char *asked)
{
  if (!driver)
    return 0;
  if (strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0)
    return 1;
  return asked && SDL_strcasecmp(asked, driver) == 0;
}

const backendDef backendSdl = {
    "sdl",           sdlInit,          sdlShutdown,         sdlScreenSize,   sdlCreateWindow,
    sdlDestroyWindow, sdlRaiseWindow,  sdlResizeWindow,     sdlSetTitle,     sdlPresent,
    sdlCaptureMouse, sdlWaitEvent,     sdlPump,         sdlKeyState,
    sdlClockMs,      sdlWindowOrigin,  sdlActiveWindow,
    sdlSetClipboardText, sdlGetClipboardText, sdlSetCursor, sdlMessageBox,   sdlAudioOpen,
    sdlAudioClose,   sdlAudioQueue,
};

// ---- synthetic input ----

// Starts a synthetic event for the window of key; NULL when it is unknown.
static sdlWin *syntheticEvent(int key, Uint32 type, SDL_Event *e)
{
  SDL_zero(*e);
  e->type = type;
  return findKey(key);
}

static int pushEvent(SDL_Event *e) { return SDL_PushEvent(e) == 1; }

int sdlPushMouseButton(int key, int x, int y, int button, int down)
{
  SDL_Event e;
  sdlWin *w = syntheticEvent(key, down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, &e);
  if (!w)
    return 0;
  e.button.windowID = w->id;
  e.button.button = button == RAW_BUTTON_LEFT ? SDL_BUTTON_LEFT : button == RAW_BUTTON_RIGHT ? SDL_BUTTON_RIGHT
                                                                                          : SDL_BUTTON_MIDDLE;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return pushEvent(&e);
}

int sdlPushMouseMotion(int key, int x, int y)
{
  SDL_Event e;
  sdlWin *w = syntheticEvent(key, SDL_MOUSEMOTION, &e);
  if (!w)
    return 0;
  e.motion.windowID = w->id;
  e.motion.x = x;
  e.motion.y = y;
  return pushEvent(&e);
}

int sdlPushWheel(int key, int x, int y, int dy)
{
  SDL_Event e;
  sdlWin *w = syntheticEvent(key, SDL_MOUSEWHEEL, &e);
  if (!w)
    return 0;
  e.wheel.windowID = w->id;
  e.wheel.y = dy;
  e.wheel.preciseY = (float)dy;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  e.wheel.mouseX = x;
  e.wheel.mouseY = y;
  return pushEvent(&e);
}

int sdlPushKey(int key, const char *name, int down)
{
  SDL_Event e;
  sdlWin *w = syntheticEvent(key, down ? SDL_KEYDOWN : SDL_KEYUP, &e);
  if (!w || !name)
    return 0;
  e.key.windowID = w->id;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = SDL_GetKeyFromName(name);
  e.key.keysym.scancode = SDL_GetScancodeFromName(name);
  return e.key.keysym.sym != SDLK_UNKNOWN && pushEvent(&e);
}

int sdlPushText(int key, const char *utf8)
{
  SDL_Event e;
  sdlWin *w = syntheticEvent(key, SDL_TEXTINPUT, &e);
  if (!w || !utf8 || strlen(utf8) >= sizeof e.text.text)
    return 0;
  e.text.windowID = w->id;
  memcpy(e.text.text, utf8, strlen(utf8) + 1);
  return pushEvent(&e);
}

int sdlPushWindowEvent(int key, int what, int a, int b)
{
  static const Uint8 events[] = {0, SDL_WINDOWEVENT_CLOSE, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST,
                                 SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_EXPOSED};  // ORDER SDLWIN
  SDL_Event e;
  sdlWin *w = syntheticEvent(key, SDL_WINDOWEVENT, &e);
  if (!w || what < SDLWIN_CLOSE || what > SDLWIN_EXPOSED)
    return 0;
  e.window.windowID = w->id;
  e.window.event = events[what];
  e.window.data1 = a;
  e.window.data2 = b;
  return pushEvent(&e);
}

int sdlPushQuit()
{
  SDL_Event e;
  syntheticEvent(0, SDL_QUIT, &e);
  return sd && pushEvent(&e);
}

// ---- inspection ----

const char *sdlVideoDriver() { return sd ? SDL_GetCurrentVideoDriver() : NULL; }
int sdlWindowExists(int key) { return findKey(key) != NULL; }

int sdlWindowRect(int key, int *x, int *y, int *width, int *height)
{
  sdlWin *w = findKey(key);
  if (!w)
    return 0;
  SDL_GetWindowPosition(w->win, x, y);
  SDL_GetWindowSize(w->win, width, height);
  return 1;
}

const char *sdlWindowTitle(int key)
{
  sdlWin *w = findKey(key);
  return w ? SDL_GetWindowTitle(w->win) : NULL;
}

int sdlXErrorsIgnored()
{
#if defined(SDL_VIDEO_DRIVER_X11)
  return xErrorsIgnored;
#else
  return 0;
#endif
}

int sdlMessageBoxCount() { return sd ? (int)sd->boxes.size() : 0; }
int sdlMessageBoxShownCount() { return sd ? sd->boxesShown : 0; }

const char *sdlMessageBoxText(int index)
{
  if (!sd || index < 0 || index >= (int)sd->boxes.size())
    return NULL;
  return sd->boxes[index].text.c_str();
}
