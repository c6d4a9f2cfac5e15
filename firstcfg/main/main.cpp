// firstcfg: run once after installing, it writes the installation's paths
// into its modeler.rc.  It opens no window, so it needs no display and has
// its own process entry instead of the platform layer's.

#include "firstcfg.h"
#include "zvmem.h"

int main(int argc, char **argv)
{
  memInit();
  return firstcfgMain(argc, argv) ? 0 : 1;
}
