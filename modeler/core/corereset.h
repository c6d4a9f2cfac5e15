// Tests: the mesh core and every layer below back to their state at
// start-up.
#pragma once

// The renderer closed and its lights, timings and built-in materials back to
// their defaults, the plane cut's working record emptied, then
// toolkitResetAll.
void coreResetAll();
