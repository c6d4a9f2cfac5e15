// The scene as a whole for model scripts: iterators over the scene's
// objects, lights, cameras, materials and textures, what the user has
// selected (the selection kind, the selected objects, and the indexes of the
// selected faces, edges and vertices), and the scene's POV and RIB texts.
#pragma once

struct scriptContextDef;

// Declares zvmSelectionType and the scene family with its documentation
// section.
void zvmSceneDeclare(scriptContextDef *ctx);
