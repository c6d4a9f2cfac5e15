// The 2D shape and 3D curve modes as the program wires them: the shell
// started on the staged installation, its toolbox column and menus reaching
// the mode's commands, and what each command and Proceed leave in the
// document.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appkit.h"
#include "booldlg.h"
#include "cmdkit.h"
#include "csg3d.h"
#include "curve2d.h"
#include "curve3d.h"
#include "meshkit.h"
#include "menu.h"
#include "modobj.h"
#include "modops.h"
#include "objtbx.h"
#include "paramarea.h"
#include "shape2d.h"
#include "shapemode.h"
#include "toolboxids.h"
#include "toolid.h"
#include "toolstbx.h"
#include "undo.h"

namespace {

class ShapeModeTest : public shellStartTest {
 protected:
  int started = 0;
  void start(const char *tag)
  {
    ASSERT_EQ(1, startStaged(tag));
    started = 1;
    harnessDrain();
  }
  void TearDown() override
  {
    if (started)
      appShutdown();
    shapeModeReset();
    shellStartTest::TearDown();
  }
  int key() { return mainDialog.windowKey; }
  void clickBar(graphObjDef *bar, int i)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(bar, i, &x, &y, &w, &h));
    harnessClick(key(), x + w / 2, y + h / 2);
    harnessDrain();
  }
  // Clicks entry i of the mode toolbox with the dialog answers it asks for.
  void entry(int i, std::vector<std::function<void()>> answers = {})
  {
    uikitIdleSteps(answers);
    clickBar(getModeToolbox(), i);
    EXPECT_EQ(0, uikitIdleStepsLeft()) << "entry " << i;
  }
  void pickMenu(int m, const char *label, std::vector<std::function<void()>> answers = {})
  {
    uikitIdleSteps(answers);
    appkitPickMenu(m, label);
    EXPECT_EQ(0, uikitIdleStepsLeft()) << label;
  }
  // Runs a command with the dialog answers it asks for.
  int run(int (*cmd)(), std::vector<std::function<void()>> answers = {})
  {
    uikitIdleSteps(answers);
    int r = cmd();
    EXPECT_EQ(0, uikitIdleStepsLeft());
    return r;
  }
  // The shape editor opened on an empty set for buildKind, as the object
  // commands open it.
  void openShapes(int buildKind, int closed = 1)
  {
    shapeSetFree(modDoc.shapeSet);
    modDoc.shapeSet = shapeSetNew();
    modDoc.selectedShape = NULL;
    modDoc.buildKind = buildKind;
    modDoc.shapeFromObject = closed;
    modDoc.editExisting = 0;
    modDoc.editObject = NULL;
    selectionClear(&modDoc);
    modDoc.toolId = TOOL_SHAPE2D_SELECT;
    rebuildToolboxes();
  }
  // Add Text: the font at path loaded, text typed, Ok.
  void addText(const std::string &path, const char *text)
  {
    run(shapeAddText, {[] { stddlgClickButton("Load..."); }, [path] { stddlgChooseFile(path); },
                       [text] {
                         graphObjDef *field = stddlgNth(stddlgTop(), GO_INPUT, 1);
                         snprintf(field->input.text, GO_INPUT_CHARS, "%s", text);
                         stddlgClickButton("Ok");
                       }});
  }
  shape2dDef *addShape(curve2dDef *c)
  {
    shape2dDef *s = shape2dNew();
    shape2dAddCurve(s, c);
    shapeSetAdd(modDoc.shapeSet, s);
    return s;
  }
  // Shape records, the first given the newest.
  void selectShapes(std::vector<shape2dDef *> newestFirst)
  {
    selectionClear(&modDoc);
    for (shape2dDef *s : newestFirst) {
      selectionDef *r = selectionNew(NULL);
      r->shape = s;
      r->curve = s->curves[0];
      listAppend(&modDoc.selection, r);
    }
  }
  void selectPoints(curve2dDef *c, std::vector<int> newestFirst)
  {
    selectionClear(&modDoc);
    for (int i : newestFirst) {
      selectionDef *r = selectionNew(NULL);
      r->curve = c;
      r->index = i;
      listAppend(&modDoc.selection, r);
    }
  }
  int objectCount() { return listCount(modDoc.objects); }
  modObjDef *newest() { return modDoc.objects ? (modObjDef *)modDoc.objects->item : NULL; }
};

// A curve of the given points (x, on-curve) along y = 0, open.
curve2dDef *openCurve(std::vector<int> onCurve)
{
  curve2dDef *c = curve2dNew((int)onCurve.size());
  for (size_t i = 0; i < onCurve.size(); i++) {
    c->points[i].x = (float)i;
    c->points[i].y = (float)(i % 2);
    c->points[i].onCurve = (uint8_t)onCurve[i];
    c->points[i].selected = 1;
  }
  return c;
}

