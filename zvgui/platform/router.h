// The event router: one set of routing rules above every backend.  Backends
// report what the system says (the window the pointer is over, the focus
// window, positions on the screen); the router decides where an event goes:
//   mouse events: the pointer is tracked in screen coordinates; while the
//     mouse is captured every mouse event goes to the capturing window, and
//     each gets the client coordinates of the window it goes to (outside the
//     client area too);
//   key and character events: to the window the backend names, or to the
//     active window when it names none (0); the pointer in client
//     coordinates of that window is filled in;
//   wheel events: like keys, with the screen coordinates kept;
//   every move is delivered (none are merged: a drag sees each position);
//   events for windows that no longer exist are dropped.
#pragma once

#include "backend.h"

// Takes the next routed event (same results as backendDef.waitEvent).  A
// wait whose event was dropped answers BACKEND_TIMEOUT, so the caller looks
// at its state again.
int routerWait(const backendDef *b, int timeoutMs, rawEventDef *ev);

// Sets the mouse capture (0 releases) here and in the backend; a window the
// backend does not know releases it.
void routerCapture(int key);
int routerCaptureWindow();     // 0 when the mouse is not captured

// Last pointer position routed, screen coordinates.
int routerPointerX();
int routerPointerY();

// No capture, pointer at 0, 0.
void routerReset();
