// Headless test harness for everything that opens windows: a fresh platform
// per test on the headless backend, raw input pushed to windows, the virtual
// clock, an idle script that answers modal loops, CloseGraph observed through
// an exit hook, and windows whose callbacks record what they receive.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "backend.h"
#include "headless.h"
#include "wingraph.h"

// Fresh state: platformResetAll, the headless backend started,
// platformInit run, hooks installed (a loop that would wait for ever fails
// the test and stops the loops).  harnessTeardown frees everything again, so
// the test leaves no allocator block behind.
void harnessReset();
void harnessTeardown();

// Fixture that does both around each test.
class platformTest : public ::testing::Test {
 protected:
  void SetUp() override { harnessReset(); }
  void TearDown() override { harnessTeardown(); }
};

// ---- input (queued; runs when a loop takes it) ----

// Mouse at client (x, y) of window `key` (coordinates may lie outside it).
void harnessMouseDown(int key, int x, int y, int button = RAW_BUTTON_LEFT);
void harnessMouseUp(int key, int x, int y, int button = RAW_BUTTON_LEFT);
void harnessMouseMove(int key, int x, int y);
// Down and up at the same place.
void harnessClick(int key, int x, int y, int button = RAW_BUTTON_LEFT);
// Wheel at client (x, y) of `key`, sent as the system does: screen
// coordinates, to the active window.
void harnessWheel(int key, int x, int y, int delta);
// Keys go to the active window when key is 0.
void harnessKeyDown(int key, int vkey);
void harnessKeyUp(int key, int vkey);
// Down and up; with ctrl, wrapped in left Ctrl down and up.
void harnessKey(int key, int vkey, int ctrl = 0);
// Printable text as typed characters (cp1252 bytes).
void harnessType(int key, const char *text);
// The system asks for a repaint of a rectangle (w or h <= 0: everything).
void harnessExpose(int key, int x, int y, int w, int h);
// The user resizes or closes the window, or activates it (not by a click).
void harnessUserResize(int key, int width, int height);
void harnessUserClose(int key);
void harnessUserActivate(int key);
void harnessQuit();

// ---- time and loops ----

int harnessNow();
void harnessAdvance(int ms);
// Dispatches everything pending (eventLoop(0)).
void harnessDrain();
// Called whenever a loop waits with nothing queued; returns nonzero when it
// did something.  An empty function removes it.
void harnessSetIdle(std::function<int()> fn);
// Number of times a loop would have waited for ever (each one is also a test
// failure unless expectStuck is set).
int harnessStuckCount();
void harnessExpectStuck(int expect);

// ---- CloseGraph ----

int harnessExitCount();
int harnessExitCode();

// ---- recording windows ----

struct harnessEventDef {
  int key, kind, x, y, code;
};
struct harnessPaintDef {
  int key, whole;
};

// Everything the recording callbacks received, oldest first.
std::vector<harnessEventDef> &harnessEvents();
std::vector<harnessPaintDef> &harnessPaints();
std::vector<int> &harnessDestroys();
void harnessClearRecords();
// The events of one kind (all windows).
std::vector<harnessEventDef> harnessEventsOfKind(int kind);

// What the recording onEvent returns: the handler's result, 1 without one.
typedef std::function<int(int key, int kind, int x, int y, int code)> harnessHandler;
void harnessSetHandler(harnessHandler fn);
// Run by the recording onDestroy after it records.
void harnessSetDestroyHandler(std::function<void(int key)> fn);

// The recording callbacks, for openWindow / openBlitWindow.
void harnessOnPaint(int key, int whole);
int harnessOnEvent(int key, int kind, int x, int y, int code);
void harnessOnDestroy(int key);

// openWindow(1, 1, title, width, height, 1, recording callbacks).
int harnessOpenWindow(const char *title, int width, int height, int hPos = 1, int vPos = 1);