curve2dDef *square(float x0, float y0, float size)
{
  curve2dDef *c = curve2dNewRect(size, size);
  curve2dTranslate(c, x0 + size / 2, y0 + size / 2);
  return c;
}

// ---- wired ---------------------------------------------------------------------------------------------

// From the object toolbox through the shape and path steps to a box, the
// add and boolean dialogs and Edit > Delete, by clicks and menu picks.
TEST_F(ShapeModeTest, anExtrusionOfARectangleIsBuiltByClicksOnTheColumn)
{
  start("shapewired");
  clickBar(getModeSelectorToolbox(), MODE_OBJECTS);
  entry(OBJ_TUBE);
  ASSERT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);
  ASSERT_EQ(BUILD_EXTRUDE, modDoc.buildKind);
  toolViewDef view;
  toolViewOf(modDoc.toolId, &view);
  EXPECT_EQ(TBX_SHAPE2D, view.table);
  EXPECT_EQ(18, getModeToolbox()->toolBar.count);

  entry(S_ADD, {cmdkitAnswer("Rectangle")});
  ASSERT_EQ(1, modDoc.shapeSet->count);
  EXPECT_EQ(TOOL_SHAPE2D_MOVE, modDoc.toolId);
  EXPECT_EQ("Add Rectangle", appkitLastUndo());

  int counter = modDoc.objectCounter;
  entry(S_OK);
  EXPECT_EQ(BUILD_EXTRUDE_PATH, modDoc.buildKind);
  ASSERT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId);
  ASSERT_TRUE(modDoc.curve3d);
  EXPECT_EQ(2, modDoc.curve3d->count);
  EXPECT_EQ(14, getModeToolbox()->toolBar.count);
  int before = objectCount();
  entry(C3_OK, {cmdkitAnswer("No")});
  ASSERT_EQ(before + 1, objectCount());
  modObjDef *obj = newest();
  char name[32];
  snprintf(name, sizeof name, "Extrude %03d", counter);
  EXPECT_STREQ(name, obj->def.name);
  EXPECT_EQ(CSG3D_EXTRUDE, obj->def.type);
  EXPECT_TRUE(meshkitValidate(&obj->mesh));
  EXPECT_TRUE(meshkitClosed(&obj->mesh));
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (int i = 0; i < obj->mesh.nbVertices; i++) {
    const float v[3] = {obj->mesh.vertices[i].x, obj->mesh.vertices[i].y, obj->mesh.vertices[i].z};
    for (int k = 0; k < 3; k++)
      lo[k] = fminf(lo[k], v[k]), hi[k] = fmaxf(hi[k], v[k]);
  }
  for (int k = 0; k < 3; k++)
    EXPECT_NEAR(10.0f, hi[k] - lo[k], 1e-4f) << k;
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_FALSE(modDoc.shapeSet);
  EXPECT_FALSE(modDoc.curve3d);

  // The text window, the boolean dialog and Edit > Delete of a shape.
  clickBar(getModeSelectorToolbox(), MODE_OBJECTS);
  entry(OBJ_POLYGON);
  std::string ttfTitle;
  entry(S_ADD, {cmdkitAnswer("Text"), [&ttfTitle] {
                  dialogDef *top = stddlgTop();
                  ttfTitle = top ? headlessWindowTitle(top->windowKey) : "";
                  stddlgClickButton("Cancel");
                }});
  EXPECT_EQ("True Type Font", ttfTitle);
  EXPECT_NE("Add Text", appkitLastUndo()) << "a cancelled text adds nothing";
  entry(S_ADD, {cmdkitAnswer("Rectangle")});
  entry(S_ADD, {cmdkitAnswer("Circle")});
  ASSERT_EQ(2, modDoc.shapeSet->count);
  // The two shapes picked by the select tool at their second points, the
  // circle added with Shift.
  entry(S_SEL);
  ASSERT_TRUE(appkitFrontView());
  for (int i = 0; i < 2; i++) {
    const curve2dPointDef &p = modDoc.shapeSet->shapes[i]->curves[0]->points[1];
    int x, y;
    appkitFrontPixel(p.x, p.y, &x, &y);
    if (i)
      harnessKeyDown(key(), ZVK_SHIFT);
    harnessClick(key(), x, y);
    if (i)
      harnessKeyUp(key(), ZVK_SHIFT);
    harnessDrain();
  }
  ASSERT_EQ(2, listCount(modDoc.selection));
  EXPECT_EQ(modDoc.shapeSet->shapes[1], ((selectionDef *)modDoc.selection->item)->shape);
  std::string boolTitle;
  entry(S_BOOL, {[&boolTitle] {
    dialogDef *top = stddlgTop();
    boolTitle = top ? headlessWindowTitle(top->windowKey) : "";
    stddlgClickButton("Ok");
  }});
  EXPECT_EQ("Boolean Operation", boolTitle);
  ASSERT_EQ(1, modDoc.shapeSet->count);  // the union replaced both
  ASSERT_EQ(1, listCount(modDoc.selection));
  pickMenu(MENU_EDIT, "Delete");
  EXPECT_EQ(0, modDoc.shapeSet->count);
  EXPECT_EQ("Delete", appkitLastUndo());
  entry(S_CANCEL);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  EXPECT_FALSE(modDoc.shapeSet);
}

