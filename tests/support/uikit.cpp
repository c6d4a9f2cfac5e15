// UI test kit (see uikit.h).
#include "uikit.h"

#include <memory>
#include <string>

#include "testkit.h"
#include "wingraph.h"

// Feeds scripted input to the headless harness and reads window framebuffers back for checks.
// Gestures become harness calls in press, move, release order. Idle steps sit in a shared record,
// so the harness callback and the count of steps left see the same position. Golden checks compare
// a grab built pixel by pixel.
void uikitDrag(int key, int x0, int y0, int x1, int y1, int steps)
{
  if (steps < 1)
    steps = 1;
  harnessMouseDown(key, x0, y0);
  // Multiplying before dividing lands the last move exactly on the end point: x from 20 to 95 in 4
  // steps gives 38, 57, 76, 95.
  for (int i = 1; i <= steps; i++)
    harnessMouseMove(key, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  harnessMouseUp(key, x1, y1);
}

void uikitPress(int key, int vkey) { harnessKey(key, vkey); }

namespace {

struct idleStepsDef {
  std::vector<std::function<void()>> steps;
  size_t next = 0;
};

std::shared_ptr<idleStepsDef> &idleSteps()
{
  static std::shared_ptr<idleStepsDef> s;
  return s;
}

}  // namespace

void uikitIdleSteps(std::vector<std::function<void()>> steps)
{
  std::shared_ptr<idleStepsDef> s = std::make_shared<idleStepsDef>();
  s->steps = std::move(steps);
  idleSteps() = s;
  harnessSetIdle([s]() {
    if (s->next >= s->steps.size())
      return 0;
    // The index advances before the call, so a step that enters a nested loop continues with the
    // following step instead of running itself again.
    std::function<void()> step = s->steps[s->next++];
    step();
    return 1;
  });
}

int uikitIdleStepsLeft()
{
  std::shared_ptr<idleStepsDef> &s = idleSteps();
  return s ? (int)(s->steps.size() - s->next) : 0;
}

uint32_t uikitPixel(int key, int x, int y)
{
  windowDef *w = windowDefOf(key);
  if (!w || !w->pixels || x < 0 || y < 0 || x >= w->fbWidth || y >= w->fbHeight)
    return 0xFFFFFFFFu;
  return w->pixels[(size_t)y * w->fbWidth + x];
}

std::vector<uint32_t> uikitGrab(int key, int x, int y, int w, int h)
{
  std::vector<uint32_t> out;
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++)
      out.push_back(uikitPixel(key, x + c, y + r));
  return out;
}

bool uikitExpectGolden(int key, const char *name, int x, int y, int w, int h, const char *folder)
{
  windowDef *win = windowDefOf(key);
  if (!win) {
    ADD_FAILURE() << "no window " << key << " for golden image " << name;
    return false;
  }
  // The real size is needed here, since the comparison takes w and h too.
  if (w <= 0 || h <= 0) {
    x = y = 0;
    w = win->fbWidth;
    h = win->fbHeight;
  }
  std::vector<uint32_t> got = uikitGrab(key, x, y, w, h);
  testing::AssertionResult res = testGolden(std::string(folder) + "/" + name, got.data(), w, h);
  if (!res)
    ADD_FAILURE() << res.message();
  return res;
}
