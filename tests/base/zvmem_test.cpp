#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "imgfile.h"
#include "raster.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

// Runs the allocator in developer mode inside a fresh folder and returns the
// text of "mem.dbg" after memReport.
class MemDevMode : public testing::Test {
 protected:
  std::string dir, oldCwd;
  void SetUp() override
  {
    ASSERT_TRUE(testEnterTempDir("mem", &dir, &oldCwd));
    memReset();
  }
  void TearDown() override
  {
    memReset();
    unsetenv("ZVDEV");
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
  }
  std::string report()
  {
    memReport();
    return testReadFile(dir + "/mem.dbg");
  }
};

TEST(Mem, SizeZeroGivesNullAndCountsNothing)
{
  int64_t before = memAllocationCount();
  EXPECT_EQ(nullptr, memAlloc(0));
  EXPECT_EQ(nullptr, memAlloc(-3));
  EXPECT_EQ(before, memAllocationCount());
}

TEST(Mem, BlocksAreAlignedTrackedAndFreed)
{
  int64_t live = memLiveBlocks(), bytes = memBytesAllocated();
  void *p[7];
  for (int i = 0; i < 7; i++) {
    p[i] = memAlloc(i + 1);
    ASSERT_NE(nullptr, p[i]);
    EXPECT_EQ(0u, (uintptr_t)p[i] % 16) << "caller's area holds doubles and pointers";
    memset(p[i], 0xEE, (size_t)i + 1);
    EXPECT_TRUE(memIsLive(p[i]));
  }
  EXPECT_EQ(live + 7, memLiveBlocks());
  EXPECT_EQ(bytes + 28, memBytesAllocated());
  for (void *q : p)
    memFree(q);
  EXPECT_EQ(live, memLiveBlocks());
  EXPECT_EQ(bytes, memBytesAllocated());
  char *s = memStrdup("abc");
  EXPECT_STREQ("abc", s);
  memFree(s);
  EXPECT_EQ(nullptr, memStrdup(NULL));
}

void noteSerial(const void *ptr, int64_t, const char *, int, int64_t serial, void *ctx)
{
  std::pair<const void *, int64_t> *want = (std::pair<const void *, int64_t> *)ctx;
  if (ptr == want->first)
    want->second = serial;
}

int64_t serialOf(const void *p)
{
  std::pair<const void *, int64_t> want(p, -1);
  memForEachLive(noteSerial, &want);
  return want.second;
}

// Long sessions pass 2^31 allocations: the counter and the serials must go on
// growing (an int counter overflowed there, aborting under the test flags).
TEST(Mem, SerialsKeepGrowingPastTwoToThe31)
{
  int64_t from = memAllocationCount() + ((int64_t)1 << 31) - 2;
  memSetNextSerialForTests(from);
  void *p[4];
  for (void *&q : p)
    q = memAlloc(8);
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(from + i, serialOf(p[i]));
  EXPECT_EQ(from + 4, memAllocationCount());
  EXPECT_GT(memAllocationCount(), (int64_t)INT32_MAX);
  for (void *q : p)
    memFree(q);
}

// The switch fails exactly the n-th allocation from now, once, and says when
// it has happened.
TEST(Mem, FailNthFailsThatAllocationOnly)
{
  int64_t live = memLiveBlocks();
  memFailNth(3);
  EXPECT_EQ(3, memFailPending());
  void *a = memAlloc(8), *b = memCalloc(2, 8);
  EXPECT_NE(nullptr, a);
  EXPECT_NE(nullptr, b);
  EXPECT_EQ(nullptr, memAlloc(0)) << "a refused size does not count";
  EXPECT_EQ(1, memFailPending());
  EXPECT_EQ(nullptr, memStrdup("third"));
  EXPECT_FALSE(memFailPending());
  void *c = memAlloc(8);
  EXPECT_NE(nullptr, c) << "later allocations succeed";
  memFree(a);
  memFree(b);
  memFree(c);
  EXPECT_EQ(live, memLiveBlocks());
  memFailNth(1);
  memFailNth(0);
  EXPECT_FALSE(memFailPending());
  void *d = memAlloc(8);
  EXPECT_NE(nullptr, d) << "0 turns the switch off";
  memFree(d);
}

