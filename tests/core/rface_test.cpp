// Raster face routines, the clipper and the depth test.
#include <math.h>
#include <string.h>

#include <utility>
#include <vector>

#include "renderint.h"
#include "renderkit.h"
#include "zvmem.h"

namespace {

const uint32_t rfaceBG = 0x123456;

class RasterFaceTest : public RenderTest {
 protected:
  rasterDef *target = NULL;
  // A w x h raster filled with rfaceBG, set as the target with a cleared depth buffer.
  void setTarget(int w, int h)
  {
    ASSERT_TRUE(render3dInit(NULL));
    target = rasterNew(w, h, rfaceBG);
    ASSERT_TRUE(render3dSetRaster(target));
    render3dClearDepth();
  }
  void TearDown() override
  {
    rasterFree(target);
    RenderTest::TearDown();
  }
};

typedef int (*rfaceRoutineFn)(face3dDef *, obj3dDef *);

// The anchor triangle: screen (11, 10), (21, 20), (1, 20) in a 64 x 64 target
// covers rows 10 to 20, row r from column 21 - r to column r + 1.
TEST_F(RasterFaceTest, AnchorTrianglePixelCounts)
{
  struct {
    const char *name;
    rfaceRoutineFn fn;
    bool texture, normals;
    int forward, reversed;  // -1: not checked
  } rows[] = {
      {"flat", draw3dRasterFlat, false, false, 121, 1},
      {"silhouette", draw3dRasterSilhouette, false, false, 121, 1},
      {"color", draw3dRasterColor, false, false, 121, -1},
      {"noShading", draw3dRasterNoShading, false, false, 120, 0},
      {"texture", draw3dRasterTexture, true, false, 120, 0},
      {"textureFlat", draw3dRasterTextureFlat, true, false, 120, 0},
      {"texturePhong", draw3dRasterTexturePhong, true, true, 120, 0},
      {"transparent", draw3dRasterTransparent, true, false, 120, 0},
      {"cartoon", draw3dRasterCartoon, false, true, 120, 0},
      {"phong", draw3dRasterPhong, false, true, 110, 0},
  };
  setTarget(64, 64);
  rasterDef *tex = renderkitChecker(16, 16, 4, 0xFF0000, 0x00FF00);
  midmapDef *pyr = midmapNew(tex, MIDMAP_RASTER);
  render3dFillColor = 0xFFFFFF;
  render3dEdgeColor = 0xFFFFFF;
  for (auto &row : rows)
    for (int reversed = 0; reversed < 2; reversed++) {
      int want = reversed ? row.reversed : row.forward;
      if (want < 0)
        continue;
      obj3dDef *m = renderkitAnchorFace(reversed, row.texture ? pyr : NULL, row.normals);
      rasterFill(target, rfaceBG);
      render3dClearDepth();
      row.fn(&m->faces[0], m);
      EXPECT_EQ(renderkitCount(target, rfaceBG), want) << row.name << (reversed ? " reversed" : "");
      obj3dFree(m);
    }
  // The flat routine's rows end exactly at the triangle's edges.
  obj3dDef *m = renderkitScreenFace({11, 10, 21, 20, 1, 20}, 10, 64, 64);
  rasterFill(target, rfaceBG);
  render3dClearDepth();
  draw3dRasterFlat(&m->faces[0], m);
  for (int r = 10; r <= 20; r++) {
    EXPECT_EQ(target->pixels[r * 64 + 21 - r - 1], rfaceBG) << r;
    EXPECT_NE(target->pixels[r * 64 + 21 - r], rfaceBG) << r;
    EXPECT_NE(target->pixels[r * 64 + r + 1], rfaceBG) << r;
    EXPECT_EQ(target->pixels[r * 64 + r + 2], rfaceBG) << r;
  }
  obj3dFree(m);
  midmapFree(pyr);
  rasterFree(tex);
}

TEST_F(RasterFaceTest, ClipBordersAndNearPlane)
{
  setTarget(64, 64);
  struct {
    const char *name;
    std::vector<float> xyz;  // eye x, y, z per vertex, screen-relative
    int count;               // vertices after clipping
    float onX, onY, onZ;     // a coordinate some vertex must hold exactly (NAN: none)
  } cases[] = {
      {"inside", {-21, 22, 5, -11, 12, 5, -31, 12, 5}, 3, 11, 10, NAN},
      {"left", {-42, 22, 5, -12, 22, 5, -27, 2, 5}, 4, 0, NAN, NAN},
      {"right", {18, 22, 5, 48, 12, 5, 18, 2, 5}, 4, 63, NAN, NAN},
      {"top", {0, 50, 5, 10, 20, 5, -10, 20, 5}, 4, NAN, 0, NAN},
      {"near", {0, 0, 5, 10, 0, 5, 0, 10, 0.5f}, 4, NAN, NAN, 1},
      {"behind", {0, 0, 0.5f, 10, 0, 0.9f, 0, 10, 0.2f}, 0, NAN, NAN, NAN},
  };
  for (auto &c : cases) {
    render3dVertexCount = 3;
    for (int i = 0; i < 3; i++) {
      render3dVertices[i].x = c.xyz[3 * i];
      render3dVertices[i].y = c.xyz[3 * i + 1];
      render3dVertices[i].z = c.xyz[3 * i + 2];
    }
    render3dClipRaster(0);
    int n = render3dVertexCount < 3 ? 0 : render3dVertexCount;
    EXPECT_EQ(n, c.count) << c.name;
    bool hitX = isnan(c.onX), hitY = isnan(c.onY), hitZ = isnan(c.onZ);
    for (int i = 0; i < n; i++) {
      const render3dVertexDef &v = render3dVertices[i];
      EXPECT_TRUE(v.x >= 0 && v.x <= 63 && v.y >= 0 && v.y <= 63 && v.z >= 1) << c.name << " vertex " << i;
      hitX |= v.x == c.onX;
      hitY |= v.y == c.onY;
      hitZ |= v.z == c.onZ;
    }
    EXPECT_TRUE(hitX && hitY && hitZ) << c.name;
  }
  // Near-plane vertices lie on the 3D edge: (0, 0, 5)-(0, 10/0.5 projected) at z = 1.
  render3dVertexCount = 3;
  render3dVertexDef in[3] = {{0, 0, 5, {}}, {10, 0, 5, {}}, {0, 20, 0.5f, {}}};
  memcpy(render3dVertices, in, sizeof in);
  render3dClipRaster(0);
  ASSERT_EQ(render3dVertexCount, 4);
  int ones = 0;
  for (int i = 0; i < 4; i++)
    ones += render3dVertices[i].z == 1.0f;
  EXPECT_EQ(ones, 2);
}

// The clipped polygon's conversion to 20.12 gives fixedFromFloat's value for
// every coordinate and attribute it converts, at the limits of the range, for
// infinities and NaN, and for halves that round up on either side of zero.
TEST_F(RasterFaceTest, FixedConversionOfThePolygon)
{
  setTarget(8, 8);
  const float values[] = {0.0f,        -0.0f,         NAN,           -NAN,          INFINITY,   -INFINITY,
                          524287.99f,  -524287.99f,   524287.9998f,  -524288.0f,    -524288.5f, 1e30f,
                          -1e30f,      1e-40f,        0.5f / 4096,   -0.5f / 4096,  1.5f / 4096, -1.5f / 4096,
                          2.5f / 4096, -2.5f / 4096,  123.456f,      -987.654f,     255.0f,     3.4e38f};
  const int n = (int)(sizeof values / sizeof values[0]);
  for (int nattr = 0; nattr <= 5; nattr++)
    for (int shift = 0; shift < n; shift++) {
      render3dVertexCount = 3;
      for (int i = 0; i < 3; i++) {
        render3dVertexDef &v = render3dVertices[i];
        float *w[8] = {&v.x, &v.y, &v.z, &v.a[0], &v.a[1], &v.a[2], &v.a[3], &v.a[4]};
        for (int k = 0; k < 8; k++)
          *w[k] = values[(shift + 8 * i + k) % n];
      }
      r3dToFixed(nattr);
      for (int i = 0; i < 3; i++) {
        const render3dVertexDef &v = render3dVertices[i];
        const r3dFixedVertexDef &f = r3dFixedVertices[i];
        EXPECT_EQ(f.x, fixedFromFloat(v.x)) << nattr << " " << shift << " " << i;
        EXPECT_EQ(f.y, fixedFromFloat(v.y)) << nattr << " " << shift << " " << i;
        EXPECT_EQ(f.v[0], fixedFromFloat(v.z)) << nattr << " " << shift << " " << i;
        for (int k = 0; k < nattr; k++)
          EXPECT_EQ(f.v[k + 1], fixedFromFloat(v.a[k])) << nattr << " " << shift << " " << i << " " << k;
      }
    }
}

// The walks' steps four at a time against the quotient itself: truncated
// toward zero and wrapped to 32 bits, for differences up to the whole int range,
// counts of one, of a few rows, on both sides of the end of the reciprocal
// table, up to the double path's limit and past it, and quotients landing
// exactly on and just beside whole numbers.
TEST(RasterStepTest, StepsFourAtATimeAsOneAtATime)
{
  const int32_t ends[] = {INT32_MIN, INT32_MIN + 1, -2147483647 + 4095, -16777216, -4097, -4096, -4095, -7, -1,
                          0,         1,             2,                  3,         4095,  4096,  4097,  255 << 12,
                          16777215,  INT32_MAX - 4096, INT32_MAX - 1,  INT32_MAX};
  const int counts[] = {1,    2,    3,    4,       5,         7,         8,         9,           12,
                        100,  1079, 1920, 2047, 2048, 4095,    4096,      65535,     (1 << 21) - 1, 1 << 21, (1 << 21) + 1,
                        1 << 30, INT32_MAX};
  auto expected = [](int32_t a, int32_t b, int d) { return (int32_t)(uint32_t)(((int64_t)b - a) / d); };
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed;
  };
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t a : ends)
    for (int32_t b : ends)
      pairs.push_back({a, b});
  for (int i = 0; i < 2000; i++)
    pairs.push_back({(int32_t)(next() ^ next() << 16), (int32_t)(next() ^ next() << 16)});
  std::vector<int> ds(std::begin(counts), std::end(counts));
  for (int i = 0; i < 40; i++)
    ds.push_back(1 + (int)(next() >> 8) % 2000);
  for (int d : ds) {
    // Exact multiples of d and their neighbours, on both sides of zero.
    std::vector<std::pair<int32_t, int32_t>> all = pairs;
    const int64_t quotients[] = {1, 2, 3, 1000, 524287, (int64_t)INT32_MAX / d};
    for (int64_t q : quotients)
      for (int64_t off : {-1, 0, 1})
        for (int64_t sign : {-1, 1})
          for (int64_t from : {0, -7, 4096}) {
            int64_t to = from + sign * q * d + off;
            if (to >= INT32_MIN && to <= INT32_MAX)
              all.push_back({(int32_t)from, (int32_t)to});
          }
    for (size_t i = 0; i + 4 <= all.size(); i += 4) {
      int32_t a[4], b[4], out[4];
      for (int j = 0; j < 4; j++) {
        a[j] = all[i + j].first;
        b[j] = all[i + j].second;
      }
      r3dStepFour(a, b, d, out);
      for (int j = 0; j < 4; j++) {
        ASSERT_EQ(out[j], expected(a[j], b[j], d)) << a[j] << " " << b[j] << " " << d;
        ASSERT_EQ(r3dStep(a[j], b[j], d), expected(a[j], b[j], d)) << a[j] << " " << b[j] << " " << d;
      }
    }
  }
}

