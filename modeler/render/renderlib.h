// The rendering library's place in the program: its install function, which
// the program's composition root calls once at start-up to fill every slot
// the library serves.
#pragma once

// Fills the scene's texture-projector and texture-generator slots and the
// palette windows' hooks.
void renderInstall();
// Tests: the windows closed and forgotten, no UV trace folder, the indexed
// texture packing.
void renderReset();