// Lathe and Extrude open the editor on an empty selection: the Shape panel
// shows the new set's count at once, not what the last set left.
TEST_F(ShapeModeTest, theShapePanelShowsTheNewSetAtOnce)
{
  start("shapepanel");
  struct {
    int entry;
    const char *answer;
  } rows[] = {{OBJ_TUBE, NULL}, {OBJ_LATHE, "Closed"}};
  for (auto &r : rows) {
    clickBar(getModeSelectorToolbox(), MODE_OBJECTS);
    entry(OBJ_POLYGON);
    entry(S_ADD, {cmdkitAnswer("Rectangle")});
    ASSERT_STREQ("1", paramField(paramPanel(PP_SHAPE), 0)->input.text) << r.entry;
    entry(S_CANCEL);
    clickBar(getModeSelectorToolbox(), MODE_OBJECTS);
    if (r.answer)
      entry(r.entry, {cmdkitAnswer(r.answer)});
    else
      entry(r.entry);
    ASSERT_EQ(SEL_SHAPES, modDoc.selKind) << r.entry;
    graphObjDef *panel = paramPanel(PP_SHAPE);
    EXPECT_STREQ("0", paramField(panel, 0)->input.text) << r.entry;
    EXPECT_STREQ("no sel. shape", paramField(panel, 1)->input.text) << r.entry;
    EXPECT_EQ(getParamArea()->width - 25, panel->width) << r.entry;
    entry(S_CANCEL);
  }
}

// ---- commands ------------------------------------------------------------------------------------------