TEST_F(RasterFaceTest, StrictDepthTestAndEdgeLineOnTop)
{
  setTarget(64, 64);
  obj3dDef *m = renderkitScreenFace({10, 10, 50, 10, 50, 50, 10, 50}, 10, 64, 64);
  render3dFillColor = 0xAAAAAA;
  draw3dRasterSilhouette(&m->faces[0], m);
  rasterDef *first = rasterDup(target);
  std::vector<int32_t> depth(render3dDepth, render3dDepth + 64 * 64);
  // Equal depth fails the strict test: nothing changes, colour or depth.
  render3dFillColor = 0x555555;
  draw3dRasterSilhouette(&m->faces[0], m);
  EXPECT_EQ(memcmp(first->pixels, target->pixels, 64 * 64 * 4), 0);
  EXPECT_EQ(memcmp(depth.data(), render3dDepth, 64 * 64 * 4), 0);
  // Farther: nothing; nearer: every pixel of the face.
  for (int i = 0; i < 4; i++)
    obj3dVertexEye(m, i)->z = 10.5f;
  draw3dRasterSilhouette(&m->faces[0], m);
  EXPECT_EQ(renderkitCount(target, 0x555555), 64 * 64);
  for (int i = 0; i < 4; i++)
    obj3dVertexEye(m, i)->z = 9.5f;
  draw3dRasterSilhouette(&m->faces[0], m);
  EXPECT_EQ(64 * 64 - renderkitCount(target, 0x555555), renderkitCount(first, rfaceBG));
  // The solid-colour routine's outline lies 0.1 nearer, over its own face.
  render3dEdgeColor = 0xFF00FF;
  for (int i = 0; i < 4; i++)
    obj3dVertexEye(m, i)->z = 9.0f;
  draw3dRasterColor(&m->faces[0], m);
  for (int x = 10; x <= 50; x++) {
    EXPECT_EQ(target->pixels[10 * 64 + x], 0xFF00FFu) << x;
    EXPECT_EQ(target->pixels[50 * 64 + x], 0xFF00FFu) << x;
  }
  EXPECT_NE(target->pixels[30 * 64 + 30], 0xFF00FFu);
  // The same outline again passes its less-or-equal test.
  segmentDef s;
  memset(&s, 0, sizeof s);
  s.vertex0 = 0;
  s.vertex1 = 2;
  draw3dEdgeRaster(&s, m, 0x00FFFF);
  EXPECT_EQ(target->pixels[30 * 64 + 30], 0x00FFFFu);
  s.vertex1 = 99;  // outside the mesh: nothing
  EXPECT_EQ(draw3dEdgeRaster(&s, m, 0x0), 0);
  rasterFree(first);
  obj3dFree(m);
}

