// The projector mode's toolboxes (the projector table of tool 1024 and the
// UV table of tools 1025..1031 with its two slot rows "Merge UV" and "Split
// UV") and the shell's slots the projector editor fills: the mode's entry
// and header buttons, the help generator's projector step, and the
// rendering library's projector services handed to the editor (its
// commands are the animation library's, projector.h).
#pragma once

// Mode initialiser (shellModesInit): hands both tables over with their
// built-in icons and applies the rc overrides.
void initProjectorToolboxes();
// Fills appHooks' projector slots, helpGenHooks.addTextureProjector and
// projectorHooks (called by shellInstall).
void projectorShellHooksInstall();
