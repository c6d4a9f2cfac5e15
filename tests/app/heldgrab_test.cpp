// Tools that hold what a press grabbed while the button stays down, as the
// program wires them: a key or a command that changes the document under
// the drag ends it, so the rest of the drag moves nothing (the grabbed
// shape may be freed, a grabbed index may now name another point).
#include <math.h>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "blob.h"
#include "blobmode.h"
#include "curve3d.h"
#include "editcmd.h"
#include "shape2d.h"

namespace {

enum { MODE_OBJECTS = 3, OBJ_POLYGON = 10 };
// 2D curve toolbox entries.  ORDER SHAPETBX
enum { S_ADD = 2 };

class HeldGrabTest : public shellStartTest {
 protected:
  void start(const char *tag)
  {
    ASSERT_EQ(1, startStaged(tag));
    started = 1;
    harnessDrain();
    modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;
    ASSERT_TRUE(appkitFrontView());
    viewOf(appkitFrontView())->zoom = 4.0f;
  }
  void TearDown() override
  {
    if (started)
      appShutdown();
    shellStartTest::TearDown();
  }
  int started = 0;
  int key() { return mainDialog.windowKey; }
  void tool(int id)
  {
    modDoc.toolId = id;
    rebuildToolboxes();
  }
  // A press at pixel (x, y), then `during` with the button held, then two
  // moves away and the release.
  void heldDrag(int x, int y, std::function<void()> during)
  {
    harnessMouseDown(key(), x, y);
    harnessDrain();
    during();
    harnessDrain();
    harnessMouseMove(key(), x + 20, y - 12);
    harnessMouseMove(key(), x + 40, y - 24);
    harnessMouseUp(key(), x + 40, y - 24);
    harnessDrain();
    EXPECT_EQ(TOOL_DRAG_NONE, modDoc.toolDrag);
  }
  void pressDelete()
  {
    harnessKey(key(), ZVK_DELETE);
    harnessDrain();
  }
  void pixel(float x, float y, int *px, int *py) { appkitFrontPixel(x, y, px, py); }
};

// The 2D shape select tool holds the shape whose handle was pressed; Delete
// frees it.
TEST_F(HeldGrabTest, ShapesDeletedUnderTheirHandleDrag)
{
  start("heldgrabshape");
  appkitClickBar(getModeSelectorToolbox(), MODE_OBJECTS);
  appkitClickBar(getModeToolbox(), OBJ_POLYGON);
  uikitIdleSteps({[] { stddlgClickButton("Rectangle"); }});
  appkitClickBar(getModeToolbox(), S_ADD);
  ASSERT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(1, modDoc.shapeSet->count);
  ASSERT_EQ(1, listCount(modDoc.selection));
  tool(TOOL_SHAPE2D_SELECT);
  // The handle sits at the point's own x and y at the view's zoom.
  graphObjDef *v = appkitFrontView();
  const curve2dPointDef p0 = modDoc.shapeSet->shapes[0]->curves[0]->points[0];
  int x = v->left + v->width / 2 + (int)(p0.x * viewOf(v)->zoom);
  int y = v->top + v->height / 2 - (int)(p0.y * viewOf(v)->zoom);
  heldDrag(x, y, [&] { pressDelete(); });
  EXPECT_EQ(0, modDoc.shapeSet->count);

  // A second rectangle: the same drag without a key still moves it.
  uikitIdleSteps({[] { stddlgClickButton("Rectangle"); }});
  appkitClickBar(getModeToolbox(), S_ADD);
  ASSERT_EQ(1, modDoc.shapeSet->count);
  tool(TOOL_SHAPE2D_SELECT);
  curve2dDef *c = modDoc.shapeSet->shapes[0]->curves[0];
  const float before = c->points[0].x;
  x = v->left + v->width / 2 + (int)(before * viewOf(v)->zoom);
  y = v->top + v->height / 2 - (int)(c->points[0].y * viewOf(v)->zoom);
  heldDrag(x, y, [] {});
  EXPECT_NE(before, c->points[0].x) << "an undisturbed drag moves the shape";
}

// The 3D curve select tool holds the pressed point's index; Delete takes
// the selected points out and the others move down.
TEST_F(HeldGrabTest, CurvePointsRenumberedUnderTheirDrag)
{
  start("heldgrabcurve");
  curve3dDef *c = curve3dNew(5);
  for (int i = 0; i < 5; i++)
    c->points[i] = {(float)(10 * i), 0.0f, 0.0f, 1, 1, CURVE_CORNER, 0};
  modDoc.curve3d = curve3dUpdateBounds(c);
  modDoc.selKind = SEL_CURVE3D;
  tool(TOOL_CURVE3D_SELECT);
  for (int i : {0, 1}) {
    selectionDef *r = selectionNew(NULL);
    r->index = i;
    listAdd(&modDoc.selection, r);
  }
  int x, y;
  pixel(10, 0, &x, &y);
  heldDrag(x, y, [&] { pressDelete(); });
  c = modDoc.curve3d;
  ASSERT_EQ(3, c->count);
  for (int i = 0; i < 3; i++) {
    EXPECT_FLOAT_EQ(10.0f * (i + 2), c->points[i].x) << "point " << i << " stays";
    EXPECT_FLOAT_EQ(0.0f, c->points[i].y) << "point " << i << " stays";
  }

  // Undo from the Edit menu while a point is held (it takes back the
  // press's own step, the curve record made anew): the drag ends with it.
  selectionClear(&modDoc);
  selectionDef *r = selectionNew(NULL);
  r->index = 0;
  listAdd(&modDoc.selection, r);
  pixel(20, 0, &x, &y);
  heldDrag(x, y, [] { undoLastStep(NULL); });
  c = modDoc.curve3d;
  ASSERT_EQ(3, c->count);
  for (int i = 0; i < 3; i++)
    EXPECT_FLOAT_EQ(0.0f, c->points[i].y) << "point " << i << " as the undo left it";
}

// The blob select tool holds the pressed component's index; Delete takes the
// selected sphere out and the other one takes its place.
TEST_F(HeldGrabTest, BlobComponentsRenumberedUnderTheirDrag)
{
  start("heldgrabblob");
  appkitPickMenu(MENU_OBJECTS, "Blob");
  ASSERT_TRUE(modDoc.blob);
  for (float cx : {0.0f, 20.0f}) {
    point3dDef p = {};
    p.x = cx;
    blobAddComponent(modDoc.blob, blobSphereNew(&p, 3, 2.0f));
  }
  tool(TOOL_BLOB_SELECT);
  selectionClear(&modDoc);
  blobSelectAdd(0);
  int x, y;
  pixel(0, 0, &x, &y);
  heldDrag(x, y, [&] { pressDelete(); });
  ASSERT_EQ(1, modDoc.blob->count);
  const blobSphereDef *s = (const blobSphereDef *)modDoc.blob->components[0];
  EXPECT_FLOAT_EQ(20.0f, s->centre.x);
  EXPECT_FLOAT_EQ(0.0f, s->centre.y);
  EXPECT_FLOAT_EQ(0.0f, s->centre.z);


  // The move tool's drag ended by a key: the next press, which misses the
  // handle, starts nothing, and the other sphere stays where it is.
  point3dDef p = {};
  p.x = -20;
  blobAddComponent(modDoc.blob, blobSphereNew(&p, 3, 2.0f));
  tool(TOOL_BLOB_MOVE);
  selectionClear(&modDoc);
  blobSelectAdd(0);
  pixel(20, 0, &x, &y);
  heldDrag(x, y, [&] {
    harnessKey(key(), ZVK_ESCAPE);
    harnessDrain();
  });
  EXPECT_FLOAT_EQ(20.0f, s->centre.x) << "the ended drag moved nothing";
  selectionClear(&modDoc);
  blobSelectAdd(1);
  pixel(-35, -35, &x, &y);
  heldDrag(x, y, [] {});
  const blobSphereDef *t = (const blobSphereDef *)modDoc.blob->components[1];
  EXPECT_FLOAT_EQ(-20.0f, t->centre.x);
  EXPECT_FLOAT_EQ(0.0f, t->centre.y);
}

}  // namespace
