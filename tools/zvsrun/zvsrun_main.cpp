// zvsrun: compiles and runs a zvScript file (see zvsrun.h).
#include <stdio.h>

#include "modscript.h"
#include "zvsrun.h"

int main(int argc, char **argv)
{
  zvsRunSetModelDecls(modelScriptDeclare);
  return zvsRunMain(argc, argv, stdout, stderr);
}
