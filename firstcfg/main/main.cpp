// firstcfg: run once after installing, it writes the installation's paths
// into its modeler.rc.
#include "firstcfg.h"

int appMain(int argc, char **argv) { return firstcfgMain(argc, argv); }
