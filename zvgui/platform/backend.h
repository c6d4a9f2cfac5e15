// The platform backend: the small table of functions the window layer needs
// from the machine it runs on (real windows through SDL, or the headless
// stand-in that tests drive).  The window layer (wingraph) turns the raw events
// of this interface into the system's own event kinds, so everything above it
// behaves the same on every backend.  Backends report what the system says
// (screen positions, the window an event came from); where an event goes is
// decided once above them, by the router (router.h).  No backend header leaks
// through here.
#pragma once

#include <stdint.h>

// Virtual-key values a backend reports in rawEventDef.vkey.  They are the
// classic PC virtual-key numbers, because the key map of the window layer is
// defined on them: letters and digits are their upper-case character values,
// and the numeric pad happens to lie in 'a'..'z' (which the Ctrl+letter
// rule of the key map relies on).  Backends report the sided
// variants of Shift, Ctrl and Alt when they know the side.
enum {
  ZVK_BACK = 0x08,
  ZVK_TAB = 0x09,
  ZVK_RETURN = 0x0D,
  ZVK_SHIFT = 0x10,    // generic Shift, Ctrl, Alt
  ZVK_CONTROL = 0x11,
  ZVK_MENU = 0x12,
  ZVK_PAUSE = 0x13,
  ZVK_CAPITAL = 0x14,
  ZVK_ESCAPE = 0x1B,
  ZVK_SPACE = 0x20,
  ZVK_PRIOR = 0x21,    // Page Up
  ZVK_NEXT = 0x22,     // Page Down
  ZVK_END = 0x23,
  ZVK_HOME = 0x24,
  ZVK_LEFT = 0x25,
  ZVK_UP = 0x26,
  ZVK_RIGHT = 0x27,
  ZVK_DOWN = 0x28,
  ZVK_INSERT = 0x2D,
  ZVK_DELETE = 0x2E,
  // '0'..'9' = 0x30..0x39 and 'A'..'Z' = 0x41..0x5A are their own values.
  ZVK_NUMPAD0 = 0x60,  // .. ZVK_NUMPAD0 + 9
  ZVK_MULTIPLY = 0x6A,
  ZVK_ADD = 0x6B,
  ZVK_SUBTRACT = 0x6D,
  ZVK_DECIMAL = 0x6E,
  ZVK_DIVIDE = 0x6F,
  ZVK_F1 = 0x70,       // .. ZVK_F1 + 11 = F12
  ZVK_F10 = 0x79,
  ZVK_F11 = 0x7A,
  ZVK_F12 = 0x7B,
  ZVK_LSHIFT = 0xA0,
  ZVK_RSHIFT = 0xA1,
  ZVK_LCONTROL = 0xA2,
  ZVK_RCONTROL = 0xA3,
  ZVK_LMENU = 0xA4,    // left Alt
  ZVK_RMENU = 0xA5,    // right Alt
  ZVK_COUNT = 256      // every vkey is below this
};

// Raw event types.  RAW_PAINT and RAW_TIMER never come from a backend: the
// window layer makes them itself (invalid windows, due software timers).
// The comments give the fields as the window layer sees them, after the
// router; a backend reports mouse events with the window the pointer is over
// and x, y in SCREEN coordinates, and key, character and wheel events with
// the focus window as the system names it (0: none named), leaving the
// pointer position of keys and characters to the router.
enum {
  RAW_NONE = 0,
  RAW_MOUSE_DOWN,   // window, x, y (client), button
  RAW_MOUSE_UP,     // window, x, y (client), button
  RAW_MOUSE_MOVE,   // window, x, y (client); may be outside the client area while captured
  RAW_WHEEL,        // window (the focus window), x, y in SCREEN coordinates, delta
  RAW_KEY_DOWN,     // window (the focus window), vkey, x, y = pointer in client coordinates
  RAW_KEY_UP,       // window, vkey
  RAW_CHAR,         // window, ch (cp1252 1..255), x, y = pointer in client coordinates
  RAW_RESIZE,       // window, x = new client width, y = new client height (user or window manager)
  RAW_EXPOSE,       // window, x, y, w, h: area to repaint; w or h <= 0 means the whole client area
  RAW_ACTIVATE,     // window, state, programmatic
  RAW_CLOSE,        // window: the user asks to close it (close box); the window layer
                    // destroys it unless the window's close query keeps it
  RAW_QUIT,         // the session ends (all windows closed by the desktop, signal)
  RAW_AUDIO_DONE,   // state = index of the audio buffer that finished playing
  RAW_PAINT,        // window layer only: window, x, y, w, h = update rectangle
  RAW_TIMER         // window layer only: the one system timer ran out
};