TEST_F(ShapeModeTest, shapeCommandsLeaveTheSetAsTheirUsersExpect)
{
  start("shapecmds");
  openShapes(0);

  // Each add command makes its generated curve and selects it.
  struct {
    int (*cmd)();
    int kind;
    float p1, p2;
    int points;
    const char *undo;
  } adds[] = {{shapeAddRectangle, CURVE2D_RECT, 10, 10, 4, "Add Rectangle"},
              {shapeAddCircle, CURVE2D_CIRCLE, 10, 0, 12, "Add Circle"},
              {shapeAddPolygon, CURVE2D_POLYGON, 5, 10, 5, "Add Polygon"}};
  for (const auto &a : adds) {
    run(a.cmd);
    shape2dDef *s = modDoc.shapeSet->shapes[modDoc.shapeSet->count - 1];
    ASSERT_EQ(1, s->count) << a.undo;
    EXPECT_EQ(a.kind, s->curves[0]->primitive) << a.undo;
    EXPECT_EQ(a.p1, s->curves[0]->param1) << a.undo;
    EXPECT_EQ(a.p2, s->curves[0]->param2) << a.undo;
    EXPECT_EQ(a.points, s->curves[0]->count) << a.undo;
    EXPECT_EQ(a.undo, appkitLastUndo());
    ASSERT_EQ(1, listCount(modDoc.selection));
    EXPECT_EQ(s, selectionFirst(&modDoc)->shape);
    EXPECT_EQ(a.kind, shapeCurveKind());
    EXPECT_EQ(TOOL_SHAPE2D_MOVE, modDoc.toolId);
  }

  // Undo takes the last add back and returns to the select tool.
  int count = modDoc.shapeSet->count;
  run(shapeAddRectangle);
  undoBack(1);
  EXPECT_EQ(count, modDoc.shapeSet->count);
  EXPECT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);

  // Scale: the answer picks the tool.
  run(curve2dScale, {cmdkitAnswer("Non-uniform scaling")});
  EXPECT_EQ(TOOL_SHAPE2D_FREE_SCALE, modDoc.toolId);
  run(curve2dScale, {cmdkitAnswer("Uniform scaling")});
  EXPECT_EQ(TOOL_SHAPE2D_UNIF_SCALE, modDoc.toolId);

  // Group of one shape, Ungroup of one-curve shapes: nothing changes, no step.
  int steps = modDoc.undoCount;
  selectShapes({modDoc.shapeSet->shapes[0]});
  run(curve2dGroup);
  selectShapes({modDoc.shapeSet->shapes[0], modDoc.shapeSet->shapes[1]});
  run(curve2dUngroup);
  EXPECT_EQ(steps, modDoc.undoCount);

  // Group of three: one shape of three curves, two shapes fewer.
  shape2dDef *a = modDoc.shapeSet->shapes[0], *b = modDoc.shapeSet->shapes[1], *c = modDoc.shapeSet->shapes[2];
  selectShapes({a, b, c});
  run(curve2dGroup);
  ASSERT_EQ(1, modDoc.shapeSet->count);
  EXPECT_EQ(a, modDoc.shapeSet->shapes[0]);
  EXPECT_EQ(3, a->count);
  EXPECT_EQ("Group", appkitLastUndo());
  EXPECT_EQ(-1, shapeCurveKind());
  EXPECT_NE(std::string::npos, testReadFile("log/modeler.log").find("shape: merge 3 shapes\n"));

  // Ungroup: three one-curve shapes at the end, the last curve's selected.
  run(shapeAddRectangle);
  selectShapes({a});
  const curve2dDef *lastCurve = a->curves[2];
  int lastPoints = lastCurve->count;
  run(curve2dUngroup);
  ASSERT_EQ(4, modDoc.shapeSet->count);
  for (int i = 1; i < 4; i++)
    EXPECT_EQ(1, modDoc.shapeSet->shapes[i]->count);
  ASSERT_EQ(1, listCount(modDoc.selection));
  EXPECT_EQ(modDoc.shapeSet->shapes[3], selectionFirst(&modDoc)->shape);
  EXPECT_EQ(lastPoints, modDoc.shapeSet->shapes[3]->curves[0]->count);
  EXPECT_EQ("Ungroup", appkitLastUndo());

  // Intersections: two crossing squares get the two crossing points each.
  shapeSetFree(modDoc.shapeSet);
  modDoc.shapeSet = shapeSetNew();
  shape2dDef *p = addShape(square(0, 0, 10)), *q = addShape(square(5, 5, 10));
  selectShapes({p, q});
  run(curve2dIntersec);
  EXPECT_EQ(6, p->curves[0]->count);
  EXPECT_EQ(6, q->curves[0]->count);
  EXPECT_EQ("Point of intersection", appkitLastUndo());

  // Boolean: Keep adds the union beside A and B, Remove replaces them.
  selectShapes({p, q});
  run(curve2dBool, {[] {
    shapeBoolWidgets.orgShapes.radioGroup.selected = BOOL_ORG_KEEP;
    stddlgClickButton("Ok");
  }});
  ASSERT_EQ(3, modDoc.shapeSet->count);
  shape2dDef *u = modDoc.shapeSet->shapes[2];
  EXPECT_EQ(u, selectionFirst(&modDoc)->shape);
  EXPECT_EQ("Boolean operation", appkitLastUndo());
  selectShapes({p, q});
  run(curve2dBool, {cmdkitAnswer("Ok")});
  ASSERT_EQ(2, modDoc.shapeSet->count);
  EXPECT_EQ(u, modDoc.shapeSet->shapes[0]);
  // Fewer than two shapes: the warning.
  selectShapes({u});
  int shapes = modDoc.shapeSet->count;
  cmdkitMessageDef seen;
  run(curve2dBool, {cmdkitAnswerWarning(&seen)});
  EXPECT_EQ("You must select two shapes", seen.text);
  EXPECT_EQ(shapes, modDoc.shapeSet->count);

  // Delete removes the selected shapes.
  selectShapes({u});
  run(curve2dDel);
  EXPECT_EQ(shapes - 1, modDoc.shapeSet->count);
  EXPECT_FALSE(modDoc.selection);
}

