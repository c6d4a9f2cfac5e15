// Windows, events and the event loops: the bottom of the platform layer.
//
// Every library window is a windowDef in one table of 256 records, named by
// its window key (a small non-zero int, never reused within a run).  Entry 0
// is the hidden main window made at start-up.  Each window owns a 32-bit
// framebuffer of its client size that the drawing module draws into through
// currentWindowDef(); the event loop shows the dirty part of every window
// before it waits.  Raw backend events become the event kinds below in one
// place (the window procedure), so every backend behaves the same.
#pragma once

#include <stdint.h>

#include "list.h"

// Event callbacks of a window.  onEvent returns nonzero to go on, 0 to end
// the innermost running event loop.
typedef void (*winPaintFn)(int key, int whole);
typedef int (*winEventFn)(int key, int kind, int x, int y, int code);
typedef void (*winDestroyFn)(int key);
typedef int (*winCloseQueryFn)(int key);

// Event kinds handed to onEvent.
enum {
  ZVEV_LEFT_DOWN = 0,       // x, y: pointer (client)
  ZVEV_LEFT_UP = 1,
  ZVEV_DRAG = 2,            // pointer moved with a button held (mouse captured)
  ZVEV_KEY = 3,             // code: library key code or character; x, y: pointer
  ZVEV_RIGHT_DOWN = 4,
  ZVEV_RIGHT_UP = 5,
  ZVEV_RESIZE = 6,          // x, y: new client width and height
  ZVEV_MOVE = 7,            // pointer moved with no button held
  ZVEV_ACTIVATE = 8,        // the user activated the window; x = y = 0
  ZVEV_WHEEL_FORWARD = 9,   // x, y: pointer in SCREEN coordinates
  ZVEV_WHEEL_BACKWARD = 10
};

// Library key codes of kind-3 events (characters arrive as themselves).
enum {
  // Keys that arrive as control characters.
  ZVKEY_BACKSPACE = 8,
  ZVKEY_TAB = 9,
  ZVKEY_CTRL_RETURN = 10,
  ZVKEY_RETURN = 13,         // Enter, also on the numeric pad
  ZVKEY_ESCAPE_CHAR = 27,    // the character that follows ZVKEY_ESCAPE
  ZVKEY_CTRL_BACKSPACE = 127,
  ZVKEY_RIGHT = 0xFF00,
  ZVKEY_LEFT = 0xFF01,
  ZVKEY_UP = 0xFF02,
  ZVKEY_DOWN = 0xFF03,
  ZVKEY_PAGE_UP = 0xFF04,
  ZVKEY_PAGE_DOWN = 0xFF05,
  ZVKEY_HOME = 0xFF06,       // also Ctrl+A
  ZVKEY_END = 0xFF07,        // also Ctrl+E
  ZVKEY_INSERT = 0xFF08,
  ZVKEY_DELETE = 0xFF09,
  ZVKEY_CTRL_SPACE = 0xFF0A, // Ctrl+Space and Ctrl+S
  ZVKEY_COPY = 0xFF20,       // Ctrl+C
  ZVKEY_CUT = 0xFF21,        // Ctrl+X
  ZVKEY_PASTE = 0xFF22,      // Ctrl+V
  ZVKEY_CTRL_K = 0xFF23,
  ZVKEY_CTRL_L = 0xFF24,
  ZVKEY_ESCAPE = 0xFF30,
  ZVKEY_CTRL_ESCAPE = 0xFFFF,
  ZVKEY_SHIFT = 0xFF40,      // generic or left
  ZVKEY_RSHIFT = 0xFF41,
  ZVKEY_CTRL = 0xFF45,       // generic or left
  ZVKEY_RCTRL = 0xFF46,
  ZVKEY_ALT = 0xFF4A,        // left
  ZVKEY_RALT = 0xFF50,
  ZVKEY_F1 = 0xFF80,         // .. ZVKEY_F12
  ZVKEY_F12 = 0xFF8B,
  ZVKEY_CTRL_BASE = 0xFE00   // + virtual-key value: other Ctrl+digit/letter keys
};

// eventLoop without time limit.
#define EVENT_LOOP_FOREVER 0x7FFFFFFF

// Table size; openWindow refuses a window beyond it.
#define WINDOW_TABLE_SIZE 256

// Pixels [left, right) x [top, bottom) of a framebuffer: right and bottom
// are exclusive, so a rectangle with right <= left or bottom <= top is empty.
// The drawing calls take inclusive corners; they convert at their edge.
struct winRectDef {
  int32_t left, top, right, bottom;
};

