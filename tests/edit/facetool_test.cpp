// The face tools through the views' dispatch (injected events), with the
// library's own installation, and the commands that start them.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "edittools.h"
#include "faceextr.h"
#include "facetool.h"
#include "meshkit.h"
#include "facekit.h"

namespace {

std::string faceInfoSeen;
int popups;

class FaceToolTest : public faceEditTest {
 protected:
  void SetUp() override
  {
    faceEditTest::SetUp();
    editToolsInstall();
    faceInfoSeen.clear();
    popups = 0;
    viewHooks.infoText = [](int, const char *text) {
      if (text)
        faceInfoSeen = text;
    };
    faceToolHooks.openFacePopup = [](graphObjDef *, int, int) { popups++; };
    view(0)->zoom = 20.0f;
  }
  void pixel(float x, float y, float z, int *px, int *py) { viewkitPixel(&views[0], x, y, z, px, py); }
  void click(int x, int y, int button = RAW_BUTTON_LEFT)
  {
    harnessClick(win, x, y, button);
    harnessDrain();
  }
  void drag(int x0, int y0, int x1, int y1)
  {
    harnessMouseDown(win, x0, y0);
    harnessMouseMove(win, (x0 + x1) / 2, (y0 + y1) / 2);
    harnessMouseMove(win, x1, y1);
    harnessMouseUp(win, x1, y1);
    harnessDrain();
  }
  // A lasso through the corners, in order.
  void lasso(std::initializer_list<std::pair<int, int>> corners)
  {
    auto it = corners.begin();
    harnessMouseDown(win, it->first, it->second);
    for (++it; it != corners.end(); ++it)
      harnessMouseMove(win, it->first, it->second);
    harnessMouseUp(win, corners.begin()->first, corners.begin()->second);
    harnessDrain();
  }
  int key(int tool, int k) { return viewToolHandlerOf(tool)(VIEW_EV_KEY, 0, 0, k, &views[0]); }
};

TEST_F(FaceToolTest, EmptySelectionDisablesEveryToolButTheNewFace)
{
  use(meshkitGrid(2, 1), {});
  obj3dDef *before = obj3dCopy(&obj->mesh);
  int x, y;
  pixel(0.5f, 0.5f, 0.0f, &x, &y);
  // Each release in face mode without a selection gets the views' warning.
  std::vector<std::function<void()>> oks(18, [] { stddlgClickButton("Ok"); });
  uikitIdleSteps(oks);
  for (int tool : {TOOL_FACE_SELECT, TOOL_FACE_EXTRUDE, TOOL_FACE_SCALE, TOOL_FACE_ROTATE, TOOL_FACE_LASSO,
                   TOOL_FACE_SMALL}) {
    SCOPED_TRACE(tool);
    modDoc.toolId = tool;
    click(x, y);
    drag(x, y, x + 30, y + 10);
    lasso({{x - 30, y - 30}, {x + 30, y - 30}, {x + 30, y + 30}, {x - 30, y + 30}});
    click(x, y, RAW_BUTTON_RIGHT);
    for (int k : {(int)'n', (int)ZVKEY_RETURN, (int)ZVKEY_DELETE})
      key(tool, k);
    EXPECT_EQ(nullptr, modDoc.selection);
    EXPECT_TRUE(viewkitMeshEqual(before, &obj->mesh));
  }
  EXPECT_EQ(0, popups);
  EXPECT_TRUE(facekitUndone.empty());
  EXPECT_EQ(0, uikitIdleStepsLeft());
  obj3dFree(before);

  // The new-face tool clicks vertices into an empty list.
  select({0});
  faceNew();
  EXPECT_EQ(TOOL_FACE_NEW, modDoc.toolId);
  selectionClear(&modDoc);
  modDoc.selKind = SEL_VERTICES;
  pixel(1.0f, 1.0f, 0.0f, &x, &y);
  click(x, y);
  EXPECT_EQ((std::vector<int>{4}), selected());
  EXPECT_EQ("vertex :\nx=1\ny=1\nz=0", faceInfoSeen);
}

TEST_F(FaceToolTest, PickNearestLowerIndexOnTiesBackFacesInModeZero)
{
  // Faces 0 and 1 are the same square: the lower index wins.  Face 2 is a
  // square nearer or farther along the view, facing the other way.
  modDoc.toolId = TOOL_FACE_SELECT;
  for (int side = 0; side < 2; side++) {
    SCOPED_TRACE(side);
    float z = side ? 1.0f : -1.0f;
    use(meshkitBuild({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, z, 1, 0, z, 1, 1, z, 0, 1, z},
                     {{0, 1, 2, 3}, {0, 1, 2, 3}, {4, 7, 6, 5}}),
        {0});
    int x, y;
    pixel(0.5f, 0.5f, 0.0f, &x, &y);
    point3dDef near = {}, far = {};
    near.z = 0.0f, far.z = z;
    viewProjectPoint(&views[0], &near, 1.0f);
    viewProjectPoint(&views[0], &far, 1.0f);
    int nearest = far.eye.z < near.eye.z ? 2 : 0;
    view(0)->drawMode = VIEW_WIRE_ALL;
    EXPECT_EQ(nearest, facePick(&views[0], x, y));
    click(x, y);
    EXPECT_EQ((std::vector<int>{nearest}), selected());
    // Drawn visible only, the squares turned away cannot be picked.
    view(0)->drawMode = VIEW_WIRE_VISIBLE;
    int picked = facePick(&views[0], x, y);
    obj3dToEye(&obj->mesh, &view(0)->matrix);
    int front0 = face3dVisible(&obj->mesh, &obj->mesh.faces[0]), front2 = face3dVisible(&obj->mesh, &obj->mesh.faces[2]);
    EXPECT_NE(front0, front2);
    EXPECT_EQ(front0 ? 0 : 2, picked);
    modDocRemoveObject(&modDoc, obj);
  }
}

TEST_F(FaceToolTest, SelectShiftNextAndNumber)
{
  use(meshkitGrid(3, 1), {1});
  modDoc.toolId = TOOL_FACE_SELECT;
  int x0, y0, x2, y2;
  pixel(0.5f, 0.5f, 0.0f, &x0, &y0);
  pixel(2.5f, 0.5f, 0.0f, &x2, &y2);
  click(x0, y0);
  EXPECT_EQ((std::vector<int>{0}), selected());
  harnessKeyDown(win, ZVK_SHIFT);
  click(x2, y2);
  EXPECT_EQ((std::vector<int>{2, 0}), selected());
  click(x0, y0);
  // Releases once the selection is empty get the views' warning.
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }, [] { stddlgClickButton("Ok"); }});
  click(x2, y2);
  harnessKeyUp(win, ZVK_SHIFT);
  // Shift-clicking the only selected face emptied the selection: the tool
  // now ignores clicks.
  EXPECT_TRUE(selected().empty());
  click(x0, y0);
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(0, uikitIdleStepsLeft());

  // 'n' on the last face gives face 0 and keeps one record.
  select({0, 2});
  key(TOOL_FACE_SELECT, 'n');
  EXPECT_EQ((std::vector<int>{0}), selected());
  // Enter with the face count: nothing but the first record stays.
  select({1, 2});
  uikitIdleSteps({[] {
    graphObjDef *in = stddlgNth(stddlgTop(), GO_INPUT, 0);
    ASSERT_TRUE(in);
    EXPECT_STREQ("2", in->input.text);
    snprintf(in->input.text, sizeof in->input.text, "3");
    stddlgClickButton("Ok");
  }});
  key(TOOL_FACE_SELECT, ZVKEY_RETURN);
  EXPECT_EQ((std::vector<int>{2}), selected());
}