// A face far larger than the target, on a 4K target and on a target whose
// shared extents come from a larger canvas set later: every pixel inside,
// none past any buffer.
TEST_F(RasterFaceTest, LargeTargetsStayInsideTheirBuffers)
{
  setTarget(3840, 2160);
  obj3dDef *m = renderkitScreenFace({-500, -400, 5000, -300, 4800, 3000, -200, 2900}, 10, 3840, 2160);
  render3dFillColor = 0xFFFFFF;
  draw3dRasterSilhouette(&m->faces[0], m);
  EXPECT_EQ(renderkitCount(target, rfaceBG), 3840 * 2160);
  EXPECT_EQ(target->pixels[3840 * 2160 - 1], 0xFFFFFFu);
  obj3dFree(m);
  rasterFree(target);
  render3dClose();

  setTarget(64, 48);
  canvasDef *big = canvasNew(400, 300);
  render3dSetCanvas(big);  // the extents now say 400 x 300
  m = renderkitScreenFace({-10, -10, 390, -10, 390, 290, -10, 290}, 10, 400, 300);
  draw3dRasterSilhouette(&m->faces[0], m);
  EXPECT_EQ(renderkitCount(target, rfaceBG), 64 * 48);
  obj3dFree(m);
  canvasFree(big);
}