TEST_F(ShapeModeTest, pointCommandsKeepTheSelectedIndicesOnTheirPoints)
{
  start("shapepoints");
  openShapes(0);
  // Straight between 2 and 6 over the handles 3-5: a third point 8 becomes 5.
  curve2dDef *c = openCurve({1, 1, 1, 0, 0, 0, 1, 1, 1, 1});
  shape2dDef *s = addShape(c);
  c = s->curves[0];
  modDoc.selectedShape = s;
  modDoc.toolId = TOOL_SHAPE2D_PT_SELECT;
  rebuildToolboxes();
  selectPoints(c, {2, 6, 8});
  run(curve2dPtStraight);
  EXPECT_EQ(7, c->count);
  EXPECT_EQ("Straight", appkitLastUndo());
  std::vector<int> idx;
  for (listDef *n = modDoc.selection; n; n = n->next)
    idx.push_back(((selectionDef *)n->item)->index);
  EXPECT_EQ((std::vector<int>{2, 3, 5}), idx);
  // Spline between the neighbours 2 and 3 adds two handles; 5 becomes 7.
  run(curve2dPtSpline);
  EXPECT_EQ(9, c->count);
  idx.clear();
  for (listDef *n = modDoc.selection; n; n = n->next)
    idx.push_back(((selectionDef *)n->item)->index);
  EXPECT_EQ((std::vector<int>{2, 5, 7}), idx);

  // Remove points: each selected point goes, whatever the order.
  curve2dDef *d = openCurve({1, 1, 1, 1, 1, 1});
  shape2dDef *t = addShape(d);
  d = t->curves[0];
  std::vector<float> xs;
  for (int i = 0; i < d->count; i++)
    xs.push_back(d->points[i].x);
  selectPoints(d, {1, 4, 3, 1});
  run(curve2dPtDel);
  ASSERT_EQ(3, d->count);
  EXPECT_EQ(xs[0], d->points[0].x);
  EXPECT_EQ(xs[2], d->points[1].x);
  EXPECT_EQ(xs[5], d->points[2].x);
  EXPECT_EQ(TOOL_SHAPE2D_PT_LAST, modDoc.toolId);
  EXPECT_EQ("Remove points", appkitLastUndo());

  // Point type, popup types and shows.
  selectPoints(d, {0, 2});
  run(curve2dPtType, {cmdkitAnswer("Smooth")});
  EXPECT_EQ(CURVE_SMOOTH, d->points[0].continuity);
  EXPECT_EQ(CURVE_SMOOTH, d->points[2].continuity);
  EXPECT_EQ(CURVE_CORNER, d->points[1].continuity);
  EXPECT_EQ("Smooth", appkitLastUndo());
  run(shapePointsContinuous);
  EXPECT_EQ(CURVE_CONTINUOUS, d->points[0].continuity);
  EXPECT_EQ(TOOL_SHAPE2D_PT_MOVE, modDoc.toolId);

  // 3D: remove in one step, the hook hearing each index from the top.
  modDoc.curve3d = curve3dNew(5);
  for (int i = 0; i < 5; i++) {
    modDoc.curve3d->points[i].x = (float)i;
    modDoc.curve3d->points[i].onCurve = 1;
  }
  modDoc.toolId = TOOL_CURVE3D_SELECT;
  rebuildToolboxes();
  static std::vector<int> removed;
  removed.clear();
  modDoc.curveHookPointRemoved = [](int i, void *) { removed.push_back(i); };
  for (int i : {1, 3}) {
    selectionDef *r = selectionNew(NULL);
    r->index = i;
    listAdd(&modDoc.selection, r);
  }
  run(curve3dPtDel);
  modDoc.curveHookPointRemoved = NULL;
  ASSERT_EQ(3, modDoc.curve3d->count);
  EXPECT_EQ(2.0f, modDoc.curve3d->points[1].x);
  EXPECT_EQ((std::vector<int>{3, 1}), removed);
  EXPECT_EQ("Remove Points", appkitLastUndo());
  // Spline and Straight between the first two records, then the type.
  for (int i : {1, 0}) {
    selectionDef *r = selectionNew(NULL);
    r->index = i;
    listAppend(&modDoc.selection, r);
  }
  run(curve3dPtSpline);
  EXPECT_EQ(5, modDoc.curve3d->count);
  EXPECT_EQ("Spline", appkitLastUndo());
  run(curve3dPtType, {cmdkitAnswer("Continuous")});
  EXPECT_EQ(CURVE_CONTINUOUS, modDoc.curve3d->points[0].continuity);
  EXPECT_EQ("Coutinuous", appkitLastUndo());
  run(curve3dPtStraight);
  EXPECT_EQ(3, modDoc.curve3d->count);
  EXPECT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId);
}

// ---- Proceed and Cancel ----------------------------------------------------------------------------------