// Mouse buttons of RAW_MOUSE_DOWN / RAW_MOUSE_UP.
enum { RAW_BUTTON_LEFT = 1, RAW_BUTTON_RIGHT = 2, RAW_BUTTON_MIDDLE = 3 };

// Activation states of RAW_ACTIVATE.
enum { RAW_INACTIVE = 0, RAW_ACTIVE = 1, RAW_CLICK_ACTIVE = 2 };

// One raw event.  Unused fields are 0.
struct rawEventDef {
  int32_t type;          // RAW_*
  int32_t window;        // window key the event is for (the keys are the window layer's); 0: none
  int32_t x, y;          // see the type
  int32_t w, h;          // RAW_EXPOSE / RAW_PAINT rectangle size
  int32_t button;        // RAW_BUTTON_*
  int32_t delta;         // RAW_WHEEL: > 0 forward (away from the user)
  int32_t vkey;          // RAW_KEY_DOWN / RAW_KEY_UP: ZVK_* value
  int32_t ch;            // RAW_CHAR: cp1252 character, 1..255
  int32_t state;         // RAW_ACTIVATE: RAW_INACTIVE / RAW_ACTIVE / RAW_CLICK_ACTIVE;
                         // RAW_AUDIO_DONE: buffer index
  int32_t programmatic;  // RAW_ACTIVATE: 1 when the activation follows the program's own
                         // createWindow / raiseWindow, 0 when the user caused it
};

// Flags of createWindow.
enum {
  BACKEND_WIN_DECORATED = 1,  // full frame: caption, system menu, minimise/maximise, sizing border
  BACKEND_WIN_BLIT = 2        // the blit window (for backends that treat it specially)
};

// waitEvent results.
enum { BACKEND_TIMEOUT = 0, BACKEND_EVENT = 1, BACKEND_NEVER = -1 };

// Text typing contract: a backend sends RAW_CHAR only for printable text typed
// without Ctrl (Ctrl+Alt, i.e. AltGr, counts as typing).  The window layer
// makes the control characters itself from key downs (Return 13, Backspace 8,
// Tab 9, Escape 27, Ctrl+letter 1..26, ...), so every backend gives the same
// sequence of key and character events.
//
// Text contract: every string crossing this interface (titles, clipboard,
// message boxes, RAW_CHAR) is cp1252, the system's own encoding; a backend
// whose system speaks UTF-8 converts at its edge.
//
// Key state contract: keyState reflects the events handed out by waitEvent so
// far (a key down handed out is down), so the window layer reading Ctrl while
// translating a key down sees the state of that moment.
struct backendDef {
  const char *name;  // "headless", "sdl"

  // 1 when the backend can run; 0 makes the caller fall back.
  int (*init)(void);
  // Destroys every backend window and frees everything the backend holds.
  void (*shutdown)(void);
  void (*screenSize)(int *width, int *height);

