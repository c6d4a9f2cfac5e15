/*
 * Checks creation, copying, clipping, adding, resizing, grey conversion and dithering of images,
 * then the colour tables built from rasters and the chunks that store rasters and morasters. The
 * tests build tiny images whose results can be worked out by hand, often marked ones whose pixel
 * values tell where they came from. Colour reduction is also compared with a slow reference,
 * reduceByScans, on pseudo-random images. The round trip test writes a chunk, rewinds, reads the
 * header and hands that header to the payload reader. No state passes from one test to the next.
 */
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "chunk.h"
#include "raster.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

TEST(Raster, CreationFillsAndRefusesBadSizes)
{
  rasterDef *t = rasterNew(3, 2, RASTER_TRANSPARENT);
  rasterDef *b = rasterNew(3, 2, 0);
  ASSERT_TRUE(t && b);
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(RASTER_TRANSPARENT, t->pixels[i]);
    EXPECT_EQ(0u, b->pixels[i]);
  }
  rasterDef *d = rasterDup(t);
  ASSERT_NE(nullptr, d);
  // A copy must own its pixels: sharing them would let the fill below change t and make the two
  // frees release one block twice.
  EXPECT_NE(t->pixels, d->pixels);
  EXPECT_EQ(0, memcmp(t->pixels, d->pixels, 24));
  rasterFill(d, 7);
  EXPECT_EQ(7u, d->pixels[5]);
  // The new raster takes its size from t but not its content: t holds RASTER_TRANSPARENT, like
  // starts at 0.
  rasterDef *like = rasterNewLike(t);
  EXPECT_EQ(3, like->width);
  EXPECT_EQ(0u, like->pixels[0]);
  rasterFree(like);
  rasterFree(d);
  rasterFree(b);
  rasterFree(t);

  // The last pair asks for 1.6e9 pixels; at 4 bytes each that is 6.4e9 bytes, more than a 32-bit
  // size can hold.
  const int bad[][2] = {{0, 1}, {1, 0}, {-1, 5}, {RASTER_MAX_SIDE + 1, 1}, {40000, 40000}};
  for (const auto &s : bad) {
    EXPECT_EQ(nullptr, rasterNew(s[0], s[1], 0)) << s[0] << "x" << s[1];
    EXPECT_EQ(nullptr, morasterNew(s[0], s[1], 0)) << s[0] << "x" << s[1];
    EXPECT_EQ(nullptr, canvas16New(s[0], s[1])) << s[0] << "x" << s[1];
  }
  EXPECT_EQ(nullptr, rasterDup(NULL));
  EXPECT_EQ(nullptr, morasterDup(NULL));
  EXPECT_EQ(nullptr, morasterToRaster(NULL));
  rasterFree(NULL);
  morasterFree(NULL);
  canvas16Free(NULL);
  rasterFill(NULL, 1);
  rasterReplaceColor(NULL, 1, 2);
  // A zeroed record has sides of 0 and no pixels, and is refused just as NULL is.
  rasterDef empty = {};
  EXPECT_EQ(nullptr, rasterDup(&empty));
  EXPECT_EQ(nullptr, rasterResize(&empty, 2, 2));
}

// Filling words sets every word of the range, whatever its alignment and
// length and wherever one word of it differs from the value already held by
// the rest, and nothing around it.
TEST(Raster, FillWordsSetsTheRangeOnly)
{
  // OLD marks words that must stay untouched. The furthest range ends at 16 + 150 = 166, so at
  // least 34 of the 200 words lie behind it to show an overrun.
  const uint32_t V = 0x203040, OLD = 0xDEAD;
  std::vector<uint32_t> buf(200);
  const int lengths[] = {0, 1, 15, 16, 17, 64, 150};
  for (int start = 0; start <= 16; start++)
    for (int n : lengths)
      // differs: -2 none of the range holds V, -1 all of it, else that word alone not.
      for (int differs = -2; differs < n; differs++) {
        std::fill(buf.begin(), buf.end(), OLD);
        if (differs >= -1)
          std::fill(buf.begin() + start, buf.begin() + start + n, V);
        // With n 16 and differs 15 only the last word is not V, so a fill that stops early after
        // looking at part of the range is caught.
        if (differs >= 0)
          buf[start + differs] = OLD;
        rasterFillWords(buf.data() + start, n, V);
        for (int i = 0; i < (int)buf.size(); i++)
          ASSERT_EQ(buf[i], i >= start && i < start + n ? V : OLD)
              << "start " << start << " n " << n << " differs " << differs << " word " << i;
      }
}

