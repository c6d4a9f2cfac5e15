// Material and texture builtins.
#include "zvmmat.h"

#include <stdio.h>

#include "material.h"
#include "raster.h"
#include "scenemat.h"
#include "scrctx.h"
#include "texture.h"
#include "zvmhost.h"

namespace {

// ---- materials ----

rawMaterialDef *matOf(scriptContextDef *ctx, int32_t w) { return (rawMaterialDef *)zvmRecord(ctx, w, ZVM_KIND_MATERIAL); }

// A material the shading setters may change: not one of the predefined two.
rawMaterialDef *editable(scriptContextDef *ctx, int32_t w)
{
  // Null when the word does not resolve to a material, so one test in the caller covers both a bad
  // argument and a protected material.
  rawMaterialDef *m = matOf(ctx, w);
  // Reads go through matOf and stay open to ids 0 and 1; the setters that come through here turn
  // into silent no-ops for those two.
  return m && m->id != 0 && m->id != 1 ? m : NULL;
}

// Packs red into bits 16 to 23, green into 8 to 15 and blue into 0 to 7. The bytes 255, 128, 0
// give 0xFF8000, which is 16744448; the top byte stays zero, so the word is never negative.
int32_t rgbOf(const uint8_t c[3]) { return (c[0] << 16) | (c[1] << 8) | c[2]; }
void setRgb(uint8_t c[3], int32_t rgb)
{
  // The casts keep eight bits each, so whatever the script puts above bit 23 is dropped:
  // 0x12FF8000 stores 255, 128, 0, and -1 stores white. No range check is needed before the call.
  c[0] = (uint8_t)(rgb >> 16);
  c[1] = (uint8_t)(rgb >> 8);
  c[2] = (uint8_t)rgb;
}

// Kind codes handed to the generic zvmGet and zvmSet helpers along with a member pointer. Both are
// plain ints, so the compiler cannot catch a mismatch: MAT must go with rawMaterialDef fields and
// TEX with textureDef fields.
const int MAT = ZVM_KIND_MATERIAL, TEX = ZVM_KIND_TEXTURE;

// The calling convention of the builtins here: a[0] is the word of the record, a[1] the first
// value after it, and the result is one 32-bit word. Setters return 0, which their void
// declarations leave unused.
int32_t mGetName(scriptContextDef *ctx, const int32_t *a) { return zvmGetString(ctx, a, MAT, &rawMaterialDef::name); }
int32_t mSetName(scriptContextDef *ctx, const int32_t *a)
{
  // Goes through editable rather than straight to zvmSetString as the texture name does, because
  // the names of the two predefined materials must not change.
  if (rawMaterialDef *m = editable(ctx, a[0]))
    zvmSetText(ctx, &m->name, a[1]);
  return 0;
}

// The three colours by their field.
typedef uint8_t rgbField[3];
// Returns a pointer to the whole three-byte array, so one accessor serves both reading and writing
// in place. The material must not be null.
rgbField *colour(rawMaterialDef *m, int which)
{
  // Any number other than 0 or 1 selects specular; there is no error case, so callers have to pass
  // 0, 1 or 2.
  return which == 0 ? &m->ambient : which == 1 ? &m->diffuse : &m->specular;
}
int32_t getColour(scriptContextDef *ctx, const int32_t *a, int which)
{
  rawMaterialDef *m = matOf(ctx, a[0]);
  // An unresolved material reads as 0, which a script cannot tell from a black colour.
  return m ? rgbOf(*colour(m, which)) : 0;
}
int32_t setColour(scriptContextDef *ctx, const int32_t *a, int which)
{
  if (rawMaterialDef *m = editable(ctx, a[0]))
    setRgb(*colour(m, which), a[1]);
  return 0;
}
// The last argument picks the field in colour(): 0 ambient, 1 diffuse, 2 specular. The getter and
// setter of a pair must pass the same number, or a script would read back a different colour from
// the one it set.
int32_t mGetAmbient(scriptContextDef *ctx, const int32_t *a) { return getColour(ctx, a, 0); }
int32_t mSetAmbient(scriptContextDef *ctx, const int32_t *a) { return setColour(ctx, a, 0); }
int32_t mGetDiffuse(scriptContextDef *ctx, const int32_t *a) { return getColour(ctx, a, 1); }
int32_t mSetDiffuse(scriptContextDef *ctx, const int32_t *a) { return setColour(ctx, a, 1); }
int32_t mGetSpecular(scriptContextDef *ctx, const int32_t *a) { return getColour(ctx, a, 2); }
int32_t mSetSpecular(scriptContextDef *ctx, const int32_t *a) { return setColour(ctx, a, 2); }

int32_t mGetShininess(scriptContextDef *ctx, const int32_t *a) { return zvmGetInt(ctx, a, MAT, &rawMaterialDef::shininess); }
int32_t mSetShininess(scriptContextDef *ctx, const int32_t *a)
{
  // The script's int passes through zvmClampByte before the store, so the range of the field is
  // decided there and not by a narrowing assignment.
  if (rawMaterialDef *m = editable(ctx, a[0]))
    m->shininess = zvmClampByte(a[1]);
  return 0;
}
// Fractions kept in a byte.
int32_t getFraction(scriptContextDef *ctx, const int32_t *a, uint8_t rawMaterialDef::*field)
{
  // The member pointer lets transparency and reflexivity share this code. Reading is allowed on
  // the predefined materials too, hence matOf.
  rawMaterialDef *m = matOf(ctx, a[0]);
  // Byte 0 reads as 0.0 and 255 as 1.0. Builtins return an int32_t, so zvmFloatWord carries the
  // float in that word; returning the float directly would convert it to an integer and lose the
  // fraction.
  return zvmFloatWord(m ? m->*field / 255.0f : 0.0f);
}
int32_t setFraction(scriptContextDef *ctx, const int32_t *a, uint8_t rawMaterialDef::*field)
{
  // The value is held in steps of 1/255, so a fraction rarely reads back exactly. No byte stands
  // for 0.5, for instance: 127 reads as about 0.498 and 128 as about 0.502. Scripts should not
  // compare for equality after a set.
  if (rawMaterialDef *m = editable(ctx, a[0]))
    m->*field = zvmFractionByte(zvmFloatArg(a, 1));
  return 0;
}
int32_t mGetTransparency(scriptContextDef *ctx, const int32_t *a) { return getFraction(ctx, a, &rawMaterialDef::transparency); }
int32_t mSetTransparency(scriptContextDef *ctx, const int32_t *a) { return setFraction(ctx, a, &rawMaterialDef::transparency); }
int32_t mGetReflexivity(scriptContextDef *ctx, const int32_t *a) { return getFraction(ctx, a, &rawMaterialDef::reflexivity); }
int32_t mSetReflexivity(scriptContextDef *ctx, const int32_t *a) { return setFraction(ctx, a, &rawMaterialDef::reflexivity); }
// The group is kept in a signed byte and exchanged as its byte 0..255.
int32_t mGetSmoothGroup(scriptContextDef *ctx, const int32_t *a)
{
  rawMaterialDef *m = matOf(ctx, a[0]);
  // The cast undoes the sign: group 200 is stored as -56 and would come back as -56 without it. An
  // unresolved material gives 0, the same value as flat shading.
  return m ? (uint8_t)m->smoothGroup : 0;
}
int32_t mSetSmoothGroup(scriptContextDef *ctx, const int32_t *a)
{
  rawMaterialDef *m = editable(ctx, a[0]);
  // A number outside the byte range is ignored, not clamped: setting 300 leaves the old group in
  // place. Clamping would quietly join the faces to group 255.
  if (m && a[1] >= 0 && a[1] <= 255)
    m->smoothGroup = (int8_t)(uint8_t)a[1];
  return 0;
}
// The two flags store 1 for any non-zero value.
int32_t setFlag(scriptContextDef *ctx, const int32_t *a, uint8_t rawMaterialDef::*field)
{
  // The comparison matters because the field is one byte: storing the word 256 directly would keep
  // only its low byte, 0, and turn a true value into false.
  if (rawMaterialDef *m = editable(ctx, a[0]))
    m->*field = a[1] != 0;
  return 0;
}
int32_t mGetNoShading(scriptContextDef *ctx, const int32_t *a) { return zvmGetInt(ctx, a, MAT, &rawMaterialDef::noShading); }
int32_t mSetNoShading(scriptContextDef *ctx, const int32_t *a) { return setFlag(ctx, a, &rawMaterialDef::noShading); }
int32_t mGetDoubleSided(scriptContextDef *ctx, const int32_t *a) { return zvmGetInt(ctx, a, MAT, &rawMaterialDef::doubleSided); }
int32_t mSetDoubleSided(scriptContextDef *ctx, const int32_t *a) { return setFlag(ctx, a, &rawMaterialDef::doubleSided); }
// The user bytes: every material, the predefined ones too.
int32_t mGetData1(scriptContextDef *ctx, const int32_t *a) { return zvmGetInt(ctx, a, MAT, &rawMaterialDef::data1); }
// Uses zvmSetByte with the record kind and so bypasses editable; that is what keeps the user bytes
// writable on ids 0 and 1.
int32_t mSetData1(scriptContextDef *ctx, const int32_t *a) { return zvmSetByte(ctx, a, MAT, &rawMaterialDef::data1); }
int32_t mGetData2(scriptContextDef *ctx, const int32_t *a) { return zvmGetInt(ctx, a, MAT, &rawMaterialDef::data2); }
int32_t mSetData2(scriptContextDef *ctx, const int32_t *a) { return zvmSetByte(ctx, a, MAT, &rawMaterialDef::data2); }

// The renderer texts live in the model extension, made on the first set.
int32_t getText(scriptContextDef *ctx, const int32_t *a, bool pov)
{
  rawMaterialDef *m = matOf(ctx, a[0]);
  // A material that never had a renderer text has no extension. Reading must cope with that and
  // does not create one, so a query leaves the material unchanged.
  modMatDef *ext = m ? m->ext : NULL;
  return zvmStringWord(ctx, ext ? (pov ? ext->povText : ext->ribText) : NULL);
}
int32_t setText(scriptContextDef *ctx, const int32_t *a, bool pov)
{
  rawMaterialDef *m = editable(ctx, a[0]);
  // The text is checked before the extension is made, so a call without a usable text neither
  // allocates anything nor replaces the text already there.
  if (!m || !zvmTextArg(ctx, a[1]))
    return 0;
  // The new extension is stored in the material inside the condition. If the allocation fails, ext
  // stays null, which getText reads as no text, and the call ends without effect.
  if (!m->ext && !(m->ext = modMatNew()))
    return 0;
  // Both texts share one extension, so setting the POV text and then the RIB text allocates it
  // once and leaves the first text alone.
  zvmSetText(ctx, pov ? &m->ext->povText : &m->ext->ribText, a[1]);
  return 0;
}
// The flag selects the field: true is povText, false is ribText. Each getter and setter pair must
// agree on it.
int32_t mGetPov(scriptContextDef *ctx, const int32_t *a) { return getText(ctx, a, true); }
int32_t mSetPov(scriptContextDef *ctx, const int32_t *a) { return setText(ctx, a, true); }
int32_t mGetRib(scriptContextDef *ctx, const int32_t *a) { return getText(ctx, a, false); }
int32_t mSetRib(scriptContextDef *ctx, const int32_t *a) { return setText(ctx, a, false); }

const char *printMaterial(const char *label, int value)
{
  // The result points into this static buffer and is overwritten by the next material printed, so
  // a caller that needs two results has to copy the first. Text is bounded by the buffer size
  // passed to zvmPrintf.
  static char text[512];
  // A print callback gets only the value and no context, so the record is looked up through
  // zvmPrintRecord. It may be null, and then the name prints empty and the id as 0.
  rawMaterialDef *m = (rawMaterialDef *)zvmPrintRecord(value, ZVM_KIND_MATERIAL);
  return zvmPrintf(text, sizeof text, label, m, "\n  name = %s\n  id = %d", m && m->name ? m->name : "",
                   m ? m->id : 0);
}

// ---- textures ----

textureDef *texOf(scriptContextDef *ctx, int32_t w) { return (textureDef *)zvmRecord(ctx, w, ZVM_KIND_TEXTURE); }

int32_t tGetName(scriptContextDef *ctx, const int32_t *a) { return zvmGetString(ctx, a, TEX, &textureDef::name); }
// No texture is predefined here, so the setters use the generic helpers directly, without a
// counterpart to editable.
int32_t tSetName(scriptContextDef *ctx, const int32_t *a) { return zvmSetString(ctx, a, TEX, &textureDef::name); }
int32_t tGetData1(scriptContextDef *ctx, const int32_t *a) { return zvmGetInt(ctx, a, TEX, &textureDef::data1); }
int32_t tSetData1(scriptContextDef *ctx, const int32_t *a) { return zvmSetByte(ctx, a, TEX, &textureDef::data1); }
int32_t tGetData2(scriptContextDef *ctx, const int32_t *a) { return zvmGetInt(ctx, a, TEX, &textureDef::data2); }
int32_t tSetData2(scriptContextDef *ctx, const int32_t *a) { return zvmSetByte(ctx, a, TEX, &textureDef::data2); }
int32_t tIsMono(scriptContextDef *ctx, const int32_t *a)
{
  textureDef *t = texOf(ctx, a[0]);
  // An unresolved texture answers false, the same as a texture of another kind.
  return t && t->kind == TEXTURE_MONO;
}
// The texture's own image, lent: zvgRasterFree refuses it.
int32_t tGetRaster(scriptContextDef *ctx, const int32_t *a)
{
  textureDef *t = texOf(ctx, a[0]);
  return t ? zvmWord(ctx, t->raster, VM_KIND_RASTER) : 0;
}
int32_t tSetRaster(scriptContextDef *ctx, const int32_t *a)
{
  textureDef *t = texOf(ctx, a[0]);
  // The handle must be of raster kind. The script keeps its own raster: the texture takes a
  // duplicate, so later changes to or freeing of the script's raster do not reach the texture.
  rasterDef *r = (rasterDef *)vmHandleGet(&ctx->vm, a[1], VM_KIND_RASTER);
  // Duplicating before anything is released makes it valid to pass the texture's own raster, as
  // returned by tGetRaster. It also means a failed copy leaves the old image in place.
  rasterDef *copy = t && r ? rasterDup(r) : NULL;
  if (!copy)
    return 0;
  // The image it replaces goes at once: no handle may reach it afterwards.
  zvmForget(ctx, t->raster, sizeof(rasterDef));
  // Must follow zvmForget, which needs the old address, and precede the assignment, which would
  // lose the only pointer to the old image held here.
  rasterFree(t->raster);
  t->raster = copy;
  // The mipmaps derive from the raster, so they are rebuilt once the new image is in place;
  // earlier they would be made from the old one.
  textureUpdateMipmaps(t);
  return 0;
}

const char *printTexture(const char *label, int value)
{
  static char text[512];
  textureDef *t = (textureDef *)zvmPrintRecord(value, ZVM_KIND_TEXTURE);
  // Texture and raster are tested separately, so a texture without an image still prints its name,
  // with width and height 0.
  rasterDef *r = t ? t->raster : NULL;
  return zvmPrintf(text, sizeof text, label, t, "\n  name = %s\n  width = %d\n  height = %d",
                   t && t->name ? t->name : "", r ? r->width : 0, r ? r->height : 0);
}

// ---- declarations ----

const scriptFuncRowDef materialRows[] = {
    {mGetName, "extern funcdef string zvmMaterialGetName(zvmMaterial mat);", "Returns the material's name."},
    {mSetName, "extern funcdef void zvmMaterialSetName(zvmMaterial mat, string name);",
     "Sets the material's name (do nothing if it's one of the two predefined material)."},
    {mGetAmbient, "extern funcdef rgbColor zvmMaterialGetAmbientColor(zvmMaterial mat);",
     "Returns the material's ambient color (rgb)."},
    {mSetAmbient, "extern funcdef void zvmMaterialSetAmbientColor(zvmMaterial mat, rgbColor rgb);",
     "Sets the material's ambient color (rgb)."},
    {mGetDiffuse, "extern funcdef rgbColor zvmMaterialGetDiffuseColor(zvmMaterial mat);",
     "Returns the material's diffuse color (rgb)."},
    {mSetDiffuse, "extern funcdef void zvmMaterialSetDiffuseColor(zvmMaterial mat, rgbColor rgb);",
     "Sets the material's diffuse color (rgb)."},
    {mGetSpecular, "extern funcdef rgbColor zvmMaterialGetSpecularColor(zvmMaterial mat);",
     "Returns the material's specular color (rgb)."},
    {mSetSpecular, "extern funcdef void zvmMaterialSetSpecularColor(zvmMaterial mat, rgbColor rgb);",
     "Sets the material's specular color (rgb)."},
    {mGetShininess, "extern funcdef int zvmMaterialGetShininess(zvmMaterial mat);",
     "Returns the material's shininess (0 -> 255)."},
    {mSetShininess, "extern funcdef void zvmMaterialSetShininess(zvmMaterial mat, int shininess);",
     "Sets the material's shininess."},
    {mGetTransparency, "extern funcdef float zvmMaterialGetTransparency(zvmMaterial mat);",
     "Returns the material's transparency (0 -> 1)."},
    {mSetTransparency, "extern funcdef void zvmMaterialSetTransparency(zvmMaterial mat, float transparency);",
     "Sets the material's transparency."},
    {mGetReflexivity, "extern funcdef float zvmMaterialGetReflexivity(zvmMaterial mat);",
     "Returns the material's reflexivity (0 -> 1)."},
    {mSetReflexivity, "extern funcdef void zvmMaterialSetReflexivity(zvmMaterial mat, float reflexivity);",
     "Sets the material's reflexivity."},
    {mGetSmoothGroup, "extern funcdef int zvmMaterialGetSmoothGroup(zvmMaterial mat);",
     "Returns the material's smooth group. 0 equals flat shading, all the other values defines a smooth group."},
    {mSetSmoothGroup, "extern funcdef void zvmMaterialSetSmoothGroup(zvmMaterial mat, int smoothGroup);",
     "Sets the material's smooth group."},
    {mGetNoShading, "extern funcdef bool zvmMaterialGetNoShading(zvmMaterial mat);",
     "Returns true if the material has no shading."},
    {mSetNoShading, "extern funcdef void zvmMaterialSetNoShading(zvmMaterial mat, bool noShading);",
     "Sets the material's shading property."},
    {mGetDoubleSided, "extern funcdef bool zvmMaterialGetDoubleSided(zvmMaterial mat);",
     "Returns true if the material can be seen from both sides."},
    {mSetDoubleSided, "extern funcdef void zvmMaterialDoubleSided(zvmMaterial mat, bool doubleSided);",
     "Sets the material's double sided property."},
    {mGetData1, "extern funcdef int zvmMaterialGetData1(zvmMaterial txt);",
     "Returns the data1 byte (0->255) associated with the material. This data can be changed by Zevora, so it "
     "must be used localy."},
    {mSetData1, "extern funcdef void zvmMaterialSetData1(zvmMaterial txt, int data1);",
     "Sets the material's data1 byte (clamped to [0, 255])."},
    {mGetData2, "extern funcdef int zvmMaterialGetData2(zvmMaterial txt);",
     "Returns the data2 byte (0->255) associated with the material. This data can be changed by Zevora, so it "
     "must be used localy."},
    {mSetData2, "extern funcdef void zvmMaterialSetData2(zvmMaterial txt, int data2);",
     "Sets the material's data2 byte (clamped to [0, 255])."},
    {mGetPov, "extern funcdef string zvmMaterialGetPovCmd(zvmMaterial mat);", "Returns the material's POV command."},
    {mSetPov, "extern funcdef void zvmMaterialSetPovCmd(zvmMaterial mat, string cmd);",
     "Sets the material's POV command."},
    {mGetRib, "extern funcdef string zvmMaterialGetRibCmd(zvmMaterial mat);", "Returns the material's RIB command."},
    {mSetRib, "extern funcdef void zvmMaterialSetRibCmd(zvmMaterial mat, string cmd);",
     "Sets the material's RIB command."},
};

// Each row ties a host function to the declaration scripts compile against. The parameter order in
// the string fixes the indexes the function reads: for zvmTextureSetRaster, txt is a[0] and rst is
// a[1]. Changing a signature therefore means changing the function with it.
const scriptFuncRowDef textureRows[] = {
    {tGetName, "extern funcdef string zvmTextureGetName(zvmTexture txt);", "Returns the texture's name."},
    {tSetName, "extern funcdef void zvmTextureSetName(zvmTexture txt, string name);", "Sets the texture's name."},
    {tGetData1, "extern funcdef int zvmTextureGetData1(zvmTexture txt);",
     "Returns the data1 byte (0->255) associated with the texture. This data can be changed by Zevora, so it must "
     "be used localy."},
    {tSetData1, "extern funcdef void zvmTextureSetData1(zvmTexture txt, int data1);",
     "Sets the texture's data1 byte (clamped to [0, 255])."},
    {tGetData2, "extern funcdef int zvmTextureGetData2(zvmTexture txt);",
     "Returns the data2 byte (0->255) associated with the texture. This data can be changed by Zevora, so it must "
     "be used localy."},
    {tSetData2, "extern funcdef void zvmTextureSetData2(zvmTexture txt, int data2);",
     "Sets the texture's data2 byte (clamped to [0, 255])."},
    {tIsMono, "extern funcdef bool zvmTextureIsMonochrome(zvmTexture txt);",
     "Returns true if the texture is monochrome (can be used for gloss map and bump map), false otherwise."},
    {tGetRaster, "extern funcdef zvgRaster zvmTextureGetRaster(zvmTexture txt);", "Returns the texture's raster."},
    {tSetRaster, "extern funcdef void zvmTextureSetRaster(zvmTexture txt, zvgRaster rst);",
     "Sets the texture's raster."},
};

}  // namespace

void zvmMaterialsDeclare(scriptContextDef *ctx)
{
  // The HTML opened here is closed by the append after the family, so the generated entries land
  // inside the block. The three calls of a section have to stay together and in this order.
  scriptDocAppend(ctx, "<H3><A NAME=\"zvmMaterial\"> Materials</A></H3><BLOCKQUOTE>\n");
  zvmDeclareFamily(ctx, "zvmMaterial", "Defines 3D Objects' Materials", printMaterial, ZVM_ROWS(materialRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
  scriptDocAppend(ctx, "<H3><A NAME=\"zvmTexture\"> Textures</A></H3><BLOCKQUOTE>\n");
  zvmDeclareFamily(ctx, "zvmTexture", "Defines Textures", printTexture, ZVM_ROWS(textureRows));
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}
