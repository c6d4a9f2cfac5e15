// Texture-coordinate projection and canvas lines.
#include <stdint.h>
#include <string.h>

#include <set>
#include <utility>

#include "canvline.h"
#include "renderkit.h"
#include "tables.h"
#include "texproj.h"

namespace {

class TexProjTest : public RenderTest {
 protected:
  rasterDef *image = NULL;
  midmapDef *tex = NULL;
  void SetUp() override
  {
    RenderTest::SetUp();
    image = rasterNew(64, 32, 0x808080);
    tex = midmapNew(image, MIDMAP_RASTER);
  }
  void TearDown() override
  {
    midmapFree(tex);
    rasterFree(image);
    RenderTest::TearDown();
  }
};

TEST_F(TexProjTest, PlaneMapsTheProjectorSquareOntoTheTexture)
{
  obj3dDef *m = meshkitBuild({-32, -16, 0, 32, -16, 0, 32, 16, 0, -32, 16, 0, 0, 0, 5}, {{0, 1, 2, 3}, {0, 1, 4}});
  point3dDef n;
  memset(&n, 0, sizeof n);
  n.z = 2;  // normalised in place
  vec3dDef u = {3, 0, 0}, o = {0, 0, 0};
  listDef *faces = NULL;
  listAdd(&faces, (void *)(intptr_t)0);
  listAdd(&faces, (void *)(intptr_t)7);  // outside the mesh: skipped
  ASSERT_TRUE(obj3dProjectTexturePlane(m, tex, faces, &n, 0, &u, &o, 1.0f / 64, 1.0f / 32));
  EXPECT_EQ(n.z, 1.0f);
  EXPECT_EQ(u.x, 1.0f);
  face3dDef *f = &m->faces[0];
  EXPECT_EQ(face3dTextureIndex(f), 0);
  EXPECT_EQ(f->drawFunc, draw3dFaceTexture);
  int want[4][2] = {{0, 0}, {64, 0}, {64, 32}, {0, 32}};
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(face3dTexturePos(f)[k][0], want[k][0]) << k;
    EXPECT_EQ(face3dTexturePos(f)[k][1], want[k][1]) << k;
  }
  EXPECT_EQ(face3dTextureIndex(&m->faces[1]), -1);
  // Again, over every face: the texture is not added twice.
  ASSERT_TRUE(obj3dProjectTexturePlane(m, tex, NULL, &n, 0, &u, &o, 1.0f / 64, 1.0f / 32));
  EXPECT_EQ(m->nbTextures, 1);
  EXPECT_EQ(face3dTexturePos(&m->faces[1])[2][0], 32);  // the apex projects onto the centre
  // A normal parallel to the u axis changes nothing.
  vec3dDef along = {0, 0, 1};
  face3dTexturePos(f)[0][0] = 99;
  EXPECT_FALSE(obj3dProjectTexturePlane(m, tex, NULL, &n, 0, &along, &o, 1, 1));
  EXPECT_EQ(face3dTexturePos(f)[0][0], 99);
  EXPECT_TRUE(meshkitValidate(m));
  listFree(&faces);
  obj3dFree(m);
}

