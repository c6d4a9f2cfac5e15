/*
 * Gives the suites files and folders to work in, byte strings and rasters to feed in, image
 * comparison, and ways to make writes and allocations fail. Temporary folders are noted in one
 * shared list as they are made and removed together by testRemoveTempDirs. A golden check encodes
 * the image and compares file bytes first; only on a mismatch does it decode the golden to
 * describe the difference. The out-of-memory table runs on testEachAllocationFailing, which arms
 * the allocator's failure before each run and disarms it before anything is checked.
 */
#include "testkit.h"

#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "list.h"
#include "raster.h"
#include "zvmem.h"

// The test listener reads both flags after a test ends. It clears the fault flag itself, but this
// one stays set until a test sets it back to 0.
static int leakCheckOff;
static int faultCheckOff;

// Folders testTempDir made since the last testRemoveTempDirs.
static std::vector<std::string> &tempDirs()
{
  static std::vector<std::string> dirs;
  return dirs;
}

std::string testDataPath(const std::string &name) { return std::string(ZV_TEST_DATA) + "/" + name; }
std::string testOutPath(const std::string &name) { return std::string(ZV_TEST_OUT) + "/" + name; }

std::string testTempDir(const std::string &name)
{
  std::string dir = testOutPath("tmp-" + name);
  // A unique suffix per process and call keeps runs from seeing each other's files.
  static int seq;
  // Two 32-bit numbers with their dashes take at most 24 characters and the terminator.
  char suffix[32];
  snprintf(suffix, sizeof suffix, "-%d-%d", (int)getpid(), seq++);
  dir += suffix;
  // mkdir makes one level only, so the output folder comes first; when it already exists the call
  // fails and changes nothing.
  mkdir(testOutPath("").c_str(), 0755);
  mkdir(dir.c_str(), 0755);
  tempDirs().push_back(dir);
  return dir;
}

// Removes name in the folder at, descending relative to each folder's
// handle so that chains deeper than PATH_MAX go too.
static void removeAt(int at, const char *name)
{
  // Removes a file, or a symbolic link itself; a folder makes it fail and is handled below.
  if (unlinkat(at, name, 0) == 0)
    return;
  // O_NOFOLLOW keeps the removal from leaving the tree through a link.
  int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0)
    return;
  if (DIR *d = fdopendir(fd)) {
    // The names are gathered before anything is removed, since readdir does not specify what it
    // returns for entries changed during the scan.
    std::vector<std::string> names;
    while (struct dirent *e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    for (const std::string &n : names)
      removeAt(dirfd(d), n.c_str());
    // closedir closes fd as well; only when fdopendir fails must fd be closed directly.
    closedir(d);
  } else {
    close(fd);
  }
  // Works only on an empty folder, so it comes after the entries.
  unlinkat(at, name, AT_REMOVEDIR);
}

void testRemoveTempDirs()
{
  for (const std::string &dir : tempDirs())
    removeAt(AT_FDCWD, dir.c_str());
  tempDirs().clear();
}

int testEnterTempDir(const std::string &name, std::string *dir, std::string *oldCwd)
{
  char buf[4096];
  *oldCwd = getcwd(buf, sizeof buf) ? buf : ".";
  *dir = testTempDir(name);
  return chdir(dir->c_str()) == 0;
}

// stat follows links, so a link whose target is gone counts as absent.
bool testFileExists(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string testReadFile(const std::string &path)
{
  std::string out;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    return out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0)
    out.append(buf, n);
  fclose(f);
  return out;
}

int testWriteFile(const std::string &path, const std::string &bytes)
{
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  size_t n = fwrite(bytes.data(), 1, bytes.size(), f);
  // fclose comes first in the test so that the file is closed even after a short write; it also
  // flushes, so a late write error shows up here.
  int ok = fclose(f) == 0 && n == bytes.size();
  return ok;
}

std::string testFileBytes(FILE *f)
{
  std::string s;
  // Buffered writes must reach the file, and the position must be set, before a stream turns from
  // writing to reading.
  fflush(f);
  rewind(f);
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0)
    s.append(buf, n);
  return s;
}

FILE *testFileOf(const std::string &bytes)
{
  FILE *f = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  return f;
}

std::string testBe32(uint32_t v)
{
  // The braces make a string of exactly four bytes, zeros included: 5 gives 00 00 00 05.
  return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

std::string testChunkHeader(const char *tag, uint32_t length)
{
  std::string t(tag);
  // Pads or cuts: "abc" gets five blanks, and a tag over 8 characters loses its end, so a header
  // is always 12 bytes.
  t.resize(8, ' ');
  return t + testBe32(length);
}

std::string testChunk(const char *tag, const std::string &payload)
{
  return testChunkHeader(tag, (uint32_t)payload.size()) + payload;
}

std::string testFindTool(const char *name)
{
  const char *path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos)
      end = dirs.size();
    std::string cand = dirs.substr(start, end - start) + "/" + name;
    if (access(cand.c_str(), X_OK) == 0)
      return cand;
    // After the last entry end is dirs.size(), so start passes it and the loop stops:
    // "/usr/bin:/bin" (13 characters) gives starts 0, 9 and 14.
    start = end + 1;
  }
  return "";
}

