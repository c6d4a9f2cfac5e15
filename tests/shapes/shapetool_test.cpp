// The 2D shape and point tools, the overlay and the popups through the views'
// dispatch: injected presses and drags in the front view, where world (x, y)
// lands at a known pixel (zoom 5, grid step 1).
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "actlog.h"
#include "menu.h"
#include "msgdlg.h"
#include "shape2d.h"
#include "shapetool.h"
#include "../toolkit/stddlgkit.h"
#include "shapekit.h"
#include "viewkit.h"

namespace {

// Counts refreshAll calls through the hook set in SetUp, so a test can tell whether a gesture
// asked for a redraw by comparing the value before and after it.
int refreshes;

// A world position in the plane z = 0, where the fixture's curves lie; pixel() supplies the zero
// z.
struct pt {
  float x, y;
};

// Fixture for the tool tests. The helpers build shapes and selection records straight in modDoc,
// and the gestures then go through the window. Expectations read the document again, together with
// the undo names, info text and log lines that viewkit collects.
class ShapeToolTest : public viewTest {
 protected:
  void SetUp() override
  {
    viewTest::SetUp();
    shapeToolsInstall();
    viewkitRecordHooks();
    refreshes = 0;
    // Assigned after viewkitRecordHooks, as is selBoxSize, so these two hooks are the ones in
    // force whatever that call installed.
    viewHooks.refreshAll = [] { return ++refreshes; };
    viewHooks.selBoxSize = [] { return 3; };
    viewkitLogOpen();
    openViews();
    // The view has to be open before its zoom is set. At 5 pixels per world unit a pixel is 0.2
    // units wide, so the tests rely on the grid step of 1 to land on exact coordinates.
    view(0)->zoom = 5.0f;
    modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;
    // The overlay test halves this to 6 steps per span when it counts the lines of a flattened
    // circle.
    modDoc.splineRes = 12;
    modDoc.shapeSet = shapeSetNew();
    modDoc.selKind = SEL_SHAPES;
  }
  void TearDown() override
  {
    shapeToolsReset();
    logClose();
    viewTest::TearDown();
  }
  shapeSetDef *set() { return modDoc.shapeSet; }
  // A shape of one curve made of the points (on-curve unless listed in
  // handles), every point shown.
  shape2dDef *addCurve(std::vector<pt> pts, int closed, std::vector<int> handles = {}, int continuity = 0)
  {
    curve2dDef *c = curve2dNew((int)pts.size());
    for (size_t i = 0; i < pts.size(); i++) {
      // The two ones mark the point as on-curve and as shown. The continuity is the same for the
      // whole curve; a test that needs it on one anchor sets that point afterwards.
      c->points[i] = {pts[i].x, pts[i].y, 1, 1, (uint8_t)continuity, 0};
    }
    for (int h : handles)
      c->points[h].onCurve = 0;
    c->closed = (uint8_t)closed;
    // Bounds come from the finished coordinates, so this follows the loop; the shape's own bounds
    // are updated only once the curve hangs in it.
    curve2dUpdateBounds(c);
    shape2dDef *s = shape2dNew();
    s->curves = (curve2dDef **)memCalloc(1, sizeof(curve2dDef *));
    s->curves[0] = c;
    s->count = 1;
    shape2dUpdateBounds(s);
    // From here the shape belongs to the set. The returned pointer is for looking at it, and
    // freeing the set ends its validity.
    shapeSetAdd(set(), s);
    return s;
  }
  // An axis-aligned square of side 4 about (cx, cy); point 0 its upper right corner.
  shape2dDef *addSquare(float cx, float cy)
  {
    // The corners run counter-clockwise: for centre (10, 0) they are (12, 2), (8, 2), (8, -2) and
    // (12, -2). Tests name them by these indices.
    return addCurve({{cx + 2, cy + 2}, {cx - 2, cy + 2}, {cx - 2, cy - 2}, {cx + 2, cy - 2}}, 1);
  }
  // Kind 6 records, the last given first.
  void selectShapes(std::vector<shape2dDef *> shapes)
  {
    // Dropping the old records first makes this a replacement; an empty argument therefore leaves
    // nothing selected.
    selectionClear(&modDoc);
    modDoc.selKind = SEL_SHAPES;
    for (shape2dDef *s : shapes) {
      selectionDef *r = selectionNew(NULL);
      r->shape = s;
      r->curve = s->curves[0];
      listAdd(&modDoc.selection, r);
    }
  }
  // Kind 7 records on the edited shape's first curve, the last given first.
  void selectPoints(shape2dDef *shape, std::vector<int> indices)
  {
    // With no indices this still sets the kind and the edited shape, which gives a point tool a
    // shape to work on without a selected point.
    selectionClear(&modDoc);
    modDoc.selKind = SEL_SHAPE_POINTS;
    modDoc.selectedShape = shape;
    for (int i : indices) {
      selectionDef *r = selectionNew(NULL);
      r->curve = shape->curves[0];
      r->index = i;
      listAdd(&modDoc.selection, r);
    }
  }
  void pixel(float x, float y, int *px, int *py) { viewkitPixel(&views[0], x, y, 0.0f, px, py); }
  void dragWorld(pt from, pt to)
  {
    int x0, y0, x1, y1;
    pixel(from.x, from.y, &x0, &y0);
    pixel(to.x, to.y, &x1, &y1);
    // The stop halfway gives the tool an intermediate drag position, so an expectation on the end
    // point also shows that successive moves do not add up. The drain handles the queued events
    // before the caller looks at the document.
    harnessMouseDown(win, x0, y0);
    harnessMouseMove(win, (x0 + x1) / 2, (y0 + y1) / 2);
    harnessMouseMove(win, x1, y1);
    harnessMouseUp(win, x1, y1);
    harnessDrain();
  }
  void clickWorld(pt at, int shift = 0)
  {
    int x, y;
    pixel(at.x, at.y, &x, &y);
    viewkitClick(win, x, y, shift);
  }
  // Calls the current tool's handler directly, past the views' dispatch, so modDoc.toolId must be
  // set before. A Return that opens a dialog needs answer() queued first.
  int key(int k) { return viewToolHandlerOf(modDoc.toolId)(VIEW_EV_KEY, 0, 0, k, &views[0]); }
  // Answers the next numeric dialog with texts for its inputs in order.
  void answer(std::vector<const char *> texts)
  {
    // The step runs later, when the dialog is up, so the lambda holds its own copy of the texts; a
    // reference to the parameter would dangle by then.
    uikitIdleSteps({[texts] {
      for (size_t i = 0; i < texts.size(); i++)
        strcpy(stddlgNth(stddlgTop(), GO_INPUT, (int)i)->input.text, texts[i]);
      stddlgClickButton("Ok");
    }});
  }
  static pt at(const shape2dDef *s, int i, int curve = 0) { return {s->curves[curve]->points[i].x, s->curves[curve]->points[i].y}; }
  // Gives the shapes in list order, newest record first, so comparing with a vector checks the
  // order as well as the membership.
  std::vector<shape2dDef *> selectedShapes()
  {
    std::vector<shape2dDef *> out;
    for (listDef *l = modDoc.selection; l; l = l->next)
      out.push_back(((selectionDef *)l->item)->shape);
    return out;
  }
  // Matches whole lines, not parts of them: spacing and numbers in the expected text count.
  bool logHas(const std::string &line)
  {
    for (const std::string &l : viewkitLogLines())
      if (l == line)
        return true;
    return false;
  }
};

// The tolerance absorbs float rounding only; it is far below the 0.2 units of a pixel, so a result
// that missed its grid node fails.
void expectAt(pt want, pt got, const char *what)
{
  EXPECT_NEAR(want.x, got.x, 1e-4) << what;
  EXPECT_NEAR(want.y, got.y, 1e-4) << what;
}

TEST_F(ShapeToolTest, ShapeToolsByTheirGestures)
{
  // The body is a std::function so that each lambda can capture the fixture and use its helpers.
  struct caseDef {
    const char *what;
    std::function<void()> run;
  };
  const caseDef cases[] = {
      {"214 drags a point of the second selected shape: both move by one snapped delta",
       [this] {
         shape2dDef *a = this->addSquare(0, 0), *b = this->addSquare(10, 0);
         // The last one given comes first in the list, so b, whose corner is grabbed, is the
         // second record.
         this->selectShapes({b, a});
         modDoc.toolId = TOOL_SHAPE2D_MOVE;
         // The target (15.3, 4.2) snaps to (15, 4), which makes the delta (3, 2). Applied to a's
         // corner (2, 2) it gives (5, 4).
         this->dragWorld({12, 2}, {15.3f, 4.2f});
         expectAt({15, 4}, at(b, 0), "the grabbed point lands on the grid node");
         expectAt({5, 4}, at(a, 0), "the other shape moves as much");
         EXPECT_EQ(std::vector<std::string>{"Move Shapes"}, viewkitUndos);
         EXPECT_EQ("vertex :\nx=15\ny=4\nz=0", viewkitInfo);
       }},
      {"208: a click on a selected shape's first point deselects it, a drag moves it with a step",
       [this] {
         shape2dDef *a = this->addSquare(0, 0);
         this->selectShapes({a});
         modDoc.toolId = TOOL_SHAPE2D_SELECT;
         int before = refreshes;
         this->clickWorld({2, 2});
         EXPECT_TRUE(this->selectedShapes().empty());
         EXPECT_EQ(before, refreshes) << "not redrawn by the click";
         // The click above emptied the selection, so the shape is selected again for the drag.
         this->selectShapes({a});
         // The end snaps to (3, 5), a delta of (1, 3); the opposite corner goes from (-2, -2) to
         // (-1, 1).
         this->dragWorld({2, 2}, {3.2f, 5.1f});
         expectAt({3, 5}, at(a, 0), "moved by the handle");
         expectAt({-1, 1}, at(a, 2), "the whole shape");
         EXPECT_EQ(std::vector<std::string>{"Move Shape"}, viewkitUndos) << "the click left none";
         EXPECT_EQ(std::vector<shape2dDef *>{a}, this->selectedShapes());
       }},
      {"208 selects by a shown point, shift adds and removes",
       [this] {
         shape2dDef *a = this->addSquare(0, 0), *b = this->addSquare(10, 0);
         modDoc.toolId = TOOL_SHAPE2D_SELECT;
         this->clickWorld({-2, -2});
         EXPECT_EQ(std::vector<shape2dDef *>{a}, this->selectedShapes());
         EXPECT_EQ("shape :\n# curves=1\n# pts=4", viewkitInfo);
         // Shift puts b in front of a, hence the order {b, a}. The log names shapes by their place
         // in the set: a is 0 and b is 1.
         this->clickWorld({8, -2}, 1);
         EXPECT_EQ((std::vector<shape2dDef *>{b, a}), this->selectedShapes());
         this->clickWorld({-2, -2}, 1);
         EXPECT_EQ(std::vector<shape2dDef *>{b}, this->selectedShapes());
         this->clickWorld({8, 2}, 1);  // the last one stays
         EXPECT_EQ(std::vector<shape2dDef *>{b}, this->selectedShapes());
         EXPECT_TRUE(this->logHas("point: select shape 0"));
         EXPECT_TRUE(this->logHas("point: add shape 1 to seleted list"));
         EXPECT_TRUE(this->logHas("point: remove shape 0 from selected list"));
       }},
      {"215 on a point straight above the pivot keeps sx = 1",
       [this] {
         // A diamond about the origin, so the pivot is (0, 0) and each vertex lies on an axis. One
         // of its offsets from the pivot is then zero, which leaves no ratio to form for that
         // axis.
         shape2dDef *a = this->addCurve({{2, 0}, {0, 2}, {-2, 0}, {0, -2}}, 1);
         this->selectShapes({a});
         modDoc.toolId = TOOL_SHAPE2D_FREE_SCALE;
         // Vertically the offset grows from 2 to 4, so sy = 2. Horizontally it starts at 0, and sx
         // stays 1 although the pointer moved to x = 1.
         this->dragWorld({0, 2}, {1, 4});
         EXPECT_EQ("shape :\n# curves=1\n# pts=4", viewkitInfo);
         expectAt({2, 0}, at(a, 0), "x kept");
         expectAt({0, 4}, at(a, 1), "y doubled");
         EXPECT_EQ(std::vector<std::string>{"Scale shape"}, viewkitUndos);
       }},
      {"216 takes 1000 for that axis and so the y factor on both",
       [this] {
         shape2dDef *a = this->addCurve({{2, 0}, {0, 2}, {-2, 0}, {0, -2}}, 1);
         this->selectShapes({a});
         modDoc.toolId = TOOL_SHAPE2D_UNIF_SCALE;
         // The events are sent one by one instead of through dragWorld because the factors have to
         // be read while the button is down; after the release the info text shows the shape
         // again, as the case before checks.
         int x0, y0, x1, y1;
         this->pixel(0, 2, &x0, &y0);
         this->pixel(1, 4, &x1, &y1);
         harnessMouseDown(this->win, x0, y0);
         harnessMouseMove(this->win, x1, y1);
         harnessDrain();
         EXPECT_EQ("scale :\nsx=2\nsy=2", viewkitInfo);
         harnessMouseUp(this->win, x1, y1);
         harnessDrain();
         // Of the factors 1000 and 2 the tool uses 2 for both axes, so the vertex (2, 0) ends at
         // (4, 0).
         expectAt({4, 0}, at(a, 0), "x doubled too");
       }},
      {"215 across the pivot holds the factor at 0.01",
       [this] {
         shape2dDef *a = this->addCurve({{2, 0}, {0, 2}, {-2, 0}, {0, -2}}, 1);
         this->selectShapes({a});
         modDoc.toolId = TOOL_SHAPE2D_FREE_SCALE;
         int x0, y0, x1, y1;
         this->pixel(2, 0, &x0, &y0);
         // Going from x = 2 to x = -3 would be a factor of -1.5, a mirror image. The tool holds it
         // at 0.01, so the vertex ends at 2 * 0.01 = 0.02 and keeps its side of the pivot.
         this->pixel(-3, 0, &x1, &y1);
         harnessMouseDown(this->win, x0, y0);
         harnessMouseMove(this->win, x1, y1);
         harnessDrain();
         EXPECT_EQ("scale :\nsx=0.01\nsy=1", viewkitInfo);
         harnessMouseUp(this->win, x1, y1);
         harnessDrain();
         expectAt({0.02f, 0}, at(a, 0), "scaled by 0.01");
       }},
      {"217 a quarter turn each way",
       [this] {
         shape2dDef *a = this->addCurve({{2, 0}, {0, 2}, {-2, 0}, {0, -2}}, 1);
         this->selectShapes({a});
         modDoc.toolId = TOOL_SHAPE2D_ROTATE;
         // The angle is shown as a positive one, so a quarter turn clockwise reads 270 and not
         // -90. After a quarter turn the diamond again has a vertex on each half axis, so the way
         // back finds a point to grab.
         for (auto [to, angle] : {std::pair<pt, const char *>{{0, 2}, "90"}, {{0, -2}, "270"}}) {
           int x0, y0, x1, y1;
           this->pixel(2, 0, &x0, &y0);
           this->pixel(to.x, to.y, &x1, &y1);
           harnessMouseDown(this->win, x0, y0);
           harnessMouseMove(this->win, x1, y1);
           harnessDrain();
           EXPECT_EQ(std::string("rotate :\nt=") + angle, viewkitInfo);
           harnessMouseUp(this->win, x0, y0);
           harnessDrain();
           // Turned back for the next round.
           this->pixel(to.x, to.y, &x0, &y0);
           this->pixel(2, 0, &x1, &y1);
           harnessMouseDown(this->win, x0, y0);
           harnessMouseMove(this->win, x1, y1);
           harnessMouseUp(this->win, x1, y1);
           harnessDrain();
         }
         expectAt({2, 0}, at(a, 0), "back where it was");
       }},
      {"213 duplicates every selected shape and drags the copies; a miss duplicates nothing",
       [this] {
         shape2dDef *a = this->addSquare(0, 0), *b = this->addSquare(10, 0);
         this->selectShapes({a, b});
         modDoc.toolId = TOOL_SHAPE2D_DUP;
         // No shape has a point near (15, 12), so the press misses; copies made before the hit
         // test would show in the count.
         this->dragWorld({15, 12}, {16, 12});
         EXPECT_EQ(2, this->set()->count);
         EXPECT_TRUE(viewkitUndos.empty()) << "a miss records no step";
         // Grabs a's lower left corner and moves it by (0, -5). Both copies take that delta, while
         // the originals keep their places.
         this->dragWorld({-2, -2}, {-2, -7});
         ASSERT_EQ(4, this->set()->count);
         EXPECT_TRUE(this->logHas("shape: dup 2 shapes"));
         expectAt({-2, -2}, at(a, 2), "the original stays");
         expectAt({8, -2}, at(b, 2), "the original stays");
         // Copies in list order: b's first.
         shape2dDef *cb = this->set()->shapes[2], *ca = this->set()->shapes[3];
         expectAt({-2, -7}, at(ca, 2), "its copy follows the drag");
         expectAt({8, -7}, at(cb, 2), "and the other copy");
         std::vector<shape2dDef *> sel = this->selectedShapes();
         EXPECT_EQ(2u, sel.size());
         // Either order is accepted: the test fixes which shapes are selected after the drag, not
         // how their records are sorted.
         EXPECT_TRUE((sel == std::vector<shape2dDef *>{ca, cb}) || (sel == std::vector<shape2dDef *>{cb, ca}));
       }},
      {"Return in 216 with 0 collapses the shapes onto the pivot",
       [this] {
         // Together the squares span x from -2 to 12 and y from -2 to 2, so their common pivot is
         // (5, 0). Scaling by 0 is allowed and puts all eight corners there.
         shape2dDef *a = this->addSquare(0, 0), *b = this->addSquare(10, 0);
         this->selectShapes({a, b});
         modDoc.toolId = TOOL_SHAPE2D_UNIF_SCALE;
         this->answer({"0"});
         this->key(ZVKEY_RETURN);
         for (shape2dDef *s : {a, b})
           for (int i = 0; i < 4; i++)
             expectAt({5, 0}, at(s, i), "on the pivot");
         EXPECT_EQ(std::vector<std::string>{"Scale Shape"}, viewkitUndos);
         EXPECT_TRUE(this->logHas("shape: scale by  (0, 0, 0)"));
       }},
      {"Return in 217 turns by a typed angle beyond a full turn",
       [this] {
         shape2dDef *a = this->addCurve({{2, 0}, {0, 2}, {-2, 0}, {0, -2}}, 1);
         this->selectShapes({a});
         modDoc.toolId = TOOL_SHAPE2D_ROTATE;
         // -270 degrees equals a turn of +90, which takes (2, 0) to (0, 2). The log keeps the
         // number as typed.
         this->answer({"-270"});
         this->key(ZVKEY_RETURN);
         expectAt({0, 2}, at(a, 0), "a quarter turn");
         EXPECT_TRUE(this->logHas("shape: rotate by -270"));
       }},
      {"Return in 217 refuses an angle that is no finite float, with no step",
       [this] {
         shape2dDef *a = this->addCurve({{2, 0}, {0, 2}, {-2, 0}, {0, -2}}, 1);
         this->selectShapes({a});
         modDoc.toolId = TOOL_SHAPE2D_ROTATE;
         // Static so that the second step can write it without a capture.
         static std::string warned;
         // Two dialogs follow one another: the first step types the angle and confirms, the second
         // reads the warning and closes it. The warning names the input and the float range.
         uikitIdleSteps({[] {
                           strcpy(stddlgNth(stddlgTop(), GO_INPUT, 0)->input.text, "nan");
                           stddlgClickButton("Ok");
                         },
                         [] {
                           warned = stddlgText();
                           stddlgClickButton("Ok");
                         }});
         this->key(ZVKEY_RETURN);
         EXPECT_EQ("angle: nan is out of range (-3.40282e+38 to 3.40282e+38).", warned);
         expectAt({2, 0}, at(a, 0), "unturned");
         EXPECT_TRUE(viewkitUndos.empty());
       }},
      {"221 ignores clicks; Return with 0.0 logs and records no step",
       [this] {
         shape2dDef *a = this->addSquare(0, 0);
         this->selectShapes({a});
         modDoc.toolId = TOOL_SHAPE2D_PARALLEL;
         this->dragWorld({2, 2}, {5, 5});
         EXPECT_TRUE(viewkitUndos.empty());
         expectAt({2, 2}, at(a, 0), "unmoved");
         // A distance of 0 is accepted and logged, but since no point changes no undo step may
         // appear.
         this->answer({"0.0"});
         this->key(ZVKEY_RETURN);
         EXPECT_TRUE(viewkitUndos.empty()) << "nothing changed";
         EXPECT_TRUE(this->logHas("shape: // by  (0, 0, 0)"));
         expectAt({2, 2}, at(a, 0), "distance 0");
       }},
  };
  for (const caseDef &c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
    // An answer still queued means that the dialog it was meant for never opened.
    EXPECT_EQ(0, uikitIdleStepsLeft());
    // The records point at shapes and curves, so they go before the set is freed. The new set and
    // the emptied undo list let the next case compare counts, indices and step names from zero.
    selectionClear(&modDoc);
    shapeSetFree(modDoc.shapeSet);
    modDoc.shapeSet = shapeSetNew();
    viewkitUndos.clear();
  }
}

TEST_F(ShapeToolTest, AViewThatSeesThePlaneEdgeOnChangesNothing)
{
  shape2dDef *a = addSquare(0, 0);
  // Selected, so that the move and rotate tools have something they could change.
  selectShapes({a});
  // The side view looks along x: every ray runs inside the plane z = 0.
  viewDef *side = view(1);
  side->zoom = 10.0f;
  for (int tool : {TOOL_SHAPE2D_MOVE, TOOL_SHAPE2D_ROTATE, TOOL_SHAPE2D_SELECT}) {
    modDoc.toolId = tool;
    // The events go straight to the tool with window coordinates inside the side view. A ray
    // parallel to the plane has no single crossing point, so there is no world position to use.
    for (int ev : {VIEW_EV_LEFT_DOWN, VIEW_EV_DRAG, VIEW_EV_LEFT_UP})
      shape2dTool(ev, views[1].left + 100, views[1].top + 50, 0, &views[1]);
  }
  expectAt({2, 2}, at(a, 0), "unmoved");
  modDoc.toolId = TOOL_SHAPE2D_PT_ADD;
  // With a curve selected the add tool gets past its request to select one, so the unchanged count
  // of 4 is due to the view.
  selectPoints(a, {0});
  shape2dTool(VIEW_EV_LEFT_DOWN, views[1].left + 100, views[1].top + 50, 0, &views[1]);
  EXPECT_EQ(4, a->curves[0]->count);
}

// ---- point tools ----

TEST_F(ShapeToolTest, AHandleDragKeepsTheContinuityOfItsAnchor)
{
  // P3 is the anchor of handles 2 and 4; handle 2 goes from (4, 4) to (4, 6).
  const struct {
    // The handle ends at (-2, 2) from the anchor (6, 4). A corner leaves the opposite handle at
    // (8, 4). Continuous turns it to the opposite direction but keeps its length 2, giving an
    // offset of (sqrt 2, -sqrt 2). Smooth mirrors direction and length, giving (2, -2) and so (8,
    // 2).
    int continuity;
    pt opposite;
  } cases[] = {
      {CURVE_CORNER, {8, 4}},
      {CURVE_CONTINUOUS, {6 + sqrtf(2), 4 - sqrtf(2)}},
      {CURVE_SMOOTH, {8, 2}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.continuity);
    shape2dDef *s = addCurve({{0, 0}, {2, 0}, {4, 4}, {6, 4}, {8, 4}, {10, 0}, {12, 0}}, 0, {1, 2, 4, 5});
    s->curves[0]->points[3].continuity = (uint8_t)c.continuity;
    // Makes the new shape the edited one; the shapes of earlier rounds stay in the set at the same
    // coordinates.
    selectPoints(s, {3});
    modDoc.toolId = TOOL_SHAPE2D_PT_MOVE;
    dragWorld({4, 4}, {4, 6});
    expectAt({4, 6}, at(s, 2), "the handle follows");
    expectAt(c.opposite, at(s, 4), "the opposite handle");
    expectAt({6, 4}, at(s, 3), "the anchor stays");
    // The steps pile up over the rounds, so only the newest is looked at.
    EXPECT_EQ("Move Tangents", viewkitUndos.back());
    selectionClear(&modDoc);
  }
}

TEST_F(ShapeToolTest, MovingPointsTakesTheirHandles)
{
  // Open curve: 0 on, 1 handle, 2 on, 3 on, 4 handle, 5 on, 6 handle last.
  std::vector<pt> pts = {{0, 0}, {1, 1}, {2, 0}, {4, 0}, {5, 1}, {6, 0}, {7, 1}};
  shape2dDef *s = addCurve(pts, 0, {1, 4, 6});
  // Claims to be a generated circle only so that the reset to CURVE2D_FREE can be seen.
  s->curves[0]->primitive = CURVE2D_CIRCLE;
  selectPoints(s, {0, 3});
  modDoc.toolId = TOOL_SHAPE2D_PT_MOVE;
  dragWorld({0, 0}, {0, 2});
  // Point 0 takes its neighbour handles 1 and, around the end, 6, even though the curve is open.
  // Point 3 takes only 4, since its other neighbour, 2, is on the curve and unselected.
  const pt moved[] = {{0, 2}, {1, 3}, {2, 0}, {4, 2}, {5, 3}, {6, 0}, {7, 3}};
  for (int i = 0; i < 7; i++)
    expectAt(moved[i], at(s, i), "210: both selected points with their handles, the last point cyclically");
  EXPECT_EQ(CURVE2D_FREE, s->curves[0]->primitive) << "a moved on-curve point frees a generated curve";
  // Both points are still selected, but this tool moves just the one under the pointer: 0 goes up
  // by 2 with handles 1 and 6, while 3 and 4 stay.
  modDoc.toolId = TOOL_SHAPE2D_PT_SELECT;
  dragWorld({0, 2}, {0, 4});
  const pt grabbed[] = {{0, 4}, {1, 5}, {2, 0}, {4, 2}, {5, 3}, {6, 0}, {7, 5}};
  for (int i = 0; i < 7; i++)
    expectAt(grabbed[i], at(s, i), "209: only the grabbed one");
  EXPECT_EQ((std::vector<std::string>{"Move Points", "Move Points"}), viewkitUndos);
}

TEST_F(ShapeToolTest, AClickOnASelectedPoint)
{
  shape2dDef *s = addSquare(0, 0);
  selectPoints(s, {0});
  modDoc.toolId = TOOL_SHAPE2D_PT_SELECT;
  clickWorld({2, 2});
  EXPECT_FALSE(modDoc.selection) << "209 deselects it";
  EXPECT_TRUE(viewkitUndos.empty());
  // The first click removed the record, so it is put back before the same click is tried with the
  // move tool.
  selectPoints(s, {0});
  modDoc.toolId = TOOL_SHAPE2D_PT_MOVE;
  clickWorld({2, 2});
  EXPECT_TRUE(modDoc.selection);
  EXPECT_TRUE(viewkitUndos.empty()) << "210 keeps no step of a click that moved nothing";
}

TEST_F(ShapeToolTest, SelectingAPointShowsItsHandlesOnly)
{
  // Two cubic spans: on-curve 0 and 3, handles 1, 2, 4, 5.
  shape2dDef *s = addCurve({{0, 0}, {1, 2}, {3, 2}, {4, 0}, {3, -2}, {1, -2}}, 1, {1, 2, 4, 5});
  selectPoints(s, {});
  modDoc.toolId = TOOL_SHAPE2D_PT_SELECT;
  // Reads the points' shown flags, which are separate from the records in modDoc.selection.
  auto shown = [s] {
    std::vector<int> out;
    for (int i = 0; i < 6; i++)
      out.push_back(s->curves[0]->points[i].selected);
    return out;
  };
  clickWorld({0, 0});
  // Point 0 shows its handles 1 and, around the closed end, 5; handles 2 and 4 of the other anchor
  // are hidden, and both on-curve points stay visible. The click on point 3 turns this round.
  EXPECT_EQ((std::vector<int>{1, 1, 0, 1, 0, 1}), shown());
  EXPECT_EQ("vertex :\nx=0\ny=0\nonCurve", viewkitInfo);
  clickWorld({4, 0});
  EXPECT_EQ((std::vector<int>{1, 0, 1, 1, 1, 0}), shown());
  ASSERT_TRUE(modDoc.selection);
  EXPECT_EQ(3, ((selectionDef *)modDoc.selection->item)->index);
  EXPECT_FALSE(modDoc.selection->next);
  EXPECT_TRUE(logHas("point: select vertex nu 3"));
}

TEST_F(ShapeToolTest, AddingAPoint)
{
  addSquare(0, 0);
  shape2dDef *b = addSquare(10, 0);
  modDoc.selKind = SEL_SHAPE_POINTS;
  modDoc.toolId = TOOL_SHAPE2D_PT_ADD;
  // Nothing is selected yet, so the click beside the first square's top edge has to bring up this
  // message and add no point.
  uikitIdleSteps({[] {
    EXPECT_EQ("Please, select a Curve before adding points.", stddlgText());
    stddlgClickButton("Ok");
  }});
  clickWorld({0, 2.2f});
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_TRUE(viewkitUndos.empty());
  b->curves[0]->primitive = CURVE2D_RECT;
  selectPoints(b, {0});
  // One pixel above b's top edge from (12, 2) to (8, 2); the new point is placed on the edge
  // itself, at (10, 2).
  clickWorld({10, 2.2f});
  EXPECT_EQ(5, b->curves[0]->count);
  EXPECT_EQ(CURVE2D_FREE, b->curves[0]->primitive);
  ASSERT_TRUE(modDoc.selection);
  selectionDef *r = (selectionDef *)modDoc.selection->item;
  EXPECT_EQ(b->curves[0], r->curve);
  // The index is taken from the new record, so the test does not depend on where in the curve the
  // point went.
  expectAt({10, 2}, at(b, r->index), "on the nearest span");
  EXPECT_EQ(std::vector<std::string>{"Add Point"}, viewkitUndos);
}

// ---- overlay and popups ----

TEST_F(ShapeToolTest, TheOverlayOfShapesAndOfPoints)
{
  modDoc.toolId = TOOL_SHAPE2D_SELECT;
  // A shape of two curves, selected, and an unselected square; a circle of
  // four cubic spans beside.
  shape2dDef *two = addSquare(-5, 0);
  curve2dDef *inner = curve2dNewRect(1, 1);
  curve2dTranslate(inner, -5, 0);
  shape2dAddCurve(two, inner);
  addSquare(5, 0);
  curve2dDef *circle = curve2dNewCircle(3);
  curve2dTranslate(circle, 0, 4);
  shape2dDef *round = shape2dNew();
  shape2dAddCurve(round, circle);
  shapeSetAdd(set(), round);
  selectShapes({two});
  drawAll();
  uikitExpectGolden(win, "shapes2d.ppm", 0, 0, 200, 150, "views");
  // The circle flattens into 24 lines at 6 steps per span.
  poly2dDef *p = curve2dToPoly2d(circle, modDoc.splineRes / 2);
  ASSERT_TRUE(p);
  EXPECT_EQ(24, p->count);
  poly2dFree(p);
  // Kind 7: handles of the edited shape and tangent lines of a selected point.
  selectPoints(round, {0});
  // selectPoints only adds the record; which handles are shown is set on the points, so this call
  // is needed for the picture.
  curve2dSelectWithHandles(circle, 0);
  drawAll();
  uikitExpectGolden(win, "shapepoints2d.ppm", 0, 0, 200, 150, "views");
}

TEST_F(ShapeToolTest, TheOverlaySkipsCurvesWithoutOnCurvePoints)
{
  // Only handles, shown nowhere, and a record beyond its curve: the overlay
  // adds nothing to the view.
  shape2dDef *s = addCurve({{0, 0}, {1, 1}}, 1, {0, 1});
  // addCurve shows each point it makes, so both flags are cleared by hand.
  s->curves[0]->points[0].selected = s->curves[0]->points[1].selected = 0;
  // The curve has two points, so index 5 lies past its end; the drawing has to pass the record
  // over instead of reading there.
  selectPoints(s, {5});
  modDoc.toolId = TOOL_SHAPE2D_PT_SELECT;
  // The reference picture is taken with the overlay removed, then the real one is put back, so the
  // overlay is the only difference between the two grabs.
  viewSetOverlay(OVERLAY_SHAPE2D, NULL);
  drawAll();
  std::vector<uint32_t> without = uikitGrab(win, 0, 0, 200, 150);
  viewSetOverlay(OVERLAY_SHAPE2D, shape2dDraw);
  drawAll();
  EXPECT_EQ(without, uikitGrab(win, 0, 0, 200, 150));
}

TEST_F(ShapeToolTest, PopupsGreyWhatNeedsASelection)
{
  shape2dDef *a = addSquare(0, 0);
  modDoc.toolId = TOOL_SHAPE2D_SELECT;
  int x, y;
  pixel(6, 6, &x, &y);
  // S is -1 because shapekitItemKinds gives that for a separator.
  const int P = MENU_PLAIN, G = MENU_GREYED, S = -1;
  struct {
    const char *what;
    std::vector<shape2dDef *> shapes;
    std::vector<int> kinds;
  } cases[] = {
      {"nothing selected", {}, {P, S, P, G, S, P, G, S, G, G, G, G, G, S, G, G}},
      {"one shape", {a}, {P, S, P, P, S, P, P, S, P, P, P, P, P, S, G, P}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    selectShapes(c.shapes);
    if (c.shapes.empty()) {  // once through the views' dispatch
      harnessMouseDown(win, x, y, RAW_BUTTON_RIGHT);
      harnessMouseUp(win, x, y, RAW_BUTTON_RIGHT);
      harnessDrain();
    } else {
      shape2dTool(VIEW_EV_RIGHT_DOWN, x, y, 0, &views[0]);
    }
    EXPECT_EQ(c.kinds, shapekitItemKinds(shapePopupMenu()));
    EXPECT_TRUE(shapePopupMenu()->menu.isOpen);
    // The popup is left open by the press, so it is closed and dropped from dlg before the next
    // round opens it again.
    popupMenuClose(shapePopupMenu());
    dlg.popup = NULL;
  }
  selectPoints(a, {0});
  shape2dTool(VIEW_EV_RIGHT_DOWN, x, y, 0, &views[0]);
  // With a single point selected, entries 10 and 11 stay grey while the last one, 12, is
  // available.
  EXPECT_EQ((std::vector<int>{P, S, P, S, P, P, S, P, P, P, G, G, P}), shapekitItemKinds(shapePointPopupMenu()));
  EXPECT_STREQ("Bevel tool", shapePointPopupMenu()->menu.items[12].label);
  popupMenuClose(shapePointPopupMenu());
  dlg.popup = NULL;
}

}  // namespace