TEST(Raster, MorasterAndCanvas16)
{
  // The fill value is cut to its low byte: 0x1C0 becomes 0xC0.
  morasterDef *m = morasterNew(4, 3, 0x1C0);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(0xC0, m->pixels[11]);
  morasterDef *d = morasterDup(m);
  EXPECT_EQ(0, memcmp(m->pixels, d->pixels, 12));
  morasterFree(d);
  morasterFree(m);

  rasterDef *r = rasterNew(5, 3, 0x123456);
  // Only the size comes from r. Its fill 0x123456 must not show up, as the canvas converts back to
  // zeros below.
  canvas16Def *c = canvas16NewLike(r);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(5, c->width);
  EXPECT_EQ(3, c->height);
  EXPECT_EQ(15, c->size);
  EXPECT_EQ(1, c->flags);
  // Each row pointer leads into the one pixel block, so row 2 of a canvas 5 wide starts at 2 * 5 =
  // 10.
  EXPECT_EQ(c->pixels + 10, c->rows[2]);
  c->rows[1][4] = -7;
  canvas16Def *cd = canvas16Dup(c);
  EXPECT_EQ(-7, cd->rows[1][4]);
  EXPECT_NE(c->pixels, cd->pixels);
  rasterDef *back = canvas16ToRaster(cd);
  EXPECT_EQ(5, back->width);
  EXPECT_EQ(3, back->height);
  // The cell holding -7 must come out as 0 too: a negative value may not spill into the colour
  // bits.
  for (int i = 0; i < 15; i++)
    EXPECT_EQ(0u, back->pixels[i]);
  rasterFree(back);
  canvas16Free(cd);
  canvas16Free(c);
  rasterFree(r);
}

// The three primaries give 54, 182 and 18, which add up to 254, so white maps to 254 and not 255.
// RASTER_TRANSPARENT gets the grey of white because its top byte takes no part.
TEST(Raster, GreyConversions)
{
  struct {
    uint32_t pixel;
    int grey;
  } const cases[] = {
      {testRgb(255, 255, 255), 254}, {testRgb(0, 0, 0), 0},    {testRgb(255, 0, 0), 54},
      {testRgb(0, 255, 0), 182},     {testRgb(0, 0, 255), 18}, {RASTER_TRANSPARENT, 254},
  };
  rasterDef *r = rasterNew(6, 1, 0);
  for (int i = 0; i < 6; i++)
    r->pixels[i] = cases[i].pixel;
  morasterDef *m = morasterFromRaster(r);
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(cases[i].grey, m->pixels[i]) << i;
  m->pixels[0] = 128;
  rasterDef *back = morasterToRaster(m);
  EXPECT_EQ(testRgb(128, 128, 128), back->pixels[0]);
  EXPECT_EQ(testRgb(54, 54, 54), back->pixels[2]);
  rasterFree(back);
  morasterFree(m);
  rasterFree(r);
}

