// Undo inside the shape, 3D curve and blob editors as the program wires
// them: every change the user makes there is one step that the top bar's
// Undo takes back to the shapes, curve or blob as they were, leaving the user
// in the editor and tool; a press or commit that changes nothing records no
// step; Escape asks before it throws the edited work away and, while a drag
// is held, only ends the drag.
#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "cmdkit.h"
#include "blob.h"
#include "blobmode.h"
#include "blobtool.h"
#include "curve3d.h"
#include "menus.h"
#include "modobj.h"
#include "shape2d.h"
#include "toolboxids.h"

namespace {

// Move panel fields: dx, dy, Proceed.
enum { MOVE_DX, MOVE_DY, MOVE_PROCEED };

// What the user sees of a shape set: every point of every curve, shape by
// shape, with its kind and continuity.
std::vector<std::vector<float>> pointsOf(const shapeSetDef *set)
{
  std::vector<std::vector<float>> out;
  for (int i = 0; set && i < set->count; i++) {
    std::vector<float> shape;
    for (int k = 0; k < set->shapes[i]->count; k++) {
      const curve2dDef *c = set->shapes[i]->curves[k];
      for (int j = 0; j < c->count; j++)
        shape.insert(shape.end(), {c->points[j].x, c->points[j].y, (float)c->points[j].onCurve,
                                   (float)c->points[j].continuity});
    }
    out.push_back(shape);
  }
  return out;
}

std::vector<float> pointsOf(const curve3dDef *c)
{
  std::vector<float> out;
  for (int i = 0; c && i < c->count; i++)
    out.insert(out.end(), {c->points[i].x, c->points[i].y, c->points[i].z, (float)c->points[i].continuity});
  return out;
}

class EditorUndoTest : public shellStartTest {
 protected:
  int started = 0;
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
  int key() { return mainDialog.windowKey; }
  void entry(int i, std::vector<std::function<void()>> answers = {}) { appkitToolboxEntry(i, answers); }
  void addShape(const char *which) { entry(S_ADD, {[which] { stddlgClickButton(which); }}); }
  // The shape editor of "Add a one face object", from the object toolbox.
  void openFaceEditor()
  {
    appkitClickBar(getModeSelectorToolbox(), MODE_OBJECTS);
    appkitClickBar(getModeToolbox(), OBJ_POLYGON);
    ASSERT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);
  }
  // The path step of an extrusion of a rectangle: the 3D curve editor on a
  // two-point path, laid along x from 0 to 10 so that the front view shows it.
  void openPathEditor()
  {
    appkitClickBar(getModeSelectorToolbox(), MODE_OBJECTS);
    appkitClickBar(getModeToolbox(), OBJ_TUBE);
    addShape("Rectangle");
    entry(S_OK);
    ASSERT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId);
    ASSERT_TRUE(modDoc.curve3d);
    ASSERT_EQ(2, modDoc.curve3d->count);
    for (int i = 0; i < 2; i++) {
      curve3dPointDef &p = modDoc.curve3d->points[i];
      p.x = 10.0f * (float)i;
      p.y = p.z = 0.0f;
    }
    curve3dUpdateBounds(modDoc.curve3d);
  }
  void undo() { appkitPressUndo(); }
  graphObjDef *field(int panel, int n) { return paramField(paramPanel(panel), n); }
  // Types the texts into the first fields of a panel and clicks its
  // Proceed button, the field after them.
  void proceed(int panel, std::vector<const char *> texts)
  {
    for (size_t n = 0; n < texts.size(); n++)
      appkitTypeInto(field(panel, (int)n), texts[n]);
    graphObjDef *b = field(panel, (int)texts.size());
    ASSERT_TRUE(b && b->type == GO_BUTTON);
    getParamArea()->scrollPanel.scroll = 1000;
    graphObjDraw(getParamArea());
    uikitClickObj(b);
    harnessDrain();
  }
  void pixel(float x, float y, int *px, int *py) { appkitFrontPixel(x, y, px, py); }
  // The pixel of a shape handle: the point's own x and y at the view's zoom.
  void handlePixel(const curve2dPointDef &p, int *px, int *py)
  {
    graphObjDef *v = appkitFrontView();
    *px = v->left + v->width / 2 + (int)(p.x * viewOf(v)->zoom);
    *py = v->top + v->height / 2 - (int)(p.y * viewOf(v)->zoom);
  }
  // A left press at (x0, y0), moves to (x1, y1), `held` with the button
  // still down, and the release.
  void drag(int x0, int y0, int x1, int y1, std::function<void()> held = {})
  {
    harnessMouseDown(key(), x0, y0);
    harnessDrain();
    harnessMouseMove(key(), (x0 + x1) / 2, (y0 + y1) / 2);
    harnessMouseMove(key(), x1, y1);
    harnessDrain();
    if (held)
      held();
    harnessMouseUp(key(), x1, y1);
    harnessDrain();
  }
  void click(int x, int y)
  {
    harnessClick(key(), x, y);
    harnessDrain();
  }
  // A spot of the front view far from the edited shapes and curve, with
  // room for emptyPresses' drags: the press reaches the tool.
  void emptySpot(int *x, int *y)
  {
    graphObjDef *v = appkitFrontView();
    *x = v->left + 16;
    *y = v->top + v->height - 16;
  }
  // Presses at (x, y), where nothing lies: a click, a drag, and a drag that
  // a key ends.
  void emptyPresses(int x, int y)
  {
    click(x, y);
    drag(x, y, x + 30, y - 20);
    drag(x, y, x + 30, y - 20, [&] {
      harnessType(key(), "j");
      harnessDrain();
    });
  }
  // A key in the front view, the pointer resting on a spot of it where
  // nothing lies.
  void keyInView(int vkey)
  {
    graphObjDef *v = appkitFrontView();
    harnessMouseMove(key(), v->left + v->width - 12, v->top + v->height - 12);
    harnessKey(key(), vkey);
    harnessDrain();
  }
  void tool(int id)
  {
    modDoc.toolId = id;
    rebuildToolboxes();
  }
  // Objects > Blob, and a sphere of radius 5 at the origin in it.
  void newBlobWithSphere()
  {
    appkitPickMenu(MENU_OBJECTS, "Blob");
    ASSERT_TRUE(modDoc.blob);
    point3dDef c = {};
    blobAddComponent(modDoc.blob, blobSphereNew(&c, 5.0f, 2.0f));
  }
  int objectCount() { return listCount(modDoc.objects); }
  // Types text into field f: the edit changes what seen() returns, and Undo
  // gives that back in the tool toolId.
  template <typename F> void typedThenUndone(graphObjDef *f, const char *text, F seen, int toolId)
  {
    const auto before = seen();
    appkitTypeInto(f, text);
    ASSERT_NE(before, seen()) << text;
    undo();
    EXPECT_EQ(before, seen()) << "undone: " << text;
    EXPECT_EQ(toolId, modDoc.toolId) << text;
  }
};

