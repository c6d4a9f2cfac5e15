// What each command leaves in the undo ring, in the running program on the
// installation's sample scene: a command that changes the scene records a
// step whose Undo takes back all it made (names, materials, hidden faces,
// lights and textures included) and nothing older; a command that changes
// nothing records no step, so the next Undo takes the step before.  The
// scene compares as the scene file keeps it, object by object, with the
// lights, cameras and textures.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "browser.h"
#include "cmdkit.h"
#include "commands.h"
#include "filecmd.h"
#include "hfedit.h"
#include "mateditor.h"
#include "menus.h"
#include "panelkit.h"
#include "scenefile.h"
#include "scriptrun.h"
#include "statwin.h"
#include "testkit.h"
#include "texture.h"
#include "toolbox.h"
#include "toolboxids.h"
#include "uvkit.h"

namespace {

// The scene as its file keeps it, with what the user sees of it: each
// object's list id, name, shown or not, hidden faces and bytes, then the
// lights, cameras and textures.
std::vector<std::string> sceneState()
{
  std::vector<std::string> out;
  for (listDef *n = modDoc.objects; n; n = n->next) {
    modObjDef *o = (modObjDef *)n->item;
    char *buf = NULL;
    size_t len = 0;
    FILE *f = open_memstream(&buf, &len);
    edtObj3dWrite(f, &modDoc, o, 0);
    fclose(f);
    std::string line = "#" + std::to_string(n->id) + " " + (o->def.name ? o->def.name : "") + " shown " +
                       std::to_string(o->visible) + " faces " + std::to_string(o->mesh.nbFaces) + " hidden";
    for (int i = 0; i < o->mesh.nbFaces; i++)
      if (face3dHidden(&o->mesh.faces[i]))
        line += " " + std::to_string(i);
    out.push_back(line + " bytes " + std::to_string(std::hash<std::string>()(std::string(buf, len))));
    free(buf);
  }
  out.push_back("lights " + std::to_string(listCount(modDoc.lights)) + " cameras " +
                std::to_string(listCount(modDoc.cameras)));
  std::string textures = "textures";
  for (listDef *n = modDoc.textures; n; n = n->next)
    textures += std::string(" ") + (((textureDef *)n->item)->name ?: "?");
  out.push_back(textures);
  return out;
}

// The same scene; else the first entry that differs.
testing::AssertionResult sameScene(const std::vector<std::string> &want, const std::vector<std::string> &got)
{
  for (size_t i = 0; i < want.size() || i < got.size(); i++) {
    std::string a = i < want.size() ? want[i] : "(none)", b = i < got.size() ? got[i] : "(none)";
    if (a != b)
      return testing::AssertionFailure() << "\n  want " << a << "\n  got  " << b;
  }
  return testing::AssertionSuccess();
}

class UndoStepsTest : public shellStartTest {
 public:
  int started = 0;
  void TearDown() override
  {
    if (started)
      appShutdown();
    heightFieldEditReset();
    shellStartTest::TearDown();
  }

  // ---- what the user does ----

