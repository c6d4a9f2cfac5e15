// The duplicate modes: the placement of the six arrangements (positions,
// counts, jitter, the stop after a number of positions), the "Duplicate
// Type" dialog's codes and tips, and the copies the circle and rectangle
// modes lay around the guide.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "button.h"
#include "csg3d.h"
#include "dupmodes.h"
#include "gizmotool.h"
#include "meshkit.h"
#include "modprim.h"
#include "tables.h"
#include "viewkit.h"

namespace {

// ---- placement ---------------------------------------------------------------------------------

// The copies are positions: a copy starts at its source and moves by the
// position vector.
void *copyPoint(const void *p) { return new vec3dDef(*(const vec3dDef *)p); }
void movePoint(void *p, const vec3dDef *by)
{
  vec3dDef *v = (vec3dDef *)p;
  vec3dAdd(v, v, by);
}

// What one placement run yields. points can hold more entries than count, because count is of
// positions and each position takes a copy of every source.
struct placedDef {
  std::vector<vec3dDef> points;  // in the order they were made
  // Starts at a value that no expected count equals, so a call that left the count unwritten would
  // fail the comparison.
  int count = -1;
};

// The whole-degree tables the arrangements turn with.
class DupPlacement : public testing::Test {
 protected:
  void SetUp() override { trigInit(); }
};

// Runs one arrangement and returns its points by value. With the default single source at the
// origin, each copy's coordinates are the position itself. A jitter of 0 leaves the positions
// exact, and maxPositions 0 sets no limit.
placedDef place(int kind, vec3dDef start, vec3dDef end, int n1, int n2, int n3, float jitter = 0,
                int maxPositions = 0, std::vector<vec3dDef> sources = {{0, 0, 0}})
{
  // The list holds addresses of elements of the by-value vector, so sources must stay unchanged
  // until the placement is done, and its items must not be deleted here.
  listDef *src = NULL;
  for (vec3dDef &s : sources)
    listAppend(&src, &s);
  placedDef out;
  listDef *made =
      dupPlaceCopies(src, kind, &start, &end, n1, n2, n3, &out.count, jitter, copyPoint, movePoint, maxPositions);
  // The returned list has the newest copy first. Inserting each one at the front turns that into
  // the order of making, which the expected tables use. The points came from copyPoint's new, so
  // they are deleted here before the list itself is freed.
  for (listDef *l = made; l; l = l->next) {
    out.points.insert(out.points.begin(), *(vec3dDef *)l->item);
    delete (vec3dDef *)l->item;
  }
  listFree(&made);
  listFree(&src);
  return out;
}

std::string str(const std::vector<vec3dDef> &v)
{
  std::string s;
  char buf[96];
  for (const vec3dDef &p : v) {
    // Three %g numbers of at most 12 characters, as in -1.17549e-38, and 7 characters of
    // punctuation make 43, well within the buffer.
    snprintf(buf, sizeof buf, "(%g, %g, %g) ", p.x, p.y, p.z);
    s += buf;
  }
  return s;
}

void expectPoints(const std::vector<vec3dDef> &want, const std::vector<vec3dDef> &got, const char *what)
{
  // The sizes must match before the loop indexes both vectors. ASSERT_EQ leaves only this helper,
  // so the calling test goes on with its other cases.
  ASSERT_EQ(want.size(), got.size()) << what << ": " << str(got);
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_NEAR(want[i].x, got[i].x, 2e-3f) << what << " #" << i << ": " << str(got);
    EXPECT_NEAR(want[i].y, got[i].y, 2e-3f) << what << " #" << i << ": " << str(got);
    EXPECT_NEAR(want[i].z, got[i].z, 2e-3f) << what << " #" << i << ": " << str(got);
  }
}