std::vector<intptr_t> testListItems(const listDef *l)
{
  std::vector<intptr_t> v;
  for (; l; l = l->next)
    v.push_back((intptr_t)l->item);
  return v;
}

// The channels are not masked, so each must be 0..255: a green of 256 would come out as a red of
// 1.
uint32_t testRgb(int r, int g, int b)
{
  return (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

uint32_t testMark(int x, int y)
{
  // The 1 keeps (0, 0) from being 0. (2, 1) gives 259; (256, 0) and (0, 1) both give 257, hence
  // the limit on x.
  return (uint32_t)(y * 256 + x + 1);
}

rasterDef *testMarkedRaster(int w, int h)
{
  rasterDef *r = rasterNew(w, h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      r->pixels[y * w + x] = testMark(x, y);
  return r;
}

uint32_t testPixel(const rasterDef *r, int x, int y)
{
  return r->pixels[y * r->width + x];
}

void testkitSuspendLeakCheck(int on) { leakCheckOff = on; }
int testkitLeakCheckSuspended() { return leakCheckOff; }
void testkitSuspendFaultCheck(int on) { faultCheckOff = on; }
int testkitFaultCheckSuspended() { return faultCheckOff; }

// ---- PPM images and golden images ----

std::string testPpmEncode(const uint32_t *pixels, int w, int h)
{
  std::string out = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  size_t at = out.size();
  out.resize(at + (size_t)w * h * 3);
  for (int64_t i = 0; i < (int64_t)w * h; i++) {
    out[at++] = (char)(pixels[i] >> 16);
    out[at++] = (char)(pixels[i] >> 8);
    out[at++] = (char)pixels[i];
  }
  return out;
}

int testPpmDecode(const std::string &bytes, int *w, int *h, std::vector<uint32_t> *pixels)
{
  size_t at = 2;
  auto number = [&](int *v) {
    // Skips blanks and comments; a comment's closing newline is taken as a blank on the next turn.
    while (at < bytes.size() && (isspace((unsigned char)bytes[at]) || bytes[at] == '#')) {
      if (bytes[at] == '#')
        while (at < bytes.size() && bytes[at] != '\n')
          at++;
      else
        at++;
    }
    size_t start = at;
    // At most nine digits, so that atoi's result fits an int.
    while (at < bytes.size() && isdigit((unsigned char)bytes[at]) && at - start < 9)
      at++;
    if (start == at)
      return false;
    *v = atoi(bytes.substr(start, at - start).c_str());
    return true;
  };
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6'))
    return 0;
  int channels = bytes[1] == '6' ? 3 : 1, maxval = 0;
  // Read in file order, stopping at the first bad number, so *w and *h may already be changed when
  // 0 is returned.
  if (!number(w) || !number(h) || !number(&maxval) || *w < 1 || *h < 1 || maxval < 1 || maxval > 255)
    return 0;
  at++;  // one whitespace byte ends the header
  size_t n = (size_t)*w * (size_t)*h;
  // The first test keeps the unsigned subtraction from wrapping when the header ends the file;
  // dividing avoids the overflow that n * channels could have.
  if (bytes.size() < at || (bytes.size() - at) / channels < n)
    return 0;
  pixels->resize(n);
  for (size_t i = 0; i < n; i++) {
    uint32_t c[3];
    for (int k = 0; k < 3; k++) {
      // A PGM has one byte a pixel, used for all three channels, which gives grey.
      int v = (uint8_t)bytes[at + i * channels + (channels == 3 ? k : 0)];
      // Maxval 255 leaves v as it is; with maxval 15, 15 becomes 15 * 256 / 16 = 240.
      c[k] = (uint32_t)(v * 256 / (maxval + 1));
    }
    (*pixels)[i] = c[0] << 16 | c[1] << 8 | c[2];
  }
  return 1;
}

rasterDef *testPpmRead(const std::string &path)
{
  int w, h;
  std::vector<uint32_t> px;
  if (!testPpmDecode(testReadFile(path), &w, &h, &px))
    return NULL;
  rasterDef *r = rasterNew(w, h, 0);
  if (r)
    memcpy(r->pixels, px.data(), px.size() * 4);
  return r;
}

int testPpmWrite(const rasterDef *r, const std::string &path)
{
  return r && testWriteFile(path, testPpmEncode(r->pixels, r->width, r->height));
}

testing::AssertionResult testGolden(const std::string &name, const uint32_t *pixels, int w, int h)
{
  return testGoldenAt(testDataPath(name), name, pixels, w, h);
}

testing::AssertionResult testGoldenAt(const std::string &path, const std::string &name, const uint32_t *pixels, int w,
                                      int h)
{
  std::string got = testPpmEncode(pixels, w, h);
  // A missing golden reads as an empty string, which never equals an encoded image and later fails
  // to decode.
  std::string want = testReadFile(path);
  if (got == want)
    return testing::AssertionSuccess();
  const char *update = getenv("ZV_UPDATE_GOLDEN");
  if (update && !strcmp(update, "1")) {
    // Written beside the golden so that the rename stays on one file system and replaces it in one
    // step.
    std::string tmp = path + ".new-" + std::to_string((int)getpid());
    if (!testWriteFile(tmp, got) || rename(tmp.c_str(), path.c_str()) != 0) {
      remove(tmp.c_str());
      return testing::AssertionFailure() << name << ": cannot rewrite the golden image " << path;
    }
    return testing::AssertionFailure() << name << ": rewritten, review it";
  }
  std::string out = name;
  // "draw/text.ppm" becomes "draw-text.ppm", so no subfolder is needed in the output folder.
  for (char &c : out)
    if (c == '/')
      c = '-';
  out = testOutPath(out);
  testWriteFile(out, got);
  int gw = 0, gh = 0;
  std::vector<uint32_t> golden;
  testing::AssertionResult res = testing::AssertionFailure();
  res << name << ": ";
  if (!testPpmDecode(want, &gw, &gh, &golden)) {
    res << "no golden image";
  } else if (gw != w || gh != h) {
    res << "golden is " << gw << "x" << gh << ", image " << w << "x" << h;
  } else {
    int64_t diff = 0, first = -1;
    // Decoded golden pixels have a zero top byte, so the image's top byte is masked off before
    // comparing.
    for (int64_t i = 0; i < (int64_t)w * h; i++)
      if (golden[i] != (pixels[i] & 0xFFFFFF)) {
        if (first < 0)
          first = i;
        diff++;
      }
    // Possible when the golden's header has other spacing or a comment, for example.
    if (first < 0) {
      res << "same pixels, other file bytes";
    } else {
      char buf[96];
      // An index becomes column and row: in an image 10 wide, 23 is (3, 2).
      snprintf(buf, sizeof buf, "(%d, %d) is %06x, golden %06x", (int)(first % w), (int)(first / w),
               (unsigned)(pixels[first] & 0xFFFFFF), (unsigned)golden[first]);
      res << diff << " pixels differ, first " << buf;
    }
  }
  return res << "; actual image written to " << out;
}

testing::AssertionResult testGolden(const std::string &name, const rasterDef *r)
{
  if (!r)
    return testing::AssertionFailure() << name << ": no image";
  return testGolden(name, r->pixels, r->width, r->height);
}

// ---- failures on demand ----

int testWithFileSizeLimit(long bytes, const std::function<int()> &op)
{
  struct rlimit old;
  if (getrlimit(RLIMIT_FSIZE, &old) != 0)
    return op();
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error op can
  // handle.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered; with the hard limit untouched, the old value can be set again
  // without privileges.
  small.rlim_cur = (rlim_t)bytes;
  setrlimit(RLIMIT_FSIZE, &small);
  int r = op();
  // The limit is lifted before the signal handler returns, so no write in between can meet the
  // signal's default action.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  return r;
}

std::vector<std::string> testTempLeftovers(const std::string &dir)
{
  std::vector<std::string> out;
  DIR *d = opendir(dir.c_str());
  if (!d)
    return out;
  while (struct dirent *e = readdir(d)) {
    // In ".out.aB3xYz", 11 characters long, the dot before the random part is at index 4, which is
    // n - 7.
    size_t n = strlen(e->d_name);
    // ".<name>." then six characters from mkstemp
    if (e->d_name[0] == '.' && n > 9 && e->d_name[n - 7] == '.')
      out.push_back(e->d_name);
  }
  closedir(d);
  return out;
}

void testOomCases(const std::vector<testOomCaseDef> &cases)
{
  for (const testOomCaseDef &c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the first run, so blocks that were already alive are not blamed on the
    // operation.
    int64_t live = memLiveBlocks();
    int runs = 0;
    int last = testEachAllocationFailing(c.op, [&](int n, int) {
      runs++;
      EXPECT_EQ(live, memLiveBlocks()) << "allocation " << n << " failing left blocks alive";
    });
    EXPECT_EQ(1, last) << "the operation succeeds when memory suffices";
    EXPECT_EQ(live, memLiveBlocks());
    // Without this, a case that never allocates would pass having tested nothing.
    EXPECT_GT(runs, 0) << "the operation allocates";
  }
}

void testWithoutFailures(const std::function<void()> &fn)
{
  // The pending count is saved and armed again afterwards, so allocations made by fn do not use it
  // up.
  int64_t pending = memFailPending();
  memFailNth(0);
  fn();
  memFailNth(pending);
}

int testEachAllocationFailing(const std::function<int()> &op, const std::function<void(int n, int result)> &check,
                              int limit)
{
  // An operation with three allocations fails in runs 1 to 3 and is returned from run 4, so limit
  // must exceed the number of allocations.
  for (int n = 1; n <= limit; n++) {
    memFailNth(n);
    int r = op();
    // Nothing pending means the failing allocation was reached. This must be read before the
    // disarming below, which clears it, and that in turn must precede check, whose own allocations
    // must not fail.
    int reached = !memFailPending();
    memFailNth(0);
    if (!reached)
      return r;
    check(n, r);
  }
  ADD_FAILURE() << "still allocating after " << limit << " failing runs";
  return 0;
}