// A face with more corners than the buffers hold is refused when called
// directly, and drawn by the pipeline, which sizes the buffers first.
TEST_F(RasterFaceTest, FacesWithManyCorners)
{
  setTarget(256, 256);
  const int n = 1000;
  std::vector<float> xyz;
  std::vector<int> face;
  for (int i = 0; i < n; i++) {
    float a = 6.2831853f * i / n;
    xyz.insert(xyz.end(), {20 * cosf(a), 20 * sinf(a), 50});
    face.push_back(i);
  }
  obj3dDef *m = meshkitBuild(xyz, {face});
  ASSERT_TRUE(obj3dReserveFrames(m));
  face3dFrame(m, &m->faces[0])->eye = vec3dDef{0, 0, -1};
  ASSERT_TRUE(obj3dReserveEyes(m));
  for (int i = 0; i < n; i++)
    *obj3dVertexEye(m, i) = vec3dDef{xyz[3 * i] * 256 / 50, xyz[3 * i + 1] * 256 / 50, 50};
  EXPECT_EQ(render3dVertexCapacity, 512);
  draw3dRasterFlat(&m->faces[0], m);
  EXPECT_EQ(renderkitCount(target, rfaceBG), 0);
  // Through the pipeline: the disk faces the eye from z = 50.
  if (m->faces[0].norm.z > 0)
    for (int a = 0, b = n - 1; a < b; a++, b--)
      std::swap(m->faces[0].vertexIndexes[a], m->faces[0].vertexIndexes[b]);
  face3dComputePlane(m, &m->faces[0]);
  mat3dDef id;
  mat3dIdentity(&id);
  render3dAddObject(m, &id);
  EXPECT_EQ(render3dDrawFlatRaster(), 1);
  EXPECT_GE(render3dVertexCapacity, n + 5);
  int drawn = renderkitCount(target, rfaceBG);
  EXPECT_GT(drawn, 32000);  // a disk of radius 102.4 pixels
  EXPECT_LT(drawn, 33500);
  obj3dFree(m);
}

