// The View popup and its "From ..." submenu over small scenes: composition,
// entries chosen with the pointer, views from cameras and spot lights, the
// scene icon.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edittools.h"
#include "menu.h"
#include "raster.h"
#include "scenelight.h"
#include "viewkit.h"
#include "viewpopup.h"

namespace {

// Fixture that works the popup through injected mouse events. openOn and openFrom return the menu
// they opened, and pointAt and pick then find a row by its index, so the indices in the tests
// depend on the order of the entries.
class ViewPopupTest : public viewTest {
 protected:
  void SetUp() override
  {
    viewTest::SetUp();
    editToolsInstall();
  }
  // Appends, so the cameras keep creation order both in the submenu and for listNth. The name is
  // duplicated because callers may pass the c_str() of a temporary string.
  void addCamera(const char *name, vec3dDef pos, vec3dDef dir, float fov = 66.0f)
  {
    cameraDef *c = cameraNew();
    c->name = memStrdup(name);
    c->position.x = pos.x, c->position.y = pos.y, c->position.z = pos.z;
    c->direction.x = dir.x, c->direction.y = dir.y, c->direction.z = dir.z;
    c->fov = fov;
    listAppend(&modDoc.cameras, c);
  }
  // The defaults put a light at the origin aimed along +z, which is enough where only its presence
  // in the menu matters.
  void addLight(const char *name, int spot, vec3dDef pos = {0, 0, 0}, vec3dDef dir = {0, 0, 1})
  {
    sceneLightDef *l = lightNew();
    l->name = memStrdup(name);
    l->spot = spot;
    l->pos.x = pos.x, l->pos.y = pos.y, l->pos.z = pos.z;
    l->spotDir.x = dir.x, l->spotDir.y = dir.y, l->spotDir.z = dir.z;
    listAppend(&modDoc.lights, l);
  }
  // Opens the View popup in view i as a tool's right release does.
  graphObjDef *openOn(int i)
  {
    openViewPopup(&views[i], views[i].left + 40, views[i].top + 40);
    harnessDrain();
    EXPECT_TRUE(viewPopupMenu()->menu.isOpen);
    return viewPopupMenu();
  }
  // Rows start 3 pixels below the menu's top and a separator counts as a full row. Item 2 is
  // therefore aimed at top + 3 + 2.5 * lineHeight, the middle of its row.
  void pointAt(graphObjDef *m, int item)
  {
    harnessMouseMove(win, m->left + 20, m->top + 3 + item * lineHeight + lineHeight / 2);
    harnessDrain();
  }
  // Moves onto the item and clicks it.
  void pick(graphObjDef *m, int item)
  {
    // The motion is drained before the click, so the menu has already handled the pointer's
    // arrival on the row.
    pointAt(m, item);
    int x = m->left + 20, y = m->top + 3 + item * lineHeight + lineHeight / 2;
    harnessClick(win, x, y);
    harnessDrain();
  }
  // Opens the popup in view i and the "From ..." submenu.
  graphObjDef *openFrom(int i)
  {
    // Resting the pointer on item 0 is enough to open the submenu; no click is sent.
    pointAt(openOn(i), 0);
    EXPECT_TRUE(viewFromMenu()->menu.isOpen);
    return viewFromMenu();
  }
};

// An entry without a label reads as "-", so separators can be compared like other rows.
std::vector<std::string> labels(const graphObjDef *m)
{
  std::vector<std::string> out;
  for (int i = 0; i < m->menu.count; i++)
    out.push_back(m->menu.items[i].label ? m->menu.items[i].label : "-");
  return out;
}

typedef std::vector<std::string> names;
// Ten rows, separators included, so the first camera is always at index 10.
const names fixedFrom = {"-x", "+x", "-y", "+y", "-z", "+z", "-", "1 view", "4 std. views", "-"};

// Takes a by value, so fixedFrom is not altered when a row extends it.
names plus(names a, const names &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Point lights are not listed, and without a spot light the separator before the lights is missing
// too. Of twelve cameras all are listed, but only the first ten get a working callback.
TEST_F(ViewPopupTest, FromSubmenuOverSmallScenes)
{
  openViews();
  struct {
    int cameras;
    std::vector<int> spots;  // one entry per light: 1 spot, 0 point
    names want;
  } rows[] = {
      {2, {0}, plus(fixedFrom, {"C0", "C1"})},
      {1, {0, 1, 0}, plus(fixedFrom, {"C0", "-", "L1"})},
      {12, {}, plus(fixedFrom, {"C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10", "C11"})},
  };
  for (const auto &r : rows) {
    // Without the reset the cameras and lights of the previous row would add to this one's.
    modDocReset();
    for (int i = 0; i < r.cameras; i++)
      addCamera(("C" + std::to_string(i)).c_str(), {0, 0, -10.0f * i}, {0, 0, 1});
    for (size_t k = 0; k < r.spots.size(); k++)
      addLight(("L" + std::to_string(k)).c_str(), r.spots[k], {1, 2, 3}, {0, 0, -1});
    ASSERT_TRUE(buildFromSubmenu(&views[1]));
    EXPECT_EQ(r.want, labels(viewFromMenu())) << r.cameras;
    for (int entry = 0; entry < r.cameras; entry++)  // past the tenth they do nothing
      EXPECT_EQ(entry < 10, viewFromMenu()->menu.items[10 + entry].callback != noAction) << entry;
  }
  // The one spot light among point lights: choosing it views from it.
  modDocReset();
  addCamera("C0", {0, 0, 0}, {0, 0, 1});
  addLight("point", 0);
  addLight("spot", 1, {5, 0, 0}, {-1, 0, 0});
  addLight("point2", 0);
  graphObjDef *from = openFrom(1);
  ASSERT_EQ(plus(fixedFrom, {"C0", "-", "spot"}), labels(from));
  // Index 12 is 10 fixed rows, then C0 at 10 and a separator at 11. The spot is the second light
  // in the document but the only one in the menu, so the choice must skip the point light before
  // it.
  pick(from, 12);
  // The expected view starts as a copy of the real one, so only what viewFromSpotLight computes is
  // compared. The two fixed values below check it independently: the depth offset is -(direction .
  // position) = -(-1 * 5) = 5.
  viewDef want = *view(1);
  sceneLightDef *spot = (sceneLightDef *)listNth(&modDoc.lights, 1);
  viewFromSpotLight(&want, spot);
  for (int i = 0; i < 12; i++)
    EXPECT_FLOAT_EQ(want.matrix.m[i], view(1)->matrix.m[i]) << i;
  EXPECT_FLOAT_EQ(-1.0f, view(1)->matrix.m[8]);  // looks along -x
  EXPECT_FLOAT_EQ(5.0f, view(1)->matrix.m[11]);
  modDocReset();
}

// Row 12 is the inverse of the orthographic flag and is greyed in VIEW_UV. Of the modes tried,
// only VIEW_FLAT and VIEW_PHONG add the scene icon row and its separator.
TEST_F(ViewPopupTest, EntriesFollowTheView)
{
  openViews();
  struct {
    int drawMode, ortho;
    int perspectiveKind;
    bool sceneIcon;
  } rows[] = {
      {VIEW_WIRE_ALL, 1, MENU_PLAIN, false},   {VIEW_FLAT, 0, MENU_CHECKED, true},
      {VIEW_PHONG, 1, MENU_PLAIN, true},       {VIEW_SILHOUETTE, 0, MENU_CHECKED, false},
      {VIEW_UV, 1, MENU_GREYED, false},
  };
  for (const auto &r : rows) {
    view(2)->drawMode = r.drawMode;
    view(2)->orthographic = r.ortho;
    graphObjDef *m = buildViewPopup(&views[2]);
    ASSERT_TRUE(m);
    names l = labels(m);
    names want = {"From ...", "-", "View toolbox ...", "-", "Wire, all", "Wire, visible", "Wire hidden",
                  "Flat shaded", "Textured", "Cartoon", "Silhouette", "-", "Perspective view",
                  "Light from view point"};
    if (r.sceneIcon)
      want = plus(want, {"-", "Set as scene icon"});
    EXPECT_EQ(want, l) << r.drawMode;
    EXPECT_EQ(r.perspectiveKind, m->menu.items[12].kind) << r.drawMode;
    // The seven draw modes sit at rows 4 to 10 in the order of their values, so row 4 + mode
    // belongs to that mode.
    for (int mode = 0; mode < 7; mode++)
      EXPECT_EQ(mode == r.drawMode ? MENU_MARKED : MENU_PLAIN, m->menu.items[4 + mode].kind);
  }
  // A greyed "Perspective view" cannot be chosen.
  view(0)->drawMode = VIEW_UV;
  pick(openOn(0), 12);
  EXPECT_EQ(1, view(0)->orthographic);
  // A draw mode and the two flags, chosen with the pointer.
  view(0)->drawMode = VIEW_WIRE_ALL;
  pick(openOn(0), 4 + VIEW_CARTOON);
  EXPECT_EQ(VIEW_CARTOON, view(0)->drawMode);
  // The same row that was refused while greyed now turns orthographic from 1 to 0.
  pick(openOn(0), 12);
  EXPECT_EQ(0, view(0)->orthographic);
  pick(openOn(0), 13);
  EXPECT_EQ(0, view(0)->lightFromView);
}

// The camera's 66.9 degrees arrive in the view as 66: the fraction is dropped, not rounded.
TEST_F(ViewPopupTest, CamerasAndStandardDirections)
{
  openViews();
  addCamera("Cam", {0, 0, -20}, {0, 0, 1}, 66.9f);
  addCamera("Down", {0, 50, 0}, {0, -1, 0});
  graphObjDef *from = openFrom(3);
  pick(from, 10);
  // Looking along +z from z = -20, the world origin lies 20 in front, hence the last element.
  const float rows[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 20};
  for (int i = 0; i < 12; i++)
    EXPECT_FLOAT_EQ(rows[i], view(3)->matrix.m[i]) << i;
  EXPECT_EQ(66, view(3)->fov);
  // Straight down: world z is up, the rows stay a frame.
  cameraDef *down = (cameraDef *)listNth(&modDoc.cameras, 1);
  viewFromCamera(view(1), down);
  // The depth row is the direction (0, -1, 0), with offset -(-1 * 50) = 50. Adding 0.0f below
  // turns a negative zero into a plain one.
  const float downRows[12] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 50};
  for (int i = 0; i < 12; i++)
    EXPECT_FLOAT_EQ(downRows[i], view(1)->matrix.m[i] + 0.0f) << i;

  // A standard direction makes a textured perspective view a parallel wire one.
  view(3)->drawMode = VIEW_PHONG;
  view(3)->orthographic = 0;
  // All three fields start opposite to what is expected, so the checks pass only if the entry
  // resets each of them.
  view(3)->lightFromView = 1;
  pick(openFrom(3), 1);  // "+x"
  EXPECT_EQ(VIEW_WIRE_ALL, view(3)->drawMode);
  EXPECT_EQ(1, view(3)->orthographic);
  EXPECT_EQ(0, view(3)->lightFromView);
  // "+x" looks along -x with the origin at depth 150, not at the 20 left by the camera view.
  const float plusX[12] = {0, -1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 150};
  for (int i = 0; i < 12; i++)
    EXPECT_FLOAT_EQ(plusX[i], view(3)->matrix.m[i]) << i;
}

// The longer side becomes 100 and the other is scaled and truncated: 300 x 200 gives 200 * 100 /
// 300 = 66. For 1000 x 3 that would be 0, so the side is held at 1.
TEST_F(ViewPopupTest, SceneIconSizes)
{
  openViews();
  struct {
    int w, h, iw, ih;
  } rows[] = {{300, 200, 100, 66}, {200, 300, 66, 100}, {256, 256, 100, 100}, {1000, 3, 100, 1}};
  // A mode that offers the icon entry is needed: it makes 16 rows, with the icon last at 15.
  view(0)->drawMode = VIEW_FLAT;
  for (const auto &r : rows) {
    // The view's old raster is freed before its pointer is overwritten, else each row would leak
    // one.
    rasterFree(view(0)->renderRaster);
    view(0)->renderRaster = rasterNew(r.w, r.h, 0x336699);
    graphObjDef *m = openOn(0);
    ASSERT_EQ(16, m->menu.count);
    pick(m, 15);
    ASSERT_TRUE(modDoc.icon);
    EXPECT_EQ(r.iw, modDoc.icon->width) << r.w;
    EXPECT_EQ(r.ih, modDoc.icon->height) << r.w;
  }
}

// The toolbox remembers the interrupted tool in viewReturnToolId, apart from savedToolId, which a
// running sub-step still needs.
TEST_F(ViewPopupTest, ViewToolboxEntryKeepsItsOwnReturnTool)
{
  openViews();
  static int rebuilds;
  // A static keeps its value if the test is repeated in the same process, so it is cleared here.
  rebuilds = 0;
  viewHooks.rebuildToolboxes = [] { return ++rebuilds; };
  modDoc.toolId = TOOL_PLANE_PICK_FACE;
  modDoc.savedToolId = TOOL_PLANE_CUT;  // the running sub-step's request
  pick(openOn(0), 2);
  EXPECT_EQ(TOOL_VIEW_ROTATE, modDoc.toolId);
  EXPECT_EQ(TOOL_PLANE_PICK_FACE, modDoc.viewReturnToolId);
  EXPECT_EQ(TOOL_PLANE_CUT, modDoc.savedToolId);
  EXPECT_EQ(1, rebuilds);
  // Opened again from view mode: the return tool stays.
  modDoc.toolId = TOOL_VIEW_PAN;
  // The current tool is now itself a view tool; storing it would lose the way back to
  // TOOL_PLANE_PICK_FACE.
  openViewToolbox();
  EXPECT_EQ(TOOL_PLANE_PICK_FACE, modDoc.viewReturnToolId);
}

// One camera and one spot light make the submenu show both of its variable sections in the
// picture.
TEST_F(ViewPopupTest, GoldenPopupWithFromOpen)
{
  openViews();
  addCamera("Camera00", {0, 0, -150}, {0, 0, 1});
  addLight("Spot01", 1);
  view(1)->orthographic = 1;
  openFrom(1);
  uikitExpectGolden(win, "viewpopup.ppm", 0, 0, 0, 0, "views");
}

}  // namespace
