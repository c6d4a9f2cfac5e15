// The camera and light modes as the program wires them: the shell started on
// the staged installation drives the mode buttons, toolbox entries, menus and
// views with injected events and the panels through their own callbacks, with
// no stand-in hooks; then the panels' rules and golden images of both panel
// sets.
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appkit.h"
#include "button.h"
#include "camlight.h"
#include "camlightpnl.h"
#include "colordlg.h"
#include "dialog.h"
#include "menu.h"
#include "meshkit.h"
#include "../render/expscene.h"
#include "../scene/filekit.h"
#include "modobj.h"
#include "povexport.h"
#include "raytrace.h"
#include "rendercmd.h"
#include "rtrace.h"
#include "scenelight.h"
#include "tables.h"
#include "testkit.h"
#include "toolboxids.h"
#include "zvmem.h"

namespace {

class CamLightWireTest : public shellStartTest {
 protected:
  int key() { return mainDialog.windowKey; }
  graphObjDef *view(int i) { return &mainWidgets.views[i]; }
  void clickBar(graphObjDef *bar, int i)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(bar, i, &x, &y, &w, &h));
    harnessClick(key(), x + w / 2, y + h / 2);
    harnessDrain();
  }
  void drag(int x0, int y0, int x1, int y1)
  {
    harnessMouseDown(key(), x0, y0);
    harnessMouseMove(key(), (x0 + x1) / 2, (y0 + y1) / 2);
    harnessMouseMove(key(), x1, y1);
    harnessMouseUp(key(), x1, y1);
    harnessDrain();
  }
  void click(int x, int y)
  {
    harnessClick(key(), x, y);
    harnessDrain();
  }
  // Chooses item `item` of the open popup with the pointer.
  void pick(int item)
  {
    graphObjDef *m = mainDialog.popup;
    ASSERT_TRUE(m && m->menu.isOpen);
    int x = m->left + 20, y = m->top + 3 + item * lineHeight + lineHeight / 2;
    harnessMouseMove(key(), x, y);
    harnessClick(key(), x, y);
    harnessDrain();
  }
  void rightPress(int x, int y)
  {
    harnessMouseDown(key(), x, y, RAW_BUTTON_RIGHT);
    harnessDrain();
  }
  void pixelOf(const vec3dDef &p, int *x, int *y) { viewPixelOf(view(0), &p, x, y); }
  std::vector<std::string> shownTitles() { return appkitPanelTitles(); }
};

// A panel field given a value and its own callback run, as a commit does.
graphObjDef *camLightPanelField(int panel, int n) { return paramField(cameraLightPanel(panel), n); }
void setFloat(int panel, int n, float v)
{
  graphObjDef *f = camLightPanelField(panel, n);
  f->floatSpin.value = v;
  f->floatSpin.callback(f);
}
void setInt(int panel, int n, int v)
{
  graphObjDef *f = camLightPanelField(panel, n);
  f->intSpin.value = v;
  f->intSpin.callback(f);
}
void camLightChoose(int panel, int n, int item)
{
  graphObjDef *f = camLightPanelField(panel, n);
  f->combo.selected = item;
  f->combo.callback(f);
}
void setText(int panel, int n, const char *text)
{
  graphObjDef *f = camLightPanelField(panel, n);
  snprintf(f->input.text, sizeof f->input.text, "%s", text);
  f->input.changeFn(f);
}
void press(int panel, int n)
{
  graphObjDef *f = camLightPanelField(panel, n);
  f->type == GO_RADIO ? (f->radio.checked = !f->radio.checked, f->radio.callback(f)) : f->button.callback(f);
}

// The note dialog's answer: its text replaced by `text`, then "Ok".
std::function<void()> noteAnswer(const char *text)
{
  return [text] {
    graphObjDef *e = stddlgNth(stddlgTop(), GO_TEXT_EDIT, 0);
    ASSERT_TRUE(e);
    harnessClick(*e->window, e->left + 8, e->top + 12);
    harnessKey(*e->window, ZVK_END);
    for (int i = 0; i < 40; i++)
      harnessKey(*e->window, ZVK_BACK);
    harnessType(*e->window, text);
    stddlgClickButton("Ok");
  };
}

