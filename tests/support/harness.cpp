// Headless test harness (see harness.h).
#include "harness.h"

#include <string.h>

#include "platreset.h"
#include "tables.h"
#include "timer.h"

namespace {

// What one test records and installs. harnessReset and harnessTeardown assign a fresh value, so no
// handler, record or count carries over to the next test.
struct harnessStateDef {
  std::vector<harnessEventDef> events;
  std::vector<harnessPaintDef> paints;
  std::vector<int> destroys;
  harnessHandler handler;
  std::function<void(int)> destroyHandler;
  std::function<int()> idle;
  int stuckCount = 0;
  int expectStuck = 0;
  int exitCount = 0;
  // Stays -1 until exitHook runs; a later exit overwrites the code, while exitCount keeps the
  // number of exits.
  int exitCode = -1;
};

harnessStateDef &hs()
{
  static harnessStateDef s;
  return s;
}

// Returning 0 without a script tells the loop that nothing was done, so a wait with an empty queue
// counts as stuck.
int idleThunk(void *)
{
  if (!hs().idle)
    return 0;
  // Copy: the script may replace itself.
  std::function<int()> fn = hs().idle;
  return fn();
}

// Counts the stuck loop even when it is expected; expectStuck only silences the failure, and must
// be set before the loop runs.
void stuckHook(const char *why)
{
  hs().stuckCount++;
  if (!hs().expectStuck)
    ADD_FAILURE() << "headless event loop: " << why;
}

void exitHook(int code)
{
  hs().exitCount++;
  hs().exitCode = code;
}

void push(const rawEventDef &ev) { headlessPush(&ev); }

rawEventDef raw(int type, int key, int x, int y)
{
  // Zeroed first, so the fields a kind of event does not use are 0.
  rawEventDef ev = {};
  ev.type = type;
  ev.window = key;
  ev.x = x;
  ev.y = y;
  return ev;
}

rawEventDef mouse(int type, int key, int x, int y, int button)
{
  rawEventDef ev = raw(type, key, x, y);
  ev.button = button;
  return ev;
}

rawEventDef keyEvent(int type, int key, int vkey)
{
  rawEventDef ev = raw(type, key, 0, 0);
  ev.vkey = vkey;
  return ev;
}

}  // namespace

void harnessReset()
{
  platformResetAll();
  backendUse(&backendHeadless);
  // Replaced after the platform reset, so anything a callback might record during that reset is
  // dropped too.
  hs() = harnessStateDef();
  trigInit();
  colorTablesInit();
  headlessSetIdle(idleThunk, NULL);
  headlessSetStuckHook(stuckHook);
  platformInit();
  platformSetExitHook(exitHook);
}

void harnessTeardown()
{
  platformResetAll();
  backendStop();
  // Also frees the record vectors and whatever the handlers captured.
  hs() = harnessStateDef();
}

void harnessMouseDown(int key, int x, int y, int button) { push(mouse(RAW_MOUSE_DOWN, key, x, y, button)); }
void harnessMouseUp(int key, int x, int y, int button) { push(mouse(RAW_MOUSE_UP, key, x, y, button)); }
void harnessMouseMove(int key, int x, int y) { push(mouse(RAW_MOUSE_MOVE, key, x, y, 0)); }

void harnessClick(int key, int x, int y, int button)
{
  // Both events are only queued; no window sees the press before a loop runs.
  harnessMouseDown(key, x, y, button);
  harnessMouseUp(key, x, y, button);
}

void harnessWheel(int key, int x, int y, int delta)
{
  int wx = 0, wy = 0, ww, wh;
  headlessWindowRect(key, &wx, &wy, &ww, &wh);
  // With the client area at (100, 50) on the screen, client (10, 20) is sent as (110, 70). Window
  // 0 leaves the choice of target to the dispatcher.
  rawEventDef ev = raw(RAW_WHEEL, 0, wx + x, wy + y);
  ev.delta = delta;
  push(ev);
}

void harnessKeyDown(int key, int vkey) { push(keyEvent(RAW_KEY_DOWN, key, vkey)); }
void harnessKeyUp(int key, int vkey) { push(keyEvent(RAW_KEY_UP, key, vkey)); }

