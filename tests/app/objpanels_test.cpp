// The object panels' actions: rebuilding a primitive from its panel, typed
// centres, the numeric move, resize and free rotate, the render command
// texts, through the parameter area of an open main window.
#include <math.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "actlog.h"
#include "appkit.h"
#include "cmdkit.h"
#include "headless.h"
#include "mainwin.h"
#include "meshkit.h"
#include "modops.h"
#include "modprim.h"
#include "objpanels.h"
#include "undo.h"
#include "vtxpanels.h"
#include "viewkit.h"

namespace {

class ObjPanelsTest : public cmdTest {
 protected:
  void SetUp() override
  {
    cmdTest::SetUp();
    paramAreaReset();
    appkitPlainWidgets();
    appkitOpenMain(800, 1000);
    objPanelsInstall();
    vertexPanelsInstall();
    // The rest of the shell's services the panels use, as start-up fills them.
    viewHooks.statusText = [](const char *text) {
      setStatusText(text);
      redrawStatusLine();
    };
    viewHooks.undoDropLast = undoDropLast;
    for (float &s : modDoc.gridStep)
      s = 0.5f;
  }
  modObjDef *box(float x0, float y0, float z0, float x1, float y1, float z1)
  {
    return modObjNew(&modDoc, CSG3D_GRID, "box", meshkitBox(x0, y0, z0, x1, y1, z1));
  }
  void select(std::initializer_list<modObjDef *> objs)
  {
    selectionClear(&modDoc);
    for (modObjDef *o : objs)
      listAppend(&modDoc.selection, selectionNew(o));
    rebuildParamArea();
  }
  graphObjDef *cell(int panel, int n) { return paramField(paramPanel(panel), n); }
  // A typed number: the value, then the field's callback as Enter runs it.
  void typeValue(int panel, int n, float v)
  {
    graphObjDef *f = cell(panel, n);
    ASSERT_TRUE(f);
    if (f->type == GO_INT_SPIN)
      f->intSpin.value = (int)v;
    else
      f->floatSpin.value = v;
    graphObjCall(f->type == GO_INT_SPIN ? f->intSpin.callback : f->floatSpin.callback, f);
  }
  void press(int panel, int n)
  {
    graphObjDef *b = cell(panel, n);
    ASSERT_TRUE(b && b->type == GO_BUTTON);
    graphObjCall(b->button.callback, b);
  }
};

vec3dDef sizeOf(const obj3dDef *m)
{
  vec3dDef lo = {1e30f, 1e30f, 1e30f}, hi = {-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < m->nbVertices; i++) {
    vec3dMin(&lo, &lo, &m->vertices[i]);
    vec3dMax(&hi, &hi, &m->vertices[i]);
  }
  return {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
}

TEST_F(ObjPanelsTest, TickingTopRebuildsTheCylinderWithACapThatStaysTicked)
{
  modObjDef *c = modObjCylinder(&modDoc, 5, 10, 1, 8, 0, 0, NULL);
  ASSERT_TRUE(c);
  int faces = c->mesh.nbFaces;
  rebuildParamArea();
  graphObjDef *top = cell(PP_CYLINDER, 5);
  ASSERT_TRUE(top && top->type == GO_RADIO);
  EXPECT_STREQ("Top", top->radio.label);
  uikitClickObj(top);
  harnessDrain();
  EXPECT_EQ(1, top->radio.checked);
  EXPECT_EQ(1, c->def.intParams[3]);
  EXPECT_EQ(faces + 1, c->mesh.nbFaces);
  EXPECT_TRUE(logHas("tools: edit cylinder"));
  refreshParamArea();
  EXPECT_EQ(1, cell(PP_CYLINDER, 5)->radio.checked);
  EXPECT_EQ(0, cell(PP_CYLINDER, 4)->radio.checked);
  EXPECT_EQ(std::vector<std::string>{"Edit Cylinder"}, viewkitUndoMessages(&modDoc));

  // A plane's fields show cells: an edit keeps the count it shows.
  modObjDef *g = modObjGrid(&modDoc, 10, 10, 1, 1, 0, NULL);  // as "Add grid" makes it: one cell
  rebuildParamArea();
  EXPECT_EQ(1, cell(PP_PLANE, 2)->intSpin.value);
  typeValue(PP_PLANE, 0, 20);
  refreshParamArea();
  EXPECT_EQ(1, cell(PP_PLANE, 2)->intSpin.value);
  EXPECT_EQ(4, g->mesh.nbVertices);
  EXPECT_FLOAT_EQ(20.0f, sizeOf(&g->mesh).x);
}

// A panel edit that rebuilds an object is one undo step, which gives the
// object back as it was (not the object taken away); edits of one field in
// a row share their step, another field or object takes its own.
TEST_F(ObjPanelsTest, EditsOfAFieldInARowAreOneUndoStep)
{
  vec3dDef size = {10, 10, 10};
  modObjDef *a = modObjBox(&modDoc, &size, 1, 1, 1, NULL);
  ASSERT_TRUE(a);
  select({a});
  for (float x : {12.0f, 13.0f, 14.0f})
    typeValue(PP_BOX, 0, x);
  EXPECT_FLOAT_EQ(14.0f, sizeOf(&((modObjDef *)modDoc.objects->item)->mesh).x);
  typeValue(PP_BOX, 1, 20);
  typeValue(PP_BOX, 1, 21);
  EXPECT_EQ((std::vector<std::string>{"Edit Box", "Edit Box"}), viewkitUndoMessages(&modDoc));
  undoBack(1);
  ASSERT_EQ(1, listCount(modDoc.objects));
  modObjDef *back = (modObjDef *)modDoc.objects->item;
  EXPECT_FLOAT_EQ(14.0f, sizeOf(&back->mesh).x);
  EXPECT_FLOAT_EQ(10.0f, sizeOf(&back->mesh).y);
  undoBack(1);
  ASSERT_EQ(1, listCount(modDoc.objects));
  back = (modObjDef *)modDoc.objects->item;
  EXPECT_FLOAT_EQ(10.0f, sizeOf(&back->mesh).x);
  EXPECT_EQ(0, modDoc.undoCount);
  // A step between two edits of the field: the second takes its own.
  select({back});
  typeValue(PP_BOX, 0, 11);
  undoRecord(UNDO_CHANGED, "Other", 0);
  typeValue(PP_BOX, 0, 12);
  EXPECT_EQ((std::vector<std::string>{"Edit Box", "Other", "Edit Box"}), viewkitUndoMessages(&modDoc));
}

TEST_F(ObjPanelsTest, TypedCentreMovesEverySelectedObjectByOneStepPerChange)
{
  modObjDef *a = box(0, 0, 0, 2, 2, 2), *b = box(10, 0, 0, 12, 2, 2);
  select({a, b});
  EXPECT_FLOAT_EQ(6.0f, cell(PP_SEL_OBJECTS, 0)->floatSpin.value);
  typeValue(PP_SEL_OBJECTS, 0, 9);
  EXPECT_FLOAT_EQ(4.0f, a->center.x);
  EXPECT_FLOAT_EQ(14.0f, b->center.x);
  EXPECT_FLOAT_EQ(1.0f, b->center.y);
  typeValue(PP_SEL_OBJECTS, 1, 3);
  EXPECT_FLOAT_EQ(3.0f, a->center.y);
  EXPECT_EQ((std::vector<std::string>{"Translate", "Translate"}), viewkitUndoMessages(&modDoc));
  EXPECT_TRUE(logHas("params translate : (3, 0, 0)"));
}

// A centre typed in "Sel. Objects" carries the lone object's pivot along:
// the Pivot panel shows where at once, on screen as a fresh paint of the
// area shows it, not only after the object is selected again.
TEST_F(ObjPanelsTest, TypedCentreShowsTheMovedPivotInItsPanel)
{
  modObjDef *a = box(0, 0, 0, 2, 2, 2);
  a->pivot.x = 3, a->pivot.y = 4, a->pivot.z = 5;
  select({a});
  EXPECT_FLOAT_EQ(3.0f, cell(PP_PIVOT, 0)->floatSpin.value);
  for (int axis = 0; axis < 3; axis++) {
    SCOPED_TRACE(axis);
    typeValue(PP_SEL_OBJECTS, axis, 11);
    const float moved[3] = {a->pivot.x, a->pivot.y, a->pivot.z};
    EXPECT_FLOAT_EQ((float)(13 + axis), moved[axis]) << "the pivot goes with the object";
    for (int n = 0; n < 3; n++)
      EXPECT_FLOAT_EQ(moved[n], cell(PP_PIVOT, n)->floatSpin.value) << n;
    EXPECT_FLOAT_EQ(11.0f, cell(PP_SEL_OBJECTS, axis)->floatSpin.value);
    EXPECT_TRUE(appkitAreaPaintedInPlace());
  }
}

TEST_F(ObjPanelsTest, MoveResizeAndUnifScaleProceed)
{
  modObjDef *a = box(0, 0, 0, 4, 2, 1);
  select({a});
  obj3dDef *before = obj3dCopy(&a->mesh);
  // Resize to the size shown: nothing changes, no step is recorded.
  modDoc.toolId = TOOL_OBJ_SCALE;
  rebuildParamArea();
  EXPECT_FLOAT_EQ(4.0f, cell(PP_OBJ_RESIZE, 0)->floatSpin.value);
  press(PP_OBJ_RESIZE, 3);
  EXPECT_TRUE(viewkitMeshEqual(before, &a->mesh));
  EXPECT_EQ(0, modDoc.undoCount);
  EXPECT_FALSE(logHas("drop size : (1, 1, 1)"));
  // Resize to 8 x 2 x 1 about the centre; uniform scale by 2.
  cell(PP_OBJ_RESIZE, 0)->floatSpin.value = 8;
  press(PP_OBJ_RESIZE, 3);
  EXPECT_FLOAT_EQ(8.0f, sizeOf(&a->mesh).x);
  EXPECT_FLOAT_EQ(2.0f, a->center.x);
  EXPECT_FLOAT_EQ(8.0f, cell(PP_OBJ_RESIZE, 0)->floatSpin.value) << "the fields follow the size";
  cell(PP_OBJ_UNIF_SCALE, 0)->floatSpin.value = 2;
  press(PP_OBJ_UNIF_SCALE, 1);
  EXPECT_FLOAT_EQ(16.0f, sizeOf(&a->mesh).x);
  EXPECT_FLOAT_EQ(2.0f, sizeOf(&a->mesh).z);
  EXPECT_TRUE(logHas("drop uniform scale : (2, 2, 2)"));
  // Move by (1, -2, 0.5); the typed values stay.
  modDoc.toolId = TOOL_OBJ_MOVE;
  rebuildParamArea();
  cell(PP_OBJ_MOVE, 0)->floatSpin.value = 1;
  cell(PP_OBJ_MOVE, 1)->floatSpin.value = -2;
  cell(PP_OBJ_MOVE, 2)->floatSpin.value = 0.5f;
  press(PP_OBJ_MOVE, 3);
  EXPECT_FLOAT_EQ(3.0f, a->center.x);
  EXPECT_FLOAT_EQ(-1.0f, a->center.y);
  EXPECT_FLOAT_EQ(1.0f, a->center.z);
  EXPECT_FLOAT_EQ(-2.0f, cell(PP_OBJ_MOVE, 1)->floatSpin.value);
  EXPECT_TRUE(logHas("drop translate : (1, -2, 0.5)"));
  EXPECT_EQ((std::vector<std::string>{"Scale", "Uniform Scale", "Translate"}),
            viewkitUndoMessages(&modDoc));
  obj3dFree(before);
}

// A box 4 x 2 x 1 turned a quarter about one axis swaps its extents on the
// other two.
TEST_F(ObjPanelsTest, FreeRotateTurnsAboutTheAxisOfItsField)
{
  const struct {
    int field;
    vec3dDef size;
  } cases[] = {{0, {4, 1, 2}}, {1, {1, 2, 4}}, {2, {2, 4, 1}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.field);
    modObjDef *a = box(0, 0, 0, 4, 2, 1);
    select({a});
    modDoc.toolId = TOOL_OBJ_ROTATE;
    rebuildParamArea();
    for (int k = 0; k < 3; k++)
      cell(PP_OBJ_FREE_ROTATE, k)->intSpin.value = k == c.field ? 90 : 0;
    press(PP_OBJ_FREE_ROTATE, 3);
    vec3dDef s = sizeOf(&a->mesh);
    EXPECT_NEAR(c.size.x, s.x, 1e-4f);
    EXPECT_NEAR(c.size.y, s.y, 1e-4f);
    EXPECT_NEAR(c.size.z, s.z, 1e-4f);
    EXPECT_NEAR(2.0f, a->center.x, 1e-4f) << "about the selection centre";
    undoClear();
  }
}

// Every edit of a thick panel's text rebuilds the object at once, also
// while a number is half typed ("-" reads 0): the object keeps a sound
// mesh (a torus section of no size is refused) and a whole number is taken.
TEST_F(ObjPanelsTest, ThickPanelsRebuildAsTheNumbersAreTyped)
{
  const struct {
    int panel, texts;
    std::function<modObjDef *()> make;
  } cases[] = {
      {PP_THICK_CYLINDER, 6, [] { return modObjThickCylinder(&modDoc, 10, 10, 1, 1, 1, 4, 1, 1, NULL); }},
      {PP_THICK_TORUS, 5, [] { return modObjThickTorus(&modDoc, 10, 2, 1, 4, 3, NULL); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.panel);
    modObjDef *o = c.make();
    ASSERT_TRUE(o);
    rebuildParamArea();
    for (int n = 0; n < c.texts; n++) {
      graphObjDef *f = cell(c.panel, n);
      ASSERT_TRUE(f && f->type == GO_INPUT && f->input.editable);
      std::string was = f->input.text;
      for (const char *text : {"-", was.c_str()}) {
        snprintf(f->input.text, sizeof f->input.text, "%s", text);
        graphObjCall(f->input.changeFn, f);
        ASSERT_TRUE(modDoc.objects && modDoc.objects->item == o);
      }
    }
    EXPECT_GT(o->mesh.nbFaces, 0);
  }
  graphObjDef *r = cell(PP_THICK_TORUS, 0);
  snprintf(r->input.text, sizeof r->input.text, "12");
  graphObjCall(r->input.changeFn, r);
  EXPECT_FLOAT_EQ(12.0f, ((modObjDef *)modDoc.objects->item)->def.floatParams[0]);
  EXPECT_TRUE(logHas("tools: edit thick cylinder"));
}

// A value the panels read at each key or commit that is no finite float
// (a thick panel's text), or whose mesh would have a vertex past the float
// range (a torus of radius 1e38), leaves the object as it is with no step of
// its own, and the status line says why; a step shared with an earlier
// edit of the field stays.  The next edit that goes through takes the word
// away.
TEST_F(ObjPanelsTest, PrimitiveValuesPastTheFloatRangeLeaveTheObject)
{
  const std::string range = " is out of range (-3.40282e+38 to 3.40282e+38).";
  const std::string result = " would give a result past the float range (-3.40282e+38 to 3.40282e+38).";
  const std::string nines(45, '9');
  const struct {
    int panel, field;
    std::function<modObjDef *()> make;
    const char *before;  // a text the field takes first (NULL: none)
    std::string text, status;
    const char *after;  // a text that goes through
  } cases[] = {
      {PP_THICK_SPHERE, 0, [] { return modObjThickSphere(&modDoc, 10, 1, 8, 6, NULL); }, NULL, "inf", "r: inf" + range,
       "12"},
      {PP_THICK_SPHERE, 1, [] { return modObjThickSphere(&modDoc, 10, 1, 8, 6, NULL); }, "2", "-inf",
       "t: -inf" + range, "1"},
      {PP_THICK_BOX, 3, [] {
         vec3dDef size = {10, 10, 10}, thickness = {1, 1, 1};
         return modObjThickBox(&modDoc, &size, &thickness, 1, 1, 1, NULL);
       }, NULL, "1e39", "Thickness x: 1e39" + range, "2"},
      {PP_THICK_CYLINDER, 1, [] { return modObjThickCylinder(&modDoc, 10, 10, 1, 1, 1, 8, 1, 1, NULL); }, NULL, "nan",
       "h: nan" + range, "12"},
      {PP_THICK_CONE, 0, [] { return modObjThickCone(&modDoc, 10, 10, 1, 1, 8, 1, NULL); }, NULL, nines,
       "r: " + nines + range, "12"},
      {PP_THICK_TORUS, 0, [] { return modObjThickTorus(&modDoc, 1e37f, 2, 1, 8, 4, NULL); }, NULL, "1e38",
       "radius b: 1e38" + result, "20"},
      {PP_TORUS, 0, [] { return modObjTorus(&modDoc, 1e37f, 2, 8, 4, NULL); }, "2e37", "1e38",
       "radius b: 1e+38" + result, "20"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.status);
    undoClear();
    modObjDef *o = c.make();
    ASSERT_TRUE(o);
    select({o});
    // A text field is read at each key; a spinner when its text is committed.
    auto type = [&](const char *text) {
      graphObjDef *f = cell(c.panel, c.field);
      ASSERT_TRUE(f);
      if (f->type == GO_INPUT) {
        snprintf(f->input.text, sizeof f->input.text, "%s", text);
        graphObjCall(f->input.changeFn, f);
      } else {
        snprintf(f->floatSpin.text, sizeof f->floatSpin.text, "%s", text);
        f->focus = 1;
        graphObjCommit(f);
      }
    };
    if (c.before)
      type(c.before);
    int steps = modDoc.undoCount;
    obj3dDef *was = obj3dCopy(&o->mesh);
    std::vector<float> params(o->def.floatParams, o->def.floatParams + 6);
    type(c.text.c_str());
    EXPECT_EQ(c.status, getStatusText());
    ASSERT_EQ(o, modDoc.objects->item);
    EXPECT_TRUE(viewkitMeshEqual(was, &o->mesh));
    EXPECT_EQ(params, std::vector<float>(o->def.floatParams, o->def.floatParams + 6));
    EXPECT_EQ(steps, modDoc.undoCount);
    obj3dFree(was);
    type(c.after);
    EXPECT_STREQ("", getStatusText());
    EXPECT_EQ(strtof(c.after, NULL), o->def.floatParams[c.field]);
  }
}

// The numeric Move, Resize and Unif. Scale panels refuse what would take a
// vertex past the float range, with a warning naming the field: no step,
// the object stays.
TEST_F(ObjPanelsTest, NumericPanelsRefuseAResultPastTheFloatRange)
{
  const std::string result = " would give a result past the float range (-3.40282e+38 to 3.40282e+38).";
  const struct {
    int tool, panel, field;
    float at;  // the box's lower x corner
    float size, value;
    const char *text;
    std::string warning;
  } cases[] = {
      {TOOL_OBJ_MOVE, PP_OBJ_MOVE, 0, 3e38f, 1, 1e38f, "1e+38", "dx: 1e+38" + result},
      {TOOL_OBJ_SCALE, PP_OBJ_UNIF_SCALE, 0, 0, 4, 3e38f, "3e+38", "s: 3e+38" + result},
      {TOOL_OBJ_SCALE, PP_OBJ_RESIZE, 0, 0, 1e-30f, 3e38f, "3e+38", "x: 3e+38" + result},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.warning);
    undoClear();
    modObjDef *a = box(c.at, 0, 0, c.at + c.size, 2, 1);
    select({a});
    modDoc.toolId = c.tool;
    rebuildParamArea();
    obj3dDef *was = obj3dCopy(&a->mesh);
    graphObjDef *f = cell(c.panel, c.field);
    ASSERT_TRUE(f && f->type == GO_FLOAT_SPIN);
    f->floatSpin.value = c.value;
    snprintf(f->floatSpin.text, sizeof f->floatSpin.text, "%s", c.text);
    std::string warned;
    uikitIdleSteps({[&] {
      warned = stddlgText();
      stddlgClickButton("Ok");
    }});
    press(c.panel, c.panel == PP_OBJ_UNIF_SCALE ? 1 : 3);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(c.warning, warned);
    EXPECT_EQ(0, modDoc.undoCount);
    EXPECT_TRUE(viewkitMeshEqual(was, &a->mesh));
    obj3dFree(was);
  }
}

// A typed pivot is an undo step of its own, shared by the edits of one
// field in a row, which Undo takes back alone.
TEST_F(ObjPanelsTest, PivotFieldsPlaceTheLoneObjectsPivotWithAnUndoStep)
{
  modObjDef *a = box(0, 0, 0, 2, 2, 2), *b = box(4, 0, 0, 6, 2, 2);
  select({a});
  typeValue(PP_PIVOT, 1, 7);
  EXPECT_FLOAT_EQ(7.0f, a->pivot.y);
  EXPECT_FLOAT_EQ(1.0f, a->pivot.x);
  EXPECT_TRUE(logHas("tools: move pivot"));
  typeValue(PP_PIVOT, 1, 8);
  EXPECT_FLOAT_EQ(8.0f, a->pivot.y);
  EXPECT_EQ(std::vector<std::string>{"Move pivot"}, viewkitUndoMessages(&modDoc));
  // With two objects the panel is not shown and its callback does nothing.
  select({a, b});
  typeValue(PP_PIVOT, 1, 9);
  EXPECT_FLOAT_EQ(8.0f, a->pivot.y);
  EXPECT_EQ(1, modDoc.undoCount);
  select({a});
  undoBack(1);
  modObjDef *back = (modObjDef *)modDoc.objects->next->item;
  EXPECT_FLOAT_EQ(1.0f, back->pivot.y) << "the pivot before the typed ones";
  EXPECT_FLOAT_EQ(1.0f, back->pivot.x);
}

TEST_F(ObjPanelsTest, RenderButtonsEditThePovAndTheRibTexts)
{
  modObjDef *a = box(0, 0, 0, 1, 1, 1), *b = box(3, 0, 0, 4, 1, 1);
  select({a});
  auto answer = [](const char *text, std::string *title) {
    return [text, title] {
      dialogDef *top = stddlgTop();
      ASSERT_TRUE(top);
      *title = headlessWindowTitle(top->windowKey);
      graphObjDef *editor = stddlgNth(top, GO_TEXT_EDIT, 0);
      ASSERT_TRUE(editor);
      uikitClickObj(editor);
      harnessType(0, text);
      harnessDrain();
      stddlgClickButton("Ok");
    };
  };
  std::string title;
  uikitIdleSteps({answer("rib", &title)});
  press(PP_OBJ_RENDER, 1);
  EXPECT_EQ("Add Obj RIB command", title);
  EXPECT_STREQ("rib", a->ribText);
  EXPECT_EQ(nullptr, a->povText);
  EXPECT_STREQ("Edit RIB Cmd.", cell(PP_OBJ_RENDER, 1)->button.label);
  EXPECT_STREQ("Add POV Cmd.", cell(PP_OBJ_RENDER, 0)->button.label);
  uikitIdleSteps({answer("pov", &title)});
  press(PP_OBJ_RENDER, 0);
  EXPECT_EQ("Add Obj POV command", title);
  EXPECT_STREQ("pov", a->povText);
  // Each object text changed is a step; a dialog cancelled changes nothing
  // and records none.
  uikitIdleSteps({[] { stddlgClickButton("Cancel"); }});
  press(PP_OBJ_RENDER, 0);
  EXPECT_STREQ("pov", a->povText);
  const std::vector<std::string> steps = {"Obj RIB command", "Obj POV command"};
  EXPECT_EQ(steps, viewkitUndoMessages(&modDoc));

  // The scene's panel shows for two objects too, and is labelled then.
  select({a, b});
  uikitIdleSteps({answer("s", &title)});
  press(PP_SCENE_RENDER, 1);
  EXPECT_EQ("Add Scene RIB command", title);
  EXPECT_STREQ("s", modDoc.ribText);
  EXPECT_EQ(steps, viewkitUndoMessages(&modDoc)) << "no step holds the scene's texts";
  rebuildParamArea();
  EXPECT_STREQ("Edit RIB Cmd.", cell(PP_SCENE_RENDER, 1)->button.label);
  EXPECT_EQ(0, uikitIdleStepsLeft());
}

}  // namespace

namespace {

// A spin field given a text and committed, as Enter or leaving it does.
void commitText(graphObjDef *f, const char *text)
{
  ASSERT_TRUE(f && f->type == GO_FLOAT_SPIN);
  snprintf(f->floatSpin.text, sizeof f->floatSpin.text, "%s", text);
  f->focus = 1;
  graphObjCommit(f);
}

// A typed centre, pivot or vertex position whose result would lose the
// object's shape to rounding (a box 16 wide collapsing far away), leave a
// vertex past half the float range or show a value the field cannot print
// as a number is refused, naming the field on the status line: the object
// stays as it was, no step, and the field shows the object again.
TEST_F(ObjPanelsTest, TypedPlacesThatWouldCollapseTheObjectAreRefused)
{
  const std::string lost = " would lose the object's shape to rounding.";
  const std::string range = " would give a result past the float range (-3.40282e+38 to 3.40282e+38).";
  const struct {
    int kind, panel, field;
    int vertices;  // named vertices (vertex selection), 0: the object
    const char *text;
    std::string status;
  } cases[] = {
      {SEL_OBJECTS, PP_SEL_OBJECTS, 0, 0, "1e39", "Center x: 3e+38" + lost},
      {SEL_OBJECTS, PP_SEL_OBJECTS, 0, 0, "-1e30", "Center x: -1e+30" + lost},
      {SEL_OBJECTS, PP_SEL_OBJECTS, 0, 0, "3.4e39", "Center x: 3e+38" + lost},
      {SEL_OBJECTS, PP_SEL_OBJECTS, 1, 0, "1e39", "Center y: 3e+38" + lost},
      {SEL_OBJECTS, PP_SEL_OBJECTS, 2, 0, "1e12", "Center z: 1e+12" + lost},
      {SEL_OBJECTS, PP_PIVOT, 0, 0, "1e39", "Pivot x: 3e+38" + range},
      {SEL_OBJECTS, PP_PIVOT, 2, 0, "3.4e39", "Pivot z: 3e+38" + range},
      {SEL_VERTICES, PP_SEL_VERTICES, 2, 1, "1e39", "Position x: 3e+38" + range},
      {SEL_VERTICES, PP_SEL_VERTICES, 3, 1, "3.4e39", "Position y: 3e+38" + range},
      {SEL_VERTICES, PP_SEL_VERTICES, 2, 2, "-1e30", "Barycenter x: -1e+30" + lost},
      {SEL_VERTICES, PP_SEL_VERTICES, 4, 2, "1e39", "Barycenter z: 3e+38" + range},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.status);
    undoClear();
    modObjDef *a = box(-8, -8, -8, 8, 8, 8);
    modDoc.selKind = c.kind;
    selectionClear(&modDoc);
    for (int v = 0; v < (c.vertices ? c.vertices : 1); v++) {
      selectionDef *s = selectionNew(a);
      s->index = v;
      listAppend(&modDoc.selection, s);
    }
    rebuildParamArea();
    obj3dDef *was = obj3dCopy(&a->mesh);
    vec3dDef pivot = a->pivot, centre = a->center;
    graphObjDef *f = cell(c.panel, c.field);
    float shown = f->floatSpin.value;
    commitText(f, c.text);
    EXPECT_EQ(c.status, getStatusText());
    EXPECT_TRUE(viewkitMeshEqual(was, &a->mesh));
    EXPECT_EQ(0, memcmp(&pivot, &a->pivot, sizeof pivot));
    EXPECT_EQ(0, memcmp(&centre, &a->center, sizeof centre));
    EXPECT_EQ(0, modDoc.undoCount);
    EXPECT_EQ(shown, f->floatSpin.value) << "the field shows the object again";
    obj3dFree(was);
  }
}

// Resize and Unif. Scale refuse a size whose result the rounding of the
// object's place would not give (a box 16 wide at 1e8 made 1 wide would be
// flat: its coordinates there are 8 apart).
TEST_F(ObjPanelsTest, ASizeTheRoundingWouldNotGiveIsRefused)
{
  const struct {
    int panel, field, proceed;
    float value;
    std::string warning;
  } cases[] = {
      {PP_OBJ_RESIZE, 0, 3, 1, "x: 1 would lose the object's shape to rounding."},
      {PP_OBJ_UNIF_SCALE, 0, 1, 0.01f, "s: 0.01 would lose the object's shape to rounding."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.warning);
    undoClear();
    modObjDef *a = box(1e8f, 0, 0, 1e8f + 16, 16, 16);
    select({a});
    modDoc.toolId = TOOL_OBJ_SCALE;
    rebuildParamArea();
    obj3dDef *was = obj3dCopy(&a->mesh);
    graphObjDef *f = cell(c.panel, c.field);
    f->floatSpin.value = c.value;
    snprintf(f->floatSpin.text, sizeof f->floatSpin.text, "%g", c.value);
    std::string warned;
    uikitIdleSteps({[&] {
      warned = stddlgText();
      stddlgClickButton("Ok");
    }});
    press(c.panel, c.proceed);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(c.warning, warned);
    EXPECT_EQ(0, modDoc.undoCount);
    EXPECT_TRUE(viewkitMeshEqual(was, &a->mesh));
    obj3dFree(was);
  }
}

// Every panel field and button that records a step records none when its
// commit changes nothing (a field left or committed as it shows the object,
// a move by nothing), and one step, which Undo takes back, when it does.
TEST_F(ObjPanelsTest, AnUnchangedCommitRecordsNoStepAChangedOneStepThatUndoTakesBack)
{
  vec3dDef size = {16, 16, 16};
  const struct {
    const char *name;
    int tool, panel, field;
    int proceed;       // the button pressed after the field (-1: none)
    float changed;     // a value that changes the object
    int kind;          // selection kind (vertices: the first vertex named)
  } cases[] = {
      {"centre", TOOL_OBJ_SELECT, PP_SEL_OBJECTS, 0, -1, 5, SEL_OBJECTS},
      {"pivot", TOOL_OBJ_SELECT, PP_PIVOT, 1, -1, 3, SEL_OBJECTS},
      {"box size", TOOL_OBJ_SELECT, PP_BOX, 2, -1, 20, SEL_OBJECTS},
      {"box sub. div.", TOOL_OBJ_SELECT, PP_BOX, 3, -1, 2, SEL_OBJECTS},
      {"move", TOOL_OBJ_MOVE, PP_OBJ_MOVE, 0, 3, 2, SEL_OBJECTS},
      {"free rotate", TOOL_OBJ_ROTATE, PP_OBJ_FREE_ROTATE, 2, 3, 90, SEL_OBJECTS},
      {"resize", TOOL_OBJ_SCALE, PP_OBJ_RESIZE, 0, 3, 8, SEL_OBJECTS},
      {"unif. scale", TOOL_OBJ_SCALE, PP_OBJ_UNIF_SCALE, 0, 1, 2, SEL_OBJECTS},
      {"vertex position", TOOL_VTX_SELECT, PP_SEL_VERTICES, 2, -1, 30, SEL_VERTICES},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    undoClear();
    modObjDef *a = modObjBox(&modDoc, &size, 1, 1, 1, NULL);
    ASSERT_TRUE(a);
    listDef *node = modDoc.objects;
    ASSERT_EQ(a, node->item);
    a->pivot.x = 1, a->pivot.y = 2, a->pivot.z = 3;
    selectionClear(&modDoc);
    modDoc.selKind = c.kind;
    listAppend(&modDoc.selection, selectionNew(a));
    modDoc.toolId = c.tool;
    rebuildParamArea();
    harnessDrain();
    graphObjDef *f = cell(c.panel, c.field);
    ASSERT_TRUE(f);
    // The tool panels start at nothing (Resize: the size it has).
    if (f->type == GO_INT_SPIN) {
      f->intSpin.value = 0;
      snprintf(f->intSpin.text, sizeof f->intSpin.text, "0");
    } else if (c.panel == PP_OBJ_MOVE || c.panel == PP_OBJ_UNIF_SCALE) {
      f->floatSpin.value = c.panel == PP_OBJ_MOVE ? 0 : 1;
      f->floatSpin.reformat = 1;
    }
    graphObjDraw(f);  // as the area shows it
    obj3dDef *was = obj3dCopy(&a->mesh);
    vec3dDef pivot = a->pivot;
    size_t lines = logLines().size();
    // Left as it shows, twice.
    for (int twice = 0; twice < 2; twice++) {
      f->focus = 1;
      graphObjCommit(f);
      if (c.proceed >= 0)
        press(c.panel, c.proceed);
    }
    EXPECT_EQ(0, modDoc.undoCount);
    EXPECT_TRUE(viewkitMeshEqual(was, &a->mesh));
    EXPECT_EQ(0, memcmp(&pivot, &a->pivot, sizeof pivot));
    EXPECT_EQ(lines, logLines().size()) << "nothing logged";
    // A change: one step, which Undo takes back.
    if (f->type == GO_INT_SPIN)
      snprintf(f->intSpin.text, sizeof f->intSpin.text, "%g", c.changed);
    else
      snprintf(f->floatSpin.text, sizeof f->floatSpin.text, "%g", c.changed);
    f->focus = 1;
    graphObjCommit(f);
    if (c.proceed >= 0)
      press(c.panel, c.proceed);
    ASSERT_EQ(1, modDoc.undoCount);
    modObjDef *now = (modObjDef *)node->item;
    EXPECT_TRUE(!viewkitMeshEqual(was, &now->mesh) || memcmp(&pivot, &now->pivot, sizeof pivot));
    undoBack(1);
    now = (modObjDef *)node->item;
    EXPECT_TRUE(viewkitMeshEqual(was, &now->mesh));
    EXPECT_EQ(0, memcmp(&pivot, &now->pivot, sizeof pivot));
    obj3dFree(was);
  }
}

}  // namespace