TEST_F(ShapeModeTest, proceedBuildsByKindAndAHookTakesOneProceed)
{
  start("shapeok");
  // A hook runs alone, once; the next Proceed builds.
  openShapes(BUILD_PYRAMID);
  addShape(square(0, 0, 10));
  static int hookRuns;
  hookRuns = 0;
  modDoc.curveHookOk = [](void *) { hookRuns++; };
  int before = objectCount();
  run(curve2dOk);
  EXPECT_EQ(1, hookRuns);
  EXPECT_EQ(before, objectCount());
  ASSERT_TRUE(modDoc.shapeSet);
  run(curve2dOk);
  EXPECT_EQ(1, hookRuns);
  ASSERT_EQ(before + 1, objectCount());
  EXPECT_EQ(CSG3D_PYRAMID, newest()->def.type);
  EXPECT_TRUE(meshkitValidate(&newest()->mesh));
  EXPECT_EQ("Add pyramid", appkitLastUndo());

  // Every builder's object is a sound mesh.
  struct {
    int kind;
    int closed;
    std::vector<std::function<void()>> answers;
    int type;
  } builds[] = {{BUILD_LATHE, 1, {}, CSG3D_LATHE},
                {BUILD_POLYGON, 1, {cmdkitAnswer("2 sides")}, CSG3D_PLANE_POLYGON},
                {BUILD_POLYGON, 1, {cmdkitAnswer("1 side")}, CSG3D_PLANE_POLYGON}};
  for (auto &b : builds) {
    openShapes(b.kind, b.closed);
    shape2dDef *s = addShape(square(5, 5, 4));
    (void)s;
    before = objectCount();
    run(curve2dOk, b.answers);
    ASSERT_EQ(before + 1, objectCount()) << b.kind;
    EXPECT_EQ(b.type, newest()->def.type);
    EXPECT_TRUE(meshkitValidate(&newest()->mesh)) << b.kind;
    EXPECT_FALSE(modDoc.shapeSet);
    EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  }
  // The skin goes through its path step.
  openShapes(BUILD_SKIN);
  addShape(square(0, 0, 10));
  run(curve2dOk);
  EXPECT_EQ(BUILD_SKIN_PATH, modDoc.buildKind);
  before = objectCount();
  run(curve3dPtOk);
  ASSERT_EQ(before + 1, objectCount());
  EXPECT_EQ(CSG3D_SKIN, newest()->def.type);
  EXPECT_TRUE(meshkitValidate(&newest()->mesh));
  EXPECT_EQ("Add skin", appkitLastUndo());

  // The open profile's lathe about the axis through its end points: first
  // point minus last point.
  uikitIdleSteps({cmdkitAnswer("Open")});
  objLathe(NULL);
  ASSERT_EQ(TOOL_SHAPE2D_PT_SELECT, modDoc.toolId);
  const curve2dDef *profile = modDoc.shapeSet->shapes[0]->curves[0];
  float ax = profile->points[0].x - profile->points[profile->count - 1].x;
  float ay = profile->points[0].y - profile->points[profile->count - 1].y;
  before = objectCount();
  run(curve2dPtOk, {cmdkitAnswer("Defined by the two end points")});
  ASSERT_EQ(before + 1, objectCount());
  EXPECT_EQ(CSG3D_LATHE_AXIS, newest()->def.type);
  EXPECT_EQ(ax, newest()->def.floatParams[0]);
  EXPECT_EQ(ay, newest()->def.floatParams[1]);
  EXPECT_TRUE(meshkitValidate(&newest()->mesh));

  // Three shapes and kind 0: one "poly" object of three slabs, the counter
  // up by one.  A shape without curves gives no slab and is left out.
  openShapes(0);
  addShape(square(0, 0, 4));
  addShape(square(10, 0, 4));
  shapeSetAdd(modDoc.shapeSet, shape2dNew());
  addShape(square(20, 0, 4));
  int counter = modDoc.objectCounter;
  before = objectCount();
  run(curve2dOk);
  ASSERT_EQ(before + 1, objectCount());
  char name[32];
  snprintf(name, sizeof name, "poly %02d", counter);
  EXPECT_STREQ(name, newest()->def.name);
  EXPECT_EQ(counter + 1, modDoc.objectCounter);
  EXPECT_EQ(CSG3D_MESH, newest()->def.type);
  EXPECT_EQ(18, newest()->mesh.nbFaces);  // three boxes
  EXPECT_TRUE(meshkitValidate(&newest()->mesh));
  EXPECT_TRUE(meshkitClosed(&newest()->mesh));
  // Only a shape without curves: nothing is built.
  openShapes(0);
  shapeSetAdd(modDoc.shapeSet, shape2dNew());
  before = objectCount();
  run(curve2dOk);
  EXPECT_EQ(before, objectCount());
  EXPECT_FALSE(modDoc.shapeSet);

  // Cancel drops the set; a hook takes Cancel once.
  openShapes(BUILD_PYRAMID);
  modDoc.curveHookCancel = [](void *) { hookRuns += 10; };
  run(curve2dCancel);
  EXPECT_EQ(11, hookRuns);
  EXPECT_TRUE(modDoc.shapeSet);
  run(curve2dCancel);
  EXPECT_FALSE(modDoc.shapeSet);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
}

TEST_F(ShapeModeTest, rebuildingAnExistingObjectKeepsItsPlacement)
{
  start("shaperebuild");
  openShapes(BUILD_PYRAMID);
  addShape(square(0, 0, 10));
  run(curve2dOk);
  modObjDef *obj = newest();
  modObjTranslate(obj, 30, 0, 0);
  point3dDef centre = obj->center;
  int before = objectCount();
  // Tools toolbox > Edit on the pyramid, then Proceed.
  selectionClear(&modDoc);
  listAdd(&modDoc.selection, selectionNew(obj));
  modDoc.selKind = SEL_OBJECTS;
  toolEdit(NULL);
  ASSERT_EQ(1, modDoc.editExisting);
  ASSERT_EQ(obj, modDoc.editObject);
  run(curve2dOk);
  EXPECT_EQ(before, objectCount());
  EXPECT_EQ(obj, newest());
  EXPECT_NEAR(centre.x, obj->center.x, 1e-4f);
  EXPECT_NEAR(centre.y, obj->center.y, 1e-4f);
  EXPECT_NEAR(centre.z, obj->center.z, 1e-4f);
  EXPECT_TRUE(meshkitValidate(&obj->mesh));
}

