// Height fields: colour indices and the colouring's raster, painting and
// flooding, smooth noise and its knots, arithmetic between fields, filters,
// the radial stamp, erosion, the mesh, copies and the "highfild" chunk
// (round trips and refused payloads).
#include <math.h>
#include <string.h>

#include "geomkit.h"
#include "heightfield.h"
#include "meshkit.h"
#include "midmap.h"
#include "rfilter.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

class HeightFieldTest : public GeomTest {};

heightFieldDef *fieldOf(int w, int h, std::initializer_list<float> v)
{
  heightFieldDef *f = heightFieldNew(w, h);
  int i = 0;
  for (float x : v)
    f->heights[i++] = x;
  return f;
}

// Table colour i = i in blue, 255 - i in red.
void rampTable(uint32_t t[256])
{
  for (int i = 0; i < 256; i++)
    t[i] = (uint32_t)((255 - i) << 16 | i);
}

TEST_F(HeightFieldTest, ColorIndex)
{
  struct {
    float f, min, max;
    int index;
  } rows[] = {
      {-1, 0, 10, 0}, {0, 0, 10, 0}, {5, 0, 10, 127}, {9.99f, 0, 10, 254}, {10, 0, 10, 255}, {11, 0, 10, 255},
      // min = max: above gives 255, the rest 0.
      {3, 3, 3, 0}, {2, 3, 3, 0}, {3.5f, 3, 3, 255},
  };
  for (auto &r : rows)
    EXPECT_EQ(heightFieldColorIndex(r.f, r.min, r.max), r.index) << r.f << " in " << r.min << ".." << r.max;
}

TEST_F(HeightFieldTest, ColorizeRasterSizeAndBlend)
{
  uint32_t table[256];
  rampTable(table);
  heightFieldDef *f = fieldOf(2, 2, {0, 10, 0, 10});
  heightFieldColorize(f, 0, 10, table, 1, 0);
  ASSERT_NE(f->colorRaster, nullptr);
  EXPECT_EQ(f->colorRaster->width, 2);
  EXPECT_EQ(f->colorRaster->height, 2);
  EXPECT_EQ(f->colorScale, 1);
  heightFieldColorize(f, 0, 10, table, 4, 0);
  ASSERT_EQ(f->colorRaster->width, 8);
  ASSERT_EQ(f->colorRaster->height, 8);
  EXPECT_EQ(f->colorScale, 4);
  // The left column blends from blue 0 to 255 across its cells; the last
  // column is one colour.  Noise adds at most 19 and the blur averages.
  for (int y = 0; y < 8; y++) {
    EXPECT_LE((int)(rasterGetPixel(f->colorRaster, 0, y) & 255), 40) << y;
    EXPECT_GE((int)(rasterGetPixel(f->colorRaster, 7, y) & 255), 230) << y;
    uint32_t mid = rasterGetPixel(f->colorRaster, 2, y) & 255;
    EXPECT_GT((int)mid, 120) << y;
    EXPECT_LT((int)mid, 200) << y;
  }
  // A warped colouring keeps the raster's size.
  heightFieldColorize(f, 0, 10, table, 2, 3);
  EXPECT_EQ(f->colorRaster->width, 4);
  // A scale whose raster would pass the size limit, however far, gives none.
  for (int scale : {1 << 15, 1 << 30, INT32_MAX}) {
    heightFieldColorize(f, 0, 10, table, scale, 0);
    EXPECT_EQ(f->colorRaster, nullptr) << scale;
    EXPECT_FALSE(heightFieldColorScaleFits(f, scale)) << scale;
  }
  heightFieldFree(f);
}

// Which scales give a colouring that is made and still fits the field's
// chunk, without making one.
TEST_F(HeightFieldTest, ColorScaleFits)
{
  heightFieldDef *small = heightFieldNew(64, 32), *big = heightFieldNew(512, 512), *none = heightFieldNew(0, 0);
  const struct {
    const heightFieldDef *field;
    int scale, fits;
  } rows[] = {{small, 5, 1}, {small, 0, 1},  {small, -7, 1}, {small, 1000, 0}, {big, 45, 1},
              {big, 46, 0},  {none, 1000, 1}, {NULL, 3, 1}};
  for (const auto &r : rows)
    EXPECT_EQ(r.fits, heightFieldColorScaleFits(r.field, r.scale)) << r.scale;
  heightFieldFree(small);
  heightFieldFree(big);
  heightFieldFree(none);
}