TEST_F(FaceToolTest, LassoRules)
{
  use(meshkitGrid(2, 1), {0});
  modDoc.toolId = TOOL_FACE_LASSO;
  int ax, ay, bx, by;
  pixel(0.0f, 0.0f, 0.0f, &ax, &ay);
  pixel(2.0f, 1.0f, 0.0f, &bx, &by);
  int left = ax < bx ? ax : bx, right = ax < bx ? bx : ax, top = ay < by ? ay : by, bottom = ay < by ? by : ay;
  int mid = (left + right) / 2;
  // Around the middle column of vertices only: no whole face, none selected.
  lasso({{mid - 5, top - 5}, {mid + 5, top - 5}, {mid + 5, bottom + 5}, {mid - 5, bottom + 5}});
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ("nb faces :\n0", faceInfoSeen);
  // Around nothing: the selection stays.
  select({0});
  lasso({{left - 40, top - 40}, {left - 30, top - 40}, {left - 30, top - 30}});
  EXPECT_EQ((std::vector<int>{0}), selected());
  // Around the face farther from face 0, with Shift: both, highest first.
  int near1 = ax < bx ? mid - 5 : mid + 5, far1 = ax < bx ? right + 5 : left - 5;
  harnessKeyDown(win, ZVK_SHIFT);
  lasso({{near1, top - 5}, {far1, top - 5}, {far1, bottom + 5}, {near1, bottom + 5}});
  harnessKeyUp(win, ZVK_SHIFT);
  EXPECT_EQ((std::vector<int>{1, 0}), selected());
  EXPECT_EQ("nb faces :\n2", faceInfoSeen);
}