// Copies land exactly on the expected rectangle; everything else stays 0.
TEST(Raster, PutClipsToTheDestination)
{
  struct {
    int dw, dh, sw, sh, x, y;
    int ex, ey, ew, eh;  // rectangle written in the destination
  } const cases[] = {
      {8, 8, 10, 10, 5, 5, 5, 5, 3, 3},   // right and bottom clipped
      {8, 8, 10, 10, 8, 0, 0, 0, 0, 0},   // starts at the right edge: nothing
      {8, 8, 2, 3, 1, 2, 1, 2, 2, 3},     // inside
      {8, 8, 4, 4, -2, -3, 0, 0, 2, 1},   // negative positions clip on the left and top
      {8, 8, 4, 4, -4, 0, 0, 0, 0, 0},    // wholly left
  };
  for (const auto &c : cases) {
    rasterDef *dst = rasterNew(c.dw, c.dh, 0);
    rasterDef *src = testMarkedRaster(c.sw, c.sh);
    rasterPut(dst, src, c.x, c.y);
    for (int y = 0; y < c.dh; y++)
      for (int x = 0; x < c.dw; x++) {
        bool in = x >= c.ex && x < c.ex + c.ew && y >= c.ey && y < c.ey + c.eh;
        // The mark is looked up relative to the source. With the source at (-2, -3), destination
        // (0, 0) must show source pixel (2, 3), so clipping on the left or top has to move the
        // start in the source as well.
        ASSERT_EQ(in ? testMark(x - c.x, y - c.y) : 0u, testPixel(dst, x, y)) << "case at " << c.x << "," << c.y;
      }
    rasterFree(src);
    rasterFree(dst);
  }
}

TEST(Raster, AddSaturatesEachChannel)
{
  // 128 + 192 = 320 and 128 + 128 = 256 both stop at 255, while 128 + 64 = 192 fits. A carry must
  // not reach the neighbouring channel. At (5, 5) the source touches columns and rows 5 to 7 only.
  rasterDef *dst = rasterNew(8, 8, testRgb(128, 128, 128));
  rasterDef *src = rasterNew(10, 10, testRgb(192, 128, 64));
  src->pixels[0] = RASTER_TRANSPARENT;
  rasterAdd(dst, src, 5, 5);
  EXPECT_EQ(testRgb(255, 255, 255), testPixel(dst, 5, 5));  // top byte of the source dropped
  EXPECT_EQ(testRgb(255, 255, 192), testPixel(dst, 7, 7));
  EXPECT_EQ(testRgb(128, 128, 128), testPixel(dst, 4, 7));
  rasterFree(src);
  rasterFree(dst);

  morasterDef *md = morasterNew(3, 3, 200);
  morasterDef *ms = morasterNew(2, 2, 30);
  // This pixel lands on (2, 2), where 200 + 100 = 300 must stop at 255; the other three positions
  // give 230.
  ms->pixels[3] = 100;
  morasterAdd(md, ms, 1, 1);
  const uint8_t want[9] = {200, 200, 200, 200, 230, 230, 200, 230, 255};
  EXPECT_EQ(0, memcmp(want, md->pixels, 9));
  morasterFree(ms);
  morasterFree(md);
}

