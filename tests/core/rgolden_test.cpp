// Golden images of the depth-buffer pipeline: one fixed scene (two cubes, a
// sphere, a see-through quad; a texture, a gloss map, lights) at 256 x 256 in
// every draw mode, the shaded mode with mip-maps off and on.  Each routine of
// the raster row draws some visible face of the scene.
#include <string.h>

#include <set>

#include "renderkit.h"
#include "tables.h"
#include "zvmem.h"

namespace {

class RenderGoldenTest : public RenderTest {
 protected:
  rasterDef *target = NULL, *texImage = NULL, *holeImage = NULL;
  midmapDef *texture = NULL, *holes = NULL, *gloss = NULL;
  obj3dDef *cubeA = NULL, *cubeB = NULL, *ball = NULL, *quad = NULL;
  mat3dDef placeA, placeB, placeBall, placeQuad;
  rawMaterialDef unlit, red, twoSided;
  std::set<int> routinesUsed;

  static mat3dDef placement(int a, int b, int c, float x, float y, float z)
  {
    mat3dDef m;
    mat3dIdentity(&m);
    mat3dFromEuler(&m, a, b, c);
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    return m;
  }

  static void textureFace(face3dDef *f, int gl, const int (*uv)[2])
  {
    f->textureIndex = 0;
    f->glossIndex = gl ? 1 : -1;
    f->texturePos = (int(*)[2])memAlloc(f->nbPoints * sizeof(int[2]));
    for (int k = 0; k < f->nbPoints; k++) {
      f->texturePos[k][0] = uv[k % 4][0];
      f->texturePos[k][1] = uv[k % 4][1];
    }
  }

  // Gives the cube's visible faces, in order, the routines of the list.
  void dressCube(obj3dDef *m, const mat3dDef &place, const int *kinds, int n)
  {
    static const int uv[4][2] = {{0, 0}, {128, 0}, {128, 80}, {0, 80}};
    m->nbTextures = 2;
    m->textures = (midmapDef **)memCalloc(2, sizeof(midmapDef *));
    m->textures[0] = texture;
    m->textures[1] = gloss;
    renderkitRadialNormals(m);  // a rounded look
    obj3dToEye(m, &place);
    int k = 0;
    for (int i = 0; i < m->nbFaces && k < n; i++) {
      face3dDef *f = &m->faces[i];
      if (!f->visible)
        continue;
      int kind = kinds[k++];
      if (kind == 0 || kind == 3)
        f->material = &unlit;
      if (kind == 2 || kind == 5) {
        f->normalIndexes = (int *)memAlloc(f->nbPoints * sizeof(int));
        memcpy(f->normalIndexes, f->vertexIndexes, f->nbPoints * sizeof(int));
      }
      if (kind >= 3)
        textureFace(f, kind != 3, uv);
      routinesUsed.insert(face3dPickDrawFunc(f, 4));
    }
  }

