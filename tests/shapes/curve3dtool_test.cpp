// The 3D curve point tools, the overlay and the point popup through the
// views' dispatch: injected presses and drags in the front view (world x, y
// at a known pixel, zoom 10) and the side view (world z, y).
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "actlog.h"
#include "curve3d.h"
#include "curve3dtool.h"
#include "menu.h"
#include "shapemode.h"
#include "shapetool.h"
#include "shapekit.h"
#include "viewkit.h"

namespace {

// Runs parallel to viewkitUndos: the undoRecord hook pushes to both. Some tests clear only
// viewkitUndos midway, after which the indices no longer match.
std::vector<int> undoKinds;
// The curve parameters reported by the point-added hook. Its address also serves as the hook's
// context, which lets the test check that the context is passed through.
std::vector<float> added;

// A point in world coordinates. Leaving out the fourth value gives an on-curve point, which suits
// drag targets and expected positions.
struct curvePt {
  float x, y, z;
  int on = 1;  // 0 a handle
};

class Curve3dToolTest : public viewTest {
 protected:
  // Brings up the views and then fixes the document settings the tests count on: the zoom, the
  // grid, the selection kind and the Select tool. A test that needs another tool or step sets it
  // after this.
  void SetUp() override
  {
    viewTest::SetUp();
    curve3dToolsInstall();
    // Has to come before the two hooks assigned below, which replace entries in the same table.
    viewkitRecordHooks();
    undoKinds.clear();
    added.clear();
    // The steps' kinds too.
    viewHooks.undoRecord = [](int kind, const char *m, int) {
      // Records the step's name as well as its kind, so the tests can still compare viewkitUndos.
      viewkitUndos.push_back(m);
      undoKinds.push_back(kind);
      return 1;
    };
    viewHooks.selBoxSize = [] { return 3; };
    // The log has to be open before the events, as logHas searches its lines.
    viewkitLogOpen();
    openViews();
    for (int i = 0; i < 2; i++)
      view(i)->zoom = 10.0f;
    // Without the views' own selection markers only the overlay shows the
    // selection.
    for (int i = 0; i < 4; i++)
      view(i)->showMarkers = 0;
    // With a step of 1 on each axis, drags between whole coordinates end exactly where they aim,
    // and the snap does not disturb the expected values.
    modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;
    modDoc.splineRes = 12;
    modDoc.selKind = SEL_CURVE3D;
    modDoc.toolId = TOOL_CURVE3D_SELECT;
  }
  void TearDown() override
  {
    // The tools are reset while the curve still exists. The curve is then freed and its pointer
    // cleared before the base class takes the views down.
    curve3dToolsReset();
    shapeToolsReset();
    curve3dFree(modDoc.curve3d);
    modDoc.curve3d = NULL;
    logClose();
    viewTest::TearDown();
  }
  // The document's curve made of the points, every point shown.
  curve3dDef *make(std::vector<curvePt> pts, int closed = 0, int continuity = CURVE_CORNER)
  {
    // Frees the previous curve, so a test may call make repeatedly; pointers to the earlier curve
    // or its points are invalid afterwards.
    curve3dFree(modDoc.curve3d);
    curve3dDef *c = curve3dNew((int)pts.size());
    // After the coordinates come the on-curve flag, the shown flag (the field named selected), set
    // to 1, and the continuity, which is the same for each point.
    for (size_t i = 0; i < pts.size(); i++)
      c->points[i] = {pts[i].x, pts[i].y, pts[i].z, (uint8_t)pts[i].on, 1, (uint8_t)continuity, 0};
    c->closed = (uint8_t)closed;
    // The document holds the curve from here on; the next make or TearDown frees it.
    modDoc.curve3d = curve3dUpdateBounds(c);
    return c;
  }
  // Kind 5 records, the last given first.
  void select(std::vector<int> indices)
  {
    // Replaces the old selection instead of adding to it. Indices are not checked against the
    // curve, which the test of stray records relies on.
    selectionClear(&modDoc);
    for (int i : indices) {
      selectionDef *r = selectionNew(NULL);
      r->index = i;
      listAdd(&modDoc.selection, r);
    }
  }
  // Indices in list order, so the latest record comes first: selecting 0 and then 3 gives {3, 0}.
  std::vector<int> selected()
  {
    std::vector<int> out;
    for (listDef *l = modDoc.selection; l; l = l->next)
      out.push_back(((selectionDef *)l->item)->index);
    return out;
  }
  // v is the view's index: 0 for the front view, 1 for the side view.
  void pixel(int v, curvePt p, int *px, int *py) { viewkitPixel(&views[v], p.x, p.y, p.z, px, py); }
  // Presses at one world point and releases at another. Both pixels are worked out before the
  // press, so the path does not depend on what the drag changes.
  void drag(curvePt from, curvePt to, int v = 0)
  {
    int x0, y0, x1, y1;
    pixel(v, from, &x0, &y0);
    pixel(v, to, &x1, &y1);
    harnessMouseDown(win, x0, y0);
    // A stop halfway makes the drag arrive as two moves, so tests that expect one undo step also
    // show that further moves add none.
    harnessMouseMove(win, (x0 + x1) / 2, (y0 + y1) / 2);
    harnessMouseMove(win, x1, y1);
    harnessMouseUp(win, x1, y1);
    harnessDrain();
  }
  // Clicks in the front view only. With shift, the key goes down before the click and is released
  // only after the click's events have been drained, so the click is handled while shift is held.
  void click(curvePt at, int shift = 0)
  {
    int x, y;
    pixel(0, at, &x, &y);
    if (shift)
      harnessKeyDown(win, ZVK_SHIFT);
    harnessClick(win, x, y);
    harnessDrain();
    if (shift)
      harnessKeyUp(win, ZVK_SHIFT);
  }
  curvePt at(int i) const
  {
    const curve3dPointDef &p = modDoc.curve3d->points[i];
    return {p.x, p.y, p.z, p.onCurve};
  }
  // Compares whole lines; part of a line does not match.
  bool logHas(const std::string &line)
  {
    for (const std::string &l : viewkitLogLines())
      if (l == line)
        return true;
    return false;
  }
};

// Compares positions only, within 1e-4; the on flag is ignored, so a test that cares about it
// checks it separately.
void expectCurveAt(curvePt want, curvePt got, const char *what)
{
  EXPECT_NEAR(want.x, got.x, 1e-4) << what;
  EXPECT_NEAR(want.y, got.y, 1e-4) << what;
  EXPECT_NEAR(want.z, got.z, 1e-4) << what;
}

TEST_F(Curve3dToolTest, ADragMovesParallelToTheViewAndSnapsEachAxis)
{
  make({{1, 1, 3.3f, 1}, {8, 0, 0, 1}});
  select({0});
  modDoc.gridStep[1] = 0.5f;
  modDoc.gridStep[2] = 2.0f;
  // The front view looks along -z: the point keeps its depth 3.3 before the
  // snap, which takes each axis to its own step.
  drag({1, 1, 3.3f}, {4.2f, 2.4f, 3.3f});
  // x 4.2 goes to 4 with step 1, y 2.4 to 2.5 with step 0.5, and the untouched depth 3.3 to 4 with
  // step 2.
  expectCurveAt({4, 2.5f, 4}, at(0), "on the grid of each axis");
  expectCurveAt({8, 0, 0}, at(1), "the other point stays");
  EXPECT_EQ(std::vector<std::string>{"Move points"}, viewkitUndos);
  EXPECT_EQ(std::vector<int>{UNDO_CURVE}, undoKinds);
  // The info text shows the snapped position, not the pointer's.
  EXPECT_EQ("vertex :\nx=4\ny=2.5\nz=4", viewkitInfo);
}

TEST_F(Curve3dToolTest, AHandleDragInDepthKeepsTheAnchorsContinuity)
{
  // Point 3 anchors handles 2 and 4; in the side view handle 2 goes from
  // (2, 1, 0) to z = 2 at its own depth x = 2.
  const struct {
    int continuity;
    // Where handle 4 must end up. The dragged handle lies at (-1, 1, 2) from the anchor, so a
    // smooth point mirrors it to (1, -1, -2). A continuous point takes that direction but keeps
    // handle 4's old length: sqrt(2) / sqrt(6) = 1 / sqrt(3) times the mirrored offset. A corner
    // leaves handle 4 alone.
    curvePt opposite;
  } cases[] = {
      {CURVE_CORNER, {4, -1, 0}},
      {CURVE_CONTINUOUS, {3 + 1 / sqrtf(3), -1 / sqrtf(3), -2 / sqrtf(3)}},
      {CURVE_SMOOTH, {4, -1, -2}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.continuity);
    // Built anew for each case, since the previous drag has moved the handles.
    make({{0, 0, 0, 1}, {1, 1, 0, 0}, {2, 1, 0, 0}, {3, 0, 0, 1}, {4, -1, 0, 0}, {5, -1, 0, 0}, {6, 0, 0, 1}}, 0,
         c.continuity);
    select({3});
    modDoc.toolId = TOOL_CURVE3D_MOVE;
    // In the side view the pointer gives z and y, so x has to stay at 2.
    drag({2, 1, 0}, {2, 1, 2}, 1);
    expectCurveAt({2, 1, 2}, at(2), "the handle follows");
    expectCurveAt(c.opposite, at(4), "the opposite handle");
    expectCurveAt({3, 0, 0}, at(3), "the anchor stays");
  }
}

TEST_F(Curve3dToolTest, MoveTakesEverySelectedPointSelectTheGrabbedOne)
{
  // Open: 0 on, 1 handle, 2 on, 3 on, 4 handle, 5 on, 6 handle last.
  make({{0, 0, 1, 1}, {1, 1, 1, 0}, {2, 0, 1, 1}, {4, 0, 1, 1}, {5, 1, 1, 0}, {6, 0, 1, 1}, {7, 1, 1, 0}});
  select({0, 3});
  modDoc.toolId = TOOL_CURVE3D_MOVE;
  drag({0, 0, 1}, {0, 2, 1});
  // Point 0 takes handle 1 and, cyclically, handle 6 with it although the curve is open; point 3
  // takes handle 4. Points 2 and 5 are not selected and stay.
  const curvePt moved[] = {{0, 2, 1}, {1, 3, 1}, {2, 0, 1}, {4, 2, 1}, {5, 3, 1}, {6, 0, 1}, {7, 3, 1}};
  for (int i = 0; i < 7; i++)
    expectCurveAt(moved[i], at(i), "225: both selected points with their handles, the last point cyclically");
  EXPECT_EQ("vertex :\nx=0\ny=2\nz=1", viewkitInfo);
  modDoc.toolId = TOOL_CURVE3D_SELECT;
  drag({0, 2, 1}, {0, 4, 1});
  // Starts from the positions the first drag left. Only point 0 and its handles 1 and 6 rise by 2
  // more; point 3 is still selected but stays at y = 2.
  const curvePt grabbed[] = {{0, 4, 1}, {1, 5, 1}, {2, 0, 1}, {4, 2, 1}, {5, 3, 1}, {6, 0, 1}, {7, 5, 1}};
  for (int i = 0; i < 7; i++)
    expectCurveAt(grabbed[i], at(i), "224: only the grabbed one");
  EXPECT_EQ((std::vector<std::string>{"Move points", "Move points"}), viewkitUndos);
  // Neither drag changes the selection; the motion keeps the release from counting as a
  // deselecting click.
  EXPECT_EQ((std::vector<int>{3, 0}), selected());
}

TEST_F(Curve3dToolTest, ClicksOfTheSelectTool)
{
  make({{0, 0, 0, 1}, {3, 0, 0, 1}, {6, 0, 0, 1}});
  select({0});
  // The press grabs the selected point and records a step; the release without motion then takes
  // that step back and deselects the point.
  click({0, 0, 0});
  EXPECT_TRUE(selected().empty()) << "a click on a selected point deselects it";
  EXPECT_TRUE(viewkitUndos.empty()) << "and drops the press's step";
  select({0});
  click({3, 0, 0});
  EXPECT_EQ(std::vector<int>{1}, selected()) << "a click on another point selects it alone";
  EXPECT_TRUE(viewkitUndos.empty()) << "a press that grabs nothing records nothing";
  EXPECT_EQ("vertex :\nx=3\ny=0\nz=0", viewkitInfo);
  click({6, 0, 0}, 1);
  EXPECT_EQ((std::vector<int>{2, 1}), selected()) << "shift adds";
  click({6, 0, 0}, 1);
  // Shift on a selected point grabs it first; the release without motion
  // deselects it.
  EXPECT_EQ(std::vector<int>{1}, selected());
  // Emptied here so that the next check covers only the click on empty space.
  viewkitUndos.clear();
  selectionClear(&modDoc);
  click({20, 20, 0});
  EXPECT_TRUE(viewkitUndos.empty()) << "without a selection a press records nothing";
  EXPECT_TRUE(logHas("point: select vertex nu 1"));
  EXPECT_TRUE(logHas("point: add point nu 2 to seleted list"));
}

TEST_F(Curve3dToolTest, SelectingShowsTheSelectedPointsHandles)
{
  // Closed, two cubic spans: on-curve 0 and 3, handles 1, 2, 4, 5.
  curve3dDef *c = make({{0, 0, 0, 1}, {1, 2, 0, 0}, {3, 2, 0, 0}, {4, 0, 0, 1}, {3, -2, 0, 0}, {1, -2, 0, 0}}, 1);
  curve3dSelectCorners(c);
  // Reads the flags through c at each call, so it shows the state after the latest click. It holds
  // only while the document keeps this curve.
  auto shown = [c] {
    std::vector<int> out;
    for (int i = 0; i < c->count; i++)
      out.push_back(c->points[i].selected);
    return out;
  };
  click({0, 0, 0});
  // Point 0's neighbours are handles 1 and, around the closed end, 5. Point 3 lies on the curve
  // and stays shown, while its handles 2 and 4 are hidden.
  EXPECT_EQ((std::vector<int>{1, 1, 0, 1, 0, 1}), shown());
  click({4, 0, 0});
  // Selecting point 3 shows handles 2 and 4 and hides those of point 0 again.
  EXPECT_EQ((std::vector<int>{1, 0, 1, 1, 1, 0}), shown());
  EXPECT_EQ(std::vector<int>{3}, selected());
}

TEST_F(Curve3dToolTest, AddingAPoint)
{
  make({{0, 0, 0, 1}, {10, 0, 0, 1}});
  modDoc.toolId = TOOL_CURVE3D_ADD;
  modDoc.curveHookPointAdded = [](float t, void *context) {
    added.push_back(t);
    EXPECT_EQ((void *)&added, context);
  };
  modDoc.curveHookContext = &added;
  // The click is 0.3 above the line, near enough to hit the segment; the new point is put on the
  // segment itself, at y = 0.
  click({4, 0.3f, 0});
  ASSERT_EQ(3, modDoc.curve3d->count);
  expectCurveAt({4, 0, 0}, at(1), "on the segment under the pointer");
  EXPECT_EQ(1, at(1).on);
  EXPECT_EQ(std::vector<int>{1}, selected());
  EXPECT_EQ(std::vector<std::string>{"Add point"}, viewkitUndos);
  ASSERT_EQ(1u, added.size()) << "the borrowing mode hears of it once";
  // The parameter along the segment from x = 0 to x = 10: 4 / 10 = 0.4.
  EXPECT_NEAR(0.4f, added[0], 1e-4);
  EXPECT_EQ("vertex :\nx=4\ny=0\nz=0", viewkitInfo);
  // A curve of one point has no segment: nothing happens.
  make({{0, 0, 0, 1}});
  viewkitUndos.clear();
  click({0, 0, 0});
  EXPECT_EQ(1, modDoc.curve3d->count);
  EXPECT_TRUE(viewkitUndos.empty());
  // Still the one entry from the first click, so the hook was not called again.
  EXPECT_EQ(1u, added.size());
}

TEST_F(Curve3dToolTest, ReturnInTheMoveToolAsksForOffsets)
{
  make({{0, 0, 0, 1}, {1, 1, 0, 0}, {2, 1, 0, 0}, {3, 0, 0, 1}, {6, 0, 0, 1}});
  select({0, 3});
  modDoc.toolId = TOOL_CURVE3D_MOVE;
  // Queued before the key is sent, because the dialog is answered from inside the curve3dTool
  // call; the zero count afterwards shows that the step ran.
  uikitIdleSteps({[] {
    // Index 3 would be a fourth input; there must be none.
    EXPECT_FALSE(stddlgNth(stddlgTop(), GO_INPUT, 3)) << "dx, dy and dz";
    const char *texts[3] = {"1", "0", "0"};
    for (int i = 0; i < 3; i++)
      strcpy(stddlgNth(stddlgTop(), GO_INPUT, i)->input.text, texts[i]);
    stddlgClickButton("Ok");
  }});
  curve3dTool(VIEW_EV_KEY, 0, 0, ZVKEY_RETURN, &views[0]);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  // Points 0 and 3 move by 1 in x with their handles 1 and 2, each handle once. Point 4 is not
  // selected and stays.
  const curvePt moved[] = {{1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 0, 0}, {6, 0, 0}};
  for (int i = 0; i < 5; i++)
    expectCurveAt(moved[i], at(i), "the selected on-curve points and their handles");
  EXPECT_TRUE(logHas("shape: move by  (1, 0, 0)"));
  EXPECT_EQ(std::vector<std::string>{"Move points"}, viewkitUndos);
  // Without a selection: no step, but still asked and logged.
  selectionClear(&modDoc);
  viewkitUndos.clear();
  // Ok without typing. The offsets logged below are zero, so the 1 entered before has not been
  // carried over.
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  curve3dTool(VIEW_EV_KEY, 0, 0, ZVKEY_RETURN, &views[0]);
  EXPECT_TRUE(viewkitUndos.empty());
  EXPECT_TRUE(logHas("shape: move by  (0, 0, 0)"));
}

TEST_F(Curve3dToolTest, RecordsBeyondTheCurveAreSkipped)
{
  make({{0, 0, 0, 1}, {8, 0, 0, 1}});
  // One index past the end and one below zero, to exercise both bounds of the two-point curve.
  select({7, -2});
  drawAll();
  // The picture with the stray records must equal the one with no selection, so neither record may
  // draw anything.
  std::vector<uint32_t> with = uikitGrab(win, 0, 0, 400, 300);
  selectionClear(&modDoc);
  drawAll();
  EXPECT_EQ(with, uikitGrab(win, 0, 0, 400, 300));
  select({7, -2});
  modDoc.toolId = TOOL_CURVE3D_MOVE;
  // The press lands on point 0, which exists but is not selected, so the Move tool has nothing to
  // grab.
  drag({0, 0, 0}, {3, 3, 0});
  modDoc.toolId = TOOL_CURVE3D_SELECT;
  int x, y;
  pixel(0, {0, 0, 0}, &x, &y);
  // A move with no button down, over a real point and with the stray records still selected.
  harnessMouseMove(win, x, y);
  harnessDrain();
  expectCurveAt({0, 0, 0}, at(0), "nothing grabbed");
  // Without a curve every event is ignored.
  curve3dFree(modDoc.curve3d);
  // Cleared as well as freed, because the events below and TearDown read this pointer. The drag
  // and the redraw have no expectation of their own; they only have to return.
  modDoc.curve3d = NULL;
  drag({0, 0, 0}, {3, 3, 0});
  drawAll();
}

// ---- overlay and popup ----

TEST_F(Curve3dToolTest, TheOverlay)
{
  // An open two-point curve: one line, two markers, the selected end again
  // in the selected part colour.
  make({{-5, 0, 0, 1}, {5, 2, 0, 1}});
  select({1});
  drawAll();
  uikitExpectGolden(win, "curve3d_segment.ppm", 0, 0, 200, 150, "views");
  int x0, y0, x1, y1;
  pixel(0, {-5, 0, 0}, &x0, &y0);
  pixel(0, {5, 2, 0}, &x1, &y1);
  // Both samples use the same offset of 3 pixels from their point, equal to the size the
  // selBoxSize hook returns in SetUp; a change to one calls for a look at the other.
  uint32_t plain = uikitGrab(win, x0 + 3, y0 + 3, 1, 1)[0], part = uikitGrab(win, x1 + 3, y1 + 3, 1, 1)[0];
  EXPECT_NE(plain, part) << "the selected end's marker is drawn again in another colour";
  // A selected on-curve point between two cubic spans: two tangent lines.
  make({{-8, 0, 0, 1}, {-6, 4, 0, 0}, {-2, 4, 0, 0}, {0, 0, 0, 1}, {2, -4, 0, 0}, {6, -4, 0, 0}, {8, 0, 0, 1}});
  curve3dSelectCorners(modDoc.curve3d);
  // Shows handles 2 and 4 next to point 3; curve3dSelectCorners alone would leave them hidden, and
  // the tangent lines need them.
  curve3dSelectWithHandles(modDoc.curve3d, 3);
  select({3});
  drawAll();
  uikitExpectGolden(win, "curve3d_tangents.ppm", 0, 0, 200, 150, "views");
  // After "None" only the outline: the same image with the selection as
  // without it.
  curve3dShowNone();
  drawAll();
  // Taken with point 3 still selected, so the comparison below shows that a selected but hidden
  // point leaves no trace.
  std::vector<uint32_t> none = uikitGrab(win, 0, 0, 200, 150);
  selectionClear(&modDoc);
  drawAll();
  EXPECT_EQ(none, uikitGrab(win, 0, 0, 200, 150));
  curve3dShowAll();
  drawAll();
  EXPECT_NE(none, uikitGrab(win, 0, 0, 200, 150)) << "shown points have markers";
}

TEST_F(Curve3dToolTest, ThePopupGreysWhatNeedsASelection)
{
  make({{0, 0, 0, 1}, {5, 0, 0, 1}, {10, 0, 0, 1}});
  int x, y;
  // Three units above the line through the points, so the right click does not land on the curve.
  pixel(0, {3, 3, 0}, &x, &y);
  const int P = MENU_PLAIN, G = MENU_GREYED, S = -1;
  const struct {
    std::vector<int> records;
    // The expected state of each of the 13 menu items, in menu order. Items 4, 7, 9 and 12 turn
    // plain with one selected point, items 10 and 11 only in the row with two.
    std::vector<int> kinds;
  } cases[] = {
      {{}, {P, S, P, S, G, P, S, G, P, G, G, G, G}},
      {{1}, {P, S, P, S, P, P, S, P, P, P, G, G, P}},
      {{0, 1}, {P, S, P, S, P, P, S, P, P, P, P, P, P}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.records.size());
    select(c.records);
    if (c.records.empty()) {  // once through the views' dispatch
      harnessMouseDown(win, x, y, RAW_BUTTON_RIGHT);
      harnessMouseUp(win, x, y, RAW_BUTTON_RIGHT);
      harnessDrain();
    } else {
      // The other rows hand the event straight to the tool, so the selection just set is what the
      // popup sees.
      curve3dTool(VIEW_EV_RIGHT_DOWN, x, y, 0, &views[0]);
    }
    graphObjDef *m = shapePointPopupMenu();
    EXPECT_EQ(c.kinds, shapekitItemKinds(m));
    EXPECT_TRUE(m->menu.isOpen);
    // These two labels tie the positions in the tables above to real entries; an item inserted
    // before them would shift the indices and fail here.
    EXPECT_STREQ("Remove selected points tool", m->menu.items[9].label);
    EXPECT_STREQ("Smooth tool", m->menu.items[11].label);
    // Closes the popup and clears the dialog's pointer to it, so the next case starts with none
    // open and isOpen shows that it was opened anew.
    popupMenuClose(m);
    dlg.popup = NULL;
  }
  // The entries run the 3D commands.
  graphObjDef *m = shapePointPopupMenu();
  // Item 7 is called directly through its callback. SetUp left the Select tool active, so the
  // change of toolId comes from this entry.
  m->menu.items[7].callback(m);
  EXPECT_EQ(TOOL_CURVE3D_MOVE, modDoc.toolId);
}

}  // namespace