// A TrueType text is one shape of every glyph with its holes, so the face
// built of it holds the whole text; the window keeps the font for the next.
TEST_F(ShapeModeTest, aTextIsOneShapeOfAllItsGlyphsWithTheirHoles)
{
  const std::string vera = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";
  if (access(vera.c_str(), R_OK) != 0)
    GTEST_SKIP() << "no " << vera << " (Debian package ttf-bitstream-vera)";
  start("shapetext");
  openShapes(BUILD_POLYGON);
  addText(vera, "Zev8");
  ASSERT_EQ(1, modDoc.shapeSet->count);
  const shape2dDef *text = modDoc.shapeSet->shapes[0];
  EXPECT_EQ(7, text->count);  // Z, e and its hole, v, 8 and its two holes
  float width = text->maxX - text->minX;
  run(curve2dOk, {cmdkitAnswer("1 side")});
  const obj3dDef &m = newest()->mesh;
  float lo = m.vertices[0].x, hi = lo;
  for (int i = 1; i < m.nbVertices; i++)
    lo = fminf(lo, m.vertices[i].x), hi = fmaxf(hi, m.vertices[i].x);
  EXPECT_NEAR(width, hi - lo, width * 0.02f);
  EXPECT_TRUE(meshkitValidate(&m));

  // Opened again, the window still has the font.
  openShapes(BUILD_POLYGON);
  std::string shown;
  run(shapeAddText, {[&shown] {
    shown = stddlgNth(stddlgTop(), GO_INPUT, 0)->input.text;
    stddlgClickButton("Ok");
  }});
  EXPECT_EQ(vera, shown);
  ASSERT_EQ(1, modDoc.shapeSet->count);
  EXPECT_EQ(3, modDoc.shapeSet->shapes[0]->count);  // "ttf"
}

// DejaVu Sans, Debian's default font, carries no Macintosh Roman format-0
// map: "Zo" gives the letters (Z, o and its hole), not two .notdef boxes.
TEST_F(ShapeModeTest, aTextInAFontWithOnlyAUnicodeMapGivesItsLetters)
{
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (access(dejavu.c_str(), R_OK) != 0)
    GTEST_SKIP() << "no " << dejavu << " (Debian package fonts-dejavu-core)";
  start("shapetextunicode");
  openShapes(BUILD_POLYGON);
  addText(dejavu, "Zo");
  ASSERT_EQ(1, modDoc.shapeSet->count);
  const shape2dDef *text = modDoc.shapeSet->shapes[0];
  EXPECT_EQ(3, text->count);  // Z, o and its hole; two boxes would be 4
  EXPECT_GT(text->maxX - text->minX, text->maxY - text->minY);  // two letters side by side
}

// Duplicate along a curve: n copies at equal arc lengths, none for n <= 2.
TEST_F(ShapeModeTest, duplicatesAlongACurveGoToEqualArcLengths)
{
  start("shapedup");
  modObjDef *src = modObjNew(&modDoc, CSG3D_MESH, "src", meshkitBox(-1, -1, 0, 1, 1, 2));
  for (int n : {3, 2}) {
    modDoc.buildKind = BUILD_DUP;
    modDoc.editObject = src;
    // Corners (0,0,0), (10,0,0), (10,30,0): 40 long, its middle at (10,10,0).
    curve3dFree(modDoc.curve3d);
    modDoc.curve3d = curve3dNew(3);
    const float pts[3][3] = {{0, 0, 0}, {10, 0, 0}, {10, 30, 0}};
    for (int i = 0; i < 3; i++) {
      modDoc.curve3d->points[i].x = pts[i][0];
      modDoc.curve3d->points[i].y = pts[i][1];
      modDoc.curve3d->points[i].z = pts[i][2];
      modDoc.curve3d->points[i].onCurve = 1;
    }
    modDoc.toolId = TOOL_CURVE3D_SELECT;
    rebuildToolboxes();
    listAdd(&modDoc.selection, selectionNew(NULL));
    int before = objectCount();
    char text[8];
    snprintf(text, sizeof text, "%d", n);
    run(curve3dPtOk, {cmdkitAnswerInput(text)});
    EXPECT_FALSE(modDoc.curve3d);
    EXPECT_EQ(TOOL_OBJ_DUP, modDoc.toolId);
    if (n == 2) {
      EXPECT_EQ(before, objectCount());
      continue;
    }
    ASSERT_EQ(before + 3, objectCount());
    // The copies are appended; the source's point (centre x, centre y,
    // centre z - max z) goes onto the curve.
    const float want[3][3] = {{0, 0, 0}, {10, 10, 0}, {10, 30, 0}};
    listDef *node = modDoc.objects;
    for (int i = 0; i < before; i++)
      node = node->next;
    for (int i = 0; i < 3; i++, node = node->next) {
      const modObjDef *copy = (const modObjDef *)node->item;
      float px = src->center.x, py = src->center.y, pz = src->center.z - src->max.z;
      EXPECT_NEAR(want[i][0] - px, copy->center.x - src->center.x, 1e-3f) << i;
      EXPECT_NEAR(want[i][1] - py, copy->center.y - src->center.y, 1e-3f) << i;
      EXPECT_NEAR(want[i][2] - pz, copy->center.z - src->center.z, 1e-3f) << i;
    }
  }
}

