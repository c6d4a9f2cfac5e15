// Test program entry: GoogleTest with a per-test leak and fault check on the
// debug allocator.  Blocks the allocator tracks stay reachable from its table,
// so LeakSanitizer cannot see them; this listener fails any test that leaves a
// block it made alive.  The allocator's guards see overruns AddressSanitizer
// cannot (inside a pool's one block), and a bad free it refuses is no crash:
// the listener also fails any test during which the allocator reported a
// fault, with the allocator's report.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZV_HAVE_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_HAVE_SANITIZER 1
#endif
#endif
#ifdef ZV_HAVE_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

#include "zvmem.h"
#include "testkit.h"

namespace {

struct leakScanDef {
  int64_t fromSerial;
  int count;
  std::string text;
};

void collect(const void *, int64_t size, const char *file, int line, int64_t serial, void *ctx)
{
  leakScanDef *scan = (leakScanDef *)ctx;
  if (serial < scan->fromSerial)
    return;
  scan->count++;
  if (scan->count <= 10) {
    char buf[512];
    snprintf(buf, sizeof buf, "  block %lld: %s:%d size %lld\n", (long long)serial, file ? file : "?", line, (long long)size);
    scan->text += buf;
  }
}

// The allocator's fault reports since the current test started (memReset,
// which tests call, clears memFaultCount but not this), and those made while
// no test ran.
struct faultLogDef {
  int running;
  int64_t count;
  std::string text;
  int64_t outside;
  std::string outsideText;
};

faultLogDef faults;

void noteFault(const char *text)
{
  int64_t &count = faults.running ? faults.count : faults.outside;
  std::string &log = faults.running ? faults.text : faults.outsideText;
  if (++count <= 10)
    log += std::string("  ") + text;
}

class LeakListener : public testing::EmptyTestEventListener {
  int64_t startSerial = 0;

 public:
  void OnTestStart(const testing::TestInfo &) override
  {
    startSerial = memAllocationCount();
    faults.running = 1;
    faults.count = 0;
    faults.text.clear();
  }
  void OnTestEnd(const testing::TestInfo &info) override
  {
    faults.running = 0;
    if (faults.count > 0 && !testkitFaultCheckSuspended()) {
      fprintf(stderr, "%s.%s: the allocator reported %lld faults:\n%s", info.test_suite_name(), info.name(),
              (long long)faults.count, faults.text.c_str());
      ADD_FAILURE() << "the allocator reported " << faults.count << " faults (bad free or overwritten guard)";
    }
    testkitSuspendFaultCheck(0);
    testRemoveTempDirs();
    if (testkitLeakCheckSuspended())
      return;
    leakScanDef scan{startSerial, 0, std::string()};
    memForEachLive(collect, &scan);
    if (scan.count > 0) {
      fprintf(stderr, "%s.%s leaked %d tracked blocks:\n%s", info.test_suite_name(), info.name(), scan.count,
              scan.text.c_str());
      ADD_FAILURE() << "test leaked " << scan.count << " debug-allocator blocks";
    }
  }
};

// A process that runs many tests (a shuffled part of a suite) must name the
// test it dies in: a sanitizer's report, an abort or a crash would otherwise
// leave only the part's name.  The message is made when the test starts, so
// that a signal handler only writes it.
char dyingText[1024];

void noteRunning(const testing::TestInfo *info)
{
  if (info)
    snprintf(dyingText, sizeof dyingText, "\nthe test program died in the middle of %s.%s: failed\n",
             info->test_suite_name(), info->name());
  else
    dyingText[0] = 0;
}

void tellDying()
{
  if (dyingText[0] && write(2, dyingText, strlen(dyingText)) < 0)
    return;
}

void dyingOnSignal(int sig)
{
  tellDying();
  signal(sig, SIG_DFL);
  raise(sig);
}

// The sanitizers report and end the program themselves (their own SEGV
// handler among them); they call tellDying through their death callback.
// Other fatal signals get a handler that names the test and dies by the same
// signal; one the runtime already handles is left to it.
void watchDying()
{
#ifdef ZV_HAVE_SANITIZER
  __sanitizer_set_death_callback(tellDying);
#endif
  static const int fatal[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
  for (int sig : fatal) {
    struct sigaction old;
    if (sigaction(sig, NULL, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO))
      continue;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = dyingOnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, NULL);
  }
}

// ZV_TEST_TIMEOUT=<seconds> gives each test of the process that limit (CTest's
// own limit is on the whole process, many tests in a shuffled part): a test
// still running then is named and the program ends failed.  A thread keeps
// the time, not an alarm, which the tests' forked children would inherit.
struct watchdogDef {
  std::mutex lock;
  std::condition_variable wake;
  int seconds;
  int64_t started;  // counts the tests started; the thread sees a new one
  int running;
  std::chrono::steady_clock::time_point deadline;
  std::string name;
};

// Never destroyed: the thread may still wait on it while the program exits.
watchdogDef &watchdog = *new watchdogDef();

void watchdogRun()
{
  std::unique_lock<std::mutex> hold(watchdog.lock);
  for (;;) {
    if (!watchdog.running) {
      watchdog.wake.wait(hold);
      continue;
    }
    int64_t test = watchdog.started;
    if (watchdog.wake.wait_until(hold, watchdog.deadline) != std::cv_status::timeout)
      continue;
    if (!watchdog.running || watchdog.started != test || std::chrono::steady_clock::now() < watchdog.deadline)
      continue;
    fflush(stdout);
    fprintf(stderr, "\n%s still runs after %d seconds (ZV_TEST_TIMEOUT): stopped, failed\n", watchdog.name.c_str(),
            watchdog.seconds);
    fflush(stderr);
    _exit(1);
  }
}

void watchdogStart()
{
  const char *text = getenv("ZV_TEST_TIMEOUT");
  watchdog.seconds = text ? atoi(text) : 0;
  if (watchdog.seconds <= 0)
    return;
  std::thread(watchdogRun).detach();
}

class TimeListener : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo &info) override
  {
    noteRunning(&info);
    if (watchdog.seconds <= 0)
      return;
    std::lock_guard<std::mutex> hold(watchdog.lock);
    watchdog.started++;
    watchdog.running = 1;
    watchdog.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(watchdog.seconds);
    watchdog.name = std::string(info.test_suite_name()) + "." + info.name();
    watchdog.wake.notify_one();
  }
  void OnTestEnd(const testing::TestInfo &) override
  {
    noteRunning(NULL);
    if (watchdog.seconds <= 0)
      return;
    std::lock_guard<std::mutex> hold(watchdog.lock);
    watchdog.running = 0;
    watchdog.wake.notify_one();
  }
};

