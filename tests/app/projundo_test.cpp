// Undo in the projector and UV mode, in the shell started on the staged
// installation: every edit of a projector or of its UV layout is one step,
// taken back by the top bar's Undo while the user stays in the mode and
// tool they were in; presses and commits that change nothing record none;
// a drag the views end leaves no step.
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "animinstall.h"
#include "appkit.h"
#include "facetool.h"
#include "meshkit.h"
#include "projpnl.h"
#include "undo.h"
#include "uvkit.h"

namespace {

// Rows of the toolboxes (0-based).
enum { PROJ_ROW_RM = 6, PROJ_ROW_UP = 8, PROJ_ROW_DOWN = 9 };
enum { UV_ROW_VTX, UV_ROW_LASSO, UV_ROW_MOVE, UV_ROW_ROTATE, UV_ROW_SCALE, UV_ROW_FACE, UV_ROW_EDGE, UV_ROW_SPLIT };

class ProjectorUndoTest : public shellStartTest {
 protected:
  int started = 0;
  modObjDef *obj = NULL;
  void SetUp() override
  {
    shellStartTest::SetUp();
    started = startStaged("projundo");
    ASSERT_EQ(1, started);
    // Two quads in z = 0 from (-5, -5) to (5, 5), split at x = 0, selected.
    obj = modObjNew(&modDoc, CSG3D_MESH, "quads",
                    meshkitBuild({-5, -5, 0, 0, -5, 0, 5, -5, 0, -5, 5, 0, 0, 5, 0, 5, 5, 0},
                                 {{0, 1, 4, 3}, {1, 2, 5, 4}}));
    selectionClear(&modDoc);
    modDoc.selKind = SEL_OBJECTS;
    listAdd(&modDoc.selection, selectionNew(obj));
    frontView(1);
  }
  void TearDown() override
  {
    if (started)
      appShutdown();
    animReset();
    shellStartTest::TearDown();
  }
  int key() { return mainDialog.windowKey; }
  graphObjDef *view(int i) { return &mainWidgets.views[i]; }
  // View i: an orthographic front view looking down z, 10 pixels a unit.
  void frontView(int i)
  {
    viewDef *v = viewOf(view(i));
    v->drawMode = VIEW_WIRE_ALL;
    v->orthographic = 1;
    viewSetStdOrientation(view(i), 'z');
    v->matrix.m[3] = v->matrix.m[7] = 0.0f;
    v->matrix.m[11] = 150.0f;
    v->zoom = 10.0f;
  }
  txtProjDef *proj() { return modDoc.currentProjector; }
  // Handle h of the gizmo in view 1.
  void handlePixel(int h, int *x, int *y)
  {
    toolGizmoDef *g = modDoc.projectorGizmo;
    ASSERT_TRUE(g);
    vec3dDef p;
    vec3dTransform(&p, &g->guides[h], &g->matrix);
    viewPixelOf(view(1), &p, x, y);
  }
  void dragHandle(int h, int dx, int dy)
  {
    int x, y;
    handlePixel(h, &x, &y);
    appkitDrag(x, y, x + dx, y + dy);
  }
  void uvPixel(float u, float v, int *x, int *y) { uvToScreen(uvPlace(view(0)), u, v, x, y); }
  void clickUv(int u, int v, bool shift = false)
  {
    int x, y;
    uvPixel((float)u, (float)v, &x, &y);
    if (shift)
      harnessKeyDown(key(), ZVK_SHIFT);
    harnessClick(key(), x, y);
    harnessDrain();
    if (shift)
      harnessKeyUp(key(), ZVK_SHIFT);
  }
  void row(int r) { appkitClickBar(getModeToolbox(), r); }
  void header(int kind) { appkitClickBar(getModeSelectorToolbox(), kind); }
  graphObjDef *field(int panel, int n) { return paramField(paramPanel(panel), n); }
  void setFloat(int panel, int n, float value)
  {
    graphObjDef *f = field(panel, n);
    ASSERT_TRUE(f);
    f->floatSpin.value = value;
    f->floatSpin.callback(f);
  }
  void setInt(int panel, int n, int value)
  {
    graphObjDef *f = field(panel, n);
    ASSERT_TRUE(f);
    f->intSpin.value = value;
    f->intSpin.callback(f);
  }
  // The projector mode with a plane projector of a new texture, in tool 1024.
  void openPlane()
  {
    textureDef *t = uvkitTexture();
    uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
    appkitClickBar(getModeToolbox(), UVKIT_OBJ_MATERIAL_ROW);
    ASSERT_EQ(TOOL_PROJECTOR, modDoc.toolId);
    chooseTexture(t);
  }
  void chooseTexture(textureDef *t)
  {
    int r = uvkitTextureRow(t);
    uikitIdleSteps({[r] {
      if (r < 0) {
        uikitClickObj(&textureList.cancel);
        return;
      }
      textureList.list.selectList.selection[0] = r;
      uikitClickObj(&textureList.ok);
    }});
    row(UVKIT_PROJ_TEXTURE_ROW);
    EXPECT_EQ(0, uikitIdleStepsLeft());
  }
};

// One edit of the mode: its name, what the user does first without
// changing the scene (choosing a tool, selecting), and the edit itself.
struct editDef {
  const char *name;
  std::function<void()> before, run;
};

// After a projector, its texture, its placement by tool and panels, its
// kinds, and UV edits by drags, the manipulator, the panel and the popup's
// split, each Undo takes back the newest edit only: the scene as before it,
// in the tool the edit started from, the mode still open.
TEST_F(ProjectorUndoTest, EachUndoTakesBackTheNewestEditOnly)
{
  textureDef *tex = uvkitTexture();
  auto none = [] {};
  std::vector<editDef> edits = {
      {"add a projector", none,
       [&] {
         uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
         appkitClickBar(getModeToolbox(), UVKIT_OBJ_MATERIAL_ROW);
       }},
      {"choose its texture", none, [&] { chooseTexture(tex); }},
      {"move it by its handle", none, [&] { dragHandle(0, 20, 10); }},
      {"scale it by its handle", none, [&] { dragHandle(2, 10, 0); }},
      {"type its centre", none, [&] { setFloat(PP_PROJ_POSITION, 0, -1.0f); }},
      {"type its width", none, [&] { setFloat(PP_PLANE_PROJ, 0, 14.0f); }},
      {"rotate it by its handle", none, [&] { dragHandle(1, 0, 12); }},
      {"set its axis back", none, [&] { field(PP_AXIS_PROJ, 2)->button.callback(field(PP_AXIS_PROJ, 2)); }},
      {"make it a cylinder", none, [&] { header(TXTPROJ_CYLINDER); }},
      {"type its loops", none, [&] { setFloat(PP_CYLINDER_PROJ, 1, 2.0f); }},
      {"make it a plane", none, [&] { header(TXTPROJ_PLANE); }},
      {"make it a UV projector", none, [&] { header(TXTPROJ_UV); }},
      {"drag a UV point", none, [&] { uvkitDragUvPoint(0, 7, 5); }},
      {"move the selection with the manipulator",
       [&] {
         clickUv(proj()->uvPoints[1][0], proj()->uvPoints[1][1], true);
         row(UV_ROW_MOVE);
       },
       [&] {
         viewDraw(view(0));
         int x, y;
         uvPixel(modDoc.uvManipulator[12].x, modDoc.uvManipulator[12].y, &x, &y);
         appkitDrag(x, y, x + 4, y + 6);
       }},
      {"type the selection's centre", none,
       [&] {
         int c[2];
         uvSelectionCenter(c);
         setInt(PP_UV_COORD, 0, c[0] + 3);
       }},
      {"split the UV edges of a border",
       [&] {
         // The edges of vertices 0-1 and 1-2, the border y = -5.
         row(UV_ROW_EDGE);
         viewDraw(view(0));
         for (int pair : {1, 3}) {
           int seam = -1;
           for (int i = 0; i < proj()->seamCount; i++)
             if (proj()->seams[i].vertexA + proj()->seams[i].vertexB == pair &&
                 std::min(proj()->seams[i].vertexA, proj()->seams[i].vertexB) == pair / 2)
               seam = i;
           ASSERT_GE(seam, 0);
           const txtProjSeamDef &e = proj()->seams[seam];
           const int *a = proj()->uvPoints[e.uvA], *b = proj()->uvPoints[e.uvB];
           clickUv((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, pair == 3);
         }
         ASSERT_EQ(2, listCount(modDoc.uvSelection));
       },
       [&] { row(UV_ROW_SPLIT); }},
      {"change the luminosity", none, [&] { setInt(PP_LUMINOSITY, 0, -40); }},
  };
  std::vector<std::string> before;
  std::vector<int> tools;
  for (const editDef &e : edits) {
    e.before();
    ASSERT_FALSE(HasFatalFailure()) << e.name;
    viewDraw(view(0));
    before.push_back(uvkitSceneText());
    tools.push_back(modDoc.toolId);
    int steps = modDoc.undoCount;
    e.run();
    ASSERT_FALSE(HasFatalFailure()) << e.name;
    ASSERT_EQ(steps + 1, modDoc.undoCount) << e.name << ": one step";
    ASSERT_NE(before.back(), uvkitSceneText()) << e.name << " changed nothing";
  }
  for (size_t k = edits.size(); k-- > 0;) {
    uvkitPressUndo();
    EXPECT_EQ(before[k], uvkitSceneText()) << "undo of " << edits[k].name;
    EXPECT_EQ(tools[k], modDoc.toolId) << "undo of " << edits[k].name;
    if (k > 0) {
      EXPECT_TRUE(modDoc.projectorObject) << "undo of " << edits[k].name;
      ASSERT_TRUE(modDoc.currentProjector) << "undo of " << edits[k].name;
      // The gizmo is the projector's again: the next edit starts from it.
      if (modDoc.currentProjector->kind != TXTPROJ_UV) {
        ASSERT_TRUE(modDoc.projectorGizmo) << edits[k].name;
        EXPECT_EQ(modDoc.currentProjector->center.x, modDoc.projectorGizmo->point1.x) << edits[k].name;
        EXPECT_EQ(modDoc.currentProjector->size.x, modDoc.projectorGizmo->point2.x * 10.0f) << edits[k].name;
      }
    }
    viewDraw(view(0));
    viewDraw(view(1));
  }
}

// Reordering and removing projectors are steps of their own; undo brings
// the order and the removed projector back, the mode still open.
TEST_F(ProjectorUndoTest, ReorderAndRemoveAreStepsOfTheirOwn)
{
  textureDef *tex = uvkitTexture();
  // A projector on each quad, through the face tool's material command.
  for (int face : {0, 1}) {
    viewSetTool(TOOL_FACE_SELECT);
    modObjDef *o = (modObjDef *)modDoc.objects->item;
    selectFaceList(o, &face, 1);
    uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
    faceMaterial();
    ASSERT_EQ(0, uikitIdleStepsLeft());
    chooseTexture(tex);
    textureProjOk();
  }
  viewSetTool(TOOL_FACE_SELECT);
  appkitPickMenu(MENU_MATERIALS, "Edit projectors");
  ASSERT_EQ(TOOL_PROJECTOR, modDoc.toolId);
  ASSERT_EQ(2, modDoc.projectorObject->projectorCount);
  // The first projector is current: "up" moves nothing and records nothing.
  int steps = modDoc.undoCount;
  row(PROJ_ROW_UP);
  EXPECT_EQ(steps, modDoc.undoCount) << "a move that moves nothing";
  struct {
    const char *name;
    int row;
  } edits[] = {{"down", PROJ_ROW_DOWN}, {"remove", PROJ_ROW_RM}};
  std::vector<std::string> before;
  for (auto &e : edits) {
    before.push_back(uvkitSceneText());
    row(e.row);
    ASSERT_EQ(++steps, modDoc.undoCount) << e.name;
    ASSERT_NE(before.back(), uvkitSceneText()) << e.name;
    EXPECT_EQ(TOOL_PROJECTOR, modDoc.toolId) << e.name;
  }
  for (int k = 1; k >= 0; k--) {
    uvkitPressUndo();
    EXPECT_EQ(before[k], uvkitSceneText()) << "undo of " << edits[k].name;
    EXPECT_EQ(TOOL_PROJECTOR, modDoc.toolId) << "undo of " << edits[k].name;
    ASSERT_TRUE(modDoc.projectorObject) << "undo of " << edits[k].name;
    EXPECT_EQ(2, modDoc.projectorObject->projectorCount) << "undo of " << edits[k].name;
  }
}

// Presses and commits that change nothing record no step.
TEST_F(ProjectorUndoTest, PressesAndCommitsThatChangeNothingRecordNoStep)
{
  openPlane();
  ASSERT_TRUE(proj());
  textureDef *tex = proj()->texture;
  // The scene and the ring before each case (a case may take them anew).
  std::string scene;
  int steps = 0;
  struct {
    const char *name;
    std::function<void()> run;
  } cases[] = {
      {"a press beside the gizmo",
       [&] {
         int x, y;
         handlePixel(0, &x, &y);
         appkitDrag(x + 40, y + 40, x + 60, y + 50);
       }},
      {"a press on a handle without motion",
       [&] {
         int x, y;
         handlePixel(0, &x, &y);
         harnessClick(key(), x, y);
         harnessDrain();
       }},
      {"the marked kind again", [&] { header(TXTPROJ_PLANE); }},
      {"the same texture again", [&] { chooseTexture(tex); }},
      {"the chooser cancelled", [&] { chooseTexture(NULL); }},
      {"the centre typed as it is", [&] { setFloat(PP_PROJ_POSITION, 0, proj()->center.x); }},
      {"the width typed as it is", [&] { setFloat(PP_PLANE_PROJ, 0, proj()->size.x); }},
      {"a height under the least typed at the least",
       [&] {
         setFloat(PP_PLANE_PROJ, 1, 0.0f);
         setFloat(PP_PLANE_PROJ, 0, proj()->size.x + 2.0f);
         steps = modDoc.undoCount;
         scene = uvkitSceneText();
         setFloat(PP_PLANE_PROJ, 1, 0.0f);
       }},
      {"the z axis set while it is", [&] { field(PP_AXIS_PROJ, 2)->button.callback(field(PP_AXIS_PROJ, 2)); }},
      {"the luminosity as it is", [&] { setInt(PP_LUMINOSITY, 0, proj()->luminosity); }},
      {"down on the only projector", [&] { row(PROJ_ROW_DOWN); }},
      {"the UV button on a UV projector",
       [&] {
         header(TXTPROJ_UV);
         ASSERT_EQ(TOOL_UV_VTX_SEL, modDoc.toolId);
         steps = modDoc.undoCount;
         scene = uvkitSceneText();
         header(TXTPROJ_UV);
       }},
      {"a UV click on a point", [&] { clickUv(proj()->uvPoints[0][0], proj()->uvPoints[0][1]); }},
      {"a UV click on empty space", [&] { clickUv(-40, -40); }},
      {"a UV drag of the selected point back where it was",
       [&] {
         int x, y;
         uvPixel((float)proj()->uvPoints[0][0], (float)proj()->uvPoints[0][1], &x, &y);
         harnessMouseDown(key(), x, y);
         harnessMouseMove(key(), x + 9, y + 4);
         harnessMouseMove(key(), x, y);
         harnessMouseUp(key(), x, y);
         harnessDrain();
       }},
      {"the UV centre typed as it is",
       [&] {
         int c[2];
         uvSelectionCenter(c);
         setInt(PP_UV_COORD, 0, c[0]);
       }},
      {"the manipulator's centre dragged",
       [&] {
         row(UV_ROW_ROTATE);
         viewDraw(view(0));
         int x, y;
         uvPixel(modDoc.uvManipulator[0].x, modDoc.uvManipulator[0].y, &x, &y);
         appkitDrag(x, y, x + 5, y + 5);
       }},
  };
  for (auto &c : cases) {
    if (modDoc.toolId >= TOOL_UV_FIRST)
      uvkitUvView(0);
    scene = uvkitSceneText();
    steps = modDoc.undoCount;
    c.run();
    EXPECT_EQ(steps, modDoc.undoCount) << c.name;
    EXPECT_EQ(scene, uvkitSceneText()) << c.name;
  }
}

// A drag the views end (a key pressed during it) puts back what it changed
// and leaves no step of its press.
TEST_F(ProjectorUndoTest, ADragTheViewsEndLeavesNoStep)
{
  // A press at (x, y), a drag by (dx, dy) that changes the scene, Escape,
  // the release.
  auto cancelled = [&](int x, int y, int dx, int dy) {
    std::string scene = uvkitSceneText();
    int steps = modDoc.undoCount;
    harnessMouseDown(key(), x, y);
    harnessMouseMove(key(), x + dx, y + dy);
    harnessDrain();
    ASSERT_NE(scene, uvkitSceneText()) << "the drag changed nothing";
    harnessKey(key(), ZVK_ESCAPE);
    harnessMouseUp(key(), x + dx, y + dy);
    harnessDrain();
    EXPECT_EQ(scene, uvkitSceneText());
    EXPECT_EQ(steps, modDoc.undoCount);
  };
  openPlane();
  int x, y;
  handlePixel(0, &x, &y);
  cancelled(x, y, 30, 10);
  header(TXTPROJ_UV);
  uvkitUvView(0);
  clickUv(proj()->uvPoints[0][0], proj()->uvPoints[0][1]);
  uvPixel((float)proj()->uvPoints[0][0], (float)proj()->uvPoints[0][1], &x, &y);
  cancelled(x, y, 8, 3);
}

// The kit's UV drag is one step: Undo gives the scene back as before the
// drag, in the UV vertex tool.
TEST_F(ProjectorUndoTest, TheKitsUvDragIsOneStep)
{
  uvkitEnterUvMode();
  ASSERT_FALSE(HasFatalFailure());
  std::string scene = uvkitSceneText();
  int steps = modDoc.undoCount;
  uvkitDragUvPoint();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(steps + 1, modDoc.undoCount);
  EXPECT_NE(scene, uvkitSceneText());
  uvkitPressUndo();
  EXPECT_EQ(scene, uvkitSceneText());
  EXPECT_EQ(TOOL_UV_VTX_SEL, modDoc.toolId);
}

// "Draw the faces on the texture" paints into the texture's pixels, which
// no step holds: the next Undo says it cannot go further and takes back
// none of the older edits in its place; the drawing stays.
TEST_F(ProjectorUndoTest, DrawingOnTheTextureMarksWhereUndoStops)
{
  uvkitEnterUvMode();
  ASSERT_FALSE(HasFatalFailure());
  uvkitDragUvPoint();
  ASSERT_FALSE(HasFatalFailure());
  const rasterDef *r = proj()->texture->raster;
  ASSERT_TRUE(r);
  std::vector<uint32_t> pixels(r->pixels, r->pixels + r->width * r->height);
  std::string scene = uvkitSceneText();
  int tool = modDoc.toolId;
  graphObjDef *bar = getModeToolbox();
  int drawRow = -1;
  for (int i = 0; i < bar->toolBar.count; i++)
    if (bar->toolBar.buttons[i].tip && !strcmp(bar->toolBar.buttons[i].tip, "Draw the faces on the texture"))
      drawRow = i;
  ASSERT_GE(drawRow, 0) << "no Draw row in the UV toolbox";
  row(drawRow);
  ASSERT_NE(pixels, std::vector<uint32_t>(r->pixels, r->pixels + r->width * r->height)) << "nothing drawn";
  std::vector<uint32_t> drawn(r->pixels, r->pixels + r->width * r->height);
  uvkitPressUndo();
  EXPECT_EQ(scene, uvkitSceneText()) << "an older edit taken back";
  EXPECT_STREQ(undoStoppedText, getStatusText());
  EXPECT_EQ(tool, modDoc.toolId);
  EXPECT_EQ(drawn, std::vector<uint32_t>(r->pixels, r->pixels + r->width * r->height));
  // The edits after the drawing are steps again, back to the mark.
  uvkitDragUvPoint(1);
  ASSERT_FALSE(HasFatalFailure());
  uvkitPressUndo();
  EXPECT_EQ(scene, uvkitSceneText()) << "the drag after the drawing";
  uvkitPressUndo();
  EXPECT_EQ(scene, uvkitSceneText()) << "past the drawing";
  EXPECT_STREQ(undoStoppedText, getStatusText());
}

}  // namespace