TEST_F(DupPlacement, EachArrangementPlacesItsPositions)
{
  const struct {
    const char *what;
    int kind;
    // What the components mean depends on kind: x, y, z for cube, rectangle and line; longitude,
    // latitude, radius for the sphere; angle, radius, height for the cylinder; angle and radius
    // for the circle. Rectangle and circle lay their points at z 0, and the line uses only x.
    vec3dDef start, end;
    // Counts below 1 act as 1, which stays at the start value. Straight ranges include both ends:
    // 3 from -10 to 10 steps by 20 / 2 and gives -10, 0, 10. A full turn does not repeat its end:
    // 4 over 360 degrees gives 0, 90, 180, 270.
    int n1, n2, n3;
    // In order of making. Coinciding positions are placed once: the sphere with 4 longitudes and 3
    // latitudes has 1 + 4 + 1 = 6 points, not 12. In the truncation case, -90.5 becomes -90 and
    // then 270, and the next angle, 89.5, becomes 89, hence (10 cos 89, 10 sin 89).
    std::vector<vec3dDef> want;
  } cases[] = {
      {"cube, counts empty", DUP_CUBE, {-10, -10, -10}, {10, 10, 10}, 0, 0, 0, {{-10, -10, -10}}},
      {"cube, x count 3",
       DUP_CUBE,
       {-10, -10, -10},
       {10, 10, 10},
       3,
       0,
       0,
       {{-10, -10, -10}, {0, -10, -10}, {10, -10, -10}}},
      {"cube, k innermost",
       DUP_CUBE,
       {0, 0, 0},
       {1, 1, 1},
       1,
       2,
       2,
       {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}}},
      {"sphere: a poles and an equator",
       DUP_SPHERE,
       {0, -90, 10},
       {360, 90, 10},
       4,
       3,
       1,
       {{0, 0, -10}, {10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {0, -10, 0}, {0, 0, 10}}},
      {"sphere: a first radius of 0 is one point",
       DUP_SPHERE,
       {0, 0, 0},
       {360, 0, 10},
       2,
       1,
       2,
       {{0, 0, 0}, {10, 0, 0}, {-10, 0, 0}}},
      {"cylinder: rings per height",
       DUP_CYLINDER,
       {0, 5, -10},
       {360, 5, 10},
       2,
       1,
       2,
       {{5, 0, -10}, {-5, 0, -10}, {5, 0, 10}, {-5, 0, 10}}},
      {"cylinder: a first radius of 0 is the axis",
       DUP_CYLINDER,
       {0, 0, 3},
       {360, 10, 3},
       2,
       2,
       1,
       {{0, 0, 3}, {10, 0, 3}, {-10, 0, 3}}},
      {"rectangle", DUP_RECTANGLE, {-10, -10, 7}, {10, 10, 7}, 2, 2, 5, {{-10, -10, 0}, {-10, 10, 0}, {10, -10, 0}, {10, 10, 0}}},
      {"circle: the centre and a ring",
       DUP_CIRCLE,
       {0, 0, 0},
       {360, 10, 0},
       4,
       2,
       0,
       {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {0, -10, 0}}},
      {"circle: angles truncated toward zero and brought into 0..359",
       DUP_CIRCLE,
       {-90.5f, 10, 0},
       {269.5f, 10, 0},
       2,
       1,
       0,
       {{0, -10, 0}, {0.17452f, 9.99848f, 0}}},
      {"line, count 1", DUP_LINE, {-10, -10, -10}, {10, 10, 10}, 1, 4, 4, {{-10, 0, 0}}},
      {"line, negative count", DUP_LINE, {-10, 0, 0}, {10, 0, 0}, -3, 0, 0, {{-10, 0, 0}}},
  };
  for (const auto &c : cases) {
    placedDef p = place(c.kind, c.start, c.end, c.n1, c.n2, c.n3);
    expectPoints(c.want, p.points, c.what);
    EXPECT_EQ((int)c.want.size(), p.count) << c.what;
    // Counting alone has to agree with placing, including where a pole or a zero radius merges
    // several positions into one.
    EXPECT_EQ((int)c.want.size(), dupPositionCount(c.kind, &c.start, &c.end, c.n1, c.n2, c.n3, 0)) << c.what;
  }
}

