// The deformers as the program wires them: the shell started on the staged
// installation twists a box from Effects > Modifiers through its panel and
// OK, and the tools toolbox's chooser opens and cancels; then the panels'
// rules (values kept from one deformer to the next, the Blend radius, the
// Stretch profile) and the golden image of the Stretch panel.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appkit.h"
#include "deformer.h"
#include "deformpnl.h"
#include "deformtbx.h"
#include "grcurved.h"
#include "lattice.h"
#include "meshkit.h"
#include "modobj.h"
#include "toolid.h"
#include "toolstbx.h"

namespace {

class DeformerWireTest : public shellStartTest {
 protected:
  int key() { return mainDialog.windowKey; }
  modObjDef *cube = NULL;
  void addCube()
  {
    cube = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
    ASSERT_TRUE(cube);
  }
  void selectCube()
  {
    selectionClear(&modDoc);
    modDoc.selKind = SEL_OBJECTS;
    listAdd(&modDoc.selection, selectionNew(cube));
  }
  // Effects > Modifiers > label, by the pointer: the Effects menu opened, the
  // pointer on "Modifiers" (its submenu opens beside it), then the item.
  void pickModifier(const char *label)
  {
    graphObjDef *menu = mainMenu(MENU_EFFECTS);
    int x, y;
    uikitObjCentre(menu, &x, &y);
    harnessClick(key(), x, y);
    harnessDrain();
    ASSERT_TRUE(menu->menu.isOpen);
    int row = -1;
    for (int i = 0; i < menu->menu.count; i++)
      if (menu->menu.items[i].label && !strcmp(menu->menu.items[i].label, "Modifiers"))
        row = i;
    ASSERT_GE(row, 0);
    int dx, dy, dw, dh;
    menuDropRect(menu, &dx, &dy, &dw, &dh);
    harnessMouseMove(key(), dx + 20, dy + 3 + row * lineHeight + lineHeight / 2);
    harnessDrain();
    graphObjDef *sub = mainPopup(POPUP_MODIFIERS);
    ASSERT_TRUE(sub->menu.isOpen);
    int item = -1;
    for (int i = 0; i < sub->menu.count; i++)
      if (sub->menu.items[i].label && !strcmp(sub->menu.items[i].label, label))
        item = i;
    ASSERT_GE(item, 0) << label;
    int ix = sub->left + 20, iy = sub->top + 3 + item * lineHeight + lineHeight / 2;
    harnessMouseMove(key(), ix, iy);
    harnessClick(key(), ix, iy);
    harnessDrain();
  }
  // The cube's vertex i.
  vec3dDef vertex(int i)
  {
    const vertex3dDef &v = cube->mesh.vertices[i];
    return {v.x, v.y, v.z};
  }
};

// The cube's corner i (index x + 2y + 4z) turned by degrees about the
// vertical line through (0.5, 0.5) when it is on top.
void expectTwisted(const obj3dDef *mesh, int degrees)
{
  double a = degrees * M_PI / 180.0;
  for (int i = 0; i < 8; i++) {
    double x = i & 1, y = (i >> 1) & 1, z = i >> 2;
    if (z > 0) {
      double rx = (x - 0.5) * cos(a) - (y - 0.5) * sin(a) + 0.5, ry = (x - 0.5) * sin(a) + (y - 0.5) * cos(a) + 0.5;
      x = rx, y = ry;
    }
    EXPECT_NEAR(x, mesh->vertices[i].x, 2e-3) << "corner " << i << " at " << degrees;
    EXPECT_NEAR(y, mesh->vertices[i].y, 2e-3) << "corner " << i << " at " << degrees;
    EXPECT_NEAR(z, mesh->vertices[i].z, 2e-3) << "corner " << i << " at " << degrees;
  }
}

TEST_F(DeformerWireTest, TheProgramTwistsABoxThroughItsPanelAndKeepsIt)
{
  ASSERT_EQ(1, startStaged("twist"));
  addCube();
  selectCube();
  pickModifier("Twist");
  ASSERT_EQ(TOOL_TWIST, modDoc.toolId);
  ASSERT_TRUE(deformerOpen());
  EXPECT_EQ(10, modDoc.deformer.nz);
  EXPECT_EQ((std::vector<std::string>{"Twist"}), appkitPanelTitles());
  EXPECT_EQ(4, getModeToolbox()->toolBar.count);
  EXPECT_STREQ("Twist", getModeToolbox()->toolBar.buttons[0].tip);

  graphObjDef *angle = paramField(paramPanel(PP_TWIST), 0);
  appkitTypeInto(angle, "90");
  EXPECT_EQ(90, angle->intSpin.value);
  expectTwisted(&cube->mesh, 90);
  int undos = modDoc.undoCount;
  appkitClickBar(getModeToolbox(), 2);  // "Let the object in its current set"
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_FALSE(deformerOpen());
  EXPECT_EQ(undos + 1, modDoc.undoCount);
  expectTwisted(&cube->mesh, 90);

  // A second opening shows 90 on a lattice at rest; the first change
  // applies the field's value anew.
  std::vector<vec3dDef> before;
  for (int i = 0; i < 8; i++)
    before.push_back(vertex(i));
  selectCube();
  pickModifier("Twist");
  ASSERT_TRUE(deformerOpen());
  EXPECT_EQ(90, angle->intSpin.value);
  for (int i = 0; i < 8; i++) {
    vec3dDef now = vertex(i);
    EXPECT_EQ(0, memcmp(&before[i], &now, sizeof now)) << i;
  }
  appkitTypeInto(angle, "-90");
  expectTwisted(&cube->mesh, 0);
  // Cancel puts the first twist back.
  appkitClickBar(getModeToolbox(), 3);
  EXPECT_FALSE(deformerOpen());
  expectTwisted(&cube->mesh, 90);

  appShutdown();
}

// An open deformer binds the vertices of its objects: when one of them is
// freed or gets a new mesh (as a script may do while the deformer is open)
// the deformer is given up first, so its panel no longer moves anything;
// another object leaving keeps it open.
TEST_F(DeformerWireTest, ABoundObjectFreedOrReplacedGivesTheDeformerUp)
{
  ASSERT_EQ(1, startStaged("twistfreed"));
  const struct {
    const char *name;
    int what;  // 0 free another object, 1 replace the box's mesh, 2 free the box
    bool open;
  } cases[] = {{"another object freed", 0, true}, {"mesh replaced", 1, false}, {"box freed", 2, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    modObjDef *other = modObjNew(&modDoc, CSG3D_MESH, "other", meshkitCube());
    ASSERT_TRUE(other);
    addCube();
    selectCube();
    pickModifier("Twist");
    ASSERT_EQ(TOOL_TWIST, modDoc.toolId);
    ASSERT_TRUE(deformerOpen());
    graphObjDef *angle = paramField(paramPanel(PP_TWIST), 0);
    appkitTypeInto(angle, "30");
    if (c.what == 0)
      modDocRemoveObject(&modDoc, other);
    else if (c.what == 1)
      modObjReplaceMesh(&modDoc, cube, meshkitCube());
    else
      modDocRemoveObject(&modDoc, cube);
    EXPECT_EQ(c.open, deformerOpen());
    appkitTypeInto(angle, "45");
    if (c.what == 0)
      expectTwisted(&cube->mesh, 45);
    else if (c.what == 1)
      expectTwisted(&cube->mesh, 0);
    appkitClickBar(getModeToolbox(), 3);
    EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
    EXPECT_FALSE(deformerOpen());
    while (modDoc.objects)
      modDocRemoveObject(&modDoc, (modObjDef *)modDoc.objects->item);
  }
  appShutdown();
}

// The tools toolbox's "Deform tool" entry, found by its tip.
int modifiersEntry()
{
  const toolboxEntryDef *t;
  int count = 0;
  t = toolboxTableOf(TBX_TOOLS, &count);
  for (int i = 0; i < count; i++)
    if (t[i].callback == toolModifiers)
      return i;
  return -1;
}

TEST_F(DeformerWireTest, TheToolsToolboxChooserOpensAKindOrCancels)
{
  ASSERT_EQ(1, startStaged("chooser"));
  addCube();
  selectCube();
  modDoc.toolId = TOOL_TOOLS;
  rebuildToolboxes();
  int entry = modifiersEntry();
  ASSERT_GE(entry, 0);

  // "Cancel": no deformer, tool id 0.
  uikitIdleSteps({[] {
    dialogDef *top = stddlgTop();
    ASSERT_TRUE(top);
    EXPECT_EQ(7, listCount(top->objs));
    stddlgClickButton("Cancel");
  }});
  appkitClickBar(getModeToolbox(), entry);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_FALSE(deformerOpen());

  // Each panel kind from its button: its tool, its panel and its table.
  const struct {
    const char *button;
    int tool, table;
    const char *panel;
  } kinds[] = {
      {"Blend", TOOL_BLEND, TBX_BLEND, "Blend"},
      {"Shear", TOOL_SHEAR, TBX_SHEAR, "Shear"},
      {"stretch", TOOL_STRETCH, TBX_STRETCH, "Stretch"},
  };
  for (const auto &k : kinds) {
    SCOPED_TRACE(k.button);
    selectCube();
    modDoc.toolId = TOOL_TOOLS;
    rebuildToolboxes();
    static const char *button;
    button = k.button;
    uikitIdleSteps({[] { stddlgClickButton(button); }});
    appkitClickBar(getModeToolbox(), entry);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(k.tool, modDoc.toolId);
    EXPECT_TRUE(deformerOpen());
    EXPECT_EQ((std::vector<std::string>{k.panel}), appkitPanelTitles());
    int count = 0;
    const toolboxEntryDef *t = toolboxTableOf(k.table, &count);
    ASSERT_TRUE(t);
    EXPECT_EQ(count, getModeToolbox()->toolBar.count);
    EXPECT_STREQ(t[0].tip, getModeToolbox()->toolBar.buttons[0].tip);
    appkitClickBar(getModeToolbox(), 3);  // "Cancel the deformation"
    EXPECT_FALSE(deformerOpen());
    EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  }

  // A panel kind with nothing selected: the tools toolbox, no panel.
  selectionClear(&modDoc);
  modDoc.toolId = TOOL_TOOLS;
  rebuildToolboxes();
  uikitIdleSteps({[] { stddlgClickButton("Twist"); }});
  appkitClickBar(getModeToolbox(), entry);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(TOOL_TOOLS, modDoc.toolId);
  EXPECT_FALSE(deformerOpen());
  for (const std::string &t : appkitPanelTitles())
    EXPECT_NE("Twist", t);
  appShutdown();
}

TEST_F(DeformerWireTest, BlendRadiusStaysAtOrAboveZeroAndShearMovesTheTop)
{
  ASSERT_EQ(1, startStaged("blend"));
  addCube();
  selectCube();
  pickModifier("Blend");
  ASSERT_EQ(TOOL_BLEND, modDoc.toolId);
  graphObjDef *panel = paramPanel(PP_BLEND);
  graphObjDef *radius = paramField(panel, 1);
  EXPECT_EQ(10.0f, radius->floatSpin.value);
  appkitTypeInto(radius, "-5");
  EXPECT_EQ(0.0f, radius->floatSpin.value);
  // Just above 0, the down button's whole step stays at 0.
  appkitTypeInto(radius, "0.05");
  int c = (radius->height - 4) / 2;
  harnessClick(key(), radius->left + radius->width - 5, radius->top + c + 2 + c / 2);
  harnessDrain();
  EXPECT_GE(radius->floatSpin.value, 0.0f);
  appkitClickBar(getModeToolbox(), 3);

  selectCube();
  pickModifier("Shear");
  ASSERT_EQ(TOOL_SHEAR, modDoc.toolId);
  appkitTypeInto(paramField(paramPanel(PP_SHEAR), 0), "0.5");
  for (int i = 0; i < 8; i++)
    EXPECT_NEAR((i & 1) + ((i >> 2) ? 0.5 : 0.0), cube->mesh.vertices[i].x, 1e-3) << i;
  appkitClickBar(getModeToolbox(), 2);
  EXPECT_NEAR(1.5, cube->mesh.vertices[7].x, 1e-3);
  appShutdown();
}

TEST_F(DeformerWireTest, StretchProfileDraggedInItsPanelWidensTheTop)
{
  ASSERT_EQ(1, startStaged("stretch"));
  addCube();
  selectCube();
  pickModifier("Stretch");
  ASSERT_EQ(TOOL_STRETCH, modDoc.toolId);
  graphObjDef *g = stretchPanelGraph();
  ASSERT_TRUE(g);
  curveGraphDef *data = curveGraphOf(g);
  // The upper point dragged right by a quarter unit.
  int x0, y0, x1, y1;
  // The top point lies on the widget's top edge: pressed just inside it.
  curveGraphPixel(g, 0.0f, 1.0f, &x0, &y0);
  curveGraphPixel(g, 0.25f, 1.0f, &x1, &y1);
  appkitDrag(x0, y0 + 2, x1, y1 + 2);
  ASSERT_EQ(2, data->points->count);
  EXPECT_NEAR(0.25, data->points->points[1].x, 0.02);
  // The top corners pushed out along their diagonal by 5 x 0.25; the bottom
  // ones stay.
  double out = 5.0 * data->points->points[1].x / sqrt(2.0);
  for (int i = 0; i < 8; i++) {
    double sx = (i & 1) ? 1 : -1, sy = ((i >> 1) & 1) ? 1 : -1, push = (i >> 2) ? out : 0.0;
    EXPECT_NEAR(0.5 + sx * (0.5 + push), cube->mesh.vertices[i].x, 2e-3) << i;
    EXPECT_NEAR(0.5 + sy * (0.5 + push), cube->mesh.vertices[i].y, 2e-3) << i;
  }
  appkitClickBar(getModeToolbox(), 3);
  EXPECT_NEAR(1.0, cube->mesh.vertices[7].x, 1e-3);
  appShutdown();
}

// ---- golden image ----

// The Free deformer from the tools toolbox's chooser: the corner column
// seen edge-on in the front view is selected by one click, moved by a drag
// in the move tool, and kept by OK.
TEST_F(DeformerWireTest, TheChoosersFreeLatticeMovesAPointDraggedInAView)
{
  ASSERT_EQ(1, startStaged("free"));
  cube = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitBox(0, 0, 0, 40, 40, 40));
  ASSERT_TRUE(cube);
  selectCube();
  modDoc.toolId = TOOL_TOOLS;
  rebuildToolboxes();
  uikitIdleSteps({[] { stddlgClickButton("Free"); }, [] { stddlgClickButton("Ok"); }});
  appkitClickBar(getModeToolbox(), modifiersEntry());
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(TOOL_FREE_DEFORM, modDoc.toolId);
  deformerDef *d = &modDoc.deformer;
  ASSERT_EQ(8, d->pointCount);
  EXPECT_EQ(6, getModeToolbox()->toolBar.count);

  // Points 3 (40, 40, 0) and 7 (40, 40, 40) share one pixel of the front view.
  graphObjDef *v = appkitFrontView();
  ASSERT_TRUE(v);
  vec3dDef corner = {40.0f, 40.0f, 0.0f};
  int x, y;
  viewPixelOf(v, &corner, &x, &y);
  harnessClick(key(), x, y);
  harnessDrain();
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(i == 3 || i == 7, d->pointSelected[i]) << i;
  appkitClickBar(getModeToolbox(), 1);  // "Move selected handles"
  ASSERT_EQ(TOOL_FREE_DEFORM_2, modDoc.toolId);
  appkitDrag(x, y, x + 20, y);
  float dx = d->points[7].x - 40.0f;
  EXPECT_GT(dx, 1.0f);
  EXPECT_FLOAT_EQ(dx, d->points[3].x - 40.0f);
  EXPECT_FLOAT_EQ(40.0f, d->points[3].y);
  for (int i = 0; i < 8; i++) {
    bool moved = i == 3 || i == 7;
    EXPECT_NEAR((i & 1) * 40.0f + (moved ? dx : 0.0f), cube->mesh.vertices[i].x, 1e-2) << i;
  }
  int undos = modDoc.undoCount;
  appkitClickBar(getModeToolbox(), 4);  // "Let the object in its current set"
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_FALSE(deformerOpen());
  EXPECT_EQ(undos + 1, modDoc.undoCount);
  EXPECT_NEAR(40.0f + dx, cube->mesh.vertices[7].x, 1e-2);
  appShutdown();
}

class DeformerPanelGoldenTest : public appPanelTest {
 protected:
  void SetUp() override
  {
    appPanelTest::SetUp();
    deformerPanelsInstall();
  }
};

TEST_F(DeformerPanelGoldenTest, StretchPanelWithItsProfileBent)
{
  modDoc.toolId = TOOL_STRETCH;
  rebuildParamArea();
  graphObjDef *g = stretchPanelGraph();
  ASSERT_TRUE(g);
  int x0, y0, x1, y1;
  curveGraphPixel(g, 0.0f, 1.0f, &x0, &y0);
  curveGraphPixel(g, 0.5f, 1.0f, &x1, &y1);
  appkitDrag(x0, y0 + 2, x1, y1 + 2);
  graphObjDef *a = getParamArea();
  uikitExpectGolden(key, "params_stretch.ppm", a->left, a->top, a->width, a->height, "app");
}

}  // namespace