TEST_F(CamLightWireTest, TheProgramWiresTheCameraMode)
{
  ASSERT_EQ(1, startStaged("cameras"));
  modObjDef *cube = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
  ASSERT_TRUE(cube);
  clickBar(getModeSelectorToolbox(), MODE_CAMERAS);
  ASSERT_EQ(TOOL_CAMERA_SELECT, modDoc.toolId);
  ASSERT_EQ(SEL_CAMERAS, modDoc.selKind);
  ASSERT_EQ(5, getModeToolbox()->toolBar.count);
  const int tools[3] = {TOOL_CAMERA_SELECT, TOOL_CAMERA_MOVE, TOOL_CAMERA_ADD};
  for (int i = 0; i < 3; i++) {
    clickBar(getModeToolbox(), i);
    EXPECT_EQ(tools[i], modDoc.toolId) << i;
  }
  // Add a camera in the front view.
  graphObjDef *v = view(0);
  int cx = v->left + v->width / 2, cy = v->top + v->height / 2;
  click(cx - 40, cy - 30);
  ASSERT_EQ(2, listCount(modDoc.cameras));
  cameraDef *c = camlightSelectedCamera();
  ASSERT_TRUE(c);
  EXPECT_STREQ("Camera01", c->name);
  EXPECT_EQ((std::vector<std::string>{"Camera", "Cam. Render"}), shownTitles());
  // Drag it in the Select tool, its point-to in the Move tool.
  clickBar(getModeToolbox(), 0);
  int x, y;
  pixelOf(c->position, &x, &y);
  drag(x, y, x - 10, y);
  int nx, ny;
  pixelOf(c->position, &nx, &ny);
  EXPECT_EQ(x - 10, nx);
  clickBar(getModeToolbox(), 1);
  pixelOf(c->aim, &x, &y);
  drag(x, y, x + 20, y + 10);
  EXPECT_NE(0.0f, c->aim.x);

  // The "Camera" panel's fields; the name takes typing.
  EXPECT_EQ(1, camLightPanelField(CLPANEL_CAMERA, 0)->input.editable);
  setText(CLPANEL_CAMERA, 0, "front");
  EXPECT_STREQ("front", c->name);
  setFloat(CLPANEL_CAMERA, 3, 25.0f);  // position z
  EXPECT_EQ(25.0f, c->position.z);
  setFloat(CLPANEL_CAMERA, 7, 500.0f);  // field of view, held within 1..179
  EXPECT_EQ(179.0f, c->fov);
  camLightChoose(CLPANEL_CAMERA, 8, 0);  // "Obj."
  EXPECT_EQ(cube, c->pointedObject);
  EXPECT_EQ((std::vector<std::string>{"Camera", "Camera Aim", "Cam. Render"}), shownTitles());
  EXPECT_EQ(0, camLightPanelField(CLPANEL_CAMERA, 4)->floatSpin.editable);
  // The "Camera Aim" panel: a vertex anchor, then the delta.
  camLightChoose(CLPANEL_CAMERA_AIM, 1, 1);
  EXPECT_EQ(0, c->pointedVertex);
  setText(CLPANEL_CAMERA_AIM, 2, "3");
  EXPECT_EQ(3, c->pointedVertex);
  setFloat(CLPANEL_CAMERA_AIM, 5, 2.0f);
  EXPECT_EQ(2.0f, c->pointedDelta.z);
  const vertex3dDef &corner = cube->mesh.vertices[3];
  EXPECT_FLOAT_EQ(corner.z + 2.0f, c->aim.z);
  camLightChoose(CLPANEL_CAMERA_AIM, 0, 0);
  // "Cam. Render": the POV and the RIB buttons.
  uikitIdleSteps({noteAnswer("camera_pov"), noteAnswer("camera_rib")});
  press(CLPANEL_CAM_RENDER, 0);
  press(CLPANEL_CAM_RENDER, 1);
  EXPECT_STREQ("camera_pov", c->povText);
  EXPECT_STREQ("camera_rib", c->ribText);
  EXPECT_STREQ("Edit RIB Cmd.", camLightPanelField(CLPANEL_CAM_RENDER, 1)->button.label);

  // The menu: "Point Camera" greyed without a selection, then acting.
  camLightChoose(CLPANEL_CAMERA, 8, 1);  // "Fixe"
  EXPECT_FALSE(c->pointedObject);
  rightPress(cx + 50, cy + 40);
  pick(6);  // "Point Camera"
  EXPECT_EQ(TOOL_CAMERA_MOVE, modDoc.toolId);
  EXPECT_EQ(0.0f, c->aim.x + c->aim.y + c->aim.z);
  // The toolbox's point and delete entries.
  c->aim.x = 30;
  clickBar(getModeToolbox(), 4);
  EXPECT_EQ(0.0f, c->aim.x);
  clickBar(getModeToolbox(), 3);
  EXPECT_EQ(1, listCount(modDoc.cameras));
  EXPECT_EQ(TOOL_CAMERA_SELECT, modDoc.toolId);
  rightPress(cx + 50, cy + 40);
  EXPECT_EQ(MENU_GREYED, mainDialog.popup->menu.items[6].kind);
  pick(2);  // "Select Camera"
  EXPECT_EQ(TOOL_CAMERA_SELECT, modDoc.toolId);
  appShutdown();
}