// ---- a typed step undone in its editor ---------------------------------------------------------------

// A rectangle and a circle, the Move panel's dx 8 and its own Proceed: Undo
// gives the shapes back as before the move in the Move tool, a second Undo
// as before the circle; the shapes still make the face.
TEST_F(EditorUndoTest, ATypedMoveIsUndoneInTheShapeEditor)
{
  start("undoshapemove");
  openFaceEditor();
  addShape("Rectangle");
  const auto rectangle = pointsOf(modDoc.shapeSet);
  addShape("Circle");
  const auto both = pointsOf(modDoc.shapeSet);
  ASSERT_EQ(TOOL_SHAPE2D_MOVE, modDoc.toolId);
  const int steps = modDoc.undoCount;
  proceed(PP_SHAPE_MOVE, {"8", "0"});
  ASSERT_NE(both, pointsOf(modDoc.shapeSet)) << "the circle moved";
  EXPECT_EQ(steps + 1, modDoc.undoCount);

  undo();
  EXPECT_EQ(TOOL_SHAPE2D_MOVE, modDoc.toolId) << "still in the Move tool";
  EXPECT_EQ(SEL_SHAPES, modDoc.selKind);
  EXPECT_EQ(both, pointsOf(modDoc.shapeSet));
  undo();
  EXPECT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);
  EXPECT_EQ(rectangle, pointsOf(modDoc.shapeSet));

  const int objects = objectCount();
  entry(S_OK, {cmdkitAnswer("1 side")});
  EXPECT_EQ(objects + 1, objectCount()) << "the shapes left make the face";
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
}

