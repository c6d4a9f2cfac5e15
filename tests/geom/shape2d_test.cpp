// 2D shapes and sets: the nesting-orientation rule, boxes, removal, turns by
// any angle, and the shape and set chunks (sizes, round trips, foreign
// children, bad children).
#include <math.h>

#include "geomkit.h"
#include "shape2d.h"

namespace {

// Exercises shapes built from closed curves and sets built from shapes, each test making its own
// objects by hand and checking fields, boxes and bytes against worked numbers. Ownership runs
// downwards: a curve added to a shape, or a shape added to a set, is released through its
// container, so the tests free just the outermost objects and whatever was never added. The chunk
// test writes a set to a byte string, rebuilds variants of those bytes and feeds them back through
// readSet into one reused set.
class Shape2dTest : public GeomTest {};

curve2dDef *square(float side) { return curve2dNewRect(side, side); }

TEST_F(Shape2dTest, NestedCurvesAlternateDirection)
{
  shape2dDef *s = shape2dNew();
  curve2dDef *big = square(4), *mid = square(2), *small = square(1);
  // Direction follows nesting depth: big is at depth 0, mid at 1 and small at 2, and odd depths
  // run clockwise, giving a negative signed area.
  EXPECT_EQ(shape2dAddCurve(s, big), 0);
  EXPECT_EQ(shape2dAddCurve(s, mid), 0);
  EXPECT_EQ(shape2dAddCurve(s, small), 0);
  EXPECT_EQ(big->clockwise, 0);
  EXPECT_EQ(mid->clockwise, 1);
  EXPECT_GT(curve2dSignedArea(big), 0.0f);
  EXPECT_LT(curve2dSignedArea(mid), 0.0f);
  EXPECT_EQ(small->clockwise, 0);
  shape2dFree(s);

  // The outline added after its hole turns the hole round.
  s = shape2dNew();
  small = square(1);
  big = square(4);
  shape2dAddCurve(s, small);
  EXPECT_EQ(small->clockwise, 0);
  shape2dAddCurve(s, big);
  EXPECT_EQ(small->clockwise, 1);
  EXPECT_EQ(big->clockwise, 0);
  EXPECT_EQ(shape2dPointCount(s), 8);
  EXPECT_EQ(shape2dAddCurve(s, NULL), 1);
  EXPECT_EQ(shape2dAddCurve(NULL, NULL), 1);
  shape2dFree(s);
}

TEST_F(Shape2dTest, BoxesAndRemoval)
{
  shape2dDef *s = shape2dNew();
  curve2dDef *c = curve2dNewRect(2, 2);
  curve2dTranslate(c, 3, 4);  // box (2, 3) .. (4, 5)
  shape2dAddCurve(s, c);
  // Adding a curve only widens the zero box of a new shape, so the origin stays in it although the
  // curve starts at (2, 3). shape2dUpdateBounds then fits the box to the curves alone.
  EXPECT_EQ(s->minX, 0.0f);
  EXPECT_EQ(s->minY, 0.0f);
  EXPECT_EQ(s->maxX, 4.0f);
  shape2dUpdateBounds(s);
  EXPECT_EQ(s->minX, 2.0f);
  EXPECT_EQ(s->minY, 3.0f);
  curve2dDef *tall = curve2dNewRect(1, 9);
  curve2dTranslate(tall, 0.5f, 4.5f);
  shape2dDef *t = shape2dNew();
  shape2dAddCurve(t, tall);
  EXPECT_EQ(t->maxY, 9.0f);
  EXPECT_EQ(shape2dRemoveCurve(t, 1), 1);
  EXPECT_EQ(shape2dRemoveCurve(t, 0), 0);
  EXPECT_EQ(t->count, 0);
  EXPECT_EQ(t->curves, nullptr);
  EXPECT_EQ(t->maxY, 0.0f);
  shape2dMerge(t, s);
  EXPECT_EQ(t->count, 1);
  // The merge copies the curve, so s and t can each be freed on their own.
  EXPECT_NE(t->curves[0], s->curves[0]);
  float centre[2] = {-1, -1};
  shape2dCenter(t, centre);
  // The middle of the fitted box is (2 + 4) / 2 = 3; a box still holding the origin would give 2.
  EXPECT_EQ(centre[0], 3.0f);
  shape2dFree(t);

  // Turns by -90 and 270 agree; the box follows the curves.
  shape2dDef *a = shape2dCopy(s), *b = shape2dCopy(s);
  shape2dRotate(a, -90);
  shape2dRotate(b, 270);
  EXPECT_EQ(a->curves[0]->points[0].x, b->curves[0]->points[0].x);
  // A turn by -90 takes (x, y) to (y, -x), so the box becomes (3, -4) .. (5, -2). Moving by 1 and
  // then doubling gives maxX (5 + 1) * 2 = 12.
  EXPECT_NEAR(a->minY, -4.0f, 1e-5);
  shape2dMove(a, 1, 1);
  shape2dScale(a, 2, 2);
  EXPECT_NEAR(a->maxX, 12.0f, 1e-5);
  shape2dParallel(b, 1);
  // Each corner moves a distance of 1 along its diagonal, which is sqrt(0.5) on each axis, so the
  // right edge goes out by about 0.707 and not by 1.
  EXPECT_NEAR(b->maxX, 5.0f + sqrtf(0.5f), 1e-5);
  shape2dFree(a);
  shape2dFree(b);
  shape2dFree(s);
}

TEST_F(Shape2dTest, SetsOwnAndRemoveTheirShapes)
{
  shapeSetDef *set = shapeSetNew();
  shape2dDef *one = shape2dNew(), *two = shape2dNew(), *stranger = shape2dNew();
  shapeSetAdd(set, one);
  shapeSetAdd(set, two);
  // Removing a shape the set does not hold changes nothing, and stranger stays the test's to free.
  shapeSetRemove(set, stranger);
  EXPECT_EQ(set->count, 2);
  shapeSetDef *copy = shapeSetCopy(set);
  shapeSetAppend(set, copy);
  EXPECT_EQ(set->count, 4);
  shapeSetRemove(set, one);
  EXPECT_EQ(set->count, 3);
  EXPECT_EQ(set->shapes[0], two);
  shapeSetRemoveAt(set, 7);
  // Index 7 was ignored, so three shapes remain; each removal at 0 moves the next one down to 0.
  for (int i = 0; i < 3; i++)
    shapeSetRemoveAt(set, 0);
  EXPECT_EQ(set->shapes, nullptr);
  shapeSetFree(set);
  shapeSetFree(copy);
  shape2dFree(stranger);
}

// Writes a set, reads it back; the reader's result.
int readSet(const std::string &bytes, shapeSetDef *set)
{
  return geomkitRead(bytes, [&](FILE *f, chunkHeaderDef *h) { return shapeSetChunkRead(f, h, set); });
}

TEST_F(Shape2dTest, ChunkSizesAndRoundTrips)
{
  shapeSetDef *set = shapeSetNew();
  shape2dDef *s = shape2dNew();
  shape2dAddCurve(s, square(2));
  shapeSetAdd(set, s);
  EXPECT_EQ(shape2dChunkSize(s), 124);
  // Chunk sizes leave out the chunk's own 12-byte header but count those of its children: 12 + 124
  // = 136.
  EXPECT_EQ(shapeSetChunkSize(set), 136);
  shape2dDef *holed = shape2dNew();
  shape2dAddCurve(holed, square(4));
  shape2dAddCurve(holed, curve2dNewCircle(1));
  shapeSetAdd(set, holed);
  std::string bytes = geomkitWritten([&](FILE *f) { return shapeSetChunkWrite(f, set); });
  ASSERT_EQ((int)bytes.size(), 12 + shapeSetChunkSize(set));
  shapeSetDef *back = shapeSetNew();
  ASSERT_TRUE(readSet(bytes, back));
  ASSERT_EQ(back->count, 2);
  EXPECT_EQ(back->shapes[1]->curves[1]->clockwise, 1);
  EXPECT_EQ(back->shapes[1]->minX, -2.0f);
  EXPECT_EQ(geomkitWritten([&](FILE *f) { return shapeSetChunkWrite(f, back); }), bytes);

  // A foreign child between the shapes, and one between two curves.
  std::string payload = geomkitPayload(bytes);
  // The first shape's whole chunk takes 12 + 124 = 136 bytes, so this offset is the boundary
  // between the two shapes.
  int first = 12 + shape2dChunkSize(s);
  std::string mixed = geomkitChunk("sha2dset", payload.substr(0, first) + geomkitChunk("note    ", "x") +
                                                   payload.substr(first));
  ASSERT_TRUE(readSet(mixed, back));
  // back already held two shapes, so a count of 2 also shows that reading replaces the contents
  // instead of adding to them.
  EXPECT_EQ(back->count, 2);
  std::string holedBytes = payload.substr(first);
  std::string curves = geomkitPayload(holedBytes);
  int c1 = 12 + curve2dChunkSize(holed->curves[0]);
  std::string twoCurves = geomkitChunk("shape2d ", curves.substr(0, c1) + geomkitChunk("other   ", "") + curves.substr(c1));
  shape2dDef *r = shape2dNew();
  ASSERT_TRUE(geomkitRead(twoCurves, [&](FILE *f, chunkHeaderDef *h) { return shape2dChunkRead(f, h, r) != NULL; }));
  EXPECT_EQ(r->count, 2);

  // A damaged curve inside: the set is refused and left empty.
  std::string bad = bytes;
  // The first three 12s pass the set, shape and curve headers; the rest is an offset inside the
  // curve's payload.
  bad[12 + 12 + 12 + 12 + 12 + 3] = 99;  // the first curve's point count
  EXPECT_FALSE(readSet(bad, back));
  EXPECT_EQ(back->count, 0);
  EXPECT_EQ(back->shapes, nullptr);

  // An empty set is a bare header.
  shapeSetDef *empty = shapeSetNew();
  std::string e = geomkitWritten([&](FILE *f) { return shapeSetChunkWrite(f, empty); });
  EXPECT_EQ(e.size(), 12u);
  ASSERT_TRUE(readSet(e, back));
  EXPECT_EQ(back->count, 0);
  shapeSetFree(empty);
  shape2dFree(r);
  shapeSetFree(back);
  shapeSetFree(set);
}

}  // namespace
