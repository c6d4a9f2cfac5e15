// The window procedures: raw backend events become the event kinds of
// wingraph.h, with the key map, mouse capture during drags, user-only
// activation and the paint rules.  The blit window has its own variant.
#include <string.h>

#include "router.h"
#include "tables.h"
#include "timer.h"
#include "wingraphint.h"
#include "zvmem.h"

// ---- key maps ----

int keyCodeFromVirtual(int vkey, int ctrl, int blit)
{
  switch (vkey) {
  case ZVK_RIGHT: return ZVKEY_RIGHT;
  case ZVK_LEFT: return ZVKEY_LEFT;
  case ZVK_UP: return ZVKEY_UP;
  case ZVK_DOWN: return ZVKEY_DOWN;
  case ZVK_PRIOR: return ZVKEY_PAGE_UP;
  case ZVK_NEXT: return ZVKEY_PAGE_DOWN;
  case ZVK_HOME: return ZVKEY_HOME;
  case ZVK_END: return ZVKEY_END;
  case ZVK_INSERT: return ZVKEY_INSERT;
  case ZVK_DELETE: return ZVKEY_DELETE;
  case ZVK_ESCAPE: return ctrl ? ZVKEY_CTRL_ESCAPE : ZVKEY_ESCAPE;
  case ZVK_SHIFT: return blit ? 0 : ZVKEY_SHIFT;
  case ZVK_LSHIFT: return ZVKEY_SHIFT;
  case ZVK_RSHIFT: return ZVKEY_RSHIFT;
  case ZVK_CONTROL: return blit ? 0 : ZVKEY_CTRL;
  case ZVK_LCONTROL: return ZVKEY_CTRL;
  case ZVK_RCONTROL: return ZVKEY_RCTRL;
  case ZVK_LMENU: return ZVKEY_ALT;
  case ZVK_RMENU: return ZVKEY_RALT;
  default: break;
  }
  if (vkey >= ZVK_F1 && vkey <= ZVK_F12)
    return ZVKEY_F1 + (vkey - ZVK_F1);
  if (!ctrl)
    return 0;
  switch (vkey) {
  case ZVK_SPACE: return ZVKEY_CTRL_SPACE;
  case 'S': return blit ? 0 : ZVKEY_CTRL_SPACE;
  case 'C': return ZVKEY_COPY;
  case 'X': return ZVKEY_CUT;
  case 'V': return ZVKEY_PASTE;
  case 'K': return ZVKEY_CTRL_K;
  case 'L': return ZVKEY_CTRL_L;
  case 'A': return ZVKEY_HOME;
  case 'E': return ZVKEY_END;
  default: break;
  }
  // The numeric pad lies in 'a'..'z' as virtual keys and follows the same
  // rule.
  int digitOrLetter = (vkey >= '0' && vkey <= '9') || (vkey >= 'A' && vkey <= 'Z') || (vkey >= 'a' && vkey <= 'z');
  if (digitOrLetter && !blit)
    return ZVKEY_CTRL_BASE + vkey;
  return 0;
}

int charFromVirtual(int vkey, int ctrl, int alt)
{
  if (ctrl && alt)
    return 0;  // AltGr: the backend sends the typed character itself
  switch (vkey) {
  case ZVK_RETURN: return ctrl ? ZVKEY_CTRL_RETURN : ZVKEY_RETURN;
  case ZVK_BACK: return ctrl ? ZVKEY_CTRL_BACKSPACE : ZVKEY_BACKSPACE;
  case ZVK_TAB: return ctrl ? 0 : ZVKEY_TAB;
  case ZVK_ESCAPE: return ZVKEY_ESCAPE_CHAR;
  case ZVK_SPACE: return ctrl ? ' ' : 0;
  default: break;
  }
  if (ctrl && vkey >= 'A' && vkey <= 'Z')
    return vkey - 'A' + 1;
  return 0;
}