TEST_F(DupPlacement, EverySourceIsCopiedAtEveryPositionNewestFirst)
{
  placedDef p = place(DUP_LINE, {0, 0, 0}, {10, 0, 0}, 2, 0, 0, 0, 0, {{0, 0, 0}, {0, 1, 0}});
  // Two positions, although two sources at each of them make four points.
  EXPECT_EQ(2, p.count);
  expectPoints({{0, 0, 0}, {0, 1, 0}, {10, 0, 0}, {10, 1, 0}}, p.points, "two sources");
}

// Jitter moves each coordinate that varies by at most the amplitude, and a
// seeded generator repeats it.
TEST_F(DupPlacement, JitterStaysWithinItsAmplitude)
{
  const vec3dDef s = {-10, -10, -10}, e = {10, 10, 10};
  for (int kind : {DUP_CUBE, DUP_RECTANGLE, DUP_LINE, DUP_CIRCLE}) {
    placedDef still = place(kind, s, e, 3, 3, 3);
    // The generator is seeded again right before each jittered run, so that both draw the same
    // sequence.
    randomSetSeed(4321);
    placedDef shaken = place(kind, s, e, 3, 3, 3, 2.0f);
    randomSetSeed(4321);
    placedDef again = place(kind, s, e, 3, 3, 3, 2.0f);
    ASSERT_EQ(still.points.size(), shaken.points.size());
    float largest = 0;
    for (size_t i = 0; i < still.points.size(); i++) {
      const vec3dDef &a = still.points[i], &b = shaken.points[i];
      for (float d : {b.x - a.x, b.y - a.y, b.z - a.z}) {
        // The small extra allows for float rounding in the subtraction.
        EXPECT_LE(fabsf(d), 2.0f + 1e-5f) << kind;
        largest = fmaxf(largest, fabsf(d));
      }
      if (kind != DUP_CUBE) {
        EXPECT_EQ(0.0f, b.z) << "z stays in the plane";
      }
      if (kind == DUP_LINE) {
        EXPECT_EQ(0.0f, b.y);
      }
      // Compared exactly: the same seed must give the same bits, not merely close values.
      EXPECT_EQ(b.x, again.points[i].x);
    }
    // Without this lower bound, a jitter that moved nothing would pass the checks above.
    EXPECT_GT(largest, 0.5f) << kind;
  }
}

// A stop after some positions; counting needs no copies and stops at its
// limit, however large the counts typed.
TEST_F(DupPlacement, PlacingAndCountingStopAtTheirLimits)
{
  // The full cube would have 27 positions. With one source, the limit of 5 positions is also a
  // limit of 5 copies.
  placedDef p = place(DUP_CUBE, {0, 0, 0}, {2, 2, 2}, 3, 3, 3, 0, 5);
  EXPECT_EQ(5, p.count);
  EXPECT_EQ(5u, p.points.size());
  vec3dDef s = {0, 0, 0}, e = {1e30f, -1e30f, 1e30f};
  // The product of these counts is 8e27, beyond any 64-bit integer, so the result has to come from
  // the limit and not from a plain multiplication.
  EXPECT_EQ(1001, dupPositionCount(DUP_CUBE, &s, &e, 2000000000, 2000000000, 2000000000, 1001));
  EXPECT_EQ(1001, dupPositionCount(DUP_SPHERE, &s, &e, 2000000000, 2000000000, 2000000000, 1001));
  EXPECT_EQ(27, dupPositionCount(DUP_CUBE, &s, &e, 3, 3, 3, 0));
  // Angles far outside one turn still convert.
  vec3dDef a = {1e30f, 0, 0}, b = {-1e30f, 10, 0};
  // Radii 0, 5 and 10 with 3 angles each: the zero radius is one point, so 1 + 3 + 3 = 7. Only the
  // count is checked, not where the points fall.
  EXPECT_EQ(7, place(DUP_CIRCLE, a, b, 3, 3, 0).count);
}

// ---- the "Duplicate Type" dialog ----------------------------------------------------------------