// The warp's noise is seeded through the seed hook and the brightening
// noise by the effects' generator: with both fixed the colouring repeats
// exactly, and another seed moves the warp.
TEST_F(HeightFieldTest, ColorizeWithWarpRepeatsUnderAFixedSeed)
{
  static int seed;
  struct HookGuard {
    HookGuard()
    {
      heightFieldSeedHook = [] { return seed; };
      rasterRandomFixSeed(1234);
    }
    ~HookGuard()
    {
      heightFieldSeedHook = NULL;
      rasterRandomReset();
    }
  } guard;
  uint32_t table[256];
  rampTable(table);
  heightFieldDef *f = heightFieldNew(64, 64);
  heightFieldNoise(f, 0, 100, 8, 77);
  auto colourise = [&](int warpSeed) {
    seed = warpSeed;
    heightFieldColorize(f, 0, 100, table, 1, 3);
    const rasterDef *r = f->colorRaster;
    return std::vector<uint32_t>(r->pixels, r->pixels + (size_t)r->width * r->height);
  };
  std::vector<uint32_t> first = colourise(4242);
  EXPECT_EQ(colourise(4242), first);
  EXPECT_TRUE(testGolden("geom/heightfield-warp.ppm", f->colorRaster));
  EXPECT_NE(colourise(99), first);
  seed = 0;
  EXPECT_EQ(heightFieldSeed(), 1);  // 0 would mean "do not reseed"
  heightFieldFree(f);
}

TEST_F(HeightFieldTest, PaintAndFlood)
{
  heightFieldDef *f = fieldOf(2, 2, {0, 10, 0, 10});
  heightFieldFloodBelow(f, 5, 0x123456);  // no colour raster: nothing
  EXPECT_EQ(f->heights[0], 0.0f);
  uint32_t table[256] = {};
  heightFieldColorize(f, 0, 10, table, 1, 0);
  heightFieldFloodBelow(f, 5, 0x123456);
  EXPECT_EQ(f->heights[0], 5.0f);
  EXPECT_EQ(f->heights[1], 10.0f);
  EXPECT_EQ(rasterGetPixel(f->colorRaster, 0, 0), 0x123456u);
  EXPECT_NE(rasterGetPixel(f->colorRaster, 1, 0), 0x123456u);
  // Scale 3: within the first cell the surface rises from 5 to 10 across
  // the columns, so only the first pixel column is not above 5.
  heightFieldColorize(f, 0, 10, table, 3, 0);
  heightFieldPaintBelow(f, 5, 0xabcdef);
  for (int y = 0; y < 6; y++) {
    EXPECT_EQ(rasterGetPixel(f->colorRaster, 0, y), 0xabcdefu) << y;
    EXPECT_NE(rasterGetPixel(f->colorRaster, 1, y), 0xabcdefu) << y;
  }
  // A copy keeps colorScale, so painting works on it.
  heightFieldDef *c = heightFieldCopy(f);
  EXPECT_EQ(c->colorScale, 3);
  heightFieldPaintBelow(c, 100, 0x111111);
  EXPECT_EQ(rasterGetPixel(c->colorRaster, 5, 5), 0x111111u);
  EXPECT_EQ(heightFieldCopy(NULL), nullptr);
  heightFieldFree(c);
  heightFieldFree(f);
}

TEST_F(HeightFieldTest, CatmullRomAndNoise)
{
  // Knots at 0, 12, 24 fill every sample, passing through the knot values.
  const int pos[3] = {0, 12, 24};
  const float val[3] = {1, 3, 2};
  float out[25];
  for (float &v : out)
    v = NAN;
  catmullRomFill(3, pos, val, out, 1);
  for (int i = 0; i < 25; i++)
    EXPECT_TRUE(isfinite(out[i])) << i;
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_NEAR(out[12], 3.0f, 1e-4);
  EXPECT_EQ(out[24], 2.0f);
  // Noise on 25 x 7, step 10: every row and column is written.
  heightFieldDef *f = heightFieldNew(25, 7);
  for (int i = 0; i < 25 * 7; i++)
    f->heights[i] = NAN;
  heightFieldNoise(f, -1, 1, 10, 77);
  for (int i = 0; i < 25 * 7; i++) {
    ASSERT_TRUE(isfinite(f->heights[i])) << i;
    EXPECT_LT(fabsf(f->heights[i]), 3.0f) << i;
  }
  // The same seed gives the same field.
  heightFieldDef *g = heightFieldNew(25, 7);
  heightFieldNoise(g, -1, 1, 10, 77);
  EXPECT_EQ(memcmp(f->heights, g->heights, 25 * 7 * sizeof(float)), 0);
  // min = max = 5 gives 5 everywhere.
  heightFieldNoise(g, 5, 5, 10, 3);
  for (int i = 0; i < 25 * 7; i++)
    EXPECT_EQ(g->heights[i], 5.0f) << i;
  heightFieldFree(g);
  heightFieldFree(f);
  heightFieldNoise(NULL, 0, 1, 10, 1);
}