int keyPressed(int code)
{
  int vkey;
  switch (code) {
  case ZVKEY_RIGHT: vkey = ZVK_RIGHT; break;
  case ZVKEY_LEFT: vkey = ZVK_LEFT; break;
  case ZVKEY_UP: vkey = ZVK_UP; break;
  case ZVKEY_DOWN: vkey = ZVK_DOWN; break;
  case ZVKEY_PAGE_UP: vkey = ZVK_PRIOR; break;
  case ZVKEY_PAGE_DOWN: vkey = ZVK_NEXT; break;
  case ZVKEY_HOME: vkey = ZVK_HOME; break;
  case ZVKEY_END: vkey = ZVK_END; break;
  case ZVKEY_INSERT: vkey = ZVK_INSERT; break;
  case ZVKEY_DELETE: vkey = ZVK_DELETE; break;
  case ZVKEY_SHIFT:
  case ZVKEY_RSHIFT: vkey = ZVK_SHIFT; break;
  case ZVKEY_CTRL:
  case ZVKEY_RCTRL: vkey = ZVK_CONTROL; break;
  case ZVKEY_ALT:
  case ZVKEY_RALT: vkey = ZVK_MENU; break;
  case ZVKEY_CTRL_ESCAPE: vkey = ZVK_ESCAPE; break;
  case ZVKEY_CTRL_SPACE:
  case ZVKEY_COPY:
  case ZVKEY_CUT:
  case ZVKEY_PASTE:
  case ZVKEY_CTRL_K:
  case ZVKEY_CTRL_L:
  case ZVKEY_ESCAPE: return 0;
  default:
    if (code >= ZVKEY_F1 && code <= ZVKEY_F12)
      vkey = ZVK_F1 + (code - ZVKEY_F1);
    else
      vkey = code;
    break;
  }
  const backendDef *b = backendCurrent();
  if (!b || vkey <= 0 || vkey >= ZVK_COUNT)
    return 0;
  b->pump();
  return b->keyState(vkey) ? 1 : 0;
}

// ---- posted messages ----

// The characters key downs type wait here, ahead of new backend events.
static rawEventDef posted[64];
static int postedHead, postedCount;

void windowPost(const rawEventDef *ev)
{
  if (postedCount == (int)(sizeof posted / sizeof posted[0]))
    return;
  posted[(postedHead + postedCount) % 64] = *ev;
  postedCount++;
}

int windowPostedTake(rawEventDef *ev)
{
  if (postedCount == 0)
    return 0;
  *ev = posted[postedHead];
  postedHead = (postedHead + 1) % 64;
  postedCount--;
  return 1;
}

void windowPostedClear() { postedHead = postedCount = 0; }

// ---- library windows ----

// Calls onEvent of the window (selected first); a 0 ends the running loop.
static int callEvent(int key, int kind, int x, int y, int code)
{
  windowDef *w = windowDefOf(key);
  if (!w || !w->onEvent)
    return 1;
  selectWindow(key);
  int r = w->onEvent(key, kind, x, y, code);
  if (r == 0)
    wg.running = 0;
  return r;
}

// A partial paint first fills the update area with the colour nearest to
// 0xCCCCCC, which stays the drawing colour until the next setColor.
static int paintWindow(int key, const rawEventDef *ev)
{
  windowDef *w = windowDefOf(key);
  winRectDef update = {ev->x, ev->y, ev->x + ev->w, ev->y + ev->h};
  winRectDef client = {0, 0, w->width, w->height};
  int whole = memcmp(&update, &client, sizeof update) == 0;
  selectWindow(key);
  if (!whole) {
    w->colorIndex = colorIndexNearest(0x00CCCCCC);
    w->color = colorIndexToRgb(w->colorIndex);
    winRectDef clip;
    windowClipRect(w, &clip);
    winRectIntersect(&clip, &clip, &update);
    for (int y = clip.top; y < clip.bottom; y++)
      for (int x = clip.left; x < clip.right; x++)
        w->pixels[(size_t)y * w->fbWidth + x] = w->color;
    windowMarkDirty(w, &clip);
  }
  w->invalid = 0;
  if (w->onPaint)
    w->onPaint(key, whole);
  return 1;
}