// A scroll of the parameter area that shows field f whole.
int scrollShowing(graphObjDef *f)
{
  graphObjDef *area = getParamArea();
  for (int scroll = 0; scroll <= 1000; scroll += 50) {
    area->scrollPanel.scroll = scroll;
    graphObjDraw(area);
    if (f->top > area->top + 20 && f->top + f->height < area->top + area->height - 4)
      return scroll;
  }
  ADD_FAILURE() << "the field never shows";
  return 0;
}

// Typing into a text field of the light panels repaints the area from
// inside the key (the callback refreshes it): the panels are painted in
// place, the Light Aim panel below them too.
TEST_F(CamLightWireTest, PanelsTypedIntoArePaintedInPlace)
{
  ASSERT_EQ(1, startStaged("typed"));
  modObjDef *cube = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
  ASSERT_TRUE(cube);
  graphObjDef *v = view(0);
  int cx = v->left + v->width / 2, cy = v->top + v->height / 2;
  clickBar(getModeSelectorToolbox(), MODE_LIGHTS);
  clickBar(getModeToolbox(), 3);
  click(cx + 40, cy - 30);
  sceneLightDef *spot = camlightSelectedLight();
  ASSERT_TRUE(spot);
  camLightChoose(CLPANEL_SPOT_LIGHT, 5, 0);  // aimed at the object: the Aim panel shows
  graphObjDef *name = camLightPanelField(CLPANEL_LIGHT, 0);
  appkitTypeInto(name, "key", scrollShowing(name));
  EXPECT_STREQ("key", spot->name);
  EXPECT_TRUE(appkitAreaPaintedInPlace()) << "light name";
  appShutdown();
}

