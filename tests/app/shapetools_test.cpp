// The shape tools and panels as the program wires them: the shell started
// on the staged installation, the shape mode entered from the object toolbox
// and its tools driven by view events; then the panels the area picks for
// the shape selection, their fields run through their own callbacks.
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "curve3d.h"
#include "mainwin.h"
#include "paramarea.h"
#include "shape2d.h"
#include "shapepnl.h"
#include "shapetool.h"
#include "toolboxids.h"

namespace {

class ShapePanelTest : public shellStartTest {
 protected:
  void start()
  {
    ASSERT_EQ(1, startStaged("shapepanels"));
    modDoc.shapeSet = shapeSetNew();
  }
  void TearDown() override
  {
    appShutdown();
    shellStartTest::TearDown();
  }
  shape2dDef *add(curve2dDef *c, int kind, float p1, float p2)
  {
    c->primitive = (uint8_t)kind;
    c->param1 = p1;
    c->param2 = p2;
    shape2dDef *s = shape2dNew();
    shape2dAddCurve(s, c);
    shapeSetAdd(modDoc.shapeSet, s);
    return s;
  }
  void selectShapes(std::vector<shape2dDef *> shapes, int tool = TOOL_SHAPE2D_SELECT)
  {
    selectionClear(&modDoc);
    modDoc.selKind = SEL_SHAPES;
    modDoc.toolId = tool;
    for (shape2dDef *s : shapes) {
      selectionDef *r = selectionNew(NULL);
      r->shape = s;
      r->curve = s->curves[0];
      listAdd(&modDoc.selection, r);
    }
    rebuildParamArea();
  }
  std::vector<std::string> shownTitles()
  {
    std::vector<std::string> titles;
    for (listDef *n = getParamArea()->scrollPanel.children; n; n = n->next)
      titles.push_back(((graphObjDef *)n->item)->box.title);
    return titles;
  }
  graphObjDef *field(int panel, int n) { return paramField(paramPanel(panel), n); }
  int key() { return mainDialog.windowKey; }
  graphObjDef *frontView() { return appkitFrontView(); }
  void pixel(float x, float y, int *px, int *py) { appkitFrontPixel(x, y, px, py); }
  void dragWorld(float x0, float y0, float x1, float y1)
  {
    int a, b, c, d;
    pixel(x0, y0, &a, &b);
    pixel(x1, y1, &c, &d);
    harnessMouseDown(key(), a, b);
    harnessMouseMove(key(), (a + c) / 2, (b + d) / 2);
    harnessMouseMove(key(), c, d);
    harnessMouseUp(key(), c, d);
    harnessDrain();
  }
  // Opens the view popup of the front view by a right click near its
  // corner and picks label (or sub in label's submenu).
  void popup(const char *label, const char *sub = NULL)
  {
    graphObjDef *v = frontView();
    harnessClick(key(), v->left + 10, v->top + v->height - 10, RAW_BUTTON_RIGHT);
    harnessDrain();
    appkitPickPopup(label, sub);
  }
  void setFloat(int panel, int n, float v)
  {
    graphObjDef *f = field(panel, n);
    ASSERT_TRUE(f && f->type == GO_FLOAT_SPIN);
    f->floatSpin.value = v;
    f->floatSpin.callback(f);
  }
  void pressWith(int panel, std::vector<const char *> texts)
  {
    size_t n = 0;
    for (; n < texts.size(); n++) {
      graphObjDef *f = field(panel, (int)n);
      ASSERT_TRUE(f && f->type == GO_INPUT);
      snprintf(f->input.text, sizeof f->input.text, "%s", texts[n]);
    }
    graphObjDef *b = field(panel, (int)n);
    ASSERT_TRUE(b && b->type == GO_BUTTON);
    b->button.callback(b);
  }
};

void expectPoint(float x, float y, const curve2dPointDef &p, const char *what)
{
  EXPECT_NEAR(x, p.x, 1e-3) << what;
  EXPECT_NEAR(y, p.y, 1e-3) << what;
}

// The short point toolbox's last entry, back to the curves.  ORDER POINTTBX
enum { PT_RETURN = 9 };

// The shape mode entered from the object toolbox; a rectangle added by the
// column's Add, the tools picked from the views' popups and driven by
// drags and clicks; a circle added from the popup and its radius typed in
// its panel.
TEST_F(ShapePanelTest, TheProgramWiresTheShapeTools)
{
  ASSERT_EQ(1, startStaged("shapetools"));
  harnessDrain();
  appkitClickBar(getModeSelectorToolbox(), MODE_OBJECTS);
  appkitClickBar(getModeToolbox(), OBJ_POLYGON);
  ASSERT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);
  ASSERT_TRUE(modDoc.shapeSet);
  ASSERT_TRUE(frontView());
  modDoc.gridStep[0] = modDoc.gridStep[1] = 1.0f;
  viewOf(frontView())->zoom = 4.0f;

