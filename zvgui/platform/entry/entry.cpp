// The process entry of every program built on the platform layer.  It lives
// in its own library (zvgui_entry) so that only programs link it: test
// executables bring their own main.
#include <stdlib.h>

#include "services.h"
#include "tables.h"
#include "wingraph.h"
#include "zvmem.h"

// The application's own entry.
int appMain(int argc, char **argv);

int main(int argc, char **argv)
{
  memInit();
  if (!platformInit())
    return 1;
  // The allocator's one message box for its first problem.
  memSetBoxHook(warningBox);
  trigInit();
  colorTablesInit();
  // The words of the command line arrive already split; argv[0] becomes the
  // fixed program name.
  char **args = NULL;
  int n = platformArgs(argc > 1 ? argc - 1 : 0, (const char *const *)(argv + 1), &args);
  if (n == 0)
    return 2;
  appMain(n, args);
  memFree(args);
  CloseGraph();
  return 0;
}