TEST_F(HeightFieldTest, Arithmetic)
{
  heightFieldDef *a = fieldOf(2, 1, {1, 2}), *b = fieldOf(2, 1, {3, 4}), *odd = fieldOf(1, 2, {9, 9});
  heightFieldAdd(a, odd);  // sizes differ: nothing
  heightFieldMultiply(a, odd);
  heightFieldAdd(a, NULL);
  EXPECT_EQ(a->heights[0], 1.0f);
  heightFieldAdd(a, b);  // 4, 6
  heightFieldMultiply(a, b);  // 12, 24
  heightFieldOffset(a, 1);  // 13, 25
  heightFieldScale(a, 2);  // 26, 50
  heightFieldAddAbove(a, b, 30);  // 26, 54
  EXPECT_EQ(a->heights[0], 26.0f);
  EXPECT_EQ(a->heights[1], 54.0f);
  float lo, hi;
  heightFieldRange(a, &lo, &hi);
  EXPECT_EQ(lo, 26.0f);
  EXPECT_EQ(hi, 54.0f);
  heightFieldRange(NULL, &lo, &hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 0.0f);
  heightFieldFree(a);
  heightFieldFree(b);
  heightFieldFree(odd);
}

TEST_F(HeightFieldTest, FilterAndWarp)
{
  heightFieldDef *f = fieldOf(3, 2, {1, 2, 3, 4, 5, 6});
  int identity[26] = {};
  identity[12] = 1;
  identity[25] = 1;
  heightFieldFilter5x5(f, identity);
  EXPECT_EQ(f->heights[4], 5.0f);
  // One to the right, divisor 0 counting as 1: clamped at the last column.
  int right[26] = {};
  right[13] = 1;
  heightFieldFilter5x5(f, right);
  const float shifted[6] = {2, 3, 3, 5, 6, 6};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(f->heights[i], shifted[i]) << i;
  // Warping by 0 moves nothing; a level field stays level whatever the warp.
  heightFieldWarp(f, 0);
  EXPECT_EQ(f->heights[1], 3.0f);
  heightFieldDef *level = fieldOf(4, 4, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
  heightFieldWarp(level, 50);
  for (int i = 0; i < 16; i++)
    EXPECT_EQ(level->heights[i], 7.0f);
  heightFieldFree(level);
  heightFieldFree(f);
}

TEST_F(HeightFieldTest, RadialStamp)
{
  heightFieldDef *f = heightFieldNew(20, 20);
  poly2dDef *profile = poly2dNew(2);
  profile->points[0] = {0, 2};
  profile->points[1] = {3, 0};
  heightFieldStamp(f, profile, 10, 10);
  EXPECT_FLOAT_EQ(f->heights[10 * 20 + 10], 2.0f);
  EXPECT_NEAR(f->heights[10 * 20 + 11], 4.0f / 3.0f, 1e-5);
  EXPECT_NEAR(f->heights[11 * 20 + 11], 2.0f - 2.0f * sqrtf(2.0f) / 3.0f, 1e-5);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++)
      if (hypotf((float)(x - 10), (float)(y - 10)) >= 3.0f) {
        EXPECT_EQ(f->heights[y * 20 + x], 0.0f) << x << "," << y;
      }
  // Near a corner the cells stay inside the field.
  heightFieldStamp(f, profile, 0, 19);
  heightFieldStamp(f, profile, -50, 1000);
  EXPECT_EQ(f->heights[19 * 20 + 19], 0.0f);
  poly2dFree(profile);
  heightFieldFree(f);
}

