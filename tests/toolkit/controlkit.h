// Shared by the input and list tests: golden images in tests/data/controls/,
// a callback counter, and the fixture that also clears the controls' own
// module state.
#pragma once

#include "input.h"
#include "scroll.h"
#include "selist.h"
#include "uikit.h"

// The window's pixels in (x, y, w, h) against tests/data/controls/<name>.
inline bool controlsGolden(int key, const char *name, int x, int y, int w, int h)
{
  return uikitExpectGolden(key, name, x, y, w, h, "controls");
}

// Callbacks that count and remember what called them.
struct controlCallsDef {
  int count;
  graphObjDef *last;
};
inline controlCallsDef controlCalls;
inline int countCall(graphObjDef *w) { return controlCalls.count++, controlCalls.last = w, 1; }

class controlTest : public uiTest {
 protected:
  void SetUp() override
  {
    uiTest::SetUp();
    controlCalls = {0, NULL};
  }
};
