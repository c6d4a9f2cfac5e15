// Event loops and software timers on the virtual clock.
#include <vector>

#include "harness.h"
#include "timer.h"

namespace {

// Checks how event loops end, nest and share the virtual clock with software timers. eventLoop(n)
// runs up to a limit of n milliseconds, kept as a timer in the common timer list, and eventLoop(0)
// handles what is pending; mainLoop goes on until a handler returns 0 or stopMainLoop is called.
// Tests post input first, install a handler or an idle script, run a loop, and then compare the
// clock, the recorded calls and the timer list.
class loops : public platformTest {};

// Passed to timerAdd by address, so a test must remove its timer before the log goes out of scope.
struct fireLogDef {
  std::vector<int> times;
};

// The argument must point to a fireLogDef, as the cast is unchecked.
void logTime(void *arg) { ((fireLogDef *)arg)->times.push_back(clockMs()); }

TEST_F(loops, timersFireAtTheirPeriodsOnTheVirtualClock)
{
  fireLogDef f100, f250;
  int id100 = timerAdd(100, logTime, &f100);
  int id250 = timerAdd(250, logTime, &f250);
  ASSERT_NE(id100, 0);
  ASSERT_NE(id250, 0);
  EXPECT_TRUE(timerSystemArmed());
  EXPECT_EQ(timerSystemDue(), 100);  // the nearer deadline
  eventLoop(550);
  EXPECT_EQ(clockMs(), 550);
  EXPECT_EQ(f100.times, (std::vector<int>{100, 200, 300, 400, 500}));
  EXPECT_EQ(f250.times, (std::vector<int>{250, 500}));
  EXPECT_EQ(listCount(timerList()), 2);  // the loop's limit timer is gone
  // The next deadlines are 600 and 750, and the system timer is set for the nearer one.
  EXPECT_EQ(timerSystemDue(), 600);
  timerRemove(id100);
  timerRemove(id250);
  timerRemove(id250);  // unknown now: ignored
  EXPECT_EQ(timerList(), nullptr);
}

TEST_F(loops, periodZeroIsOneAndSelfRemovalStopsTheSystemTimer)
{
  struct selfDef {
    int id;
    int calls;
  } self = {0, 0};
  // The id is stored after timerAdd returns, which is early enough because the action first runs
  // inside eventLoop.
  self.id = timerAdd(
      0,
      [](void *arg) {
        selfDef *s = (selfDef *)arg;
        s->calls++;
        timerRemove(s->id);
      },
      &self);
  EXPECT_EQ(((timerDef *)timerList()->item)->period, 1);
  eventLoop(20);
  // With a period of 1, a timer that failed to remove itself would be called again within the 20
  // ms.
  EXPECT_EQ(self.calls, 1);
  EXPECT_EQ(timerList(), nullptr);
  EXPECT_FALSE(timerSystemArmed());
}

TEST_F(loops, lateTimersRunOnceAndDoNotMakeUpMissedPeriods)
{
  fireLogDef f;
  int id = timerAdd(100, logTime, &f);
  harnessAdvance(350);  // a long computation
  eventLoop(0);
  // The deadlines at 100, 200 and 300 have passed, yet there is one call, at 350.
  EXPECT_EQ(f.times, (std::vector<int>{350}));
  eventLoop(100);
  // The next period counts from the late call: 350 + 100 = 450, not 400. A deadline that falls on
  // the loop's own limit is still served.
  EXPECT_EQ(f.times, (std::vector<int>{350, 450}));
  timerRemove(id);
}

TEST_F(loops, timedLoopReturnsAfterItsLimit)
{
  EXPECT_EQ(eventLoop(300), 1);
  EXPECT_EQ(clockMs(), 300);
  EXPECT_EQ(timerList(), nullptr);
  // The limit timer alone is enough to wake the loop, so an otherwise idle wait is not counted as
  // stuck.
  EXPECT_EQ(harnessStuckCount(), 0);
}

TEST_F(loops, drainDispatchesWhatIsPendingWithoutWaiting)
{
  int key = harnessOpenWindow("drain", 20, 20);
  harnessType(key, "xyz");
  eventLoop(0);
  EXPECT_EQ(harnessEventsOfKind(ZVEV_KEY).size(), 3u);
  EXPECT_EQ(clockMs(), 0);
  harnessClearRecords();
  EXPECT_EQ(eventLoop(0), 1);  // nothing pending: returns at once
  EXPECT_TRUE(harnessEvents().empty());
  EXPECT_EQ(clockMs(), 0);
  EXPECT_EQ(timerList(), nullptr);
  EXPECT_EQ(harnessStuckCount(), 0);
}

TEST_F(loops, zeroInNestedMainLoopEndsOnlyThatLoop)
{
  int key = harnessOpenWindow("modal", 20, 20);
  harnessType(key, "abc");
  std::vector<std::pair<int, int>> seen;  // character, depth
  int depth = 0;
  harnessSetHandler([&](int, int kind, int, int, int code) {
    // Other kinds must return 1, or an event such as a resize would end the loop before the keys
    // arrive.
    if (kind != ZVEV_KEY)
      return 1;
    seen.push_back({code, depth});
    if (code == 'a') {
      depth++;
      mainLoop();  // a modal loop
      depth--;
      return 1;
    }
    return code == 'b' || code == 'c' ? 0 : 1;
  });
  mainLoop();
  // 'a' opens the inner loop, 'b' ends it at depth 1, and the outer loop then still receives 'c'.
  // If the zero for 'b' ended both loops, 'c' would be missing.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{'a', 0}, {'b', 1}, {'c', 0}}));
  EXPECT_EQ(harnessStuckCount(), 0);
}

TEST_F(loops, zeroInsideATimedLoopEndsOnlyThatLoop)
{
  int key = harnessOpenWindow("wait", 20, 20);
  harnessType(key, "abc");
  int timedEndedAt = -1;
  std::vector<int> seen;
  harnessSetHandler([&](int, int kind, int, int, int code) {
    if (kind != ZVEV_KEY)
      return 1;
    seen.push_back(code);
    if (code == 'a') {
      eventLoop(1000);  // a script's wait
      timedEndedAt = clockMs();
      return 1;
    }
    return 0;
  });
  mainLoop();
  EXPECT_EQ(seen, (std::vector<int>{'a', 'b', 'c'}));
  EXPECT_EQ(timedEndedAt, 0);  // 'b' ended the wait at once
  // The limit timer must go even when the loop ends before its 1000 ms are over.
  EXPECT_EQ(timerList(), nullptr);
}

TEST_F(loops, nestedTimedLoopsEachKeepTheirOwnLimit)
{
  int key = harnessOpenWindow("nested", 20, 20);
  harnessType(key, "a");
  int innerEnd = -1;
  harnessSetHandler([&](int, int kind, int, int, int) {
    if (kind == ZVEV_KEY) {
      eventLoop(50);
      innerEnd = clockMs();
    }
    return 1;
  });
  eventLoop(1000);
  // The inner loop starts at 0 and stops at its own limit of 50, leaving the outer limit of 1000
  // in force.
  EXPECT_EQ(innerEnd, 50);
  EXPECT_EQ(clockMs(), 1000);  // the outer loop ran to its own limit
  EXPECT_EQ(timerList(), nullptr);  // no limit timer left behind

  // Nothing left over ends a later loop early.
  harnessSetHandler(nullptr);
  // Starts at 1000, so a full run ends at 1000 + 2000 = 3000.
  eventLoop(2000);
  EXPECT_EQ(clockMs(), 3000);
}

TEST_F(loops, outerLimitPassingDuringAModalLoopEndsTheOuterLoopAfterIt)
{
  int key = harnessOpenWindow("modal", 20, 20);
  harnessType(key, "a");
  int closeAt = 0;
  harnessSetHandler([&](int, int kind, int, int, int code) {
    if (kind == ZVEV_KEY && code == 'a') {
      mainLoop();  // modal, ended by the idle script at 500
      return 1;
    }
    return kind == ZVEV_KEY && code == 'q' ? 0 : 1;
  });
  fireLogDef tick;
  int id = timerAdd(250, logTime, &tick);  // keeps the clock moving inside the modal loop
  // Returns 1 when it has posted input and 0 when it has nothing to add. closeAt doubles as a
  // flag, so 'q' is typed once.
  harnessSetIdle([&]() {
    if (clockMs() >= 500 && !closeAt) {
      closeAt = clockMs();
      harnessType(key, "q");
      return 1;
    }
    return 0;
  });
  eventLoop(100);
  EXPECT_EQ(closeAt, 500);
  EXPECT_EQ(clockMs(), 500);  // the outer limit had passed: it ended right after the modal loop
  timerRemove(id);
  EXPECT_EQ(timerList(), nullptr);
}

TEST_F(loops, timedLoopInsideATimerActionStillEnds)
{
  struct ctxDef {
    int id;
    int endedAt;
  } ctx = {0, -1};
  ctx.id = timerAdd(
      10,
      [](void *arg) {
        ctxDef *c = (ctxDef *)arg;
        // Removed before the nested loop, so the action runs once and the list is empty at the
        // end.
        timerRemove(c->id);
        eventLoop(40);  // timers cannot run in here
        c->endedAt = clockMs();
      },
      &ctx);
  eventLoop(100);
  // The action starts at 10 and its loop lasts 40, hence 50; the outer loop then goes on to 100.
  EXPECT_EQ(ctx.endedAt, 50);
  EXPECT_EQ(clockMs(), 100);
  EXPECT_EQ(timerList(), nullptr);
}

TEST_F(loops, stopMainLoopEndsTheInnermostLoopAfterTheEvent)
{
  int key = harnessOpenWindow("stop", 20, 20);
  harnessType(key, "ab");
  std::vector<int> seen;
  harnessSetHandler([&](int, int kind, int, int, int code) {
    if (kind == ZVEV_KEY) {
      seen.push_back(code);
      stopMainLoop();
    }
    return 1;
  });
  // The handler returns 1 throughout, so the stop request ends the loop, and the result is 1
  // rather than the 0 of a loop ended by its handler.
  EXPECT_EQ(mainLoop(), 1);
  EXPECT_EQ(seen, (std::vector<int>{'a'}));
  // 'b' stays queued, because the loop ends before taking another event.
  EXPECT_EQ(headlessQueueLength(), 1);
}

TEST_F(loops, idleScriptAnswersAModalLoop)
{
  int key = harnessOpenWindow("dialog", 100, 50);
  int answered = 0;
  harnessSetIdle([&]() {
    if (answered)
      return 0;
    answered = 1;
    harnessClick(key, 40, 20);  // the OK button
    return 1;
  });
  // A click is a button down and a button up; the loop ends on the up, so both are handled.
  harnessSetHandler([](int, int kind, int x, int, int) { return kind == ZVEV_LEFT_UP && x == 40 ? 0 : 1; });
  EXPECT_EQ(mainLoop(), 0);
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(harnessStuckCount(), 0);
}

TEST_F(loops, aLoopThatWouldWaitForEverFailsInsteadOfHanging)
{
  harnessExpectStuck(1);
  harnessOpenWindow("alone", 10, 10);
  mainLoop();
  EXPECT_EQ(harnessStuckCount(), 1);
  EXPECT_TRUE(platformLoopsAborted());
  // A repeating timer and nothing else: virtual time runs out instead.
  harnessReset();
  harnessExpectStuck(1);
  fireLogDef f;
  int id = timerAdd(1000, logTime, &f);
  mainLoop();
  EXPECT_EQ(harnessStuckCount(), 1);
  timerRemove(id);
}

TEST_F(loops, flushEventsRaisesTheNestingCounterAndRunsTenMilliseconds)
{
  EXPECT_EQ(modalNestingCount(), 0);
  flushEvents();
  // flushEvents leaves the counter raised; a modalNestingDown has to balance it.
  EXPECT_EQ(modalNestingCount(), 1);
  EXPECT_EQ(clockMs(), 10);
  modalNestingDown();
  EXPECT_EQ(modalNestingCount(), 0);
  modalNestingUp();
  EXPECT_EQ(modalNestingCount(), 1);
}

TEST_F(loops, audioDoneReachesItsHook)
{
  // Static, because a lambda without captures can still reach it; hence the clear before use.
  static std::vector<int> done;
  done.clear();
  platformSetAudioDoneHook([](int index) { done.push_back(index); });
  const backendDef *b = backendCurrent();
  int16_t samples[4] = {};
  ASSERT_TRUE(b->audioOpen(22050));
  ASSERT_TRUE(b->audioQueue(2, samples, 4));
  EXPECT_EQ(headlessAudioPending(), 1);
  headlessAudioFinishOne();
  eventLoop(0);
  // The hook receives the index given to audioQueue, here 2.
  EXPECT_EQ(done, (std::vector<int>{2}));
  b->audioClose();
}

TEST_F(loops, heldInputWaitsWhilePaintsGoOnAndEscapeIsTakenThere)
{
  int key = harnessOpenWindow("held", 60, 40);
  harnessDrain();
  harnessClearRecords();
  // Holds are counted: two calls need two inputHoldDown calls before input flows again.
  inputHoldUp();
  inputHoldUp();
  harnessClick(key, 10, 12);
  harnessMouseMove(key, 20, 22);
  harnessKey(key, ZVK_ESCAPE);
  harnessType(key, "q");
  harnessExpose(key, 0, 0, 0, 0);
  eventLoop(0);
  EXPECT_TRUE(harnessEvents().empty());
  // The expose is handled although the input posted before it is still waiting.
  EXPECT_FALSE(harnessPaints().empty());
  inputHoldDown();
  eventLoop(0);
  EXPECT_TRUE(harnessEvents().empty());  // still held by the outer hold
  inputHoldDown();
  eventLoop(0);
  // The click and the key in their order; the move and Escape are gone.
  std::vector<int> kinds;
  for (const harnessEventDef &e : harnessEvents()) {
    kinds.push_back(e.kind);
    EXPECT_NE(e.kind, ZVEV_MOVE);
    if (e.kind == ZVEV_KEY) {
      EXPECT_NE(e.code, 27);
    }
  }
  EXPECT_EQ(kinds, (std::vector<int>{ZVEV_LEFT_DOWN, ZVEV_LEFT_UP, ZVEV_KEY}));
  EXPECT_EQ(harnessEvents().back().code, 'q');
}

}  // namespace