// The same inside a blob's face component: the blob editing goes on, the
// blob intact, and Proceed hands the shapes to the face.
TEST_F(EditorUndoTest, ATypedMoveIsUndoneInABlobsFace)
{
  start("undoblobface");
  newBlobWithSphere();
  entry(B_FACE);
  ASSERT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);
  addShape("Rectangle");
  const auto rectangle = pointsOf(modDoc.shapeSet);
  addShape("Circle");
  const auto both = pointsOf(modDoc.shapeSet);
  proceed(PP_SHAPE_MOVE, {"8", "0"});
  ASSERT_NE(both, pointsOf(modDoc.shapeSet));

  undo();
  EXPECT_EQ(TOOL_SHAPE2D_MOVE, modDoc.toolId);
  EXPECT_EQ(both, pointsOf(modDoc.shapeSet));
  ASSERT_TRUE(modDoc.blob) << "the blob is still edited";
  EXPECT_EQ(2, modDoc.blob->count);
  undo();
  EXPECT_EQ(rectangle, pointsOf(modDoc.shapeSet));

  entry(S_OK);
  EXPECT_EQ(TOOL_BLOB_SELECT, modDoc.toolId);
  ASSERT_TRUE(modDoc.blob);
  ASSERT_EQ(2, modDoc.blob->count);
  const blobFaceDef *face = (const blobFaceDef *)modDoc.blob->components[1];
  ASSERT_EQ(BLOB_FACE, face->kind);
  ASSERT_TRUE(face->shapes);
  EXPECT_EQ(rectangle, pointsOf(face->shapes));
}

// ---- Escape ----------------------------------------------------------------------------------------------

// The asked question's text; the answer clicked.
std::string asked;
std::function<void()> asking(const char *button)
{
  return [button] {
    asked = stddlgText();
    stddlgClickButton(button);
  };
}

// Escape with the select tool: during a handle drag it ends the drag only;
// otherwise it asks, No keeps every shape, Yes leaves the editor; an empty
// editor is left without a question.
TEST_F(EditorUndoTest, EscapeInTheShapeEditorAsksAndEndsADragOnly)
{
  start("escapeshapes");
  openFaceEditor();
  addShape("Rectangle");
  entry(S_SEL);
  ASSERT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);
  const auto shapes = pointsOf(modDoc.shapeSet);
  const int steps = modDoc.undoCount;
  int x, y;
  handlePixel(modDoc.shapeSet->shapes[0]->curves[0]->points[0], &x, &y);
  drag(x, y, x + 40, y - 24, [&] {
    ASSERT_NE(shapes, pointsOf(modDoc.shapeSet)) << "the handle drags the shape";
    harnessKey(key(), ZVK_ESCAPE);
    harnessDrain();
  });
  ASSERT_TRUE(modDoc.shapeSet) << "Escape during a drag ends the drag only";
  EXPECT_EQ(shapes, pointsOf(modDoc.shapeSet));
  EXPECT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);
  EXPECT_EQ(steps, modDoc.undoCount);

  uikitIdleSteps({asking("No")});
  keyInView(ZVK_ESCAPE);
  EXPECT_EQ(0, uikitIdleStepsLeft()) << "Escape asks";
  EXPECT_NE(std::string::npos, asked.find("shapes")) << asked;
  ASSERT_TRUE(modDoc.shapeSet);
  EXPECT_EQ(shapes, pointsOf(modDoc.shapeSet));
  EXPECT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);

  uikitIdleSteps({asking("Yes")});
  keyInView(ZVK_ESCAPE);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_FALSE(modDoc.shapeSet);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);

  openFaceEditor();
  keyInView(ZVK_ESCAPE);
  EXPECT_FALSE(modDoc.shapeSet) << "nothing to lose, nothing asked";
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
}

// The 3D curve editor's Escape the same.
TEST_F(EditorUndoTest, EscapeInTheCurveEditorAsksAndEndsADragOnly)
{
  start("escapecurve");
  openPathEditor();
  int x, y;
  pixel(10, 0, &x, &y);
  click(x, y);
  ASSERT_EQ(1, listCount(modDoc.selection)) << "the end point selected";
  const auto curve = pointsOf(modDoc.curve3d);
  const int steps = modDoc.undoCount;
  drag(x, y, x + 20, y - 20, [&] {
    ASSERT_NE(curve, pointsOf(modDoc.curve3d)) << "the point follows";
    harnessKey(key(), ZVK_ESCAPE);
    harnessDrain();
  });
  EXPECT_EQ(curve, pointsOf(modDoc.curve3d));
  EXPECT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId) << "Escape during a drag ends the drag only";
  EXPECT_EQ(steps, modDoc.undoCount);

  uikitIdleSteps({asking("No")});
  keyInView(ZVK_ESCAPE);
  EXPECT_EQ(0, uikitIdleStepsLeft()) << "Escape asks";
  EXPECT_NE(std::string::npos, asked.find("curve")) << asked;
  EXPECT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId);
  EXPECT_EQ(curve, pointsOf(modDoc.curve3d));

  uikitIdleSteps({asking("Yes")});
  keyInView(ZVK_ESCAPE);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
}

