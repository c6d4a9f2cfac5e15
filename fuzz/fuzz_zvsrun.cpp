// Compiles the input as a zvScript file and runs its main with a step
// budget.  Besides the sanitizers: the run ends within its budget, and no
// allocator block outlives the context.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "zvmem.h"
#include "zvsrun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size > 1 << 16)
    return 0;
  char path[] = "/tmp/fuzz_zvsrunXXXXXX";
  int fd = mkstemp(path);
  if (fd < 0)
    return 0;
  if (write(fd, data, size) != (ssize_t)size) {
    close(fd);
    unlink(path);
    return 0;
  }
  close(fd);
  FILE *sink = fopen("/dev/null", "w");
  if (!sink) {
    unlink(path);
    return 0;
  }
  int64_t before = memLiveBlocks();
  char prog[] = "zvsrun", noTrace[] = "--no-trace", steps[] = "--max-steps", budget[] = "20000";
  char *argv[] = {prog, noTrace, steps, budget, path};
  int code = zvsRunMain(5, argv, sink, sink);
  fclose(sink);
  unlink(path);
  if (code < 0 || code > 4)
    abort();
  if (memLiveBlocks() != before)
    abort();
  return 0;
}
