// zvsrun: compiles and runs a zvScript file (see zvsrun.h).
#include <stdio.h>

#include "modscript.h"
#include "zvmhost.h"
#include "zvsrun.h"

int main(int argc, char **argv)
{
  zvsRunSetModelDecls(modelScriptDeclare);
  // A model script run here frees and changes scene records as in the
  // modeler: its handles on them must go stale with them.
  modelHostInstall();
  return zvsRunMain(argc, argv, stdout, stderr);
}