  void clickBar(graphObjDef *bar, int i, std::vector<std::function<void()>> answers = {})
  {
    uikitIdleSteps(answers);
    appkitClickBar(bar, i);
    EXPECT_EQ(0, uikitIdleStepsLeft()) << "entry " << i;
  }
  void mode(int button) { clickBar(getModeSelectorToolbox(), button); }
  void entry(const char *tip, std::vector<std::function<void()>> answers = {})
  {
    int i = appkitEntryWithTip(tip);
    ASSERT_GE(i, 0) << tip;
    clickBar(getModeToolbox(), i, answers);
  }
  void menu(int m, const char *label, std::vector<std::function<void()>> answers = {})
  {
    uikitIdleSteps(answers);
    appkitPickMenu(m, label);
    EXPECT_EQ(0, uikitIdleStepsLeft()) << label;
  }
  static modObjDef *named(const char *name)
  {
    for (listDef *n = modDoc.objects; n; n = n->next)
      if (!strcmp(((modObjDef *)n->item)->def.name, name))
        return (modObjDef *)n->item;
    ADD_FAILURE() << "no " << name;
    return NULL;
  }
  // The object alone selected, in the object mode.
  void select(const char *name)
  {
    mode(MODE_OBJECTS);
    selectionClear(&modDoc);
    if (modObjDef *o = named(name))
      listAppend(&modDoc.selection, selectionNew(o));
    refreshAll();
  }
  void nothingSelected()
  {
    selectionClear(&modDoc);
    refreshAll();
  }
  // Edit > Move of the object by 5 along x.
  void move(const char *name)
  {
    select(name);
    menu(MENU_EDIT, "Move ...", {cmdkitAnswerInput("5")});
  }
  // Face k of the object alone selected, in the face mode.
  void selectFace(const char *name, int k)
  {
    select(name);
    mode(MODE_FACES);
    selectionClear(&modDoc);
    selectionDef *s = selectionNew(named(name));
    s->face = &s->object->mesh.faces[k];
    listAppend(&modDoc.selection, s);
    refreshAll();
  }
  // The object's row of the browser, its popup's "Rename ...", name typed.
  void browserRename(const char *name, const char *to)
  {
    int row = listIndexOf(modDoc.objects, named(name));
    browserObjectMenu(&mainWidgets.browser, mainWidgets.browser.left + 10, mainWidgets.browser.top + 10, row);
    graphObjDef *p = browserPopup();
    int item = -1;
    for (int i = 0; i < p->menu.count; i++)
      if (p->menu.items[i].label && !strcmp(p->menu.items[i].label, "Rename ..."))
        item = i;
    ASSERT_GE(item, 0);
    uikitIdleSteps({cmdkitAnswerInput(to)});
    p->menu.items[item].callback(p);
    popupMenuClose(p);
    EXPECT_EQ(0, uikitIdleStepsLeft());
  }
  // Options > Statistics, the object's row, "Name...", name typed, Ok.
  void statisticsRename(const char *name, const char *to)
  {
    int row = listIndexOf(modDoc.objects, named(name));
    menu(MENU_OPTIONS, "Statistics",
         {[row] {
            graphObjDef *l = statisticsWidget(STAT_LIST);
            harnessClick(uikitKeyOf(l), l->left + 20, l->top + 3 + row * lineHeight + lineHeight / 2);
            harnessDrain();
            uikitClickObj(statisticsWidget(STAT_NAME));
          },
          cmdkitAnswerInput(to), [] { stddlgClickButton("Ok"); }});
  }
  // The Material panel's "Edit ...": a new material in the editor, Ok.
  void newMaterial(const char *name)
  {
    select(name);
    graphObjDef *edit = paramField(paramPanel(PP_MATERIAL), 8);
    ASSERT_TRUE(edit && edit->type == GO_BUTTON);
    uikitIdleSteps({[] { uikitClickObj(&materialEditor.newButton); }, [] { uikitClickObj(&materialEditor.ok); }});
    graphObjCall(edit->button.callback, edit);
    harnessDrain();
    EXPECT_EQ(0, uikitIdleStepsLeft());
  }
  // A command script of the scripts folder, run from Script > Run.
  void runScript(const std::string &path)
  {
    modelScriptDef *s = modelScriptLoadAndAdd(path.c_str());
    ASSERT_TRUE(s);
    modelScriptRunChosen(s);
  }
  // Objects > Height field: a new 64 x 64 field, Ok.
  void heightField()
  {
    menu(MENU_OBJECTS, "Height field",
         {[] {
            int x, y, w, h;
            ASSERT_TRUE(toolBarButtonRect(&heightFieldEditWidgets.operations, HF_OP_NEW, &x, &y, &w, &h));
            harnessClick(uikitKeyOf(&heightFieldEditWidgets.ok), x + w / 2, y + h / 2);
          },
          [] { stddlgClickButton("Ok"); }, [] { uikitClickObj(&heightFieldEditWidgets.ok); }});
  }
  // Return in the front view, handed to the object tool as the views hand
  // it a key.
  void returnInTool(int tool)
  {
    mode(MODE_OBJECTS);
    nothingSelected();
    modDoc.toolId = tool;
    rebuildToolboxes();
    // A dialog would take this answer, and the row fails.
    uikitIdleSteps({cmdkitAnswerInput("5")});
    viewToolHandlerOf(tool)(VIEW_EV_KEY, 0, 0, ZVKEY_RETURN, appkitFrontView());
    harnessDrain();
    EXPECT_EQ(1, uikitIdleStepsLeft()) << "a dialog opened";
    uikitIdleSteps({});
  }
  // The object Move tool's panel: dx 5 and Proceed.
  void movePanelProceed()
  {
    mode(MODE_OBJECTS);
    nothingSelected();
    modDoc.toolId = TOOL_OBJ_MOVE;
    rebuildToolboxes();
    graphObjDef *dx = paramField(paramPanel(PP_OBJ_MOVE), 0);
    graphObjDef *proceed = NULL;
    for (int i = 0; paramField(paramPanel(PP_OBJ_MOVE), i); i++)
      if (paramField(paramPanel(PP_OBJ_MOVE), i)->type == GO_BUTTON)
        proceed = paramField(paramPanel(PP_OBJ_MOVE), i);
    ASSERT_TRUE(dx && dx->type == GO_FLOAT_SPIN && proceed);
    dx->floatSpin.value = 5.0f;
    graphObjCall(proceed->button.callback, proceed);
    harnessDrain();
  }
  // The object's width along x.
  static float width(const char *name)
  {
    modObjDef *o = named(name);
    vec3dDef lo, hi;
    obj3dBoundingBox(&o->mesh, &lo, &hi);
    return hi.x - lo.x;
  }

