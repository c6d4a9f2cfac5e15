// UI test kit, built on the headless harness: gestures, idle steps that
// answer modal loops, pixel grabs and golden images of windows.  The part
// that knows dialogs and widgets (fixture, opening, clicking a widget) is
// inline below and only seen by suites that link the toolkit.
#pragma once

#include <stdint.h>

#include <functional>
#include <vector>

#include "harness.h"

// ---- gestures (queued: they run when a loop takes them) ----

// Left press at (x0, y0), `steps` moves to (x1, y1), release there.
void uikitDrag(int key, int x0, int y0, int x1, int y1, int steps = 4);
// Key down and up of a virtual key (ZVK_*), as typed by the user.
void uikitPress(int key, int vkey);

// ---- idle steps ----

// Whenever a loop would wait with nothing queued, the next step runs (it
// pushes input, closes a window, ...).  A loop still waiting when the steps
// are used up is stuck: the test fails and the loops stop.
void uikitIdleSteps(std::vector<std::function<void()>> steps);
// Steps not yet run.
int uikitIdleStepsLeft();

// ---- pixels ----

// The framebuffer pixel (0x00RRGGBB); 0xFFFFFFFF outside the window.
uint32_t uikitPixel(int key, int x, int y);
// w x h pixels from (x, y), rows top first; pixels outside come out 0xFFFFFFFF.
std::vector<uint32_t> uikitGrab(int key, int x, int y, int w, int h);
// The window's pixels in (x, y, w, h) (w or h <= 0: the whole window) against
// tests/data/<folder>/<name> through testGolden; a mismatch fails the test.
// True when they match.
bool uikitExpectGolden(int key, const char *name, int x = 0, int y = 0, int w = 0, int h = 0,
                       const char *folder = "widgets");

#if __has_include("dialog.h")
#include <string.h>

#include "dialog.h"
#include "draw.h"
#include "tkreset.h"

// Fixture for toolkit tests: toolkitResetAll, the harness, two empty dialog
// records, and after each test their widget lists freed and toolkitResetAll.
class uiTest : public platformTest {
 protected:
  dialogDef dlg, other;
  void SetUp() override
  {
    toolkitResetAll();
    platformTest::SetUp();
    memset(&dlg, 0, sizeof dlg);
    memset(&other, 0, sizeof other);
  }
  void TearDown() override
  {
    dialogFreeObjs(&dlg);
    dialogFreeObjs(&other);
    toolkitResetAll();
    platformTest::TearDown();
  }
};

// A zero-filled widget of a type at (left, top), width x height.
inline graphObjDef uikitWidget(int type, int left, int top, int width, int height)
{
  graphObjDef w;
  memset(&w, 0, sizeof w);
  w.type = (uint8_t)type;
  w.left = left;
  w.top = top;
  w.width = width;
  w.height = height;
  return w;
}

// Opens the dialog (top-left of the screen) and runs the pending paint;
// returns its key.
inline int uikitOpen(dialogDef *dlg, const char *title, int width, int height)
{
  int key = dialogOpen(dlg, 2, 1, title, width, height);
  harnessDrain();
  return key;
}

inline int uikitKeyOf(const graphObjDef *w) { return w->window ? *w->window : 0; }

// The middle of a widget, inside it by the strict hit rule.
inline void uikitObjCentre(const graphObjDef *w, int *x, int *y)
{
  *x = w->left + w->width / 2;
  *y = w->top + w->height / 2;
}

inline void uikitClickObj(const graphObjDef *w)
{
  int x, y;
  uikitObjCentre(w, &x, &y);
  harnessClick(uikitKeyOf(w), x, y);
}

inline void uikitMoveOver(const graphObjDef *w)
{
  int x, y;
  uikitObjCentre(w, &x, &y);
  harnessMouseMove(uikitKeyOf(w), x, y);
}
#endif
