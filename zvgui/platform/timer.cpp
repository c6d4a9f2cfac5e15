// Software timers and the clock (see timer.h).
#include "timer.h"

#include "backend.h"
#include "zvmem.h"

// Runs periodic callbacks from one list, sharing guard, sysArmed and sysDue: timerAdd links a
// record and calls timersRun, which fires what is due and leaves the nearest deadline for
// timerSystemDue to report. An add made inside an action is picked up by the outer loop's rescan.
static listDef *timers;
static int guard;
static int sysArmed;
static int sysDue;

int clockMs()
{
  const backendDef *b = backendCurrent();
  return b ? (int)(uint32_t)b->clockMs() : 0;
}

// now - then without signed overflow when the clock wraps.
static int elapsed(int now, int then) { return (int)((uint32_t)now - (uint32_t)then); }

int timerAdd(int periodMs, timerFn fn, void *arg)
{
  timerDef *t = (timerDef *)memAlloc(sizeof(timerDef));
  if (!t)
    return 0;
  t->lastClock = clockMs();
  t->period = periodMs < 1 ? 1 : periodMs;
  t->fn = fn;
  t->arg = arg;
  int id = listAdd(&timers, t);
  if (!id) {
    memFree(t);
    return 0;
  }
  timersRun();
  return id;
}

void timerRemove(int id)
{
  timerDef *t = (timerDef *)listRemoveId(&timers, id);
  if (t)
    memFree(t);
}

void timersRun()
{
  if (guard)
    return;
  guard = 1;
  while (timers) {
    int now = clockMs();
    int wait = 0x7FFFFFFF;
    timerDef *due = NULL;
    for (listDef *n = timers; n; n = n->next) {
      timerDef *t = (timerDef *)n->item;
      int since = elapsed(now, t->lastClock);
      if (since >= t->period) {
        due = t;
        break;
      }
      if (t->period - since < wait)
        wait = t->period - since;
    }
    if (!due) {
      sysArmed = 1;
      sysDue = (int)((uint32_t)now + (uint32_t)wait);
      guard = 0;
      return;
    }
    // Stamped before the action runs, because the action may remove this timer and free the
    // record. Counting restarts at now, so missed periods are not made up: with period 10, last
    // run 0 and now 35, it fires once and is next due at 45.
    due->lastClock = now;
    due->fn(due->arg);
  }
  sysArmed = 0;
  guard = 0;
}

int timerSystemArmed() { return sysArmed; }
int timerSystemDue() { return sysDue; }
void timerSystemStop() { sysArmed = 0; }
int timersBusy() { return guard; }
listDef *timerList() { return timers; }

void timersReset()
{
  listFreeWith(&timers, listFreeItem);
  guard = 0;
  sysArmed = 0;
  sysDue = 0;
}
