// Entry points of modules that are not built yet.
#include "apphooks.h"

#include <string.h>

appHooksDef appHooks;

void appHooksReset() { memset(&appHooks, 0, sizeof appHooks); }