  // A shown window with client area (x, y, width, height) in screen pixels,
  // named by the window layer's key from then on.  It comes to the front and
  // gets the focus (an activation the backend reports is programmatic).
  // 1 on success, 0 on failure.
  int (*createWindow)(int key, const char *title, int x, int y, int width, int height, int flags);
  void (*destroyWindow)(int key);
  // Brings the window to the front and gives it the focus; the activation
  // this causes is reported as programmatic.
  void (*raiseWindow)(int key);
  // New client size; position and stacking order stay.  Reports no
  // RAW_RESIZE for it (the window layer handles its own resizes at once).
  void (*resizeWindow)(int key, int width, int height);
  void (*setTitle)(int key, const char *title);
  // Shows the rectangle [left, right) x [top, bottom) of the window's
  // framebuffer (0x00RRGGBB, width * height, rows top first).
  void (*present)(int key, const uint32_t *pixels, int width, int height, int left, int top, int right,
                  int bottom);
  // Mouse capture at the system (the router does the redirecting): the
  // window keeps getting the mouse while the pointer is outside it.  0
  // releases.
  void (*captureMouse)(int key);

  // Takes the next raw event into *ev.  timeoutMs 0 polls, < 0 waits without
  // limit.  BACKEND_EVENT, BACKEND_TIMEOUT, or BACKEND_NEVER when no event can
  // ever come (the headless backend with nothing queued and no idle script);
  // the window layer then stops its loops instead of hanging.
  int (*waitEvent)(int timeoutMs, rawEventDef *ev);
  // Moves pending system input into the queue without waiting.
  void (*pump)(void);
  // 1 while the key (ZVK_*) is down.  The generic Shift, Ctrl and Alt are
  // down while either side is.
  int (*keyState)(int vkey);
  // Monotonic milliseconds (never CPU time); the headless clock is virtual.
  int64_t (*clockMs)(void);
  // Screen position of the window's client area; 0 when the window does not
  // exist.
  int (*windowOrigin)(int key, int *x, int *y);
  // The window with the keyboard focus as the backend knows it; 0 when none.
  int (*activeWindow)(void);

  // Plain-text clipboard, cp1252, bytes exactly as given (the clipboard
  // module does the line-end conversion).  setClipboardText returns 1 on
  // success.  getClipboardText returns a memAlloc'd copy the caller frees,
  // or NULL when the clipboard holds no text.
  int (*setClipboardText)(const char *text, int length);
  char *(*getClipboardText)(void);

  // Cursor of every window: two 16 x 16 bit masks, 2 bytes per row, most
  // significant bit leftmost (AND 0 XOR 0 black, AND 0 XOR 1 white, AND 1
  // XOR 0 transparent).  1 on success.
  int (*setCursor)(int hotX, int hotY, const uint8_t andMask[32], const uint8_t xorMask[32]);

  // Modal warning box with an OK button; returns when it is dismissed.
  // caption NULL: the default caption.
  void (*messageBox)(const char *text, const char *caption);

  // Audio output, 16-bit signed mono PCM.  audioQueue plays buffer `index`
  // (samples stay the caller's until it finishes) and reports RAW_AUDIO_DONE
  // with the index when it has played.  1 on success.
  int (*audioOpen)(int samplesPerSecond);
  void (*audioClose)(void);
  int (*audioQueue)(int index, const int16_t *samples, int count);
};

// The backend in use; NULL before backendStart.
const backendDef *backendCurrent();

// Chooses and starts the backend: ZV_PLATFORM=headless or sdl (default sdl;
// any other value is reported and taken as sdl).  The headless backend runs
// only when asked for.  When sdl cannot open a usable display, writes
// "cannot open a display" to stderr and returns NULL; otherwise the backend
// started.
const backendDef *backendStart();

// Starts the given backend in place of the current one (tests force headless).
// The previous one is shut down.  1 on success.
int backendUse(const backendDef *b);

// Shuts the current backend down; backendCurrent() is NULL afterwards.
void backendStop();

// The built-in headless backend (see headless.h for its test controls).
extern const backendDef backendHeadless;
