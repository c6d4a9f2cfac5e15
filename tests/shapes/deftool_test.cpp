// The deformers' view tool and lattice drawing through the views' dispatch:
// picking and moving lattice points of a box's lattice, editing the Tube's
// curve, the overlay and the Tube curve popup.  Views 0 (front, looking
// along z) and 2 (top, looking along y) at zoom 20, grid step 1.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

#include "actlog.h"
#include "curve3d.h"
#include "deformer.h"
#include "deftool.h"
#include "lattice.h"
#include "menu.h"
#include "objgen.h"
#include "shapetool.h"
#include "viewkit.h"
#include "viewpopup.h"

namespace {

std::string defInfoSeen;
int defRefreshes, curveDrawn;

class DeformerToolTest : public viewTest {
 protected:
  deformerDef *d = &modDoc.deformer;
  modObjDef *obj = NULL;

  void SetUp() override
  {
    viewTest::SetUp();
    shapeToolsInstall();
    defInfoSeen.clear();
    defRefreshes = curveDrawn = 0;
    viewHooks.infoText = [](int, const char *t) {
      if (t)
        defInfoSeen = t;
    };
    viewHooks.refreshAll = [] { return ++defRefreshes; };
    viewHooks.selBoxSize = [] { return 3; };
    viewHooks.undoRecord = [](int, const char *, int) { return 1; };
    viewkitLogOpen();
    openViews();
    for (int i = 0; i < 3; i++)
      view(i)->zoom = 20.0f;
    modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;
    // A box of 2 x 2 x 4 about the origin, selected, under a lattice.
    vec3dDef size = {2, 2, 4};
    obj = modObjNew(&modDoc, CSG3D_MESH, "box", obj3dNewBox(&size, 2, 2, 4));
    listAppend(&modDoc.selection, selectionNew(obj));
  }
  void TearDown() override
  {
    deformerToolReset();
    logClose();
    viewTest::TearDown();
  }
  // The Free deformer's lattice of nx x ny x nz spans, tool 106.
  void openFree(int nx, int ny, int nz)
  {
    ASSERT_EQ(1, deformerSetup(&modDoc, nx, ny, nz));
    modDoc.toolId = TOOL_FREE_DEFORM;
    modDoc.selKind = SEL_VERTICES;
  }
  // The Tube of n points, tool 244.
  void openTube(int n)
  {
    ASSERT_EQ(1, deformerSetup(&modDoc, 1, 1, 3 * n - 3));
    deformerTubeCurve(n);
    d->latticeVisible = 0;
    modDoc.toolId = TOOL_TUBE;
    modDoc.selKind = SEL_CURVE3D;
  }
  void pixel(int v, float x, float y, float z, int *px, int *py) { viewkitPixel(&views[v], x, y, z, px, py); }
  void click(int v, float x, float y, float z, int shift = 0)
  {
    int px, py;
    pixel(v, x, y, z, &px, &py);
    if (shift)
      harnessKeyDown(win, ZVK_SHIFT);
    harnessClick(win, px, py);
    harnessDrain();
    if (shift)
      harnessKeyUp(win, ZVK_SHIFT);
  }
  void dragPixels(int x0, int y0, int x1, int y1)
  {
    harnessMouseDown(win, x0, y0);
    harnessMouseMove(win, (x0 + x1) / 2, (y0 + y1) / 2);
    harnessMouseMove(win, x1, y1);
    harnessMouseUp(win, x1, y1);
    harnessDrain();
  }
  void drag(int v, vec3dDef from, vec3dDef to)
  {
    int x0, y0, x1, y1;
    pixel(v, from.x, from.y, from.z, &x0, &y0);
    pixel(v, to.x, to.y, to.z, &x1, &y1);
    dragPixels(x0, y0, x1, y1);
  }
  std::vector<int> selectedPoints()
  {
    std::vector<int> out;
    for (int i = 0; i < d->pointCount; i++)
      if (d->pointSelected[i])
        out.push_back(i);
    return out;
  }
  std::vector<int> selectedRecords()
  {
    std::vector<int> out;
    for (listDef *l = modDoc.selection; l; l = l->next)
      out.push_back(((selectionDef *)l->item)->index);
    return out;
  }
  void selectRecord(int index)
  {
    selectionDef *s = selectionNew(NULL);
    s->index = index;
    listAdd(&modDoc.selection, s);
  }
  bool logHas(const std::string &line)
  {
    for (const std::string &l : viewkitLogLines())
      if (l == line)
        return true;
    return false;
  }
  float maxZ()
  {
    float z = -1e9f;
    for (int i = 0; i < obj->mesh.nbVertices; i++)
      z = fmaxf(z, obj->mesh.vertices[i].z);
    return z;
  }
};

void expectDefAt(vec3dDef want, float x, float y, float z, const std::string &what)
{
  EXPECT_NEAR(want.x, x, 1e-4) << what;
  EXPECT_NEAR(want.y, y, 1e-4) << what;
  EXPECT_NEAR(want.z, z, 1e-4) << what;
}

// ---- 106 and 107 ----

TEST_F(DeformerToolTest, SelectingLatticePointsCountsThemAfterEachClick)
{
  // One span each way: the front view sees point (i, j, 0) and (i, j, 1) on
  // one pixel, so each click picks two points.
  openFree(1, 1, 1);
  const struct {
    const char *what;
    float x, y;
    int shift;
    std::vector<int> selected;
  } clicks[] = {
      {"a click selects both points under the pointer", 1, 1, 0, {3, 7}},
      {"Shift adds", -1, -1, 1, {0, 3, 4, 7}},
      {"Shift on selected points takes them away", 1, 1, 1, {0, 4}},
      {"without Shift the click selects exactly what it hits", 1, -1, 0, {1, 5}},
      {"a press on empty space unselects every point", 0, 0, 0, {}},
  };
  for (const auto &c : clicks) {
    click(0, c.x, c.y, 0, c.shift);
    EXPECT_EQ(c.selected, selectedPoints()) << c.what;
    EXPECT_EQ("# selected pt:\n" + std::to_string(c.selected.size()), defInfoSeen) << c.what;
  }
  EXPECT_EQ(5, defRefreshes);
  EXPECT_TRUE(logHas("defor: select"));
}

TEST_F(DeformerToolTest, MovingGrabsTheHigherOfTwoPointsAndMovesEverySelectedOne)
{
  openFree(1, 1, 1);
  click(0, 1, 1, 0);
  ASSERT_EQ((std::vector<int>{3, 7}), selectedPoints());
  modDoc.toolId = TOOL_FREE_DEFORM_2;
  // The pointer ends near (2.3, 1.2): point 7 lands on the grid node (2, 1)
  // at its own depth, point 3 moves by as much.
  drag(0, {1, 1, 0}, {2.3f, 1.2f, 0});
  expectDefAt({2, 1, 2}, d->points[7].x, d->points[7].y, d->points[7].z, "the grabbed point");
  expectDefAt({2, 1, -2}, d->points[3].x, d->points[3].y, d->points[3].z, "the other selected point");
  expectDefAt({1, -1, 2}, d->points[5].x, d->points[5].y, d->points[5].z, "an unselected point");
  EXPECT_EQ("pos:\nx=2\ny=1\nz=2", defInfoSeen);
  EXPECT_TRUE(logHas("defor: move, selected = 7"));
  // The box's corner at (1, 1, 2) follows its lattice corner.
  bool moved = false;
  for (int i = 0; i < obj->mesh.nbVertices; i++) {
    const vertex3dDef &v = obj->mesh.vertices[i];
    if (fabsf(v.x - 2) < 1e-3f && fabsf(v.y - 1) < 1e-3f && fabsf(v.z - 2) < 1e-3f)
      moved = true;
  }
  EXPECT_TRUE(moved);
  // A press on an unselected point grabs nothing: a drag changes nothing.
  std::vector<point3dDef> before(d->points, d->points + d->pointCount);
  drag(0, {-1, -1, 0}, {-3, -3, 0});
  for (int i = 0; i < d->pointCount; i++)
    EXPECT_EQ(before[i].x, d->points[i].x) << i;
}

TEST_F(DeformerToolTest, PanelKindsTakeNoPointerInputInTheViews)
{
  ASSERT_EQ(1, deformerSetup(&modDoc, 1, 1, 10));
  d->latticeVisible = 1;
  std::fill(d->pointSelected, d->pointSelected + d->pointCount, 1);
  std::vector<point3dDef> before(d->points, d->points + d->pointCount);
  for (int tool = TOOL_STRETCH; tool <= TOOL_SHEAR; tool++) {
    modDoc.toolId = tool;
    drag(0, {1, 1, 0}, {3, 3, 0});
  }
  for (int i = 0; i < d->pointCount; i++)
    EXPECT_EQ(before[i].x, d->points[i].x) << i;
  EXPECT_EQ(0, defRefreshes);
  // The right button opens the View popup.
  int x, y;
  pixel(0, 3, 3, 0, &x, &y);
  harnessMouseDown(win, x, y, RAW_BUTTON_RIGHT);
  harnessMouseUp(win, x, y, RAW_BUTTON_RIGHT);
  harnessDrain();
  EXPECT_TRUE(viewPopupMenu()->menu.isOpen);
  popupMenuClose(viewPopupMenu());
  dlg.popup = NULL;
}

// ---- 244 ----

TEST_F(DeformerToolTest, TubeClicksSelectAndUnselectOnCurvePoints)
{
  openTube(2);
  curve3dDef *c = modDoc.curve3d;
  ASSERT_EQ(4, c->count);
  // The top view sees the curve along z; point 3 is the top end.
  click(2, 0, 0, 2);
  EXPECT_EQ(std::vector<int>{3}, selectedRecords());
  EXPECT_EQ("vertex :\nx=0\ny=0\nz=2", defInfoSeen);
  // Handles are never picked by a click of their own.
  click(2, c->points[1].x, c->points[1].y, c->points[1].z);
  EXPECT_EQ(std::vector<int>{3}, selectedRecords());
  // A click without a move on the selected point unselects it.
  click(2, 0, 0, 2);
  EXPECT_TRUE(selectedRecords().empty());
  expectDefAt({0, 0, 2}, c->points[3].x, c->points[3].y, c->points[3].z, "nothing moved");
}

TEST_F(DeformerToolTest, TubeDragsMoveCurvePointsAndLayTheLatticeAlongThem)
{
  openTube(3);
  curve3dDef *c = modDoc.curve3d;
  ASSERT_EQ(7, c->count);
  float top = maxZ();
  // The middle point, Continuous, carries both its handles.
  selectRecord(3);
  std::vector<curve3dPointDef> before(c->points, c->points + c->count);
  drag(2, {0, 0, 0}, {1.2f, 0, 0});
  for (int i : {2, 3, 4})
    EXPECT_NEAR(before[i].x + 1, c->points[i].x, 1e-5) << i;
  for (int i : {0, 1, 5, 6})
    EXPECT_EQ(before[i].x, c->points[i].x) << i;
  EXPECT_EQ("vertex :\nx=1\ny=0\nz=0", defInfoSeen);
  EXPECT_EQ(std::vector<int>{3}, selectedRecords()) << "a drag keeps the selection";
  // The middle layer's centre follows the curve.
  int mid = 3 * 4;
  EXPECT_NEAR(1.0f, (d->points[mid].x + d->points[mid + 3].x) / 2, 1e-4);
  EXPECT_NEAR(top, maxZ(), 0.05f) << "the ends stay";
  // A Smooth point: its handle dragged mirrors the other one through it.
  c->points[3].continuity = CURVE_SMOOTH;
  vec3dDef h = {c->points[2].x, c->points[2].y, c->points[2].z};
  drag(2, h, {h.x - 1, h.y, h.z});
  EXPECT_NEAR(2 * c->points[3].x - c->points[2].x, c->points[4].x, 1e-5);
  EXPECT_NEAR(2 * c->points[3].z - c->points[2].z, c->points[4].z, 1e-5);
  // Space lays the lattice along the curve again, from its rest grid.
  latticeReset(d);
  std::vector<point3dDef> atRest(d->points, d->points + d->pointCount);
  deformerTool(VIEW_EV_KEY, 0, 0, ' ', &views[2]);
  EXPECT_NE(atRest[mid].x, d->points[mid].x);
}

TEST_F(DeformerToolTest, TheTubePopupRunsTheCurveModesCommands)
{
  openTube(2);
  int x, y;
  pixel(2, 3, 0, 3, &x, &y);
  const int P = MENU_PLAIN, G = MENU_GREYED, S = -1;
  for (int withSelection : {0, 1}) {
    if (withSelection)
      selectRecord(3);
    harnessMouseDown(win, x, y, RAW_BUTTON_RIGHT);
    harnessMouseUp(win, x, y, RAW_BUTTON_RIGHT);
    harnessDrain();
    graphObjDef *m = deformerCurvePopupMenu();
    ASSERT_TRUE(m->menu.isOpen);
    std::vector<int> kinds;
    for (int i = 0; i < m->menu.count; i++)
      kinds.push_back(m->menu.items[i].label ? m->menu.items[i].kind : S);
    EXPECT_EQ((std::vector<int>{P, S, withSelection ? P : G, P}), kinds);
    EXPECT_STREQ("View", m->menu.items[0].label);
    EXPECT_STREQ("Point Type", m->menu.items[2].label);
    EXPECT_STREQ("Show", m->menu.items[3].label);
    graphObjDef *type = m->menu.items[2].submenu;
    if (withSelection) {
      ASSERT_TRUE(type);
      graphObjCall(type->menu.items[2].callback, type);
      EXPECT_EQ(CURVE_SMOOTH, modDoc.curve3d->points[3].continuity);
      graphObjDef *show = m->menu.items[3].submenu;
      graphObjCall(show->menu.items[1].callback, show);
      EXPECT_EQ(1, modDoc.curve3d->points[1].selected) << "All points shows the handles";
    }
    popupMenuClose(m);
    dlg.popup = NULL;
  }
}

// ---- drawing ----

TEST_F(DeformerToolTest, TheOverlayDrawsTheTubesCurveButNoHiddenLattice)
{
  openTube(2);
  viewSetOverlay(OVERLAY_CURVE3D, [](graphObjDef *) { curveDrawn++; });
  drawAll();
  std::vector<uint32_t> hidden = uikitGrab(win, 0, 0, 2 * vw, 2 * vh);
  EXPECT_EQ(4, curveDrawn) << "the curve in every view";
  d->latticeVisible = 1;
  drawAll();
  EXPECT_NE(hidden, uikitGrab(win, 0, 0, 2 * vw, 2 * vh));
  // Hidden, the lattice adds nothing to the views: the same pixels as with
  // no overlay at all.
  d->latticeVisible = 0;
  viewSetOverlay(OVERLAY_DEFORMER, NULL);
  drawAll();
  EXPECT_EQ(hidden, uikitGrab(win, 0, 0, 2 * vw, 2 * vh));
  EXPECT_EQ(8, curveDrawn);
}

TEST_F(DeformerToolTest, GoldenTwistedLatticeOverABox)
{
  ASSERT_EQ(1, deformerSetup(&modDoc, 2, 2, 4));
  modDoc.toolId = TOOL_FREE_DEFORM;
  d->latticeVisible = 1;
  latticeTwist(d, 90);
  for (int i : {0, 1, 2})
    d->pointSelected[d->pointCount - 1 - i] = 1;
  for (int i = 0; i < 3; i++)
    view(i)->zoom = 25.0f;
  drawAll();
  uikitExpectGolden(win, "twistlattice.ppm", 0, 0, 2 * vw, 2 * vh, "views");
  // Each point keeps its pixel from the last view drawn (the perspective one).
  int x, y;
  const point3dDef &p = d->points[5];
  pixel(3, p.x, p.y, p.z, &x, &y);
  EXPECT_EQ(x, (int)p.eye.x);
  EXPECT_EQ(y, (int)p.eye.y);
}

}  // namespace
