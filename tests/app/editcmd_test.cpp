// The Edit menu commands and the selection-wide shell commands: transform
// dialogs over the selection walk with undo after each, the clipboard in its
// three domains, face orientation, grid snap, re-initialisation, decimation
// replacing the mesh in place with its undo step recorded first, statistics
// through the command table, and the renderer speed test on the headless
// backend in both pipelines.
#include <math.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "csg3d.h"
#include "curve2d.h"
#include "curve3d.h"
#include "decimate.h"
#include "decimkit.h"
#include "facerepl.h"
#include "editcmd.h"
#include "meshkit.h"
#include "modobj.h"
#include "modops.h"
#include "render3d.h"
#include "shape2d.h"
#include "statwin.h"
#include "testkit.h"
#include "tables.h"
#include "texlist.h"
#include "scenefile.h"
#include "undo.h"
#include "zvmem.h"

namespace {

class EditCmdTest : public appTest {
 protected:
  void SetUp() override
  {
    appTest::SetUp();
    editCommandsReset();
    editCommandsInstall();
    appkitPlainWidgets();
    appkitOpenMain(780, 600);
  }
  void TearDown() override
  {
    undoClear();
    clipboardFree();
    shapeSetFree(modDoc.shapeSet);
    modDoc.shapeSet = NULL;
    curve3dFree(modDoc.curve3d);
    modDoc.curve3d = NULL;
    editCommandsReset();
    statisticsWindowReset();
    render3dReset();
    appTest::TearDown();
  }
};

// A unit cube object moved to (x, y, z) .. (x + 1, y + 1, z + 1).
modObjDef *cubeAt(const char *name, float x, float y, float z)
{
  modObjDef *obj = modObjNew(&modDoc, CSG3D_GRID, name, meshkitCube());
  modObjTranslate(obj, x, y, z);
  return obj;
}

// The selection becomes one entry per object, in order, in the kind.
void selectObjects(std::vector<modObjDef *> objs, int kind)
{
  selectionClear(&modDoc);
  for (modObjDef *o : objs)
    listAppend(&modDoc.selection, selectionNew(o));
  modDoc.selKind = kind;
}

// The top dialog's inputs take the texts in order, then "Ok" is clicked.
void answerInputs(std::vector<std::string> texts)
{
  dialogDef *top = stddlgTop();
  for (size_t i = 0; i < texts.size(); i++) {
    graphObjDef *in = top ? stddlgNth(top, GO_INPUT, (int)i) : NULL;
    if (!in) {
      ADD_FAILURE() << "no input " << i << " on the top dialog";
      return;
    }
    snprintf(in->input.text, sizeof in->input.text, "%s", texts[i].c_str());
  }
  stddlgClickButton("Ok");
}

std::string topTitle()
{
  dialogDef *top = stddlgTop();
  const char *title = top ? headlessWindowTitle(top->windowKey) : NULL;
  return title ? title : "";
}

vec3dDef centreOf(const modObjDef *o) { return {o->center.x, o->center.y, o->center.z}; }

testing::AssertionResult vecNear(vec3dDef want, vec3dDef got)
{
  if (fabsf(want.x - got.x) < 1e-3f && fabsf(want.y - got.y) < 1e-3f && fabsf(want.z - got.z) < 1e-3f)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "want (" << want.x << ", " << want.y << ", " << want.z << "), got ("
                                     << got.x << ", " << got.y << ", " << got.z << ")";
}

// Each transform over three cubes: the dialog's title and answers, the
// centre each moved object gets from its old centre and the selection
// centre s, whether only the first entry's object moves (face selection),
// and whether an undo step is recorded.  Undo then brings every object back.
TEST_F(EditCmdTest, TransformsActOnTheSelectionWalkAndUndoBringsItBack)
{
  typedef std::function<vec3dDef(vec3dDef c, vec3dDef s)> moveFn;
  struct {
    const char *name;
    int command;
    const char *title;
    std::vector<std::string> answers;
    int selKind;
    moveFn moved;
    int steps;
  } cases[] = {
      {"move", CMD_moveSelectionDialog, "Translate parameters", {"10", "0", "-2"}, SEL_OBJECTS,
       [](vec3dDef c, vec3dDef) { return vec3dDef{c.x + 10, c.y, c.z - 2}; }, 1},
      {"move, faces", CMD_moveSelectionDialog, "Translate parameters", {"10", "0", "0"}, SEL_FACES,
       [](vec3dDef c, vec3dDef) { return vec3dDef{c.x + 10, c.y, c.z}; }, 1},
      // Each field turns right-handed about the axis it names, around the
      // selection centre: the coordinate along that axis stays.
      {"rotate about x", CMD_rotateSelectionDialog, "Rotate parameters", {"90", "0", "0"}, SEL_OBJECTS,
       [](vec3dDef c, vec3dDef s) { return vec3dDef{c.x, s.y - (c.z - s.z), s.z + (c.y - s.y)}; }, 1},
      {"rotate about y", CMD_rotateSelectionDialog, "Rotate parameters", {"0", "90", "0"}, SEL_OBJECTS,
       [](vec3dDef c, vec3dDef s) { return vec3dDef{s.x + (c.z - s.z), c.y, s.z - (c.x - s.x)}; }, 1},
      {"rotate about z", CMD_rotateSelectionDialog, "Rotate parameters", {"0", "0", "90"}, SEL_OBJECTS,
       [](vec3dDef c, vec3dDef s) { return vec3dDef{s.x - (c.y - s.y), s.y + (c.x - s.x), c.z}; }, 1},
      // Any number turns by its remainder of whole turns: -2147483648 is
      // -128 degrees (its negation overflowed the int it was read into).
      {"rotate about z by -2147483648", CMD_rotateSelectionDialog, "Rotate parameters", {"0", "0", "-2147483648"},
       SEL_OBJECTS,
       [](vec3dDef c, vec3dDef s) {
         float co = cosDeg(232), si = sinDeg(232), dx = c.x - s.x, dy = c.y - s.y;
         return vec3dDef{s.x + co * dx - si * dy, s.y + si * dx + co * dy, c.z};
       },
       1},
      // A text that is no number reads 0, as in the other dialogs.
      {"rotate, abc about x", CMD_rotateSelectionDialog, "Rotate parameters", {"abc", "90", "0"}, SEL_OBJECTS,
       [](vec3dDef c, vec3dDef s) { return vec3dDef{s.x + (c.z - s.z), c.y, s.z - (c.x - s.x)}; }, 1},
      {"scale", CMD_scaleSelectionDialog, "Scale parameters", {"2", "1", "0.5"}, SEL_OBJECTS,
       [](vec3dDef c, vec3dDef s) {
         return vec3dDef{s.x + 2 * (c.x - s.x), c.y, s.z + 0.5f * (c.z - s.z)};
       },
       1},
      {"uniform scale", CMD_uniformScaleDialog, "Scale", {"3"}, SEL_OBJECTS,
       [](vec3dDef c, vec3dDef s) {
         return vec3dDef{s.x + 3 * (c.x - s.x), s.y + 3 * (c.y - s.y), s.z + 3 * (c.z - s.z)};
       },
       1},
      // The default text does nothing at all.
      {"uniform scale by 1", CMD_uniformScaleDialog, "Scale", {"1"}, SEL_OBJECTS,
       [](vec3dDef c, vec3dDef) { return c; }, 0},
      {"center", CMD_centerSelection, NULL, {}, SEL_OBJECTS,
       [](vec3dDef c, vec3dDef s) { return vec3dDef{c.x - s.x, c.y - s.y, c.z - s.z}; }, 1},
  };
  for (auto &t : cases) {
    SCOPED_TRACE(t.name);
    modDocReset();
    modDoc.renderer = 32;
    modObjDef *a = cubeAt("a", 0, 0, 0), *b = cubeAt("b", 4, 0, 0), *c = cubeAt("c", 0, 4, 1);
    selectObjects({a, b, c}, SEL_OBJECTS);
    vec3dDef s;
    selectionCenter(&s);
    selectObjects({a, b, c}, t.selKind);
    std::vector<vec3dDef> before = {centreOf(a), centreOf(b), centreOf(c)};
    std::string title;
    if (t.title) {
      uikitIdleSteps({[&] {
        title = topTitle();
        answerInputs(t.answers);
      }});
    }
    EXPECT_EQ(1, appCommandRun(t.command, NULL));
    EXPECT_EQ(0, uikitIdleStepsLeft());
    if (t.title) {
      EXPECT_EQ(t.title, title);
    }
    EXPECT_EQ(t.steps, modDoc.undoCount);
    modObjDef *objs[3] = {a, b, c};
    for (int i = 0; i < 3; i++) {
      vec3dDef want = (i == 0 || t.selKind == SEL_OBJECTS) ? t.moved(before[i], s) : before[i];
      EXPECT_TRUE(vecNear(want, centreOf(objs[i]))) << "object " << i;
    }
    undoBack(1);
    EXPECT_EQ(0, modDoc.undoCount);
    int i = 0;
    for (listDef *n = modDoc.objects; n; n = n->next, i++)
      EXPECT_TRUE(vecNear(before[2 - i], centreOf((modObjDef *)n->item))) << "after undo, object " << i;
    undoClear();
  }
}

// "Cancel" in each transform dialog leaves the objects as they were and
// records no undo step, whatever the fields held.
TEST_F(EditCmdTest, TransformDialogsCancelLeavesEverythingAsItWas)
{
  modObjDef *a = cubeAt("a", 0, 0, 0), *b = cubeAt("b", 4, 0, 1);
  selectObjects({a, b}, SEL_OBJECTS);
  for (int command : {CMD_moveSelectionDialog, CMD_rotateSelectionDialog, CMD_scaleSelectionDialog}) {
    SCOPED_TRACE(appCommandName(command));
    uikitIdleSteps({[] {
      dialogDef *top = stddlgTop();
      for (int i = 0; i < 3; i++) {
        graphObjDef *in = top ? stddlgNth(top, GO_INPUT, i) : NULL;
        ASSERT_NE(nullptr, in);
        snprintf(in->input.text, sizeof in->input.text, "%s", "30");
      }
      stddlgClickButton("Cancel");
    }});
    EXPECT_EQ(1, appCommandRun(command, NULL));
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(0, modDoc.undoCount);
    EXPECT_TRUE(vecNear({0.5f, 0.5f, 0.5f}, centreOf(a)));
    EXPECT_TRUE(vecNear({4.5f, 0.5f, 1.5f}, centreOf(b)));
  }
}

// A number past the float range in a move, rotate or scale dialog, or one
// whose result would take a vertex past it, is refused with a warning
// naming its field: the objects stay and no undo step is recorded.
TEST_F(EditCmdTest, TransformDialogsRefuseANumberPastTheFloatRange)
{
  const std::string range = " is out of range (-3.40282e+38 to 3.40282e+38).";
  const std::string result = " would give a result past the float range (-3.40282e+38 to 3.40282e+38).";
  struct {
    int command;
    std::vector<std::string> answers;
    std::string warning;
  } cases[] = {
      {CMD_moveSelectionDialog, {"1", "nan", "0"}, "dy: nan" + range},
      {CMD_scaleSelectionDialog, {"1e39", "1", "1"}, "x: 1e39" + range},
      {CMD_uniformScaleDialog, {"-inf"}, "Scale parameter: -inf" + range},
      {CMD_rotateSelectionDialog, {"nan", "0", "0"}, "around x: nan" + range},
      {CMD_rotateSelectionDialog, {"0", "0", "inf"}, "around z: inf" + range},
      // The cubes lie 2.5 from the selection centre along x.
      {CMD_uniformScaleDialog, {"3e38"}, "Scale parameter: 3e38" + result},
      {CMD_scaleSelectionDialog, {"-3e38", "1", "1"}, "x: -3e38" + result},
      // Only the object far out along x leaves the range.
      {CMD_moveSelectionDialog, {"1e38", "0", "0"}, "dx: 1e38" + result},
  };
  modObjDef *a = cubeAt("a", 0, 0, 0), *b = cubeAt("b", 4, 0, 1);
  for (auto &c : cases) {
    SCOPED_TRACE(c.warning);
    modObjDef *far = c.command == CMD_moveSelectionDialog ? cubeAt("far", 3e38f, 0, 0) : NULL;
    selectObjects({a, b}, SEL_OBJECTS);
    if (far)
      listAppend(&modDoc.selection, selectionNew(far));
    std::string warned;
    uikitIdleSteps({[&] { answerInputs(c.answers); },
                    [&] {
                      warned = stddlgText();
                      stddlgClickButton("Ok");
                    }});
    EXPECT_EQ(1, appCommandRun(c.command, NULL));
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(c.warning, warned);
    EXPECT_EQ(0, modDoc.undoCount);
    EXPECT_TRUE(vecNear({0.5f, 0.5f, 0.5f}, centreOf(a)));
    EXPECT_TRUE(vecNear({4.5f, 0.5f, 1.5f}, centreOf(b)));
    if (far) {
      EXPECT_EQ(3e38f, far->center.x);
      modDocRemoveObject(&modDoc, far);
    }
  }
}

// Copy takes the first selected object only; each paste adds a copy beside it
// as the only selection, recorded as added; cut takes the object out with a
// step that undo reverses.  The clipboard outlives its pastes.
TEST_F(EditCmdTest, ClipboardCopyPasteCutWithUndoAfterEach)
{
  modObjDef *a = cubeAt("a", 0, 0, 0), *b = cubeAt("b", 4, 0, 0);
  selectObjects({a, b}, SEL_OBJECTS);
  mainWidgets.topBar.toolBar.current = 6;
  editCopy(NULL);
  EXPECT_EQ(-1, mainWidgets.topBar.toolBar.current);
  ASSERT_NE(nullptr, modDoc.clipObject);
  EXPECT_STREQ("a", modDoc.clipObject->def.name);
  EXPECT_EQ(0, modDoc.undoCount);

  for (int round = 0; round < 2; round++) {
    editPaste(NULL);
    ASSERT_EQ(3, listCount(modDoc.objects));
    modObjDef *copy = (modObjDef *)modDoc.objects->item;
    EXPECT_NE(a, copy);
    EXPECT_STRNE("a", copy->def.name) << "a name of its own";
    // Beside the original by half its box on each axis.
    EXPECT_TRUE(vecNear((vec3dDef{1, 1, 1}), centreOf(copy)));
    ASSERT_EQ(1, listCount(modDoc.selection));
    EXPECT_EQ(copy, ((selectionDef *)modDoc.selection->item)->object);
    ASSERT_EQ(1, modDoc.undoCount);
    EXPECT_EQ(UNDO_ADDED, modDoc.undoRing[modDoc.undoStart].kind);
    EXPECT_STREQ("Duplicate", modDoc.undoRing[modDoc.undoStart].message);
    undoBack(1);
    EXPECT_EQ(2, listCount(modDoc.objects));
    EXPECT_EQ(b, modDoc.objects->item);
    EXPECT_NE(nullptr, modDoc.clipObject);
  }

  // Paste with a face selection does nothing, whatever the clipboard holds.
  selectObjects({a}, SEL_FACES);
  editPaste(NULL);
  EXPECT_EQ(2, listCount(modDoc.objects));
  EXPECT_EQ(0, modDoc.undoCount);

  // Cut: b into the clipboard and out of the scene; undo puts it back.
  selectObjects({b}, SEL_OBJECTS);
  editCut(NULL);
  ASSERT_EQ(1, listCount(modDoc.objects));
  EXPECT_EQ(a, modDoc.objects->item);
  EXPECT_EQ(nullptr, modDoc.selection);
  ASSERT_NE(nullptr, modDoc.clipObject);
  EXPECT_STREQ("b", modDoc.clipObject->def.name);
  ASSERT_EQ(1, modDoc.undoCount);
  EXPECT_EQ(UNDO_DELETED, modDoc.undoRing[modDoc.undoStart].kind);
  undoBack(1);
  ASSERT_EQ(2, listCount(modDoc.objects));
  EXPECT_STREQ("b", ((modObjDef *)modDoc.objects->item)->def.name);
  EXPECT_TRUE(vecNear((vec3dDef{4.5f, 0.5f, 0.5f}), centreOf((modObjDef *)modDoc.objects->item)));

  // An empty selection copies and deletes nothing: the clipboard stays.
  selectionClear(&modDoc);
  editCut(NULL);
  EXPECT_STREQ("b", modDoc.clipObject->def.name);
  EXPECT_EQ(2, listCount(modDoc.objects));
  EXPECT_EQ(0, modDoc.undoCount);
}

// Paste makes its copy as the Duplicate tool does: a name of its own from
// the document's counter, so exports keep the objects apart, the pivot
// going with the copy, and shown whatever the source was.  The scene saved
// and read back keeps both.
TEST_F(EditCmdTest, PasteNamesTheCopyAndMovesItsPivotWithIt)
{
  modObjDef *box = cubeAt("Box 001", 20, 0, 0);  // centre (20.5, 0.5, 0.5)
  box->pivot.x = 22;                             // off the centre
  box->visible = 0;
  selectObjects({box}, SEL_OBJECTS);
  editCopy(NULL);
  std::set<std::string> names = {"Box 001"};
  for (int round = 1; round <= 2; round++) {
    SCOPED_TRACE(round);
    selectObjects({box}, SEL_OBJECTS);
    editPaste(NULL);
    modObjDef *copy = (modObjDef *)modDoc.objects->item;
    ASSERT_NE(box, copy);
    std::string name = copy->def.name;
    EXPECT_EQ("Box ", name.substr(0, 4));
    EXPECT_TRUE(names.insert(name).second) << name << " is taken";
    // The copy moved by half the box on each axis, its pivot with it.
    EXPECT_TRUE(vecNear((vec3dDef{21, 1, 1}), centreOf(copy)));
    EXPECT_TRUE(vecNear((vec3dDef{22.5f, 1, 1}), {copy->pivot.x, copy->pivot.y, copy->pivot.z}));
    EXPECT_EQ(1, copy->visible);
  }
  undoClear();
  std::string file = testTempDir("pastenames") + "/paste.3de";
  ASSERT_TRUE(sceneSave(&modDoc, file.c_str()));
  ASSERT_TRUE(sceneLoad(&modDoc, file.c_str()));
  std::set<std::string> read;
  for (listDef *n = modDoc.objects; n; n = n->next) {
    modObjDef *o = (modObjDef *)n->item;
    read.insert(o->def.name);
    if (o->def.name != std::string("Box 001")) {
      EXPECT_TRUE(vecNear((vec3dDef{22.5f, 1, 1}), {o->pivot.x, o->pivot.y, o->pivot.z})) << o->def.name;
    }
  }
  EXPECT_EQ(names, read);
}

// Every command a top-bar button can run releases the pressed button, also
// when it had nothing to do; the Undo button steps back once.
TEST_F(EditCmdTest, TopBarCommandsReleaseTheirButton)
{
  int textureListsShown = 0;
  modObjDef *a = cubeAt("a", 0, 0, 0);
  selectObjects({a}, SEL_OBJECTS);
  undoRecord(UNDO_CHANGED, "step", 0);
  modObjTranslate(a, 5, 0, 0);
  graphObjCallbackFn commands[] = {undoLastStep, redoButton, editUndoDialog, editCopy, editPaste,
                                   editCut,      editDelete, texturesCommand};
  for (graphObjCallbackFn fn : commands) {
    mainWidgets.topBar.toolBar.current = 4;
    if (fn == editUndoDialog)
      uikitIdleSteps({[] { stddlgClickButton("Ok"); }});  // "Nothing to Undo"
    if (fn == texturesCommand)
      uikitIdleSteps({[&] {
        textureListsShown += textureList.dlg.isOpen;
        uikitClickObj(&textureList.cancel);
      }});
    EXPECT_EQ(1, fn(NULL));
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(-1, mainWidgets.topBar.toolBar.current);
    if (fn == undoLastStep) {
      EXPECT_EQ(0, modDoc.undoCount);
      EXPECT_TRUE(vecNear((vec3dDef{0.5f, 0.5f, 0.5f}), centreOf((modObjDef *)modDoc.objects->item)));
    }
  }
  EXPECT_EQ(1, textureListsShown);
}

// Delete follows the tool's domain: points in the 2D point tools, curves in
// the other shape tools, 3D curve points, and otherwise the delete of the
// selection kind.  Copy and paste of shapes and of the 3D curve keep the
// clipboard for more.
TEST_F(EditCmdTest, ShapeAndCurveDomains)
{
  // What Delete takes of one record that names an object, a shape with a
  // point of its curve and a point of the 3D curve.
  enum { SHAPE_POINT, SHAPE, CURVE3D_POINT, OBJECT };
  struct {
    int toolId;
    int removed;
  } deletes[] = {{210, SHAPE_POINT}, {209, SHAPE_POINT}, {212, SHAPE_POINT}, {208, SHAPE},
                 {213, SHAPE},       {223, SHAPE},       {224, CURVE3D_POINT}, {239, CURVE3D_POINT},
                 {0, OBJECT},        {240, OBJECT}};
  for (auto &d : deletes) {
    SCOPED_TRACE(d.toolId);
    modObjDef *a = modDoc.objects ? (modObjDef *)modDoc.objects->item : cubeAt("a", 0, 0, 0);
    shapeSetFree(modDoc.shapeSet);
    modDoc.shapeSet = shapeSetNew();
    shape2dDef *shape = shape2dNew();
    shape2dAddCurve(shape, curve2dNewRect(1.0f, 1.0f));
    shapeSetAdd(modDoc.shapeSet, shape);
    curve2dDef *curve = shape->curves[0];
    int points = curve->count;
    curve3dFree(modDoc.curve3d);
    modDoc.curve3d = curve3dNew(4);
    for (int i = 0; i < 4; i++)
      modDoc.curve3d->points[i].onCurve = 1;
    modDoc.toolId = d.toolId;
    selectObjects({a}, SEL_OBJECTS);
    selectionDef *r = selectionFirst(&modDoc);
    r->shape = shape;
    r->curve = curve;
    r->index = 1;
    editDelete(NULL);
    ASSERT_EQ(d.removed == SHAPE ? 0 : 1, modDoc.shapeSet->count);
    if (d.removed != SHAPE) {
      EXPECT_EQ(d.removed == SHAPE_POINT, curve->count < points);
    }
    EXPECT_EQ(d.removed == CURVE3D_POINT, modDoc.curve3d->count < 4);
    EXPECT_EQ(d.removed == OBJECT ? 0 : 1, listCount(modDoc.objects));
  }
  undoClear();
  shapeSetFree(modDoc.shapeSet);
  modDoc.shapeSet = NULL;
  curve3dFree(modDoc.curve3d);
  modDoc.curve3d = NULL;

  // In the face, vertex and edge kinds Delete runs its mode's own command,
  // whose step is the only one.
  shellInstallViewHooks();
  const struct {
    int kind;
    const char *step;
  } kinds[] = {{SEL_FACES, "Remove faces"}, {SEL_VERTICES, "Remove vertices"}, {SEL_EDGES, "Remove edge"}};
  for (const auto &k : kinds) {
    SCOPED_TRACE(k.step);
    modObjDef *a = cubeAt("a", 0, 0, 0);
    modDoc.toolId = 0;
    selectObjects({a}, k.kind);
    editDelete(NULL);
    EXPECT_EQ(1, listCount(modDoc.objects));
    EXPECT_EQ(1, modDoc.undoCount);
    EXPECT_EQ(k.step, appkitLastUndo());
    undoClear();
    modDocRemoveObject(&modDoc, a);
  }

  // 2D shapes: copies of the shapes the selection names, appended by paste.
  modDoc.toolId = 208;
  modDoc.shapeSet = shapeSetNew();
  for (int i = 0; i < 2; i++) {
    shape2dDef *s = shape2dNew();
    shape2dAddCurve(s, curve2dNewRect(1.0f + i, 1.0f));
    shapeSetAdd(modDoc.shapeSet, s);
  }
  // Two selected points of the second shape: one copy of it.
  selectionClear(&modDoc);
  for (int i = 0; i < 2; i++) {
    selectionDef *sel = selectionNew(NULL);
    sel->shape = modDoc.shapeSet->shapes[1];
    listAdd(&modDoc.selection, sel);
  }
  modDoc.selKind = SEL_SHAPE_POINTS;
  modDoc.toolId = 210;
  editCopy(NULL);
  ASSERT_NE(nullptr, modDoc.clipShapes);
  ASSERT_EQ(1, modDoc.clipShapes->count);
  EXPECT_NE(modDoc.shapeSet->shapes[1], modDoc.clipShapes->shapes[0]);
  editPaste(NULL);
  editPaste(NULL);
  EXPECT_EQ(4, modDoc.shapeSet->count);
  EXPECT_EQ(1, modDoc.clipShapes->count);

  // The 3D curve: copying empties the shapes from the clipboard; paste
  // replaces the edited curve, changed since the copy, by a copy of the
  // clipboard's (contents compared: the allocator may hand the old curve's
  // block to the new one).
  modDoc.toolId = 224;
  modDoc.selKind = SEL_CURVE3D;
  modDoc.curve3d = curve3dNew(3);
  modDoc.curve3d->points[1].x = 5.0f;
  editCopy(NULL);
  EXPECT_EQ(nullptr, modDoc.clipShapes);
  ASSERT_NE(nullptr, modDoc.clipCurve);
  modDoc.curve3d->points[1].x = 7.0f;
  editPaste(NULL);
  ASSERT_NE(modDoc.clipCurve, modDoc.curve3d);
  ASSERT_EQ(3, modDoc.curve3d->count);
  EXPECT_EQ(5.0f, modDoc.curve3d->points[1].x);
  modDoc.curve3d->points[1].x = 9.0f;  // the copy is its own
  EXPECT_EQ(5.0f, modDoc.clipCurve->points[1].x);
}

// Invert reverses each selected object once, even when several selected
// faces name it; Fix normals makes a cube with a turned face face outward
// again; Show All Faces clears hidden flags (Undo hides them again); snapping
// takes every vertex of every entry's object to the grid.  Undo after each.
TEST_F(EditCmdTest, FaceOrientationUnhideAndGridSnapWithUndo)
{
  modObjDef *a = cubeAt("a", 0, 0, 0);
  ASSERT_TRUE(meshkitFacesFacing(&a->mesh));
  selectObjects({a, a}, SEL_FACES);
  invertFaces(NULL);
  EXPECT_TRUE(meshkitFacesFacing(&a->mesh, 0, NULL, -1));
  undoBack(1);
  a = (modObjDef *)modDoc.objects->item;
  EXPECT_TRUE(meshkitFacesFacing(&a->mesh));

  face3dReverse(&a->mesh.faces[2]);
  selectObjects({a}, SEL_OBJECTS);
  fixNormals(NULL);
  EXPECT_TRUE(meshkitFacesFacing(&a->mesh));
  EXPECT_TRUE(meshkitValidate(&a->mesh));
  undoBack(1);
  a = (modObjDef *)modDoc.objects->item;
  EXPECT_FALSE(meshkitFacesFacing(&a->mesh));

  selectObjects({a}, SEL_OBJECTS);
  face3dSetHidden(&a->mesh.faces[0], 1);
  face3dSetHidden(&a->mesh.faces[3], 1);
  unhideFaces(NULL);
  for (int i = 0; i < a->mesh.nbFaces; i++)
    EXPECT_EQ(0, face3dHidden(&a->mesh.faces[i]));
  undoBack(1);
  a = (modObjDef *)modDoc.objects->item;
  for (int i = 0; i < a->mesh.nbFaces; i++)
    EXPECT_EQ(i == 0 || i == 3 ? 1 : 0, face3dHidden(&a->mesh.faces[i]) ? 1 : 0) << "face " << i;
  EXPECT_EQ(0, modDoc.undoCount);
  selectObjects({a}, SEL_OBJECTS);

  // Vertices to grid in a vertex selection: the entry's object snaps.
  const vec3dDef origin = {0, 0, 0};
  modObjScale(a, 1.3f, 1.3f, 1.3f, &origin);
  modDoc.gridStep[0] = 1.0f;
  modDoc.gridStep[1] = 0.5f;
  modDoc.gridStep[2] = 0.0f;
  selectObjects({a}, SEL_VERTICES);
  verticesToGrid(NULL);
  for (int i = 0; i < a->mesh.nbVertices; i++) {
    const vertex3dDef &p = a->mesh.vertices[i];
    EXPECT_FLOAT_EQ(p.x > 0.5f ? 1.0f : 0.0f, p.x);
    EXPECT_FLOAT_EQ(p.y > 0.5f ? 1.5f : 0.0f, p.y);
    EXPECT_TRUE(p.z == 0.0f || fabsf(p.z - 1.3f) < 1e-5f) << p.z;
  }
  EXPECT_NEAR(1.0f, a->max.x, 1e-6f);
  EXPECT_TRUE(meshkitValidate(&a->mesh));
  ASSERT_EQ(1, modDoc.undoCount);
  undoBack(1);
  a = (modObjDef *)modDoc.objects->item;
  EXPECT_NEAR(1.3f, a->max.x, 1e-5f);
}

// The decimation window's answers: a vertex target of half the mesh's and
// Ok; Cancel; the close box.
void decimateToHalf()
{
  decimkitTypeTarget(std::to_string(decimationWindow.input->nbVertices / 2).c_str());
  uikitClickObj(&decimationWindow.ok);
}
void decimateCancelled() { uikitClickObj(&decimationWindow.cancel); }
void decimateClosed() { harnessUserClose(decimationWindow.dlg.windowKey); }

// The object keeps its record, list node, name and history when its mesh is
// decimated; the undo step recorded before the change brings the old mesh
// back.  A cancelled or closed window changes and records nothing.
TEST_F(EditCmdTest, DecimationReplacesTheMeshInPlaceAndUndoBringsItBack)
{
  struct {
    const char *name;
    void (*answer)();
    bool reduced;
  } cases[] = {{"accepted", decimateToHalf, true}, {"cancelled", decimateCancelled, false},
               {"closed", decimateClosed, false}};
  for (auto &t : cases) {
    SCOPED_TRACE(t.name);
    modDocReset();
    modDoc.renderer = 32;
    uikitIdleSteps({t.answer});
    modObjDef *other = cubeAt("other", 5, 0, 0);
    modObjDef *obj = modObjNew(&modDoc, CSG3D_GRID, "plate", meshkitGrid(6, 6));
    int vertices = obj->mesh.nbVertices;
    listAppend(&modDoc.selection, selectionNew(other));
    int nodeId = modDoc.objects->id;
    decimateCommand(NULL);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    if (!t.reduced) {
      EXPECT_EQ(vertices, obj->mesh.nbVertices);
      EXPECT_EQ(CSG3D_GRID, obj->def.type);
      EXPECT_EQ(0, obj->def.childCount);
      EXPECT_EQ(0, modDoc.undoCount);
      continue;
    }

    ASSERT_EQ(2, listCount(modDoc.objects));
    EXPECT_EQ(obj, modDoc.objects->item);
    EXPECT_EQ(nodeId, modDoc.objects->id);
    EXPECT_STREQ("plate", obj->def.name);
    EXPECT_EQ(CSG3D_MESH, obj->def.type);
    ASSERT_EQ(1, obj->def.childCount);
    EXPECT_EQ(CSG3D_OP_DECIMATION, obj->def.opId);
    ASSERT_NE(nullptr, obj->def.children[0]->mesh);
    EXPECT_EQ(vertices, obj->def.children[0]->mesh->nbVertices);
    EXPECT_LT(obj->mesh.nbVertices, vertices);
    EXPECT_TRUE(meshkitValidate(&obj->mesh));
    // The selection now points into the new mesh.
    selectionDef *sel = (selectionDef *)modDoc.selection->item;
    EXPECT_EQ(obj, sel->object);
    EXPECT_EQ(obj->mesh.faces, sel->face);
    ASSERT_EQ(1, modDoc.undoCount);
    EXPECT_STREQ("Decimation", modDoc.undoRing[modDoc.undoStart].message);

    undoBack(1);
    ASSERT_EQ(2, listCount(modDoc.objects));
    modObjDef *back = (modObjDef *)modDoc.objects->item;
    EXPECT_EQ(vertices, back->mesh.nbVertices);
    EXPECT_EQ(CSG3D_GRID, back->def.type);
    EXPECT_EQ(0, back->def.childCount);
    EXPECT_STREQ("other", ((modObjDef *)modDoc.objects->next->item)->def.name);
  }
  // An empty selection only logs.
  modDocReset();
  decimateCommand(NULL);
  EXPECT_EQ(0, modDoc.undoCount);
}

// A subdivision object with a sharp edge asks: "Faces" keeps every edge and
// its flag, "Edges" builds them again; without a sharp edge nothing is asked.
// Nameless history nodes get an empty name.
TEST_F(EditCmdTest, ReinitAsksOnlyForSharpEdgesOfSubdivisionObjects)
{
  struct {
    const char *name;
    int type;
    bool sharp;
    const char *answer;  // NULL: no dialog
    bool flagKept;
  } cases[] = {
      {"faces", CSG3D_SDS, true, "Faces", true},
      {"edges", CSG3D_SYMMETRICAL_SDS, true, "Edges", false},
      {"no sharp edge", CSG3D_SDS, false, NULL, false},
      {"plain object", CSG3D_GRID, true, NULL, false},
  };
  for (auto &t : cases) {
    SCOPED_TRACE(t.name);
    undoClear();
    modDocReset();
    modDoc.renderer = 32;
    modObjDef *obj = cubeAt("cube", 0, 0, 0);
    obj->def.type = t.type;
    csg3dPushMesh(CSG3D_MESH, CSG3D_OP_EDIT, obj);
    memFree(obj->def.children[0]->name);
    obj->def.children[0]->name = NULL;
    obj->def.type = t.type;
    if (t.sharp)
      obj->mesh.edges[3].attr[2] = 255;
    std::string title;
    if (t.answer) {
      uikitIdleSteps({[&] {
        title = topTitle();
        stddlgClickButton(t.answer);
      }});
    }
    reinitObjects(NULL);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    if (t.answer) {
      EXPECT_EQ("Zevora Reinit", title);
    }
    EXPECT_STREQ("", obj->def.children[0]->name);
    int sharp = 0;
    for (int i = 0; i < obj->mesh.nbEdges; i++)
      sharp += obj->mesh.edges[i].attr[2] != 0;
    EXPECT_EQ(t.flagKept ? 1 : 0, sharp);
    EXPECT_TRUE(meshkitValidate(&obj->mesh));
    // The reinit's own step, kept only when a sharp flag went: a reinit
    // that changes nothing records nothing.
    EXPECT_EQ(t.sharp && !t.flagKept ? 1 : 0, modDoc.undoCount);
  }
}

TEST_F(EditCmdTest, StatisticsThroughTheCommandTable)
{
  cubeAt("a", 0, 0, 0);
  bool open = false;
  uikitIdleSteps({[&] {
    open = statisticsWidget(STAT_OK) != NULL;
    stddlgClickButton("Ok");
  }});
  EXPECT_EQ(1, appCommandRun(CMD_statisticsCommand, NULL));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_TRUE(open);
}

// The speed test on the headless backend: the three questions, the frames of
// either pipeline shown in the blit window, the "Speed" answer with the frame
// count, and the timing report of a complete run in the working folder.
class SpeedTest : public EditCmdTest {
 protected:
  std::string dir, oldCwd;
  void SetUp() override
  {
    EditCmdTest::SetUp();
    ASSERT_EQ(1, testEnterTempDir("speedtest", &dir, &oldCwd));
    // The shown views may have started the renderer already.
    if (!render3dScratch)
      render3dInit(NULL);
  }
  void TearDown() override
  {
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
    EditCmdTest::TearDown();
  }

