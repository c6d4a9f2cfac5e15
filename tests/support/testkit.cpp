#include "testkit.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "list.h"
#include "raster.h"

static int leakCheckOff;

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
  char suffix[32];
  snprintf(suffix, sizeof suffix, "-%d-%d", (int)getpid(), seq++);
  dir += suffix;
  mkdir(testOutPath("").c_str(), 0755);
  mkdir(dir.c_str(), 0755);
  tempDirs().push_back(dir);
  return dir;
}

// Removes name in the folder at, descending relative to each folder's
// handle so that chains deeper than PATH_MAX go too.
static void removeAt(int at, const char *name)
{
  if (unlinkat(at, name, 0) == 0)
    return;
  int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0)
    return;
  if (DIR *d = fdopendir(fd)) {
    std::vector<std::string> names;
    while (struct dirent *e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    for (const std::string &n : names)
      removeAt(dirfd(d), n.c_str());
    closedir(d);
  } else {
    close(fd);
  }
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
  int ok = fclose(f) == 0 && n == bytes.size();
  return ok;
}

std::string testFileBytes(FILE *f)
{
  std::string s;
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
  return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

std::string testChunkHeader(const char *tag, uint32_t length)
{
  std::string t(tag);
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

uint32_t testRgb(int r, int g, int b)
{
  return (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

uint32_t testMark(int x, int y)
{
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