// Routines whose normals or texture are missing draw flat and leave the mesh
// as it was.
TEST_F(RasterFaceTest, MissingNormalsAndTexturesFallBackToFlat)
{
  setTarget(64, 64);
  obj3dDef *m = renderkitScreenFace({11, 10, 21, 20, 1, 20}, 10, 64, 64);
  m->depthCue = 1.0f;
  draw3dRasterFlat(&m->faces[0], m);
  rasterDef *flat = rasterDup(target);
  ASSERT_EQ(renderkitCount(flat, rfaceBG), 121);
  struct {
    const char *name;
    rfaceRoutineFn fn;
    int textureIndex;
    int normals;  // 0 none, 1 indexes without mesh normals
  } cases[] = {
      {"phong without normals", draw3dRasterPhong, -1, 0},
      {"phong with indexes but no normals", draw3dRasterPhong, -1, 1},
      {"cartoon without normals", draw3dRasterCartoon, -1, 0},
      {"texture without pyramid", draw3dRasterTexture, 0, 0},
      {"texture flat without pyramid", draw3dRasterTextureFlat, 0, 0},
      {"texture phong without pyramid", draw3dRasterTexturePhong, 0, 1},
      {"transparent without pyramid", draw3dRasterTransparent, 0, 0},
      {"texture index past the array", draw3dRasterTexture, 3, 0},
  };
  for (auto &c : cases) {
    face3dDef *f = &m->faces[0];
    int idx[3] = {7, -2, 0};
    int uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    f->normalIndexes = c.normals ? idx : NULL;
    face3dSetTexture(f, c.textureIndex);
    if (c.textureIndex >= 0)
      memcpy(face3dTexturePos(f), uv, sizeof uv);
    face3dDef before = *f;
    rasterFill(target, rfaceBG);
    render3dClearDepth();
    c.fn(f, m);
    if (c.fn != draw3dRasterCartoon)
      EXPECT_EQ(memcmp(flat->pixels, target->pixels, 64 * 64 * 4), 0) << c.name;
    else
      EXPECT_EQ(renderkitCount(target, rfaceBG), 120) << c.name;
    EXPECT_EQ(memcmp(&before, f, sizeof before), 0) << c.name;
    EXPECT_EQ(idx[0], 7);
    EXPECT_EQ(m->nbNormals, 0);
    f->normalIndexes = NULL;
    face3dClearMaps(f);
  }
  // A normal index past the normals reads the last normal without writing it back.
  renderkitNormal(m, 0, 0, -1);
  m->faces[0].normalIndexes[1] = 5;
  rasterDef *tex = renderkitChecker(8, 8, 2, 0xFFFFFF, 0x808080);
  midmapDef *pyr = midmapNew(tex, MIDMAP_RASTER);
  renderkitTexture(m, pyr, {0, 0, 8, 0, 0, 8});
  rasterFill(target, rfaceBG);
  render3dClearDepth();
  draw3dRasterTexturePhong(&m->faces[0], m);
  EXPECT_EQ(m->faces[0].normalIndexes[1], 5);
  EXPECT_EQ(renderkitCount(target, rfaceBG), 120);
  midmapFree(pyr);
  rasterFree(tex);
  rasterFree(flat);
  obj3dFree(m);
}