TEST_F(CamLightWireTest, TheProgramWiresTheLightMode)
{
  ASSERT_EQ(1, startStaged("lights"));
  modObjDef *cube = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
  clickBar(getModeSelectorToolbox(), MODE_LIGHTS);
  ASSERT_EQ(TOOL_LIGHT_SELECT, modDoc.toolId);
  ASSERT_EQ(5, getModeToolbox()->toolBar.count);
  graphObjDef *v = view(0);
  int cx = v->left + v->width / 2, cy = v->top + v->height / 2;
  // The Add and Spot entries, then a click in the view with each.
  clickBar(getModeToolbox(), 2);
  EXPECT_EQ(TOOL_LIGHT_ADD, modDoc.toolId);
  click(cx - 40, cy);
  clickBar(getModeToolbox(), 3);
  EXPECT_EQ(TOOL_LIGHT_SPOT, modDoc.toolId);
  click(cx + 40, cy - 30);
  ASSERT_EQ(3, listCount(modDoc.lights));
  sceneLightDef *spot = camlightSelectedLight();
  ASSERT_TRUE(spot);
  EXPECT_STREQ("light02", spot->name);
  EXPECT_EQ((std::vector<std::string>{"Light", "Light Fadeout", "Spot Light", "Light Render"}), shownTitles());
  // Move its aim with the Move entry, its position with the Select entry.
  clickBar(getModeToolbox(), 1);
  EXPECT_EQ(TOOL_LIGHT_MOVE, modDoc.toolId);
  int x, y;
  viewPixelOf(v, &spot->aim, &x, &y);
  drag(x, y, x, y + 20);
  EXPECT_NE(0.0f, spot->aim.y);
  clickBar(getModeToolbox(), 0);
  viewPixelOf(v, &spot->pos, &x, &y);
  drag(x, y, x + 10, y);

  // The panels' fields.
  EXPECT_EQ(1, camLightPanelField(CLPANEL_LIGHT, 0)->input.editable);
  setText(CLPANEL_LIGHT, 0, "key light");
  EXPECT_STREQ("key light", spot->name);
  setFloat(CLPANEL_LIGHT, 1, -5.0f);
  EXPECT_EQ(-5.0f, spot->pos.x);
  setFloat(CLPANEL_LIGHT, 4, 0.5f);
  EXPECT_EQ(0.5f, spot->intensity);
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  press(CLPANEL_LIGHT, 5);  // the colour, kept by "Ok" unchanged
  EXPECT_EQ(255, spot->red);
  press(CLPANEL_LIGHT_FADEOUT, 0);
  EXPECT_EQ(10.0f, spot->fallEnd);
  setFloat(CLPANEL_LIGHT_FADEOUT, 2, 20.0f);
  EXPECT_EQ(400.0f, spot->fallEnd2);
  setInt(CLPANEL_SPOT_LIGHT, 1, 400);
  EXPECT_EQ(40, spot->spotOuter);
  setFloat(CLPANEL_SPOT_LIGHT, 4, 3.0f);
  EXPECT_EQ(3.0f, spot->aim.z);
  camLightChoose(CLPANEL_SPOT_LIGHT, 5, 0);  // "Obj."
  EXPECT_EQ(cube, spot->pointedObject);
  EXPECT_EQ((std::vector<std::string>{"Light", "Light Fadeout", "Spot Light", "Light Aim", "Light Render"}),
            shownTitles());
  setFloat(CLPANEL_LIGHT_AIM, 4, 1.0f);  // delta y
  EXPECT_EQ(1.0f, spot->pointedDelta.y);
  uikitIdleSteps({noteAnswer("light_pov"), noteAnswer("light_rib")});
  press(CLPANEL_LIGHT_RENDER, 0);
  press(CLPANEL_LIGHT_RENDER, 1);
  EXPECT_STREQ("light_pov", spot->povText);
  EXPECT_STREQ("light_rib", spot->ribText);

  // The menu's remove entry, then the toolbox's.
  rightPress(cx + 60, cy + 50);
  pick(6);  // "Remove selected Light"
  EXPECT_EQ(2, listCount(modDoc.lights));
  EXPECT_EQ(TOOL_LIGHT_SELECT, modDoc.toolId);
  sceneLightDef *first = (sceneLightDef *)modDoc.lights->item;
  viewPixelOf(v, &first->pos, &x, &y);
  click(x, y);
  EXPECT_EQ(first, camlightSelectedLight());
  clickBar(getModeToolbox(), 4);
  EXPECT_EQ(1, listCount(modDoc.lights));
  rightPress(cx + 60, cy + 50);
  pick(4);  // "Add light tool"
  EXPECT_EQ(TOOL_LIGHT_ADD, modDoc.toolId);
  appShutdown();
}

// The rows, from the top, where something first shows in the image's left
// and right quarter columns (the image height when nothing does).
void horizonRows(const rasterDef *r, int *left, int *right)
{
  int *rows[2] = {left, right};
  for (int side = 0; side < 2; side++) {
    int x = side ? r->width * 3 / 4 : r->width / 4;
    *rows[side] = r->height;
    for (int y = r->height - 1; y >= 0 && (r->pixels[y * r->width + x] & 0xFFFFFF); y--)
      *rows[side] = y;
  }
}

// A lit ground plane 20 below the origin, as the only object.
rawMaterialDef groundMat;
void addGround()
{
  groundMat = defaultMat;
  groundMat.name = (char *)"ground";
  groundMat.ambient[0] = groundMat.ambient[1] = groundMat.ambient[2] = 200;
  obj3dDef *ground = meshkitBuild({-4000, -20, 4000, 4000, -20, 4000, 4000, -20, -4000, -4000, -20, -4000}, {{0, 1, 2, 3}});
  face3dSetMaterial(&ground->faces[0], &groundMat);
  ASSERT_TRUE(modObjNew(&modDoc, CSG3D_GRID, "ground", ground));
}

// The horizon rows of the scene traced from the camera.
void tracedHorizon(const cameraDef *c, int *left, int *right)
{
  viewCameraDef seen = {};
  seen.position = c->position;
  seen.direction = c->direction;
  seen.up = c->up;
  raytraceDef *job = raytraceNew(&seen);
  ASSERT_TRUE(job);
  job->progress = NULL;
  job->focal = 1.0f;
  ASSERT_EQ(1, raytraceJobFill(job));
  raytraceRender(job);
  horizonRows(job->result, left, right);
  raytraceFree(job);
}

