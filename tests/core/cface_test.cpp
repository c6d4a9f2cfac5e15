// Canvas face routines: pixel counts, the dither and shade rules, Phong
// offsets, texture levels, wrapping and keys, the bump table, points, edges,
// the outline fill, fallbacks, and drawing without allocating.
#include <math.h>
#include <string.h>

#include "renderint.h"
#include "renderkit.h"
#include "tables.h"
#include "zvmem.h"

namespace {

const uint8_t BG = 1;

typedef int (*routineFn)(face3dDef *, obj3dDef *);

class CanvasFaceTest : public RenderTest {
 protected:
  canvasDef *target = NULL;
  lightDef light;

  // A w x h canvas filled with BG, set as the target.
  void setTarget(int w, int h)
  {
    target = canvasNew(w, h);
    memset(target->pixels, BG, target->size);
    ASSERT_TRUE(render3dInit(target));
  }
  void TearDown() override
  {
    canvasFree(target);
    RenderTest::TearDown();
  }
  void clear()
  {
    memset(target->pixels, BG, target->size);
  }
  // Pixels that differ from BG.
  int painted() const
  {
    int n = 0;
    for (int i = 0; i < target->size; i++)
      n += target->pixels[i] != BG;
    return n;
  }
  uint8_t at(int x, int y) const
  {
    return target->rows[y][x];
  }
  // A screen face of the target's size at depth 10, lit.
  obj3dDef *face(const std::vector<float> &xy, float k = 1)
  {
    return lit(renderkitScreenFace(xy, 10, target->width, target->height), k);
  }
  // Face 0 lit head-on by a light at eye (0, 0, -k), depth cue 1.
  obj3dDef *lit(obj3dDef *m, float k = 1)
  {
    lightInit(&light, 0, 0, 0);
    light.pos.eye = vec3dDef{0, 0, -k};
    face3dFrame(m, &m->faces[0])->light = &light;
    face3dFrame(m, &m->faces[0])->depthCue = 1;
    return m;
  }
  // A rectangle from (x0, y0) to (x1, y1), corners clockwise on screen.
  obj3dDef *rect(float x0, float y0, float x1, float y1, float k = 1)
  {
    return face({x0, y0, x1, y0, x1, y1, x0, y1}, k);
  }
};

// Byte (x, r) of a 2 x 2 pattern in the dithered fill's parity.
uint8_t ditherAt(const uint8_t *P, int x, int r)
{
  return P[(r & 1) * 2 + (x & 1)];
}

// A kind-0 pyramid of a w x h raster of one colour.
midmapDef *solidPyramid(int w, int h, uint32_t rgb)
{
  rasterDef *r = rasterNew(w, h, rgb);
  midmapDef *m = midmapNew(r, MIDMAP_CANVAS);
  rasterFree(r);
  return m;
}

// The anchor triangle: screen (11, 10), (21, 20), (1, 20) in a 64 x 64 target
// covers rows 10 to 20, row r from column 21 - r to column r + 1.
TEST_F(CanvasFaceTest, AnchorTrianglePixelCounts)
{
  struct {
    const char *name;
    draw3dFunc fn;
    bool texture, normals;
    int forward, reversed;  // -1: not checked
  } rows[] = {
      {"noShading", draw3dFaceNoShading, false, false, 121, 1},
      {"flat", draw3dFaceFlat, false, false, 121, 1},
      {"fillOutline", draw3dFaceFillOutline, false, false, 121, -1},
      {"phong", draw3dFacePhong, false, true, 120, 0},
      {"texture", draw3dFaceTexture, true, false, 120, 0},
      {"textureFlat", draw3dFaceTextureFlat, true, false, 120, 0},
      {"texturePhong", draw3dFaceTexturePhong, true, true, 120, 0},
      {"transparent", draw3dFaceTransparentTexture, true, false, 120, 0},
      {"bump", draw3dFaceBump, true, false, 120, 0},
      // two of the three sides: 11 + 21 pixels sharing (21, 20)
      {"edge", draw3dFaceEdge, false, false, 31, 31},
      {"point", draw3dFacePoint, false, false, 3, 3},
  };
  setTarget(64, 64);
  render3dOutlineColor = 100;
  rasterDef *tex = renderkitChecker(16, 16, 4, 0xFF0000, 0x00FF00);
  midmapDef *pyr = midmapNew(tex, MIDMAP_CANVAS);
  for (auto &row : rows)
    for (int reversed = 0; reversed < 2; reversed++) {
      int want = reversed ? row.reversed : row.forward;
      if (want < 0)
        continue;
      obj3dDef *m = lit(renderkitAnchorFace(reversed, row.texture ? pyr : NULL, row.normals));
      clear();
      draw3dCall(row.fn, &m->faces[0], m);
      EXPECT_EQ(painted(), want) << row.name << (reversed ? " reversed" : "");
      if (reversed && want == 1) {
        EXPECT_NE(at(11, 10), BG) << row.name;
      }
      obj3dFree(m);
    }
  // The flat routine's rows end exactly at the triangle's edges; the edge
  // routine leaves the side from the last corner back to the first undrawn.
  obj3dDef *m = face({11, 10, 21, 20, 1, 20});
  clear();
  draw3dCanvasFlat(&m->faces[0], m);
  for (int r = 10; r <= 20; r++) {
    EXPECT_EQ(at(21 - r - 1, r), BG) << r;
    EXPECT_NE(at(21 - r, r), BG) << r;
    EXPECT_NE(at(r + 1, r), BG) << r;
    EXPECT_EQ(at(r + 2, r), BG) << r;
  }
  clear();
  draw3dCanvasEdge(&m->faces[0], m);
  EXPECT_EQ(at(16, 15), m->faces[0].colorIndex);
  EXPECT_EQ(at(6, 15), BG);
  obj3dFree(m);
  midmapFree(pyr);
  rasterFree(tex);
}

// Every pixel of the dithered fill is P[(r and 1) x 2 + (x and 1)], whatever
// the span's length and its first byte's alignment; level 50 is black.
TEST_F(CanvasFaceTest, DitheredFillFollowsTheParityRule)
{
  setTarget(37, 24);  // odd rows: row starts fall on every alignment
  const uint8_t colours[3] = {215, 180, 17};
  for (uint8_t ci : colours)
    for (int x0 = 0; x0 < 5; x0++)
      for (int w = 0; w < 12; w++) {
        obj3dDef *m = rect((float)x0, 2, (float)(x0 + w), 9);
        m->faces[0].colorIndex = ci;
        face3dSetLevels(&m->faces[0], 180, 0, face3dSpecular(&m->faces[0]));
        clear();
        draw3dCanvasFlat(&m->faces[0], m);
        EXPECT_EQ(face3dShade(m, &m->faces[0]), 180);
        const uint8_t *P = colorShadePattern(ci, 15);
        int bad = 0;
        for (int y = 0; y < target->height; y++)
          for (int x = 0; x < target->width; x++) {
            bool inside = x >= x0 && x <= x0 + w && y >= 2 && y <= 9;
            bad += at(x, y) != (inside ? ditherAt(P, x, y) : BG);
          }
        EXPECT_EQ(bad, 0) << "colour " << (int)ci << " x0 " << x0 << " w " << w;
        clear();
        draw3dCanvasNoShading(&m->faces[0], m);
        EXPECT_EQ(painted(), 8 * (w + 1));
        for (int y = 2; y <= 9; y++)
          EXPECT_EQ(at(x0 + w, y), 0);
        obj3dFree(m);
      }
}

// The flat rule: intensity from the light's eye position, ambient, diffuse
// and depth cue; the level 50 - intensity x 50 / 255 kept within 0..50.
TEST_F(CanvasFaceTest, FlatRuleIntensityAndLevel)
{
  EXPECT_EQ(draw3dCanvasLevel(255), 0);
  EXPECT_EQ(draw3dCanvasLevel(180), 15);
  EXPECT_EQ(draw3dCanvasLevel(0), 50);
  EXPECT_EQ(draw3dCanvasLevel(880), 0);
  EXPECT_EQ(draw3dCanvasLevel(-40), 50);
  setTarget(16, 16);
  struct {
    const char *name;
    int ambient, diffuse;
    float k, cue;  // light at eye (0, 0, -k); the face looks down -z
    int shade;
  } cases[] = {
      {"head-on", 180, 75, 1, 1, 255},
      {"perpendicular", 180, 70, 0, 1, 180},
      {"perpendicular, cue 0.5", 180, 70, 0, 0.5f, 90},
      {"behind", 180, 70, -3, 1, 180},
      {"dark", 0, 0, -1, 1, 0},
      {"far light", 180, 70, 10, 1, 880},
      {"negative ambient", -20, 70, 0, 1, -20},
  };
  for (auto &c : cases) {
    obj3dDef *m = rect(2, 2, 12, 12);
    face3dDef *f = &m->faces[0];
    light.pos.eye.z = -c.k;
    face3dSetLevels(f, c.ambient, c.diffuse, face3dSpecular(f));
    face3dFrame(m, f)->depthCue = c.cue;
    f->colorIndex = 200;
    clear();
    draw3dCanvasFlat(f, m);
    EXPECT_EQ(face3dShade(m, f), c.shade) << c.name;
    EXPECT_EQ(at(5, 6), ditherAt(colorShadePattern(200, draw3dCanvasLevel(c.shade)), 5, 6)) << c.name;
    obj3dFree(m);
  }
  // Without a light the face gets its ambient level.
  obj3dDef *m = rect(2, 2, 12, 12);
  face3dFrame(m, &m->faces[0])->light = NULL;
  draw3dCanvasFlat(&m->faces[0], m);
  EXPECT_EQ(face3dShade(m, &m->faces[0]), 180);
  obj3dFree(m);
}

// Phong levels min(255, trunc(diffuse x normal z) + ambient x cue) become
// pattern offsets 200 - level x 200 / 255 (20.12), cut to whole patterns.
TEST_F(CanvasFaceTest, PhongLevelsBecomePatternOffsets)
{
  setTarget(16, 16);
  struct {
    int ambient, diffuse;
    float nz;
    int level;  // shade level of the pattern drawn
  } cases[] = {
      {128, 0, -1, 24},   // offset 96
      {255, 0, -1, 0},    // offset 0
      {400, 0, -1, 0},    // capped at 255
      {180, 70, -1, 28},  // 110: 200 - 86 = 114, cut to 112
      {-100, 0, -1, 50},  // past the darkest pattern
  };
  for (auto &c : cases) {
    obj3dDef *m = rect(2, 2, 12, 12);
    renderkitNormal(m, 0, 0, c.nz);
    face3dDef *f = &m->faces[0];
    face3dSetLevels(f, c.ambient, c.diffuse, face3dSpecular(f));
    f->colorIndex = 210;
    clear();
    draw3dCanvasPhong(f, m);
    const uint8_t *P = colorShadePattern(210, c.level);
    int bad = 0;
    for (int y = 2; y <= 12; y++)
      for (int x = 2; x <= 12; x++)
        bad += at(x, y) != ditherAt(P, x, y);
    EXPECT_EQ(bad, 0) << "ambient " << c.ambient;
    obj3dFree(m);
  }
  // Levels are interpolated: corner 0's normal faces +z (level 255, full
  // colour), the others -z (level -255, black).
  obj3dDef *m = rect(0, 0, 15, 15);
  face3dDef *f = &m->faces[0];
  renderkitNormal(m, 0, 0, -1);
  memFree(m->normals);
  m->nbNormals = 2;
  m->normals = (vertex3dDef *)memCalloc(2, sizeof(vertex3dDef));
  ASSERT_TRUE(obj3dReserveNormEyes(m));
  *obj3dNormalEye(m, 0) = vec3dDef{0, 0, -1};
  *obj3dNormalEye(m, 1) = vec3dDef{0, 0, 1};
  f->normalIndexes[0] = 1;
  face3dSetLevels(f, 0, 255, face3dSpecular(f));
  f->colorIndex = 215;
  clear();
  draw3dCanvasPhong(f, m);
  EXPECT_EQ(at(0, 0), 215);
  EXPECT_EQ(at(14, 14), 0);
  EXPECT_NE(at(1, 2), 0);
  EXPECT_NE(at(1, 2), 215);
  // Without normals the face is drawn flat.
  clear();
  memFree(f->normalIndexes);
  f->normalIndexes = NULL;
  draw3dCanvasPhong(f, m);
  canvasDef *flat = canvasCopy(target);
  clear();
  draw3dCanvasFlat(f, m);
  EXPECT_EQ(memcmp(flat->pixels, target->pixels, target->size), 0);
  canvasFree(flat);
  obj3dFree(m);
}

TEST_F(CanvasFaceTest, MipLevelChoiceAndWrap)
{
  // The ratio of the clipped polygon's screen box to its texture box.
  setTarget(64, 64);
  struct {
    const char *name;
    float x1, y1, u1, v1;  // box from (0, 0) to (x1, y1), texture from (0, 0) to (u1, v1)
    int on, off;           // level with the switch on and off
  } cases[] = {
      {"larger on screen", 80, 80, 64, 64, 0, 0},
      {"ratio 1/16", 16, 16, 64, 64, 2, 0},
      {"ratio exactly 1/4", 32, 32, 64, 64, 1, 0},
      {"tiny", 1, 1, 64, 64, 4, 0},
      {"no screen height", 16, 0, 64, 64, 4, 0},
      {"no texture extent", 16, 16, 0, 0, 0, 0},
      {"nothing at all (not a number)", 0, 0, 0, 0, 4, 0},
  };
  for (auto &c : cases)
    for (int on = 0; on < 2; on++) {
      render3dMidmapOn = on;
      render3dVertexDef v[3] = {{0, 0, 5, {0, 0}}, {c.x1, 0, 5, {c.u1, 0}}, {c.x1, c.y1, 5, {c.u1, c.v1}}};
      memcpy(render3dVertices, v, sizeof v);
      render3dVertexCount = 3;
      EXPECT_EQ(r3dChooseLevel(5, 0), on ? c.on : c.off) << c.name;
    }
  // Wrapping into [0, size): one size wraps to 0, -1 to the last 20.12 step.
  const int32_t w4 = 16 << 12;
  EXPECT_EQ(r3dWrap(w4, w4), 0);
  EXPECT_EQ(r3dWrap(-1, w4), w4 - 1);
  EXPECT_EQ(r3dWrap(-3 * w4 - 5, w4), w4 - 5);
  EXPECT_EQ(r3dWrap(7 * w4 + 9, w4), 9);

  // Drawn: a pyramid whose levels are solid colours shows the level chosen.
  midmapDef *pyr = solidPyramid(64, 64, 0);
  ASSERT_EQ(pyr->nbLevels, 5);
  for (int l = 0; l < pyr->nbLevels; l++)
    memset(pyr->canvases[l]->pixels, 10 + 20 * l, pyr->canvases[l]->size);
  const draw3dFunc mipRoutines[2] = {draw3dFaceTexture, draw3dFaceTexturePhong};
  for (draw3dFunc fn : mipRoutines)
    for (int on = 0; on < 2; on++) {
      render3dMidmapOn = on;
      obj3dDef *m = rect(10, 10, 26, 26);
      renderkitTexture(m, pyr, {0, 0, 64, 0, 64, 64, 0, 64});
      clear();
      draw3dCall(fn, &m->faces[0], m);
      EXPECT_EQ(at(18, 18), on ? 50 : 10) << draw3dFuncNames[fn];
      // The transparent routine always draws from level 0.
      clear();
      draw3dCanvasTransparent(&m->faces[0], m);
      EXPECT_EQ(at(18, 18), 10);
      obj3dFree(m);
    }
  render3dMidmapOn = 0;
  midmapFree(pyr);
}

TEST_F(CanvasFaceTest, TexturedPixels)
{
  setTarget(48, 48);
  // A 4 x 4 texture of distinct colours, mapped once over a 32 x 32 square
  // and then twice: the second mapping repeats the first (wrapping).
  rasterDef *img = rasterNew(4, 4, 0);
  for (int i = 0; i < 16; i++)
    img->pixels[i] = colorIndexToRgb(20 + 11 * i);
  midmapDef *pyr = midmapNew(img, MIDMAP_CANVAS);
  obj3dDef *m = rect(0, 0, 32, 32);
  renderkitTexture(m, pyr, {0, 0, 4, 0, 4, 4, 0, 4});
  face3dDef *f = &m->faces[0];
  draw3dCanvasTexture(f, m);
  for (int i = 0; i < 16; i++)
    EXPECT_EQ(at(i % 4 * 8 + 3, i / 4 * 8 + 3), 20 + 11 * i) << i;
  canvasDef *once = canvasCopy(target);
  face3dTexturePos(f)[1][0] = face3dTexturePos(f)[2][0] = 8;
  face3dTexturePos(f)[2][1] = face3dTexturePos(f)[3][1] = 8;
  clear();
  draw3dCanvasTexture(f, m);
  for (int y = 1; y < 15; y++)
    for (int x = 1; x < 15; x++)
      EXPECT_EQ(at(x + 16, y + 16), at(x, y)) << x << "," << y;
  EXPECT_EQ(at(5, 5), once->rows[10][10]);
  canvasFree(once);
  // The textured Phong routine draws what the texture routine draws.
  clear();
  draw3dCall(draw3dFaceTexture, f, m);
  canvasDef *plain = canvasCopy(target);
  clear();
  draw3dCall(draw3dFaceTexturePhong, f, m);
  EXPECT_EQ(memcmp(plain->pixels, target->pixels, target->size), 0);
  canvasFree(plain);
  // Textured flat: the texel's pattern at the flat level, row parity opposite
  // to the dithered fill's.
  face3dTexturePos(f)[1][0] = face3dTexturePos(f)[2][0] = 4;
  face3dTexturePos(f)[2][1] = face3dTexturePos(f)[3][1] = 4;
  face3dSetLevels(f, face3dAmbient(f), 0, face3dSpecular(f));
  clear();
  draw3dCanvasTextureFlat(f, m);
  EXPECT_EQ(face3dShade(m, f), 180);
  int bad = 0;
  for (int y = 0; y <= 32; y++)
    for (int x = 0; x < 32; x++) {
      int texel = 20 + 11 * (y / 8 * 4 + x / 8);
      if (x % 8 != 0 && x % 8 != 7 && y % 8 != 0 && y % 8 != 7)
        bad += at(x, y) != colorShadePattern(texel, 15)[((y & 1) ^ 1) * 2 + (x & 1)];
    }
  EXPECT_EQ(bad, 0);
  // Transparent: texels equal to the face's colour index keep the canvas.
  f->colorIndex = 20 + 11 * 5;
  clear();
  draw3dCanvasTransparent(f, m);
  EXPECT_EQ(at(11, 11), BG);
  EXPECT_EQ(at(3, 3), 20);
  EXPECT_EQ(painted(), 33 * 33 - 8 * 8);
  obj3dFree(m);
  midmapFree(pyr);
  rasterFree(img);
}

// A texture routine whose face has no usable 8-bit pyramid draws the face as
// the flat routine does.
TEST_F(CanvasFaceTest, MissingTextureDrawsFlat)
{
  setTarget(32, 32);
  rasterDef *img = rasterNew(8, 8, 0xFF0000);
  midmapDef *wide = midmapNew(img, MIDMAP_RASTER);
  midmapDef *grey = NULL;
  morasterDef *g = morasterNew(8, 8, 9);
  grey = midmapNewGrey(g);
  morasterFree(g);
  obj3dDef *m = rect(3, 3, 25, 20);
  draw3dCanvasFlat(&m->faces[0], m);
  canvasDef *flat = canvasCopy(target);
  struct {
    const char *name;
    midmapDef *pyr;
    int index;
  } cases[] = {
      {"no pyramid", NULL, 0},
      {"32-bit pyramid", wide, 0},
      {"grey pyramid", grey, 0},
      {"index past the textures", wide, 1},
  };
  const draw3dFunc textured[5] = {draw3dFaceTexture, draw3dFaceTextureFlat, draw3dFaceTexturePhong,
                                  draw3dFaceTransparentTexture, draw3dFaceBump};
  for (auto &c : cases)
    for (draw3dFunc fn : textured) {
      obj3dDef *t = rect(3, 3, 25, 20);
      renderkitTexture(t, c.pyr, {0, 0, 8, 0, 8, 8, 0, 8});
      face3dSetMap(&t->faces[0], FACE3D_TEXTURE, c.index);
      clear();
      draw3dCall(fn, &t->faces[0], t);
      EXPECT_EQ(memcmp(flat->pixels, target->pixels, target->size), 0) << c.name << " " << draw3dFuncNames[fn];
      face3dSetMap(&t->faces[0], FACE3D_TEXTURE, 0);
      obj3dFree(t);
    }
  canvasFree(flat);
  obj3dFree(m);
  midmapFree(wide);
  midmapFree(grey);
  rasterFree(img);
}

// The bump table: one entry per slope code, the unperturbed normal at code 0.
TEST_F(CanvasFaceTest, BumpTableAndLookup)
{
  setTarget(40, 40);
  midmapDef *flatBump = solidPyramid(16, 16, 0x333333);
  ASSERT_TRUE(midmapToBump(flatBump));
  memset(render3dScratch->pixels, 0xEE, 256);  // no cube index
  obj3dDef *m = rect(4, 4, 36, 36, 2);
  face3dDef *f = &m->faces[0];
  f->colorIndex = 215;
  renderkitTexture(m, flatBump, {0, 0, 16, 0, 16, 16, 0, 16});
  draw3dCanvasBump(f, m);
  int untouched = 0;
  for (int i = 0; i < 256; i++)
    untouched += render3dScratch->pixels[i] == 0xEE;
  EXPECT_EQ(untouched, 0);
  // Code 0: the face normal itself; d = 2, 180 + 140 saturates to level 0.
  uint8_t level0 = colorShadePattern(215, 0)[0];
  EXPECT_EQ(render3dScratch->pixels[0], level0);
  EXPECT_EQ(at(20, 20), level0);
  EXPECT_EQ(at(35, 35), level0);
  // Tilting the normal far enough away from the light darkens it.
  int darker = 0;
  for (int i = 0; i < 256; i++)
    darker += render3dScratch->pixels[i] != level0;
  EXPECT_GT(darker, 0);
  // A map with slopes shows them.
  canvasDef *c = flatBump->canvases[0];
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++)
      c->rows[y][x] = (uint8_t)((x & 15) == 8 ? 0x70 : (y & 15) == 8 ? 0x09 : 0);
  clear();
  draw3dCanvasBump(f, m);
  int differ = 0;
  for (int y = 5; y < 35; y++)
    for (int x = 5; x < 35; x++)
      differ += at(x, y) != level0;
  EXPECT_GT(differ, 0);
  obj3dFree(m);
  midmapFree(flatBump);
}

