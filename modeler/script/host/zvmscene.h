// The scene as a whole for model scripts: the scene's objects and the
// selected ones.
#pragma once

struct scriptContextDef;

// Declares the scene family with its documentation section.
void zvmSceneDeclare(scriptContextDef *ctx);