TEST_F(FaceToolTest, ExtrudeScaleRotateDrags)
{
  use(meshkitGrid(2, 1), {1, 0});
  int x, y;
  pixel(0.5f, 0.5f, 0.0f, &x, &y);
  // Extrude: 20 pixels right add 1.0 at the release; the info shows the drag.
  faceExtrude();
  EXPECT_EQ(TOOL_FACE_EXTRUDE, modDoc.toolId);
  faceExtrudeSet(0.5f);
  drag(x, y, x + 20, y);
  EXPECT_FLOAT_EQ(1.5f, getFaceExtrudeAmount());
  EXPECT_EQ("extrude faces :\n1", faceInfoSeen);
  faceExtrudeFinish();
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));

  // Scale: each press a new undo step; far left stops at the start - 0.98.
  modDocRemoveObject(&modDoc, obj);
  use(meshkitGrid(2, 1), {0});
  facekitUndone.clear();
  faceScale();
  EXPECT_EQ(TOOL_FACE_SCALE, modDoc.toolId);
  drag(x, y, x - 400, y);
  EXPECT_NEAR(0.02f, getFaceScaleFactor(), 1e-6f);
  EXPECT_NEAR(0.49f, obj->mesh.vertices[0].x, 1e-5f);
  drag(x, y, x + 30, y);
  EXPECT_FLOAT_EQ(1.5f, getFaceScaleFactor());
  EXPECT_EQ((std::vector<std::string>{"Scale Faces", "Scale Faces", "Scale Faces"}), facekitUndone);
  faceScaleFinish();

  // Rotate with two faces selected: only the first record's face turns.
  modDocRemoveObject(&modDoc, obj);
  use(meshkitGrid(3, 1), {2, 0});
  faceRotate();
  EXPECT_EQ((std::vector<int>{0}), selected());
  drag(x, y, x + 50, y);
  int a, b, c;
  getFaceRotateAngles(&a, &b, &c);
  EXPECT_EQ(10, a);
  EXPECT_EQ(0, b);
  EXPECT_EQ("rotate face :\nteta1=10\nteta2=0", faceInfoSeen);
  EXPECT_NE(0.0f, obj->mesh.vertices[1].z);
  for (int v : {2, 3, 6, 7})
    EXPECT_EQ(0.0f, obj->mesh.vertices[v].z) << v;
  faceRotateFinish();
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));

  // An empty selection gives tool 32 for extrude and scale.
  selectionClear(&modDoc);
  faceExtrude();
  EXPECT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
  faceScale();
  EXPECT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
}

// Enter's typed extrusion and scale factor refuse a number past the float
// range with a warning naming the prompt; the faces stay where they were.
TEST_F(FaceToolTest, TypedAmountsPastTheFloatRangeAreRefused)
{
  const std::string range = " is out of range (-3.40282e+38 to 3.40282e+38).";
  use(meshkitGrid(2, 1), {0});
  obj3dDef *before = obj3dCopy(&obj->mesh);
  static std::string typed, warned;
  auto answer = [] {
    uikitIdleSteps({[] {
                      strcpy(stddlgNth(stddlgTop(), GO_INPUT, 0)->input.text, typed.c_str());
                      stddlgClickButton("Ok");
                    },
                    [] {
                      warned = stddlgText();
                      stddlgClickButton("Ok");
                    }});
  };
  faceExtrude();
  ASSERT_EQ(TOOL_FACE_EXTRUDE, modDoc.toolId);
  typed = "nan";
  answer();
  key(TOOL_FACE_EXTRUDE, ZVKEY_RETURN);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Extrude by: nan" + range, warned);
  EXPECT_EQ(0.0f, getFaceExtrudeAmount());
  faceExtrudeFinish();
  EXPECT_TRUE(viewkitMeshEqual(before, &obj->mesh));

  faceScale();
  ASSERT_EQ(TOOL_FACE_SCALE, modDoc.toolId);
  float factor = getFaceScaleFactor();
  typed = "1e39";
  answer();
  key(TOOL_FACE_SCALE, ZVKEY_RETURN);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("scale factor: 1e39" + range, warned);
  EXPECT_EQ(factor, getFaceScaleFactor());
  faceScaleFinish();
  EXPECT_TRUE(viewkitMeshEqual(before, &obj->mesh));
  obj3dFree(before);
}

