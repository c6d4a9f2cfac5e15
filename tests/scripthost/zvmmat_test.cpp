// Material and texture builtins, run from a loaded script over the scene's
// materials and a texture.
#include <gtest/gtest.h>
#include <string.h>

#include "material.h"
#include "raster.h"
#include "scenemat.h"
#include "texture.h"
#include "zvmkit.h"

namespace {

const char matSource[] = R"(
funcdef void setAll(zvmMaterial m)
{
  zvmMaterialSetName(m, "renamed");
  zvmMaterialSetAmbientColor(m, intToRgbColor(0x102030));
  zvmMaterialSetDiffuseColor(m, intToRgbColor(0x405060));
  zvmMaterialSetSpecularColor(m, intToRgbColor(0x708090));
  zvmMaterialSetShininess(m, 7);
  zvmMaterialSetTransparency(m, 0.25);
  zvmMaterialSetReflexivity(m, 0.75);
  zvmMaterialSetSmoothGroup(m, 9);
  zvmMaterialSetNoShading(m, true);
  zvmMaterialDoubleSided(m, true);
  zvmMaterialSetPovCmd(m, "pov");
  zvmMaterialSetRibCmd(m, "rib");
  zvmMaterialSetData1(m, 300);
  zvmMaterialSetData2(m, -4);
}
funcdef float transparency(zvmMaterial m, float t)
{
  zvmMaterialSetTransparency(m, t);
  return zvmMaterialGetTransparency(m);
}
funcdef int groupAndShininess(zvmMaterial m)
{
  zvmMaterialSetSmoothGroup(m, 300);
  zvmMaterialSetShininess(m, 300);
  return zvmMaterialGetSmoothGroup(m) * 1000 + zvmMaterialGetShininess(m);
}
funcdef int noShading(zvmMaterial m)
{
  zvmMaterialSetSmoothGroup(m, 200);
  zvmMaterialSetNoShading(m, true);
  if (zvmMaterialGetNoShading(m)) return zvmMaterialGetSmoothGroup(m) * 10 + 1;
  return zvmMaterialGetSmoothGroup(m) * 10;
}
funcdef int povLength(zvmMaterial m)
{
  vardef string s;
  vardef int n;
  s = zvmMaterialGetPovCmd(m);
  n = stringLen(s);
  stringFree(s);
  return n;
}
funcdef int setRasterCopies(zvmTexture t)
{
  vardef zvgRaster r;
  r = zvgRasterNew(2, 2, intToRgbColor(0x112233));
  zvmTextureSetRaster(t, r);
  zvgRasterSetPixel(r, 0, 0, intToRgbColor(0xffffff));
  zvgRasterFree(r);
  return rgbColorToInt(zvgRasterGetPixel(zvmTextureGetRaster(t), 0, 0));
}
funcdef void freeTextureRaster(zvmTexture t) { zvgRasterFree(zvmTextureGetRaster(t)); }
funcdef int nullMaterial(void)
{
  zvmMaterialSetShininess(NULL, 3);
  return zvmMaterialGetShininess(NULL) + zvmTextureGetData1(NULL);
}
)";

class zvmMaterialTest : public zvmSceneTest {
 protected:
  rawMaterialDef *mat = NULL;
  void SetUp() override
  {
    zvmSceneTest::SetUp();
    rawMaterialResetDefaults();
    mat = rawMaterialCopy(&defaultSmoothMat);
    mat->id = 5;
    listAdd(&modDoc.materials, mat);
    load(matSource);
  }
  void TearDown() override
  {
    rawMaterialResetDefaults();
    zvmSceneTest::TearDown();
  }
};

// Everything but the two user bytes stays on the predefined materials;
// another material takes every setter.
TEST_F(zvmMaterialTest, PredefinedMaterialsTakeOnlyTheirUserBytes)
{
  for (rawMaterialDef *m : {&defaultMat, &defaultSmoothMat}) {
    rawMaterialDef before = *m;
    call("setAll", {word(m, ZVM_KIND_MATERIAL)});
    EXPECT_EQ(255, m->data1);
    EXPECT_EQ(0, m->data2);
    m->data1 = before.data1;
    m->data2 = before.data2;
    EXPECT_EQ(0, memcmp(&before, m, sizeof before)) << m->id;
  }
  call("setAll", {word(mat, ZVM_KIND_MATERIAL)});
  EXPECT_STREQ("renamed", mat->name);
  EXPECT_EQ(0x60, mat->diffuse[2]);
  EXPECT_EQ(0x70, mat->specular[0]);
  EXPECT_EQ(63, mat->transparency);
  EXPECT_EQ(191, mat->reflexivity);
  EXPECT_EQ(9, mat->smoothGroup);
  EXPECT_EQ(1, mat->doubleSided);
  ASSERT_TRUE(mat->ext);
  EXPECT_STREQ("pov", mat->ext->povText);
  EXPECT_STREQ("rib", mat->ext->ribText);
  EXPECT_EQ("", takeError());
}

TEST_F(zvmMaterialTest, BytesGroupsAndTexts)
{
  int32_t m = word(mat, ZVM_KIND_MATERIAL);
  EXPECT_NEAR(0.498f, callFloat("transparency", {m, fw(0.5f)}), 0.0005f);
  EXPECT_EQ(127, mat->transparency);
  EXPECT_EQ(1.0f, callFloat("transparency", {m, fw(3.0f)}));
  EXPECT_EQ(0.0f, callFloat("transparency", {m, fw(-1.0f)}));
  // Out of range the group is left alone; the shininess is clamped.
  EXPECT_EQ(1 * 1000 + 255, call("groupAndShininess", {m}));
  // The no-shading flag leaves the group (kept as its byte) as it was.
  EXPECT_EQ(2001, call("noShading", {m}));
  EXPECT_EQ(1, mat->noShading);
  // No extension: an empty text; setting one makes the extension.
  EXPECT_EQ(0, call("povLength", {m}));
  EXPECT_FALSE(mat->ext);
  call("setAll", {m});
  EXPECT_EQ(3, call("povLength", {m}));
  EXPECT_EQ(0, call("nullMaterial"));
  EXPECT_EQ("", takeError());
}

// The texture takes a copy of the script's raster, its pyramid rebuilt; the
// texture's own raster is lent, so freeing it is a run-time error.
TEST_F(zvmMaterialTest, TextureRasterIsCopiedAndLent)
{
  textureDef *tex = textureNew("wood", rasterNew(4, 4, 0));
  ASSERT_TRUE(tex);
  listAdd(&modDoc.textures, tex);
  midmapDef *pyramid = tex->mipmap;
  int32_t t = word(tex, ZVM_KIND_TEXTURE);
  EXPECT_EQ(0x112233, call("setRasterCopies", {t}));
  EXPECT_EQ(2, tex->raster->width);
  EXPECT_EQ(pyramid, tex->mipmap);
  EXPECT_EQ("", takeError());
  call("freeTextureRaster", {t});
  EXPECT_EQ(0u, takeError().find("Not owned by the script"));
  EXPECT_EQ(2, tex->raster->width);
  // A texture the scene frees leaves stale handles.
  listRemove(&modDoc.textures, tex);
  textureFree(tex);
  call("freeTextureRaster", {t});
  EXPECT_EQ(0u, takeError().find("Stale Handle"));
}

}  // namespace
