// Texture mip-map pyramids and their chunk.
#include <stdio.h>
#include <string.h>

#include <string>

#include "chunk.h"
#include "renderkit.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

// Checks how mip-map pyramids are sized, halved, converted between kinds and stored. Tests build a
// pyramid from a picture and free the two separately, since the pyramid does not take its source
// over. The chunk tests pass through chunkBytes and chunkRead, which work on memory instead of
// files. A chunk holds the level 0 picture only, so a pyramid that is read back has its smaller
// levels made anew.
class MidmapTest : public RenderTest {};

TEST_F(MidmapTest, LevelsAndHalving)
{
  // The counts fit halving for as long as both sides exceed 4: 256 reaches 4 at the seventh level,
  // 9 stops at 4 after one step, and 4 by 300 is not halved at all.
  struct {
    int w, h, levels;
  } sizes[] = {{256, 256, 7}, {5, 5, 2}, {4, 4, 1}, {4, 300, 1}, {9, 9, 2}, {1, 1, 1}};
  for (auto &s : sizes) {
    EXPECT_EQ(midmapLevelCount(s.w, s.h), s.levels) << s.w << "x" << s.h;
    rasterDef *r = rasterNew(s.w, s.h, 0x336699);
    midmapDef *m = midmapNew(r, MIDMAP_RASTER);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nbLevels, s.levels);
    int w = s.w, h = s.h;
    for (int i = 0; i < m->nbLevels; i++, w /= 2, h /= 2) {
      EXPECT_EQ(m->rasters[i]->width, w);
      EXPECT_EQ(m->rasters[i]->height, h);
    }
    midmapFree(m);
    rasterFree(r);
  }
  rasterDef *r = rasterNew(2, 2, 0);
  r->pixels[1] = 0x0000FF;
  r->pixels[2] = 0x00FF00;
  r->pixels[3] = 0xFF0000;
  // Each channel is 255 in one of the four pixels and 0 in the rest, so the average 255 / 4 is cut
  // to 63, which is 0x3F.
  rasterDef *half = midmapHalve(r);
  EXPECT_EQ(half->pixels[0], 0x3F3F3Fu);
  rasterFree(half);
  rasterFree(r);
}

TEST_F(MidmapTest, KindsCopiesAndGrey)
{
  rasterDef *r = renderkitChecker(16, 8, 3, 0x204060, 0xC0A080);
  midmapDef *m = midmapNew(r, MIDMAP_CANVAS);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->kind, MIDMAP_CANVAS);
  midmapDef *d = midmapDup(m);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(memcmp(d->canvases[1]->pixels, m->canvases[1]->pixels, 8 * 4), 0);
  // 0 -> 2 -> 0 maps back to the same cube colours, undithered.
  ASSERT_TRUE(midmapSetKind(d, MIDMAP_RASTER));
  EXPECT_EQ(d->kind, MIDMAP_RASTER);
  EXPECT_EQ(d->canvases, nullptr);
  ASSERT_TRUE(midmapSetKind(d, MIDMAP_CANVAS));
  for (int i = 0; i < d->nbLevels; i++)
    EXPECT_EQ(memcmp(d->canvases[i]->pixels, m->canvases[i]->pixels, d->canvases[i]->size), 0) << i;
  midmapFree(d);
  d = midmapDup(m);
  // An unknown kind makes the copy fail with NULL. The real kind goes back before the release, so
  // the pyramid freed is consistent again.
  d->kind = 9;
  EXPECT_EQ(midmapDup(d), nullptr);
  d->kind = MIDMAP_CANVAS;
  midmapFree(d);
  // A grey pyramid keeps its kind and its levels: 255 stays 255.
  morasterDef *g = morasterNew(8, 8, 255);
  midmapDef *gm = midmapNewGrey(g);
  EXPECT_TRUE(midmapIsGrey(gm));
  EXPECT_FALSE(midmapIsGrey(m));
  EXPECT_EQ(gm->greys[0]->pixels[0], 255);
  // The call reports success yet converts nothing, so a caller has to look at the kind and not at
  // the result.
  EXPECT_TRUE(midmapSetKind(gm, MIDMAP_RASTER));
  EXPECT_EQ(gm->kind, MIDMAP_GREY);
  // Slope codes of a canvas pyramid.
  canvasDef *c = m->canvases[0];
  memset(c->pixels, 10, c->size);
  // The high four bits hold the slope from the row above, the low four the slope from the pixel to
  // the left. The step from 10 up to 30 gives 7 both ways; one row below, the step back gives -7,
  // stored as 9, and no sideways slope.
  c->rows[2][3] = 30;
  ASSERT_TRUE(midmapToBump(m));
  EXPECT_EQ(m->canvases[0]->rows[2][3], (7 << 4) | 7);
  EXPECT_EQ(m->canvases[0]->rows[3][3], ((-7 & 15) << 4) | 0);
  EXPECT_EQ(m->canvases[0]->rows[0][0], 0);
  midmapFree(gm);
  morasterFree(g);
  midmapFree(m);
  rasterFree(r);
}