// Growth keeps the elements, zeroes the new ones and doubles from the current
// capacity (or first); above max, or out of memory, nothing changes.
TEST(Mem, GrowDoublesKeepsAndRefuses)
{
  struct {
    int64_t cap, need, first, max;
    int ok;
    int64_t after;
  } rows[] = {
      {0, 1, 4, 0, 1, 4},     // first block
      {0, 9, 4, 0, 1, 16},    // doubled from first until need fits
      {4, 3, 8, 0, 1, 4},     // already large enough
      {4, 5, 8, 0, 1, 8},     // doubled from the capacity, not first
      {4, 5, 8, 6, 1, 6},     // stops at max
      {4, 7, 8, 6, 0, 4},     // need above max
  };
  for (auto &r : rows) {
    int *a = r.cap ? (int *)memCalloc(r.cap, sizeof(int)) : NULL;
    for (int64_t i = 0; i < r.cap; i++)
      a[i] = (int)i + 1;
    void *p = a;
    int64_t cap = r.cap;
    EXPECT_EQ(r.ok, memGrow(&p, &cap, r.need, sizeof(int), r.first, r.max)) << r.need;
    EXPECT_EQ(r.after, cap) << r.need;
    for (int64_t i = 0; i < cap; i++)
      EXPECT_EQ(i < r.cap ? i + 1 : 0, ((int *)p)[i]) << r.need;
    memFree(p);
  }
  int64_t live = memLiveBlocks();
  void *p = memCalloc(2, sizeof(int));
  int64_t cap = 2;
  memFailNth(1);
  EXPECT_EQ(0, memGrow(&p, &cap, 3, sizeof(int), 1));
  EXPECT_EQ(2, cap);
  EXPECT_TRUE(memIsLive(p)) << "the old block stays";
  memFree(p);
  EXPECT_EQ(live, memLiveBlocks());
}

// A resized block keeps its first bytes and its guards, counts its new size
// and stays one live block; what is no block of its own, or a failing
// allocation, leaves everything as it was.
TEST(Mem, ResizeKeepsBytesAndRefusesWhatIsNoBlock)
{
  int64_t live = memLiveBlocks(), bytes = memBytesAllocated(), faults = memFaultCount();
  unsigned char *p = (unsigned char *)memAlloc(40);
  ASSERT_NE(nullptr, p);
  for (int i = 0; i < 40; i++)
    p[i] = (unsigned char)i;
  const int64_t sizes[] = {100, 3000, 200000, 24, 64};
  for (int64_t size : sizes) {
    unsigned char *q = (unsigned char *)memResize(p, size);
    ASSERT_NE(nullptr, q) << size;
    EXPECT_EQ(0u, (uintptr_t)q % 16) << size;
    for (int i = 0; i < 24; i++)
      ASSERT_EQ(i, q[i]) << size;
    memset(q + 24, 0xEE, (size_t)size - 24);
    EXPECT_TRUE(memIsLive(q)) << size;
    EXPECT_EQ(live + 1, memLiveBlocks()) << size;
    EXPECT_EQ(bytes + size, memBytesAllocated()) << size;
    p = q;
  }
  EXPECT_EQ(nullptr, memResize(p, 0));
  EXPECT_EQ(nullptr, memResize(NULL, 8));
  EXPECT_EQ(nullptr, memResize(p + 16, 8)) << "no block starts there";
  memFailNth(1);
  EXPECT_EQ(nullptr, memResize(p, 4096));
  EXPECT_TRUE(memIsLive(p)) << "the block stays as it was";
  EXPECT_EQ(bytes + 64, memBytesAllocated());
  p[64] = 0;  // the back guard
  EXPECT_EQ(nullptr, memResize(p, 128)) << "a damaged block is left to memFree to report";
  p[64] = 0x35;
  memFree(p);
  EXPECT_EQ(live, memLiveBlocks());
  EXPECT_EQ(faults, memFaultCount());
  memPoolDef *pool = memPoolNew(2, 64);
  void *small = memPoolAlloc(pool, 16);
  EXPECT_EQ(nullptr, memResize(small, 32)) << "a pool's small block is not one of its own";
  memFree(small);
  memPoolDone(pool);
}

