// Golden images of the depth-buffer pipeline: one fixed scene (two cubes, a
// sphere, a see-through quad; a texture, a gloss map, lights) at 256 x 256 in
// every draw mode, the shaded mode with mip-maps off and on.  Each routine of
// the raster row draws some visible face of the scene.  Every image is drawn
// with the spans eight pixels at a time where the processor allows and four
// at a time: both give the same picture.
#include <string.h>

#include "renderint.h"
#include "renderkit.h"
#include "tables.h"
#include "zvmem.h"

namespace {

class RenderGoldenTest : public RenderTest {
 protected:
  rasterDef *target = NULL;
  renderkitSceneDef scene = {};

  void SetUp() override
  {
    RenderTest::SetUp();
    ASSERT_TRUE(render3dInit(NULL));
    target = rasterNew(256, 256, 0);
    ASSERT_TRUE(render3dSetRaster(target));
    renderkitSceneBuild(&scene);
  }

  void TearDown() override
  {
    renderkitSceneFree(&scene);
    rasterFree(target);
    RenderTest::TearDown();
  }

  void addScene(bool withQuad)
  {
    renderkitSceneAdd(&scene, withQuad);
  }

  // The shaded mode, then the see-through quad over it with its own routine.
  void drawShaded()
  {
    rasterFill(target, 0x203040);
    addScene(false);
    EXPECT_EQ(render3dDrawShadedRaster(), 3);
    render3dAddObject(scene.quad, &scene.placeQuad);
    EXPECT_EQ(render3dDrawUnsorted([](face3dDef *) { return draw3dFaceTransparentTextureRaster; }), 1);
  }
};

TEST_F(RenderGoldenTest, ShadedEveryRoutineMipOffAndOn)
{
  for (int portable = 0; portable < 2; portable++) {
    SCOPED_TRACE(portable ? "spans four pixels at a time" : "spans as wide as the processor allows");
    r3dForcePortableSpans(portable);
    // Every routine of the raster row is drawn by some visible face.
    const draw3dFunc row2[6] = {draw3dFaceNoShadingRaster, draw3dFaceFlatRaster,        draw3dFacePhongRaster,
                                draw3dFaceTextureRaster,   draw3dFaceTextureFlatRaster, draw3dFaceTexturePhongRaster};
    for (draw3dFunc f : row2)
      EXPECT_TRUE(scene.routinesUsed.count(f)) << draw3dFuncNames[f];
    render3dMidmapOn = 0;
    drawShaded();
    EXPECT_TRUE(renderkitGolden(target, "shaded-mip0.ppm"));
    rasterDef *mip0 = rasterDup(target);
    render3dMidmapOn = 1;
    drawShaded();
    EXPECT_TRUE(renderkitGolden(target, "shaded-mip1.ppm"));
    EXPECT_NE(memcmp(mip0->pixels, target->pixels, 256 * 256 * 4), 0);
    rasterFree(mip0);
  }
}

TEST_F(RenderGoldenTest, FlatWithSpotLight)
{
  for (int portable = 0; portable < 2; portable++) {
    SCOPED_TRACE(portable ? "spans four pixels at a time" : "spans as wide as the processor allows");
    r3dForcePortableSpans(portable);
    lightDef spot;
    lightInit(&spot, 0, 6, 4);
    spot.spot = 1;
    spot.spotDir = point3dDef{};
    spot.spotDir.x = 0;
    spot.spotDir.y = -1;
    spot.spotDir.z = 0.55f;
    vec3dNormalize(&spot.spotDir);
    spot.spotInner = 25;
    spot.spotOuter = 45;
    spot.spotCosInner = cosDeg(25);
    spot.spotCosOuter = cosDeg(45);
    spot.fallBegin = 6;
    spot.fallEnd = 12;
    spot.fallBegin2 = 36;
    spot.fallEnd2 = 144;
    render3dClearLights();
    render3dAddLight(&spot);
    rasterFill(target, 0x203040);
    addScene(true);
    EXPECT_EQ(render3dDrawFlatRaster(), 4);
    EXPECT_TRUE(renderkitGolden(target, "flat.ppm"));
    EXPECT_EQ(0x203040u, target->pixels[0]) << "no object reaches the corner";
    // Cube A's top face at (70, 45) and its front face at (50, 90).
    uint32_t top = target->pixels[45 * 256 + 70], front = target->pixels[90 * 256 + 50];
    EXPECT_GT(top & 0xFF, (front & 0xFF) + 100) << "the spot shines from above: the top takes the light";
    EXPECT_EQ(top, target->pixels[50 * 256 + 75]) << "flat shading gives a face one colour";
  }
}

TEST_F(RenderGoldenTest, SolidCartoonAndSilhouette)
{
  for (int portable = 0; portable < 2; portable++) {
    SCOPED_TRACE(portable ? "spans four pixels at a time" : "spans as wide as the processor allows");
    r3dForcePortableSpans(portable);
    rasterFill(target, 0xFFFFFF);
    addScene(true);
    render3dSetZoom(28);
    scene.cubeA->faces[0].colorIndex = 5;  // a blue side
    EXPECT_EQ(render3dDrawColorRaster(0x808080, 0x000000, 1), 4);
    EXPECT_TRUE(renderkitGolden(target, "solid-ortho.ppm"));
    rasterFill(target, 0xFFFFFF);
    addScene(true);
    EXPECT_EQ(render3dDrawCartoon(0x000000, 0), 4);
    EXPECT_TRUE(renderkitGolden(target, "cartoon.ppm"));
    rasterFill(target, 0xFFFFFF);
    addScene(true);
    EXPECT_EQ(render3dDrawSilhouette(0x000000, 0), 4);
    EXPECT_TRUE(renderkitGolden(target, "silhouette.ppm"));
  }
}

}  // namespace
