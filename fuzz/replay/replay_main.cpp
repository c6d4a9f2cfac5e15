// Replays every file of the given folders and the folders inside them (or
// the given files) through LLVMFuzzerTestOneInput, so a fuzz target's corpus
// runs as a regression test without libFuzzer.  An input during which the
// debug allocator reports a fault (a bad free, an overwritten guard) fails the
// replay.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zvmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

static int faults;

static void noteFault(const char *text)
{
  faults++;
  fprintf(stderr, "allocator: %s", text);
}

static int replayFile(const std::string &path)
{
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) {
    fprintf(stderr, "cannot open %s\n", path.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0)
    bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  faults = 0;
  // As under libFuzzer, an empty input is a valid pointer with size 0.
  static const uint8_t none = 0;
  LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
  if (faults > 0) {
    fprintf(stderr, "%s: the allocator reported %d faults\n", path.c_str(), faults);
    return 1;
  }
  return 0;
}

// Replays path, a file or a folder walked in name order; adds the inputs
// replayed to *files and those that failed to *bad.  0 when path cannot be read.
static int replayPath(const std::string &path, int *files, int *bad)
{
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    fprintf(stderr, "missing %s\n", path.c_str());
    return 0;
  }
  if (!S_ISDIR(st.st_mode)) {
    *bad += replayFile(path);
    (*files)++;
    return 1;
  }
  DIR *d = opendir(path.c_str());
  if (!d) {
    fprintf(stderr, "cannot open %s\n", path.c_str());
    return 0;
  }
  std::vector<std::string> names;
  while (struct dirent *e = readdir(d))
    if (e->d_name[0] != '.')
      names.push_back(path + "/" + e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string &p : names)
    if (!replayPath(p, files, bad))
      return 0;
  return 1;
}

int main(int argc, char **argv)
{
  int files = 0, bad = 0;
  memSetFaultHook(noteFault);
  for (int i = 1; i < argc; i++)
    if (!replayPath(argv[i], &files, &bad))
      return 1;
  printf("replayed %d inputs\n", files);
  if (files == 0) {
    // An empty or misplaced corpus would otherwise pass without testing anything.
    fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  return bad ? 1 : 0;
}
