// Lighting model: levels, fall-off, spot, depth-cue scale, saturation, texels.
#include <math.h>
#include <string.h>

#include "renderkit.h"
#include "tables.h"

namespace {

class LightTest : public RenderTest {
 protected:
  obj3dDef mesh;
  lightDef light;
  point3dDef normal;
  rawMaterialDef mat;
  // A white light straight in front of a mesh at the eye-space origin whose
  // normal faces it; depth cue 1.
  void SetUp() override
  {
    RenderTest::SetUp();
    memset(&mesh, 0, sizeof mesh);
    memset(&normal, 0, sizeof normal);
    lightInit(&light, 0, 0, 0);
    light.pos.eye = vec3dDef{0, 0, -15};
    normal.eye = vec3dDef{0, 0, -1};
    mat = defaultMat;
    mesh.light = &light;
    mesh.depthCue = 1.0f;
    setup();
  }
  void setup()
  {
    vec3dDef c = {0, 0, 0};
    render3dLightSetup(&mesh, &light, &c);
  }
  int diffuse()
  {
    int d, s;
    render3dLightLevels(&mat, &normal.eye, &mesh, &d, &s);
    return d;
  }
};

TEST_F(LightTest, LevelsFallOffAndSpot)
{
  EXPECT_EQ(mesh.lightVec.eye.z, -1.0f);
  EXPECT_EQ(diffuse(), 255);
  // Fall-off 10..20 at distance 15: (400 - 225) / (400 - 100) of the intensity.
  light.fallBegin = 10;
  light.fallEnd = 20;
  light.fallBegin2 = 100;
  light.fallEnd2 = 400;
  setup();
  EXPECT_EQ(mesh.lightDist2, 225.0f);
  EXPECT_EQ(diffuse(), (int)(1.0f * (400 - 225) / (400 - 100) * 255.0f));
  light.pos.eye.z = -20;
  setup();
  EXPECT_EQ(diffuse(), 0);
  light.fallBegin = -1;
  // A spot with inner 20 and outer 30 degrees, 25 degrees off its axis:
  // linear in the cosine, about half.
  light.spot = 1;
  light.spotInner = 20;
  light.spotOuter = 30;
  light.spotCosInner = cosDeg(20);
  light.spotCosOuter = cosDeg(30);
  light.spotDir.eye = vec3dDef{sinDeg(25), 0, cosDeg(25)};
  setup();
  int d = diffuse();
  EXPECT_GT(d, 110);
  EXPECT_LT(d, 150);
  light.spotDir.eye = vec3dDef{sinDeg(35), 0, cosDeg(35)};
  EXPECT_EQ(diffuse(), 0);
  light.spotDir.eye = vec3dDef{sinDeg(10), 0, cosDeg(10)};
  EXPECT_EQ(diffuse(), 255);
}

// A light brighter than 1 saturates instead of wrapping to dark levels.
TEST_F(LightTest, BrightLightSaturates)
{
  light.intensity = 2.0f;
  int d, s;
  render3dLightLevels(&mat, &normal.eye, &mesh, &d, &s);
  EXPECT_EQ(d, 255);
  EXPECT_EQ(s, 255);
  int r, g, b;
  render3dLightColor(&mat, &normal.eye, &mesh, &r, &g, &b);
  EXPECT_EQ(r, 255);
  // Shininess 0 gives specular 255 for any positive s.
  light.intensity = 0.8f;
  mat.shininess = 0;
  render3dLightLevels(&mat, &normal.eye, &mesh, &d, &s);
  EXPECT_EQ(s, 255);
}

TEST_F(LightTest, ColourScaleAndAmbient)
{
  // Facing away: ambient only, scaled by the light colour.
  normal.eye = vec3dDef{0, 0, 1};
  int r, g, b;
  render3dLightColor(&mat, &normal.eye, &mesh, &r, &g, &b);
  EXPECT_EQ(r, (15 * 255 * 256) >> 16);
  render3dLightScales(&mesh);
  EXPECT_EQ(render3dLitRed, 255 * 256);
  mesh.depthCue = 0.999f;
  render3dLightScales(&mesh);
  EXPECT_EQ(render3dLitRed, (int)(255 * 0.999f * 255));
  // Texels take the diffuse colour's place and saturate.
  mesh.depthCue = 1.0f;
  normal.eye = vec3dDef{0, 0, -1};
  light.intensity = 4.0f;
  render3dLightTerms(&mat, &normal.eye, &mesh);
  EXPECT_EQ(render3dTexelLit(&mat, 0xFFFFFF), 0xFFFFFFu);
  EXPECT_EQ(render3dTexelLitLevels(&mat, 0x000000, 0, 0), 0x0E0E0Eu);
  EXPECT_EQ(render3dTexelLitGloss(&mat, 0x000000, 0), 0x0E0E0Eu);
  // Cartoon tones: highlight, lit, shadow.
  EXPECT_EQ(render3dCartoonColor(&mat, 0xFF8000, 0, 255), 0xFDFDFDu);
  EXPECT_EQ(render3dCartoonColor(&mat, 0xFF8000, 255, 0), (uint32_t)(253 << 16 | 127 << 8));
  EXPECT_EQ(render3dCartoonColor(&mat, 0xFF8000, 0, 0), 0x0E0E0Eu);
}

}  // namespace
