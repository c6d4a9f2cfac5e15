// Shared by the menu, container and tree list tests: golden images in
// tests/data/menus/, whole-window snapshots, and the fixture that also
// clears the menu and container module state.
#pragma once

#include <string>
#include <vector>

#include "contain.h"
#include "menu.h"
#include "scroll.h"
#include "testkit.h"
#include "uikit.h"

// The window's pixels in (x, y, w, h) (w or h <= 0: the whole window)
// against tests/data/menus/<name>; on a mismatch the actual image is
// written as menus-<name> in the test output folder.
inline bool menusGolden(int key, const char *name, int x = 0, int y = 0, int w = 0, int h = 0)
{
  return uikitExpectGolden(key, name, x, y, w, h, "menus");
}

// Every pixel of the window.
inline std::vector<uint32_t> menusSnapshot(int key)
{
  windowDef *w = windowDefOf(key);
  return w ? uikitGrab(key, 0, 0, w->fbWidth, w->fbHeight) : std::vector<uint32_t>();
}

// The window unchanged since `before` (a snapshot); on a difference, the
// number of changed pixels and the first one.
inline testing::AssertionResult menusUnchanged(int key, const std::vector<uint32_t> &before)
{
  std::vector<uint32_t> now = menusSnapshot(key);
  windowDef *w = windowDefOf(key);
  if (!w || now.size() != before.size())
    return testing::AssertionFailure() << "the window changed size";
  size_t changed = 0, first = 0;
  for (size_t i = 0; i < now.size(); i++)
    if (now[i] != before[i] && !changed++)
      first = i;
  if (!changed)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << changed << " pixels changed, the first at (" << first % w->fbWidth << ", "
                                     << first / w->fbWidth << ")";
}

class menuTestBase : public uiTest {
 protected:
  void SetUp() override
  {
    uiTest::SetUp();
  }
};