// The horizon rows of POV-Ray's picture of the scene exported with the
// camera; 0 when POV-Ray is not installed.
int povHorizon(cameraDef *c, int *left, int *right)
{
  if (testFindTool("povray").empty() || testFindTool("pngtopnm").empty())
    return 0;
  std::string dir = testTempDir("camera-level-pov");
  std::string pov = dir + "/level.pov";
  listDef *mats = NULL;
  listAdd(&mats, &groundMat);
  EXPECT_EQ(1, povExport(pov.c_str(), POV_PLAIN, c, mats, modDoc.lights, modDoc.objects, NULL, 0));
  listFree(&mats);
  int pid = renderCommandRun("povray +I%s +W320 +H200 -D -A +FN", pov.c_str(), 0);
  EXPECT_GT(pid, 0);
  EXPECT_EQ(0, runCmdWait(pid));
  std::string ppm;
  EXPECT_EQ(0, filekitRun({"pngtopnm", dir + "/level.png"}, &ppm, NULL));
  rasterDef *image = expsceneReadPpm(ppm);
  if (!image)
    return 0;
  horizonRows(image, left, right);
  rasterFree(image);
  return 1;
}

// A camera added in the top view and aimed level there looks level: the
// up vector is the world's up across its direction, as a view looking
// through it shows it, so the horizon of a ground plane is a level row in
// the traced picture, not a column.
TEST_F(CamLightWireTest, ACameraAddedAndAimedInTheTopViewRendersLevel)
{
  ASSERT_EQ(1, startStaged("camera-level"));
  graphObjDef *top = NULL;
  for (int i = 0; i < 4 && !top; i++)
    if (fabsf(viewOf(view(i))->matrix.m[9]) > 0.99f)
      top = view(i);
  ASSERT_TRUE(top);
  addGround();
  clickBar(getModeSelectorToolbox(), MODE_CAMERAS);
  clickBar(getModeToolbox(), 2);
  ASSERT_EQ(TOOL_CAMERA_ADD, modDoc.toolId);
  int cx = top->left + top->width / 2, cy = top->top + top->height / 2;
  click(cx - 40, cy + 30);
  cameraDef *c = camlightSelectedCamera();
  ASSERT_TRUE(c);
  EXPECT_NEAR(0.0f, c->direction.y, 1e-5f);
  EXPECT_NEAR(1.0f, c->up.y, 1e-5f);
  for (int aimed = 0; aimed < 2; aimed++) {
    SCOPED_TRACE(aimed ? "aimed elsewhere" : "as added");
    if (aimed) {
      clickBar(getModeToolbox(), 1);
      ASSERT_EQ(TOOL_CAMERA_MOVE, modDoc.toolId);
      int x, y;
      viewPixelOf(top, &c->aim, &x, &y);
      drag(x, y, x + 30, y - 20);
      EXPECT_NE(0.0f, c->aim.x);
      EXPECT_NEAR(0.0f, c->direction.y, 1e-5f);
    }
    int left, right;
    tracedHorizon(c, &left, &right);
    EXPECT_LT(left, 200);
    EXPECT_NEAR(left, right, 1) << "the traced horizon leans";
    if (povHorizon(c, &left, &right)) {
      EXPECT_LT(left, 200);
      EXPECT_NEAR(left, right, 1) << "POV-Ray's horizon leans";
    } else {
      printf("POV-Ray or pngtopnm is not installed: its picture is not checked\n");
    }
  }
  appShutdown();
}

// The camera's "sky" in a POV-Ray export, level when it is (0, 1, 0).
testing::AssertionResult povSkyLevel(cameraDef *c)
{
  char *text = NULL;
  size_t size = 0;
  FILE *f = open_memstream(&text, &size);
  povWriteCamera(f, c);
  fclose(f);
  std::string all = text ? text : "";
  free(text);
  size_t at = all.find("sky <");
  float x = 9, y = 9, z = 9;
  if (at == std::string::npos || sscanf(all.c_str() + at, "sky <%f, %f, %f>", &x, &y, &z) != 3 || x != 0 || y != 1 ||
      z != 0)
    return testing::AssertionFailure() << all;
  return testing::AssertionSuccess();
}