// ---- presses and commits that change nothing --------------------------------------------------------

// With a shape selected, presses of the shape tools on empty space, a click
// on a point that moves nothing and panel commits of the values shown record
// no step; a drag that moves records one.
TEST_F(EditorUndoTest, ShapePressesAndCommitsThatChangeNothingRecordNoStep)
{
  start("emptyshapes");
  openFaceEditor();
  addShape("Rectangle");
  const curve2dPointDef p0 = modDoc.shapeSet->shapes[0]->curves[0]->points[0];
  int px, py, ex, ey;
  pixel(p0.x, p0.y, &px, &py);
  emptySpot(&ex, &ey);
  const int steps = modDoc.undoCount;
  for (int t : {TOOL_SHAPE2D_DUP, TOOL_SHAPE2D_MOVE, TOOL_SHAPE2D_FREE_SCALE, TOOL_SHAPE2D_UNIF_SCALE,
                TOOL_SHAPE2D_ROTATE}) {
    tool(t);
    emptyPresses(ex, ey);
    EXPECT_EQ(steps, modDoc.undoCount) << "empty presses of tool " << t;
    if (t != TOOL_SHAPE2D_DUP) {
      click(px, py);
      EXPECT_EQ(steps, modDoc.undoCount) << "a click on a point, tool " << t;
    }
  }
  tool(TOOL_SHAPE2D_MOVE);
  proceed(PP_SHAPE_MOVE, {"0", "0"});
  tool(TOOL_SHAPE2D_ROTATE);
  proceed(PP_SHAPE_ROTATE, {"0"});
  tool(TOOL_SHAPE2D_FREE_SCALE);
  proceed(PP_SHAPE_FREE_SCALE, {"1", "1"});
  tool(TOOL_SHAPE2D_UNIF_SCALE);
  proceed(PP_SHAPE_UNIF_SCALE, {"1"});
  appkitTypeInto(field(PP_SEL_SHAPES, 0), field(PP_SEL_SHAPES, 0)->floatSpin.text);
  appkitTypeInto(field(PP_RECTANGLE, 0), field(PP_RECTANGLE, 0)->floatSpin.text);
  EXPECT_EQ(steps, modDoc.undoCount) << "commits of the values shown";

  tool(TOOL_SHAPE2D_MOVE);
  const auto before = pointsOf(modDoc.shapeSet);
  drag(px, py, ex, ey);
  EXPECT_EQ(steps + 1, modDoc.undoCount) << "a drag that moves";
  EXPECT_EQ("Move Shapes", appkitLastUndo());
  undo();
  EXPECT_EQ(before, pointsOf(modDoc.shapeSet));
}

// With a curve point selected, presses of the select and move tools on
// empty space, clicks that move nothing and a point panel commit of the
// values shown record no step.
TEST_F(EditorUndoTest, CurvePressesAndCommitsThatChangeNothingRecordNoStep)
{
  start("emptycurve");
  openPathEditor();
  int px, py, ex, ey;
  pixel(10, 0, &px, &py);
  emptySpot(&ex, &ey);
  click(px, py);
  ASSERT_EQ(1, listCount(modDoc.selection));
  const int steps = modDoc.undoCount;
  for (int t : {TOOL_CURVE3D_SELECT, TOOL_CURVE3D_MOVE}) {
    tool(t);
    emptyPresses(ex, ey);
    EXPECT_EQ(steps, modDoc.undoCount) << "empty presses of tool " << t;
    ASSERT_EQ(1, listCount(modDoc.selection));
  }
  tool(TOOL_CURVE3D_MOVE);
  click(px, py);
  EXPECT_EQ(steps, modDoc.undoCount) << "a click on the point";
  tool(TOOL_CURVE3D_SELECT);
  appkitTypeInto(field(PP_CURVE3D_POINT, 0), field(PP_CURVE3D_POINT, 0)->floatSpin.text);
  EXPECT_EQ(steps, modDoc.undoCount) << "a commit of the value shown";
}

// ---- changes that recorded nothing ---------------------------------------------------------------------

