// The preview widget in a dialog, driven by injected events: its camera
// rules, its light, its keys and its three draw types.
#include <math.h>
#include <algorithm>
#include <string.h>

#include "../toolkit/stddlgkit.h"
#include "imgfile.h"
#include "light3d.h"
#include "meshkit.h"
#include "midmap.h"
#include "obj3d.h"
#include "preview.h"
#include "render3d.h"
#include "testkit.h"
#include "uikit.h"
#include "zvmem.h"

namespace {

// A unit cube whose six faces show one checker texture.
struct texturedCube {
  rasterDef *image;
  midmapDef *texture;
  obj3dDef *mesh;
  texturedCube()
  {
    image = rasterNew(64, 64, 0);
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 64; x++)
        image->pixels[y * 64 + x] = ((x / 16 + y / 16) & 1) ? 0xD02020 : 0x20A0F0;
    texture = midmapNew(image, MIDMAP_RASTER);
    mesh = meshkitCube();
    mesh->nbTextures = 1;
    mesh->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
    mesh->textures[0] = texture;
    static const int uv[4][2] = {{0, 0}, {63, 0}, {63, 63}, {0, 63}};
    for (int i = 0; i < mesh->nbFaces; i++) {
      face3dDef *f = &mesh->faces[i];
      face3dSetTexture(f, 0);
      for (int k = 0; k < f->nbPoints; k++)
        memcpy(face3dTexturePos(f)[k], uv[k % 4], sizeof uv[0]);
    }
    obj3dComputeBoundSphere(mesh);
  }
  ~texturedCube()
  {
    obj3dFree(mesh);
    midmapFree(texture);
    rasterFree(image);
  }
};

class PreviewTest : public uiTest {
 protected:
  texturedCube cube;
  previewDef *p = NULL;
  graphObjDef widget;
  int key = 0;
  const vec3dDef eye = {4.4f, 3.6f, -5.4f};
  vec3dDef dir;

  void SetUp() override
  {
    uiTest::SetUp();
    previewReset();
    dir = vec3dDef{0.5f - eye.x, 0.5f - eye.y, 0.5f - eye.z};
    vec3dNormalize(&dir);
  }
  void TearDown() override
  {
    dialogFreeObjs(&dlg);
    previewFree(p);
    render3dReset();
    uiTest::TearDown();
  }
  // The cube in a 160 x 120 preview of an open dialog, background grey.
  void open()
  {
    p = previewNew(160, 120);
    ASSERT_TRUE(p);
    listAdd(&p->objects, cube.mesh);
    p->background = 0x404040;
    previewWidget(&widget, p, 10, 10, 160, 120);
    previewSetCamera(&widget, &eye, &dir);
    dialogAddObj(&dlg, &widget);
    dlg.keyHook = NULL;
    key = uikitOpen(&dlg, "Preview", 180, 140);
    harnessMouseMove(key, 90, 70);
    harnessDrain();
  }
  std::vector<uint32_t> shown() { return uikitGrab(key, 10, 10, 160, 120); }
};

::testing::AssertionResult sameMatrix(const mat3dDef &a, const mat3dDef &b)
{
  for (int i = 0; i < 12; i++)
    if (fabsf(a.m[i] - b.m[i]) > 1e-4f)
      return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
  return ::testing::AssertionSuccess();
}

// The camera turned about its own row's axis through the cube's centre.
mat3dDef turned(const mat3dDef &camera, const vec3dDef &axis, int degrees, const vec3dDef &c)
{
  mat3dDef t;
  mat3dFromAxisAngle(&axis, degrees, &t);
  for (int r = 0; r < 3; r++)
    t.m[4 * r + 3] = vec3dGet(&c, r) - (t.m[4 * r] * c.x + t.m[4 * r + 1] * c.y + t.m[4 * r + 2] * c.z);
  mat3dDef out;
  mat3dMul(&out, &t, &camera);
  mat3dOrthonormalize(&out);
  return out;
}

TEST_F(PreviewTest, CameraRowsFollowEyeAndDirection)
{
  open();
  // Rows are an orthonormal frame looking along dir, and the eye maps to the
  // origin.
  vec3dDef rows[3];
  for (int r = 0; r < 3; r++)
    rows[r] = vec3dDef{p->camera.m[4 * r], p->camera.m[4 * r + 1], p->camera.m[4 * r + 2]};
  EXPECT_NEAR(0.0f, vec3dDot(&rows[0], &rows[1]), 1e-5f);
  EXPECT_NEAR(1.0f, vec3dLength(&rows[1]), 1e-5f);
  EXPECT_NEAR(1.0f, vec3dDot(&rows[2], &dir), 1e-5f);
  vec3dDef e;
  vec3dTransform(&e, &eye, &p->camera);
  EXPECT_NEAR(0.0f, vec3dLength(&e), 1e-4f);
  // A direction along x alone keeps (0, 1, 0) as the up row.
  vec3dDef x = {1.0f, 0.0f, 0.0f}, o = {0.0f, 0.0f, 0.0f};
  previewSetCameraOf(p, &o, &x);
  EXPECT_EQ(1.0f, p->camera.m[5]);
}

