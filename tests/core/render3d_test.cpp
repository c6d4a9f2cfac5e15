// The display pipeline: culling, projection, depth cue, drawers, buffers and
// the timing report.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "renderkit.h"
#include "testkit.h"
#include "triangul.h"
#include "zvmem.h"

namespace {

const uint32_t render3dBG = 0x102030;

class PipelineTest : public RenderTest {
 protected:
  rasterDef *target = NULL;
  mat3dDef id;
  void setTarget(int w, int h)
  {
    ASSERT_TRUE(render3dInit(NULL));
    target = rasterNew(w, h, render3dBG);
    ASSERT_TRUE(render3dSetRaster(target));
    mat3dIdentity(&id);
  }
  void TearDown() override
  {
    rasterFree(target);
    RenderTest::TearDown();
  }
  // The placement that moves a mesh by (x, y, z).
  mat3dDef at(float x, float y, float z)
  {
    mat3dDef m;
    mat3dIdentity(&m);
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    return m;
  }
  // Draws one object flat; the number of objects drawn and the pixels set.
  int drawOne(obj3dDef *mesh, const mat3dDef &m, int *pixels)
  {
    rasterFill(target, render3dBG);
    render3dAddObject(mesh, &m);
    int n = render3dDrawFlatRaster();
    *pixels = renderkitCount(target, render3dBG);
    return n;
  }
};

// Culling keeps objects that surround the eye or lie partly in view, and drops
// only those wholly behind the near plane, beyond the far limit or off screen.
TEST_F(PipelineTest, CullingByBoundingSphere)
{
  setTarget(128, 96);
  rawMaterialDef twoSided = defaultMat;
  twoSided.doubleSided = 1;
  obj3dDef *room = meshkitBox(-10, -10, -10, 10, 10, 10);
  for (int i = 0; i < room->nbFaces; i++)
    face3dSetMaterial(&room->faces[i], &twoSided);
  obj3dDef *ground = meshkitBuild({-100, 0, -100, 100, 0, -100, 100, 0, 100, -100, 0, 100}, {{0, 3, 2, 1}});
  obj3dDef *ball = renderkitSphere(1, 6, 12);
  struct {
    const char *name;
    obj3dDef *mesh;
    mat3dDef m;
    int drawn;
    int seen = -1;  // 1: some pixel drawn, 0: none, -1: not checked
  } cases[] = {
      {"room around the eye, centre behind it", room, at(0, 0, -3), 1, 1},
      {"ground plane centred behind the eye", ground, at(0, -2, -60), 1, 1},
      {"ball in front", ball, at(0, 0, 10), 1, 1},
      {"ball wholly behind the near plane", ball, at(0, 0, -0.5f), 0},
      {"ball reaching past the near plane", ball, at(0, 0, 0.5f), 1, 0},  // its front lies before z = 1
      {"ball beyond the far limit", ball, at(0, 0, 1030), 0},
      {"ball wholly left of the view", ball, at(-10, 0, 10), 0},
      {"ball straddling the left border", ball, at(-2.5f, 0, 10), 1, 1},
      {"ball wholly below the view", ball, at(0, -8, 10), 0},
  };
  for (auto &c : cases) {
    int pixels;
    EXPECT_EQ(drawOne(c.mesh, c.m, &pixels), c.drawn) << c.name;
    if (c.seen >= 0 || c.drawn == 0) {
      EXPECT_EQ(pixels > 0, c.seen == 1) << c.name;
    }
  }
  // A scaled placement scales the radius: a ball of radius 2 reaches into view.
  mat3dDef big = at(-3.5f, 0, 10);
  mat3dScale(&big, 3, 3, 3);
  int pixels;
  EXPECT_EQ(drawOne(ball, big, &pixels), 1);
  obj3dFree(room);
  obj3dFree(ground);
  obj3dFree(ball);
}

TEST_F(PipelineTest, ProjectionAndDepthCue)
{
  setTarget(64, 64);
  obj3dDef *m = meshkitBuild({-1, 2, 0, 3, -4, 0, 1, 1, 5}, {{0, 1, 2}});
  obj3dToEye(m, &id);
  obj3dProjectPerspective(m, NULL);
  EXPECT_EQ(obj3dVertexEye(m, 0)->x, -1024.0f);
  EXPECT_EQ(obj3dVertexEye(m, 0)->y, 1024.0f);
  EXPECT_EQ(obj3dVertexEye(m, 1)->x, 1024.0f);
  EXPECT_EQ(obj3dVertexEye(m, 1)->y, -1024.0f);
  EXPECT_EQ(obj3dVertexEye(m, 2)->x, 256.0f / 5.0f);
  EXPECT_EQ(obj3dVertexEye(m, 2)->z, 5.0f);
  obj3dFree(m);

  // Cue 1 up to render3dCueNear; beyond render3dCueFar cue 0 and shade 0.
  obj3dDef *ball = renderkitSphere(1, 6, 12);
  struct {
    float z, cue;
  } cues[] = {{1024, 1.0f}, {1024.5f, 0.0f}};
  for (auto &c : cues) {
    mat3dDef p = at(0, 0, c.z);
    render3dAddObject(ball, &p);
    ASSERT_TRUE(obj3dReserveShades(ball));
    for (int i = 0; i < ball->nbFaces; i++)
      *face3dShadeAt(ball, &ball->faces[i]) = 7;
    EXPECT_EQ(render3dDrawFlatRaster(), 1) << c.z;
    EXPECT_EQ(ball->depthCue, c.cue) << c.z;
    int front = 0;
    while (!face3dVisible(ball, &ball->faces[front]))
      front++;
    EXPECT_EQ(face3dFrame(ball, &ball->faces[front])->depthCue, c.cue) << c.z;
    EXPECT_EQ(face3dShade(ball, &ball->faces[front]), c.cue == 0 ? 0 : 7) << c.z;
  }
  render3dSetDepthCue(10, 30);
  mat3dDef p = at(0, 0, 25);
  render3dAddObject(ball, &p);
  render3dDrawFlatRaster();
  EXPECT_FLOAT_EQ(ball->depthCue, 0.25f);
  obj3dFree(ball);
}

// A mesh placed twice is drawn twice with the flags its last placement's stage
// left, which every drawer reads when it draws.
TEST_F(PipelineTest, AMeshPlacedTwiceDrawsTheLastStagesFaces)
{
  setTarget(64, 64);
  obj3dDef *ball = renderkitSphere(1, 6, 12);
  mat3dDef nearP = at(0, 0, 2.5f), farP = at(0, 0, 40);
  auto drawable = [ball] {
    int n = 0;
    for (int i = 0; i < ball->nbFaces; i++)
      n += face3dVisible(ball, &ball->faces[i]) && !face3dHidden(&ball->faces[i]);
    return n;
  };
  face3dSetHidden(&ball->faces[3], 1);
  render3dAddObject(ball, &nearP);
  render3dDrawShadedRaster();
  int nearCount = drawable();
  render3dAddObject(ball, &farP);
  render3dDrawShadedRaster();
  int farCount = drawable();
  ASSERT_LT(nearCount, farCount) << "the near placement sees fewer faces";
  for (int sorted = 0; sorted < 2; sorted++) {
    render3dTimeReset();
    render3dAddObject(ball, &nearP);
    render3dAddObject(ball, &farP);
    if (sorted)
      render3dDrawSorted([](face3dDef *) { return draw3dFaceFlat; });
    else
      render3dDrawShadedRaster();
    EXPECT_EQ(render3dTimeGet(RENDER3D_T_POLYGONS), 2 * farCount) << sorted;
  }
  // Placed once, each drawer draws the faces its own stage found.
  render3dTimeReset();
  render3dAddObject(ball, &nearP);
  render3dDrawShadedRaster();
  EXPECT_EQ(render3dTimeGet(RENDER3D_T_POLYGONS), nearCount);
  obj3dFree(ball);
}

// A drawing pass keeps what it works out per normal (lit colours, per mesh and
// material) and per vertex (places on screen): the flat and shaded drawers'
// pictures are those of their routines drawing the same faces one by one
// outside a pass, whatever turned or moved since the last pass, however the
// materials alternate over shared normals, for triangles and quads, inside
// the raster or cut by its border.  Two meshes of two materials, then one
// mesh of one.
TEST_F(PipelineTest, PassesDrawLikeTheRoutinesAlone)
{
  setTarget(96, 96);
  obj3dDef *a = renderkitSphere(1, 8, 16), *b = renderkitSphere(1, 10, 20);
  rawMaterialDef red = defaultMat, blue = defaultMat;
  red.diffuse[1] = red.diffuse[2] = 40;
  red.shininess = 12;
  blue.diffuse[0] = 30;
  blue.shininess = 90;
  lightDef light;
  lightInit(&light, -5, 5, -2);
  render3dAddLight(&light);
  const vec3dDef axis = {0.3f, 1, 0.2f};
  for (int smooth = 0; smooth < 2; smooth++)
    for (int round = 0; round < 2; round++) {
      for (int i = 0; i < a->nbFaces; i++)
        face3dSetMaterial(&a->faces[i], round == 0 && i % 2 ? &blue : &red);
      for (int i = 0; i < b->nbFaces; i++)
        face3dSetMaterial(&b->faces[i], i % 7 < 3 ? &red : &blue);
      std::vector<obj3dDef *> meshes = {a};
      if (round == 0)
        meshes.push_back(b);
      for (int turn = 0; turn < 3; turn++) {
        mat3dDef pa, pb;
        mat3dFromAxisAngle(&axis, 50 * turn, &pa);
        mat3dFromAxisAngle(&axis, -35 * turn, &pb);
        // The second turn takes the first ball half out of the raster.
        pa.m[3] = turn == 1 ? -1.6f : -0.9f;
        pa.m[11] = 6;
        pb.m[3] = 1.1f;
        pb.m[7] = 0.3f;
        pb.m[11] = 7;
        rasterFill(target, render3dBG);
        render3dAddObject(a, &pa);
        if (round == 0)
          render3dAddObject(b, &pb);
        ASSERT_EQ(smooth ? render3dDrawShadedRaster() : render3dDrawFlatRaster(), (int)meshes.size());
        rasterDef *drawn = rasterDup(target);
        std::vector<int32_t> depth(render3dDepth, render3dDepth + 96 * 96);
        // The stages' results stay in the meshes: the same faces again.
        rasterFill(target, render3dBG);
        render3dClearDepth();
        for (obj3dDef *m : meshes)
          for (int i = 0; i < m->nbFaces; i++)
            if (face3dVisible(m, &m->faces[i]))
              (smooth ? draw3dRasterPhong : draw3dRasterFlat)(&m->faces[i], m);
        EXPECT_GT(renderkitCount(target, render3dBG), 1000) << smooth << round << turn;
        EXPECT_EQ(memcmp(drawn->pixels, target->pixels, 96 * 96 * 4), 0) << smooth << round << turn;
        EXPECT_EQ(memcmp(depth.data(), render3dDepth, 96 * 96 * 4), 0) << smooth << round << turn;
        rasterFree(drawn);
      }
    }
  obj3dFree(a);
  obj3dFree(b);
}

TEST_F(PipelineTest, DrawersConsumeTheListAndHonourFaceFlags)
{
  setTarget(64, 64);
  obj3dDef *quad = meshkitQuad();  // facing +z: seen from behind by the eye
  mat3dDef p = at(-0.5f, -0.5f, 5);
  int pixels;
  EXPECT_EQ(drawOne(quad, p, &pixels), 1);
  EXPECT_EQ(pixels, 0);
  // Double-sided: drawn in perspective, not in orthographic projection.
  rawMaterialDef twoSided = defaultMat;
  twoSided.doubleSided = 1;
  face3dSetMaterial(&quad->faces[0], &twoSided);
  EXPECT_EQ(drawOne(quad, p, &pixels), 1);
  EXPECT_GT(pixels, 0);
  // A mesh without a bounding sphere is drawn, lit from its placement's origin.
  quad->nbBoundSpheres = 0;
  EXPECT_EQ(drawOne(quad, p, &pixels), 1);
  EXPECT_GT(pixels, 0);
  EXPECT_EQ(quad->boundCentres[0].eye.z, 5.0f);
  quad->nbBoundSpheres = 1;
  rasterFill(target, render3dBG);
  render3dAddObject(quad, &p);
  render3dDrawSilhouette(0xFFFFFF, 1);
  EXPECT_EQ(renderkitCount(target, render3dBG), 0);
  // Hidden faces are never drawn; a second draw without objects draws nothing.
  face3dSetHidden(&quad->faces[0], 1);
  EXPECT_EQ(drawOne(quad, p, &pixels), 1);
  EXPECT_EQ(pixels, 0);
  face3dSetHidden(&quad->faces[0], 0);
  render3dAddObject(quad, &p);
  EXPECT_EQ(render3dObjectCount(), 1);
  EXPECT_EQ(render3dDrawShadedRaster(), 1);
  EXPECT_EQ(render3dObjectCount(), 0);
  EXPECT_EQ(render3dDrawShadedRaster(), 0);
  // The painter's drawer counts its faces.
  render3dTimeReset();
  obj3dDef *ball = renderkitSphere(1, 6, 12);
  mat3dDef bp = at(0, 0, 10);
  render3dAddObject(ball, &bp);
  render3dAddObject(quad, &p);
  EXPECT_EQ(render3dDrawSorted([](face3dDef *) { return draw3dFaceFlat; }), 2);
  int front = 0;
  for (int i = 0; i < ball->nbFaces; i++)
    front += face3dVisible(ball, &ball->faces[i]);
  EXPECT_EQ(render3dTimeGet(RENDER3D_T_POLYGONS), front + 1);
  EXPECT_GT(front, 0);
  EXPECT_LT(front, ball->nbFaces);
  obj3dFree(ball);
  obj3dFree(quad);
}

// The pipeline's per-face records: made when a mesh is first drawn, grown
// with its faces, never copied; without memory for them nothing is drawn.
TEST_F(PipelineTest, FrameRecordsFollowTheFaces)
{
  setTarget(64, 64);
  obj3dDef *ball = renderkitSphere(1, 6, 12);
  mat3dDef p = at(0, 0, 10);
  auto drawn = [&] {
    render3dTimeReset();
    rasterFill(target, render3dBG);
    render3dAddObject(ball, &p);
    EXPECT_EQ(render3dDrawFlatRaster(), 1);
    return render3dTimeGet(RENDER3D_T_POLYGONS);
  };
  auto visible = [&] {
    int n = 0;
    for (int i = 0; i < ball->nbFaces; i++)
      n += face3dVisible(ball, &ball->faces[i]);
    return n;
  };
  EXPECT_EQ(ball->frames, nullptr);
  EXPECT_EQ(visible(), 0);

  // Memory runs out for the records: the object is placed but draws nothing.
  memFailNth(1);
  EXPECT_EQ(drawn(), 0);
  memFailNth(0);
  EXPECT_EQ(ball->frames, nullptr);
  EXPECT_EQ(renderkitCount(target, render3dBG), 0);

  int quads = drawn();
  EXPECT_EQ(ball->nbFrames, ball->nbFaces);
  EXPECT_GT(quads, 0);
  EXPECT_EQ(quads, visible());
  int pixels = renderkitCount(target, render3dBG);
  obj3dDef *copy = obj3dCopy(ball);
  EXPECT_EQ(copy->frames, nullptr);
  EXPECT_EQ(copy->nbFrames, 0);
  obj3dFree(copy);

  // Twice the faces in place: the records grow and every front face draws.
  int before = ball->nbFaces;
  obj3dTriangulate(ball);
  ASSERT_GT(ball->nbFaces, before);
  int triangles = drawn();
  EXPECT_EQ(ball->nbFrames, ball->nbFaces);
  EXPECT_EQ(triangles, visible());
  EXPECT_GT(triangles, quads);
  EXPECT_NEAR(renderkitCount(target, render3dBG), pixels, pixels / 50);
  // A face that is not the mesh's has no record.
  face3dDef stray = ball->faces[0];
  EXPECT_EQ(face3dFrame(ball, &stray), nullptr);
  EXPECT_EQ(face3dVisible(ball, &stray), 0);
  EXPECT_EQ(face3dShadeAt(ball, &stray), nullptr);
  obj3dFree(ball);
}

// The pipeline's per-vertex and per-normal positions: made when a mesh is
// first drawn, one per vertex and normal, not copied; when memory runs out
// for any of them the mesh keeps none and draws nothing.
TEST_F(PipelineTest, VertexEyePositionsFollowTheVertices)
{
  setTarget(64, 64);
  obj3dDef *ball = renderkitSphere(1, 6, 12);
  ASSERT_GT(ball->nbNormals, 0);
  mat3dDef p = at(0, 0, 10);
  auto draw = [&] {
    rasterFill(target, render3dBG);
    render3dAddObject(ball, &p);
    EXPECT_EQ(render3dDrawShadedRaster(), 1);
  };
  for (int fail : {1, 2}) {  // the eye positions, the eye normals
    memFailNth(fail);
    draw();
    memFailNth(0);
    EXPECT_EQ(ball->eyes, nullptr) << fail;
    EXPECT_EQ(ball->normEyes, nullptr) << fail;
    EXPECT_EQ(ball->frames, nullptr) << fail;
    EXPECT_EQ(renderkitCount(target, render3dBG), 0) << fail;
  }
  draw();
  EXPECT_GT(renderkitCount(target, render3dBG), 0);
  ASSERT_EQ(ball->nbEyes, ball->nbVertices);
  ASSERT_EQ(ball->nbNormEyes, ball->nbNormals);
  // Each eye position is its vertex placed 10 ahead, then projected.
  for (int v = 0; v < ball->nbVertices; v++) {
    const vertex3dDef &q = ball->vertices[v];
    const vec3dDef *e = obj3dVertexEye(ball, v);
    float z = q.z + 10;
    EXPECT_EQ(e->z, z) << v;
    EXPECT_EQ(e->x, q.x * (render3dFocal / z)) << v;
  }
  EXPECT_EQ(obj3dVertexEye(ball, ball->nbVertices), nullptr);
  EXPECT_EQ(obj3dNormalEye(ball, -1), nullptr);
  obj3dDef *copy = obj3dCopy(ball);
  EXPECT_EQ(copy->eyes, nullptr);
  EXPECT_EQ(copy->normEyes, nullptr);
  EXPECT_EQ(copy->nbEyes + copy->nbNormEyes, 0);
  obj3dFree(copy);
  obj3dFree(ball);
}

// Lights: the first of the list lights the frame; an empty list lights from the eye.
TEST_F(PipelineTest, FrameLight)
{
  setTarget(32, 32);
  obj3dDef *quad = meshkitBuild({-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0}, {{0, 1, 2, 3}});  // faces -z
  mat3dDef p = at(0, 0, 5);
  int pixels;
  drawOne(quad, p, &pixels);
  uint32_t headlit = target->pixels[16 * 32 + 16];
  EXPECT_EQ(headlit, 0xFFFFFFu);  // full diffuse and specular saturate
  lightDef behind;
  lightInit(&behind, 0, 0, 100);
  lightDef front;
  lightInit(&front, 0, 0, -100);
  render3dAddLight(&behind);
  render3dAddLight(&front);
  drawOne(quad, p, &pixels);
  EXPECT_EQ(target->pixels[16 * 32 + 16], 0x0E0E0Eu);  // ambient only
  render3dClearLights();
  render3dAddLight(&front);
  drawOne(quad, p, &pixels);
  EXPECT_EQ(target->pixels[16 * 32 + 16], headlit);
  obj3dFree(quad);
}

TEST_F(PipelineTest, DepthBufferGrowsAndClearsWhatIsInUse)
{
  setTarget(64, 64);
  int32_t *buf = render3dDepth;
  rasterDef *small = rasterNew(32, 16, 0);
  ASSERT_TRUE(render3dSetRaster(small));
  EXPECT_EQ(render3dDepth, buf);
  EXPECT_EQ(render3dDepthCount, 32 * 16);
  EXPECT_EQ(render3dMaxX, 31.0f);
  EXPECT_EQ(render3dCenterY, 8.0f);
  for (int i = 0; i < 64 * 64; i++)
    buf[i] = -5;
  render3dClearDepth();
  EXPECT_EQ(buf[32 * 16 - 1], 1024 * 4096);
  EXPECT_EQ(buf[32 * 16], -5);
  rasterDef *large = rasterNew(3840, 2160, 0);
  ASSERT_TRUE(render3dSetRaster(large));
  EXPECT_GE(render3dEdgeRows, 2160);
  EXPECT_EQ(render3dDepthCount, 3840 * 2160);
  // A whole scene on the 4K target.
  obj3dDef *ball = renderkitSphere(2, 12, 24);
  render3dSetFocal(2000);
  mat3dDef p = at(0, 0, 3);
  render3dAddObject(ball, &p);
  EXPECT_EQ(render3dDrawShadedRaster(), 1);
  EXPECT_GT(renderkitCount(large, 0), 3840 * 2160 / 2);
  render3dSetRaster(NULL);
  EXPECT_EQ(render3dMaxX, 0.0f);
  obj3dFree(ball);
  rasterFree(large);
  rasterFree(small);
}

TEST_F(PipelineTest, TimingReport)
{
  setTarget(64, 64);
  obj3dDef *ball = renderkitSphere(1, 6, 12);
  render3dTimeReset();
  mat3dDef p = at(0, 0, 5);
  render3dAddObject(ball, &p);
  render3dDrawShadedRaster();
  EXPECT_GT(render3dTimes.value[RENDER3D_T_TOTAL], 0);
  EXPECT_GT(render3dTimeGet(RENDER3D_T_POLYGONS), 0);
  std::string path = testTempDir("time3d") + "/3dtime.txt";
  render3dTimeReportTo(path.c_str(), "sphere");
  render3dTimeReportTo(path.c_str(), "again");
  std::string text = testReadFile(path);
  const char *lines[] = {"time3d :  date: ", "\n\n  sphere\n  Nb. Polygons : ", "\n  Transform time : ",
                         "\n  Project time : ", "\n  Sort time : ", "\n  Clip time : ", "\n  Scan time : ",
                         "\n  Flat draw time : ", "\n  Gouraud draw time : ", "\n  Texture draw time : ",
                         "\n  Total draw time : ", "\n\n\ntime3d :  date: ", "  again\n"};
  size_t at = 0;
  for (const char *l : lines) {
    size_t f = text.find(l, at);
    EXPECT_NE(f, std::string::npos) << l;
    if (f != std::string::npos)
      at = f + strlen(l);
  }
  render3dTimeReset();
  EXPECT_EQ(render3dTimeGet(RENDER3D_T_TOTAL), 0);
  obj3dFree(ball);
}

}  // namespace