  // Runs the test with the answers and gives the "Speed" text.  keyDown: a
  // virtual key held from the first frame; during: what the idle script does
  // while frames wait (1 when it acted), until the "Speed" dialog shows.
  std::string run(const char *steps, const char *mode, int keyDown = 0, std::function<int()> during = nullptr)
  {
    std::string text;
    std::function<int()> last = [&, during]() {
      if (topTitle() != "Speed")
        return during ? during() : 0;
      graphObjDef *t = stddlgNth(stddlgTop(), GO_TEXT_BLOCK, 0);
      text = t ? t->textBlock.label : "";
      stddlgClickButton("Ok");
      return 1;
    };
    uikitIdleSteps({[&] { answerInputs({steps}); }, [&] { answerInputs({mode}); },
                    [&] {
                      answerInputs({"150"});
                      if (keyDown)
                        harnessKeyDown(0, keyDown);
                      harnessSetIdle(last);
                    }});
    EXPECT_EQ(1, appCommandRun(CMD_speedTest, NULL));
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_NE("", text);
    EXPECT_EQ(0, blitWindowKey());
    harnessSetIdle(nullptr);
    if (keyDown == ZVK_ESCAPE)
      harnessKeyUp(0, keyDown);
    harnessDrain();
    return text;
  }
};

TEST_F(SpeedTest, BothRenderersDrawEveryFrameAndReport)
{
  cubeAt("a", -0.5f, -0.5f, -0.5f);
  for (const char *mode : {"8", "32"}) {
    SCOPED_TRACE(mode);
    std::string text = run("2", mode);
    // Steps of 180 degrees: alpha 0, beta 0 and 180, gamma 0 and 180.
    EXPECT_EQ(0u, text.find("Nb Frame : 4\nTime : ")) << text;
    // Six faces a frame reached the face routines.
    EXPECT_GT(render3dTimeGet(RENDER3D_T_POLYGONS), 0);
  }
  std::string report = testReadFile(dir + "/3dtime.txt");
  size_t first = report.find("setp: 180 deg., dis: 150");
  ASSERT_NE(std::string::npos, first) << report;
  EXPECT_NE(std::string::npos, report.find("setp: 180 deg., dis: 150", first + 1));

  // Too few or too many steps still draw: 0 steps is one turn of 360
  // degrees, 500 steps an angle step of 1 (Escape keeps that run short).
  EXPECT_EQ(0u, run("0", "32").find("Nb Frame : 1\n"));
  EXPECT_EQ(0u, run("500", "32", ZVK_ESCAPE).find("Nb Frame : 1\n"));
}

TEST_F(SpeedTest, EscapeStopsWithTheFramesSoFarAndNoReport)
{
  cubeAt("a", 0, 0, 0);
  std::string text = run("2", "8", ZVK_ESCAPE);
  EXPECT_EQ(0u, text.find("Nb Frame : 1\n")) << text;
  EXPECT_EQ("", testReadFile(dir + "/3dtime.txt"));
}

// End switches to single steps: each frame waits for Right to be pressed and
// released; the run then counts as incomplete.
TEST_F(SpeedTest, EndStepsFrameByFrameWithTheRightKey)
{
  cubeAt("a", 0, 0, 0);
  // Each frame shown in the blit window gets one tap of Right (End let go
  // at the first); nothing more happens until the next frame shows.
  int drawn = 0, shown = 0;
  std::string text = run("2", "32", ZVK_END, [&]() {
    int blit = blitWindowKey();
    if (!blit)
      return 0;
    if (keyPressed(ZVK_RIGHT)) {
      harnessKeyUp(blit, ZVK_RIGHT);
      return 1;
    }
    if (headlessPresentCount(blit) <= shown)
      return 0;
    shown = headlessPresentCount(blit);
    drawn++;
    harnessKeyUp(blit, ZVK_END);
    harnessKeyDown(blit, ZVK_RIGHT);
    return 1;
  });
  EXPECT_EQ(4, drawn);
  EXPECT_EQ(0u, text.find("Nb Frame : 4\n")) << text;
  EXPECT_EQ("", testReadFile(dir + "/3dtime.txt"));
}

}  // namespace
