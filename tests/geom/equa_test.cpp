// Equation surfaces: sampling, heights, steps, the chunk and the "Surface
// Equation" window.
#include "equa.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "../toolkit/stddlgkit.h"
#include "geomkit.h"
#include "headless.h"
#include "meshkit.h"
#include "tables.h"

namespace {

// Each test starts with the degree tables ready and the equation window at its defaults. The
// window keeps its texts from one call to the next, so without the resets a test would see what an
// earlier one had typed.
class EquaTest : public stddlgTest {
 protected:
  void SetUp() override
  {
    // The toolkit's own set-up goes first and its tear-down last, so both dialog resets run while
    // the toolkit is up.
    stddlgTest::SetUp();
    trigInit();
    equaSurfaceDialogReset();
  }
  void TearDown() override
  {
    equaSurfaceDialogReset();
    stddlgTest::TearDown();
  }
};

// Gives 20 samples a side, -10 to 9, because the upper bound is left out. The expression may be
// empty or NULL, and the caller frees the record.
equaSurfaceDef *defaults(const char *expression) { return equaSurfaceNew(expression, -10, 10, 1, -10, 10, 1); }

// The mesh is set around its middle height, so the range read here is half the spread to either
// side of 0, not the raw heights. Raw heights 0 to 200 come back as -100 and 100.
void zRange(const obj3dDef *o, float *lo, float *hi)
{
  vec3dDef a, b;
  obj3dBoundingBox(o, &a, &b);
  *lo = a.z;
  *hi = b.z;
}

TEST_F(EquaTest, DefaultRangesGiveTwentySamplesEachWayWithUnitSpacing)
{
  equaSurfaceDef *s = defaults("x * x + y * y");
  obj3dDef *o = equaSurfaceToObj3d(s);
  ASSERT_NE(nullptr, o);
  EXPECT_EQ(400, o->nbVertices);
  // Two triangles for each of the 19 * 19 cells between 20 * 20 samples.
  EXPECT_EQ(722, o->nbFaces);
  EXPECT_TRUE(meshkitValidate(o));
  float lo, hi;
  zRange(o, &lo, &hi);
  // The raw heights run from 0 at the origin to 200 at (-10, -10). Their middle, 100, is taken
  // off.
  EXPECT_EQ(-100, lo);
  EXPECT_EQ(100, hi);
  // Sample (i, j) at vertex j 20 + i, (i - 10, j - 10): x and y run -10 .. 9.
  EXPECT_EQ(-10, o->vertices[0].x);
  EXPECT_EQ(100, o->vertices[0].z);           // (-10)^2 + (-10)^2 - 100
  EXPECT_EQ(-100, o->vertices[10 * 20 + 10].z);  // the origin
  EXPECT_EQ(81, o->vertices[19].z);           // 81 + 100 - 100 at x = 9
  obj3dFree(o);
  equaSurfaceFree(s);
}

TEST_F(EquaTest, HeightsTruncateAndSaturate)
{
  // Truncation goes toward zero, not down: -0.9 gives 0 and -2.7 gives -2. Values out of range
  // stop at the nearest integer limit, and NaN counts as 0.
  const struct {
    double value;
    int32_t height;
  } cases[] = {{0.9, 0},           {-0.9, 0},          {2.7, 2},          {-2.7, -2},
               {3e9, INT32_MAX},   {-3e9, INT32_MIN},  {INFINITY, INT32_MAX}, {-INFINITY, INT32_MIN},
               {NAN, 0},           {2147483646.5, 2147483646}};
  for (const auto &c : cases)
    EXPECT_EQ(c.height, equaSurfaceHeight(c.value)) << c.value;
  // In a mesh: 2.7 gives 2 and -0.9 gives 0, so the heights run 0 .. 2.
  equaSurfaceDef *s = defaults("2.7 * (x > 0) - 0.9 * (x < 0)");
  obj3dDef *o = equaSurfaceToObj3d(s);
  ASSERT_NE(nullptr, o);
  float lo, hi;
  zRange(o, &lo, &hi);
  // Heights 0 to 2 around their middle 1. Rounding down would turn -0.9 into -1 and give -1.5 to
  // 1.5 instead.
  EXPECT_EQ(-1, lo);
  EXPECT_EQ(1, hi);
  obj3dFree(o);
  equaSurfaceFree(s);
  // Values past the integer range keep their order.
  s = defaults("x ^ 20");
  // At x = -10 the value is 1e20, far past INT32_MAX, while at x = 0 it is 0. The clamp keeps the
  // high end above the low one; a plain conversion of such a value to int is undefined in C++.
  o = equaSurfaceToObj3d(s);
  ASSERT_NE(nullptr, o);
  zRange(o, &lo, &hi);
  EXPECT_GT(hi, lo);
  obj3dFree(o);
  equaSurfaceFree(s);
}

TEST_F(EquaTest, StepsAreMadeUsableAndStoredBack)
{
  // A step of 0 becomes 1 and a negative one loses its sign. Making the mesh writes both back into
  // the record, so the record must be read after the call.
  equaSurfaceDef *s = equaSurfaceNew("y", -10, 10, 0, -10, 10, -2);
  obj3dDef *o = equaSurfaceToObj3d(s);
  ASSERT_NE(nullptr, o);
  EXPECT_EQ(1.0f, s->xStep);
  EXPECT_EQ(2.0f, s->yStep);
  // 20 samples along x times 10 along y, since 20 / 2 = 10.
  EXPECT_EQ(200, o->nbVertices);
  EXPECT_EQ(2 * 19 * 9, o->nbFaces);
  float lo, hi;
  zRange(o, &lo, &hi);
  // With y from -10 to 8 the middle is -1, which puts the ends at -9 and 9.
  EXPECT_EQ(-9, lo);  // y = -10, -8 .. 8
  EXPECT_EQ(9, hi);
  obj3dFree(o);
  equaSurfaceFree(s);
}

TEST_F(EquaTest, OtherNamesReadZeroAndAnEmptyExpressionFailsWithItsBox)
{
  EXPECT_EQ(0.0, equaSurfaceVariable("z"));
  EXPECT_EQ(0.0, equaSurfaceVariable("xy"));
  // Both unknown names read 0, so every height is 1 and the centred mesh lies flat at 0.
  equaSurfaceDef *s = defaults("q + abc + 1");
  obj3dDef *o = equaSurfaceToObj3d(s);
  ASSERT_NE(nullptr, o);
  float lo, hi;
  zRange(o, &lo, &hi);
  EXPECT_EQ(0, lo);
  EXPECT_EQ(0, hi);
  obj3dFree(o);
  equaSurfaceFree(s);

  // NULL needs its cast, because a braced list in a range-for must deduce a single element type.
  for (const char *bad : {(const char *)"", "x +", (const char *)NULL}) {
    std::string title, text;
    int boxes = 0;
    // The step has to be queued before the mesh is asked for: the call does not return until its
    // error box is closed, and this step is what closes it.
    uikitIdleSteps({[&] {
      boxes++;
      dialogDef *top = stddlgTop();
      // A std::string cannot be assigned a null pointer, so a missing window or title is turned
      // into an empty text.
      title = top && headlessWindowTitle(top->windowKey) ? headlessWindowTitle(top->windowKey) : "";
      text = stddlgText();
      stddlgClickButton("Ok");
    }});
    s = defaults(bad);
    EXPECT_EQ(nullptr, equaSurfaceToObj3d(s));
    // One step is queued, so the count tells whether the box came up: 1 if the step ran, 0 if not.
    EXPECT_EQ(1, boxes) << (bad ? bad : "NULL");
    EXPECT_EQ("Evalaute expression", title);
    EXPECT_EQ("Error !", text);
    equaSurfaceFree(s);
  }
}

TEST_F(EquaTest, RangesFromFilesThatCannotSizeAMeshGiveNone)
{
  // No idle step: a box would leave the test stuck.
  const float cases[][6] = {
      {-10, 10, NAN, -10, 10, 1},     {-10, INFINITY, 1, -10, 10, 1}, {NAN, 10, 1, -10, 10, 1},
      {-10, 10, 1, -10, 10, INFINITY}, {10, -10, 1, -10, 10, 1},     {0, 1.5f, 1, -10, 10, 1},
      {-1e30f, 1e30f, 1e-30f, 0, 2, 1}, {0, 5000, 1, 0, 5000, 1},    {0, 1e9f, 1, 0, 2, 1},
  };
  // The rows cover NaN and infinity in a bound or a step, a reversed range, a side of one sample
  // (1.5 / 1 cut to 1), a quotient past the float range, and too many samples. 5000 by 5000 is
  // 25,000,000 samples in total, although neither side alone is too long.
  for (const auto &c : cases) {
    equaSurfaceDef *s = equaSurfaceNew("x", c[0], c[1], c[2], c[3], c[4], c[5]);
    EXPECT_EQ(nullptr, equaSurfaceToObj3d(s)) << c[0] << " " << c[1] << " " << c[2];
    equaSurfaceFree(s);
  }
  // Two samples each way are the least that makes faces.
  equaSurfaceDef *s = equaSurfaceNew("x", 0, 2, 1, 0, 2, 1);
  obj3dDef *o = equaSurfaceToObj3d(s);
  ASSERT_NE(nullptr, o);
  // Samples 0 and 1 on each axis enclose one cell, hence two triangles.
  EXPECT_EQ(2, o->nbFaces);
  obj3dFree(o);
  equaSurfaceFree(s);
  EXPECT_EQ(nullptr, equaSurfaceToObj3d(NULL));
}

TEST_F(EquaTest, ChunkRoundTripsAndRefusesBadPayloads)
{
  equaSurfaceDef *s = equaSurfaceNew("sin(x) * 10 + y", -4.5f, 8, 0.25f, -1, 3.75f, 0.5f);
  std::string bytes = geomkitWritten([&](FILE *f) { return equaSurfaceChunkWrite(f, s); });
  EXPECT_EQ("surfac3d", bytes.substr(0, 8));
  // The size function counts the payload alone; the other 12 bytes are the 8-byte tag and the
  // 4-byte length.
  EXPECT_EQ((size_t)equaSurfaceChunkSize(s) + 12, bytes.size());
  // The 15 characters and their closing zero make 16. The 36 are six 4-byte ranges and the 12-byte
  // header of the string's sub-chunk.
  EXPECT_EQ(16 + 36, equaSurfaceChunkSize(s));
  equaSurfaceDef *back = NULL;
  // The record is kept in a variable outside the lambda, because the helper passes on only whether
  // the read worked. The caller then owns the record.
  ASSERT_TRUE(geomkitRead(bytes, [&](FILE *f, chunkHeaderDef *h) { return (back = equaSurfaceChunkRead(f, h)) != NULL; }));
  EXPECT_STREQ(s->expression, back->expression);
  EXPECT_EQ(s->xMin, back->xMin);
  EXPECT_EQ(s->xMax, back->xMax);
  EXPECT_EQ(s->xStep, back->xStep);
  EXPECT_EQ(s->yMin, back->yMin);
  EXPECT_EQ(s->yMax, back->yMax);
  EXPECT_EQ(s->yStep, back->yStep);
  EXPECT_EQ(bytes, geomkitWritten([&](FILE *f) { return equaSurfaceChunkWrite(f, back); }));
  equaSurfaceFree(back);

  std::string payload = geomkitPayload(bytes);
  // An unknown sub-chunk is stepped over; without a string the expression stays NULL.
  std::string extra = payload.substr(0, 24) + geomkitChunk("unknown ", "abc") + payload.substr(24);
  back = NULL;
  // The foreign sub-chunk sits between the ranges, which end at byte 24, and the string, so the
  // reader must skip by its length to find the expression.
  ASSERT_TRUE(geomkitRead(geomkitChunk("surfac3d", extra),
                          [&](FILE *f, chunkHeaderDef *h) { return (back = equaSurfaceChunkRead(f, h)) != NULL; }));
  EXPECT_STREQ(s->expression, back->expression);
  equaSurfaceFree(back);
  back = NULL;
  ASSERT_TRUE(geomkitRead(geomkitChunk("surfac3d", payload.substr(0, 24)),
                          [&](FILE *f, chunkHeaderDef *h) { return (back = equaSurfaceChunkRead(f, h)) != NULL; }));
  EXPECT_EQ(nullptr, back->expression);
  equaSurfaceFree(back);
  // Short payloads, a string cut off, a sub-chunk longer than what is left.
  for (const std::string &bad : {payload.substr(0, 20), payload.substr(0, 30), payload.substr(0, payload.size() - 1),
                                 payload.substr(0, 24) + geomkitChunk("string  ", "abc")}) {
    // The cut payload gets a new header with a matching length, so it is the payload's reader that
    // has to refuse it. Thirty bytes, for example, leave 6 after the ranges, too few for a
    // sub-chunk header.
    std::string chunk = geomkitChunk("surfac3d", bad);
    EXPECT_FALSE(geomkitRead(chunk, [&](FILE *f, chunkHeaderDef *h) { return equaSurfaceChunkRead(f, h) != NULL; }))
        << bad.size();
  }
  equaSurfaceDef *copy = equaSurfaceCopy(s);
  ASSERT_NE(nullptr, copy);
  // The copy has its own text, so either record can be freed first.
  EXPECT_NE(s->expression, copy->expression);
  EXPECT_STREQ(s->expression, copy->expression);
  equaSurfaceFree(copy);
  EXPECT_EQ(nullptr, equaSurfaceCopy(NULL));
  equaSurfaceFree(s);
}

// The n-th input field of the window on top, in the order they were added:
// 0 the expression, 1 .. 6 x min, x max, x step, y min, y max, y step.
graphObjDef *field(int n) { return stddlgNth(stddlgTop(), GO_INPUT, n); }

TEST_F(EquaTest, WindowShowsARecordAndGivesANewOneOnOk)
{
  equaSurfaceDef *start = equaSurfaceNew("cos(x) * y", -2.5f, 7, 0.5f, 1, 1e6f, 3);
  std::vector<std::string> shown;
  std::string title;
  // Queued ahead of the call, since the dialog returns only once a button has closed it.
  uikitIdleSteps({[&] {
    title = headlessWindowTitle(stddlgTop()->windowKey);
    for (int i = 0; i < 7; i++)
      shown.push_back(field(i) ? field(i)->input.text : "?");
    // The picture is compared before the fields are overwritten, while the window still shows the
    // record passed in.
    uikitExpectGolden(stddlgTop()->windowKey, "equa-window.ppm", 0, 0, 0, 0, "geom");
    snprintf(field(0)->input.text, GO_INPUT_CHARS, "x + 1");
    snprintf(field(3)->input.text, GO_INPUT_CHARS, "abc");
    // 1 .. 1e6 by 3 has more samples than a side holds.
    snprintf(field(5)->input.text, GO_INPUT_CHARS, "100");
    stddlgClickButton("Ok");
  }});
  equaSurfaceDef *got = equaSurfaceDialog(start);
  EXPECT_EQ("Surface Equation", title);
  EXPECT_EQ((std::vector<std::string>{"cos(x) * y", "-2.5", "7", "0.5", "1", "1e+06", "3"}), shown);
  ASSERT_NE(nullptr, got);
  EXPECT_STREQ("x + 1", got->expression);
  EXPECT_EQ(-2.5f, got->xMin);
  // The unreadable step is accepted as 0, which making the mesh would turn into 1.
  EXPECT_EQ(0.0f, got->xStep);  // not a number
  EXPECT_EQ(100.0f, got->yMax);
  equaSurfaceFree(got);
  // The dialog returned a new record, so the one passed in is still the caller's to free.
  equaSurfaceFree(start);

  // The texts persist; Cancel gives nothing.
  shown.clear();
  uikitIdleSteps({[&] {
    for (int i = 0; i < 7; i++)
      shown.push_back(field(i)->input.text);
    stddlgClickButton("Cancel");
  }});
  // With no record given, the fields keep the raw texts: the x step shows "abc" again, not the 0
  // it was read as.
  EXPECT_EQ(nullptr, equaSurfaceDialog(NULL));
  EXPECT_EQ((std::vector<std::string>{"x + 1", "-2.5", "7", "abc", "1", "100", "3"}), shown);
}

// A range past the float range, or ranges that sample no surface (fewer
// than 2 samples, more than a side or a surface holds), are refused at Ok
// with a warning naming the field; the window stays open, and Ok takes the
// ranges once mended.
TEST_F(EquaTest, RangesThatMakeNoSurfaceAreRefusedAtOk)
{
  const std::string limit = " the limit of one request.";
  const struct {
    std::vector<std::pair<int, const char *>> typed;  // input (1 x min .. 6 y step) and text
    std::string warning;
  } cases[] = {
      {{{5, "1e39"}}, "y max: 1e39 is out of range (-3.40282e+38 to 3.40282e+38)."},
      {{{2, "100000"}}, "x max: 100000 would make more than 65536 samples along x," + limit},
      {{{1, "-3e38"}}, "x min: -3e38 would make more than 65536 samples along x," + limit},
      {{{6, "0.0001"}}, "y step: 0.0001 would make more than 65536 samples along y," + limit},
      {{{2, "-10"}}, "x max: -10 would make fewer than 2 samples along x."},
      {{{2, "3000"}, {5, "3000"}}, "x max: 3000 would make more than 4194304 samples," + limit},
  };
  // The last step of each case puts -10, 10 and 1 back on both axes. Since the texts persist, the
  // next case starts from the defaults and changes only its own fields. With 3000 in both maxima a
  // side has 3010 samples, which fits, but 3010 * 3010 = 9,060,100 does not.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.warning);
    std::string warned;
    bool stillOpen = false;
    // Three steps for three windows in turn: Ok on the bad ranges raises the warning, the next
    // step reads and closes it, and the last finds the equation window again.
    uikitIdleSteps({[&] {
                      for (const auto &t : c.typed)
                        snprintf(field(t.first)->input.text, GO_INPUT_CHARS, "%s", t.second);
                      stddlgClickButton("Ok");
                    },
                    [&] {
                      warned = stddlgText();
                      stddlgClickButton("Ok");
                    },
                    [&] {
                      stillOpen = headlessWindowTitle(stddlgTop()->windowKey) == std::string("Surface Equation");
                      // The fields go min, max, step for x and then for y, so i % 3 is 1 for a
                      // minimum, 2 for a maximum and 0 for a step.
                      for (int i = 1; i <= 6; i++)
                        snprintf(field(i)->input.text, GO_INPUT_CHARS, "%s", i % 3 == 1 ? "-10" : i % 3 == 2 ? "10" : "1");
                      stddlgClickButton("Ok");
                    }});
    equaSurfaceDef *got = equaSurfaceDialog(NULL);
    // A step left over would mean that one of the expected windows never came up.
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(c.warning, warned);
    EXPECT_TRUE(stillOpen);
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(10.0f, got->yMax);
    equaSurfaceFree(got);
  }
}

TEST_F(EquaTest, FreshWindowHoldsTheDefaults)
{
  std::vector<std::string> shown;
  uikitIdleSteps({[&] {
    for (int i = 0; i < 7; i++)
      shown.push_back(field(i)->input.text);
    // Ok checks the ranges but lets an empty expression through; that fails only when the mesh is
    // made.
    stddlgClickButton("Ok");
  }});
  equaSurfaceDef *got = equaSurfaceDialog(NULL);
  EXPECT_EQ((std::vector<std::string>{"", "-10", "10", "1", "-10", "10", "1"}), shown);
  ASSERT_NE(nullptr, got);
  EXPECT_STREQ("", got->expression);
  EXPECT_EQ(-10.0f, got->yMin);
  EXPECT_EQ(1.0f, got->yStep);
  equaSurfaceFree(got);
}

}  // namespace
