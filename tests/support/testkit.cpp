#include "testkit.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static int leakCheckOff;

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
  return dir;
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

void testkitSuspendLeakCheck(int on) { leakCheckOff = on; }
int testkitLeakCheckSuspended() { return leakCheckOff; }