// One library window.  The drawing module reads and writes the framebuffer,
// clip and drawing-state fields of the current window; everything else
// belongs to the window layer.
struct windowDef {
  int32_t windowKey;          // the key every other module names the window by; never 0
  int32_t backendOpen;        // 1 while the backend window exists (never for entry 0,
                              // which has no screen window; 0 after the user closed it)
  // Framebuffer: the window's client area.  The drawing module draws here and
  // calls windowMarkDirty for what it changed.
  uint32_t *pixels;           // fbWidth * fbHeight pixels 0x00RRGGBB, rows top first;
                              // owned; NULL when either size is 0
  int32_t fbWidth, fbHeight;  // framebuffer size: the client size (0 x 0 when a
                              // resize could not get the memory)
  // Clip: the clip applied to drawing is the intersection of the framebuffer,
  // the inner rectangle (when hasClip) and the outer one (when hasSuperClip);
  // windowClipRect computes it.
  int32_t hasClip;            // the inner clip (setClipRect) is set
  winRectDef clipRect;        // inner clip
  int32_t hasSuperClip;       // the outer stack is not empty
  winRectDef superClipRect;   // intersection of every rectangle on the outer stack
  listDef *superClipList;     // outer clip stack, newest first; items are winRectDef*
                              // from memAlloc, owned by the window (closeWindow frees them)
  int32_t width, height;      // client size as last reported by a resize
  winPaintFn onPaint;         // onPaint(key, whole)
  winEventFn onEvent;         // onEvent(key, kind, x, y, code)
  winDestroyFn onDestroy;     // onDestroy(key)
  winCloseQueryFn onCloseQuery;  // the user's close box: 0 keeps the window open;
                              // NULL closes it
  // Drawing state kept between calls (what a device context would keep).
  // Set at open to black and the default font; the drawing module owns them.
  uint32_t color;             // pen, brush and text colour, 0x00RRGGBB
  int32_t colorIndex;         // the cube index color came from
  int32_t fontSize;           // setFont arguments; 0, 0, 0 is the default font
  int32_t fontFace;
  int32_t fontStyle;
  // Window layer only.
  int32_t dirty;              // drawn since the last present
  winRectDef dirtyRect;       // bounding box of what was drawn
  int32_t invalid;            // a paint is owed
  winRectDef invalidRect;     // bounding box of the area to paint
  int32_t closing;            // closeWindow is under way
  int32_t destroyed;          // onDestroy has run
  int32_t screenX, screenY;   // client origin on the screen
};

// Cell of the default font, used by all text layout: charWidth 7, lineHeight 18.
extern int charWidth;
extern int lineHeight;

// ---- start-up and shutdown ----

// Starts the backend (if none runs yet: ZV_PLATFORM), reads the screen size,
// makes the hidden main window (entry 0) and measures the default font.
// 1 on success.
int platformInit();

// Builds the argument vector of the application from the process's words:
// argv[0] is "zvguiProg", argv[1..] copies of words[0..count-1].  One block
// holds the array and the strings: free it with memFree(*argv).  Returns
// argc (0 when memory runs out, *argv NULL).
int platformArgs(int count, const char *const *words, char ***argv);

// Splits a command line into words: a word runs to the next blank, or, when
// it starts with a double quote, to the next double quote (or the end) without
// the quotes; blanks after each word are skipped; a line that starts with a
// blank gives an empty first word.  argv[0] is "zvguiProg"; the array holds
// exactly argc entries.  One block holds the array and the strings: free it
// with memFree(*argv).  0 and NULL when memory runs out.
int splitCommandLine(const char *cmdLine, char ***argv);

// Closes every window (entry 0 first) and the blit window, writes
// "CloseGraph" to the diagnostic log, runs the close hook (the image report)
// and ends the process with exit code 0.  With an exit hook set (tests) the
// hook gets the code instead, every loop stops, and CloseGraph returns.
// Re-entered (from a destroy callback) it returns at once.
void CloseGraph();

typedef void (*platformExitFn)(int code);
void platformSetExitHook(platformExitFn fn);
// The hook set now (NULL: CloseGraph ends the process), so that a caller
// can put it back after a phase of its own.
platformExitFn platformExitHook();
// Called by CloseGraph after the windows are closed (the image module lists
// the images never freed).
void platformSetCloseHook(void (*fn)(void));
// Called with the buffer index when an audio buffer finished playing.
void platformSetAudioDoneHook(void (*fn)(int index));

// ---- windows ----

// Opens a shown window with a width x height client area.  hPos 0: at the
// right screen edge, 2: at the left, else centred; vPos 1: at the top, 3: at
// the bottom, else centred.  decorated nonzero: full frame.  The window
// becomes current, gets the focus and a whole paint.  Returns its key, 0 when
// the table is full or the backend refuses.
int openWindow(int hPos, int vPos, const char *title, int width, int height, int decorated, winPaintFn onPaint,
               winEventFn onEvent, winDestroyFn onDestroy);