TEST_F(FaceToolTest, SmallFacesOnATriangle)
{
  use(meshkitTetra(), {2, 0});
  std::vector<vertex3dDef> outer;
  for (int k = 0; k < 3; k++)
    outer.push_back(obj->mesh.vertices[obj->mesh.faces[0].vertexIndexes[k]]);
  faceSmall();
  EXPECT_EQ(TOOL_FACE_SMALL, modDoc.toolId);
  // Face 0 became its inner triangle and three quadrilaterals: face 2 moved
  // by 3 and was inset too.
  EXPECT_EQ(10, obj->mesh.nbFaces);
  EXPECT_EQ((std::vector<int>{0, 5}), selected());
  EXPECT_EQ(3, obj->mesh.faces[0].nbPoints);
  for (int f = 1; f <= 3; f++)
    EXPECT_EQ(4, obj->mesh.faces[f].nbPoints);
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
  // The tool moves the inner corners: 0 puts them on the outer ones.
  int x, y;
  pixel(0.2f, 0.2f, 0.0f, &x, &y);
  drag(x, y, x - 600, y);  // 50 - 200 x 0.25 = 0
  EXPECT_EQ("Small Face :\n0 %", faceInfoSeen);
  const face3dDef *inner = &obj->mesh.faces[0];
  for (int k = 0; k < 3; k++) {
    const vertex3dDef &p = obj->mesh.vertices[inner->vertexIndexes[k]];
    EXPECT_EQ(p.x, outer[k].x) << k;
    EXPECT_EQ(p.y, outer[k].y) << k;
    EXPECT_EQ(p.z, outer[k].z) << k;
  }
  faceSmallFinish();
}

TEST_F(FaceToolTest, NewFaceFromClickedVertices)
{
  use(meshkitGrid(1, 1), {0});
  faceNew();
  // As the shell's toolbox switch leaves it: vertex 0 is listed.
  modDoc.selKind = SEL_VERTICES;
  ((selectionDef *)modDoc.selection->item)->face = NULL;
  int x, y;
  pixel(0.0f, 0.0f, 0.0f, &x, &y);
  click(x, y);  // vertex 0 cannot leave while it is the only one
  EXPECT_EQ((std::vector<int>{0}), selected());
  for (auto p : {std::pair<float, float>{1, 0}, {1, 1}, {0, 1}}) {
    pixel(p.first, p.second, 0.0f, &x, &y);
    click(x, y);
  }
  EXPECT_EQ((std::vector<int>{2, 3, 1, 0}), selected());
  modDoc.toolId = TOOL_FACE_NEW;
  for (int i = 0; i < 4; i++)
    view(i)->drawMode = VIEW_WIRE_ALL;
  drawAll();
  uikitExpectGolden(win, "newface.ppm", 0, 0, 200, 150, "views");
  // Clicked again with others listed, vertex 2 leaves; Ok builds 0, 1, 3.
  click(x, y);
  EXPECT_EQ((std::vector<int>{3, 1, 0}), selected());
  faceNewOk();
  EXPECT_EQ(TOOL_FACE_SELECT, modDoc.toolId);
  ASSERT_EQ(2, obj->mesh.nbFaces);
  const face3dDef *f = &obj->mesh.faces[1];
  ASSERT_EQ(3, f->nbPoints);
  EXPECT_EQ(0, f->vertexIndexes[0]);
  EXPECT_EQ(1, f->vertexIndexes[1]);
  EXPECT_EQ(3, f->vertexIndexes[2]);
  EXPECT_EQ((std::vector<int>{1}), selected());
  EXPECT_EQ((std::vector<std::string>{"Add face"}), facekitUndone);
  EXPECT_TRUE(meshkitValidate(&obj->mesh, MESHKIT_EDGES));
  // Fewer than three vertices: as Cancel, the first face selected.
  faceNew();
  modDoc.selKind = SEL_VERTICES;
  faceNewOk();
  EXPECT_EQ(2, obj->mesh.nbFaces);
  EXPECT_EQ(SEL_FACES, modDoc.selKind);
  EXPECT_EQ((std::vector<int>{0}), selected());
}

}  // namespace
