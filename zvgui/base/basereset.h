// Tests: every module of the base library with global state back to its
// state at start-up, in one call.  The reset-all of each layer calls the one
// of the layer below, so a fixture calls only its own layer's.
#pragma once

// The action log closed, path buffers freed, effects seeded from the time
// again, the allocator's report file closed and its failure switch off.
// Live blocks, list ids and the application's resource table (its owner
// frees it) are left alone.
void baseResetAll();