TEST_F(CanvasFaceTest, PointsEdgesAndOutline)
{
  setTarget(16, 16);
  // Points: never the last column or row, never a corner with z <= 1.
  obj3dDef *m = face({15, 5, 5, 15, 3, 3, 8, 8});
  obj3dVertexEye(m, 3)->z = 1;
  m->faces[0].colorIndex = 77;
  draw3dCanvasPoint(&m->faces[0], m);
  EXPECT_EQ(painted(), 1);
  EXPECT_EQ(at(3, 3), 77);
  obj3dFree(m);
  // The outline mode: the fill in the face's colour, every side in the
  // outline colour.
  render3dOutlineColor = 5;
  m = rect(3, 3, 12, 10);
  m->faces[0].colorIndex = 100;
  clear();
  draw3dCanvasFillOutline(&m->faces[0], m);
  EXPECT_EQ(painted(), 10 * 8);
  for (int y = 3; y <= 10; y++)
    for (int x = 3; x <= 12; x++) {
      bool border = x == 3 || x == 12 || y == 3 || y == 10;
      EXPECT_EQ(at(x, y), border ? 5 : 100) << x << "," << y;
    }
  // Edges: three of the four sides, in the face's colour.
  clear();
  draw3dCanvasEdge(&m->faces[0], m);
  EXPECT_EQ(painted(), 10 + 7 + 9);
  EXPECT_EQ(at(3, 6), BG);  // the side from the last corner to the first
  EXPECT_EQ(at(12, 6), 100);
  obj3dFree(m);
}