// A shape dragged by its handle, a 2D point typed in and Paste in the shape
// editor each record a step that Undo takes back exactly, in the tool.
TEST_F(EditorUndoTest, HandleDragPointPanelAndPasteAreShapeSteps)
{
  start("shapesteps");
  openFaceEditor();
  addShape("Rectangle");
  entry(S_SEL);
  const auto before = pointsOf(modDoc.shapeSet);
  int x, y;
  handlePixel(modDoc.shapeSet->shapes[0]->curves[0]->points[0], &x, &y);
  drag(x, y, x + 40, y - 24);
  ASSERT_NE(before, pointsOf(modDoc.shapeSet));
  undo();
  ASSERT_EQ(before, pointsOf(modDoc.shapeSet)) << "the handle drag";
  EXPECT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);

  // Edit > Copy and Paste: a second rectangle.
  ASSERT_EQ(0, listCount(modDoc.selection)) << "undo empties the selection";
  const curve2dPointDef p0 = modDoc.shapeSet->shapes[0]->curves[0]->points[0];
  int px, py;
  pixel(p0.x, p0.y, &px, &py);
  click(px, py);
  ASSERT_EQ(1, listCount(modDoc.selection));
  appkitPickMenu(MENU_EDIT, "Copy");
  appkitPickMenu(MENU_EDIT, "Paste");
  ASSERT_EQ(2, modDoc.shapeSet->count);
  undo();
  EXPECT_EQ(before, pointsOf(modDoc.shapeSet)) << "the paste";
  EXPECT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);

  // The point toolbox: point 0 selected, its x typed.
  click(px, py);
  entry(S_POINTS);
  ASSERT_EQ(TOOL_SHAPE2D_PT_SELECT, modDoc.toolId);
  click(px, py);
  ASSERT_EQ(1, listCount(modDoc.selection));
  typedThenUndone(field(PP_SHAPE_POINT, 0), "-12", [] { return pointsOf(modDoc.shapeSet); },
                  TOOL_SHAPE2D_PT_SELECT);
}

// A 3D point typed in and Paste in the curve editor (which replaces the
// whole curve) each record a step that Undo takes back exactly.
TEST_F(EditorUndoTest, PointPanelAndPasteAreCurveSteps)
{
  start("curvesteps");
  openPathEditor();
  int px, py;
  pixel(10, 0, &px, &py);
  click(px, py);
  ASSERT_EQ(1, listCount(modDoc.selection));
  appkitPickMenu(MENU_EDIT, "Copy");
  const auto before = pointsOf(modDoc.curve3d);
  typedThenUndone(field(PP_CURVE3D_POINT, 2), "3", [] { return pointsOf(modDoc.curve3d); }, TOOL_CURVE3D_SELECT);

  click(px, py);
  appkitTypeInto(field(PP_CURVE3D_POINT, 2), "3");
  const auto typed = pointsOf(modDoc.curve3d);
  ASSERT_NE(before, typed);
  appkitPickMenu(MENU_EDIT, "Paste");
  EXPECT_EQ(before, pointsOf(modDoc.curve3d)) << "the copied curve";
  undo();
  EXPECT_EQ(typed, pointsOf(modDoc.curve3d)) << "the paste";
  EXPECT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId);
}

// A blob component's panel edit is a step (none when it changes nothing);
// the duplicate tool's press off the handle records none.
TEST_F(EditorUndoTest, BlobPanelEditsAreStepsAndEmptyPressesAreNot)
{
  start("blobsteps");
  newBlobWithSphere();
  tool(TOOL_BLOB_SELECT);
  blobSelectOnly(0);
  rebuildParamArea();
  const int steps = modDoc.undoCount;
  appkitTypeInto(field(PP_BLOB_SPHERE, 3), field(PP_BLOB_SPHERE, 3)->floatSpin.text);
  EXPECT_EQ(steps, modDoc.undoCount) << "the radius shown";
  appkitTypeInto(field(PP_BLOB_SPHERE, 3), "8");
  const blobSphereDef *s = (const blobSphereDef *)modDoc.blob->components[0];
  ASSERT_FLOAT_EQ(8.0f, s->radius);
  EXPECT_EQ(steps + 1, modDoc.undoCount);
  undo();
  ASSERT_TRUE(modDoc.blob);
  s = (const blobSphereDef *)modDoc.blob->components[0];
  EXPECT_FLOAT_EQ(5.0f, s->radius);
  EXPECT_EQ(TOOL_BLOB_SELECT, modDoc.toolId);

  blobSelectOnly(0);
  tool(TOOL_BLOB_DUP);
  int x, y;
  pixel(30, 30, &x, &y);
  click(x, y);
  EXPECT_EQ(steps, modDoc.undoCount) << "a duplicate press off the handle";
  EXPECT_EQ(1, modDoc.blob->count);
}