// Writes the chunk into memory; the bytes.
static std::string chunkBytes(const midmapDef *m)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  EXPECT_TRUE(midmapChunkWrite(f, m));
  // Closing the stream is what makes buf and len final, so the string is built only afterwards.
  fclose(f);
  std::string s(buf, len);
  // The stream allocated this buffer with malloc, so it goes back through free and not memFree.
  free(buf);
  return s;
}

// Reads a "midmap  " chunk from bytes; the pyramid or NULL.
static midmapDef *chunkRead(const std::string &bytes)
{
  // The cast only drops const; mode "rb" keeps the stream from writing into the string, which must
  // outlive it.
  FILE *f = fmemopen((void *)bytes.data(), bytes.size(), "rb");
  chunkHeaderDef h;
  midmapDef *m = NULL;
  if (chunkHeaderRead(f, &h, (int64_t)bytes.size()) && chunkIs(&h, "midmap  "))
    midmapChunkRead(f, &h, &m);
  fclose(f);
  return m;
}

TEST_F(MidmapTest, ChunkRoundTripAndRefusals)
{
  rasterDef *r = renderkitChecker(12, 10, 2, 0x102030, 0x405060);
  midmapDef *m = midmapNew(r, MIDMAP_CANVAS);
  std::string bytes = chunkBytes(m);
  EXPECT_EQ((int)bytes.size(), 12 + midmapChunkSize(m));
  // A 12-byte sub-chunk header, 8 bytes of width and height, and 4 bytes for each of the 120
  // pixels make 500.
  EXPECT_EQ(midmapChunkSize(m), 12 + 4 * 12 * 10 + 8);
  midmapDef *back = chunkRead(bytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->kind, MIDMAP_RASTER);
  EXPECT_EQ(back->nbLevels, m->nbLevels);
  EXPECT_EQ(back->width, 12);
  midmapFree(back);
  // A 16-bit pyramid stores an all-black level 0 of its size.
  midmapDef *m16 = midmapNew(r, MIDMAP_CANVAS16);
  back = chunkRead(chunkBytes(m16));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(renderkitCount(back->rasters[0], 0), 0);
  midmapFree(back);
  midmapFree(m16);
  // A grey pyramid stores a "moraster".
  morasterDef *g = morasterNew(6, 6, 77);
  midmapDef *gm = midmapNewGrey(g);
  // Grey pixels take one byte each, hence 36 for 6 by 6.
  EXPECT_EQ(midmapChunkSize(gm), 12 + 36 + 8);
  back = chunkRead(chunkBytes(gm));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->kind, MIDMAP_GREY);
  midmapFree(back);
  midmapFree(gm);
  morasterFree(g);

  std::string sub = bytes.substr(12);  // the "raster  " sub-chunk
  std::string skip = "unknown " + testBe32(3) + "abc";
  auto wrap = [](const std::string &payload) { return "midmap  " + testBe32((uint32_t)payload.size()) + payload; };
  std::string huge = "raster  " + testBe32(4 * 10000 * 10000 + 8) + testBe32(10000) + testBe32(10000);
  // The length fits 12 by 10 pixels while the size fields claim 1000 by 1000. Cutting 20 bytes off
  // the sub-chunk removes its header and old size and keeps its pixels.
  std::string lying = "raster  " + testBe32(4 * 12 * 10 + 8) + testBe32(1000) + testBe32(1000) + sub.substr(20);
  struct {
    const char *name;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"other tag skipped", wrap(skip + sub), true},
      {"no image", wrap(skip), false},
      {"empty", wrap(""), false},
      {"truncated", wrap(sub).substr(0, 100), false},
      {"sub-chunk past its container", "midmap  " + testBe32(30) + sub, false},
      {"image past the texture limit", wrap(huge), false},
      {"size unlike the length", wrap(lying), false},
  };
  for (auto &c : cases) {
    midmapDef *p = chunkRead(c.bytes);
    EXPECT_EQ(p != NULL, c.ok) << c.name;
    // Refused cases pass NULL here, which midmapFree accepts.
    midmapFree(p);
  }
  EXPECT_EQ(midmapChunkSize(NULL), -1);
  midmapFree(m);
  rasterFree(r);
}

}  // namespace