TEST(Raster, SubResizeAndFlip)
{
  rasterDef *r = testMarkedRaster(10, 10);
  // A 5 x 5 area at (8, 8) of a 10 x 10 raster is cut to 2 x 2; the result shrinks and is not
  // padded.
  rasterDef *s = rasterSub(r, 8, 8, 5, 5);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(2, s->width);
  EXPECT_EQ(2, s->height);
  EXPECT_EQ(testMark(8, 8), testPixel(s, 0, 0));
  EXPECT_EQ(testMark(9, 9), testPixel(s, 1, 1));
  rasterFree(s);
  s = rasterSub(r, 2, 3, 4, 1);
  EXPECT_EQ(testMark(5, 3), testPixel(s, 3, 0));
  rasterFree(s);
  // An origin at the right edge, a negative origin or a zero width gives NULL, not an empty
  // raster.
  EXPECT_EQ(nullptr, rasterSub(r, 10, 0, 1, 1));
  EXPECT_EQ(nullptr, rasterSub(r, -1, 0, 1, 1));
  EXPECT_EQ(nullptr, rasterSub(r, 0, 0, 0, 1));
  rasterFree(r);

  r = testMarkedRaster(4, 4);
  rasterDef *same = rasterResize(r, 4, 4);
  EXPECT_NE(r->pixels, same->pixels);
  EXPECT_EQ(0, memcmp(r->pixels, same->pixels, 64));
  // Shrinking picks pixels and does not average them: column x reads source column 2x, so the
  // marks survive unchanged.
  rasterDef *half = rasterResize(r, 2, 2);
  EXPECT_EQ(testMark(0, 0), testPixel(half, 0, 0));
  EXPECT_EQ(testMark(2, 0), testPixel(half, 1, 0));
  EXPECT_EQ(testMark(0, 2), testPixel(half, 0, 1));
  EXPECT_EQ(testMark(2, 2), testPixel(half, 1, 1));
  rasterDef *twice = rasterResize(half, 4, 4);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++)
      EXPECT_EQ(testPixel(half, x / 2, y / 2), testPixel(twice, x, y));
  // The step is 4 * 4096 / 3 = 5461 with 12 fraction bits. Column 2 reads 2 * 5461 = 10922, and
  // 10922 >> 12 is 2. Truncating the step keeps the last index inside the source.
  rasterDef *odd = rasterResize(r, 3, 1);  // steps 5461: columns 0, 1, 2
  EXPECT_EQ(testMark(1, 0), testPixel(odd, 1, 0));
  EXPECT_EQ(testMark(2, 0), testPixel(odd, 2, 0));
  EXPECT_EQ(nullptr, rasterResize(r, 0, 3));
  rasterFree(odd);
  rasterFree(twice);
  rasterFree(half);
  rasterFree(same);
  rasterFree(r);

  r = testMarkedRaster(3, 2);
  rasterDef *v = rasterFlipVertical(r);
  rasterDef *h = rasterFlipHorizontal(r);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) {
      EXPECT_EQ(testMark(x, 1 - y), testPixel(v, x, y));
      EXPECT_EQ(testMark(2 - x, y), testPixel(h, x, y));
    }
  rasterFree(h);
  rasterFree(v);
  rasterFree(r);
}

// The comparison covers all 32 bits. The middle pixel has the red, green and blue looked for, but
// its top byte is 0xFF, so it stays.
TEST(Raster, ReplaceColorMatchesWholeWords)
{
  rasterDef *r = rasterNew(3, 1, testRgb(255, 0, 255));
  r->pixels[1] = 0xFF000000u | testRgb(255, 0, 255);
  rasterReplaceColor(r, testRgb(255, 0, 255), RASTER_TRANSPARENT);
  EXPECT_EQ(RASTER_TRANSPARENT, r->pixels[0]);
  EXPECT_EQ(0xFFFF00FFu, r->pixels[1]);
  EXPECT_EQ(RASTER_TRANSPARENT, r->pixels[2]);
  rasterFree(r);
}

TEST(Raster, DitherDiffusesErrorIntoLaterPixelsAndRows)
{
  // Grey 30 by hand: row 0 errors 30, 43, 49 stay below level 51; row 1
  // receives 279, 392 and 288 sixteenths and reaches 47, 75, 59.
  rasterDef *r = rasterNew(3, 2, testRgb(30, 30, 30));
  // Errors go 7/16 right, 3/16 below left, 5/16 below and 1/16 below right. Row 1 thus receives 5
  // * 30 + 3 * 43 = 279, 30 + 5 * 43 + 3 * 49 = 392 and 43 + 5 * 49 = 288. A pixel takes the level
  // at or below its value: 49 becomes 0 although 51 is nearer.
  rasterDither(r);
  const uint32_t want[6] = {0, 0, 0, 0, testRgb(51, 51, 51), testRgb(51, 51, 51)};
  EXPECT_EQ(0, memcmp(want, r->pixels, sizeof want));
  rasterFree(r);

  // Levels are kept, and so are bits 24-31.
  r = rasterNew(2, 2, 0xFF000000u | testRgb(51, 204, 255));
  r->pixels[3] = testRgb(0, 102, 153);
  // All channels here are multiples of 51, so no error arises and none spreads.
  rasterDef *before = rasterDup(r);
  rasterDither(r);
  EXPECT_EQ(0, memcmp(before->pixels, r->pixels, 16));
  rasterFree(before);
  rasterFree(r);

  // Grey 64 lies 13 above level 51, and the next level is 51 higher, so about 13 pixels in 51 must
  // become 102 to keep the mean.
  r = rasterNew(64, 64, testRgb(64, 64, 64));
  rasterDither(r);
  int64_t sum[3] = {0, 0, 0};
  for (int i = 0; i < 64 * 64; i++)
    for (int c = 0; c < 3; c++) {
      int v = (r->pixels[i] >> (16 - 8 * c)) & 0xFF;
      ASSERT_TRUE(v == 51 || v == 102) << v;
      sum[c] += v;
    }
  for (int c = 0; c < 3; c++)
    EXPECT_NEAR(64.0, sum[c] / 4096.0, 1.0);
  rasterFree(r);
}

