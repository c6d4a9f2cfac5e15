// The headless backend: no display.  A virtual screen (1280 x 1024 unless
// set), a virtual clock that only moves when a wait times out or a test
// advances it, raw events that tests push, an in-memory clipboard, message
// boxes and cursors recorded instead of shown, audio buffers that finish when
// a test says so.  It behaves like a small window manager: stacking order,
// one active window, mouse capture, a click on an inactive window activating
// it first.
#pragma once

#include <stdint.h>

#include "backend.h"

// Queues a raw event as the backend would receive it from the system:
//   mouse events: the window the pointer is over and client x, y in it (the
//     backend hands them out in screen coordinates; the router redirects
//     them to the capturing window while the mouse is captured);
//   key, character and wheel events: the focus window, 0 meaning the active
//     window; the router fills in the pointer of keys and characters (wheel
//     x, y are screen coordinates and are kept as given);
//   RAW_RESIZE and RAW_ACTIVATE also update the virtual desktop; a RAW_CLOSE
//   window goes when the window layer takes it (its close query may keep it).
// Events for windows that no longer exist are dropped when their turn comes.
void headlessPush(const rawEventDef *ev);
int headlessQueueLength();
void headlessClearQueue();

// Virtual clock in ms (starts at 0).
int64_t headlessClock();
void headlessAdvanceClock(int64_t ms);

// Screen size; takes effect for the window layer at its next start.
void headlessSetScreenSize(int width, int height);

// Idle script: called whenever a wait finds the queue empty (not for polls),
// so a test can answer a modal loop.  It returns nonzero when it did
// something (pushed events, stopped a loop, closed a window).  It is not
// re-entered.  A wait without limit that finds the queue empty and an idle
// script that did nothing can never end: the backend then calls the stuck
// hook and answers BACKEND_NEVER, and the window layer stops its loops.  The
// same happens when timed waits with nothing to do move the virtual clock
// past the stuck limit (default one virtual hour) since the last event.
typedef int (*headlessIdleFn)(void *ctx);
void headlessSetIdle(headlessIdleFn fn, void *ctx);
typedef void (*headlessStuckFn)(const char *why);
void headlessSetStuckHook(headlessStuckFn fn);
void headlessSetStuckLimit(int64_t ms);

// The virtual desktop.
int headlessWindowExists(int key);
// Client rectangle on the screen; 0 when the window does not exist.
int headlessWindowRect(int key, int *x, int *y, int *width, int *height);
const char *headlessWindowTitle(int key);  // NULL when the window does not exist
int headlessWindowFlags(int key);
int headlessActiveWindow();   // 0 when none
int headlessTopWindow();      // front-most window, 0 when none
int headlessCaptureWindow();  // 0 when the mouse is not captured
int headlessPointerX();       // last pointer position, screen coordinates
int headlessPointerY();
// Number of present calls for the window and the last rectangle presented.
int headlessPresentCount(int key);
int headlessLastPresent(int key, int *left, int *top, int *right, int *bottom);

// Recorded message boxes, oldest first.
int headlessMessageBoxCount();
const char *headlessMessageBoxText(int index);
const char *headlessMessageBoxCaption(int index);  // NULL: the default caption

// Cursors set so far and the last one.
int headlessCursorCount();
int headlessLastCursor(uint8_t andMask[32], uint8_t xorMask[32], int *hotX, int *hotY);

// Audio: 1 while open; buffers queued and not yet finished; finishing the
// oldest queues its RAW_AUDIO_DONE (0 when none is playing).
int headlessAudioIsOpen();
int headlessAudioPending();
int headlessAudioFinishOne();
// Makes the next audioOpen / audioQueue fail (tests of the failure paths).
void headlessAudioFailNext(int open, int queue);

// Back to the state after init: empty desktop and queue, clock 0, no hooks.
void headlessReset();