  uikitIdleSteps({[] { stddlgClickButton("Rectangle"); }});
  appkitClickBar(getModeToolbox(), S_ADD);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(1, modDoc.shapeSet->count);
  shape2dDef *rect = modDoc.shapeSet->shapes[0];
  curve2dDef *c = rect->curves[0];
  ASSERT_EQ(1, listCount(modDoc.selection));
  ASSERT_EQ(TOOL_SHAPE2D_MOVE, modDoc.toolId);
  // Move: point 0 onto the grid node (8, 7); the rest by as much.
  curve2dPointDef p0 = c->points[0], p2 = c->points[2];
  dragWorld(p0.x, p0.y, 8.2f, 6.9f);
  EXPECT_FLOAT_EQ(8.0f, c->points[0].x);
  EXPECT_FLOAT_EQ(7.0f, c->points[0].y);
  EXPECT_FLOAT_EQ(p2.x + 8.0f - p0.x, c->points[2].x);
  EXPECT_EQ("Move Shapes", appkitLastUndo());
  // Free scale: point 0 twice as far from the centre.
  popup("Scale curves tool");
  ASSERT_EQ(TOOL_SHAPE2D_FREE_SCALE, modDoc.toolId);
  float centre[2];
  shape2dCenter(rect, centre);
  p0 = c->points[0];
  dragWorld(p0.x, p0.y, 2 * p0.x - centre[0], 2 * p0.y - centre[1]);
  EXPECT_NEAR(2 * p0.x - centre[0], c->points[0].x, 1e-3);
  EXPECT_NEAR(2 * p0.y - centre[1], c->points[0].y, 1e-3);
  EXPECT_EQ("Scale shape", appkitLastUndo());
  // Rotate a quarter turn about the centre.
  popup("Rotate curves tool");
  ASSERT_EQ(TOOL_SHAPE2D_ROTATE, modDoc.toolId);
  shape2dCenter(rect, centre);
  p0 = c->points[0];
  float rx = p0.x - centre[0], ry = p0.y - centre[1];
  dragWorld(p0.x, p0.y, centre[0] - ry, centre[1] + rx);
  EXPECT_NEAR(centre[0] - ry, c->points[0].x, 1e-2);
  EXPECT_NEAR(centre[1] + rx, c->points[0].y, 1e-2);
  EXPECT_EQ("Rotate shapes", appkitLastUndo());
  // Points of the selected rectangle: click point 1, drag it onto (-3, 2).
  popup("Edit Ctrl points toolbox");
  ASSERT_EQ(TOOL_SHAPE2D_PT_SELECT, modDoc.toolId);
  ASSERT_EQ(SEL_SHAPE_POINTS, modDoc.selKind);
  ASSERT_EQ(rect, modDoc.selectedShape);
  curve2dPointDef p1 = c->points[1];
  int x, y;
  pixel(p1.x, p1.y, &x, &y);
  harnessClick(key(), x, y);
  harnessDrain();
  ASSERT_EQ(1, listCount(modDoc.selection));
  EXPECT_EQ(1, ((selectionDef *)modDoc.selection->item)->index);
  popup("Move points tool");
  ASSERT_EQ(TOOL_SHAPE2D_PT_MOVE, modDoc.toolId);
  dragWorld(p1.x, p1.y, -3.1f, 2.1f);
  EXPECT_FLOAT_EQ(-3.0f, c->points[1].x);
  EXPECT_FLOAT_EQ(2.0f, c->points[1].y);
  EXPECT_EQ("Move Points", appkitLastUndo());
  // Back to the curves; a circle from the popup, its radius typed.
  ASSERT_EQ(PT_RETURN + 1, getModeToolbox()->toolBar.count);
  appkitClickBar(getModeToolbox(), PT_RETURN);
  ASSERT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);
  ASSERT_EQ(SEL_SHAPES, modDoc.selKind);
  popup("Add Curve", "Circle");
  ASSERT_EQ(2, modDoc.shapeSet->count);
  shape2dDef *circle = modDoc.shapeSet->shapes[1];
  ASSERT_EQ((std::vector<std::string>{"Shape", "Sel. Shapes", "Move", "Circle"}), shownTitles());
  appkitTypeInto(field(PP_CIRCLE, 0), "4");
  EXPECT_FLOAT_EQ(4.0f, circle->curves[0]->param1);
  EXPECT_NEAR(4.0f, circle->curves[0]->points[0].x, 1e-4);
  EXPECT_EQ("Circle Shape, change radius", appkitLastUndo());
}