TEST(ColorTable, HistogramFindIndexNearest)
{
  const uint32_t px[] = {5, 9, 9, 7, RASTER_TRANSPARENT, 9, 7, 3};
  rasterDef *r = rasterNew(8, 1, 0);
  memcpy(r->pixels, px, sizeof px);
  colorTableDef *t = rasterColorTable(r);
  ASSERT_NE(nullptr, t);
  // Most used first; equal counts in the order they first appear.
  const colorTableEntryDef want[] = {{9, 3}, {7, 2}, {5, 1}, {RASTER_TRANSPARENT, 1}, {3, 1}};
  ASSERT_EQ(5, t->count);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(want[i].rgb, t->entries[i].rgb) << i;
    EXPECT_EQ(want[i].uses, t->entries[i].uses) << i;
  }
  EXPECT_EQ(&t->entries[3], colorTableFind(t, RASTER_TRANSPARENT));
  EXPECT_EQ(nullptr, colorTableFind(t, 4));
  // An index of 0 can mean the most used colour or no match; a caller that must tell them apart
  // needs colorTableFind.
  EXPECT_EQ(2, colorTableIndex(t, 5));
  EXPECT_EQ(0, colorTableIndex(t, 4));  // missing: the most used colour
  EXPECT_EQ(1, colorTableNearest(t, 7));
  EXPECT_EQ(0, colorTableNearest(t, 8));  // 9 and 7 tie at 1: first wins
  // RASTER_TRANSPARENT is compared as white, without its top byte: each channel is 5 away, a
  // distance of 3 * 25 = 75.
  EXPECT_EQ(3, colorTableNearest(t, testRgb(250, 250, 250)));
  // The answer for an empty table is 0 although there is no entry 0, so the count has to be
  // checked before the result is used as an index.
  colorTableDef empty = {0, NULL};
  EXPECT_EQ(0, colorTableNearest(&empty, 5));
  EXPECT_EQ(nullptr, colorTableFind(&empty, 5));
  colorTableFree(t);
  colorTableFree(NULL);
  rasterFree(r);
}

// Reduces the colours of a one-row raster made from px; the caller frees the table. The raster is
// gone by then, so the table must not point into it. px must not be empty, since a raster of width
// 0 is refused.
colorTableDef *tableOf(const std::vector<uint32_t> &px, int n)
{
  rasterDef *r = rasterNew((int)px.size(), 1, 0);
  memcpy(r->pixels, px.data(), px.size() * 4);
  colorTableDef *t = rasterReduceColors(r, n);
  rasterFree(r);
  return t;
}

