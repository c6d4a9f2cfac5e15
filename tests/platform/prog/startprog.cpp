// The smallest program on the platform layer, for the tests of how a
// program starts: it says so and ends.
#include <stdio.h>

int appMain(int, char **)
{
  printf("started\n");
  fflush(stdout);
  return 0;
}

// SDL's video start-up opens libdbus, which keeps a buffer to the end of the
// process: not a leak of ours.
extern "C" const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