static int libraryWindowProc(int key, const rawEventDef *ev)
{
  windowDef *w = windowDefOf(key);
  const backendDef *b = backendCurrent();
  switch (ev->type) {
  case RAW_PAINT:
    return paintWindow(key, ev);
  case RAW_EXPOSE: {
    winRectDef r = {ev->x, ev->y, ev->x + ev->w, ev->y + ev->h};
    windowInvalidate(w, ev->w > 0 && ev->h > 0 ? &r : NULL);
    return 1;
  }
  case RAW_RESIZE:
    if (ev->x != w->width || ev->y != w->height)
      windowApplyResize(key, ev->x, ev->y);
    return 1;
  case RAW_ACTIVATE:
    if (!wg.programmatic && !ev->programmatic && ev->state != RAW_INACTIVE)
      return callEvent(key, ZVEV_ACTIVATE, 0, 0, 0);
    return 1;
  case RAW_CLOSE:
    // Asked before anything goes: the answer may open dialogs of its own.
    if (w->onCloseQuery && !w->onCloseQuery(key))
      return 1;
    w = windowDefOf(key);
    if (!w || !w->backendOpen)
      return 1;
    w->backendOpen = 0;
    b->destroyWindow(key);
    if (wg.capture && wg.captureKey == key)
      wg.capture = wg.captureKey = 0;
    if (!w->destroyed) {
      w->destroyed = 1;
      selectWindow(key);
      if (w->onDestroy)
        w->onDestroy(key);
    }
    return 1;
  case RAW_MOUSE_DOWN: {
    if (ev->button != RAW_BUTTON_LEFT && ev->button != RAW_BUTTON_RIGHT)
      return 1;
    // Captured before the callback: a modal loop the callback runs may take
    // the release, which then ends this capture (set afterwards, it would
    // outlive that release and steer every later press to this window).
    routerCapture(key);
    wg.capture = 1;
    wg.captureKey = key;
    int r = callEvent(key, ev->button == RAW_BUTTON_LEFT ? ZVEV_LEFT_DOWN : ZVEV_RIGHT_DOWN, ev->x, ev->y, 0);
    // The callback may have closed the window.
    windowDef *still = windowDefOf(key);
    if ((!still || !still->backendOpen) && wg.capture && wg.captureKey == key) {
      routerCapture(0);
      wg.capture = 0;
      wg.captureKey = 0;
    }
    return r;
  }
  case RAW_MOUSE_UP:
    if (ev->button != RAW_BUTTON_LEFT && ev->button != RAW_BUTTON_RIGHT)
      return 1;
    if (wg.capture) {
      routerCapture(0);
      wg.capture = 0;
      wg.captureKey = 0;
    }
    return callEvent(key, ev->button == RAW_BUTTON_LEFT ? ZVEV_LEFT_UP : ZVEV_RIGHT_UP, ev->x, ev->y, 0);
  case RAW_MOUSE_MOVE:
    return callEvent(key, wg.capture ? ZVEV_DRAG : ZVEV_MOVE, ev->x, ev->y, 0);
  case RAW_WHEEL:
    return callEvent(key, ev->delta > 0 ? ZVEV_WHEEL_FORWARD : ZVEV_WHEEL_BACKWARD, ev->x, ev->y, 0);
  case RAW_KEY_DOWN: {
    int code = keyCodeFromVirtual(ev->vkey, b->keyState(ZVK_CONTROL), 0);
    return code ? callEvent(key, ZVEV_KEY, ev->x, ev->y, code) : 1;
  }
  case RAW_CHAR:
    return callEvent(key, ZVEV_KEY, ev->x, ev->y, ev->ch);
  default:
    return 1;
  }
}

// ---- the blit window ----

// No window is selected; no capture: the drag flag alone makes moves drags.
static int blitCall(int kind, int x, int y, int code)
{
  if (!wg.blitOnEvent)
    return 1;
  int r = wg.blitOnEvent(wg.blit.windowKey, kind, x, y, code);
  if (r == 0)
    wg.running = 0;
  return r;
}

