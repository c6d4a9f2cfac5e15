// The modeler's own entry: the platform layer's main calls it once with the
// command line (argv[1], when given, is a scene file to load).
#include "startup.h"

int appMain(int argc, char **argv) { return appRun(argc, argv); }
