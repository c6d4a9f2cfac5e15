// The event router (see router.h).
#include "router.h"

namespace {

struct routerState {
  int capture;
  int pointerX, pointerY;
};

routerState rs;

int origin(const backendDef *b, int key, int *x, int *y)
{
  *x = *y = 0;
  return key != 0 && b->windowOrigin(key, x, y);
}

// Fills in the target window and its coordinates; 0 drops the event.
int route(const backendDef *b, rawEventDef *ev)
{
  int ox, oy;
  switch (ev->type) {
  case RAW_MOUSE_DOWN:
  case RAW_MOUSE_UP:
  case RAW_MOUSE_MOVE:
    // Recorded before the target is checked, so even a dropped mouse event moves the pointer.
    rs.pointerX = ev->x;
    rs.pointerY = ev->y;
    // The lookup also fills ox and oy for the subtraction below; if it fails, the event falls
    // through to its own window.
    if (rs.capture && !origin(b, rs.capture, &ox, &oy))
      rs.capture = 0;  // the capturing window is gone
    if (rs.capture)
      ev->window = rs.capture;
    else if (!origin(b, ev->window, &ox, &oy))
      return 0;
    // With an origin of (100, 50), a captured move at screen (90, 60) becomes (-10, 10).
    ev->x -= ox;
    ev->y -= oy;
    return 1;
  case RAW_KEY_DOWN:
  case RAW_KEY_UP:
  case RAW_CHAR:
  case RAW_WHEEL:
    if (ev->window == 0)
      ev->window = b->activeWindow();
    if (!origin(b, ev->window, &ox, &oy))
      return 0;
    if (ev->type != RAW_WHEEL) {
      ev->x = rs.pointerX - ox;
      ev->y = rs.pointerY - oy;
    }
    return 1;
  default:
    return 1;
  }
}

}  // namespace

int routerWait(const backendDef *b, int timeoutMs, rawEventDef *ev)
{
  int r = b->waitEvent(timeoutMs, ev);
  while (r == BACKEND_EVENT) {
    if (route(b, ev))
      return BACKEND_EVENT;
    // Zero timeout: a dropped event must not start the caller's wait over.
    r = b->waitEvent(0, ev);
  }
  return r;
}

void routerCapture(int key)
{
  const backendDef *b = backendCurrent();
  int ox, oy;
  // Key 0 fails in origin, so releasing and naming an unknown window take one path.
  rs.capture = b && origin(b, key, &ox, &oy) ? key : 0;
  if (b)
    b->captureMouse(rs.capture);
}

int routerCaptureWindow() { return rs.capture; }
int routerPointerX() { return rs.pointerX; }
int routerPointerY() { return rs.pointerY; }

void routerReset() { rs = routerState(); }
