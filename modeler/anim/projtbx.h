// The projector mode's toolboxes: the projector table of tool 1024 and the
// UV table of tools 1025..1031 with its two slot rows "Merge UV" and "Split
// UV" (their commands are the projector editor's, projector.h and
// uvtools.h).
#pragma once

// Hands both tables over with their built-in icons and applies the rc
// overrides (called by animInstall).
void initProjectorToolboxes();
