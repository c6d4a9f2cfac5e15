// Face mode's side of the shell: the new-face toolbox shown while tool 43
// runs, the mode initialiser that hands the face toolboxes over, and the
// shell's services the face tools reach through their hooks (the pending
// tool, the "Small Face" panel's field).
#pragma once

// Hands the face toolbox (TBX_FACE) and the new-face toolbox over (TBX_NEW_FACE) with its built-in icons,
// then the rc overrides.  A mode initialiser (shellModesInit).
// The select-faces toolbox (TBX_SELECT_FACES) goes over with its built-in
// icons and tips.
void initFaceToolboxes();
// The rc overrides of the select-faces toolbox's four entries (not run at
// start-up).
void initSelFaceToolbox();
// Fills the face tools' hooks that lead into the shell.
void faceShellHooksInstall();
