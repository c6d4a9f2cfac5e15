// Helpers shared by every test suite.
#pragma once

#include <stdint.h>
#include <stdio.h>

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

// A test that deliberately keeps blocks (allocator report tests) suspends the
// per-test leak check while it runs.
void testkitSuspendLeakCheck(int on);
int testkitLeakCheckSuspended();
