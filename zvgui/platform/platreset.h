// Tests: the platform layer and the base library back to their state at
// start-up.  The backend keeps running.
#pragma once

// Every window, timer, image and queued event freed without callbacks, the
// services' state forgotten, then baseResetAll.
void platformResetAll();