// Wrapping and mip levels of the texture routines.
TEST_F(RasterFaceTest, TextureWrapAndMipLevels)
{
  setTarget(64, 64);
  // A 4-pixel-wide texture mapped over 8 texels wraps to show every column twice.
  rasterDef *tex = rasterNew(4, 4, 0);
  for (int i = 0; i < 16; i++)
    tex->pixels[i] = 0x100000 * (i % 4 + 1);
  midmapDef *pyr = midmapNew(tex, MIDMAP_RASTER);
  obj3dDef *m = renderkitScreenFace({0, 0, 8, 0, 8, 8, 0, 8}, 10, 64, 64);
  renderkitTexture(m, pyr, {-4, 0, 4, 0, 4, 8, -4, 8});
  draw3dRasterTexture(&m->faces[0], m);
  for (int x = 0; x < 8; x++)
    EXPECT_EQ(target->pixels[3 * 64 + x], 0x100000u * (x % 4 + 1)) << x;
  obj3dFree(m);
  midmapFree(pyr);
  rasterFree(tex);

  // A 64 x 64 texture on a 16 x 16 screen square: ratio 1/16, level 2 when the
  // switch is on, except in the routines that keep level 0 for square boxes.
  tex = renderkitChecker(64, 64, 1, 0xFFFFFF, 0x000000);  // every level below 0 is grey
  pyr = midmapNew(tex, MIDMAP_RASTER);
  struct {
    rfaceRoutineFn fn;
    int midmap;
    bool grey;
  } cases[] = {
      {draw3dRasterTexture, 0, false},
      {draw3dRasterTexture, 1, false},
      {draw3dRasterTransparent, 0, false},
      {draw3dRasterTransparent, 1, true},
  };
  for (auto &c : cases) {
    render3dMidmapOn = c.midmap;
    m = renderkitScreenFace({10, 10, 26, 10, 26, 26, 10, 26}, 10, 64, 64);
    renderkitTexture(m, pyr, {0, 0, 64, 0, 64, 64, 0, 64});
    rasterFill(target, rfaceBG);
    render3dClearDepth();
    c.fn(&m->faces[0], m);
    uint32_t p = target->pixels[15 * 64 + 15];
    EXPECT_EQ(p == 0x7F7F7F, c.grey) << std::hex << p;
    obj3dFree(m);
  }
  midmapFree(pyr);
  rasterFree(tex);
}

}  // namespace
