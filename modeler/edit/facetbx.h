// Face mode's side of the shell: the face toolbox, the new-face toolbox
// shown while tool 43 runs, the select-faces toolbox of tools 800 and 801,
// the mode initialiser that hands them over, and the shell's services the
// face tools reach through their hooks (the pending tool, the popups, the
// "Small Face" panel's field).
#pragma once

// Hands the face toolbox (TBX_FACE) and the new-face toolbox (TBX_NEW_FACE)
// over with their built-in icons, then their rc overrides; the select-faces
// toolbox (TBX_SELECT_FACES) keeps its built-in icons and tips.  A mode
// initialiser (shellModesInit).
void initFaceToolboxes();
// The rc overrides of the select-faces toolbox's four entries (not run at
// start-up).
void initSelFaceToolbox();
// Fills the face tools' hooks that lead into the shell.
void faceShellHooksInstall();