TEST(Mem, ManyLiveBlocksGrowTheTable)
{
  const int n = 200000;
  void **p = (void **)malloc(sizeof(void *) * n);
  for (int i = 0; i < n; i++)
    p[i] = memAlloc(8);
  for (int i = 0; i < n; i += 7)
    EXPECT_TRUE(memIsLive(p[i]));
  for (int i = n - 1; i >= 0; i--)
    memFree(p[i]);
  free(p);
}

// Giving back pages inside a block: those whole pages read as zeros, the
// bytes around them (a page's part at either end) are kept, and the block
// frees without a guard report; a NULL or sub-page range does nothing.
TEST(Mem, ReleasingPagesKeepsTheBytesAroundThemAndTheGuards)
{
  int64_t live = memLiveBlocks();
  memRelease(NULL, 1 << 20);
  const int64_t size = ((int64_t)1 << 20) + 13;
  unsigned char *p = (unsigned char *)memAlloc(size);
  ASSERT_NE(nullptr, p);
  memset(p, 0x77, (size_t)size);
  memRelease(p + 10, 100);  // no whole page inside
  EXPECT_EQ(0x77, p[10]);
  EXPECT_EQ(0x77, p[109]);
  int64_t from = 1000, to = size - 1000;
  memRelease(p + from, to - from);
  uintptr_t a = ((uintptr_t)(p + from) + 4095) & ~(uintptr_t)4095, b = (uintptr_t)(p + to) & ~(uintptr_t)4095;
  ASSERT_LT(a, b);
  int64_t wrong = 0;
  for (int64_t i = 0; i < size; i++) {
    uintptr_t at = (uintptr_t)(p + i);
    wrong += p[i] != (at >= a && at < b ? 0 : 0x77);
  }
  EXPECT_EQ(0, wrong);
  memFree(p);  // guards intact: freed without a report
  EXPECT_EQ(live, memLiveBlocks());
}

// The VmFlags of the mapping holding address a, from /proc/self/smaps; empty
// when none holds it.
std::string mappingFlags(uintptr_t a)
{
  FILE *f = fopen("/proc/self/smaps", "r");
  if (!f)
    return "";
  char line[512];
  bool inside = false;
  std::string flags;
  while (fgets(line, sizeof line, f)) {
    unsigned long lo, hi;
    if (sscanf(line, "%lx-%lx ", &lo, &hi) == 2 && strchr(line, '-') < strchr(line, ' '))
      inside = a >= lo && a < hi;
    else if (inside && !strncmp(line, "VmFlags:", 8)) {
      flags = line + 8;
      break;
    }
  }
  fclose(f);
  return flags;
}

TEST(Mem, LargeBlocksAskForHugePages)
{
  if (access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) != 0)
    GTEST_SKIP() << "no huge pages on this system";
  // (A smaller block may lie where a large one was advised before and was
  // freed, so only the large block's pages tell.)
  const uintptr_t huge = (uintptr_t)2 << 20;
  unsigned char *large = (unsigned char *)memAlloc((int64_t)6 << 20);
  ASSERT_NE(nullptr, large);
  uintptr_t inner = ((uintptr_t)large + huge - 1) & ~(huge - 1);
  // Its last part told to take 4 KB pages again before it is written; the
  // whole 2 MB page before it keeps its advice, every byte its value.
  unsigned char *tail = (unsigned char *)inner + huge;
  memAdviseSmallPages(NULL, 1 << 20);
  memAdviseSmallPages(tail, large + ((size_t)6 << 20) - tail);
  memset(large, 2, (size_t)6 << 20);
  EXPECT_NE(std::string::npos, mappingFlags(inner).find(" hg")) << mappingFlags(inner);
  EXPECT_NE(std::string::npos, mappingFlags((uintptr_t)tail).find(" nh")) << mappingFlags((uintptr_t)tail);
  EXPECT_EQ(std::string::npos, mappingFlags((uintptr_t)tail).find(" hg")) << mappingFlags((uintptr_t)tail);
  for (size_t i = 0; i < ((size_t)6 << 20); i += 4093)
    ASSERT_EQ(2, large[i]) << i;
  memFree(large);  // guards intact: freed without a report
}