TEST_F(ShapePanelTest, TheAreaShowsThePanelsOfTheShapeSelection)
{
  start();
  shape2dDef *circle = add(curve2dNewCircle(2), CURVE2D_CIRCLE, 2, 0);
  shape2dDef *square = add(curve2dNewRect(4, 4), CURVE2D_RECT, 4, 4);
  shape2dDef *poly = add(curve2dNewPolygon(3, 5), CURVE2D_POLYGON, 5, 3);
  const struct {
    std::vector<shape2dDef *> shapes;
    int tool;
    std::vector<std::string> titles;
  } cases[] = {
      {{}, TOOL_SHAPE2D_SELECT, {"Shape"}},
      {{circle}, TOOL_SHAPE2D_SELECT, {"Shape", "Sel. Shapes", "Circle"}},
      {{square}, TOOL_SHAPE2D_MOVE, {"Shape", "Sel. Shapes", "Move", "Rectangle"}},
      {{poly}, TOOL_SHAPE2D_ROTATE, {"Shape", "Sel. Shapes", "Rotate", "Polygon"}},
      {{circle, square}, TOOL_SHAPE2D_FREE_SCALE, {"Shape", "Sel. Shapes", "Free Scale"}},
      {{square}, TOOL_SHAPE2D_UNIF_SCALE, {"Shape", "Sel. Shapes", "Unif. Scale", "Rectangle"}},
  };
  for (const auto &c : cases) {
    selectShapes(c.shapes, c.tool);
    EXPECT_EQ(c.titles, shownTitles());
  }
  // The counts and the box of two squares' worth.
  selectShapes({square, circle});
  EXPECT_STREQ("3", field(PP_SHAPE, 0)->input.text);
  EXPECT_STREQ("2", field(PP_SHAPE, 1)->input.text);
  EXPECT_STREQ("16", field(PP_SHAPE, 2)->input.text);
  EXPECT_FLOAT_EQ(0.0f, field(PP_SEL_SHAPES, 0)->floatSpin.value);
  EXPECT_STREQ("2", field(PP_SEL_SHAPES, 2)->input.text);
  // Typing a centre moves the selected shapes.
  setFloat(PP_SEL_SHAPES, 0, 5.0f);
  expectPoint(7, 2, square->curves[0]->points[0], "moved along x");
  // Points: one selected point shows its panel.
  selectionClear(&modDoc);
  modDoc.selKind = SEL_SHAPE_POINTS;
  selectionDef *r = selectionNew(NULL);
  r->curve = poly->curves[0];
  r->index = 1;
  listAdd(&modDoc.selection, r);
  rebuildParamArea();
  EXPECT_EQ((std::vector<std::string>{"Shape", "Sel. Point"}), shownTitles());
  EXPECT_FLOAT_EQ(poly->curves[0]->points[1].x, field(PP_SHAPE_POINT, 0)->floatSpin.value);
}

TEST_F(ShapePanelTest, ANewRadiusKeepsTheCircleWhereItWasMoved)
{
  start();
  shape2dDef *s = add(curve2dNewCircle(2), CURVE2D_CIRCLE, 2, 0);
  mat23Def m;
  shape2dTransform(s, mat23Rotate(&m, 90));
  shape2dMove(s, 10, 5);
  selectShapes({s});
  ASSERT_EQ((std::vector<std::string>{"Shape", "Sel. Shapes", "Circle"}), shownTitles());
  EXPECT_FLOAT_EQ(2.0f, field(PP_CIRCLE, 0)->floatSpin.value);
  setFloat(PP_CIRCLE, 0, 3.0f);
  ASSERT_EQ(1, s->count);
  curve2dDef *c = s->curves[0];
  EXPECT_EQ(CURVE2D_CIRCLE, c->primitive);
  EXPECT_FLOAT_EQ(3.0f, c->param1);
  float centre[2];
  curve2dCenter(c, centre);
  EXPECT_NEAR(10.0f, centre[0], 1e-3);
  EXPECT_NEAR(5.0f, centre[1], 1e-3);
  // Turned a quarter: the first point at (0, 3) from the centre.
  expectPoint(10, 8, c->points[0], "the old placement");
  EXPECT_EQ(c, ((selectionDef *)modDoc.selection->item)->curve) << "the record names the new curve";
  ASSERT_GT(modDoc.undoCount, 0);
  const undoEntryDef &last = modDoc.undoRing[(modDoc.undoStart + modDoc.undoCount - 1) % UNDO_RING_SIZE];
  EXPECT_STREQ("Circle Shape, change radius", last.message);
}