// With ctrl the queue gets Ctrl down, key down, key up, Ctrl up, so Ctrl is held for the whole
// keystroke.
void harnessKey(int key, int vkey, int ctrl)
{
  if (ctrl)
    harnessKeyDown(key, ZVK_LCONTROL);
  harnessKeyDown(key, vkey);
  harnessKeyUp(key, vkey);
  if (ctrl)
    harnessKeyUp(key, ZVK_LCONTROL);
}

void harnessType(int key, const char *text)
{
  // Read as unsigned bytes: 0xE9 must arrive as 233, not as a negative number where char is
  // signed.
  for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
    rawEventDef ev = raw(RAW_CHAR, key, 0, 0);
    ev.ch = *p;
    push(ev);
  }
}

void harnessExpose(int key, int x, int y, int w, int h)
{
  rawEventDef ev = raw(RAW_EXPOSE, key, x, y);
  ev.w = w;
  ev.h = h;
  push(ev);
}

void harnessUserResize(int key, int width, int height)
{
  // A resize carries the new size in x and y, unlike an expose, which uses w and h.
  push(raw(RAW_RESIZE, key, width, height));
}

void harnessUserClose(int key)
{
  push(raw(RAW_CLOSE, key, 0, 0));
}

void harnessUserActivate(int key)
{
  rawEventDef ev = raw(RAW_ACTIVATE, key, 0, 0);
  ev.state = RAW_ACTIVE;
  push(ev);
}

void harnessQuit()
{
  push(raw(RAW_QUIT, 0, 0, 0));
}

int harnessNow() { return clockMs(); }
void harnessAdvance(int ms) { headlessAdvanceClock(ms); }
void harnessDrain() { eventLoop(0); }
void harnessSetIdle(std::function<int()> fn) { hs().idle = fn; }
int harnessStuckCount() { return hs().stuckCount; }
void harnessExpectStuck(int expect) { hs().expectStuck = expect; }
int harnessExitCount() { return hs().exitCount; }
int harnessExitCode() { return hs().exitCode; }

// These are references to the live records: dispatching more events may reallocate the vectors, so
// keep no reference to an element across a loop.
std::vector<harnessEventDef> &harnessEvents() { return hs().events; }
std::vector<harnessPaintDef> &harnessPaints() { return hs().paints; }
std::vector<int> &harnessDestroys() { return hs().destroys; }

void harnessClearRecords()
{
  hs().events.clear();
  hs().paints.clear();
  hs().destroys.clear();
}

// Returns copies, which stay valid after harnessClearRecords.
std::vector<harnessEventDef> harnessEventsOfKind(int kind)
{
  std::vector<harnessEventDef> out;
  for (const harnessEventDef &e : hs().events)
    if (e.kind == kind)
      out.push_back(e);
  return out;
}

void harnessSetHandler(harnessHandler fn) { hs().handler = fn; }
void harnessSetDestroyHandler(std::function<void(int)> fn) { hs().destroyHandler = fn; }

void harnessOnPaint(int key, int whole) { hs().paints.push_back({key, whole}); }

int harnessOnEvent(int key, int kind, int x, int y, int code)
{
  // Recorded before the handler runs, so the handler finds its own event last in harnessEvents.
  hs().events.push_back({key, kind, x, y, code});
  if (!hs().handler)
    return 1;
  // Called through a copy, because the handler may call harnessSetHandler and so destroy the
  // function being run.
  harnessHandler fn = hs().handler;
  return fn(key, kind, x, y, code);
}

void harnessOnDestroy(int key)
{
  hs().destroys.push_back(key);
  if (hs().destroyHandler) {
    // A copy for the same reason: the handler may replace itself.
    std::function<void(int)> fn = hs().destroyHandler;
    fn(key);
  }
}

int harnessOpenWindow(const char *title, int width, int height, int hPos, int vPos)
{
  return openWindow(hPos, vPos, title, width, height, 1, harnessOnPaint, harnessOnEvent, harnessOnDestroy);
}