// Faces that cannot be drawn draw nothing; no routine allocates.
TEST_F(CanvasFaceTest, NoAllocationAndBadFaces)
{
  setTarget(32, 32);
  midmapDef *pyr = solidPyramid(8, 8, 0x00FF00);
  obj3dDef *m = rect(2, 2, 28, 28);
  renderkitTexture(m, pyr, {0, 0, 8, 0, 8, 8, 0, 8});
  renderkitNormal(m, 0, 0, -1);
  face3dDef *f = &m->faces[0];
  std::vector<draw3dFunc> all;
  for (int k = 0; k < DRAW3D_ROW_SIZE; k++)
    all.push_back(draw3dFaceFuncs[0][k]);
  all.push_back(draw3dFaceFillOutline);
  render3dMidmapOn = 1;
  int64_t before = memAllocationCount();
  for (draw3dFunc fn : all)
    draw3dCall(fn, f, m);
  EXPECT_EQ(memAllocationCount(), before);
  for (draw3dFunc fn : all) {
    f->vertexIndexes[2] = 4;  // past the vertices
    clear();
    draw3dCall(fn, f, m);
    EXPECT_EQ(painted(), 0) << draw3dFuncNames[fn];
    f->vertexIndexes[2] = 2;
  }
  // No canvas: nothing is drawn anywhere.
  render3dSetCanvas(NULL);
  for (draw3dFunc fn : all)
    draw3dCall(fn, f, m);
  render3dMidmapOn = 0;
  obj3dFree(m);
  midmapFree(pyr);
}

}  // namespace