TEST(Mem, PopulatingABlockKeepsItsBytesAndGuards)
{
  int64_t live = memLiveBlocks();
  memPopulate(NULL, 1 << 20);
  // Below the size worth a call, at it, and well past it with an odd end.
  for (int64_t size : {(int64_t)100, (int64_t)256 << 10, ((int64_t)3 << 20) + 13}) {
    unsigned char *p = (unsigned char *)memAlloc(size);
    ASSERT_NE(nullptr, p);
    for (int64_t i = 0; i < size; i += 4093)
      p[i] = (unsigned char)(i * 7 + 1);
    p[size - 1] = 0xA5;
    memPopulate(p, size);
    for (int64_t i = 0; i < size; i += 4093)
      EXPECT_EQ((unsigned char)(i * 7 + 1), p[i]) << "size " << size << " at " << i;
    EXPECT_EQ(0xA5, p[size - 1]);
    memFree(p);  // guards intact: freed without a report
    EXPECT_EQ(live, memLiveBlocks()) << "size " << size;
  }
  // A pool large enough to be populated when made.
  memPoolDef *pool = memPoolNew(100000, 1600000);
  ASSERT_NE(nullptr, pool);
  int *a = (int *)memPoolAlloc(pool, 16);
  ASSERT_NE(nullptr, a);
  memset(a, 0x5A, 16);
  memPoolDone(pool);
  memFree(a);
  EXPECT_EQ(live, memLiveBlocks());
}

TEST(MemPool, BlocksGoOneByOneAndThePoolWithTheLast)
{
  int64_t live = memLiveBlocks(), pools = memLivePools();
  memPoolDef *pool = memPoolNew(3, 4 + 12 + 6);
  ASSERT_NE(nullptr, pool);
  memFailNth(1);  // blocks from the pool's room never fail
  char *a = (char *)memPoolAlloc(pool, 4), *b = (char *)memPoolAlloc(pool, 12), *c = (char *)memPoolAlloc(pool, 6);
  EXPECT_EQ(1, memFailPending());
  memFailNth(0);
  for (char *p : {a, b, c}) {
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, (uintptr_t)p % 4);
    EXPECT_TRUE(memIsLive(p));
  }
  memset(a, 1, 4);
  memset(b, 2, 12);
  memset(c, 3, 6);
  EXPECT_FALSE(memIsLive(b + 4)) << "no block starts inside another";
  EXPECT_EQ(live + 1, memLiveBlocks()) << "one tracked block holds them";
  void *own = memPoolAlloc(pool, 8);  // the pool is full: a block of its own
  EXPECT_EQ(live + 2, memLiveBlocks());
  memFree(own);
  memPoolDone(pool);
  memFree(b);
  memFree(a);
  EXPECT_EQ(pools + 1, memLivePools());
  c[6] = c[7] = 4;  // the size rounded up to 4 bytes is the block's own
  memFree(c);
  EXPECT_EQ(pools, memLivePools());
  EXPECT_EQ(live, memLiveBlocks());

  // A pool left without blocks goes with memPoolDone; no pool means own blocks.
  memPoolDone(memPoolNew(5, 40));
  EXPECT_EQ(live, memLiveBlocks());
  void *alone = memPoolAlloc(NULL, 8);
  EXPECT_TRUE(memIsLive(alone));
  memFree(alone);
  memPoolDone(NULL);
  EXPECT_EQ(nullptr, memPoolNew(0, 8));
  EXPECT_EQ(live, memLiveBlocks());
}