TEST_F(HeightFieldTest, Erosion)
{
  // One peak on a row: cells 1 and 2 flow left, 3 right; 0 and 4 are pits.
  heightFieldDef *f = fieldOf(5, 1, {1, 2, 3, 2, 1});
  heightFieldErode(f, 0.25f);
  const float expect[5] = {1.25f, 1.5f, 2.75f, 1.75f, 1.25f};
  for (int i = 0; i < 5; i++)
    EXPECT_FLOAT_EQ(f->heights[i], expect[i]) << i;
  heightFieldFree(f);
  // A level field: every path ends; cells at or below 0 are only raised.
  heightFieldDef *flat = heightFieldNew(6, 4);
  heightFieldErode(flat, 1);
  for (int i = 0; i < 24; i++)
    EXPECT_EQ(flat->heights[i], 1.0f);
  heightFieldErode(flat, 1);  // now above 0: cells drain to the upper left
  EXPECT_EQ(flat->heights[0], 2.0f);
  EXPECT_LT(flat->heights[7], 1.0f);
  heightFieldFree(flat);
  heightFieldDef *nan = fieldOf(2, 2, {NAN, 1, 2, NAN});
  heightFieldErode(nan, 1);
  heightFieldFree(nan);
}

TEST_F(HeightFieldTest, Mesh)
{
  heightFieldDef *f = fieldOf(3, 2, {0, 1, 2, 3, 4, 5});
  obj3dDef *m = heightFieldToObj3d(f, 2.0f);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbVertices, 6);
  EXPECT_EQ(m->nbFaces, 4);
  EXPECT_EQ(m->nbEdges, 9);
  EXPECT_EQ(m->nbTextures, 0);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES));
  obj3dFree(m);
  uint32_t table[256] = {};
  heightFieldColorize(f, 0, 5, table, 2, 0);
  m = heightFieldToObj3d(f, 2.0f);
  ASSERT_EQ(m->nbTextures, 1);
  EXPECT_EQ(face3dTextureIndex(&m->faces[0]), 0);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES));
  midmapFree(m->textures[0]);
  obj3dFree(m);
  heightFieldFree(f);
  heightFieldDef *thin = heightFieldNew(1, 4);
  EXPECT_EQ(heightFieldToObj3d(thin, 1.0f), nullptr);
  heightFieldFree(thin);
  // Heights past half the float range (a field raised by 3e38) are set
  // around their middle without overflow: a flat, sound mesh.
  heightFieldDef *high = fieldOf(2, 2, {3e38f, 3e38f, 3.2e38f, 3.2e38f});
  m = heightFieldToObj3d(high, 1.0f);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(meshkitValidate(m, MESHKIT_EDGES));
  EXPECT_NEAR(-1e37, m->vertices[0].z, 1e32);
  obj3dFree(m);
  heightFieldFree(high);
}

std::string fieldWritten(const heightFieldDef *f)
{
  return geomkitWritten([&](FILE *out) { return heightFieldChunkWrite(out, f); });
}

TEST_F(HeightFieldTest, ChunkRoundTrip)
{
  heightFieldDef *f = fieldOf(3, 2, {0, 1.5f, 2, -3, 4, 5});
  f->waterColor = 0x0000ff;
  f->waterLevel = 0.25f;
  f->colorScale = 2;
  std::string bytes = fieldWritten(f);
  EXPECT_EQ(heightFieldChunkSize(f), 4 * 6 + 20);
  EXPECT_EQ(bytes.size(), 12u + 4 * 6 + 20);
  heightFieldDef back;
  ASSERT_TRUE(geomkitRead(bytes, [&](FILE *in, chunkHeaderDef *h) { return heightFieldChunkRead(in, h, &back); }));
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.heights[3], -3.0f);
  EXPECT_EQ(back.colorScale, 2);
  EXPECT_EQ(back.waterLevel, 0.25f);
  EXPECT_EQ(back.colorRaster, nullptr);
  EXPECT_EQ(back.palette, nullptr);
  memFree(back.heights);
  // With a colour raster it comes back, and writes the same bytes again.
  uint32_t table[256];
  rampTable(table);
  heightFieldColorize(f, -3, 5, table, 2, 0);
  bytes = fieldWritten(f);
  EXPECT_EQ(heightFieldChunkSize(f), 4 * 6 + 20 + 12 + 8 + 4 * 6 * 4);
  heightFieldDef *r = heightFieldNew(0, 0);
  ASSERT_TRUE(geomkitRead(bytes, [&](FILE *in, chunkHeaderDef *h) { return heightFieldChunkRead(in, h, r); }));
  ASSERT_NE(r->colorRaster, nullptr);
  EXPECT_EQ(fieldWritten(r), bytes);
  heightFieldFree(r);
  // The palette goes with the field: copied, written after the raster, read.
  f->palette = paletteNew();
  f->palette->keys[1].colour = 0x00ff00;
  heightFieldDef *copy = heightFieldCopy(f);
  ASSERT_NE(copy->palette, nullptr);
  EXPECT_NE(copy->palette, f->palette);
  EXPECT_EQ(copy->palette->keys[1].colour, 0x00ff00);
  bytes = fieldWritten(copy);
  EXPECT_EQ(heightFieldChunkSize(f), 4 * 6 + 20 + 12 + 8 + 4 * 6 * 4 + 12 + 2 * 8 + 4);
  EXPECT_EQ(bytes.size(), 12u + heightFieldChunkSize(f));
  r = heightFieldNew(0, 0);
  ASSERT_TRUE(geomkitRead(bytes, [&](FILE *in, chunkHeaderDef *h) { return heightFieldChunkRead(in, h, r); }));
  ASSERT_NE(r->palette, nullptr);
  EXPECT_EQ(r->palette->count, 2);
  EXPECT_EQ(r->palette->keys[1].position, 255);
  EXPECT_EQ(fieldWritten(r), bytes);
  heightFieldFree(r);
  heightFieldFree(copy);
  heightFieldFree(f);
}

