/*
 * Checks the integer polygon calls against small shapes whose results can be worked out by hand.
 * Heap polygons come from poly(), get changed or queried, and are usually compared as text through
 * points(), so a failure prints the coordinates. Table rows instead wrap a vector's memory in an
 * intPolyDef on the stack, which must never reach intPolyFree. The chunk tests build their bytes
 * by hand and pass them through readChunk(), and the fill tests draw on canvases preset to a
 * marker byte. Each test frees what it made, including point arrays handed back through an output
 * struct.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "canvas.h"
#include "chunk.h"
#include "intpoly.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

// Builds a heap polygon sized from the list and copies the points in order. The caller owns it and
// gives it back with intPolyFree.
intPolyDef *poly(std::initializer_list<intPointDef> pts)
{
  intPolyDef *p = intPolyNew((int)pts.size());
  int i = 0;
  for (const intPointDef &pt : pts)
    p->points[i++] = pt;
  return p;
}

// Writes the points in order as "(x,y)(x,y)", and an empty polygon as "". Because count bounds the
// loop, a null points array is never read when count is 0.
std::string points(const intPolyDef *p)
{
  std::string s;
  for (int i = 0; i < p->count; i++)
    s += "(" + std::to_string(p->points[i].x) + "," + std::to_string(p->points[i].y) + ")";
  return s;
}

TEST(IntPoly, NewDupFree)
{
  // A negative count is refused outright, while 0 is a valid polygon whose points pointer stays
  // null. Code that walks points must therefore go by count.
  EXPECT_EQ(intPolyNew(-1), nullptr);
  intPolyDef *empty = intPolyNew(0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->count, 0);
  EXPECT_EQ(empty->points, nullptr);
  intPolyDef *copy = intPolyDup(empty);
  EXPECT_EQ(copy->count, 0);
  intPolyFree(empty);
  intPolyFree(copy);
  // Null is accepted by both calls: freeing it does nothing and duplicating it gives null.
  intPolyFree(nullptr);
  EXPECT_EQ(intPolyDup(nullptr), nullptr);

  intPolyDef *p = poly({{1, 2}, {3, 4}});
  intPolyDef *q = intPolyDup(p);
  // The copy has its own array, so the two polygons are freed separately.
  EXPECT_NE(q->points, p->points);
  EXPECT_EQ(points(q), "(1,2)(3,4)");
  intPolyFree(p);
  intPolyFree(q);
}

// Joining appends b to a, and drops b's first point when it equals a's last. With (0,0)(5,0) and
// (5,0)(5,5) that leaves 2 + 2 - 1 = 3 points.
TEST(IntPoly, Join)
{
  struct {
    const char *name;
    std::vector<intPointDef> a, b;
    const char *expected;
  } rows[] = {
      {"shared point kept once", {{0, 0}, {5, 0}}, {{5, 0}, {5, 5}}, "(0,0)(5,0)(5,5)"},
      {"distinct ends", {{0, 0}, {5, 0}}, {{6, 0}, {6, 5}}, "(0,0)(5,0)(6,0)(6,5)"},
      {"empty first", {}, {{1, 1}, {2, 2}}, "(1,1)(2,2)"},
      {"empty second", {{1, 1}, {2, 2}}, {}, "(1,1)(2,2)"},
      {"both empty", {}, {}, ""},
      {"single shared point", {{7, 7}}, {{7, 7}}, "(7,7)"},
  };
  // The row is taken by non-const reference because the polygon's points pointer is not const, and
  // data() of a const vector would not convert to it.
  for (auto &row : rows) {
    intPolyDef a = {(int32_t)row.a.size(), row.a.empty() ? nullptr : row.a.data()};
    intPolyDef b = {(int32_t)row.b.size(), row.b.empty() ? nullptr : row.b.data()};
    // The count starts at 99 so that the right count can only come from the join, also in the row
    // where both inputs are empty.
    intPolyDef out = {99, nullptr};
    ASSERT_EQ(intPolyJoin(&a, &b, &out), 1) << row.name;
    EXPECT_EQ(points(&out), row.expected) << row.name;
    // The join allocates only the point array, as out itself lives on the stack. So the array
    // alone is freed, with memFree.
    memFree(out.points);
  }
}

TEST(IntPoly, MoveScaleReverseBounds)
{
  intPolyDef *p = poly({{-3, 7}, {4, -5}, {2048, 1}});
  // The factor is in 1/4096 steps, so 2048 is one half. -3 becomes -1.5 and then -2, 7 becomes 3.5
  // and then 3, and -5 becomes -2.5 and then -3.
  intPolyScale(p, 2048);
  EXPECT_EQ(points(p), "(-2,3)(2,-3)(1024,0)") << "halving rounds toward minus infinity";
  intPolyMove(p, 10, -1);
  EXPECT_EQ(points(p), "(8,2)(12,-4)(1034,-1)");
  // The steps build on each other: reversing works on the moved points, and the bounds below are
  // those of the scaled and moved polygon. Changing one step changes every expectation after it.
  intPolyReverse(p);
  EXPECT_EQ(points(p), "(1034,-1)(12,-4)(8,2)");
  intPointDef lo = {0, 0}, hi = {0, 0};
  intPolyBounds(p, &lo, &hi);
  EXPECT_EQ(lo.x, 8);
  EXPECT_EQ(lo.y, -4);
  EXPECT_EQ(hi.x, 1034);
  EXPECT_EQ(hi.y, 2);
  intPolyFree(p);

  intPolyDef *one = poly({{5, 6}});
  intPolyBounds(one, &lo, &hi);
  EXPECT_TRUE(lo.x == 5 && lo.y == 6 && hi.x == 5 && hi.y == 6) << "a single point is its own box";
  intPolyFree(one);

  intPolyDef *empty = intPolyNew(0);
  // A marker no earlier bounds call produced, so that an untouched lo can be told from one that
  // was written.
  lo = {-9, -9};
  intPolyBounds(empty, &lo, &hi);
  intPolyMove(empty, 1, 1);
  intPolyScale(empty, 8192);
  EXPECT_EQ(lo.x, -9) << "an empty polygon leaves the box alone";
  intPolyFree(empty);
}

TEST(IntPoly, Length)
{
  struct {
    std::vector<intPointDef> pts;
    int expected;
  } rows[] = {
      {{{0, 0}, {1, 1}, {2, 2}}, 2},  // 2 x 1.414 summed in fixed point, truncated
      {{{0, 0}, {3, 4}}, 5},
      {{{0, 0}, {3, 4}, {3, 4}, {0, 0}}, 10},
      {{{7, 7}}, 0},
      {{}, 0},
      {{{-2147483647 - 1, 0}, {2147483647, 0}}, 2147483647},  // no overflow
  };
  for (auto &row : rows) {
    intPolyDef p = {(int32_t)row.pts.size(), row.pts.empty() ? nullptr : row.pts.data()};
    EXPECT_EQ(intPolyLength(&p), row.expected) << points(&p);
  }
}

// The result is the index of the second point of the first segment that spans x, or -1. For x = 15
// the segment (10,10)-(20,0) gives y = 10 - 5 = 5 and index 2. At a shared corner the earlier
// segment wins: x = 20 ends segment 2 at y 0, and the vertical segment after it is not reached.
TEST(IntPoly, CrossX)
{
  intPolyDef *p = poly({{0, 0}, {10, 10}, {20, 0}, {20, 40}});
  struct {
    int x, index, y;
  } rows[] = {
      {15, 2, 5}, {25, -1, -99}, {10, 1, 10}, {0, 1, 0}, {3, 1, 3}, {20, 2, 0}, {-1, -1, -99},
  };
  for (auto &row : rows) {
    // Preset so that the -1 rows can show that a miss leaves the output as it was.
    intPointDef out = {-99, -99};
    EXPECT_EQ(intPolyCrossX(p, row.x, &out), row.index) << row.x;
    EXPECT_EQ(out.y, row.y) << row.x;
    // The smallest index a hit can have is 1, since it names a segment's end. On a miss out.x
    // keeps its marker and is not compared.
    if (row.index > 0) {
      EXPECT_EQ(out.x, row.x);
    }
  }
  // A vertical first segment gives its second point's height.
  intPolyDef *v = poly({{4, 0}, {4, 9}, {8, 9}});
  intPointDef out;
  EXPECT_EQ(intPolyCrossX(v, 4, &out), 1);
  EXPECT_EQ(out.y, 9);
  intPolyFree(p);
  intPolyFree(v);
}

// The left and top edges count as inside, the right and bottom edges as outside: (0,5) and (5,0)
// give 1, (10,5) and (5,10) give 0. Polygons sharing an edge therefore never both claim a point on
// it. In the bow tie (2,5) and (8,5) lie in the two triangles, while (5,2) lies above the crossing
// and outside both.
TEST(IntPoly, InsideEvenOdd)
{
  intPolyDef *square = poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // A bow tie: the crossing splits it into two triangles.
  intPolyDef *bow = poly({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  struct {
    const intPolyDef *p;
    int x, y, inside;
  } rows[] = {
      {square, 5, 5, 1},  {square, 10, 5, 0}, {square, 0, 5, 1},  {square, 5, 10, 0}, {square, 5, 0, 1},
      {square, -1, 5, 0}, {square, 11, 5, 0}, {square, 5, -1, 0}, {bow, 8, 5, 1},     {bow, 5, 2, 0},
      {bow, 2, 5, 1},
  };
  for (auto &row : rows)
    EXPECT_EQ(intPolyInside(row.p, row.x, row.y), row.inside) << row.x << "," << row.y;
  intPolyDef *empty = intPolyNew(0);
  EXPECT_EQ(intPolyInside(empty, 0, 0), 0);
  intPolyFree(empty);
  intPolyFree(square);
  intPolyFree(bow);
}

TEST(IntPoly, ProfileInterpolation)
{
  intPointDef pts[] = {{0, 0}, {10, 100}, {20, 0}, {30, 100}};
  // One entry for each x from 0 to 30, both ends included, preset to -1 to expose an entry that
  // was not written.
  std::vector<int> out(31, -1);
  intProfileInterpolate(4, pts, out.data(), 31);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[10], 100);
  EXPECT_EQ(out[20], 0);
  for (int x = 0; x <= 30; x++)
    EXPECT_TRUE(out[x] >= 0 && out[x] <= 100) << x << ": " << out[x];
  // The curve's exact shape is left open. It must pass through the given points, stay within their
  // heights and be roughly halfway up at x = 5.
  EXPECT_GT(out[5], 30);
  EXPECT_LT(out[5], 70);

  // Fewer than three points: nothing written.
  std::vector<int> none(31, -1);
  intProfileInterpolate(2, pts, none.data(), 31);
  EXPECT_EQ(none[0], -1);

  // Points reaching past the output write only inside it.
  intPointDef wide[] = {{-20, 5}, {0, 50}, {40, 5}, {90, 50}};
  // Two entries more than the length of 10 passed below. They act as a guard and must still hold
  // -1 afterwards.
  std::vector<int> cut(12, -1);
  intProfileInterpolate(4, wide, cut.data(), 10);
  EXPECT_EQ(cut[0], 50);
  EXPECT_NE(cut[9], -1);
  EXPECT_EQ(cut[10], -1);
  EXPECT_EQ(cut[11], -1);
}

// ---- Chunk -------------------------------------------------------------------------

// Reads one "intpoly " chunk from bytes: -1 when the header is refused,
// else intPolyChunkRead's result.
int readChunk(const std::string &bytes, intPolyDef *out)
{
  // The header is read with the whole byte count as its limit, so a length running past the end is
  // refused there and gives -1. The order of the condition matters: h is filled before chunkIs
  // looks at it. When the header is refused, out is not touched.
  FILE *f = testFileOf(bytes);
  chunkHeaderDef h;
  int result = -1;
  if (chunkHeaderRead(f, &h, (int64_t)bytes.size()) && chunkIs(&h, "intpoly "))
    result = intPolyChunkRead(f, &h, out);
  fclose(f);
  return result;
}

TEST(IntPoly, ChunkRoundTrip)
{
  // The extreme 32-bit values show that the sign and all four bytes of a coordinate survive the
  // trip.
  intPolyDef *p = poly({{1, -2}, {-2147483647 - 1, 2147483647}, {0, 7}});
  // Four bytes for the count and eight for each point: 4 + 3 * 8 = 28. In the file the 8-byte tag
  // and the 4-byte length come before it, 12 + 28 = 40.
  EXPECT_EQ(intPolyChunkSize(p), 28);
  FILE *f = tmpfile();
  ASSERT_EQ(intPolyChunkWrite(f, p), 1);
  EXPECT_EQ(ftell(f), 12 + 28);
  rewind(f);
  std::string bytes(40, '\0');
  ASSERT_EQ(fread(&bytes[0], 1, 40, f), 40u);
  fclose(f);
  // The expected bytes are put together by hand instead of being read back, so the byte order on
  // disk is fixed too and not only the agreement of writer and reader.
  EXPECT_EQ(bytes.substr(0, 12), std::string("intpoly ") + testBe32(28));
  EXPECT_EQ(bytes.substr(12, 8), testBe32(3) + testBe32(1));
  intPolyDef back = {0, nullptr};
  ASSERT_EQ(readChunk(bytes, &back), 1);
  EXPECT_EQ(points(&back), points(p));
  memFree(back.points);
  intPolyFree(p);

  intPolyDef *empty = intPolyNew(0);
  EXPECT_EQ(intPolyChunkSize(empty), 4);
  intPolyFree(empty);
}

// A count is accepted only if 4 + 8 * count equals the chunk's length, so two points need exactly
// 20. The wrapping row shows why this must not be worked out in 32 bits: 0x20000002 * 8 is
// 0x100000010, which would be cut to 16 and give 20, the length the chunk really has.
TEST(IntPoly, ChunkReaderRefusesBadCounts)
{
  std::string two = testBe32(1) + testBe32(2) + testBe32(3) + testBe32(4);
  struct {
    const char *name;
    std::string bytes;
    int result;
  } rows[] = {
      {"two points", "intpoly " + testBe32(20) + testBe32(2) + two, 1},
      {"no points", "intpoly " + testBe32(4) + testBe32(0), 1},
      {"negative count", "intpoly " + testBe32(20) + testBe32(-2) + two, 0},
      {"count above the length", "intpoly " + testBe32(20) + testBe32(3) + two, 0},
      {"count below the length", "intpoly " + testBe32(20) + testBe32(1) + two, 0},
      {"huge count", "intpoly " + testBe32(20) + testBe32(0x7FFFFFFF) + two, 0},
      {"count wrapping to the length", "intpoly " + testBe32(20) + testBe32(0x20000002) + two, 0},
      {"payload too short for the count", "intpoly " + testBe32(2) + testBe32(0).substr(0, 2), 0},
      {"length past the file", "intpoly " + testBe32(28) + testBe32(3) + two, -1},
  };
  for (auto &row : rows) {
    // Junk on purpose: after a refusal the reader must have cleared both fields itself. In the -1
    // row the junk pointer stays in place, which is why only a successful row frees it.
    intPolyDef out = {5, (intPointDef *)1};
    EXPECT_EQ(readChunk(row.bytes, &out), row.result) << row.name;
    if (row.result == 0) {
      EXPECT_EQ(out.count, 0) << row.name;
      EXPECT_EQ(out.points, nullptr) << row.name;
    }
    if (row.result == 1)
      memFree(out.points);
  }
}

// ---- Textured fill ------------------------------------------------------------------

canvasDef *canvasFilled(int w, int h, int value)
{
  // The caller owns the canvas. The value goes through memset, so it has to fit a byte, 0 to 255,
  // to be found again by the comparisons.
  canvasDef *c = canvasNew(w, h);
  memset(c->pixels, value, (size_t)c->size);
  return c;
}

// The rows of the canvas that hold at least one byte other than `blank`.
std::string filledRows(const canvasDef *c, int blank)
{
  std::string s;
  for (int y = 0; y < c->height; y++)
    for (int x = 0; x < c->width; x++)
      if (c->rows[y][x] != blank) {
        s += std::to_string(y) + " ";
        // Leaves only the inner loop, so a row is named once however many of its bytes differ.
        break;
      }
  return s;
}

// With y growing downwards, the corners run clockwise as seen on the canvas. Both ends of a span
// are drawn but the bottom row is not: columns 2 to 6 and rows 1 to 3 for corners at 2, 6, 1 and
// 4.
TEST(IntPoly, FillTexturedClockwiseOnly)
{
  canvasDef *tex = canvasFilled(16, 16, 7);
  intPolyDef *cw = poly({{2, 1}, {6, 1}, {6, 4}, {2, 4}});
  intPointDef uv[4] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  canvasDef *target = canvasFilled(10, 8, 255);
  intPolyFillTextured(cw, uv, tex, 0, target);
  EXPECT_EQ(filledRows(target, 255), "1 2 3 ") << "top row up to one above the bottom";
  for (int x = 0; x < 10; x++)
    EXPECT_EQ(target->rows[2][x], x >= 2 && x <= 6 ? 7 : 255) << x;

  canvasDef *target2 = canvasFilled(10, 8, 255);
  intPolyReverse(cw);
  intPolyDef *ccw = cw;
  // Turned round together with the points, so each corner keeps its texel and the direction is the
  // only difference from the first fill.
  intPointDef uvReversed[4] = {uv[3], uv[2], uv[1], uv[0]};
  intPolyFillTextured(ccw, uvReversed, tex, 0, target2);
  EXPECT_EQ(filledRows(target2, 255), "") << "counter-clockwise fills nothing";

  canvasFree(tex);
  canvasFree(target);
  canvasFree(target2);
  intPolyFree(cw);
}

TEST(IntPoly, FillTexturedSamplesAndClips)
{
  // Texture column u holds the value u, so a span shows which texels it read.
  canvasDef *tex = canvasNew(8, 8);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      tex->rows[y][x] = (uint8_t)x;
  intPolyDef *sq = poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  intPointDef uv[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  // 200 is no texel value, as the texture holds only 0 to 7, so it marks a pixel that was not
  // drawn.
  canvasDef *target = canvasFilled(6, 6, 200);
  intPolyFillTextured(sq, uv, tex, 0, target);
  for (int x = 0; x <= 4; x++)
    EXPECT_EQ(target->rows[1][x], x) << x;

  // Shifted down by 3: polygon rows 0..3 land on target rows 3..6, cut at 5.
  canvasDef *shifted = canvasFilled(6, 6, 200);
  intPolyFillTextured(sq, uv, tex, 3, shifted);
  EXPECT_EQ(filledRows(shifted, 200), "3 4 5 ");

  // Texels outside the texture leave the target alone; spans past the target's
  // sides and rows above it are cut.
  intPolyDef *big = poly({{-5, -3}, {20, -3}, {20, 9}, {-5, 9}});
  intPointDef farUv[4] = {{-1, -3}, {24, -3}, {24, 9}, {-1, 9}};  // texel u = x + 4
  canvasDef *clipped = canvasFilled(6, 6, 200);
  intPolyFillTextured(big, farUv, tex, 0, clipped);
  // Column 0 reads texel 0 + 4 = 4 and column 3 reads 7. Column 4 would read 8, one past the 8
  // texels of a row, and keeps its marker.
  EXPECT_EQ(clipped->rows[0][0], 4);
  EXPECT_EQ(clipped->rows[5][3], 7);
  EXPECT_EQ(clipped->rows[2][4], 200) << "texel 8 lies outside the texture";

  // Too few points, NULL arguments: nothing.
  intPolyDef *two = poly({{0, 0}, {4, 4}});
  intPolyFillTextured(two, uv, tex, 0, target);
  intPolyFillTextured(sq, nullptr, tex, 0, target);
  intPolyFillTextured(sq, uv, nullptr, 0, target);
  intPolyFillTextured(sq, uv, tex, 0, nullptr);

  canvasFree(tex);
  canvasFree(target);
  canvasFree(shifted);
  canvasFree(clipped);
  intPolyFree(sq);
  intPolyFree(big);
  intPolyFree(two);
}

}  // namespace