TEST(MemPool, RunsAreBlocksLaidOneAfterAnother)
{
  int64_t live = memLiveBlocks(), pools = memLivePools();
  // Room for a single block of 6 bytes and two runs of three 8-byte blocks.
  memPoolDef *pool = memPoolNew(7, 6 + 6 * 8);
  ASSERT_NE(nullptr, pool);
  EXPECT_EQ(12, memPoolStride(8));
  EXPECT_EQ(12, memPoolStride(5));
  char *one = (char *)memPoolAlloc(pool, 6);
  memFailNth(1);  // a run from the pool's room never fails
  char *run = (char *)memPoolAllocRun(pool, 3, 8);
  EXPECT_EQ(1, memFailPending());
  memFailNth(0);
  ASSERT_NE(nullptr, run);
  EXPECT_EQ(one + memPoolStride(6), run) << "a run follows the last block";
  for (int k = 0; k < 3; k++) {
    char *b = run + k * memPoolStride(8);
    EXPECT_TRUE(memIsLive(b)) << k;
    EXPECT_FALSE(memIsLive(b + 4)) << k;
    memset(b, k + 1, 8);
  }
  // Nothing is taken for a run that does not fit, or without a pool.
  EXPECT_EQ(nullptr, memPoolAllocRun(pool, 5, 8));
  EXPECT_EQ(nullptr, memPoolAllocRun(NULL, 1, 8));
  EXPECT_EQ(nullptr, memPoolAllocRun(pool, 0, 8));
  EXPECT_EQ(nullptr, memPoolAllocRun(pool, 1, 0));
  char *more = (char *)memPoolAllocRun(pool, 3, 8);
  ASSERT_NE(nullptr, more);
  EXPECT_EQ(run + 3 * memPoolStride(8), more);
  EXPECT_EQ(nullptr, memPoolAllocRun(pool, 2, 8)) << "the pool is nearly full";
  char *own = (char *)memPoolAlloc(pool, 20);
  EXPECT_EQ(live + 2, memLiveBlocks()) << "a block of its own beside the pool";
  memFree(own);
  memPoolDone(pool);
  // Each block of a run is freed on its own, in any order; the pool goes with
  // the last block.
  for (int k : {1, 0, 2}) {
    memFree(run + k * memPoolStride(8));
    memFree(more + k * memPoolStride(8));
  }
  EXPECT_EQ(pools + 1, memLivePools());
  memFree(one);
  EXPECT_EQ(pools, memLivePools());
  EXPECT_EQ(live, memLiveBlocks());
}

// Blocks for records of pointers start on 8 bytes, mixed with the 4-byte
// ones, within the room a pool counts with a unit more for each.
TEST(MemPool, EightByteBlocksStartOnEightBytes)
{
  int64_t live = memLiveBlocks(), pools = memLivePools(), faults = memFaultCount();
  const int64_t sizes[] = {72, 24, 6, 8, 12, 72, 4};
  const bool eight[] = {true, true, false, true, false, true, true};
  int64_t bytes = 0;
  for (int64_t size : sizes)
    bytes += size + 4;
  memPoolDef *pool = memPoolNew(7, bytes);
  ASSERT_NE(nullptr, pool);
  unsigned char *p[7];
  for (int k = 0; k < 7; k++) {
    p[k] = (unsigned char *)(eight[k] ? memPoolAlloc8(pool, sizes[k]) : memPoolAlloc(pool, sizes[k]));
    ASSERT_NE(nullptr, p[k]);
    EXPECT_EQ(0u, (uintptr_t)p[k] % (eight[k] ? 8 : 4)) << k;
    memset(p[k], k + 1, (size_t)sizes[k]);
  }
  EXPECT_EQ(live + 1, memLiveBlocks()) << "all from the pool's room";
  for (int k = 0; k < 7; k++) {
    EXPECT_TRUE(memIsLive(p[k])) << k;
    EXPECT_EQ(k + 1, p[k][sizes[k] - 1]) << k;
  }
  void *own = memPoolAlloc8(pool, 100);  // past the room: a block of its own
  EXPECT_EQ(0u, (uintptr_t)own % 8);
  EXPECT_EQ(live + 2, memLiveBlocks());
  memFree(own);
  memPoolDone(pool);
  for (int k : {3, 0, 6, 1, 5, 2, 4})
    memFree(p[k]);
  EXPECT_EQ(faults, memFaultCount()) << "every guard intact";
  EXPECT_EQ(pools, memLivePools());
  EXPECT_EQ(live, memLiveBlocks());
}

