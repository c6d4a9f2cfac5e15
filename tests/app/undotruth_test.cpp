// One Undo gives back the scene as it was before the user's last change, in
// the running program: a table of what users do (creators and changes, each
// through the program's own toolboxes, menus, dialogs, panels and views),
// each row's steps done one after another, then taken back by the top bar's
// Undo one at a time and, done again, all at once by Edit > Undo's "undo
// all".  After each Undo the scene equals the one kept before the step it
// took back, object by object and in list order, and the user is in the
// editor they were in.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "commands.h"
#include "dupmodes.h"
#include "dupwin.h"
#include "filecmd.h"
#include "gizmotool.h"
#include "menus.h"
#include "modprim.h"
#include "scenefile.h"
#include "scriptrun.h"
#include "testkit.h"
#include "appkit.h"
#include "cmdkit.h"
#include "curve3d.h"
#include "modops.h"
#include "panelkit.h"
#include "scenesnap.h"
#include "shape2d.h"
#include "toolboxids.h"
#include "uvkit.h"

namespace {

class UndoTruthTest : public shellStartTest {
 public:
  int started = 0;
  void TearDown() override
  {
    if (started)
      appShutdown();
    shellStartTest::TearDown();
  }
  int key() { return mainDialog.windowKey; }

  // ---- what the user does ----

  void clickBar(graphObjDef *bar, int i, std::vector<std::function<void()>> answers = {})
  {
    uikitIdleSteps(answers);
    appkitClickBar(bar, i);
    EXPECT_EQ(0, uikitIdleStepsLeft()) << "entry " << i;
  }
  void mode(int button) { clickBar(getModeSelectorToolbox(), button); }
  void entry(int i, std::vector<std::function<void()>> answers = {}) { clickBar(getModeToolbox(), i, answers); }
  void menu(int m, const char *label, std::vector<std::function<void()>> answers = {})
  {
    uikitIdleSteps(answers);
    appkitPickMenu(m, label);
    EXPECT_EQ(0, uikitIdleStepsLeft()) << label;
  }
  static std::function<void()> button(const char *label)
  {
    return [label] { stddlgClickButton(label); };
  }
  void selectObjects(std::vector<int> places)
  {
    selectionClear(&modDoc);
    for (int i : places)
      listAppend(&modDoc.selection, selectionNew((modObjDef *)listNth(&modDoc.objects, i)));
    refreshAll();
  }
  void addCube()
  {
    mode(MODE_OBJECTS);
    entry(OBJ_CUBE);
  }
  // A left drag in the front view between the pixels of two points of the
  // plane z = 0.
  void drag(float x0, float y0, float x1, float y1)
  {
    int a, b, c, d;
    appkitFrontPixel(x0, y0, &a, &b);
    appkitFrontPixel(x1, y1, &c, &d);
    appkitDrag(a, b, c, d);
  }
  // The shape editor's Add entry: a rectangle or a circle as the first
  // shape, or beside the others.
  void addShape(const char *kind) { entry(S_ADD, {button(kind)}); }
  // A closed lathe of a rectangle profile, as Objects > lathe makes it.
  void addLathe()
  {
    mode(MODE_OBJECTS);
    entry(OBJ_LATHE, {button("Closed")});
    addShape("Rectangle");
    entry(S_OK);
  }
  void addExtrude()
  {
    mode(MODE_OBJECTS);
    entry(OBJ_TUBE);
    addShape("Rectangle");
    entry(S_OK);
    entry(C3_OK, {button("No")});
  }
  void addBlob()
  {
    menu(MENU_OBJECTS, "Blob");
    drag(0, 0, 8, 0);
    entry(B_OK, {[] { stddlgAnswerNext("5"); }});
  }
  void pasteCopy()
  {
    menu(MENU_EDIT, "Copy");
    menu(MENU_EDIT, "Paste");
  }
  void deleteSelected() { menu(MENU_EDIT, "Delete"); }
  void moveDialog() { menu(MENU_EDIT, "Move ...", {cmdkitAnswerInput("5")}); }
  // The object duplicate tool dragged from the selection's centre.
  void duplicateDrag()
  {
    modObjDef *o = selectionFirstObject(&modDoc);
    ASSERT_TRUE(o);
    modDoc.toolId = TOOL_OBJ_DUP;
    rebuildToolboxes();
    drag(o->center.x, o->center.y, o->center.x + 12, o->center.y);
  }
  // A centre typed in the object panel: the value, then the field's
  // callback as Enter runs it.
  void typedCentre()
  {
    graphObjDef *f = paramField(paramPanel(PP_SEL_OBJECTS), 0);
    ASSERT_TRUE(f && f->type == GO_FLOAT_SPIN);
    f->floatSpin.value = 7.0f;
    graphObjCall(f->floatSpin.callback, f);
    harnessDrain();
  }
  // A vertex of the selected cube picked and moved in the vertex mode.
  void vertexEdit()
  {
    modObjDef *o = selectionFirstObject(&modDoc);
    ASSERT_TRUE(o);
    vec3dDef v = o->mesh.vertices[0];
    mode(MODE_VERTICES);
    int x, y;
    appkitFrontPixel(v.x, v.y, &x, &y);
    harnessClick(key(), x, y);
    harnessDrain();
    ASSERT_EQ(1, listCount(modDoc.selection));
    keep();
    modDoc.toolId = TOOL_VTX_MOVE;
    rebuildToolboxes();
    appkitDrag(x, y, x + 16, y);
  }
  // Tools > "Edit the last selected object" on the selection, and the
  // editor's Proceed when it opens one.
  void toolsEdit(std::vector<std::function<void()>> answers = {})
  {
    mode(MODE_TOOLS);
    entry(T_EDIT, answers);
  }
  void merge()
  {
    selectObjects({0, 1});
    mode(MODE_OBJECTS);
    entry(OBJ_MERGE, {button("Ok")});
  }
  void shapePanelMove()
  {
    selectionClear(&modDoc);
    for (int i = 0; i < modDoc.shapeSet->count; i++) {
      selectionDef *r = selectionNew(NULL);
      r->shape = modDoc.shapeSet->shapes[i];
      r->curve = r->shape->curves[0];
      listAppend(&modDoc.selection, r);
    }
    modDoc.toolId = TOOL_SHAPE2D_MOVE;
    rebuildToolboxes();
    graphObjDef *dx = paramField(paramPanel(PP_SHAPE_MOVE), 0), *dy = paramField(paramPanel(PP_SHAPE_MOVE), 1);
    graphObjDef *proceed = paramField(paramPanel(PP_SHAPE_MOVE), 2);
    ASSERT_TRUE(dx && dx->type == GO_INPUT && dy && dy->type == GO_INPUT);
    ASSERT_TRUE(proceed && proceed->type == GO_BUTTON);
    snprintf(dx->input.text, sizeof dx->input.text, "%s", "8");
    snprintf(dy->input.text, sizeof dy->input.text, "%s", "0");
    graphObjCall(proceed->button.callback, proceed);
    harnessDrain();
  }