// Saved shapes and curves load back; a file of another chunk loads nothing.
TEST_F(ShapeModeTest, shapesAndCurvesSaveAndLoadBack)
{
  start("shapefiles");
  std::string dir = testTempDir("shapefiles-out");
  auto choose = [](const std::string &path) { return [path] { stddlgChooseFile(path); }; };
  openShapes(0);
  run(shapeAddCircle);
  addShape(openCurve({1, 0, 0, 1, 1}));
  modDoc.shapeSet->shapes[1]->curves[0]->points[1].continuity = CURVE_SMOOTH;
  shapeSetDef *saved = shapeSetCopy(modDoc.shapeSet);
  run(curve2dSave, {choose(dir + "/set.s2d")});
  run(shapeAddRectangle);
  run(curve2dLoad, {choose(dir + "/set.s2d")});
  ASSERT_EQ(saved->count, modDoc.shapeSet->count);
  for (int i = 0; i < saved->count; i++) {
    const curve2dDef *a = saved->shapes[i]->curves[0], *b = modDoc.shapeSet->shapes[i]->curves[0];
    ASSERT_EQ(a->count, b->count) << i;
    EXPECT_EQ(a->primitive, b->primitive) << i;
    EXPECT_EQ(0, memcmp(a->points, b->points, sizeof *a->points * a->count)) << i;
  }
  EXPECT_EQ("Load", appkitLastUndo());
  EXPECT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);
  shapeSetFree(saved);

  // ".c2d": only the edited shape's first curve is replaced.
  shape2dDef *two = addShape(square(0, 0, 4));
  shape2dAddCurve(two, square(1, 1, 1));
  modDoc.selectedShape = modDoc.shapeSet->shapes[1];
  run(curve2dPtSave, {choose(dir + "/one.c2d")});
  modDoc.selectedShape = two;
  const curve2dDef *second = two->curves[1];
  run(curve2dPtLoad, {choose(dir + "/one.c2d")});
  ASSERT_EQ(2, two->count);
  EXPECT_EQ(5, two->curves[0]->count);
  EXPECT_EQ(second, two->curves[1]);
  EXPECT_EQ("Load Curve", appkitLastUndo());

  // ".c3d" from the path step; a shape-set file loads nothing as a curve.
  modDoc.curve3d = curve3dNewSegment(10.0f);
  modDoc.toolId = TOOL_CURVE3D_SELECT;
  rebuildToolboxes();
  run(curve3dPtSave, {choose(dir + "/path.c3d")});
  curve3dFree(modDoc.curve3d);
  modDoc.curve3d = curve3dNew(0);
  run(curve3dPtLoad, {choose(dir + "/set.s2d")});
  EXPECT_EQ(0, modDoc.curve3d->count);
  run(curve3dPtLoad, {choose(dir + "/path.c3d")});
  EXPECT_EQ(2, modDoc.curve3d->count);
  EXPECT_EQ("Load curve", appkitLastUndo());
  // A file that cannot be written: the message, nothing else.
  cmdkitMessageDef seen;
  run(curve3dPtSave, {choose(dir + "/no/such/folder/x.c3d"), cmdkitAnswerWarning(&seen)});
  EXPECT_EQ("Save Shapes", seen.title);
  EXPECT_EQ("Unable to open the file " + dir + "/no/such/folder/x.c3d.", seen.text);
}

// The four toolbox columns as the program shows them.
TEST_F(ShapeModeTest, theToolboxColumnsShowTheModesTables)
{
  start("shapecolumns");
  struct {
    int toolId, shortForm, count;
    const char *golden;
  } columns[] = {{TOOL_SHAPE2D_SELECT, 1, 18, "shapetoolbox.ppm"},
                 {TOOL_SHAPE2D_PT_SELECT, 1, 10, "shapepointshort.ppm"},
                 {TOOL_SHAPE2D_PT_SELECT, 0, 14, "shapepointfull.ppm"},
                 {TOOL_CURVE3D_SELECT, 1, 14, "curve3dtoolbox.ppm"}};
  for (const auto &c : columns) {
    modDoc.shapeFromObject = c.shortForm;
    modDoc.toolId = c.toolId;
    rebuildToolboxes();
    refreshAll();
    harnessDrain();
    graphObjDef *tbx = getModeToolbox();
    EXPECT_EQ(c.count, tbx->toolBar.count) << c.golden;
    uikitExpectGolden(key(), c.golden, tbx->left, tbx->top, tbx->width, tbx->height, "app");
  }
}

}  // namespace
