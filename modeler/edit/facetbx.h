// Face mode's toolboxes: the face toolbox, the new-face toolbox shown while
// tool 43 runs, the select-faces toolbox of tools 800 and 801, the
// initialiser that hands them over, and the "Small Face" panel's field that
// the small-faces tool drags.
#pragma once

// Hands the face toolbox (TBX_FACE) and the new-face toolbox (TBX_NEW_FACE)
// over with their built-in icons, then their rc overrides; the select-faces
// toolbox (TBX_SELECT_FACES) keeps its built-in icons and tips.  Called by
// editInstall.
void initFaceToolboxes();
// The rc overrides of the select-faces toolbox's four entries (not run at
// start-up).
void initSelFaceToolbox();
// The "Small Face" panel's field (the panel made on first need, at 50): its
// value, and a new value shown.
float smallFacePanelValue();
void smallFacePanelShow(float value);
