// Helpers shared by every test suite.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

struct listDef;
struct rasterDef;

// Folder of committed fixtures (tests/data) and of files tests write.
std::string testDataPath(const std::string &name);
std::string testOutPath(const std::string &name);

// A fresh empty folder under the test output folder, named after the test.
// The test main removes it, with everything in it, when the test ends.
std::string testTempDir(const std::string &name);
// Removes every folder testTempDir made so far.
void testRemoveTempDirs();

// Makes a fresh testTempDir(name) the working folder: *dir is that folder,
// *oldCwd the one left ("." when unknown).  1 on success, 0 when the folder
// cannot be entered.  The fixture goes back with chdir(oldCwd) when done.
int testEnterTempDir(const std::string &name, std::string *dir, std::string *oldCwd);

// Reads a whole file; empty on failure.
// Whether something (a file, a folder) is at path.
bool testFileExists(const std::string &path);
std::string testReadFile(const std::string &path);
int testWriteFile(const std::string &path, const std::string &bytes);

// Everything written to f, from its start; f is left at its end.
std::string testFileBytes(FILE *f);
// A temporary file holding bytes, positioned at its start; fclose it.
FILE *testFileOf(const std::string &bytes);
// v as 4 big-endian bytes.
std::string testBe32(uint32_t v);
// A chunk header: tag (blank padded to 8 characters) and big-endian length.
std::string testChunkHeader(const char *tag, uint32_t length);
// A whole chunk: the header for payload's size, then payload.
std::string testChunk(const char *tag, const std::string &payload);

// Full path of an executable found on PATH, or empty when there is none.
std::string testFindTool(const char *name);

// The items of a list, front to back, as integers.
std::vector<intptr_t> testListItems(const listDef *l);

// 0xRRGGBB from its channels.
uint32_t testRgb(int r, int g, int b);
// Pixel (x, y) of a marked raster: never 0, distinct while x stays below 256.
uint32_t testMark(int x, int y);
// A w x h raster whose every pixel holds testMark(x, y).  Free with rasterFree.
rasterDef *testMarkedRaster(int w, int h);
// The pixel at (x, y); the caller keeps inside the raster.
uint32_t testPixel(const rasterDef *r, int x, int y);

// ---- failures on demand ----

// Runs op with every write past `bytes` bytes of a file failing
// (RLIMIT_FSIZE, SIGXFSZ ignored meanwhile); op's result.
int testWithFileSizeLimit(long bytes, const std::function<int()> &op);

// The temporary files fileCreateBeside left in dir (hidden ".name.XXXXXX").
std::vector<std::string> testTempLeftovers(const std::string &dir);

// Runs fn with the failing allocation of testEachAllocationFailing held off
// (checks that allocate themselves, inside the operation).
void testWithoutFailures(const std::function<void()> &fn);

// Runs op once for each of its allocations with that allocation failing
// (memFailNth n = 1, 2, ...), calling check(n, result) after each such run,
// until a run no longer reaches the failing allocation; that last, undisturbed
// run's result is returned.  Gives up (failing the test) after `limit` runs.
int testEachAllocationFailing(const std::function<int()> &op, const std::function<void(int n, int result)> &check,
                              int limit = 100000);

// One operation of an out-of-memory table: op returns 1 on success and frees
// what it made.
struct testOomCaseDef {
  const char *name;
  std::function<int()> op;
};
// Runs each case through testEachAllocationFailing: after every failing run
// no block is left alive, the undisturbed run succeeds, and the operation
// allocates at all.
void testOomCases(const std::vector<testOomCaseDef> &cases);

// ---- PPM images and golden images ----

// Binary PPM (P6, maxval 255) of w x h pixels 0x00RRGGBB, rows top first;
// bits 24-31 are ignored.
std::string testPpmEncode(const uint32_t *pixels, int w, int h);
// Decodes a binary PGM or PPM (P5 or P6, maxval 1..255; channels of fewer
// bits are scaled up as v * 256 / (maxval + 1)).  1 with the size and the
// pixels as 0x00RRGGBB, or 0 for anything else or too few bytes.
int testPpmDecode(const std::string &bytes, int *w, int *h, std::vector<uint32_t> *pixels);
// The PPM file as a new raster (free with rasterFree); NULL when the file is
// missing or no PPM.
rasterDef *testPpmRead(const std::string &path);
// Writes the raster as PPM; 1 on success.
int testPpmWrite(const rasterDef *r, const std::string &path);

// Compares w x h pixels with the golden image tests/data/<name> (a path
// like "draw/text.ppm").  On a mismatch or a missing golden the actual image
// is written to the test output folder as <name> with '/' made '-', and the
// result counts the differing pixels and names the first.  With
// ZV_UPDATE_GOLDEN=1 a golden that differs is rewritten instead (a temporary
// file beside it renamed over it, the rename checked) and the result is a
// failure saying "rewritten, review it"; a golden that matches is left alone.
testing::AssertionResult testGolden(const std::string &name, const uint32_t *pixels, int w, int h);
testing::AssertionResult testGolden(const std::string &name, const rasterDef *r);
// testGolden with the golden image at path (the kit's own tests).
testing::AssertionResult testGoldenAt(const std::string &path, const std::string &name, const uint32_t *pixels, int w,
                                      int h);

// A test that deliberately keeps blocks (allocator report tests) suspends the
// per-test leak check while it runs.
void testkitSuspendLeakCheck(int on);
int testkitLeakCheckSuspended();
// A test that provokes allocator faults on purpose (bad frees, overwritten
// guards) suspends the per-test fault check and checks memFaultCount itself;
// the check is back on at the next test.
void testkitSuspendFaultCheck(int on);
int testkitFaultCheckSuspended();
