// Material scripts as texture generators, and their noise builtins.
#include "texscript.h"

#include <string.h>

#include "modscript.h"
#include "noise.h"
#include "palette.h"
#include "scrctx.h"
#include "texgen.h"
#include "valchunk.h"
#include "valedit.h"
#include "valstruct.h"
#include "zvmem.h"
#include "zvmhost.h"
#include "zvmparam.h"
#include "zvsdecl.h"

// ---- Generators ------------------------------------------------------------------

textureGeneratorDef *scriptTextureGeneratorAttach(textureGeneratorDef *g, modelScriptDef *script)
{
  if (!g)
    return NULL;
  // Without parameters there is nowhere to keep the owner, so script is dropped. The function is
  // still set, and scriptTextureGenerate then gives its neutral values.
  if (g->params)
    valueStructSetOwner(g->params, script);
  g->generate = scriptTextureGenerate;
  return g;
}

textureGeneratorDef *scriptTextureGeneratorNew(modelScriptDef *script)
{
  if (!script || script->type != zvmMaterialScript)
    return NULL;
  textureGeneratorDef *g = (textureGeneratorDef *)memCalloc(1, sizeof *g);
  if (!g)
    return NULL;
  // The generator is worthless without parameters, so a failure here releases it whole and nothing
  // half made reaches the caller.
  g->params = valueStructFromScript(script);
  if (!g->params) {
    memFree(g);
    return NULL;
  }
  // A copy of its own, so generator and parameters can each free their name.
  g->name = memStrdup(g->params->name);
  return scriptTextureGeneratorAttach(g, script);
}

modelScriptDef *scriptTextureGeneratorScript(const textureGeneratorDef *g)
{
  return g && g->params ? g->params->owner : NULL;
}

namespace {

// The records a texel's position and normal are lent to scripts through:
// they live as long as the program, so a handle a script keeps never names
// a dead record, and its handle is found again for every texel.
vec3dDef lentPos, lentNormal;

// A map's byte from its output global: bound, the value as a byte; unbound,
// the map's neutral value.
void mapOutput(const int *global, uint8_t neutral, char *flag, uint8_t *value)
{
  // The global's word is declared int but holds a float's bits, hence the memcpy further down
  // instead of a conversion. With no global the flag is cleared and the neutral value stands in.
  if (!global) {
    *flag = 0;
    *value = neutral;
    return;
  }
  float f;
  memcpy(&f, global, sizeof f);
  *flag = 1;
  *value = zvmFractionByte(f);
}

}  // namespace

void scriptTextureGenerate(const vec3dDef *pos, const vec3dDef *normal, valueStructDef *params, int *color,
                           char *hasGloss, uint8_t *gloss, char *hasBump, uint8_t *bump, char *hasAlpha,
                           uint8_t *alpha)
{
  // The script is reached through the parameters' owner, so a generator that has just been rebound
  // by scriptTextureGeneratorAttach uses the new script from the next texel on.
  modelScriptDef *s = params ? params->owner : NULL;
  // A reload may have put a script of another kind in the owner's place:
  // only a material script's entry takes a texel.
  if (!s || s->type != zvmMaterialScript || !s->context || !s->entries[ZVM_ENTRY_MAIN]) {
    *color = 0;
    *gloss = 255;
    *bump = 128;
    *alpha = 0;
    return;
  }
  scriptContextDef *ctx = s->context;
  // The caller's vectors are copied into the lasting records first; the words pushed below name
  // these records and not the caller's memory.
  lentPos = *pos;
  lentNormal = *normal;
  // Arguments go on in reverse, normal before position, so that the position is the script's first
  // parameter.
  scriptPushInt(ctx, zvmWord(ctx, &lentNormal, ZVM_KIND_PLAIN_VEC));
  scriptPushInt(ctx, zvmWord(ctx, &lentPos, ZVM_KIND_PLAIN_VEC));
  modelScriptCallKeepingErrors(s, ZVM_ENTRY_MAIN);
  // Takes off the two words pushed above. The number must match the pushes, or the stack would
  // drift with each texel.
  scriptDropArgs(ctx, 2);
  *color = s->diffuseColor ? *s->diffuseColor : 0;
  // The neutral values 255, 128 and 0 repeat those of the early return above and have to stay in
  // step with it.
  mapOutput(s->glossIntensity, 255, hasGloss, gloss);
  mapOutput(s->bumpHeight, 128, hasBump, bump);
  mapOutput(s->alphaValue, 0, hasAlpha, alpha);
}

// ---- Builtins ----------------------------------------------------------------------