TEST_F(ShapePanelTest, APointTypedInMovesAnOnCurvePointOnly)
{
  start();
  curve2dDef *c = curve2dNew(4);
  const curve2dPointDef pts[4] = {{0, 0, 1, 1, 0, 0}, {1, 1, 0, 1, 0, 0}, {3, 1, 0, 1, 0, 0}, {4, 0, 1, 1, 0, 0}};
  for (int i = 0; i < 4; i++)
    c->points[i] = pts[i];
  shape2dDef *s = add(c, CURVE2D_FREE, 0, 0);
  c = s->curves[0];
  selectionClear(&modDoc);
  modDoc.selKind = SEL_SHAPE_POINTS;
  modDoc.selectedShape = s;
  selectionDef *r = selectionNew(NULL);
  r->curve = c;
  r->index = 1;
  listAdd(&modDoc.selection, r);
  rebuildParamArea();
  graphObjDef *choice = field(PP_SHAPE_POINT, 2);
  ASSERT_TRUE(choice && choice->type == GO_COMBO);
  field(PP_SHAPE_POINT, 0)->floatSpin.value = 7;
  choice->combo.selected = 2;
  choice->combo.callback(choice);
  expectPoint(1, 1, c->points[1], "a control point stays");
  EXPECT_EQ(2, c->points[1].continuity);
  // The on-curve point takes its handle along.
  r->index = 0;
  refreshParamArea();
  setFloat(PP_SHAPE_POINT, 1, 2.0f);
  expectPoint(0, 2, c->points[0], "moved");
  expectPoint(1, 3, c->points[1], "its handle");
  expectPoint(4, 0, c->points[3], "the open curve's last point is no neighbour");
}

TEST_F(ShapePanelTest, TurnsAndScalesActAboutTheMeanOfTheCentres)
{
  start();
  shape2dDef *a = add(curve2dNewRect(2, 2), CURVE2D_RECT, 2, 2);
  shape2dDef *b = add(curve2dNewRect(2, 2), CURVE2D_RECT, 2, 2);
  shape2dMove(b, 10, 0);
  selectShapes({a, b}, TOOL_SHAPE2D_ROTATE);
  pressWith(PP_SHAPE_ROTATE, {"90"});
  float ca[2], cb[2];
  shape2dCenter(a, ca);
  shape2dCenter(b, cb);
  EXPECT_NEAR(5.0f, ca[0], 1e-3);
  EXPECT_NEAR(-5.0f, ca[1], 1e-3);
  EXPECT_NEAR(5.0f, cb[0], 1e-3);
  EXPECT_NEAR(5.0f, cb[1], 1e-3);
  // A typed angle beyond a turn comes back into the tables' range.
  selectShapes({a, b}, TOOL_SHAPE2D_ROTATE);
  pressWith(PP_SHAPE_ROTATE, {"-450"});
  shape2dCenter(a, ca);
  EXPECT_NEAR(0.0f, ca[0], 1e-3);
  EXPECT_NEAR(0.0f, ca[1], 1e-3);
  selectShapes({a, b}, TOOL_SHAPE2D_UNIF_SCALE);
  pressWith(PP_SHAPE_UNIF_SCALE, {"0"});
  expectPoint(5, 0, a->curves[0]->points[0], "collapsed onto the pivot");
  selectShapes({a, b}, TOOL_SHAPE2D_MOVE);
  pressWith(PP_SHAPE_MOVE, {"1", "-2"});
  expectPoint(6, -2, b->curves[0]->points[2], "moved");

  // A number past the float range is refused with a warning naming its
  // field under the panel's title; the shapes stay.
  const std::string range = " is out of range (-3.40282e+38 to 3.40282e+38).";
  struct {
    int panel, tool;
    std::vector<const char *> typed;
    std::string warning;
  } refused[] = {
      {PP_SHAPE_MOVE, TOOL_SHAPE2D_MOVE, {"1", "nan"}, "dy: nan" + range},
      {PP_SHAPE_FREE_SCALE, TOOL_SHAPE2D_FREE_SCALE, {"1e39", "1"}, "sx: 1e39" + range},
      {PP_SHAPE_UNIF_SCALE, TOOL_SHAPE2D_UNIF_SCALE, {"-inf"}, "s: -inf" + range},
      {PP_SHAPE_ROTATE, TOOL_SHAPE2D_ROTATE, {"nan"}, "Rotate by: nan" + range},
  };
  for (auto &r : refused) {
    SCOPED_TRACE(r.warning);
    selectShapes({a, b}, r.tool);
    static std::string warned;
    warned.clear();
    uikitIdleSteps({[] {
      warned = stddlgText();
      stddlgClickButton("Ok");
    }});
    pressWith(r.panel, r.typed);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(r.warning, warned);
    expectPoint(6, -2, b->curves[0]->points[2], "unmoved");
  }
}

}  // namespace