// A program that ends in the middle of a test (the platform calls exit(0)
// when the last dialog closes and no exit hook is installed) would otherwise
// count as passed with the rest of its tests never run.
int testsDone;

void exitedEarly()
{
  const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
  if (testsDone || testing::internal::InDeathTestChild())
    return;
  fflush(stdout);
  fprintf(stderr, "the test program ended in the middle of %s%s%s (exit called before its tests finished): failed\n",
          t ? t->test_suite_name() : "its run", t ? "." : "", t ? t->name() : "");
  _exit(1);
}

// ZV_SHARD="i/k" runs the i-th (from 0) of k parts of the suite, so that one
// suite's shuffled run can be spread over several processes.  Tests fall into
// parts by a hash of their names and ZV_SHARD_SEED: with the seed changing
// from run to run, every pair of tests comes to share a process in time, as
// in one whole shuffled run.  0 when no part is asked for; -1 on a bad value.
uint64_t nameHash(const std::string &name, uint64_t seed)
{
  uint64_t h = 1469598103934665603ull ^ (seed * 0x9E3779B97F4A7C15ull);
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

int chooseShard()
{
  const char *spec = getenv("ZV_SHARD");
  if (!spec || !*spec)
    return 0;
  int index = -1, count = 0;
  char tail = 0;
  if (sscanf(spec, "%d/%d%c", &index, &count, &tail) != 2 || count < 1 || index < 0 || index >= count) {
    fprintf(stderr, "ZV_SHARD must be i/k with 0 <= i < k, not \"%s\"\n", spec);
    return -1;
  }
  if (GTEST_FLAG_GET(filter) != "*") {
    fprintf(stderr, "ZV_SHARD and --gtest_filter cannot be used together\n");
    return -1;
  }
  const char *seedText = getenv("ZV_SHARD_SEED");
  uint64_t seed = seedText ? strtoull(seedText, NULL, 10) : 0;
  std::string filter;
  int chosen = 0;
  testing::UnitTest *unit = testing::UnitTest::GetInstance();
  for (int s = 0; s < unit->total_test_suite_count(); s++) {
    const testing::TestSuite *suite = unit->GetTestSuite(s);
    for (int t = 0; t < suite->total_test_count(); t++) {
      std::string name = std::string(suite->name()) + "." + suite->GetTestInfo(t)->name();
      if ((int)(nameHash(name, seed) % (uint64_t)count) != index)
        continue;
      filter += (filter.empty() ? "" : ":") + name;
      chosen++;
    }
  }
  // An empty part runs nothing rather than everything.
  GTEST_FLAG_SET(filter, filter.empty() ? "-*" : filter);
  printf("Part %d of %d of the suite (ZV_SHARD_SEED=%llu): %d tests\n", index + 1, count,
         (unsigned long long)seed, chosen);
  return 0;
}

}  // namespace

int main(int argc, char **argv)
{
  testing::InitGoogleTest(&argc, argv);
  if (chooseShard() < 0)
    return 2;
  // First to see a test start and last to see it end: the leak check is part
  // of the test's time and of what a death is blamed on.
  testing::UnitTest::GetInstance()->listeners().Append(new TimeListener);
  testing::UnitTest::GetInstance()->listeners().Append(new LeakListener);
  watchDying();
  watchdogStart();
  memSetFaultHook(noteFault);
  atexit(exitedEarly);
  int rc = RUN_ALL_TESTS();
  testsDone = 1;
  if (faults.outside > 0) {
    fprintf(stderr, "the allocator reported %lld faults outside any test:\n%s", (long long)faults.outside,
            faults.outsideText.c_str());
    rc = 1;
  }
  return rc;
}
