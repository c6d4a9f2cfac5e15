// Materials and textures of model scripts: zvmMaterial names a scene
// material (rawMaterialDef), zvmTexture a scene texture (textureDef).  The
// two predefined materials (ids 0 and 1) take only their two user bytes.
#pragma once

struct scriptContextDef;

// Declares zvmMaterial, then zvmTexture, each with its families, builtins
// and documentation section.
void zvmMaterialsDeclare(scriptContextDef *ctx);