TEST_F(MemDevMode, PoolBlocksKeepGuardsDoubleFreeAndLeakReports)
{
  setenv("ZVDEV", "TRUE", 1);
  memInit();
  testkitSuspendLeakCheck(1);
  testkitSuspendFaultCheck(1);
  int64_t pools = memLivePools();
  memPoolDef *pool = memPoolNew(4, 32, "pool.cpp", 40);
  char *a = (char *)memPoolAlloc(pool, 8), *b = (char *)memPoolAlloc(pool, 8);
  char *c = (char *)memPoolAlloc(pool, 8), *d = (char *)memPoolAlloc(pool, 8);
  memPoolDone(pool);
  // The same checks hold for the blocks of a run.
  memPoolDef *runs = memPoolNew(3, 24, "runs.cpp", 60);
  char *r = (char *)memPoolAllocRun(runs, 3, 8);
  ASSERT_NE(nullptr, r);
  memPoolDone(runs);
  char *r0 = r, *r1 = r + memPoolStride(8), *r2 = r + 2 * memPoolStride(8);
  r1[8] = 1;  // past r1's end: r2's front guard
  memFree(r1, "free.cpp", 70);
  memFree(r2, "free.cpp", 71);  // its front guard is r1's damaged back one
  memFree(r0, "free.cpp", 72);
  memFree(r0, "free.cpp", 73);  // second free
  memFree(r1 + 4, "free.cpp", 74);  // inside a block
  a[8] = 1;  // past a's end
  memFree(a, "free.cpp", 50);
  memFree(c, "free.cpp", 51);
  memFree(c, "free.cpp", 52);  // second free
  memFree(d + 4, "free.cpp", 53);  // inside a block
  d[-1] = 0;  // in front of d
  memFree(d, "free.cpp", 54);
  // r1 and r2 damaged, r0 twice, r1 + 4; a damaged, c twice, d + 4, d damaged.
  EXPECT_EQ(8, memFaultCount());
  std::string text = report();
  EXPECT_NE(std::string::npos, text.find("#block footer change. file: pool.cpp, line 40; size 8\n"));
  EXPECT_NE(std::string::npos, text.find("#block header change. file: pool.cpp, line 40; size 8\n"));
  EXPECT_NE(std::string::npos, text.find(", file: free.cpp, line 52\n"));
  EXPECT_NE(std::string::npos, text.find(", file: free.cpp, line 53\n"));
  EXPECT_EQ(std::string::npos, text.find(", file: free.cpp, line 51\n"));
  EXPECT_NE(std::string::npos, text.find("; file: pool.cpp; line 40; size ")) << "live blocks keep the pool listed";
  EXPECT_NE(std::string::npos, text.find("#block footer change. file: runs.cpp, line 60; size 8\n"));
  EXPECT_NE(std::string::npos, text.find("#block header change. file: runs.cpp, line 60; size 8\n"));
  EXPECT_EQ(std::string::npos, text.find(", file: free.cpp, line 72\n"));
  EXPECT_NE(std::string::npos, text.find(", file: free.cpp, line 73\n"));
  EXPECT_NE(std::string::npos, text.find(", file: free.cpp, line 74\n"));
  EXPECT_NE(std::string::npos, text.find("; file: runs.cpp; line 60; size ")) << "live run blocks keep their pool";
  r1[8] = 0x35;
  memFree(r1);
  memFree(r2);
  EXPECT_EQ(pools + 1, memLivePools()) << "the run's pool went with its last block";
  a[8] = 0x35;
  d[-1] = 0x35;
  memFree(a);
  memFree(b);
  EXPECT_EQ(pools + 1, memLivePools());
  memFree(d);
  EXPECT_EQ(pools, memLivePools());
  EXPECT_EQ(8, memFaultCount()) << "repaired blocks go without a report";
  testkitSuspendLeakCheck(0);
}

