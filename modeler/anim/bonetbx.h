// The bone mode's toolboxes: the bone and weighting tables, the sequence,
// keyframe, pose and play tables, handed over to the toolbox column at
// start-up (their commands are the animation library's, bonetool.h,
// boneweight.h and bonecmd.h).
#pragma once

#include "graphobj.h"

// Called by animInstall: hands the six tables over with their
// built-in icons and applies the rc overrides.
void initAnimToolboxes();
// The load and save entries: they only release the pressed button; 1.
int boneLoadSave(graphObjDef *w);