namespace {

const vec3dDef *pointArg(scriptContextDef *ctx, int32_t word) { return zvmVectorOf(ctx, word, NULL); }

// A point that does not resolve to a vector gives 0 and leaves the noise function uncalled.
int32_t gNoise(scriptContextDef *ctx, const int32_t *a)
{
  const vec3dDef *p = pointArg(ctx, a[0]);
  return zvmFloatWord(p ? perlinNoise(p) : 0.0f);
}

// One wrapper for the noise functions that take a point and a frequency; the function is a
// template argument, so each instance has the plain signature a table row needs.
template <float (*fn)(const vec3dDef *, float)> int32_t gFrequency(scriptContextDef *ctx, const int32_t *a)
{
  const vec3dDef *p = pointArg(ctx, a[0]);
  return zvmFloatWord(p ? fn(p, zvmFloatArg(a, 1)) : 0.0f);
}

// The colour builtins take the amplitude as a fraction of a channel.
template <int (*fn)(int, float, const vec3dDef *, float)> int32_t gColor(scriptContextDef *ctx, const int32_t *a)
{
  // The word order follows the declarations in the table: colour 0, amplitude 1, point 2,
  // frequency 3. An amplitude of 0.2 reaches fn as 51. Without a point the colour comes back
  // unchanged.
  const vec3dDef *p = pointArg(ctx, a[2]);
  return p ? fn(a[0], zvmFloatArg(a, 1) * 255.0f, p, zvmFloatArg(a, 3)) : a[0];
}

// Each row ties a wrapper to its script declaration. The parameter order in the text must match
// the argument indexes the wrapper reads; the C++ compiler cannot check this.
const scriptFuncRowDef textureGenRows[] = {
    {gNoise, "extern funcdef float zvmPerlinNoise(point3d pos);", "Returns the noise amplitude at pos."},
    {gFrequency<perlinFrequencyNoise>, "extern funcdef float zvmPerlinFrequencyNoise(point3d pos, float frequence);",
     "Returns the noise amplitude at pos for a given noise frequency."},
    {gFrequency<perlinTurbulence>, "extern funcdef float zvmPerlinTurbulence(point3d pos, float frequence);",
     "Returns the turbulence amplitude at pos."},
    {gFrequency<dotArrayDistance>, "extern funcdef float zvmDotArray(point3d pos, float frequence);",
     "Returns the distance."},
    {gColor<perlinPerturbColor>,
     "extern funcdef rgbColor zvmPerlinPerturbColor(rgbColor rgb, float amplitude, point3d pos, float frequence);",
     "Returns a color changed randomly."},
    {gColor<perlinLighterColor>,
     "extern funcdef rgbColor zvmPerlinLighterColor(rgbColor rgb, float amplitude, point3d pos, float frequence);",
     "Returns a color lighted randomly."},
    {gColor<perlinDarkerColor>,
     "extern funcdef rgbColor zvmPerlinDarkerColor(rgbColor rgb, float amplitude, point3d pos, float frequence);",
     "Returns a color darked randomly."},
};

}  // namespace

void zvmTextureGenDeclare(scriptContextDef *ctx)
{
  // The heading opens a quote block that the last append closes, so the entries for the functions
  // have to be declared between the two.
  scriptDocAppend(ctx, "<H3><A NAME=\"zvmGeneratedTexture\"> Generated Texture</A></H3><BLOCKQUOTE>\n");
  scriptDeclareFunctions(ctx, ZVM_ROWS(textureGenRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}

// ---- The materials library's services ---------------------------------------------

namespace {

valueStructDef *paramsChunkRead(FILE *f, chunkHeaderDef *h)
{
  valueStructDef *vs = (valueStructDef *)memCalloc(1, sizeof(valueStructDef));
  // A failed read has already emptied the structure, so only the block itself is left to free.
  if (vs && !valueStructChunkRead(f, h, vs)) {
    memFree(vs);
    return NULL;
  }
  return vs;
}

// Size and write both pass NULL on for a missing owner, so the reference chunk is written with an
// empty identity and its length still fits.
int ownerChunkSize(const valueStructDef *vs) { return scriptRefChunkSize(vs ? vs->owner : NULL); }
int ownerChunkWrite(FILE *f, const valueStructDef *vs) { return scriptRefWrite(f, vs ? vs->owner : NULL); }

int bindScript(FILE *f, chunkHeaderDef *h, textureGeneratorDef *g)
{
  // A temporary that only carries the identity to modelScriptFind. It starts zeroed because
  // scriptRefRead replaces its texts, and they are freed here once the lookup is done.
  modelScriptDef ref = {};
  int ok = scriptRefRead(f, h, &ref);
  if (ok)
    scriptTextureGeneratorAttach(g, modelScriptFind(&ref));
  memFree(ref.identifier);
  memFree(ref.author);
  return ok;
}

// 0 means no owner, 1 an owner with neither identifier nor author, 2 an owner that has at least
// one of them and so can be named in a reference.
int ownerState(const valueStructDef *vs)
{
  if (!vs || !vs->owner)
    return 0;
  return vs->owner->identifier || vs->owner->author ? 2 : 1;
}

void prepare(valueStructDef *vs)
{
  for (int i = 0; i < vs->count; i++) {
    valueItemDef *item = &vs->items[i];
    // A table that exists is kept, so preparing twice does not build it again; an item without a
    // palette gets none.
    if (item->type == VALUE_PALETTE && !item->paletteTable && item->palette)
      item->paletteTable = paletteToTable(item->palette);
  }
  valueStructToParams(vs);
}

}  // namespace

// Only stores function pointers, so a second call changes nothing. The size, write and read
// functions of a chunk belong together: replacing one means checking the other two.
void texScriptInstall()
{
  texGenHooks.paramsDup = valueStructDup;
  texGenHooks.paramsFree = [](valueStructDef *vs) { valueStructFree(vs); };
  texGenHooks.paramsChunkSize = valueStructChunkSize;
  texGenHooks.paramsChunkWrite = valueStructChunkWrite;
  texGenHooks.paramsChunkRead = paramsChunkRead;
  texGenHooks.ownerChunkSize = ownerChunkSize;
  texGenHooks.ownerChunkWrite = ownerChunkWrite;
  texGenHooks.bindScript = bindScript;
  texGenHooks.ownerState = ownerState;
  texGenHooks.edit = valueStructEdit;
  texGenHooks.prepare = prepare;
  texGenHooks.paramsEqual = valueStructEqual;
}