class DupModesTest : public viewTest {
 protected:
  void SetUp() override
  {
    viewTest::SetUp();
    openViews();
    trigInit();
  }
  void TearDown() override
  {
    dupModesReset();
    viewTest::TearDown();
  }
  static void pressButton(int i)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(&dupTypeWidgets.buttons, i, &x, &y, &w, &h));
    harnessMouseMove(dupTypeDlg.windowKey, x + w / 2, y + h / 2);
    harnessClick(dupTypeDlg.windowKey, x + w / 2, y + h / 2);
  }
};

TEST_F(DupModesTest, EachButtonAnswersItsCodeAndShowsItsTip)
{
  // In toolbar order, which is not code order: the fourth button answers 4 and the fifth answers
  // 3.
  const struct {
    int code;
    const char *tip;
  } buttons[] = {
      {0, "Duplicate around a circle seted with the mouse"},
      {1, "Duplicate on a rectangle seted with the mouse"},
      {2, "Duplicate along a 3D spline"},
      {4, "Duplicate on a cube or a sphere with numerical values"},
      {3, "Duplicate with the mouse"},
      {5, "Cancel duplicate process"},
  };
  for (int i = 0; i < 6; i++) {
    // Static, so that the lambda can use them without a capture; it runs later, while
    // chooseDuplicateMode has the dialog open.
    static int index;
    static std::string shown, before;
    index = i;
    // Queued before the call, because chooseDuplicateMode returns only once a button has been
    // clicked. The tip is read before the pointer moves and again after the move has been handled.
    uikitIdleSteps({[] {
      before = dupTypeWidgets.tip.prompt.label;
      int x, y, w, h;
      ASSERT_TRUE(toolBarButtonRect(&dupTypeWidgets.buttons, index, &x, &y, &w, &h));
      harnessMouseMove(dupTypeDlg.windowKey, x + w / 2, y + h / 2);
      harnessDrain();
      shown = dupTypeWidgets.tip.prompt.label;
      harnessClick(dupTypeDlg.windowKey, x + w / 2, y + h / 2);
    }});
    EXPECT_EQ(buttons[i].code, chooseDuplicateMode()) << i;
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ("Choose the duplicate mode", before);
    EXPECT_EQ(buttons[i].tip, shown);
    EXPECT_FALSE(dupTypeDlg.isOpen);
  }
}

// ---- the circle and rectangle modes --------------------------------------------------------------

// The action log written since logOpen.
std::string endLog()
{
  logClose();
  return testReadFile("modeler.log");
}

// Centres in the order the copies were made: the document lists its newest object first, so each
// one goes to the front. The original is told apart by its address.
std::vector<vec3dDef> centresOfCopies(const modObjDef *original)
{
  std::vector<vec3dDef> out;
  for (listDef *l = modDoc.objects; l; l = l->next)
    if (l->item != original) {
      const modObjDef *o = (const modObjDef *)l->item;
      out.insert(out.begin(), {o->center.x, o->center.y, o->center.z});
    }
  return out;
}