// A camera aimed straight down, then level again, looks level: its up was
// never set by hand, so each new aim takes the up a view looking through it
// takes (the world's up across the direction), whether the aim is typed in
// the panel's Point To or dragged by its handle.  The vertical aim's up lay
// sideways and stayed, rolling the renderers' pictures a quarter.
TEST_F(CamLightWireTest, ACameraAimedStraightDownThenLevelAgainRendersLevel)
{
  ASSERT_EQ(1, startStaged("camera-down-level"));
  graphObjDef *top = NULL, *front = NULL;
  for (int i = 0; i < 4; i++) {
    const float *m = viewOf(view(i))->matrix.m;
    if (fabsf(m[9]) > 0.99f)
      top = view(i);
    if (m[0] > 0.99f && m[5] > 0.99f && m[10] > 0.99f)
      front = view(i);
  }
  ASSERT_TRUE(top && front);
  addGround();
  clickBar(getModeSelectorToolbox(), MODE_CAMERAS);
  for (int typed = 1; typed >= 0; typed--) {
    SCOPED_TRACE(typed ? "typed Point To" : "dragged handle");
    clickBar(getModeToolbox(), 2);
    ASSERT_EQ(TOOL_CAMERA_ADD, modDoc.toolId);
    click(top->left + top->width / 2 - 40, top->top + top->height / 2 + 30 - 10 * typed);
    cameraDef *c = camlightSelectedCamera();
    ASSERT_TRUE(c);
    const point3dDef at = c->position;
    ASSERT_NE(0.0f, at.x);
    ASSERT_NE(0.0f, at.z);
    EXPECT_TRUE(povSkyLevel(c));
    if (typed) {
      clickBar(getModeToolbox(), 0);
      ASSERT_EQ(TOOL_CAMERA_SELECT, modDoc.toolId);
      rebuildParamArea();
      const float below[3] = {at.x, at.y - 50, at.z}, origin[3] = {0, 0, 0};
      for (const float *aim : {below, origin})
        for (int axis = 0; axis < 3; axis++)
          setFloat(CLPANEL_CAMERA, 4 + axis, aim[axis]);
    } else {
      // In the front view the aim goes below the camera at its own depth
      // (0), in the top view under the camera, then in the front view back
      // beside it, level.
      clickBar(getModeToolbox(), 1);
      ASSERT_EQ(TOOL_CAMERA_MOVE, modDoc.toolId);
      int x0, y0, x1, y1, cx, cy;
      viewPixelOf(front, &c->aim, &x0, &y0);
      viewPixelOf(front, &at, &cx, &cy);
      drag(x0, y0, cx, cy + 40);
      viewPixelOf(top, &c->aim, &x1, &y1);
      viewPixelOf(top, &at, &cx, &cy);
      drag(x1, y1, cx, cy);
      EXPECT_EQ(at.x, c->aim.x);
      EXPECT_EQ(at.z, c->aim.z);
      EXPECT_LT(c->aim.y, at.y);
      viewPixelOf(front, &c->aim, &x1, &y1);
      drag(x1, y1, x0, y0);
      EXPECT_EQ(at.y, c->aim.y);
    }
    EXPECT_NEAR(0.0f, c->direction.y, 1e-6f);
    EXPECT_TRUE(povSkyLevel(c));
    int left, right;
    tracedHorizon(c, &left, &right);
    EXPECT_LT(left, 200);
    EXPECT_NEAR(left, right, 1) << "the traced horizon leans";
  }
  appShutdown();
}

class CamLightPanelTest : public CamLightWireTest {
 protected:
  void SetUp() override
  {
    CamLightWireTest::SetUp();
    ASSERT_EQ(1, startStaged("panels"));
  }
  void TearDown() override
  {
    appShutdown();
    CamLightWireTest::TearDown();
  }
  void selectOnly(cameraDef *c, sceneLightDef *l)
  {
    selectionClear(&modDoc);
    selectionDef *s = selectionNew(NULL);
    s->camera = c;
    s->light = l;
    listAppend(&modDoc.selection, s);
    rebuildParamArea();
  }
  cameraDef *camera() { return (cameraDef *)modDoc.cameras->item; }
  sceneLightDef *light() { return (sceneLightDef *)modDoc.lights->item; }
};

TEST_F(CamLightPanelTest, AimChoicesFallBackToFixedWithoutObjects)
{
  modDoc.toolId = TOOL_CAMERA_SELECT;
  modDoc.selKind = SEL_CAMERAS;
  selectOnly(camera(), NULL);
  camLightChoose(CLPANEL_CAMERA, 8, 0);
  EXPECT_FALSE(camera()->pointedObject);
  EXPECT_EQ(1, camLightPanelField(CLPANEL_CAMERA, 8)->combo.selected);
  modDoc.toolId = TOOL_LIGHT_SELECT;
  modDoc.selKind = SEL_LIGHTS;
  light()->spot = 1;
  selectOnly(NULL, light());
  camLightChoose(CLPANEL_SPOT_LIGHT, 5, 0);
  EXPECT_FALSE(light()->pointedObject);
  EXPECT_EQ(1, camLightPanelField(CLPANEL_SPOT_LIGHT, 5)->combo.selected);
}