  // ---- the table ----

  enum { UNDONE, NO_STEP };
  struct rowDef {
    const char *name;
    std::function<void(UndoStepsTest *)> older;  // an older step the row's Undo must leave
    std::function<void(UndoStepsTest *)> act;    // the command
    int want;                                    // UNDONE or NO_STEP
    std::function<void(UndoStepsTest *)> check;  // after the Undo that takes back act, or NULL
  };
  // The scene the Undo after a NO_STEP command gives back: the one before
  // older, or, for an older of two steps, the one older keeps here before
  // its last.
  std::vector<std::string> undoneTo;
  // The sample scene, read afresh, in the object mode with an empty ring.
  void fresh()
  {
    ASSERT_EQ(1, fileLoadPath("models/sample.3de"));
    undoClear();
    selectionClear(&modDoc);
    modDoc.selKind = SEL_OBJECTS;
    modDoc.toolId = TOOL_OBJ_SELECT;
    rebuildToolboxes();
    refreshAll();
  }
  void runRow(const rowDef &r)
  {
    SCOPED_TRACE(r.name);
    fresh();
    std::vector<std::string> s0 = sceneState();
    undoneTo = s0;
    r.older(this);
    std::vector<std::string> s1 = sceneState();
    ASSERT_FALSE(sameScene(s0, s1)) << "the older step changes nothing";
    int olderStep = undoNewestStep();
    ASSERT_NE(0, olderStep);
    r.act(this);
    if (r.want == NO_STEP) {
      EXPECT_EQ(olderStep, undoNewestStep()) << "a step recorded (" << appkitLastUndo() << ")";
      EXPECT_TRUE(sameScene(s1, sceneState())) << "the command changes the scene";
      mode(MODE_OBJECTS);
      uvkitPressUndo();
      EXPECT_NE(olderStep, undoNewestStep()) << "the Undo after does not take the older step";
      EXPECT_TRUE(sameScene(undoneTo, sceneState())) << "the Undo after";
      return;
    }
    EXPECT_FALSE(sameScene(s1, sceneState())) << "the command changes nothing";
    uvkitPressUndo();
    EXPECT_TRUE(sameScene(s1, sceneState())) << "Undo of the command";
    if (r.check)
      r.check(this);
    mode(MODE_OBJECTS);
    uvkitPressUndo();
    EXPECT_TRUE(sameScene(s0, sceneState())) << "Undo of the older step";
  }
};

TEST_F(UndoStepsTest, EachCommandRecordsAStepExactlyWhenItChangesTheScene)
{
  ASSERT_EQ(1, startStaged("undosteps"));
  started = 1;
  harnessDrain();
  std::string dir = testTempDir("undosteps-files");
  // Set at each run: a repeat of the test has a folder of its own.
  static std::string boxAndLight;
  boxAndLight = dir + "/boxlight.zvs";
  testWriteFile(boxAndLight,
                "funcdef zvmScriptType zvmGetScriptType(void)\n{\n  return zvmCommandScript;\n}\n"
                "funcdef void zvmMain(void)\n{\n"
                "  vardef point3dDArray v;\n  vardef zvmFaceDArray f;\n  vardef zvmFace face;\n"
                "  vardef point3d p;\n  vardef zvmObject o;\n  vardef zvmLight l;\n"
                "  v = point3dDArrayNew(3);\n"
                "  p = point3dNew();\n  point3dDArraySetNthElem(v, 0, p);\n"
                "  p = point3dNew();\n  point3dSetX(p, 2.0);\n  point3dDArraySetNthElem(v, 1, p);\n"
                "  p = point3dNew();\n  point3dSetY(p, 2.0);\n  point3dDArraySetNthElem(v, 2, p);\n"
                "  f = zvmFaceDArrayNew(1);\n  face = zvmFaceNew(3);\n"
                "  zvmFaceSetNthVertexIndex(face, 1, 1);\n  zvmFaceSetNthVertexIndex(face, 2, 2);\n"
                "  zvmFaceDArraySetNthElem(f, 0, face);\n"
                "  o = zvmObjectNew(\"box\", v, f);\n  l = zvmLightNew();\n}\n");
  static std::string gear = "scripts/gear.zvs";
  typedef UndoStepsTest T;
  auto moveBox = [](T *t) { t->move("Box 001"); };
  auto moveSphere = [](T *t) { t->move("Sphere 002"); };
  const std::vector<rowDef> rows = {
      // A rename, a material, a hide: steps of their own.
      {"a browser rename after a move of the same object", moveSphere,
       [](T *t) { t->browserRename("Sphere 002", "ball"); }, UNDONE, NULL},
      {"a statistics rename after a move of another object", moveBox,
       [](T *t) { t->statisticsRename("Sphere 002", "ball"); }, UNDONE, NULL},
      {"a material assigned", moveSphere, [](T *t) { t->newMaterial("Sphere 002"); }, UNDONE, NULL},
      {"a face removed, then hidden",
       [](T *t) {
         t->selectFace("Sphere 002", 0);
         t->entry("Remove the selected faces");
       },
       [](T *t) {
         t->selectFace("Sphere 002", 3);
         t->entry("Hide selected face");
       },
       UNDONE, NULL},
      {"a face hidden, then all unhidden",
       [](T *t) {
         t->selectFace("Sphere 002", 3);
         t->entry("Hide selected face");
       },
       [](T *t) { t->entry("Unhide all faces"); }, UNDONE, NULL},
      // What a step made beside its object goes with it.
      {"a script making a box and a light", moveBox, [](T *t) { t->runScript(boxAndLight); }, UNDONE, NULL},
      {"a height field", moveBox, [](T *t) { t->heightField(); }, UNDONE, NULL},
      // Undo after leaving the projector mode stays in the object tools.
      {"a projector's kind, the mode left",
       [](T *t) {
         t->select("Box 001");
         uvkitAddProjector();
       },
       [](T *t) {
         appkitClickBar(getModeSelectorToolbox(), TXTPROJ_CYLINDER);
         t->entry("Returns to the object toolbox");
       },
       UNDONE,
       [](T *) {
         EXPECT_FALSE(modDoc.toolId >= TOOL_PROJECTOR && modDoc.toolId <= TOOL_UV_LAST) << modDoc.toolId;
       }},
      // A rebuild keeps the object's size.
      {"Tools > Edit of the 16-wide box", moveSphere,
       [](T *t) {
         t->select("Box 001");
         ASSERT_EQ(16.0f, width("Box 001"));
         t->mode(MODE_TOOLS);
         t->entry("Edit the last selected object", {cmdkitAnswerInput("2")});
         EXPECT_EQ(16.0f, width("Box 001"));
       },
       UNDONE, NULL},
      // Commands that change nothing.
      {"Tools > Edit of the box, its subdivisions as they are", moveSphere,
       [](T *t) {
         t->select("Box 001");
         t->mode(MODE_TOOLS);
         t->entry("Edit the last selected object", {cmdkitAnswerInput("1")});
       },
       NO_STEP, NULL},
      {"Edit > Fix normals", moveBox, [](T *t) { t->menu(MENU_EDIT, "Fix normals"); }, NO_STEP, NULL},
      // The menu offers it for converted objects only; its command runs on any.
      {"Convert object To SDS of a box", moveBox, [](T *) { appCommandRun(CMD_objectToSds, NULL); }, NO_STEP,
       NULL},
      {"Edit > Show All Faces, none hidden", moveBox, [](T *t) { t->menu(MENU_EDIT, "Show All Faces"); }, NO_STEP,
       NULL},
      {"Effects > Recompute Normals of a box", moveBox, [](T *t) { t->menu(MENU_EFFECTS, "Recompute Normals"); },
       NO_STEP, NULL},
      {"a face extrusion never dragged", moveBox,
       [](T *t) {
         t->selectFace("Box 001", 0);
         t->entry("Extrude the selected faces");
         t->mode(MODE_OBJECTS);
       },
       NO_STEP, NULL},
      {"a merge of one vertex",
       [](T *t) {
         // The vertex mode renews what the file keeps of the mesh.
         t->move("Box 001");
         t->mode(MODE_VERTICES);
         selectionDef *s = selectionNew(named("Box 001"));
         s->index = 0;
         selectionClear(&modDoc);
         listAppend(&modDoc.selection, s);
         refreshAll();
       },
       [](T *t) { t->entry("Merge selected vertices"); },
       NO_STEP, NULL},
      {"Effects > Merge Near Vertices, no edge that short", moveSphere,
       [](T *t) {
         t->select("Sphere 002");
         t->menu(MENU_EFFECTS, "Merge Near Vertices ...", {cmdkitAnswerInput("0.001")});
       },
       NO_STEP, NULL},
      {"Effects > Vertex to Grid of a box already on the grid", moveBox,
       [](T *t) { t->menu(MENU_EFFECTS, "Vertex to Grid"); }, NO_STEP, NULL},
      {"the Move tool's Return, nothing selected", moveBox, [](T *t) { t->returnInTool(TOOL_OBJ_MOVE); }, NO_STEP,
       NULL},
      {"the Rotate tool's Return, nothing selected", moveBox, [](T *t) { t->returnInTool(TOOL_OBJ_ROTATE); },
       NO_STEP, NULL},
      {"the Scale tool's Return, nothing selected", moveBox, [](T *t) { t->returnInTool(TOOL_OBJ_SCALE); },
       NO_STEP, NULL},
      {"the Move panel's Proceed, nothing selected", moveBox, [](T *t) { t->movePanelProceed(); }, NO_STEP, NULL},
      {"Faces to convex faces, no face selected", moveBox,
       [](T *t) {
         t->mode(MODE_FACES);
         t->nothingSelected();
         t->entry("Convert the selected faces to planar convex faces");
       },
       NO_STEP, NULL},
      {"the gear script in the vertex mode, nothing selected", moveBox,
       [](T *t) {
         t->mode(MODE_VERTICES);
         t->nothingSelected();
         t->runScript(gear);
       },
       NO_STEP, NULL},
      // A command drops only a step it recorded, never an older one whose
      // objects are as it holds them (one recorded here as a caller would).
      {"Reinit with nothing selected after a step that holds the object as it is",
       [](T *t) {
         t->move("Box 001");
         t->undoneTo = sceneState();
         undoRecord(UNDO_CHANGED, "kept", TOOL_OBJ_SELECT);
       },
       [](T *t) {
         t->nothingSelected();
         appCommandRun(CMD_reinitObjects, NULL);
       },
       NO_STEP, NULL},
  };
  for (const rowDef &r : rows) {
    runRow(r);
    if (HasFatalFailure())
      return;
  }
}

}  // namespace
