// Material scripts as texture generators: the generator made from a loaded
// material script (its parameters mirror the script's params, its generate
// function runs zvmGenerateTexture once per texel and reads the output
// globals back), the rebinding of a stored generator to a loaded script,
// the noise and colour builtins material scripts use, and the services the
// generators of the materials library take from this host (texGenHooks).
#pragma once

#include <stdint.h>

#include "vec3d.h"

struct modelScriptDef;
struct scriptContextDef;
struct textureGeneratorDef;
struct valueStructDef;

// A new generator of a material script: parameters from its params (owned
// by it, named by its string resource, else its file name), name a copy of
// theirs, scriptTextureGenerate.  NULL for NULL or another kind of script.
textureGeneratorDef *scriptTextureGeneratorNew(modelScriptDef *script);
// Makes script (NULL: none) the owner of g's parameters and
// scriptTextureGenerate g's function; g.
textureGeneratorDef *scriptTextureGeneratorAttach(textureGeneratorDef *g, modelScriptDef *script);
// The script owning g's parameters, or NULL.
modelScriptDef *scriptTextureGeneratorScript(const textureGeneratorDef *g);
// The generate function of script generators.  Without parameters or
// owning script: colour 0, gloss 255, bump 128, alpha 0 (flags untouched).
// Otherwise zvmGenerateTexture(pos, normal) runs and the outputs come from
// its globals: a map whose switch was off at load has flag 0 and value 255
// (gloss), 128 (bump) or 0 (alpha); a bound one flag 1 and its value in
// 0..1 as a byte.
void scriptTextureGenerate(const vec3dDef *pos, const vec3dDef *normal, valueStructDef *params, int *color,
                           char *hasGloss, uint8_t *gloss, char *hasBump, uint8_t *bump, char *hasAlpha,
                           uint8_t *alpha);

// The Generated Texture builtins (zvmPerlinNoise .. zvmPerlinDarkerColor).
void zvmTextureGenDeclare(scriptContextDef *ctx);
// Fills texGenHooks with the value structures and script references.
void texScriptInstall();