// A merge adds the uses of the least used colour to its nearest and keeps the nearest's colour,
// without averaging. For n 1, B joins A (6 uses), D joins C (5), then C, now the smaller, joins A:
// 11, the number of pixels.
TEST(ColorTable, ReduceMergesLeastUsedIntoNearest)
{
  const uint32_t A = testRgb(0, 0, 0), B = testRgb(10, 0, 0), C = testRgb(255, 255, 255), D = testRgb(240, 240, 240);
  std::vector<uint32_t> px = {A, A, A, A, A, B, C, C, C, D, D};
  struct {
    int n;
    std::vector<colorTableEntryDef> want;
  } const cases[] = {
      {1, {{A, 11}}},
      {2, {{A, 6}, {C, 5}}},              // B into A, then D into C
      {3, {{A, 6}, {C, 3}, {D, 2}}},      // only B, the least used
      {4, {{A, 5}, {C, 3}, {D, 2}, {B, 1}}},
      {6, {{A, 5}, {C, 3}, {D, 2}, {B, 1}, {0, 0}, {0, 0}}},  // padded after the used ones
  };
  for (const auto &c : cases) {
    colorTableDef *t = tableOf(px, c.n);
    ASSERT_NE(nullptr, t);
    ASSERT_EQ(c.n, t->count);
    for (int i = 0; i < c.n; i++) {
      EXPECT_EQ(c.want[i].rgb, t->entries[i].rgb) << "n " << c.n << " entry " << i;
      EXPECT_EQ(c.want[i].uses, t->entries[i].uses) << "n " << c.n << " entry " << i;
    }
    colorTableFree(t);
  }
  EXPECT_EQ(nullptr, tableOf(px, 0));
}

// The reduction by plain scans over the table, step by step as defined.
std::vector<colorTableEntryDef> reduceByScans(const rasterDef *r, int n)
{
  colorTableDef *h = rasterColorTable(r);
  std::vector<colorTableEntryDef> e(h->entries, h->entries + h->count);
  colorTableFree(h);
  // Squared distance over red, green and blue. Words that differ only in bits 24-31 are at
  // distance 0 yet remain separate entries.
  auto dist = [](uint32_t a, uint32_t b) {
    int dr = (int)(a >> 16 & 0xFF) - (int)(b >> 16 & 0xFF), dg = (int)(a >> 8 & 0xFF) - (int)(b >> 8 & 0xFF),
        db = (int)(a & 0xFF) - (int)(b & 0xFF);
    return dr * dr + dg * dg + db * db;
  };
  // n must be at least 1. Then a merge starts with two or more live entries, so a nearest one is
  // found and the index -1 is never used.
  for (int step = (int)e.size() - n; step > 0; step--) {
    // No count can exceed the number of pixels, so the first live entry beats this start value.
    // The strict comparison keeps the earliest of equal counts.
    int least = -1, minUses = r->width * r->height + 1;
    for (int i = 0; i < (int)e.size(); i++)
      if (e[i].uses > 0 && e[i].uses < minUses) {
        minUses = e[i].uses;
        least = i;
      }
    // The largest distance is 3 * 255 * 255 = 195075, so one more lets even black against white
    // qualify. Here too the earliest of equals wins.
    int nearest = -1, best = 195076;
    for (int i = 0; i < (int)e.size(); i++)
      if (i != least && e[i].uses > 0) {
        int d = dist(e[i].rgb, e[least].rgb);
        if (d < best) {
          best = d;
          nearest = i;
        }
      }
    e[nearest].uses += e[least].uses;
    // A merged entry stays in place with 0 uses, which keeps the order that decides later ties.
    e[least].uses = 0;
  }
  std::vector<colorTableEntryDef> kept;
  for (const auto &x : e)
    if (x.uses > 0)
      kept.push_back(x);
  kept.resize(std::max<size_t>(kept.size(), (size_t)n), colorTableEntryDef{0, 0});
  // Merging can upset the order by count. A stable sort leaves equal counts in histogram order and
  // the padding, with 0 uses, at the end.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const colorTableEntryDef &a, const colorTableEntryDef &b) { return a.uses > b.uses; });
  return kept;
}

