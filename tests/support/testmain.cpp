// Test program entry: GoogleTest with a per-test leak check on the debug
// allocator.  Blocks the allocator tracks stay reachable from its table, so
// LeakSanitizer cannot see them; this listener fails any test that leaves a
// block it made alive.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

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

class LeakListener : public testing::EmptyTestEventListener {
  int64_t startSerial = 0;

 public:
  void OnTestStart(const testing::TestInfo &) override { startSerial = memAllocationCount(); }
  void OnTestEnd(const testing::TestInfo &info) override
  {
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

}  // namespace

int main(int argc, char **argv)
{
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new LeakListener);
  return RUN_ALL_TESTS();
}