  void SetUp() override
  {
    RenderTest::SetUp();
    ASSERT_TRUE(render3dInit(NULL));
    target = rasterNew(256, 256, 0);
    ASSERT_TRUE(render3dSetRaster(target));
    unlit = defaultMat;
    unlit.noShading = 1;
    red = defaultMat;
    red.diffuse[1] = red.diffuse[2] = 40;
    red.specular[0] = 255;
    red.specular[1] = red.specular[2] = 160;
    red.shininess = 30;
    twoSided = defaultMat;
    twoSided.doubleSided = 1;
    // A 128 x 128 texture: gradients under a checker; its gloss map a ramp.
    texImage = rasterNew(128, 128, 0);
    for (int y = 0; y < 128; y++)
      for (int x = 0; x < 128; x++)
        texImage->pixels[y * 128 + x] =
            (uint32_t)(x * 2) << 16 | (uint32_t)(y * 2) << 8 | (((x ^ y) & 16) ? 240u : 40u);
    texture = midmapNew(texImage, MIDMAP_RASTER);
    morasterDef *g = morasterNew(128, 128, 0);
    for (int i = 0; i < 128 * 128; i++)
      g->pixels[i] = (uint8_t)(i % 128 * 2);
    gloss = midmapNewGrey(g);
    morasterFree(g);
    holeImage = renderkitChecker(32, 32, 8, 0xE0C020, RASTER_TRANSPARENT);
    holes = midmapNew(holeImage, MIDMAP_RASTER);

    placeA = placement(30, 35, 20, -1.6f, 1.5f, 8);
    placeB = placement(200, 215, 160, 1.6f, 1.5f, 8);
    placeBall = placement(0, 0, 0, -1.5f, -1.6f, 8);
    placeQuad = placement(10, 0, 0, 1.2f, -1.4f, 7);
    cubeA = meshkitBox(-1, -1, -1, 1, 1, 1);
    cubeB = meshkitBox(-1, -1, -1, 1, 1, 1);
    const int kindsA[3] = {0, 1, 2}, kindsB[3] = {3, 4, 5};
    dressCube(cubeA, placeA, kindsA, 3);
    dressCube(cubeB, placeB, kindsB, 3);
    ball = renderkitSphere(1.3f, 12, 24);
    for (int i = 0; i < ball->nbFaces; i++)
      ball->faces[i].material = &red;
    routinesUsed.insert(face3dPickDrawFunc(&ball->faces[0], 4));
    quad = meshkitBuild({-1.2f, -1, 0, -1.2f, 1, 0, 1.2f, 1, 0, 1.2f, -1, 0}, {{0, 1, 2, 3}});
    quad->faces[0].material = &twoSided;
    static const int quv[4][2] = {{0, 64}, {0, 0}, {77, 0}, {77, 64}};
    quad->nbTextures = 1;
    quad->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
    quad->textures[0] = holes;
    textureFace(&quad->faces[0], 0, quv);

    mat3dDef cam;
    mat3dIdentity(&cam);
    render3dSetCamera(&cam);
    lightDef key, fill;
    lightInit(&key, -6, 6, 0);
    lightInit(&fill, 6, -6, 0);
    fill.red = 0;
    render3dAddLight(&key);
    render3dAddLight(&fill);  // only the first light lights a frame
  }

  void TearDown() override
  {
    obj3dFree(cubeA);
    obj3dFree(cubeB);
    obj3dFree(ball);
    obj3dFree(quad);
    midmapFree(texture);
    midmapFree(gloss);
    midmapFree(holes);
    rasterFree(texImage);
    rasterFree(holeImage);
    rasterFree(target);
    RenderTest::TearDown();
  }

  void addScene(bool withQuad)
  {
    render3dAddObject(cubeA, &placeA);
    render3dAddObject(cubeB, &placeB);
    render3dAddObject(ball, &placeBall);
    if (withQuad)
      render3dAddObject(quad, &placeQuad);
  }

  // The shaded mode, then the see-through quad over it with its own routine.
  void drawShaded()
  {
    rasterFill(target, 0x203040);
    addScene(false);
    EXPECT_EQ(render3dDrawShadedRaster(), 3);
    render3dAddObject(quad, &placeQuad);
    EXPECT_EQ(render3dDrawUnsorted([](face3dDef *) { return draw3dFaceTransparentTextureRaster; }), 1);
  }
};

TEST_F(RenderGoldenTest, ShadedEveryRoutineMipOffAndOn)
{
  // Every routine of the raster row is drawn by some visible face.
  const draw3dFunc row2[6] = {draw3dFaceNoShadingRaster, draw3dFaceFlatRaster,        draw3dFacePhongRaster,
                              draw3dFaceTextureRaster,   draw3dFaceTextureFlatRaster, draw3dFaceTexturePhongRaster};
  for (draw3dFunc f : row2)
    EXPECT_TRUE(routinesUsed.count(f)) << draw3dFuncNames[f];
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

TEST_F(RenderGoldenTest, FlatWithSpotLight)
{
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
}

TEST_F(RenderGoldenTest, SolidCartoonAndSilhouette)
{
  rasterFill(target, 0xFFFFFF);
  addScene(true);
  render3dSetZoom(28);
  cubeA->faces[0].colorIndex = 5;  // a blue side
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

}  // namespace
