// The camera and light tools, their menus and commands, driven by injected
// events through the views' dispatch with the library's own installation.
#include <math.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "actlog.h"
#include "animinstall.h"
#include "camlight.h"
#include "dialog.h"
#include "menu.h"
#include "animkit.h"
#include "meshkit.h"
#include "modobj.h"
#include "scenelight.h"
#include "tables.h"
#include "viewkit.h"

namespace {

// The lambdas SetUp puts into viewHooks capture nothing, so what they record has to live outside
// the fixture. SetUp clears both variables, which keeps one test's refreshes and info text out of
// the next.
int camRefreshes;
std::string infoSeen;

// Tests place cameras and lights directly in modDoc, pick a tool through modDoc.toolId, then send
// mouse and key events to the window and check modDoc, the log and the hook records. In view 0, as
// opened here, one unit is one pixel and the origin lies at (100, 75) with y upward, so a light at
// (30, 10, 0) is grabbed at pixel (130, 65).
class CamLightTest : public viewTest {
 protected:
  std::string dir, oldCwd;
  void SetUp() override
  {
    viewTest::SetUp();
    trigInit();
    animReset();
    animInstall();
    camRefreshes = 0;
    infoSeen.clear();
    viewHooks.refreshAll = [] { return ++camRefreshes; };
    viewHooks.rebuildToolboxes = [] { return 1; };
    // A null text is stored as an empty string, because assigning a null pointer to a std::string
    // is undefined.
    viewHooks.infoText = [](int, const char *text) { infoSeen = text ? text : ""; };
    // The directory is named after the running test. ASSERT_TRUE returns from SetUp on failure, so
    // neither the log nor the views are opened then.
    ASSERT_TRUE(testEnterTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name(), &dir, &oldCwd));
    logOpen();
    openViews();
  }
  void TearDown() override
  {
    logReset();
    // The working directory belongs to the whole process, so it is put back before the next test
    // starts.
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
    animReset();
    animkitUninstall();
    viewTest::TearDown();
  }
  void press(int x, int y) { harnessMouseDown(win, x, y); }
  // Unlike press, this drains the events, so a test can call press, send moves or keys of its own,
  // and still find the button held.
  void release(int x, int y)
  {
    harnessMouseUp(win, x, y);
    harnessDrain();
  }
  void click(int x, int y)
  {
    press(x, y);
    release(x, y);
  }
  // Sends two moves, one at the midpoint and one at the end, before the button comes up at the end
  // point. drag(120, 35, 130, 25) passes through (125, 30).
  void drag(int x0, int y0, int x1, int y1)
  {
    press(x0, y0);
    harnessMouseMove(win, (x0 + x1) / 2, (y0 + y1) / 2);
    harnessMouseMove(win, x1, y1);
    release(x1, y1);
  }
  // A key typed into view 0 (a click at its corner gives it the focus).
  void key(int vkey)
  {
    harnessKey(win, vkey);
    harnessDrain();
  }
  // The pixel of a point in view 0.
  void pixel(const vec3dDef &p, int *x, int *y) { viewPixelOf(&views[0], &p, x, y); }
  // Counts log lines that begin with prefix; rfind with position 0 can match only at the start of
  // a line. A whole line passed as prefix also works, which lets tests check exact coordinates.
  int logCount(const std::string &prefix)
  {
    int n = 0;
    for (const std::string &l : viewkitLogLines())
      n += l.rfind(prefix, 0) == 0;
    return n;
  }
};

// Appends a camera without selecting it, so a test that needs it selected calls selectOwner. The
// position and the up vector are set before updateCameraFrame, which works from them; a test that
// changes the aim afterwards has to call updateCameraFrame again.
cameraDef *addCamera(const char *name, float x, float y, float z)
{
  cameraDef *c = cameraNew();
  c->name = memStrdup(name);
  c->position.x = x, c->position.y = y, c->position.z = z;
  c->up.y = 1.0f;
  c->fov = 66.0f;
  c->pointedVertex = -1;
  updateCameraFrame(c);
  listAppend(&modDoc.cameras, c);
  return c;
}

