// The Edit menu's open hook and calculator, and the Animation menu: the
// enable rules, the morph-target mode, the morph-target choice and the BVH
// import through the menu.
#include <string.h>

#include <string>

#include "animcmd.h"
#include "animinstall.h"
#include "animwin.h"
#include "cmdkit.h"
#include "curve3d.h"
#include "meshkit.h"
#include "modobj.h"
#include "morph.h"
#include "sequence.h"
#include "scenelight.h"
#include "shape2d.h"
#include "skeleton.h"
#include "wingraph.h"
#include "zvmem.h"

namespace {

// Runs the Edit and Animation menu commands the way a user would and checks what they leave in
// modDoc, the menu items and the dialogs. The fixture builds the menus and installs the animation
// commands. Each test then puts modDoc into a state, runs a command by its id or its menu handler,
// and reads the result back. A command that opens a dialog needs its answers queued as idle steps
// beforehand, in the order the dialogs appear. An empty queue afterwards shows that the expected
// dialogs did open.
class AnimCmdTest : public cmdTest {
 protected:
  void SetUp() override
  {
    cmdTest::SetUp();
    appkitPlainWidgets();
    animCommandsInstall();
  }
  void TearDown() override
  {
    // The animation window and its state go before the base fixture takes down what they were
    // built on, the reverse of SetUp.
    closeAnimControlWindow();
    animReset();
    cmdTest::TearDown();
  }
};

// The kind of the Edit item with this rc key.
int editKind(const char *key)
{
  // Items are matched by the rc key in itemData. Items without one are skipped, since strcmp must
  // not get a null pointer.
  graphObjDef *m = mainMenu(MENU_EDIT);
  for (int i = 0; i < m->menu.count; i++)
    if (m->menu.items[i].itemData && strcmp((const char *)m->menu.items[i].itemData, key) == 0)
      return m->menu.items[i].kind;
  // ADD_FAILURE does not stop the test, so -1 is returned, which matches none of the kinds the
  // callers expect.
  ADD_FAILURE() << "no Edit item " << key;
  return -1;
}

TEST_F(AnimCmdTest, EditMenuEnableRules)
{
  enum { NONE, SHAPES, CURVE, OBJECT };
  // The last three columns are expected item kinds: 1 where the command has something to work on,
  // 2 where it has not. The tool ids sit on the edges of the ranges that choose the clipboard: 208
  // and 223 read shapes, 224 and 239 the curve, 0 and 240 objects. So a shape clipboard gives
  // Paste 1 at tool 223 but 2 at 224.
  struct {
    const char *name;
    int undoCount, selected, toolId, clip;
    int undo, selection, paste;
  } rows[] = {
      {"empty", 0, 0, 0, NONE, 2, 2, 2},
      {"one undo step", 1, 0, 0, NONE, 1, 2, 2},
      {"selection", 0, 1, 0, NONE, 2, 1, 2},
      {"object clipboard", 0, 0, 0, OBJECT, 2, 2, 1},
      {"shape tools read the shape clipboard", 0, 0, 208, OBJECT, 2, 2, 2},
      {"shape tools with shapes", 0, 0, 223, SHAPES, 2, 2, 1},
      {"curve tools read the curve clipboard", 0, 0, 224, SHAPES, 2, 2, 2},
      {"curve tools with a curve", 0, 0, 239, CURVE, 2, 2, 1},
      {"past the curve tools: objects", 0, 0, 240, CURVE, 2, 2, 2},
  };
  // These items share one rule: they follow the selection alone, whatever the undo count, tool or
  // clipboard.
  const char *selectionKeys[] = {"mnuEditMove",       "mnuEditRotate", "mnuEditScale", "mnuEditUniformScale",
                                 "mnuEditCenter",     "mnuEditInvertFaces", "mnuEditFixNormals", "mnuEditCut",
                                 "mnuEditCopy",       "mnuEditDelete", "mnuEditShowFaces"};
  modObjDef *cube = cmdkitAddCube("cube");
  graphObjDef *edit = mainMenu(MENU_EDIT);
  for (auto &r : rows) {
    SCOPED_TRACE(r.name);
    // Starts each row without a selection, whatever the previous row left.
    selectionClear(&modDoc);
    if (r.selected)
      listAdd(&modDoc.selection, selectionNew(cube));
    // Each row fills one clipboard at most, so the ones from the row before must be emptied first.
    clipboardFree();
    if (r.clip == SHAPES)
      modDoc.clipShapes = shapeSetNew();
    if (r.clip == CURVE)
      modDoc.clipCurve = curve3dNew(2);
    if (r.clip == OBJECT)
      modDoc.clipObject = modObjDup(cube);
    // Only the count is set; no step is recorded in the ring.
    modDoc.undoCount = r.undoCount;
    modDoc.toolId = r.toolId;
    // 3 is a marker that differs from both expected kinds. It keeps a result of the previous row
    // from passing for this one, and shows that the hook leaves the Calculator item alone.
    for (int i = 0; i < edit->menu.count; i++)
      edit->menu.items[i].kind = 3;
    EXPECT_EQ(1, appCommandRun(CMD_editMenuOpen, edit));
    EXPECT_EQ(r.undo, editKind("mnuEditUndo"));
    for (const char *key : selectionKeys)
      EXPECT_EQ(r.selection, editKind(key)) << key;
    EXPECT_EQ(r.paste, editKind("mnuEditPaste"));
    EXPECT_EQ(3, editKind("mnuEditCalc"));
  }
  // The count was made up, so it goes back to 0 before the teardown can take it for recorded
  // steps.
  modDoc.undoCount = 0;
}

TEST_F(AnimCmdTest, CalculatorShowsTheExpressionAndItsValue)
{
  // The text repeats what was typed, spaces included, above the value: 2*(3+4) gives 2*7 = 14, and
  // the root of 2 appears with six significant digits.
  struct {
    const char *typed, *title, *text;
  } rows[] = {
      {"2*(3+4)", "Calculator", "2*(3+4)\nresult = 14"},
      {"2*(3+4", "Error", "Bad equation"},
      {" sqrt 2 ", "Calculator", " sqrt 2 \nresult = 1.41421"},
      // No variables in the calculator.
      {"x + 1", "Error", "Bad equation"},
  };
  for (auto &r : rows) {
    SCOPED_TRACE(r.typed);
    cmdkitMessageDef seen;
    // The "?" has to be overwritten, so finding "" later proves that the input dialog opened
    // empty.
    std::string initial = "?";
    uikitIdleSteps({cmdkitAnswerInput(r.typed, &initial), cmdkitAnswerWarning(&seen)});
    // The F12 key reaches the same command.
    EXPECT_EQ(1, appCommandRun(CMD_calculator, NULL));
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ("", initial);
    EXPECT_EQ(r.title, seen.title);
    EXPECT_EQ(r.text, seen.text);
  }
  EXPECT_TRUE(logHas("open calculator"));
}

TEST_F(AnimCmdTest, CreateMorphingTargetTakesThePresentShapeAsRest)
{
  // Kinds outside the object kinds change nothing.
  modDoc.selKind = SEL_SHAPES;
  // A shape tool is set first, so that an unwanted change of mode would show in toolId.
  modDoc.toolId = 208;
  mnuAnimationNewMorph(NULL);
  EXPECT_EQ(208, modDoc.toolId);
  // Nothing selected: the mode all the same, whose toolbox asks for an
  // object and goes back to the object tools.
  modDoc.selKind = SEL_OBJECTS;
  cmdkitMessageDef seen;
  uikitIdleSteps({cmdkitAnswerWarning(&seen)});
  mnuAnimationNewMorph(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Morphing Target", seen.title);
  EXPECT_EQ(nullptr, modDoc.morphObject);

  modObjDef *cube = cmdkitAddCube("cube");
  // Vertex 3 gets x = 7 in the present shape and -1 in the saved one, so the comparison below
  // holds only if the command copies the present shape over the saved one.
  cube->mesh.vertices[3].x = 7.0f;
  ASSERT_TRUE(obj3dReserveSaved(&cube->mesh));
  cube->mesh.saved[3].x = -1.0f;
  modDoc.toolId = 0;
  mnuAnimationNewMorph(NULL);
  EXPECT_EQ(cube, modDoc.morphObject);
  // The cube has no morph targets yet, so there is none to make current.
  EXPECT_EQ(nullptr, modDoc.morphTarget);
  for (int i = 0; i < cube->mesh.nbVertices; i++) {
    const vertex3dDef &p = cube->mesh.vertices[i];
    EXPECT_EQ(p.x, cube->mesh.saved[i].x);
    EXPECT_EQ(p.y, cube->mesh.saved[i].y);
    EXPECT_EQ(p.z, cube->mesh.saved[i].z);
  }
  cube->morphs = (morphTargetDef **)memCalloc(1, sizeof(morphTargetDef *));
  cube->morphs[0] = morphTargetNew(NULL, "smile");
  cube->morphCount = 1;
  // With a target present, entering the mode again makes the first one current.
  mnuAnimationNewMorph(NULL);
  EXPECT_EQ(cube->morphs[0], modDoc.morphTarget);
  modDoc.morphObject = NULL;
  modDoc.morphTarget = NULL;
}

// With only a light or a camera selected the mode says, as the bone mode
// does, that an object must be selected, and the object tools come back.
TEST_F(AnimCmdTest, CreateMorphingTargetWithALightOrACameraAsksForAnObject)
{
  // The scene does hold an object; it is just not selected, which is what the message is about.
  cmdkitAddCube("cube");
  sceneLightDef light{};
  cameraDef camera{};
  const struct {
    const char *what;
    int kind;
    sceneLightDef *light;
    cameraDef *camera;
  } cases[] = {{"a light", SEL_LIGHTS, &light, NULL}, {"a camera", SEL_CAMERAS, NULL, &camera}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    selectionClear(&modDoc);
    // A selection entry without an object, carrying only the light or the camera.
    selectionDef *s = selectionNew(NULL);
    s->light = c.light;
    s->camera = c.camera;
    listAdd(&modDoc.selection, s);
    modDoc.selKind = c.kind;
    modDoc.toolId = c.light ? TOOL_LIGHT_SELECT : TOOL_CAMERA_SELECT;
    cmdkitMessageDef seen;
    uikitIdleSteps({cmdkitAnswerWarning(&seen)});
    mnuAnimationNewMorph(NULL);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ("Morphing Target", seen.title);
    EXPECT_EQ("You must select an object", seen.text);
    EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
    EXPECT_EQ(nullptr, modDoc.morphObject);
  }
  // The entries point to the local light and camera, so they are removed before those go out of
  // scope.
  selectionClear(&modDoc);
}

TEST_F(AnimCmdTest, BoneAnimationAndMorphTargetChoice)
{
  // Without a selection no dialog opens (no idle step is needed).
  mnuAnimationSetAsMorph(NULL);
  cmdkitAddCube("cube");
  mnuAnimationBone(NULL);
  EXPECT_EQ(512, modDoc.toolId);
  // The first selected object's targets: a lone cube has no candidate.
  cmdkitMessageDef seen;
  uikitIdleSteps({cmdkitAnswerWarning(&seen)});
  mnuAnimationSetAsMorph(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("There is no object with the same number of vertices", seen.text);
}

TEST_F(AnimCmdTest, AnimationWindowGetsTheMainWindowsWidth)
{
  appkitOpenMain(800, 600);
  appCommandRun(CMD_animationWindow, NULL);
  // animControlDialog()'s windowKey leads to the open window; the ASSERT guards the read of its
  // width.
  windowDef *win = windowDefOf(animControlDialog()->windowKey);
  ASSERT_NE(nullptr, win);
  EXPECT_EQ(800, win->width);
}

// Two joints with 6 + 3 = 9 channels, so each of the two frames has nine numbers. The second frame
// moves Hips by 1 along x and turns it 90 about y, the sixth channel.
const char *bvhText =
    "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
    "Yrotation\n\tJOINT Spine\n\t{\n\t\tOFFSET 0 1 0\n\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
    "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 1 0\n\t\t}\n\t}\n}\n"
    "MOTION\nFrames: 2\nFrame Time: 0.5\n0 0 0 0 0 0 0 0 0\n1 0 0 0 0 90 0 0 0\n";

// Answers the file selector with a full path.
std::function<void()> answerFile(const std::string &path)
{
  // The path is captured by value because the step runs later, when the caller's string may be
  // gone.
  return [path] {
    graphObjDef *name = stddlgNth(stddlgTop(), GO_INPUT, 0);
    snprintf(name->input.text, sizeof name->input.text, "%s", path.c_str());
    stddlgClickButton("Ok");
  };
}

TEST_F(AnimCmdTest, BvhImportThroughTheAnimationMenu)
{
  std::string good = dir + "/walk.bvh", bad = dir + "/bad.bvh";
  ASSERT_TRUE(testWriteFile(good, bvhText));
  // The hierarchy starts with JOINT where a ROOT belongs, so the parser must refuse it.
  ASSERT_TRUE(testWriteFile(bad, "HIERARCHY\nJOINT x\n"));
  // Nothing selected: no file is asked.
  appCommandRun(CMD_importBvh, NULL);

  modObjDef *cube = cmdkitAddCube("cube");
  cmdkitMessageDef seen;
  uikitIdleSteps({answerFile(bad), cmdkitAnswerWarning(&seen)});
  appCommandRun(CMD_importBvh, NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Import BVH file", seen.title);
  EXPECT_EQ("Bad file Format.", seen.text);
  // A refused file leaves the object as it was, with neither skeleton nor sequence.
  EXPECT_EQ(nullptr, cube->skeleton);
  EXPECT_EQ(0, cube->sequences.nbSequences);

  uikitIdleSteps({answerFile(good)});
  appCommandRun(CMD_importBvh, NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_NE(nullptr, cube->skeleton);
  ASSERT_EQ(1, cube->sequences.nbSequences);
  sequenceDef *walk = cube->sequences.sequences[0];
  // The sequence is named after the file, without folder and extension.
  EXPECT_STREQ("walk", walk->name);
  ASSERT_EQ(2, walk->nbKeyframes);
  // The first keyframe uses the object's skeleton itself, not a copy.
  EXPECT_EQ(cube->skeleton, walk->keyframes[0]->root);
  // Key times are in milliseconds: frame 1 at 0.5 s a frame gives 500.
  EXPECT_EQ(500, walk->keyframes[1]->time);
  EXPECT_EQ(0, modDoc.undoCount);

  // A second motion for an object with a skeleton is not attached, and the
  // user is told.
  boneDef *skeleton = cube->skeleton;
  uikitIdleSteps({answerFile(good), cmdkitAnswerWarning(&seen)});
  appCommandRun(CMD_importBvh, NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Import BVH file", seen.title);
  EXPECT_EQ(skeleton, cube->skeleton);
  EXPECT_EQ(1, cube->sequences.nbSequences);

  // Cancelling the selector imports nothing.
  uikitIdleSteps({[] { stddlgClickButton("Cancel"); }});
  appCommandRun(CMD_importBvh, NULL);
  EXPECT_EQ(1, cube->sequences.nbSequences);
}

}  // namespace
