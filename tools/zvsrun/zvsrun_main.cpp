// zvsrun: compiles and runs a zvScript file (see zvsrun.h).
#include <stdio.h>

#include "zvsrun.h"

int main(int argc, char **argv) { return zvsRunMain(argc, argv, stdout, stderr); }