TEST_F(CamLightPanelTest, AVertexBeyondTheObjectRestoresThePreviousIndex)
{
  modObjDef *cube = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
  modDoc.toolId = TOOL_CAMERA_SELECT;
  modDoc.selKind = SEL_CAMERAS;
  camera()->pointedObject = cube;
  camera()->pointedVertex = 2;
  selectOnly(camera(), NULL);
  graphObjDef *vertex = camLightPanelField(CLPANEL_CAMERA_AIM, 2);
  EXPECT_STREQ("2", vertex->input.text);
  for (const char *typed : {"8", "-1", "7"}) {
    setText(CLPANEL_CAMERA_AIM, 2, typed);
    EXPECT_EQ(typed[0] == '7' ? 7 : 2, camera()->pointedVertex) << typed;
    EXPECT_STREQ(typed[0] == '7' ? "7" : "2", vertex->input.text) << typed;
  }
  camLightChoose(CLPANEL_CAMERA_AIM, 1, 0);  // "Center"
  EXPECT_EQ(-1, camera()->pointedVertex);
  EXPECT_STREQ("Obj. Center", vertex->input.text);
  EXPECT_EQ(0, vertex->input.editable);
}

TEST_F(CamLightPanelTest, ClearingTheNoteRemovesTheCommand)
{
  modDoc.toolId = TOOL_CAMERA_SELECT;
  modDoc.selKind = SEL_CAMERAS;
  camera()->povText = memStrdup("camera { }");
  selectOnly(camera(), NULL);
  EXPECT_STREQ("Edit POV Cmd.", camLightPanelField(CLPANEL_CAM_RENDER, 0)->button.label);
  uikitIdleSteps({noteAnswer("")});
  press(CLPANEL_CAM_RENDER, 0);
  EXPECT_FALSE(camera()->povText);
  EXPECT_STREQ("Add POV Cmd.", camLightPanelField(CLPANEL_CAM_RENDER, 0)->button.label);
}

TEST_F(CamLightPanelTest, FadeConesColourAndAimDelta)
{
  modObjDef *cube = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
  modDoc.toolId = TOOL_LIGHT_SELECT;
  modDoc.selKind = SEL_LIGHTS;
  sceneLightDef *l = light();
  l->spot = 1;
  l->red = 10, l->green = 20, l->blue = 30;
  selectOnly(NULL, l);
  // "use Fade" with both distances 0.
  EXPECT_EQ(0, camLightPanelField(CLPANEL_LIGHT_FADEOUT, 0)->radio.checked);
  press(CLPANEL_LIGHT_FADEOUT, 0);
  EXPECT_EQ(0.1f, l->fallBegin);
  EXPECT_EQ(10.0f, l->fallEnd);
  EXPECT_EQ(0.1f * 0.1f, l->fallBegin2);
  press(CLPANEL_LIGHT_FADEOUT, 0);
  EXPECT_EQ(0.0f, l->fallEnd + l->fallEnd2);
  // Cone angles typed outside 0..359.
  setInt(CLPANEL_SPOT_LIGHT, 0, -30);
  EXPECT_EQ(330, l->spotInner);
  EXPECT_EQ(cosDeg(330), l->spotCosInner);
  EXPECT_EQ(330, camLightPanelField(CLPANEL_SPOT_LIGHT, 0)->intSpin.value);
  // A cancelled colour dialog keeps the colour.
  uikitIdleSteps({[] { stddlgClickButton("Cancel"); }});
  press(CLPANEL_LIGHT, 5);
  EXPECT_EQ(10, l->red);
  EXPECT_EQ(30, l->blue);
  // Each delta component of "Light Aim" moves the aim.
  l->pointedObject = cube;
  rebuildParamArea();
  updateLightAim(l);
  point3dDef centre = l->aim;
  for (int axis = 0; axis < 3; axis++) {
    setFloat(CLPANEL_LIGHT_AIM, 3 + axis, 4.0f);
    EXPECT_EQ((&centre.x)[axis] + 4.0f, (&l->aim.x)[axis]) << axis;
  }
}