  // ---- the table ----

  struct rowDef {
    const char *name;
    std::function<void(UndoTruthTest *)> setup;  // done before, never undone
    std::vector<std::function<void(UndoTruthTest *)>> steps;
  };
  // A fresh scene in the object mode with an empty ring.
  void clearAll()
  {
    undoClear();
    selectionClear(&modDoc);
    while (modDoc.objects)
      modDocRemoveObject(&modDoc, (modObjDef *)modDoc.objects->item);
    shapeSetFree(modDoc.shapeSet);
    modDoc.shapeSet = NULL;
    modDoc.selectedShape = NULL;
    curve3dFree(modDoc.curve3d);
    modDoc.curve3d = NULL;
    blobFree(modDoc.blob);
    modDoc.blob = NULL;
    modDoc.selKind = SEL_OBJECTS;
    modDoc.toolId = TOOL_OBJ_SELECT;
    rebuildToolboxes();
  }
  // A step that first takes the user into another editor, which changes
  // nothing, keeps the scene here, where its change begins.
  std::vector<sceneSnapDef> *keeping = NULL;
  void keep()
  {
    if (keeping)
      keeping->back() = sceneSnap();
  }
  // The row's steps, each with the scene kept before it.
  std::vector<sceneSnapDef> doRow(const rowDef &r)
  {
    clearAll();
    if (r.setup)
      r.setup(this);
    std::vector<sceneSnapDef> before;
    keeping = &before;
    for (size_t i = 0; i < r.steps.size(); i++) {
      before.push_back(sceneSnap());
      r.steps[i](this);
      EXPECT_FALSE(sceneSnapEqual(before.back(), sceneSnap())) << "step " << i << " changes the scene";
    }
    keeping = NULL;
    return before;
  }
  void undoButton()
  {
    graphObjDef *bar = &mainWidgets.topBar;
    for (int i = 0; i < bar->toolBar.count; i++)
      if (bar->toolBar.buttons[i].tip && !strcmp(bar->toolBar.buttons[i].tip, "Undo")) {
        appkitClickBar(bar, i);
        return;
      }
    ADD_FAILURE() << "no Undo button";
  }
  // Edit > Undo, its last row ("undo all").
  void undoAll()
  {
    uikitIdleSteps({[] {
      graphObjDef *l = stddlgNth(stddlgTop(), GO_SELECT_LIST, 0);
      int rows = 0;
      while (l->selectList.items && l->selectList.items[rows])
        rows++;
      harnessClick(uikitKeyOf(l), l->left + 20, l->top + 3 + (rows - 1) * lineHeight + lineHeight / 2);
      stddlgClickButton("Ok");
    }});
    appkitPickMenu(MENU_EDIT, "Undo");
    EXPECT_EQ(0, uikitIdleStepsLeft());
  }
  // The program started on a staged folder, a unit grid, the front view near.
  void startProgram(const char *tag)
  {
    ASSERT_EQ(1, startStaged(tag));
    started = 1;
    harnessDrain();
    modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;
    ASSERT_TRUE(appkitFrontView());
    viewOf(appkitFrontView())->zoom = 4.0f;
  }
};

void runRows(UndoTruthTest *t, const std::vector<UndoTruthTest::rowDef> &rows, bool sameTool = false);
TEST_F(UndoTruthTest, EachUndoGivesBackTheSceneBeforeItsStep)
{
  startProgram("undotruth");
  ASSERT_FALSE(HasFatalFailure());
  typedef UndoTruthTest T;
  const std::vector<rowDef> rows = {
      {"add a cube, delete it", NULL, {&T::addCube, &T::deleteSelected}},
      {"a typed move, delete", NULL, {&T::addCube, &T::addCube, &T::moveDialog, &T::deleteSelected}},
      {"copy, paste, delete", NULL, {&T::addCube, &T::addCube, &T::pasteCopy, &T::deleteSelected}},
      {"duplicate", NULL, {&T::addCube, &T::duplicateDrag, &T::moveDialog, &T::deleteSelected}},
      {"a typed centre, a vertex edit", NULL,
       {&T::addCube, &T::typedCentre, &T::vertexEdit, [](T *t) {
          t->mode(MODE_OBJECTS);
          t->keep();
          t->deleteSelected();
        }}},
      {"a lathe re-edited", NULL,
       {&T::addCube, &T::addLathe, [](T *t) {
          t->toolsEdit();
          // The profile made wider in the editor before Proceed.
          shape2dMove(modDoc.shapeSet->shapes[0], 3, 0);
          t->entry(S_OK);
        }}},
      {"an extrude re-edited", NULL,
       {&T::addExtrude, [](T *t) {
          t->toolsEdit();
          t->entry(S_OK);
          t->entry(C3_OK, {button("Yes")});
        }}},
      {"a box re-edited", NULL,
       {&T::addCube, &T::addCube, [](T *t) { t->toolsEdit({cmdkitAnswerInput("3")}); }}},
      {"a blob beside a cube", NULL, {&T::addCube, &T::addBlob}},
      {"merge", NULL, {&T::addCube, &T::addCube, &T::addCube, &T::merge}},
      {"a shape panel move in the shape editor",
       [](T *t) {
         t->mode(MODE_OBJECTS);
         t->entry(OBJ_TUBE);
       },
       {[](T *t) { t->addShape("Rectangle"); }, [](T *t) { t->addShape("Circle"); }, &T::shapePanelMove}},
  };
  runRows(this, rows);
}

void runRows(UndoTruthTest *t, const std::vector<UndoTruthTest::rowDef> &rows, bool sameTool)
{
  for (const UndoTruthTest::rowDef &r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<sceneSnapDef> before = t->doRow(r);
    if (testing::Test::HasFatalFailure())
      return;
    for (size_t i = before.size(); i-- > 0;) {
      t->undoButton();
      EXPECT_TRUE(sceneSnapEqual(before[i], sceneSnap(), sameTool)) << "Undo of step " << i;
    }
    // Once more, then everything back at once.
    before = t->doRow(r);
    t->undoAll();
    EXPECT_TRUE(sceneSnapEqual(before[0], sceneSnap(), sameTool)) << "undo all";
  }
}

// The projector and UV mode: a cube, a projector on it, its texture, the UV
// projector and a UV point dragged in a UV view, each a step that Undo takes
// back alone, the projectors, UV points and texels as before it.
TEST_F(UndoTruthTest, AUvDragRow)
{
  ASSERT_EQ(1, startStaged("undotruthuv"));
  started = 1;
  harnessDrain();
  modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;
  typedef UndoTruthTest T;
  // One texture for both runs of the row (the scene keeps its textures).
  static textureDef *tex;
  tex = uvkitTexture();
  const std::vector<rowDef> rows = {
      {"a UV drag", NULL,
       {&T::addCube, [](T *) { uvkitAddProjector(); }, [](T *) { uvkitChooseTexture(tex); },
        [](T *) { uvkitUvButton(); }, [](T *) { uvkitDragUvPoint(); }}},
  };
  runRows(this, rows);
}

// ---- commands that changed objects without a step of their own ----

// What a user does with the duplicate guides, the Duplicate Objects window,
// File > Add, an import, the morph target dialog, a command script, the
// Effects menu, the vertex panels, the Tools toolbox and the Edit menu in
// the vertex mode: each Undo gives the scene back, in the very tool the
// user was in.
struct cmdRowsDef {
  std::string dir;  // the files the rows read
};
cmdRowsDef cmdFiles;

// The object toolbox's Duplicate entry, already chosen: the tool the guides
// end in, where their copies are taken back to.
void startDuplicating(UndoTruthTest *t)
{
  t->mode(MODE_OBJECTS);
  modDoc.toolId = TOOL_OBJ_DUP;
  rebuildToolboxes();
  t->keep();
}

// A guide's Ok (entry 2) with the guide of tool and gizmo.
void guideOk(UndoTruthTest *t, int tool, toolGizmoDef *gizmo, std::function<void()> answer)
{
  startDuplicating(t);
  toolGizmoSet(gizmo);
  modDoc.toolId = tool;
  rebuildToolboxes();
  t->entry(2, {answer});
}

void rectangleDuplicate(UndoTruthTest *t)
{
  guideOk(t, TOOL_GHOST_RECT, toolGizmoRect(), [] {
    dialogDef *top = stddlgTop();
    snprintf(stddlgNth(top, GO_INPUT, 0)->input.text, GO_INPUT_CHARS, "2");
    snprintf(stddlgNth(top, GO_INPUT, 1)->input.text, GO_INPUT_CHARS, "3");
    stddlgClickButton("Ok");
  });
}

void ellipseDuplicate(UndoTruthTest *t)
{
  guideOk(t, TOOL_GHOST_ELLIPSE, toolGizmoCircle(), [] { stddlgAnswerNext("5"); });
}

// The Duplicate entry, the window's button of the type dialog, two copies
// along each axis of the cube page and Ok.
void windowDuplicate(UndoTruthTest *t)
{
  t->mode(MODE_OBJECTS);
  t->entry(4, {[] {
                 int x, y, w, h;
                 // The window is the type dialog's fourth button.
                 ASSERT_TRUE(toolBarButtonRect(&dupTypeWidgets.buttons, 3, &x, &y, &w, &h));
                 harnessClick(dupTypeDlg.windowKey, x + w / 2, y + h / 2);
               },
               [] {
                 for (graphObjDef &f : dupWindow.page[DUP_CUBE].count)
                   snprintf(f.input.text, GO_INPUT_CHARS, "2");
                 uikitClickObj(&dupWindow.ok);
               }});
}

// Both objects of the scene file the rows read, as File > Add moves them in
// once its dialogs have answered.
void addFromSceneFile(UndoTruthTest *)
{
  modDocDef *tmp = (modDocDef *)memCalloc(1, sizeof(modDocDef));
  ASSERT_EQ(1, sceneLoad(tmp, (cmdFiles.dir + "/two.3de").c_str()));
  listDef *chosen = NULL;
  listAdd(&chosen, (void *)(intptr_t)1);
  listAdd(&chosen, (void *)(intptr_t)0);
  fileAddObjects(tmp, chosen);
  listFree(&chosen);
  sceneClear(tmp);
  memFree(tmp);
  refreshAll();
}

// File > Import > OBJ, the selector answered with the rows' file.
void importObj(UndoTruthTest *)
{
  std::string path = cmdFiles.dir + "/tri.obj";
  uikitIdleSteps({[path] {
    dialogDef *top = stddlgTop();
    uikitClickObj(stddlgNth(top, GO_INPUT, 0));
    harnessType(top->windowKey, path.c_str());
    stddlgClickButton("Ok");
  }});
  EXPECT_EQ(1, appCommandRun(CMD_importObj, NULL));
  EXPECT_EQ(0, uikitIdleStepsLeft());
}

// Animation > "Set an object as morphing target": the other cube, deleted
// after, the target named "grow".
void morphTargetDeleted(UndoTruthTest *t)
{
  t->menu(MENU_ANIMATION, "Set an object as morphing",
          {[] {
             stddlgNth(stddlgTop(), GO_COMBO, 0)->combo.selected = 0;
             uikitClickObj(stddlgFind(stddlgTop(), GO_RADIO, "Del. object after"));
           },
           UndoTruthTest::button("Ok"), cmdkitAnswerInput("grow")});
}

// A command script that frees the scene's first object, run from its menu
// item.
void scriptFrees(UndoTruthTest *)
{
  modelScriptDef *s = modelScriptLoadAndAdd((cmdFiles.dir + "/drop.zvs").c_str());
  ASSERT_TRUE(s);
  modelScriptRun(s);
}

std::function<void(UndoTruthTest *)> effect(const char *label)
{
  return [label](UndoTruthTest *t) { t->menu(MENU_EFFECTS, label); };
}

// The selected cube's first vertex picked in the vertex mode.
void pickVertex(UndoTruthTest *t)
{
  modObjDef *o = selectionFirstObject(&modDoc);
  ASSERT_TRUE(o);
  vec3dDef v = o->mesh.vertices[0];
  t->mode(MODE_VERTICES);
  int x, y;
  appkitFrontPixel(v.x, v.y, &x, &y);
  harnessClick(t->key(), x, y);
  harnessDrain();
  ASSERT_EQ(1, listCount(modDoc.selection));
}

// The vertex Move tool's panel: dx 4 and its Proceed.
void vertexMovePanel(UndoTruthTest *t)
{
  pickVertex(t);
  modDoc.toolId = TOOL_VTX_MOVE;
  rebuildToolboxes();
  t->keep();
  graphObjDef *dx = paramField(paramPanel(PP_MOVE_VERTICES), 0);
  graphObjDef *proceed = paramField(paramPanel(PP_MOVE_VERTICES), 3);
  ASSERT_TRUE(dx && dx->type == GO_INPUT && proceed && proceed->type == GO_BUTTON);
  snprintf(dx->input.text, sizeof dx->input.text, "%s", "4");
  graphObjCall(proceed->button.callback, proceed);
  harnessDrain();
}

// Edit > Move in the vertex mode.
void vertexMoveDialog(UndoTruthTest *t)
{
  pickVertex(t);
  t->keep();
  t->moveDialog();
}

// The Tools toolbox's rotation about z.
void toolsTurn(UndoTruthTest *t)
{
  t->mode(MODE_TOOLS);
  t->keep();
  t->entry(7);
}

TEST_F(UndoTruthTest, CommandsGiveTheirChangeBackInTheToolOfTheUser)
{
  startProgram("undotruthcmds");
  ASSERT_FALSE(HasFatalFailure());
  cmdFiles.dir = testTempDir("undotruthcmds-files");
  clearAll();
  addCube();
  addCube();
  ASSERT_EQ(1, sceneSave(&modDoc, (cmdFiles.dir + "/two.3de").c_str()));
  testWriteFile(cmdFiles.dir + "/tri.obj", "v 0 0 0\nv 4 0 0\nv 0 4 0\nf 1 2 3\n");
  testWriteFile(cmdFiles.dir + "/drop.zvs",
                "funcdef zvmScriptType zvmGetScriptType(void)\n{\n  return zvmCommandScript;\n}\n"
                "funcdef void zvmMain(void)\n{\n  zvmObjectFree(zvmObjectIteratorNthElem(zvmGetObjects(), 0));\n}\n");
  typedef UndoTruthTest T;
  const std::vector<rowDef> rows = {
      {"guide duplicates", NULL, {&T::addCube, rectangleDuplicate, ellipseDuplicate}},
      {"the Duplicate Objects window", NULL, {&T::addCube, windowDuplicate}},
      {"objects added from a scene file", NULL, {&T::addCube, addFromSceneFile}},
      {"an import", NULL, {&T::addCube, importObj}},
      {"a morph target deleted after", NULL, {&T::addCube, &T::addCube, morphTargetDeleted}},
      {"a script frees an object", NULL, {&T::addCube, &T::addCube, scriptFrees}},
      {"the Effects menu",
       NULL,
       {&T::addCube, effect("Use selected object as a SDS"), effect("Convert SDS object To"),
        effect("Convert object To SDS"), effect("Use SDS cage"), effect("Add current version"),
        effect("Clean History")}},
      {"vertex panels and Edit > Move in the vertex mode", NULL,
       {&T::addCube, vertexMovePanel, vertexMoveDialog}},
      {"the Tools toolbox", NULL, {&T::addCube, toolsTurn}},
  };
  runRows(this, rows, true);
}

}  // namespace
