// Software timers sharing one system timer, and the millisecond clock.
// Timers are checked when the system timer runs out (the event loop hands
// that over as a timer message); every timer whose period has passed runs,
// then the system timer is armed for the nearest next deadline.
#pragma once

#include <stdint.h>

#include "list.h"

typedef void (*timerFn)(void *arg);

// One periodic timer; an item of the timer list, named by its list id.
struct timerDef {
  int lastClock;  // clockMs() when the timer last ran or was added
  int period;     // ms, at least 1
  timerFn fn;     // the action
  void *arg;      // handed to fn
};

// Monotonic milliseconds from the backend (virtual under the headless
// backend); never CPU time, so idle timers run.  Wraps after about 24 days;
// the timers compare differences, so the wrap is harmless.
int clockMs();

// A new timer of periodMs (below 1 becomes 1); fn(arg) first runs one period
// later.  Runs timersRun, which arms the system timer.  Returns its id (> 0),
// 0 when memory runs out.
int timerAdd(int periodMs, timerFn fn, void *arg);

// Unlinks and frees the timer; unknown ids are ignored.  The system timer is
// left as it is and re-armed when it next runs out.
void timerRemove(int id);

// Runs every due timer, one at a time, rescanning from the front after each
// (actions may add and remove timers), then arms the system timer for the
// nearest deadline, or stops it when no timer is left.  A call made while an
// action runs (from a nested event loop) does nothing.
void timersRun();

// The system timer: 1 while armed, and the clockMs() value it runs out at.
int timerSystemArmed();
int timerSystemDue();
// Stops the system timer (the event loop does this before timersRun).
void timerSystemStop();
// 1 while timersRun is running actions.
int timersBusy();
// The timer list (read only).
listDef *timerList();

// Tests: frees every timer, stops the system timer, clears the guard.
void timersReset();