// Fade off (begin below 0, or no end): both fields read-only at 0, and what
// reaches their callbacks leaves the light's distances as they were.
TEST_F(CamLightPanelTest, FadeOffShowsZeroReadOnlyAndKeepsTheDistances)
{
  modDoc.toolId = TOOL_LIGHT_SELECT;
  modDoc.selKind = SEL_LIGHTS;
  sceneLightDef *l = light();
  const struct {
    float begin, end;
  } cases[] = {{-1.0f, 50.0f}, {5.0f, 0.0f}, {-2.0f, -3.0f}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.begin);
    l->fallBegin = c.begin, l->fallEnd = c.end;
    selectOnly(NULL, l);
    EXPECT_EQ(0, camLightPanelField(CLPANEL_LIGHT_FADEOUT, 0)->radio.checked);
    for (int n : {1, 2}) {
      EXPECT_EQ(0.0f, camLightPanelField(CLPANEL_LIGHT_FADEOUT, n)->floatSpin.value) << n;
      EXPECT_EQ(0, camLightPanelField(CLPANEL_LIGHT_FADEOUT, n)->floatSpin.editable) << n;
      setFloat(CLPANEL_LIGHT_FADEOUT, n, 7.0f);
      EXPECT_EQ(c.begin, l->fallBegin) << n;
      EXPECT_EQ(c.end, l->fallEnd) << n;
    }
  }
  // Ticked, both are editable and the end goes no lower than the begin.
  l->fallBegin = 5.0f, l->fallEnd = 50.0f;
  selectOnly(NULL, l);
  EXPECT_EQ(1, camLightPanelField(CLPANEL_LIGHT_FADEOUT, 0)->radio.checked);
  EXPECT_EQ(50.0f, camLightPanelField(CLPANEL_LIGHT_FADEOUT, 2)->floatSpin.value);
  EXPECT_EQ(1, camLightPanelField(CLPANEL_LIGHT_FADEOUT, 1)->floatSpin.editable);
  EXPECT_EQ(5.0f, camLightPanelField(CLPANEL_LIGHT_FADEOUT, 2)->floatSpin.min);
  // Unticking turns fade off: both fields become read-only at 0.
  press(CLPANEL_LIGHT_FADEOUT, 0);
  EXPECT_EQ(0.0f, l->fallBegin + l->fallEnd);
  EXPECT_EQ(0, camLightPanelField(CLPANEL_LIGHT_FADEOUT, 2)->floatSpin.editable);

  // The spot's second angle goes no lower than its first.
  l->spot = 1;
  l->spotInner = 30, l->spotOuter = 60;
  selectOnly(NULL, l);
  graphObjDef *outer = camLightPanelField(CLPANEL_SPOT_LIGHT, 1);
  EXPECT_TRUE(outer->intSpin.bounds & 2);
  EXPECT_EQ(30, outer->intSpin.min);
  setInt(CLPANEL_SPOT_LIGHT, 0, 50);
  EXPECT_EQ(50, outer->intSpin.min);
}

// Both panel sets in a tall area, filled as the area shows them.
class CamLightGoldenTest : public appPanelTest {
 protected:
  void SetUp() override
  {
    appPanelTest::SetUp();
    cameraLightPanelsInstall();
  }
};

TEST_F(CamLightGoldenTest, CameraAndLightPanelSets)
{
  modObjDef *cube = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
  cameraDef *c = cameraNew();
  c->name = memStrdup("Camera01");
  c->position.z = 150;
  c->fov = 66;
  c->pointedObject = cube;
  c->pointedVertex = -1;
  c->povText = memStrdup("pov");
  updateCameraFrame(c);
  listAppend(&modDoc.cameras, c);
  sceneLightDef *l = lightNew();
  l->name = memStrdup("light01");
  l->pos.y = 80;
  l->spot = 1;
  l->spotInner = 30, l->spotOuter = 60;
  l->red = 255, l->green = 128, l->blue = 0;
  l->fallBegin = 5, l->fallEnd = 50;
  l->pointedObject = cube;
  l->pointedVertex = 1;
  updateLightAim(l);
  listAppend(&modDoc.lights, l);

  graphObjDef *a = getParamArea();
  const struct {
    int tool, kind;
    cameraDef *camera;
    sceneLightDef *light;
    const char *golden;
  } sets[] = {
      {TOOL_CAMERA_SELECT, SEL_CAMERAS, c, NULL, "params_camera.ppm"},
      {TOOL_LIGHT_SELECT, SEL_LIGHTS, NULL, l, "params_light.ppm"},
  };
  for (const auto &k : sets) {
    modDoc.toolId = k.tool;
    modDoc.selKind = k.kind;
    selectionClear(&modDoc);
    selectionDef *s = selectionNew(NULL);
    s->camera = k.camera;
    s->light = k.light;
    listAppend(&modDoc.selection, s);
    rebuildParamArea();
    uikitExpectGolden(key, k.golden, a->left, a->top, a->width, a->height, "app");
  }
}

}  // namespace