// The heap and k-d tree give the entries the scans give, on spread and
// clustered colours, with many equal counts and equal distances, and with
// words that differ only in bits 24-31.
TEST(ColorTable, ReduceMatchesPlainScans)
{
  std::mt19937 rng(1234);
  for (int round = 0; round < 24; round++) {
    int w = 20 + (int)(rng() % 40), h = 10 + (int)(rng() % 20);
    rasterDef *r = rasterNew(w, h, 0);
    // A spread of 256 gives mostly distinct colours. A spread of 6 gives at most 6 * 6 * 6 = 216
    // before the top byte is set, so counts and distances repeat often.
    int spread = round % 3 == 0 ? 256 : round % 3 == 1 ? 6 : 40;
    for (int i = 0; i < w * h; i++) {
      uint32_t v = testRgb((int)(rng() % spread) * (256 / spread), (int)(rng() % spread), (int)(rng() % spread) * 3 % 256);
      if (rng() % 17 == 0)
        v |= 0xFF000000u;
      r->pixels[i] = v;
    }
    colorTableDef *all = rasterColorTable(r);
    int c = all->count;
    colorTableFree(all);
    // Sizes next to c matter most: c - 1 takes one merge, c none, and c + 3 needs three padding
    // entries.
    const int ns[] = {1, 2, 16, c / 2 + 1, c - 1, c, c + 3};
    for (int n : ns) {
      if (n < 1)
        continue;
      std::vector<colorTableEntryDef> want = reduceByScans(r, n);
      colorTableDef *got = rasterReduceColors(r, n);
      ASSERT_EQ(n, got->count);
      for (int i = 0; i < n; i++) {
        ASSERT_EQ(want[i].rgb, got->entries[i].rgb) << "round " << round << " n " << n << " entry " << i;
        ASSERT_EQ(want[i].uses, got->entries[i].uses) << "round " << round << " n " << n << " entry " << i;
      }
      colorTableFree(got);
    }
    rasterFree(r);
  }
}

// ---- Chunks ------------------------------------------------------------------------

TEST(RasterChunk, RoundTripKeepsEveryWord)
{
  rasterDef *r = rasterNew(3, 2, testRgb(1, 2, 3));
  r->pixels[1] = RASTER_TRANSPARENT;
  r->pixels[5] = 0x80ABCDEFu;
  // Two 4-byte sides and six 4-byte pixels make 32 bytes; the 8-byte tag and the 4-byte length are
  // not counted.
  EXPECT_EQ(3 * 2 * 4 + 8, rasterChunkSize(r));
  FILE *f = tmpfile();
  EXPECT_EQ(6, rasterChunkWrite(f, r));
  std::string bytes = testFileBytes(f);
  EXPECT_EQ(std::string("raster  ") + testBe32(32) + testBe32(3) + testBe32(2) + testBe32(testRgb(1, 2, 3)) + testBe32(0xFFFFFFFFu),
            bytes.substr(0, 28));
  // Header 12, sides 8 and five pixels 20 put the last pixel at offset 40.
  EXPECT_EQ(testBe32(0x80ABCDEFu), bytes.substr(40));

  rewind(f);
  chunkHeaderDef h;
  // The header has to be read first: it leaves the file at the payload and supplies the length
  // that the reader checks against the sides.
  ASSERT_TRUE(chunkHeaderRead(f, &h, chunkFileRemaining(f)));
  EXPECT_TRUE(chunkIs(&h, "raster  "));
  rasterDef back = {};
  ASSERT_EQ(1, rasterChunkRead(f, &h, &back));
  EXPECT_EQ(3, back.width);
  EXPECT_EQ(2, back.height);
  EXPECT_EQ(0, memcmp(r->pixels, back.pixels, 24));
  // The record itself is a local variable, so only the pixels the reader allocated are freed, not
  // the record through rasterFree.
  memFree(back.pixels);
  fclose(f);
  rasterFree(r);

  morasterDef *m = morasterNew(2, 3, 9);
  m->pixels[4] = 255;
  EXPECT_EQ(14, morasterChunkSize(m));
  f = tmpfile();
  EXPECT_EQ(6, morasterChunkWrite(f, m));
  EXPECT_EQ(std::string("moraster") + testBe32(14) + testBe32(2) + testBe32(3) + std::string("\x09\x09\x09\x09\xff\x09", 6),
            testFileBytes(f));
  rewind(f);
  ASSERT_TRUE(chunkHeaderRead(f, &h, chunkFileRemaining(f)));
  morasterDef mback = {};
  ASSERT_EQ(1, morasterChunkRead(f, &h, &mback));
  EXPECT_EQ(0, memcmp(m->pixels, mback.pixels, 6));
  memFree(mback.pixels);
  fclose(f);
  morasterFree(m);

  rasterDef empty = {};
  f = tmpfile();
  EXPECT_EQ(0, rasterChunkWrite(f, &empty));
  EXPECT_EQ(0, rasterChunkWrite(f, NULL));
  fclose(f);
}