static int blitWindowProc(const rawEventDef *ev)
{
  const backendDef *b = backendCurrent();
  switch (ev->type) {
  case RAW_MOUSE_DOWN:
    if (ev->button == RAW_BUTTON_LEFT) {
      wg.blitDrag = 1;
      return blitCall(ZVEV_LEFT_DOWN, ev->x, ev->y, 0);
    }
    if (ev->button == RAW_BUTTON_RIGHT)
      return blitCall(ZVEV_RIGHT_DOWN, ev->x, ev->y, 0);
    return 1;
  case RAW_MOUSE_UP:
    if (ev->button == RAW_BUTTON_LEFT) {
      routerCapture(0);
      wg.blitDrag = 0;
      return blitCall(ZVEV_LEFT_UP, ev->x, ev->y, 0);
    }
    if (ev->button == RAW_BUTTON_RIGHT)
      return blitCall(ZVEV_RIGHT_UP, ev->x, ev->y, 0);
    return 1;
  case RAW_MOUSE_MOVE:
    return wg.blitDrag ? blitCall(ZVEV_DRAG, ev->x, ev->y, 0) : 1;
  case RAW_CHAR:
    return blitCall(ZVEV_KEY, ev->x, ev->y, ev->ch);
  case RAW_KEY_DOWN: {
    int code = keyCodeFromVirtual(ev->vkey, b->keyState(ZVK_CONTROL), 1);
    return code ? blitCall(ZVEV_KEY, ev->x, ev->y, code) : 1;
  }
  case RAW_CLOSE:
    // The user closed it: the record stays until closeBlitWindow.
    wg.blit.backendOpen = 0;
    return 1;
  case RAW_RESIZE:
    // The framebuffer follows the window; the frames blitted say the rest.
    if (ev->x != wg.blit.width || ev->y != wg.blit.height)
      windowApplyResize(wg.blit.windowKey, ev->x, ev->y);
    return 1;
  default:
    return 1;
  }
}

// ---- dispatch ----

// While the input is held (inputHoldUp): 1 when the message waits or is
// dropped instead of being dispatched.
static int inputHeldBack(const rawEventDef *ev)
{
  if (wg.inputHeld <= 0)
    return 0;
  switch (ev->type) {
  case RAW_MOUSE_MOVE:
    return 1;
  case RAW_KEY_DOWN:
  case RAW_KEY_UP:
    if (ev->vkey == ZVK_ESCAPE)
      return 1;
    break;
  case RAW_CHAR:
    if (ev->ch == 27)
      return 1;
    break;
  case RAW_MOUSE_DOWN:
  case RAW_MOUSE_UP:
  case RAW_WHEEL:
  case RAW_CLOSE:
    break;
  default:
    return 0;
  }
  if (wg.heldCount < (int)(sizeof wg.heldInput / sizeof wg.heldInput[0]))
    wg.heldInput[wg.heldCount++] = *ev;
  return 1;
}

int windowDispatch(rawEventDef *ev)
{
  const backendDef *b = backendCurrent();
  if (inputHeldBack(ev))
    return 1;
  switch (ev->type) {
  case RAW_TIMER:
    // Timer messages leave the current window as it is.
    timerSystemStop();
    timersRun();
    return 1;
  case RAW_QUIT:
    CloseGraph();
    return 1;
  case RAW_AUDIO_DONE:
    if (wg.audioDoneHook)
      wg.audioDoneHook(ev->state);
    return 1;
  case RAW_KEY_DOWN: {
    // Translation: the character a key down types is queued before the key
    // down itself is handled, so it follows it.
    int ch = charFromVirtual(ev->vkey, b->keyState(ZVK_CONTROL), b->keyState(ZVK_MENU));
    if (ch) {
      rawEventDef c = *ev;
      c.type = RAW_CHAR;
      c.ch = ch;
      c.vkey = 0;
      windowPost(&c);
    }
    break;
  }
  default:
    break;
  }
  if (ev->window != 0 && ev->window == wg.blit.windowKey)
    return blitWindowProc(ev);
  if (windowIndexOf(ev->window) < 0)
    return 1;
  return libraryWindowProc(ev->window, ev);
}