// A preview is level, as a view looking from the same eye along the same
// direction is (the views' look-along rule), so the windows that preview
// what a view shows are not rolled against it: its right axis is
// horizontal and its up axis has the world's up on its side (the world's
// z axis looking straight down); the material editor's camera, along +z,
// shows the world's up at the top.
TEST_F(PreviewTest, TheCameraIsLevelAsTheViewsAre)
{
  const float u = 0.5773503f;
  const struct {
    const char *name;
    vec3dDef eye, direction;
  } cases[] = {
      {"the start-up perspective camera", {-86.60254f, -86.60254f, -86.60254f}, {u, u, u}},
      {"along (0.3, -1, 0)", {-30, 100, 0}, {0.3f, -1, 0}},
      {"the material editor's", {0, 0, -75}, {0, 0, 1}},
      {"straight down", {0, 50, 0}, {0, -1, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    previewDef *p = previewNew(8, 8);
    ASSERT_TRUE(p);
    previewSetCameraOf(p, &c.eye, &c.direction);
    const float *m = p->camera.m;
    EXPECT_NEAR(0.0f, m[1], 1e-6f) << "the right axis leans";
    if (c.direction.x != 0 || c.direction.z != 0) {
      EXPECT_GT(m[5], 0.0f) << "the world's up shows down";
    } else {
      EXPECT_EQ(1.0f, m[6]);
    }
    vec3dDef e;
    vec3dTransform(&e, &c.eye, &p->camera);
    EXPECT_NEAR(0.0f, vec3dLength(&e), 1e-4f);
    previewFree(p);
  }
}

TEST_F(PreviewTest, WithoutALightTheCameraLightsTheScene)
{
  open();
  std::vector<uint32_t> eyeLit = shown();
  EXPECT_GT(std::count_if(eyeLit.begin(), eyeLit.end(), [](uint32_t px) { return px != 0x404040; }), 1000);
  // The same scene lit by an explicit white light at the eye draws the same.
  lightDef light;
  lightInit(&light, eye.x, eye.y, eye.z);
  listAdd(&p->lights, &light);
  graphObjDraw(&widget);
  EXPECT_EQ(eyeLit, shown());
  // A light elsewhere draws differently.
  light.pos.x = -eye.x;
  graphObjDraw(&widget);
  EXPECT_NE(eyeLit, shown());
}

TEST_F(PreviewTest, DragsKeysAndReset)
{
  open();
  const mat3dDef start = p->camera;
  vec3dDef c;
  previewCenter(p, &c);
  EXPECT_EQ(cube.mesh->boundCentres[0].x, c.x);
  vec3dDef yAxis = {start.m[4], start.m[5], start.m[6]};

  // Ten pixels to the right: 350 degrees about the camera's Y axis, the
  // same as 10 the other way.
  uikitDrag(key, 80, 60, 90, 60, 1);
  harnessDrain();
  EXPECT_TRUE(sameMatrix(turned(start, yAxis, 350, c), p->camera));
  vec3dDef back = {-yAxis.x, -yAxis.y, -yAxis.z};
  EXPECT_TRUE(sameMatrix(turned(start, back, 10, c), p->camera));
  EXPECT_NE(start.m[0], p->camera.m[0]);

  // '+' moves the camera along its Z axis: 1 unit, 10 with Shift; '-' back.
  float z = p->camera.m[11];
  harnessType(key, "+");
  harnessDrain();
  EXPECT_FLOAT_EQ(z - 1.0f, p->camera.m[11]);
  harnessKeyDown(key, ZVK_SHIFT);
  harnessType(key, "+");
  harnessKeyUp(key, ZVK_SHIFT);
  harnessDrain();
  EXPECT_FLOAT_EQ(z - 11.0f, p->camera.m[11]);
  harnessType(key, "-");
  harnessDrain();
  EXPECT_FLOAT_EQ(z - 10.0f, p->camera.m[11]);
  harnessKey(key, ZVK_LEFT);
  harnessKey(key, ZVK_PRIOR);
  harnessDrain();

  // 'c' brings back the stored eye and direction.
  harnessType(key, "c");
  harnessDrain();
  EXPECT_TRUE(sameMatrix(start, p->camera));
  EXPECT_EQ(start.m[11], p->camera.m[11]);
}

TEST_F(PreviewTest, ThreeDrawTypesGolden)
{
  open();
  EXPECT_TRUE(uikitExpectGolden(key, "textured.ppm", 10, 10, 160, 120, "preview"));
  // The right button's release asks for the draw type.
  const char *types[] = {"Flat shaded", "Edges", "Textured"};
  const char *goldens[] = {"flat.ppm", "edges.ppm", "textured.ppm"};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(types[i]);
    const char *label = types[i];
    uikitIdleSteps({[label] {
      EXPECT_EQ("Choose the display type :", stddlgText());
      stddlgClickButton(label);
    }});
    harnessClick(key, 90, 70, RAW_BUTTON_RIGHT);
    harnessDrain();
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ((i + 1) % 3, p->drawType);
    EXPECT_TRUE(uikitExpectGolden(key, goldens[i], 10, 10, 160, 120, "preview"));
  }
  // Edges: yellow lines over faces shaded from the background colour, no
  // texture.
  p->drawType = PREVIEW_EDGES;
  graphObjDraw(&widget);
  int yellow = 0;
  for (uint32_t px : shown()) {
    yellow += px == 0xFFFF00;
    if (px != 0xFFFF00) {
      ASSERT_TRUE((px >> 16) == (px & 255) && ((px >> 8) & 255) == (px & 255)) << std::hex << px;
    }
  }
  EXPECT_GT(yellow, 100);
}

TEST_F(PreviewTest, SavesItsOwnRasterInTheChosenFormat)
{
  open();
  std::string path = testTempDir("preview") + "/shot.bmp";
  uikitIdleSteps({[path] { stddlgChooseFile(path); }});
  harnessType(key, "s");
  harnessDrain();
  rasterDef *r = rasterLoad(path.c_str());
  ASSERT_TRUE(r);
  EXPECT_EQ(160, r->width);
  EXPECT_EQ(0, memcmp(r->pixels, p->raster->pixels, 160 * 120 * 4));
  rasterFree(r);
}

}  // namespace