TEST_F(TexProjTest, CylinderSeamAndSpherePoles)
{
  // A quad across the seam (the reference direction +x) of a cylinder round z.
  obj3dDef *m = meshkitBuild({cosDeg(350), sinDeg(350), 0, cosDeg(10), sinDeg(10), 0, cosDeg(10), sinDeg(10), 1,
                              cosDeg(350), sinDeg(350), 1},
                             {{0, 1, 2, 3}});
  vec3dDef axis = {0, 0, 2}, ref = {1, 0, 0}, o = {0, 0, 0};
  ASSERT_TRUE(obj3dProjectTextureCylinder(m, tex, NULL, &axis, &ref, &o, 1.0f, 1.0f));
  int(*uv)[2] = face3dTexturePos(&m->faces[0]);
  EXPECT_EQ(uv[0][0], (int)(1.0f * (0 + 350.0f) * 63 / 359.0f));
  EXPECT_GT(uv[1][0], 63);  // continues past the seam instead of jumping back
  EXPECT_EQ(uv[0][1], 16);
  EXPECT_EQ(uv[3][1], 16 + 32);
  vec3dDef parallel = {0, 0, 1};
  EXPECT_FALSE(obj3dProjectTextureCylinder(m, tex, NULL, &axis, &parallel, &o, 1, 1));
  obj3dFree(m);

  // Sphere: vertices on the axis above and below the centre.
  m = meshkitBuild({0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, -1}, {{0, 1, 2}, {3, 2, 1}});
  vec3dDef up = {0, 0, 1};
  ASSERT_TRUE(obj3dProjectTextureSphere(m, tex, NULL, &up, &ref, &o));
  EXPECT_EQ(face3dTexturePos(&m->faces[0])[0][0], 63 / 2);
  EXPECT_EQ(face3dTexturePos(&m->faces[0])[0][1], 0);
  EXPECT_EQ(face3dTexturePos(&m->faces[1])[0][0], 63 / 2);
  EXPECT_EQ(face3dTexturePos(&m->faces[1])[0][1], 31);
  EXPECT_EQ(face3dTexturePos(&m->faces[0])[1][1], 15);  // the equator
  EXPECT_FALSE(obj3dProjectTextureSphere(NULL, tex, NULL, &up, &ref, &o));
  obj3dFree(m);
}

class CanvasLineTest : public MeshTest {};

// The set pixels of a canvas.
static std::set<std::pair<int, int>> setPixels(const canvasDef *c)
{
  std::set<std::pair<int, int>> s;
  for (int y = 0; y < c->height; y++)
    for (int x = 0; x < c->width; x++)
      if (c->rows[y][x])
        s.insert({x, y});
  return s;
}

TEST_F(CanvasLineTest, LinesRectanglesAndXor)
{
  canvasDef *c = canvasNew(16, 16);
  typedef std::set<std::pair<int, int>> pixels;
  canvasLine(c, 5, 5, 5, 5, 1);
  EXPECT_EQ(setPixels(c), (pixels{{5, 5}}));
  memset(c->pixels, 0, c->size);
  canvasLine(c, 0, 0, 3, 3, 1);
  EXPECT_EQ(setPixels(c), (pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
  memset(c->pixels, 0, c->size);
  canvasLine(c, -10, 3, 20, 9, 1);
  auto p = setPixels(c);
  EXPECT_EQ(p.size(), 16u);  // columns 0..15, one pixel each
  memset(c->pixels, 0, c->size);
  canvasLine(c, 3, -100, 5, 200, 1);  // steep, both ends far outside
  EXPECT_EQ(setPixels(c).size(), 16u);
  memset(c->pixels, 0, c->size);
  canvasXorLine(c, 0, 0, 2, 2, 1);
  EXPECT_EQ(setPixels(c), (pixels{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}));
  memset(c->pixels, 0, c->size);
  canvasFillRect(c, -3, -3, 2, 2, 1);
  EXPECT_EQ(setPixels(c).size(), 9u);
  EXPECT_EQ(c->rows[2][2], 1);
  memset(c->pixels, 0, c->size);
  // XOR ellipse: the four axis points are reached twice and cancel.
  canvasXorEllipse(c, 8, 8, 5, 3, 1);
  EXPECT_EQ(c->rows[11][8], 0);
  EXPECT_EQ(c->rows[8][13], 0);
  EXPECT_EQ(c->rows[8][3], 0);
  canvasEllipse(c, 8, 8, 5, 3, 2);
  EXPECT_EQ(c->rows[11][8], 2);
  EXPECT_EQ(c->rows[8][13], 2);
  memset(c->pixels, 0, c->size);
  canvasFillEllipse(c, 8, 8, 40, 40, 3);  // clipped on every side
  EXPECT_EQ(setPixels(c).size(), 256u);
  canvasHLine(c, 0, 16, 15, 9);
  canvasVLine(c, -1, 0, 15, 9);
  canvasLine(NULL, 0, 0, 1, 1, 1);
  EXPECT_EQ(setPixels(c).size(), 256u);
  canvasFree(c);
}

}  // namespace
