// Shared by the input and list tests: golden images in tests/data/controls/,
// a callback counter, and the fixture that also clears the controls' own
// module state.
#pragma once

#include <string>

#include "input.h"
#include "scroll.h"
#include "selist.h"
#include "testkit.h"
#include "uikit.h"

// The window's pixels in (x, y, w, h) against tests/data/controls/<name>; on
// a mismatch the actual image is written as controls-<name> in the test
// output folder.
inline bool controlsGolden(int key, const char *name, int x, int y, int w, int h)
{
  std::string got = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (uint32_t p : uikitGrab(key, x, y, w, h)) {
    got += (char)(p >> 16);
    got += (char)(p >> 8);
    got += (char)p;
  }
  if (got == testReadFile(testDataPath(std::string("controls/") + name)))
    return true;
  std::string out = testOutPath(std::string("controls-") + name);
  testWriteFile(out, got);
  ADD_FAILURE() << "window differs from controls/" << name << "; actual image written to " << out;
  return false;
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
    inputReset();
    scrollBarReset();
    selectListReset();
  }
};