// The image readers free only what they hold: an empty file and a TGA
// without a colour map log no free of NULL.
TEST_F(MemDevMode, ImageReadersFreeNoNull)
{
  setenv("ZVDEV", "TRUE", 1);
  memInit();
  testWriteFile(dir + "/empty.tga", "");
  EXPECT_EQ(nullptr, tgaRead((dir + "/empty.tga").c_str()));
  rasterDef *r = rasterNew(2, 2, 0x123456);
  ASSERT_EQ(1, tgaWrite(r, (dir + "/rgb.tga").c_str()));
  rasterFree(r);
  r = tgaRead((dir + "/rgb.tga").c_str());
  ASSERT_NE(nullptr, r);
  rasterFree(r);
  std::string text = testReadFile(dir + "/mem.dbg");
  EXPECT_EQ(std::string::npos, text.find("free NULL pointer")) << text;
}

TEST_F(MemDevMode, GuardDamageAndLeaksAreReportedWithTheirSite)
{
  setenv("ZVDEV", "TRUE", 1);
  memInit();
  testkitSuspendLeakCheck(1);
  testkitSuspendFaultCheck(1);
  char *a = (char *)memAlloc(5, "alpha.cpp", 11);
  a[5] = 1;  // one byte past the end hits the back guard
  memFree(a, "free.cpp", 20);
  char *b = (char *)memAlloc(8, "beta.cpp", 22);
  b[-1] = 0;  // front guard
  memFree(b, "free.cpp", 21);
  char *c = (char *)memAlloc(3, "gamma.cpp", 33);
  memFree(c, "free.cpp", 30);
  memFree(c, "free.cpp", 31);  // second free of the same pointer
  memFree(NULL, "free.cpp", 32);
  EXPECT_EQ(3, memFaultCount()) << "footer, header, second free; freeing NULL is no fault";
  std::string text = report();
  EXPECT_NE(std::string::npos, text.find("#block footer change. file: alpha.cpp, line 11; size 5\n"));
  EXPECT_NE(std::string::npos, text.find("#block header change. file: beta.cpp, line 22; size 8\n"));
  EXPECT_NE(std::string::npos, text.find("#free unknow pointer 0x"));
  EXPECT_NE(std::string::npos, text.find(", file: free.cpp, line 31\n"));
  EXPECT_NE(std::string::npos, text.find("#free NULL pointer. file: free.cpp, line 32;\n"));
  EXPECT_NE(std::string::npos, text.find("###### End, not free memory block #######\nmax allocated : "));
  // Damaged blocks stay allocated and listed.
  EXPECT_NE(std::string::npos, text.find("; file: alpha.cpp; line 11; size 5\n"));
  EXPECT_NE(std::string::npos, text.find("; file: beta.cpp; line 22; size 8\n"));
  EXPECT_NE(std::string::npos, text.find("num allocations = "));
  // Repair the guards so the blocks can go.
  a[5] = 0x35;
  b[-1] = 0x35;
  memFree(a);
  memFree(b);
  testkitSuspendLeakCheck(0);
}

