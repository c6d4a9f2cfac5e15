// State shared by the window-layer files (wingraph, winevent, winloop).
#pragma once

#include "backend.h"
#include "wingraph.h"

struct wingraphStateDef {
  windowDef windows[WINDOW_TABLE_SIZE];
  int count;               // records in use
  int current;             // index of the current window; -1 when the table is empty
  int nextKey;             // the next window key given out
  int running;             // cleared to end the innermost loop
  int programmatic;        // activateWindow is under way
  int capture;             // a library window holds the mouse capture
  int captureKey;          // which one
  windowDef blit;          // the blit window; windowKey 0 while closed
  winEventFn blitOnEvent;
  int blitDrag;            // left button held in the blit window
  int screenW, screenH;
  int modalNesting;
  int inputHeld;           // inputHoldUp nesting: the user's input waits
  rawEventDef heldInput[64];  // what came while held, oldest first
  int heldCount;
  int aborted;             // every loop returns at once (see platformLoopsAborted)
  int closingGraph;        // CloseGraph is under way (or done)
  platformExitFn exitHook;
  void (*closeHook)(void);
  void (*audioDoneHook)(int index);
};

extern wingraphStateDef wg;

// Index of the key in the table, -1 when absent.
int windowIndexOf(int key);
// Applies a new client size: framebuffer, whole paint, kind 6 event.
void windowApplyResize(int key, int width, int height);
// Dispatches one message (raw event, paint or timer); returns the result of
// the callback it called, 1 when none.
int windowDispatch(rawEventDef *ev);
// Queues a message ahead of everything the backend has (the characters a
// key down types).
void windowPost(const rawEventDef *ev);
// Takes the oldest posted message; 0 when none.
int windowPostedTake(rawEventDef *ev);
void windowPostedClear();
// Stops every loop until reset.
void windowAbortLoops();
