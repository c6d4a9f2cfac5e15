// The event loops.  Messages come in this order of priority: characters
// posted by key downs, backend events, paints owed to invalid windows, the
// system timer.  Before waiting (and before a drain returns) every dirty
// window is presented.
#include "router.h"
#include "timer.h"
#include "wingraphint.h"

// One timed eventLoop.  The limit timer and the end flag belong to the call,
// so nested timed loops never touch each other's limit.
struct loopFrameDef {
  int timerId;   // the limit timer; 0 once removed
  int expired;   // the limit passed
};

static void eventLoopTimeout(void *arg)
{
  loopFrameDef *frame = (loopFrameDef *)arg;
  if (frame->timerId)
    timerRemove(frame->timerId);
  frame->timerId = 0;
  frame->expired = 1;
}

static int elapsedSince(int then) { return (int)((uint32_t)clockMs() - (uint32_t)then); }

// The paint owed to the first invalid window, as a message.
static int paintTake(rawEventDef *ev)
{
  for (int i = 0; i < wg.count; i++) {
    windowDef *w = &wg.windows[i];
    if (!w->invalid)
      continue;
    rawEventDef p = {};
    p.type = RAW_PAINT;
    p.window = w->windowKey;
    p.x = w->invalidRect.left;
    p.y = w->invalidRect.top;
    p.w = w->invalidRect.right - w->invalidRect.left;
    p.h = w->invalidRect.bottom - w->invalidRect.top;
    *ev = p;
    return 1;
  }
  return 0;
}

// The next message.  0 when there is none now: always for a poll (mayWait
// 0); after a wait that timed out (capMs reached, or the headless idle
// script acted) so the caller can look at its flags again.
static int nextMessage(rawEventDef *ev, int mayWait, int capMs)
{
  const backendDef *b = backendCurrent();
  if (!b || wg.aborted)
    return 0;
  if (windowPostedTake(ev))
    return 1;
  b->pump();
  if (routerWait(b, 0, ev) == BACKEND_EVENT)
    return 1;
  if (paintTake(ev))
    return 1;
  int wait = -1;
  if (timerSystemArmed()) {
    int left = (int)((uint32_t)timerSystemDue() - (uint32_t)clockMs());
    if (left <= 0) {
      *ev = rawEventDef{};
      ev->type = RAW_TIMER;
      return 1;
    }
    wait = left;
  }
  windowsPresent();
  if (!mayWait)
    return 0;
  if (capMs >= 0 && (wait < 0 || capMs < wait))
    wait = capMs;
  int r = routerWait(b, wait, ev);
  if (r == BACKEND_EVENT)
    return 1;
  if (r == BACKEND_NEVER)
    windowAbortLoops();
  return 0;
}

int eventLoop(int timeoutMs)
{
  int timed = timeoutMs != EVENT_LOOP_FOREVER;
  int drain = timed && timeoutMs <= 0;
  int wasRunning = wg.running;
  int start = clockMs();
  int result = 1;
  loopFrameDef frame = {0, 0};
  if (timed && !drain)
    frame.timerId = timerAdd(timeoutMs, eventLoopTimeout, &frame);
  while (wg.running && !frame.expired && !wg.aborted) {
    // Inside a timer action the timers cannot run, and a limit timer that
    // could not be made (memory ran out) never runs: the loop then watches
    // its limit itself.
    int cap = -1;
    if (timed && !drain && (timersBusy() || !frame.timerId)) {
      cap = timeoutMs - elapsedSince(start);
      if (cap <= 0) {
        eventLoopTimeout(&frame);
        break;
      }
    }
    rawEventDef ev;
    if (!nextMessage(&ev, !drain, cap)) {
      if (drain)
        break;
      continue;
    }
    result = windowDispatch(&ev);
  }
  if (timed) {
    eventLoopTimeout(&frame);
    // A 0 inside a timed loop ends only that loop.
    if (wasRunning && !wg.aborted)
      wg.running = 1;
  }
  return result;
}

int mainLoop()
{
  int result = 1;
  wg.running = 1;
  while (wg.running && !wg.aborted)
    result = eventLoop(EVENT_LOOP_FOREVER);
  if (!wg.aborted)
    wg.running = 1;
  return result;
}

void stopMainLoop() { wg.running = 0; }

void flushEvents()
{
  modalNestingUp();
  eventLoop(10);
}

void modalNestingUp() { wg.modalNesting++; }
void modalNestingDown() { wg.modalNesting--; }
int modalNestingCount() { return wg.modalNesting; }

void inputHoldUp() { wg.inputHeld++; }

void inputHoldDown()
{
  if (wg.inputHeld <= 0 || --wg.inputHeld > 0)
    return;
  for (int i = 0; i < wg.heldCount; i++)
    windowPost(&wg.heldInput[i]);
  wg.heldCount = 0;
}