TEST_F(MemDevMode, ReportListsLeaksAndCount)
{
  setenv("ZVDEV", "TRUE", 1);
  memInit();
  testkitSuspendLeakCheck(1);
  void *leak = memAlloc(12, "leaky.cpp", 7);
  std::string text = report();
  EXPECT_NE(std::string::npos, text.find("; file: leaky.cpp; line 7; size 12\n"));
  EXPECT_NE(std::string::npos, text.find("=> "));
  memFree(leak);
  testkitSuspendLeakCheck(0);
}

TEST_F(MemDevMode, NoFileOutsideDeveloperMode)
{
  testkitSuspendFaultCheck(1);
  for (const char *value : {(const char *)NULL, "true", "TRUE "}) {
    memReset();
    if (value)
      setenv("ZVDEV", value, 1);
    else
      unsetenv("ZVDEV");
    memInit();
    void *p = memAlloc(4);
    memFree(p);
    memFree(p);  // reported nowhere, still harmless
    memLog("nothing");
    EXPECT_NE(0, access((dir + "/mem.dbg").c_str(), F_OK)) << (value ? value : "unset");
    EXPECT_EQ(1, memFaultCount()) << "counted all the same";
  }
}

// Every fault is counted and handed to the hook with its report in any mode,
// blocks of a pool included; an allocation failure is none; memReset clears
// the count and keeps the hook.
TEST_F(MemDevMode, FaultsAreCountedAndHandedToTheHook)
{
  static std::string seen;
  seen.clear();
  memFaultHook mine = [](const char *t) { seen += t; };
  memFaultHook old = memSetFaultHook(mine);
  testkitSuspendFaultCheck(1);
  unsetenv("ZVDEV");
  memInit();
  EXPECT_EQ(0, memFaultCount());
  memFailNth(1);
  EXPECT_EQ(nullptr, memAlloc(8, "fail.cpp", 1));
  EXPECT_EQ(0, memFaultCount()) << "an allocation failure is no fault";
  memFree(NULL, "free.cpp", 2);
  EXPECT_EQ(0, memFaultCount()) << "freeing NULL is no fault";
  memPoolDef *pool = memPoolNew(2, 16, "pool.cpp", 3);
  char *a = (char *)memPoolAlloc(pool, 8), *b = (char *)memPoolAlloc(pool, 8);
  memPoolDone(pool);
  a[8] = 1;  // past a's end: b's front guard, inside the pool's one block
  memFree(b, "free.cpp", 4);
  EXPECT_EQ(1, memFaultCount());
  EXPECT_EQ("#block header change. file: pool.cpp, line 3; size 8\n", seen);
  a[8] = 0x35;
  memFree(b, "free.cpp", 5);
  memFree(b, "free.cpp", 6);
  EXPECT_EQ(2, memFaultCount());
  EXPECT_NE(std::string::npos, seen.find(", file: free.cpp, line 6\n")) << seen;
  memFree(a);
  memReset();
  EXPECT_EQ(0, memFaultCount());
  int x;
  memFree(&x, "free.cpp", 7);
  EXPECT_EQ(1, memFaultCount());
  EXPECT_NE(std::string::npos, seen.find(", file: free.cpp, line 7\n")) << "the hook outlives memReset";
  EXPECT_EQ(mine, memSetFaultHook(old));
}

TEST_F(MemDevMode, FirstProblemShowsOneBox)
{
  static int boxes;
  static std::string lastBox;
  boxes = 0;
  memSetBoxHook([](const char *t) {
    boxes++;
    lastBox = t;
  });
  setenv("ZVDEV", "TRUE", 1);
  memInit();
  testkitSuspendFaultCheck(1);
  int x;
  memFree(&x);
  memFree(&x);
  EXPECT_EQ(2, memFaultCount());
  EXPECT_EQ(1, boxes);
  EXPECT_EQ("MEMORY: Free unknow pointer", lastBox);
  memSetBoxHook(NULL);
  memLog("### WIN GDI : test line");
  EXPECT_NE(std::string::npos, report().find("### WIN GDI : test line\n"));
}

}  // namespace