// In the blob editor, Delete with nothing selected, presses of the move,
// scale, rotate and select tools on their handles that leave the blob as it
// was, and an Import of a file that holds no blob record no step; a drag
// that moves is one step, which Undo takes back.
TEST_F(EditorUndoTest, BlobToolsThatChangeNothingRecordNoStep)
{
  start("blobnothing");
  newBlobWithSphere();
  tool(TOOL_BLOB_SELECT);
  selectionClear(&modDoc);
  const int steps = modDoc.undoCount;
  entry(B_DELETE);
  EXPECT_EQ(steps, modDoc.undoCount) << "Delete with nothing selected";
  ASSERT_EQ(1, modDoc.blob->count);

  graphObjDef *v = appkitFrontView();
  struct {
    int tool;
    bool corner;  // the handle: the selection's corner, else its centre
  } handles[] = {{TOOL_BLOB_MOVE, false}, {TOOL_BLOB_SCALE, true}, {TOOL_BLOB_ROTATE, true}, {TOOL_BLOB_SELECT, false}};
  for (const auto &h : handles) {
    tool(h.tool);
    blobSelectOnly(0);
    vec3dDef centre, corner;
    ASSERT_TRUE(blobSelectionBounds(v, &centre, &corner));
    vec3dDef at = h.corner ? corner : centre;
    int x, y;
    viewPixelOf(v, &at, &x, &y);
    click(x, y);
    EXPECT_EQ(steps, modDoc.undoCount) << "a press without motion, tool " << h.tool;
    blobSelectOnly(0);
    // Away and back: the blob is where the press found it.
    harnessMouseDown(key(), x, y);
    harnessMouseMove(key(), x + 12, y - 8);
    harnessMouseMove(key(), x, y);
    harnessMouseUp(key(), x, y);
    harnessDrain();
    EXPECT_EQ(steps, modDoc.undoCount) << "a drag back to the press, tool " << h.tool;
  }

  // Import of a file that is no blob text.
  std::string path = testTempDir("blobnothing-in") + "/none.blb";
  testWriteFile(path, "no blob here\n");
  entry(B_LOAD, {[path] { stddlgChooseFile(path); }});
  EXPECT_EQ(steps, modDoc.undoCount) << "an Import that read nothing";
  ASSERT_EQ(1, modDoc.blob->count);

  // A move that moves is a step.
  tool(TOOL_BLOB_MOVE);
  blobSelectOnly(0);
  const blobSphereDef *s = (const blobSphereDef *)modDoc.blob->components[0];
  const float x0 = s->centre.x;
  int x, y;
  vec3dDef c = {s->centre.x, s->centre.y, s->centre.z};
  viewPixelOf(v, &c, &x, &y);
  drag(x, y, x + 40, y);
  EXPECT_EQ(steps + 1, modDoc.undoCount);
  EXPECT_EQ("Move", appkitLastUndo());
  ASSERT_NE(x0, ((const blobSphereDef *)modDoc.blob->components[0])->centre.x);
  undo();
  ASSERT_TRUE(modDoc.blob);
  EXPECT_EQ(x0, ((const blobSphereDef *)modDoc.blob->components[0])->centre.x);
  EXPECT_EQ(TOOL_BLOB_SELECT, modDoc.toolId);
}

// Add Shape: the text window cancelled, or "Nothing" chosen, adds nothing
// and records no step; a text shape added is one.
TEST_F(EditorUndoTest, AddShapeRecordsOnlyWhatItAdds)
{
  start("addshapecancel");
  openFaceEditor();
  addShape("Rectangle");
  const int steps = modDoc.undoCount;
  const auto before = pointsOf(modDoc.shapeSet);
  entry(S_ADD, {[] { stddlgClickButton("Text"); }, [] { stddlgClickButton("Cancel"); }});
  EXPECT_EQ(steps, modDoc.undoCount) << "the text window cancelled";
  EXPECT_EQ(before, pointsOf(modDoc.shapeSet));
  addShape("Nothing");
  EXPECT_EQ(steps, modDoc.undoCount) << "Nothing";
  EXPECT_EQ(before, pointsOf(modDoc.shapeSet));
  addShape("Circle");
  EXPECT_EQ(steps + 1, modDoc.undoCount) << "a circle";
  EXPECT_EQ("Add Circle", appkitLastUndo());
  undo();
  EXPECT_EQ(before, pointsOf(modDoc.shapeSet));
}

}  // namespace