// Makes the window current; an unknown key makes entry 0 current.
void selectWindow(int key);
// Brings the window to the front with the focus; never produces kind 8.  An
// unknown key makes entry 0 current and does nothing else.
void activateWindow(int key);
// Destroys the window (onDestroy runs unless it already ran) and removes it
// from the table; unknown keys are ignored.  The current index stays unless
// it now points past the end.
void closeWindow(int key);
// The window's answer to its close box (see onCloseQuery); unknown keys are ignored.
void windowSetCloseQuery(int key, winCloseQueryFn fn);
// The title of its frame; unknown keys are ignored.
void setWindowTitle(int key, const char *title);
// New client size, at once: the framebuffer follows and onEvent gets kind 6.
void resizeWindow(int key, int width, int height);
// Client size of the current window.
int windowWidth();
int windowHeight();

// The current window's record (NULL only before platformInit or after
// CloseGraph).  Records move when a window below them closes: do not keep
// the pointer across calls that may open or close windows.
windowDef *currentWindowDef();
// The record of a key (table or blit window); NULL when unknown.
windowDef *windowDefOf(int key);
int windowCount();
windowDef *windowAt(int index);  // NULL outside 0..count-1
int currentWindowIndex();

int screenWidth();
int screenHeight();

// Notes that pixels changed, so the loop presents them; r NULL: everything.
void windowMarkDirty(windowDef *w, const winRectDef *r);
// Asks for a paint of r (NULL: the whole client area), delivered when no
// other event is pending.
void windowInvalidate(windowDef *w, const winRectDef *r);
// The clip drawing goes through: framebuffer, inner and outer clip
// intersected.  0 when it is empty.
int windowClipRect(const windowDef *w, winRectDef *out);
// Shows every dirty window now.
void windowsPresent();

// Rectangle helpers (half-open).
int winRectEmpty(const winRectDef *r);
// out may alias a or b; an empty result has right <= left or bottom <= top.
void winRectIntersect(winRectDef *out, const winRectDef *a, const winRectDef *b);
// Bounding box; an empty operand leaves the other.
void winRectUnion(winRectDef *out, const winRectDef *a, const winRectDef *b);

// ---- the blit window ----

// The single window that shows rendered frames (blitCanvas, blitRaster): no
// paint callback, only onEvent; opening it again replaces it.
void openBlitWindow(int hPos, int vPos, const char *title, int width, int height, winEventFn onEvent);
void closeBlitWindow();
int blitWindowKey();            // 0 when closed
windowDef *blitWindowDef();     // NULL when closed

// ---- event loops ----

// Dispatches events until a callback returns 0 (or stopMainLoop runs) or,
// unless timeoutMs is EVENT_LOOP_FOREVER, the time limit passes.  timeoutMs
// 0 (or less) dispatches what is pending and returns without waiting.  A
// timed loop ends only itself: its limit timer is its own and is removed on
// every exit, and a 0 inside it does not end the loops around it.  Returns
// the result of the last callback, 1 when none ran.
int eventLoop(int timeoutMs);
// Runs eventLoop(EVENT_LOOP_FOREVER) until a callback returns 0; only this
// loop ends (the loops around it go on).  Returns the last result.
int mainLoop();
// The innermost loop returns after the event being handled.
void stopMainLoop();
// Raises the modal nesting counter and dispatches events for 10 ms; the
// caller lowers the counter with modalNestingDown when its modal phase ends.
void flushEvents();
// The counter of running modal loops that the dialog layer's modal filter reads.
void modalNestingUp();
void modalNestingDown();
int modalNestingCount();
// While held, the loops still paint, resize and run timers, but the user's
// clicks, keys and closes wait: long work that lets the windows repaint
// (a script's run) is not re-entered by a command.  Escape, which stops such
// work, is taken there and never delivered; pointer moves are dropped.  The
// last inputHoldDown posts what waited, in order.
void inputHoldUp();
void inputHoldDown();

// 1 while the key of a library code (or a virtual key) is down.
int keyPressed(int code);

// The key maps of the window procedure: the library code of a key down (0:
// none), for library windows (blit 0) or the blit window (blit 1); and the
// character the key down types by itself (Return, Backspace, Tab, Escape,
// Ctrl+letter, Ctrl+Space; 0: none).
int keyCodeFromVirtual(int vkey, int ctrl, int blit);
int charFromVirtual(int vkey, int ctrl, int alt);

// ---- tests ----

// 1 after a loop found it would wait for ever (headless) or after CloseGraph
// returned through the exit hook: every loop returns at once until reset.
int platformLoopsAborted();
// Frees every window, timer and queued event without calling callbacks and
// clears all state and hooks; platformInit starts again.  The backend keeps
// running.
void platformReset();
