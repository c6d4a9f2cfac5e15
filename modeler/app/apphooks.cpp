// The toolbox column's slots for texture projector editing.
#include "apphooks.h"

#include <string.h>

appHooksDef appHooks;

void appHooksReset() { memset(&appHooks, 0, sizeof appHooks); }
