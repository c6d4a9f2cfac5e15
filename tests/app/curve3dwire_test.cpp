// The 3D curve tools as the program wires them: the shell started on the
// staged installation, an extrusion begun from the Objects menu, its shape
// saved to and loaded from a ".s2d" file through the column, and its path
// point moved by the tools the views' popup chooses, all by clicks, menu
// picks and view events.
#include <math.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "csg3d.h"
#include "curve3d.h"
#include "menus.h"
#include "modobj.h"
#include "shape2d.h"
#include "toolboxids.h"

namespace {

class Curve3dWireTest : public shellStartTest {
 protected:
  void TearDown() override
  {
    appShutdown();
    shellStartTest::TearDown();
  }
  int key() { return mainDialog.windowKey; }
  void entry(int i, std::vector<std::function<void()>> answers)
  {
    uikitIdleSteps(answers);
    appkitClickBar(getModeToolbox(), i);
    EXPECT_EQ(0, uikitIdleStepsLeft()) << "entry " << i;
  }
  // The main window's shown view in which the path's two ends lie farthest
  // apart.
  graphObjDef *sideView()
  {
    graphObjDef *best = NULL;
    int far = 0;
    const curve3dPointDef *p = modDoc.curve3d->points;
    for (graphObjDef &w : mainWidgets.views) {
      if (!w.app.userData || !appkitShown(&w))
        continue;
      int x[2], y[2];
      for (int i = 0; i < 2; i++) {
        vec3dDef v = {p[i].x, p[i].y, p[i].z};
        viewPixelOf(&w, &v, &x[i], &y[i]);
      }
      int d = abs(x[1] - x[0]) + abs(y[1] - y[0]);
      if (d > far) {
        far = d;
        best = &w;
      }
    }
    return best;
  }
  graphObjDef *side = NULL;
  void sidePixel(float x, float y, float z, int *px, int *py)
  {
    vec3dDef p = {x, y, z};
    viewPixelOf(side, &p, px, py);
  }
};

TEST_F(Curve3dWireTest, AnExtrusionsPathIsEditedInTheViews)
{
  ASSERT_EQ(1, startStaged("curve3dwire"));
  harnessDrain();
  std::string dir = testTempDir("curve3dwire");
  auto choose = [](const std::string &path) { return [path] { stddlgChooseFile(path); }; };

  appkitPickMenu(MENU_OBJECTS, "Extrude");
  ASSERT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);
  entry(S_ADD, {[] { stddlgClickButton("Rectangle"); }});
  ASSERT_EQ(1, modDoc.shapeSet->count);
  shape2dDef *saved = shape2dCopy(modDoc.shapeSet->shapes[0]);
  // The set saved, a second shape added, the file loaded back.
  entry(S_SAVE, {choose(dir + "/profile.s2d")});
  entry(S_ADD, {[] { stddlgClickButton("Circle"); }});
  ASSERT_EQ(2, modDoc.shapeSet->count);
  entry(S_LOAD, {choose(dir + "/profile.s2d")});
  ASSERT_EQ(1, modDoc.shapeSet->count);
  const curve2dDef *a = saved->curves[0], *b = modDoc.shapeSet->shapes[0]->curves[0];
  ASSERT_EQ(a->count, b->count);
  EXPECT_EQ(0, memcmp(a->points, b->points, sizeof *a->points * a->count));
  EXPECT_EQ(a->primitive, b->primitive);
  EXPECT_EQ("Load", appkitLastUndo());
  shape2dFree(saved);

  // Proceed: the path step on a segment along z.
  entry(S_OK, {});
  ASSERT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId);
  ASSERT_TRUE(modDoc.curve3d);
  ASSERT_EQ(2, modDoc.curve3d->count);
  side = sideView();
  ASSERT_TRUE(side);
  viewOf(side)->zoom = 5.0f;
  modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;
  refreshAll();
  harnessDrain();
  // The far end selected by a click, the move tool from the views' popup,
  // the end dragged up and along.
  const curve3dPointDef end = modDoc.curve3d->points[1];
  int x, y;
  sidePixel(end.x, end.y, end.z, &x, &y);
  harnessClick(key(), x, y);
  harnessDrain();
  ASSERT_EQ(1, listCount(modDoc.selection));
  harnessClick(key(), side->left + 10, side->top + side->height - 10, RAW_BUTTON_RIGHT);
  harnessDrain();
  appkitPickPopup("Move points tool");
  ASSERT_EQ(TOOL_CURVE3D_MOVE, modDoc.toolId);
  int x1, y1;
  sidePixel(end.x, end.y + 3.2f, end.z + 1.1f, &x1, &y1);
  appkitDrag(x, y, x1, y1);
  // Whatever the view's direction, the end leaves its place at its own depth
  // and lands on the grid.
  const curve3dPointDef moved = modDoc.curve3d->points[1];
  EXPECT_GT(fabsf(moved.x - end.x) + fabsf(moved.y - end.y) + fabsf(moved.z - end.z), 1.0f);
  for (float c : {moved.x, moved.y, moved.z})
    EXPECT_FLOAT_EQ(roundf(c), c);
  EXPECT_EQ("Move points", appkitLastUndo());

  // Proceed builds the extrusion along the edited path.
  int before = listCount(modDoc.objects);
  entry(C3_OK, {[] { stddlgClickButton("No"); }});
  ASSERT_EQ(before + 1, listCount(modDoc.objects));
  const modObjDef *obj = (const modObjDef *)modDoc.objects->item;
  ASSERT_TRUE(obj->def.curve);
  ASSERT_EQ(2, obj->def.curve->count);
  EXPECT_EQ(0, memcmp(&moved, &obj->def.curve->points[1], 12)) << "the path as edited";
  EXPECT_FALSE(modDoc.curve3d);
}

}  // namespace