// A payload is accepted only when its sides are sane and the chunk length is
// exactly the pixels they ask for; the record is then left empty.
TEST(RasterChunk, ReadersRejectBadSizes)
{
  // Two more codes are used for length: -2 is one byte less than asked and -3 one pixel more. A 2
  // x 2 raster asks for 2 * 2 * 4 + 8 = 24, so they give 23 and 28.
  struct {
    const char *name;
    int32_t w, h;
    int64_t length;     // chunk length in the header; -1: what w and h ask for
    int64_t pixelBytes; // bytes present after width and height; -1: length - 8
  } const cases[] = {
      {"good", 2, 2, -1, -1},
      {"negative width", -2, 2, 24, -1},
      {"negative height", 2, -3, 24, -1},
      {"zero width", 0, 5, 8, -1},
      {"side over the limit", RASTER_MAX_SIDE + 1, 1, -1, 0},
      {"pixels over the limit", 32768, 32768, 8, 0},
      {"product wraps to the length", 0x40000000, 4, 8, 0},
      {"product wraps past 32 bits", 0x10000, 0x10000, 8, 0},
      {"length one byte short", 2, 2, -2, -1},
      {"length one pixel long", 2, 2, -3, -1},
      {"file ends early", 2, 2, -1, 3},
  };
  for (int kind = 0; kind < 2; kind++) {
    int bpp = kind == 0 ? 4 : 1;
    for (const auto &c : cases) {
      // This needs 64 bits: 0x40000000 * 4 is 2^32, which 32 bits turn into 0, and 0 + 8 would
      // match the stated length of 8.
      int64_t asked = (int64_t)c.w * c.h * bpp + 8;
      int64_t length = c.length == -1 ? asked : c.length == -2 ? asked - 1 : c.length == -3 ? asked + bpp : c.length;
      int64_t present = c.pixelBytes == -1 ? length - 8 : c.pixelBytes;
      // The file holds the payload alone, as the header is filled in by hand below, so reading
      // starts at the width.
      std::string payload = testBe32((uint32_t)c.w) + testBe32((uint32_t)c.h) + std::string((size_t)std::max<int64_t>(present, 0), '\x11');
      FILE *f = testFileOf(payload);
      chunkHeaderDef h;
      strcpy(h.tag, kind == 0 ? "raster  " : "moraster");
      h.length = (int)length;
      int ok;
      if (kind == 0) {
        // The record starts with stale sides and a stale pointer, so a failed read must clear it.
        // The pointer leads to the stack, so the reader may not free the old value.
        rasterDef r = {7, 7, (uint32_t *)&h};
        ok = rasterChunkRead(f, &h, &r);
        if (ok) {
          EXPECT_EQ(0x11111111u, r.pixels[3]);
          memFree(r.pixels);
        } else {
          EXPECT_TRUE(r.width == 0 && r.height == 0 && r.pixels == NULL) << c.name;
        }
      } else {
        morasterDef m = {7, 7, (uint8_t *)&h};
        ok = morasterChunkRead(f, &h, &m);
        if (ok) {
          EXPECT_EQ(0x11, m.pixels[3]);
          memFree(m.pixels);
        } else {
          EXPECT_TRUE(m.width == 0 && m.height == 0 && m.pixels == NULL) << c.name;
        }
      }
      EXPECT_EQ(strcmp(c.name, "good") == 0, ok == 1) << (kind ? "moraster " : "raster ") << c.name;
      fclose(f);
    }
  }
}

}  // namespace
