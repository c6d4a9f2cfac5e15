// Replays every file of the given folders (or the given files) through
// LLVMFuzzerTestOneInput, so a fuzz target's corpus runs as a regression test
// without libFuzzer.  An input during which the debug allocator reports a
// fault (a bad free, an overwritten guard) fails the replay.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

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
  LLVMFuzzerTestOneInput(bytes.empty() ? NULL : bytes.data(), bytes.size());
  if (faults > 0) {
    fprintf(stderr, "%s: the allocator reported %d faults\n", path.c_str(), faults);
    return 1;
  }
  return 0;
}

int main(int argc, char **argv)
{
  int files = 0, bad = 0;
  memSetFaultHook(noteFault);
  for (int i = 1; i < argc; i++) {
    struct stat st;
    if (stat(argv[i], &st) != 0) {
      fprintf(stderr, "missing %s\n", argv[i]);
      return 1;
    }
    if (!S_ISDIR(st.st_mode)) {
      bad += replayFile(argv[i]);
      files++;
      continue;
    }
    DIR *d = opendir(argv[i]);
    if (!d)
      return 1;
    std::vector<std::string> names;
    while (struct dirent *e = readdir(d))
      if (e->d_name[0] != '.')
        names.push_back(std::string(argv[i]) + "/" + e->d_name);
    closedir(d);
    for (const std::string &p : names) {
      bad += replayFile(p);
      files++;
    }
  }
  printf("replayed %d inputs\n", files);
  if (files == 0) {
    // An empty or misplaced corpus would otherwise pass without testing anything.
    fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  return bad ? 1 : 0;
}