TEST_F(DupModesTest, RectangleModeLaysItsGridOverTheShownRectangle)
{
  const struct {
    const char *nx, *ny;
    // The guide spans -5 to 5 in x and y. A count of 1 sits in the middle of its side, not at its
    // start, so 3 by 1 gives x -5, 0, 5 at y 0. A count of 0 on either side makes no copies.
    std::vector<vec3dDef> want;
  } cases[] = {
      {"3", "1", {{-5, 0, 1}, {0, 0, 1}, {5, 0, 1}}},
      {"1", "1", {{0, 0, 1}}},
      {"2", "2", {{-5, -5, 1}, {-5, 5, 1}, {5, -5, 1}, {5, 5, 1}}},
      {"0", "4", {}},
  };
  for (const auto &c : cases) {
    // Each case starts from an empty document, or the copies of the previous case would be counted
    // too.
    modDocReset();
    viewkitLogOpen();
    // The unit cube's bottom centre (0.5, 0.5, 0) goes to each grid point,
    // which moves its centre to that point + (0, 0, 1): the align point is
    // the centre less the top of the box.
    modObjDef *o = modObjNew(&modDoc, CSG3D_MESH, "cube", meshkitCube());
    toolGizmoSet(toolGizmoRect());
    modDoc.toolId = TOOL_GHOST_RECT;
    static std::string nx, ny, offered;
    nx = c.nx;
    ny = c.ny;
    uikitIdleSteps({[] {
      dialogDef *top = stddlgTop();
      ASSERT_TRUE(top);
      offered = stddlgNth(top, GO_INPUT, 0)->input.text;
      snprintf(stddlgNth(top, GO_INPUT, 0)->input.text, GO_INPUT_CHARS, "%s", nx.c_str());
      snprintf(stddlgNth(top, GO_INPUT, 1)->input.text, GO_INPUT_CHARS, "%s", ny.c_str());
      stddlgClickButton("Ok");
    }});
    // The checks from here on hold for the 0 by 4 grid as well: it lays nothing, yet logs its line
    // and moves on to the duplicate tool.
    EXPECT_EQ(1, dupRectOk());
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ("1", offered);
    expectPoints(c.want, centresOfCopies(o), c.nx);
    EXPECT_EQ(TOOL_OBJ_DUP, modDoc.toolId);
    EXPECT_TRUE(modDoc.toolGizmo) << "the guide stays";
    EXPECT_EQ(1, listCount(modDoc.selection));
    EXPECT_NE(std::string::npos, endLog().find("rectangle: dup on rectangle, nb=")) << c.nx;
  }
}

TEST_F(DupModesTest, CircleModeTurnsCopiesOutwardAroundTheGuide)
{
  modObjDef *o = modObjNew(&modDoc, CSG3D_MESH, "cube", meshkitCube());
  toolGizmoSet(toolGizmoCircle());
  modDoc.toolId = TOOL_GHOST_ELLIPSE;
  viewkitLogOpen();
  // The answer must be waiting before dupEllipseOk opens its dialog.
  stddlgAnswerNext("4", "4");
  EXPECT_EQ(1, dupEllipseOk());
  // Each copy's z axis turned onto the radius: the centre sits one unit
  // further out than the guide point.
  expectPoints({{11, 0, 0}, {0, 11, 0}, {-11, 0, 0}, {0, -11, 0}}, centresOfCopies(o), "four on the circle");
  EXPECT_NE(std::string::npos, endLog().find("dup: dup 4 objects on ellipse"));
  EXPECT_EQ(TOOL_OBJ_DUP, modDoc.toolId);

  // Two or fewer: nothing.
  modDoc.toolId = TOOL_GHOST_ELLIPSE;
  stddlgAnswerNext("2");
  dupEllipseOk();
  // The original and the four copies from the first run; the second run added none.
  EXPECT_EQ(5, listCount(modDoc.objects));
}

TEST_F(DupModesTest, EmptySelectionsAndCancelsOnlyLeave)
{
  toolGizmoSet(toolGizmoRect());
  const struct {
    // The document has no objects and no dialog answer is queued, so each function has to return
    // without asking anything.
    int (*fn)();
    const char *log;
  } cases[] = {
      {dupEllipseOk, "ellipse: ok"},
      {dupRectOk, "rectangle: cancel"},
      {dupEllipseCancel, "ellipse: cancel"},
      {dupRectCancel, "rectangle: cancel"},
  };
  for (const auto &c : cases) {
    viewkitLogOpen();
    // Set again for each case, so that the duplicate tool found afterwards was chosen by this call
    // and not by the one before.
    modDoc.toolId = TOOL_GHOST_RECT;
    EXPECT_EQ(1, c.fn());
    EXPECT_EQ(TOOL_OBJ_DUP, modDoc.toolId) << c.log;
    // Read once and kept, since endLog also closes the log and the text is needed for the failure
    // message too.
    std::string log = endLog();
    EXPECT_NE(std::string::npos, log.find(c.log)) << log;
    EXPECT_FALSE(modDoc.objects);
  }
}

}  // namespace