// Like addCamera, leaves the selection alone. A nonzero spot makes it a spot light, and
// updateLightAim runs once the position and the kind are set.
sceneLightDef *addLight(const char *name, float x, float y, float z, int spot)
{
  sceneLightDef *l = lightNew();
  l->name = memStrdup(name);
  l->pos.x = x, l->pos.y = y, l->pos.z = z;
  l->spot = spot;
  l->pointedVertex = -1;
  updateLightAim(l);
  listAppend(&modDoc.lights, l);
  return l;
}

// Appends a selection record naming the camera or the light.
void selectOwner(cameraDef *c)
{
  selectionDef *s = selectionNew(NULL);
  s->camera = c;
  listAppend(&modDoc.selection, s);
}
void selectOwner(sceneLightDef *l)
{
  selectionDef *s = selectionNew(NULL);
  s->light = l;
  listAppend(&modDoc.selection, s);
}

// Compares addresses without reading through owner. Owner must not be null: a record made by
// selectOwner sets only one of the two fields, so null could match the other.
bool isSelected(const void *owner)
{
  for (listDef *l = modDoc.selection; l; l = l->next) {
    selectionDef *s = (selectionDef *)l->item;
    if (s->camera == owner || s->light == owner)
      return true;
  }
  return false;
}

// For unit vectors the result is 1 when they point the same way and 0 when they are at right
// angles, which is how the tests check directions and up vectors.
float dot(const vec3dDef &a, const vec3dDef &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The direction from p to the origin.
vec3dDef towardOrigin(const vec3dDef &p)
{
  // p must not be the origin itself, since a zero vector has no direction to normalize.
  vec3dDef d = {-p.x, -p.y, -p.z};
  vec3dNormalize(&d);
  return d;
}

// ---- cameras ----

TEST_F(CamLightTest, CamerasAddedAreNumberedFromTheSceneAndAimedAtTheOrigin)
{
  // Takes number 00, so the three clicks below must yield Camera01 to Camera03, at list places 1
  // to 3.
  addCamera("Camera00", 0, 0, 100);
  modDoc.toolId = TOOL_CAMERA_ADD;
  const int at[3][2] = {{60, 40}, {140, 40}, {60, 110}};
  for (const auto &p : at)
    click(p[0], p[1]);
  ASSERT_EQ(4, listCount(modDoc.cameras));
  for (int i = 1; i <= 3; i++) {
    cameraDef *c = (cameraDef *)listNth(&modDoc.cameras, i);
    char name[16];
    snprintf(name, sizeof name, "Camera%02d", i);
    EXPECT_STREQ(name, c->name);
    EXPECT_EQ(80.0f, c->fov);
    EXPECT_EQ(0.0f, c->aim.x + c->aim.y + c->aim.z) << name;
    vec3dDef d = towardOrigin(c->position);
    EXPECT_NEAR(1.0f, dot(d, c->direction), 1e-5f) << name;
    EXPECT_NEAR(0.0f, dot(c->up, c->direction), 1e-5f) << name;
    int px, py;
    pixel(c->position, &px, &py);
    EXPECT_EQ(at[i - 1][0], px);
    EXPECT_EQ(at[i - 1][1], py);
  }
  // Each added camera replaces the selection, so after three clicks just the last one is selected.
  EXPECT_EQ(1, listCount(modDoc.selection));
  EXPECT_TRUE(isSelected(listNth(&modDoc.cameras, 3)));
}

TEST_F(CamLightTest, SelectToolSelectsDragsAndDeselectsCameras)
{
  cameraDef *a = addCamera("a", -40, 20, 0), *b = addCamera("b", 40, -20, 0);
  modDoc.toolId = TOOL_CAMERA_SELECT;
  int ax, ay, bx, by;
  pixel(a->position, &ax, &ay);
  pixel(b->position, &bx, &by);
  // A press 5 pixels off a camera's position misses (the search excludes
  // the ends); on it, it becomes the only selected camera.
  click(bx + 5, by);
  EXPECT_FALSE(modDoc.selection);
  click(bx + 4, by);
  EXPECT_TRUE(isSelected(b));
  click(ax, ay);
  EXPECT_TRUE(isSelected(a));
  EXPECT_FALSE(isSelected(b));
  // Dragging the selected camera's position moves it and keeps it selected.
  drag(ax, ay, ax + 10, ay - 10);
  int nx, ny;
  pixel(a->position, &nx, &ny);
  EXPECT_EQ(ax + 10, nx);
  EXPECT_EQ(ay - 10, ny);
  EXPECT_TRUE(isSelected(a));
  EXPECT_NEAR(1.0f, dot(towardOrigin(a->position), a->direction), 1e-5f);
  // A click on its handle (press and release in place) deselects it.
  click(nx + 2, ny);
  EXPECT_FALSE(isSelected(a));
}

TEST_F(CamLightTest, ACameraPointedAtAnObjectHasNoPointToHandleAndFollowsIt)
{
  modObjDef *cube = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
  ASSERT_TRUE(cube);
  cameraDef *c = addCamera("c", 0, 0, 100);
  c->aim.x = 30, c->aim.y = 30, c->aim.z = 0;
  c->pointedObject = cube;
  updateCameraFrame(c);
  point3dDef aim = c->aim;
  // updateCameraFrame has replaced the aim set by hand with a point taken from the object, so the
  // pointed object wins over a typed aim.
  EXPECT_NE(30.0f, aim.x);
  selectOwner(c);
  int x, y;
  for (int tool : {TOOL_CAMERA_SELECT, TOOL_CAMERA_MOVE}) {
    modDoc.toolId = tool;
    // The old point-to pixel and the object's centre grab nothing.
    drag(130, 45, 150, 20);
    pixel(aim, &x, &y);
    drag(x, y, x + 20, y + 20);
    EXPECT_EQ(aim.x, c->aim.x) << tool;
    EXPECT_EQ(aim.y, c->aim.y) << tool;
  }
  // Moving the camera keeps it aimed at the object.
  pixel(c->position, &x, &y);
  drag(x, y, x - 30, y);
  EXPECT_NE(0.0f, c->position.x);
  EXPECT_EQ(aim.x, c->aim.x);
  // The expected direction is worked out from the camera's new position, so a direction left over
  // from before the drag would fail.
  EXPECT_NEAR(1.0f, dot(c->direction, [&] {
                vec3dDef d = {aim.x - c->position.x, aim.y - c->position.y, aim.z - c->position.z};
                vec3dNormalize(&d);
                return d;
              }()), 1e-5f);
}

TEST_F(CamLightTest, MoveToolDragsThePointToAndTheUpHandles)
{
  cameraDef *c = addCamera("c", -60, 0, 0);
  selectOwner(c);
  modDoc.toolId = TOOL_CAMERA_MOVE;
  int x, y;
  pixel(c->aim, &x, &y);
  drag(x, y, x + 10, y + 15);
  // Ten pixels right and fifteen down move the aim from the origin to (10, -15): pixel y grows
  // downward while y in the view grows upward.
  EXPECT_EQ(10.0f, c->aim.x);
  EXPECT_EQ(-15.0f, c->aim.y);
  EXPECT_EQ(0, infoSeen.rfind("camera dir:\nx=", 0)) << infoSeen;
  EXPECT_GT(camRefreshes, 0);
  // The up handle is 20 units along the up vector.
  point3dDef upHandle = {};
  // Worked out after the aim drag, because moving the aim can turn the up vector and take the
  // handle with it.
  upHandle.x = c->position.x + 20 * c->up.x;
  upHandle.y = c->position.y + 20 * c->up.y;
  upHandle.z = c->position.z + 20 * c->up.z;
  pixel(upHandle, &x, &y);
  drag(x, y, x + 25, y + 3);
  EXPECT_NEAR(0.0f, dot(c->up, c->direction), 1e-5f);
  EXPECT_NEAR(1.0f, dot(c->up, c->up), 1e-5f);
  EXPECT_GT(fabsf(c->up.x), 0.1f);
  EXPECT_EQ(0, infoSeen.rfind("camera up:\n", 0)) << infoSeen;
}

TEST_F(CamLightTest, EnterOpensCameraPositionOnlyInTheMoveToolWithASelection)
{
  cameraDef *c = addCamera("c", 1, 2, 3);
  click(195, 5);  // the view takes the focus
  // No dialog may open: the idle steps are empty, so one would be stuck.
  for (int tool : {TOOL_CAMERA_SELECT, TOOL_CAMERA_ADD, TOOL_CAMERA_MOVE}) {
    modDoc.toolId = tool;
    if (tool != TOOL_CAMERA_MOVE)
      selectOwner(c);
    key('\r');
    selectionClear(&modDoc);
  }
  EXPECT_EQ(0, logCount("camera: move to :"));
  selectOwner(c);
  // The steps must be queued before the key is sent, since the dialog holds control until one of
  // them presses Ok.
  uikitIdleSteps({[] {
    graphObjDef *x = stddlgNth(stddlgTop(), GO_INPUT, 0);
    EXPECT_STREQ("1", x->input.text);
    snprintf(x->input.text, sizeof x->input.text, "%s", "-7.5");
    stddlgClickButton("Ok");
  }});
  key('\r');
  EXPECT_EQ(-7.5f, c->position.x);
  EXPECT_EQ(2.0f, c->position.y);
  EXPECT_EQ(1, logCount("camera: move to : (-7.5, 2, 3)"));
  EXPECT_EQ("camera pos:\nx=-7.5\ny=2\nz=3", infoSeen);

  // What is no finite number reads as 0, like text that is no number.
  uikitIdleSteps({[] {
    // 1e39 is a finite decimal but exceeds the largest float, about 3.4e38, so it counts as
    // infinite here.
    const char *typed[] = {"nan", "-inf", "1e39"};
    for (int i = 0; i < 3; i++) {
      graphObjDef *f = stddlgNth(stddlgTop(), GO_INPUT, i);
      snprintf(f->input.text, sizeof f->input.text, "%s", typed[i]);
    }
    stddlgClickButton("Ok");
  }});
  key('\r');
  EXPECT_EQ(0.0f, c->position.x);
  EXPECT_EQ(0.0f, c->position.y);
  EXPECT_EQ(0.0f, c->position.z);
  EXPECT_EQ(1, logCount("camera: move to : (0, 0, 0)"));
}

// The kinds of the mode's items in the open popup (after "View" and the
// separator).
std::vector<int> popupKinds(dialogDef *dlg)
{
  std::vector<int> kinds;
  graphObjDef *p = dlg->popup;
  // With no open popup the list comes back empty, so the caller's comparison fails instead of
  // reading items that are not there.
  if (!p || !p->menu.isOpen)
    return kinds;
  EXPECT_STREQ("View", p->menu.items[0].label);
  EXPECT_TRUE(p->menu.items[0].submenu);
  for (int i = 2; i < p->menu.count; i++)
    kinds.push_back(p->menu.items[i].kind);
  return kinds;
}

TEST_F(CamLightTest, PopupsGreyTheSelectionEntriesWithoutASelection)
{
  addCamera("c", 0, 0, 50);
  addLight("l", 0, 0, 50, 0);
  const int P = MENU_PLAIN, G = MENU_GREYED;
  const struct {
    int tool;
    bool selected;
    std::vector<int> kinds;
  } cases[] = {
      {TOOL_CAMERA_SELECT, false, {P, G, P, G, G}},
      {TOOL_CAMERA_ADD, true, {P, P, P, P, P}},
      {TOOL_LIGHT_MOVE, false, {P, G, P, P, G}},
      {TOOL_LIGHT_SPOT, true, {P, P, P, P, P}},
  };
  for (const auto &k : cases) {
    selectionClear(&modDoc);
    if (k.selected)
      selectOwner((cameraDef *)modDoc.cameras->item);
    modDoc.toolId = k.tool;
    harnessMouseDown(win, 100, 75, RAW_BUTTON_RIGHT);
    harnessDrain();
    EXPECT_EQ(k.kinds, popupKinds(&dlg)) << k.tool;
    // Escape closes the popup before the button comes up, so the release picks no entry and the
    // next case starts without a menu.
    harnessKey(win, ZVK_ESCAPE);
    harnessMouseUp(win, 100, 75, RAW_BUTTON_RIGHT);
    harnessDrain();
  }
}

TEST_F(CamLightTest, CameraDeleteKeepsTheLastCameraAndFreesTheRemovedOne)
{
  cameraDef *a = addCamera("a", 0, 0, 50);
  selectOwner(a);
  modDoc.toolId = TOOL_CAMERA_SELECT;
  click(195, 5);
  // The only camera is not deleted, and it stays selected as well.
  key(ZVK_DELETE);
  EXPECT_EQ(1, listCount(modDoc.cameras));
  EXPECT_TRUE(isSelected(a));
  cameraDef *b = addCamera("b", 0, 40, 50);
  selectionClear(&modDoc);
  selectOwner(b);
  modDoc.toolId = TOOL_CAMERA_MOVE;
  cameraDel(NULL);
  // (The sanitizer's leak check sees a camera taken out and not freed.)
  EXPECT_EQ(1, listCount(modDoc.cameras));
  EXPECT_EQ(a, modDoc.cameras->item);
  EXPECT_FALSE(modDoc.selection);
  EXPECT_EQ(TOOL_CAMERA_SELECT, modDoc.toolId);
}

TEST_F(CamLightTest, PointCameraAimsAtTheOriginAndTakesTheMoveTool)
{
  cameraDef *c = addCamera("c", 10, 0, 50);
  c->aim.x = 40;
  updateCameraFrame(c);
  cameraPoint(NULL);  // nothing selected: nothing
  EXPECT_EQ(40.0f, c->aim.x);
  selectOwner(c);
  cameraPoint(NULL);
  EXPECT_EQ(0.0f, c->aim.x);
  EXPECT_NEAR(1.0f, dot(towardOrigin(c->position), c->direction), 1e-5f);
  EXPECT_EQ(TOOL_CAMERA_MOVE, modDoc.toolId);
  // One line for two calls: the call without a selection logged nothing.
  EXPECT_EQ(1, logCount("camera : to center"));
}

// ---- lights ----

TEST_F(CamLightTest, LightsAndSpotsAddedAreNumberedAndSpotsAimAtTheOrigin)
{
  // Plain lights and spots share one numbering, so after 00 and 01 the plain light gets 02 and the
  // spot 03.
  addLight("light00", 0, 50, 0, 0);
  addLight("light01", 0, -50, 0, 0);
  modDoc.toolId = TOOL_LIGHT_ADD;
  click(60, 40);
  modDoc.toolId = TOOL_LIGHT_SPOT;
  click(150, 30);
  // Stops the test here if a click added nothing, before the list places below are read through.
  ASSERT_EQ(4, listCount(modDoc.lights));
  sceneLightDef *plain = (sceneLightDef *)listNth(&modDoc.lights, 2);
  sceneLightDef *spot = (sceneLightDef *)listNth(&modDoc.lights, 3);
  EXPECT_STREQ("light02", plain->name);
  EXPECT_STREQ("light03", spot->name);
  EXPECT_EQ(0, plain->spot);
  EXPECT_EQ(1, spot->spot);
  EXPECT_EQ(45, spot->spotInner);
  EXPECT_EQ(90, spot->spotOuter);
  EXPECT_EQ(cosDeg(45), spot->spotCosInner);
  EXPECT_EQ(cosDeg(90), spot->spotCosOuter);
  EXPECT_NEAR(1.0f, dot(towardOrigin(spot->pos), spot->spotDir), 1e-5f);
  EXPECT_EQ(1.0f, plain->intensity);
  // The three channels must sum to 765, which is 255 each when none exceeds 255.
  EXPECT_EQ(255, plain->red + plain->green + plain->blue - 510);
  EXPECT_EQ(2, logCount("light: add light at : "));
  EXPECT_TRUE(isSelected(spot));
  EXPECT_FALSE(isSelected(plain));
}

TEST_F(CamLightTest, OnlyAnUnpointedSpotHasAnAimHandle)
{
  modObjDef *cube = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
  selectionClear(&modDoc);  // the new object's record
  sceneLightDef *plain = addLight("plain", -50, 0, 0, 0);
  // This aim lies at pixel (50, 35) and the spot's hand-set aim at (120, 35), the two places where
  // the drags below begin.
  plain->aim.x = -50, plain->aim.y = 40;
  sceneLightDef *spot = addLight("spot", 50, 0, 0, 1);
  spot->aim.x = 20, spot->aim.y = 40;
  spot->pointedObject = cube;
  updateLightAim(spot);
  point3dDef centre = spot->aim;
  selectOwner(plain);
  selectOwner(spot);
  for (int tool : {TOOL_LIGHT_SELECT, TOOL_LIGHT_MOVE}) {
    modDoc.toolId = tool;
    drag(50, 35, 70, 20);    // plain's aim
    drag(120, 35, 150, 20);  // spot's old aim
    EXPECT_EQ(40.0f, plain->aim.y) << tool;
    EXPECT_EQ(centre.y, spot->aim.y) << tool;
  }
  // Unpointed, the spot's aim handle drags its aim.
  spot->pointedObject = NULL;
  // The aim is set again because following the cube had overwritten it.
  spot->aim.x = 20, spot->aim.y = 40, spot->aim.z = 0;
  modDoc.toolId = TOOL_LIGHT_SELECT;
  drag(120, 35, 130, 25);
  EXPECT_EQ(30.0f, spot->aim.x);
  EXPECT_EQ(50.0f, spot->aim.y);
  EXPECT_EQ(0, infoSeen.rfind("light to :\n", 0)) << infoSeen;
  // A pointed spot follows its object when it moves.
  spot->pointedObject = cube;
  modDoc.toolId = TOOL_LIGHT_MOVE;
  drag(150, 75, 150, 55);
  EXPECT_EQ(20.0f, spot->pos.y);
  EXPECT_EQ(centre.y, spot->aim.y);
  vec3dDef d = {centre.x - spot->pos.x, centre.y - spot->pos.y, centre.z - spot->pos.z};
  vec3dNormalize(&d);
  EXPECT_NEAR(1.0f, dot(d, spot->spotDir), 1e-5f);
}

TEST_F(CamLightTest, SelectToolClickOnASelectedLightDeselectsIt)
{
  sceneLightDef *a = addLight("a", -30, 0, 0, 0), *b = addLight("b", 30, 0, 0, 0);
  modDoc.toolId = TOOL_LIGHT_SELECT;
  click(130, 75);
  EXPECT_TRUE(isSelected(b));
  click(70, 75);
  EXPECT_TRUE(isSelected(a));
  EXPECT_FALSE(isSelected(b));
  int before = camRefreshes;
  // Two pixels right and one down of the light's position is still close enough to hit it.
  click(72, 76);
  EXPECT_FALSE(modDoc.selection);
  EXPECT_GT(camRefreshes, before);
}

TEST_F(CamLightTest, MoveDragLogsOneLineOnRelease)
{
  sceneLightDef *l = addLight("l", 10, 10, 0, 0);
  selectOwner(l);
  modDoc.toolId = TOOL_LIGHT_MOVE;
  press(110, 65);
  for (int i = 1; i <= 5; i++)
    harnessMouseMove(win, 110 + 4 * i, 65);
  // Handles the queued moves first, so the zero count below shows that moving logs nothing until
  // the release.
  harnessDrain();
  EXPECT_EQ(0, logCount("light: set light pos at : "));
  release(130, 65);
  // Five moves of 4 pixels add 20 to the starting x of 10.
  EXPECT_EQ(30.0f, l->pos.x);
  std::vector<std::string> lines = viewkitLogLines();
  EXPECT_EQ(1, logCount("light: set light pos at : "));
  EXPECT_EQ(1, logCount("light: set light pos at :  (30, 10, 0)"));
  EXPECT_EQ("light:\nx=30\ny=10\nz=0", infoSeen);
}

TEST_F(CamLightTest, LightDeleteKeepsALoneLightAndRemovesTheSelectedOnes)
{
  sceneLightDef *a = addLight("a", 0, 0, 0, 0);
  selectOwner(a);
  lightDel(NULL);
  EXPECT_EQ(1, listCount(modDoc.lights));
  sceneLightDef *b = addLight("b", 10, 0, 0, 0), *c = addLight("c", 20, 0, 0, 1);
  selectionClear(&modDoc);
  // Selected in a different order from the light list, with b left out between them, so the
  // deletion has to follow the selection.
  selectOwner(c);
  selectOwner(a);
  modDoc.toolId = TOOL_LIGHT_SELECT;
  // Gives the view the focus for the Delete key. The click hits no light, and the selection
  // survives it.
  click(195, 5);
  key(ZVK_DELETE);
  ASSERT_EQ(1, listCount(modDoc.lights));
  EXPECT_EQ(b, modDoc.lights->item);
  // Exactly two lines, for c and a: the refused deletion of the lone light logged none.
  EXPECT_EQ(2, logCount("light: delete light at : "));
  EXPECT_EQ(1, logCount("light: delete light at :  (20, 0, 0)"));
  EXPECT_FALSE(modDoc.selection);
  EXPECT_EQ(TOOL_LIGHT_SELECT, modDoc.toolId);
}

// Delete typed while the Select tool drags a selected camera or light frees
// it; the rest of the drag moves nothing.
TEST_F(CamLightTest, DeleteInTheMiddleOfADragEndsTheDrag)
{
  cameraDef *a = addCamera("a", -40, 20, 0);
  // A second camera is needed because the last one cannot be deleted; light m serves the same
  // purpose for l.
  addCamera("b", 40, -20, 0);
  sceneLightDef *l = addLight("l", -40, -20, 0, 1);
  addLight("m", 40, 20, 0, 0);
  struct {
    int tool;
    // A copy of the position, taken while the owner still exists. After the deletion, owner is
    // used only as an address to look for in the list.
    vec3dDef at;
    void *owner;
    listDef **list;
  } cases[] = {{TOOL_CAMERA_SELECT, a->position, a, &modDoc.cameras}, {TOOL_LIGHT_SELECT, l->pos, l, &modDoc.lights}};
  for (const auto &c : cases) {
    selectionClear(&modDoc);
    if (c.tool == TOOL_CAMERA_SELECT)
      selectOwner((cameraDef *)c.owner);
    else
      selectOwner((sceneLightDef *)c.owner);
    modDoc.toolId = c.tool;
    int x, y;
    pixel(c.at, &x, &y);
    press(x, y);
    // key drains the events, so the press and the deletion are both handled before the move
    // arrives with the button still down.
    key(ZVK_DELETE);
    harnessMouseMove(win, x + 10, y - 10);
    release(x + 10, y - 10);
    EXPECT_EQ(1, listCount(*c.list)) << c.tool;
    EXPECT_FALSE(listContains(c.list, c.owner)) << c.tool;
  }
}

// Two cameras, the first selected in the camera Move tool, and a spot light.
TEST_F(CamLightTest, GoldenCamerasAndSpotInTheMoveTool)
{
  cameraDef *a = addCamera("a", -40, 30, 60);
  addCamera("b", 50, -20, -40);
  sceneLightDef *s = addLight("s", 40, 50, 30, 1);
  s->spotInner = 45, s->spotOuter = 90;
  updateLightAim(s);
  modDoc.selKind = SEL_CAMERAS;
  modDoc.toolId = TOOL_CAMERA_MOVE;
  // Camera b and the spot stay unselected, so the picture holds both the selected and the
  // unselected look of a camera.
  selectOwner(a);
  drawAll();
  uikitExpectGolden(win, "camlight.ppm", 0, 0, 0, 0, "views");
}

}  // namespace
