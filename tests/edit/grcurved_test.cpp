// The curve graph widget, headless: drawing, dragging with locks and range,
// insertion and removal, zoom keys, scroll bars, and the geometry helpers.
#include <math.h>
#include <stdlib.h>

#include "grcurved.h"
#include "meshkit.h"
#include "uikit.h"

namespace {

class CurveGraphTest : public uiTest {
 protected:
  graphObjDef *w = NULL;
  curveGraphDef *g = NULL;
  int key = 0, changes = 0;
  static CurveGraphTest *current;

  // The Stretch panel's graph: a square of side 190, zoom (190 - 18) / 2.
  void SetUp() override
  {
    uiTest::SetUp();
    curveGraphReset();
    current = this;
    key = uikitOpen(&dlg, "graph", 220, 220);
    graphObjHeaderDef h = {};
    h.window = &dlg.windowKey;
    h.left = 10;
    h.top = 10;
    h.width = h.height = 190;
    w = curveGraphNew(&h);
    g = curveGraphOf(w);
    g->zoom = (float)((190 - 18) / 2);
    g->smooth = 1;
    g->points = meshkitPolygon({0, -1, 0, 1});
    g->xMin = -10;
    g->xMax = 10;
    g->yMin = -1;
    g->yMax = 1;
    g->xLabel = "s";
    g->yLabel = "p";
    g->onChange = [](graphObjDef *) {
      current->changes++;
      return 1;
    };
    curveGraphDraw(w);
  }
  void TearDown() override
  {
    EXPECT_EQ(1, curveGraphFree(w));
    curveGraphReset();
    uiTest::TearDown();
  }
  void at(float x, float y, int *px, int *py) { curveGraphPixel(w, x, y, px, py); }
  void event(int kind, float x, float y, int k = 0)
  {
    int px, py;
    at(x, y, &px, &py);
    curveGraphEvent(kind, px, py, k, w);
  }
};
CurveGraphTest *CurveGraphTest::current;

TEST_F(CurveGraphTest, StretchSetUpDrawsAVerticalLineAndDragBendsIt)
{
  int cx, cy, top, bottom;
  at(0, 0, &cx, &cy);
  EXPECT_EQ(10 + 86, cx);
  EXPECT_EQ(10 + 86, cy);
  at(0, 1, &cx, &top);
  at(0, -1, &cx, &bottom);
  uint32_t curve = uikitPixel(key, cx + 3, top);  // the upper point's box
  uint32_t back = uikitPixel(key, cx + 40, cy + 40);
  EXPECT_NE(curve, back);
  for (int y = top + 5; y < bottom - 5; y += 7)
    EXPECT_EQ(curve, uikitPixel(key, cx, y)) << y;
  EXPECT_NE(curve, uikitPixel(key, cx - 1, cy + 40));
  // Grid lines are at least 10 pixels apart: never two in adjacent columns.
  std::vector<uint32_t> row = uikitGrab(key, 10, cy + 40, 172, 1);
  for (size_t i = 1; i < row.size(); i++)
    EXPECT_FALSE(row[i] != back && row[i - 1] != back && (int)i + 10 != cx && (int)i + 9 != cx) << i;

  event(0, 0, 1);
  for (float x : {0.5f, 1.0f, 1.5f, 2.0f})
    event(2, x, 1);
  event(1, 2, 1);
  EXPECT_EQ(4, changes);
  EXPECT_NEAR(2.0f, g->points->points[1].x, 0.02f);
  EXPECT_EQ(1.0f, g->points->points[1].y);
  // The spline left the axis above the middle.
  EXPECT_NE(curve, uikitPixel(key, cx, (cy + top) / 2 - 10));
  // Released: further drags move nothing.
  event(2, -1, 0);
  EXPECT_EQ(4, changes);
}

TEST_F(CurveGraphTest, DragStopsAtTheRangeAndAtLocks)
{
  event(0, 0, 1);
  event(2, 50, 50);
  EXPECT_EQ(10.0f, g->points->points[1].x);
  EXPECT_EQ(1.0f, g->points->points[1].y);
  event(1, 50, 50);
  g->lockFirstX = 1;
  event(0, 0, -1);
  event(2, 0.5f, -0.5f);
  EXPECT_EQ(0.0f, g->points->points[0].x);
  EXPECT_NEAR(-0.5f, g->points->points[0].y, 0.02f);
  event(1, 0, 0);
}

TEST_F(CurveGraphTest, RightPressInsertsTheFootAndRemovesInteriorPoints)
{
  event(4, 0.5f, 0.3f);  // far from the curve: the foot on the axis
  ASSERT_EQ(3, g->points->count);
  EXPECT_EQ(0.0f, g->points->points[1].x);
  EXPECT_NEAR(0.3f, g->points->points[1].y, 0.02f);
  EXPECT_EQ(1, changes);
  event(4, 0.02f, 5.0f);  // beyond the top: the nearer end point
  ASSERT_EQ(4, g->points->count);
  EXPECT_EQ(0.0f, g->points->points[3].x);
  EXPECT_EQ(1.0f, g->points->points[3].y);
  // On an interior point: removed; the end points stay.
  event(4, g->points->points[1].x, g->points->points[1].y);
  EXPECT_EQ(3, g->points->count);
  EXPECT_EQ(3, changes);
  EXPECT_EQ(-1.0f, g->points->points[0].y);
  EXPECT_EQ(1.0f, g->points->points[2].y);
}

TEST_F(CurveGraphTest, ZoomKeysNeverReachZeroAndScrollBarsScroll)
{
  curveGraphEvent(3, 0, 0, '+', w);
  EXPECT_EQ(86.25f, g->zoom);
  for (int i = 0; i < 400; i++)  // past 0.25, then halving down to the floor
    curveGraphEvent(3, 0, 0, '-', w);
  EXPECT_GT(g->zoom, 0.0f);
  EXPECT_TRUE(isfinite(1.0f / g->zoom));
  curveGraphDraw(w);
  event(4, 3, 0.5f);  // maps and inserts without trouble at this zoom
  // The vertical bar: press near its bottom, release.
  int barX = 10 + 190 - 8, barY = 10 + 190 - 15 - 5;
  curveGraphEvent(0, barX, barY, 0, w);
  EXPECT_EQ(1, g->vDragging);
  curveGraphEvent(1, barX, barY, 0, w);
  EXPECT_EQ(0, g->vDragging);
  EXPECT_NE(500, g->vScroll);
  curveGraphEvent(3, 0, 0, 'W', w);
  EXPECT_EQ(500, g->vScroll);
  EXPECT_EQ(500, g->hScroll);
}

// A zoom or grid step typed as tiny as a float allows (the curve edit
// window takes any non-zero number) still draws, with grid lines at least 10
// pixels apart.
TEST_F(CurveGraphTest, TinyZoomsAndGridStepsStillDraw)
{
  struct {
    float zoom, step;
  } rows[] = {{1.0f, 1e-20f}, {1e-20f, 5.0f}, {1e-6f, 1e-30f}, {1e-40f, 5.0f}, {1.0f, 3e-16f}};
  for (auto &r : rows) {
    g->zoom = r.zoom;
    g->gridStep = r.step;
    curveGraphDraw(w);
    // Row 20 crosses the vertical axis at the centre and grid lines only.
    int cx = 10 + 86;
    std::vector<uint32_t> row = uikitGrab(key, 10, 20, 172, 1);
    uint32_t back = uikitPixel(key, cx - 5, 20) == uikitPixel(key, cx - 6, 20) ? uikitPixel(key, cx - 5, 20)
                                                                               : uikitPixel(key, cx - 7, 20);
    for (size_t i = 1; i < row.size(); i++)
      EXPECT_FALSE(row[i] != back && row[i - 1] != back && abs((int)i + 10 - cx) > 1)
          << r.zoom << " " << r.step << " " << i;
  }
}

TEST_F(CurveGraphTest, FootAndClosestPoints)
{
  struct {
    poly2dPointDef a, b, p, foot, closest;
  } cases[] = {
      {{0, 0}, {2, 0}, {1, 3}, {1, 0}, {1, 0}},
      {{0, 0}, {2, 0}, {5, 1}, {5, 0}, {2, 0}},
      {{0, 0}, {2, 0}, {-1, 1}, {-1, 0}, {0, 0}},
      {{1, 1}, {1, 1}, {4, 4}, {1, 1}, {1, 1}},
      {{0, 0}, {2, 2}, {2, 0}, {1, 1}, {1, 1}},
  };
  for (auto &c : cases) {
    poly2dPointDef f, s;
    lineFootPoint(&c.a, &c.b, &c.p, &f);
    segmentClosestPoint(&c.a, &c.b, &c.p, &s);
    EXPECT_FLOAT_EQ(c.foot.x, f.x);
    EXPECT_FLOAT_EQ(c.foot.y, f.y);
    EXPECT_FLOAT_EQ(c.closest.x, s.x);
    EXPECT_FLOAT_EQ(c.closest.y, s.y);
  }
  EXPECT_EQ(nullptr, curveGraphNew(NULL));
  EXPECT_EQ(0, curveGraphFree(NULL));
}

}  // namespace