TEST_F(HeightFieldTest, ChunkRefused)
{
  std::string raster2x2 = geomkitChunk("raster  ", std::string("\0\0\0\2\0\0\0\2", 8) + std::string(16, '\x7f'));
  std::string palette2 = geomkitChunk("palobj  ", std::string("\0\0\0\2", 4) + std::string(7, '\0') +
                                                      std::string("\0\0\xff\xff\xff\0\0\0\xff", 9));
  auto payload = [](int w, int h, int scale, const std::string &rest) {
    std::string p;
    for (int v : {w, h})
      p += std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
    p += std::string(4 * (w > 0 && h > 0 && w * h < 100 ? w * h : 0), '\0');
    p += std::string(8, '\0');
    p += std::string{(char)(scale >> 24), (char)(scale >> 16), (char)(scale >> 8), (char)scale};
    return p + rest;
  };
  struct {
    const char *name;
    std::string chunk;
    int ok;
  } rows[] = {
      {"plain", geomkitChunk("highfild", payload(2, 2, 1, "")), 1},
      {"raster that fits", geomkitChunk("highfild", payload(2, 2, 1, raster2x2)), 1},
      {"unknown skipped", geomkitChunk("highfild", payload(2, 2, 1, geomkitChunk("unknown ", "xy"))), 1},
      {"palette", geomkitChunk("highfild", payload(2, 2, 1, palette2)), 1},
      {"palette refused", geomkitChunk("highfild", payload(2, 2, 1, geomkitChunk("palobj  ", "xy"))), 0},
      {"two palettes", geomkitChunk("highfild", payload(2, 2, 1, palette2 + palette2)), 0},
      {"raster of another scale", geomkitChunk("highfild", payload(2, 2, 2, raster2x2)), 0},
      {"two rasters", geomkitChunk("highfild", payload(2, 2, 1, raster2x2 + raster2x2)), 0},
      {"size past the payload", geomkitChunk("highfild", payload(2, 2, 1, "").replace(3, 1, "\x64")), 0},
      {"negative size", geomkitChunk("highfild", payload(2, 2, 1, "").replace(0, 4, "\xff\xff\xff\xfe")), 0},
      {"short", geomkitChunk("highfild", std::string(12, '\0')), 0},
      {"sub-chunk past the end", geomkitChunk("highfild", payload(2, 2, 1, raster2x2.substr(0, 20))), 0},
  };
  for (auto &r : rows) {
    heightFieldDef f;
    memset(&f, 0x55, sizeof f);
    int ok = geomkitRead(r.chunk, [&](FILE *in, chunkHeaderDef *h) { return heightFieldChunkRead(in, h, &f); });
    EXPECT_EQ(ok, r.ok) << r.name;
    if (ok) {
      heightFieldDef *owned = heightFieldNew(0, 0);
      *owned = f;
      heightFieldFree(owned);
    } else {
      heightFieldDef zero;
      memset(&zero, 0, sizeof zero);
      EXPECT_EQ(memcmp(&f, &zero, sizeof f), 0) << r.name;
    }
  }
}

}  // namespace
