// The curve edit window driven by injected events: the profile set-up of the
// curve graph (first x locked, range 0..1024 by -100..100, grid 10 pixels
// apart at zoom 1 and step 5), insertion instead of removal at the ends, the
// zoom, smooth and grid buttons (a zoom of 0 changes nothing), the view state
// kept between openings, Ok and Cancel, and a golden image.
#include <string.h>

#include <vector>

#include "../toolkit/stddlgkit.h"
#include "button.h"
#include "curvewin.h"
#include "grcurved.h"
#include "testkit.h"
#include "uikit.h"

namespace {

class CurveEditTest : public uiTest {
 protected:
  void SetUp() override
  {
    uiTest::SetUp();
    curveGraphReset();
    uikitOpen(&dlg, "main", 320, 240);
  }
  void TearDown() override
  {
    curveEditReset();
    curveGraphReset();
    uiTest::TearDown();
  }
};

curveGraphDef *graph() { return curveGraphOf(curveEditWidgets.plot); }
int curveWinKey() { return uikitKeyOf(&curveEditWidgets.ok); }

void pixelOf(float x, float y, int *px, int *py) { curveGraphPixel(curveEditWidgets.plot, x, y, px, py); }

void dragPoint(float x0, float y0, float x1, float y1)
{
  int ax, ay, bx, by;
  pixelOf(x0, y0, &ax, &ay);
  pixelOf(x1, y1, &bx, &by);
  uikitDrag(curveWinKey(), ax, ay, bx, by);
}

void rightClickAt(float x, float y)
{
  int px, py;
  pixelOf(x, y, &px, &py);
  harnessClick(curveWinKey(), px, py, RAW_BUTTON_RIGHT);
}

void pressButton(int i)
{
  int x, y, w, h;
  ASSERT_TRUE(toolBarButtonRect(&curveEditWidgets.buttons, i, &x, &y, &w, &h));
  harnessClick(curveWinKey(), x + w / 2, y + h / 2);
}

// Answers the input dialog on top, after checking its prompt and offer.
void answer(const char *prompt, const char *offered, const char *text)
{
  graphObjDef *in = stddlgNth(stddlgTop(), GO_INPUT, 0);
  ASSERT_TRUE(in);
  EXPECT_EQ(prompt, stddlgText());
  EXPECT_STREQ(offered, in->input.text);
  snprintf(in->input.text, GO_INPUT_CHARS, "%s", text);
  stddlgClickButton("Ok");
}

TEST_F(CurveEditTest, ProfileLocksRangeAndInsertion)
{
  uikitIdleSteps({[] {
                    curveGraphDef *g = graph();
                    ASSERT_TRUE(g);
                    EXPECT_EQ(1.0f, g->zoom);
                    EXPECT_EQ(5.0f, g->gridStep);
                    EXPECT_EQ(1, g->smooth);
                    EXPECT_STREQ("r", g->xLabel);
                    EXPECT_STREQ("h", g->yLabel);
                    ASSERT_EQ(2, g->points->count);
                    // Zoom 1, step 5: every second step, 10 pixels apart,
                    // on a row clear of the curve (the axis x = 0 on a line).
                    int cx, cy;
                    pixelOf(0, 0, &cx, &cy);
                    std::vector<uint32_t> row = uikitGrab(curveWinKey(), 92, cy - 55, 382, 1);
                    std::vector<int> lines;
                    for (int i = 0; i < (int)row.size(); i++)
                      if (row[i] != 0)
                        lines.push_back(92 + i);
                    ASSERT_GE(lines.size(), 30u);
                    for (size_t i = 1; i < lines.size(); i++)
                      EXPECT_EQ(10, lines[i] - lines[i - 1]) << lines[i];
                    EXPECT_TRUE(uikitExpectGolden(curveWinKey(), "curve_edit.ppm", 0, 0, 0, 0, "shapes"));
                    // The first point's x stays, its y follows.
                    dragPoint(0, 0, 20, 30);
                  },
                  [] {
                    curveGraphDef *g = graph();
                    EXPECT_EQ(0.0f, g->points->points[0].x);
                    EXPECT_EQ(30.0f, g->points->points[0].y);
                    // Out of the range: x stops at 0; y at 100 (beyond the
                    // plot at zoom 1, so at zoom 0.5).
                    g->zoom = 0.5f;
                    dragPoint(10, 0, -5, 250);
                  },
                  [] {
                    curveGraphDef *g = graph();
                    EXPECT_EQ(0.0f, g->points->points[1].x);
                    EXPECT_EQ(100.0f, g->points->points[1].y);
                    g->zoom = 1.0f;
                    dragPoint(0, 100, 40, 60);
                  },
                  [] {
                    // A right click on an end point inserts a point on the
                    // segment instead of removing the end.
                    rightClickAt(0, 30);
                  },
                  [] {
                    curveGraphDef *g = graph();
                    ASSERT_EQ(3, g->points->count);
                    EXPECT_EQ(0.0f, g->points->points[0].x);
                    EXPECT_EQ(40.0f, g->points->points[2].x);
                    rightClickAt(40, 60);
                  },
                  [] {
                    EXPECT_EQ(4, graph()->points->count);
                    // An inner point goes.
                    poly2dPointDef p = graph()->points->points[1];
                    rightClickAt(p.x, p.y);
                  },
                  [] {
                    EXPECT_EQ(3, graph()->points->count);
                    uikitClickObj(&curveEditWidgets.ok);
                  }});
  poly2dDef *result = curveEditWindow(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_TRUE(result);
  ASSERT_EQ(3, result->count);
  EXPECT_EQ(30.0f, result->points[0].y);
  EXPECT_EQ(60.0f, result->points[2].y);
  // The window's own curve went with the window.
  EXPECT_EQ(nullptr, graph()->points);
  poly2dFree(result);
}

// Zoom 0 and words change nothing; the buttons show the first one again;
// the view state outlives Cancel, which gives no curve.
TEST_F(CurveEditTest, ButtonsAndViewStateBetweenOpenings)
{
  poly2dDef *given = poly2dNew(3);
  given->points[0] = {0, 0};
  given->points[1] = {20, 40};
  given->points[2] = {60, -20};
  uikitIdleSteps({[] { pressButton(CURVE_EDIT_ZOOM); },
                  [] { answer("Zoom :", "1", "0"); },
                  [] {
                    EXPECT_EQ(1.0f, graph()->zoom);
                    EXPECT_EQ(CURVE_EDIT_NONE, curveEditWidgets.buttons.toolBar.current);
                    pressButton(CURVE_EDIT_ZOOM);
                  },
                  [] { answer("Zoom :", "1", "abc"); },
                  [] {
                    EXPECT_EQ(1.0f, graph()->zoom);
                    pressButton(CURVE_EDIT_ZOOM);
                  },
                  [] { answer("Zoom :", "1", "2"); },
                  [] {
                    EXPECT_EQ(2.0f, graph()->zoom);
                    pressButton(CURVE_EDIT_GRID);
                  },
                  [] { answer("Grid step :", "5", "20"); },
                  [] {
                    EXPECT_EQ(20.0f, graph()->gridStep);
                    pressButton(CURVE_EDIT_SMOOTH);
                  },
                  [] {
                    EXPECT_EQ(0, graph()->smooth);
                    EXPECT_EQ(CURVE_EDIT_NONE, curveEditWidgets.buttons.toolBar.current);
                    EXPECT_TRUE(uikitExpectGolden(curveWinKey(), "curve_edit_polyline.ppm", 0, 0, 0, 0, "shapes"));
                    uikitClickObj(&curveEditWidgets.cancel);
                  }});
  EXPECT_EQ(nullptr, curveEditWindow(given));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  uikitIdleSteps({[] {
    EXPECT_EQ(2.0f, graph()->zoom);
    EXPECT_EQ(20.0f, graph()->gridStep);
    EXPECT_EQ(0, graph()->smooth);
    ASSERT_EQ(2, graph()->points->count);
    EXPECT_EQ(10.0f, graph()->points->points[1].x);
    uikitClickObj(&curveEditWidgets.ok);
  }});
  poly2dDef *again = curveEditWindow(NULL);
  ASSERT_TRUE(again);
  EXPECT_EQ(2, again->count);
  poly2dFree(again);
}

}  // namespace
