// Golden images of the painter's pipeline: the render test kit's scene drawn
// into a 128 x 128 8-bit canvas (focal distance 128, so it is framed as in the
// 256 x 256 raster goldens) by every routine of the canvas row, by the outline
// mode and by the shaded mode.
#include <string.h>

#include "renderkit.h"
#include "tables.h"
#include "zvmem.h"

namespace {

draw3dFunc goldenRoutine;

draw3dFunc pickGolden(face3dDef *)
{
  return goldenRoutine;
}

// Face colours of the canvas: cube indices r * 36 + g * 6 + b.
const uint8_t goldenBG = 0 * 36 + 1 * 6 + 2, ORANGE = 5 * 36 + 3 * 6 + 1, SKY = 1 * 36 + 4 * 6 + 5,
              RED = 5 * 36 + 1 * 6 + 1, YELLOW = 5 * 36 + 5 * 6;

class CanvasGoldenTest : public RenderTest {
 protected:
  canvasDef *target = NULL;
  renderkitSceneDef scene = {};

  static void paint(obj3dDef *m, uint8_t colour)
  {
    for (int i = 0; i < m->nbFaces; i++)
      m->faces[i].colorIndex = colour;
  }

  void SetUp() override
  {
    RenderTest::SetUp();
    target = canvasNew(128, 128);
    ASSERT_TRUE(render3dInit(target));
    render3dSetFocal(128);
    renderkitSceneBuild(&scene);
    paint(scene.cubeA, ORANGE);
    paint(scene.cubeB, SKY);
    paint(scene.ball, RED);
    paint(scene.quad, YELLOW);
  }

  void TearDown() override
  {
    renderkitSceneFree(&scene);
    canvasFree(target);
    RenderTest::TearDown();
  }

  // The whole scene with one routine for every face.
  void drawWith(draw3dFunc f)
  {
    memset(target->pixels, goldenBG, target->size);
    renderkitSceneAdd(&scene, true);
    goldenRoutine = f;
    EXPECT_EQ(render3dDrawSorted(pickGolden), 4) << draw3dFuncNames[f];
  }
};

TEST_F(CanvasGoldenTest, EveryRoutine)
{
  struct {
    draw3dFunc f;
    const char *golden;
  } rows[] = {
      {draw3dFaceNoShading, "canvas-noshading.ppm"},
      {draw3dFaceFlat, "canvas-flat.ppm"},
      {draw3dFacePhong, "canvas-phong.ppm"},
      {draw3dFaceTexture, "canvas-texture.ppm"},
      {draw3dFaceTextureFlat, "canvas-textureflat.ppm"},
      {draw3dFacePoint, "canvas-point.ppm"},
      {draw3dFaceEdge, "canvas-edge.ppm"},
      {draw3dFaceFillOutline, "canvas-outline.ppm"},
  };
  render3dMidmapOn = 1;
  render3dOutlineColor = 215;
  for (auto &row : rows) {
    drawWith(row.f);
    EXPECT_TRUE(renderkitGoldenCanvas(target, row.golden));
  }
  // The textured Phong column draws as the texture routine.
  drawWith(draw3dFaceTexture);
  canvasDef *texture = canvasCopy(target);
  drawWith(draw3dFaceTexturePhong);
  EXPECT_EQ(memcmp(texture->pixels, target->pixels, target->size), 0);
  canvasFree(texture);
  render3dMidmapOn = 0;
}

// The see-through quad keyed on the transparent value: its holes show the
// ball behind it.
TEST_F(CanvasGoldenTest, TransparentTexture)
{
  paint(scene.quad, CANVAS_TRANSPARENT);
  drawWith(draw3dFaceTransparentTexture);
  EXPECT_TRUE(renderkitGoldenCanvas(target, "canvas-transparent.ppm"));
  EXPECT_EQ(goldenBG, target->pixels[1 * 128 + 1]) << "no object reaches the corner";
  // The quad lies in 64..108 x 68..110: its texture's holes show the ground.
  int solid = 0, ground = 0;
  for (int y = 68; y <= 110; y++)
    for (int x = 64; x <= 108; x++) {
      solid += target->pixels[y * 128 + x] != goldenBG;
      ground += target->pixels[y * 128 + x] == goldenBG;
    }
  EXPECT_GT(solid, 200) << "the texture where it is solid";
  EXPECT_GT(ground, 200) << "the ground where the texture is transparent";
}

// Bump maps of slope codes from a checker of two cube greys: the cell borders
// stand out.
TEST_F(CanvasGoldenTest, Bump)
{
  rasterDef *heights = renderkitChecker(128, 128, 16, 0x000000, 0x333333);
  midmapDef *bump = midmapNew(heights, MIDMAP_CANVAS);
  ASSERT_TRUE(midmapToBump(bump));
  scene.cubeB->textures[0] = bump;
  scene.quad->textures[0] = bump;
  drawWith(draw3dFaceBump);
  EXPECT_TRUE(renderkitGoldenCanvas(target, "canvas-bump.ppm"));
  scene.cubeB->textures[0] = scene.texture;
  scene.quad->textures[0] = scene.holes;
  midmapFree(bump);
  rasterFree(heights);
}

// The shaded mode: each face's own pick from row 1 (no shading, flat, Phong
// and the three textured kinds all appear in the scene).
TEST_F(CanvasGoldenTest, Shaded)
{
  memset(target->pixels, goldenBG, target->size);
  renderkitSceneAdd(&scene, true);
  EXPECT_EQ(render3dDrawShaded(), 4);
  EXPECT_TRUE(renderkitGoldenCanvas(target, "canvas-shaded.ppm"));
}

}  // namespace
