/*
 * Runs the platform and service resets before the base library's own.
 */
#include "platreset.h"

#include "basereset.h"
#include "services.h"
#include "wingraph.h"

void platformResetAll()
{
  platformReset();
  servicesReset();
  baseResetAll();
}
