// Undo stays inside the scene and the editor the user is in: New and Load
// start from an empty ring, Ctrl+Z in an editor never throws its work away
// unasked, and an editor left by Cancel leaves no step a later Undo reaches.
#include <string.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "blob.h"
#include "editcmd.h"
#include "menus.h"
#include "modobj.h"
#include "scenesnap.h"
#include "shape2d.h"
#include "toolboxids.h"
#include "undo.h"

namespace {

class UndoBoundsTest;

struct boundsRowDef {
  const char *name;
  void (*run)(UndoBoundsTest &t);
};
void PrintTo(const boundsRowDef &row, std::ostream *os) { *os << row.name; }

class UndoBoundsTest : public shellStartTest, public testing::WithParamInterface<boundsRowDef> {
 public:
  int started = 0;
  std::string asked;  // the text of the last question answered by asking()

  void start()
  {
    std::string tag = std::string("undobounds") + GetParam().name;
    for (char &c : tag)
      if (c == ' ')
        c = '_';
    ASSERT_EQ(1, startStaged(tag.c_str()));
    started = 1;
    harnessDrain();
    modDoc.gridStep[0] = modDoc.gridStep[1] = modDoc.gridStep[2] = 1.0f;
    ASSERT_TRUE(appkitFrontView());
  }
  void TearDown() override
  {
    if (started)
      appShutdown();
    shellStartTest::TearDown();
  }
  int key() { return mainDialog.windowKey; }
  void entry(int i, std::vector<std::function<void()>> answers = {}) { appkitToolboxEntry(i, answers); }
  std::function<void()> answer(const char *button)
  {
    return [button] { stddlgClickButton(button); };
  }
  std::function<void()> asking(const char *button)
  {
    return [this, button] {
      asked = stddlgText();
      stddlgClickButton(button);
    };
  }
  void undo() { appkitPressUndo(); }
  std::string status() { return getStatusText() ? getStatusText() : ""; }
  // The sample scene loaded, then the object named deleted as the user does.
  void sampleWithout(const char *name)
  {
    ASSERT_EQ(1, fileLoadPath("models/sample.3de"));
    modObjDef *obj = NULL;
    for (listDef *n = modDoc.objects; n; n = n->next)
      if (!strcmp(((modObjDef *)n->item)->def.name, name))
        obj = (modObjDef *)n->item;
    ASSERT_TRUE(obj) << name;
    selectionClear(&modDoc);
    listAppend(&modDoc.selection, selectionNew(obj));
    modDoc.selKind = SEL_OBJECTS;
    editDelete(NULL);
    ASSERT_GT(modDoc.undoCount, 0);
  }
  // Undo right after New or Load: the scene as it came, nothing of the one
  // left, and the status line says there was nothing to undo.
  void undoGivesNothingBack()
  {
    const sceneSnapDef fresh = sceneSnap();
    undo();
    EXPECT_TRUE(sceneSnapEqual(fresh, sceneSnap()));
    EXPECT_EQ(undoNothingText, status());
  }
  // "Add a one face object" from the object toolbox.
  void openFaceEditor()
  {
    appkitClickBar(getModeSelectorToolbox(), MODE_OBJECTS);
    appkitClickBar(getModeToolbox(), OBJ_POLYGON);
    ASSERT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);
  }
  void addShape(const char *which) { entry(S_ADD, {answer(which)}); }
  int shapeCount() { return modDoc.shapeSet ? modDoc.shapeSet->count : -1; }
  // Objects > Blob and n spheres, each drawn with the sphere tool by a drag
  // from its centre out to its radius.
  void blobWithSpheres(int n)
  {
    appkitPickMenu(MENU_OBJECTS, "Blob");
    ASSERT_TRUE(modDoc.blob);
    graphObjDef *v = appkitFrontView();
    for (int i = 0; i < n; i++) {
      entry(B_SPHERE);
      int x = v->left + v->width / 2 + 30 * i, y = v->top + v->height / 2;
      harnessMouseDown(key(), x, y);
      harnessDrain();
      harnessMouseMove(key(), x + 5, y);
      harnessMouseMove(key(), x + 10, y);
      harnessDrain();
      harnessMouseUp(key(), x + 10, y);
      harnessDrain();
    }
    ASSERT_EQ(n, modDoc.blob->count);
  }
  int blobCount() { return modDoc.blob ? modDoc.blob->count : -1; }
  // Ctrl+letter through the key translator, the pointer over the front
  // view; the answers given to what it asks.
  void ctrlKey(int letter, std::vector<std::function<void()>> answers)
  {
    graphObjDef *v = appkitFrontView();
    harnessMouseMove(key(), v->left + v->width - 12, v->top + v->height - 12);
    harnessDrain();
    asked.clear();
    uikitIdleSteps(answers);
    harnessKey(key(), letter, 1);
    harnessDrain();
    EXPECT_EQ(0, uikitIdleStepsLeft()) << "Ctrl+" << (char)letter << " asks first";
  }
  void ctrlZ(std::vector<std::function<void()>> answers) { ctrlKey('Z', answers); }
  // Three Undos: what count() gives after each.
  std::vector<int> undoThrice(int (UndoBoundsTest::*count)())
  {
    std::vector<int> seen;
    for (int i = 0; i < 3; i++) {
      undo();
      seen.push_back((this->*count)());
    }
    return seen;
  }
};

const boundsRowDef rows[] = {
    {"load",
     [](UndoBoundsTest &t) {
       t.sampleWithout("Box 001");
       // F3, No to "Save changes?", the axe chosen.
       uikitIdleSteps({t.answer("No"), [] { stddlgChooseFile("models/axe.3de"); }});
       harnessKey(t.key(), ZVK_F1 + 2);
       harnessDrain();
       ASSERT_EQ(0, uikitIdleStepsLeft());
       ASSERT_TRUE(modDoc.fileName && strstr(modDoc.fileName, "axe.3de"));
       t.undoGivesNothingBack();
     }},
    {"new",
     [](UndoBoundsTest &t) {
       t.sampleWithout("Cone 000");
       uikitIdleSteps({t.answer("No")});
       appkitPickMenu(MENU_FILE, "New");
       ASSERT_EQ(0, uikitIdleStepsLeft());
       ASSERT_EQ(nullptr, modDoc.objects);
       t.undoGivesNothingBack();
     }},
    {"ctrl z shapes",
     [](UndoBoundsTest &t) {
       t.openFaceEditor();
       t.addShape("Rectangle");
       t.addShape("Circle");
       t.ctrlZ({t.asking("No")});
       EXPECT_NE(std::string::npos, t.asked.find("shapes")) << t.asked;
       EXPECT_EQ(2, t.shapeCount()) << "No keeps the shapes";
       EXPECT_EQ(SEL_SHAPES, modDoc.selKind);
       t.ctrlZ({t.answer("Yes")});
       EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
       EXPECT_EQ(-1, t.shapeCount());
     }},
    {"ctrl z blob",
     [](UndoBoundsTest &t) {
       t.blobWithSpheres(2);
       t.ctrlZ({t.asking("No")});
       EXPECT_NE(std::string::npos, t.asked.find("blob")) << t.asked;
       EXPECT_EQ(2, t.blobCount()) << "No keeps the components";
       EXPECT_EQ(SEL_BLOB, modDoc.selKind);
     }},
    {"ctrl t curve",
     [](UndoBoundsTest &t) {
       // The path of an extrusion: T is on the 3D curve editor's Cancel.
       appkitClickBar(getModeSelectorToolbox(), MODE_OBJECTS);
       appkitClickBar(getModeToolbox(), OBJ_TUBE);
       t.addShape("Rectangle");
       t.entry(S_OK);
       ASSERT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId);
       t.ctrlKey('T', {t.asking("No")});
       EXPECT_NE(std::string::npos, t.asked.find("curve")) << t.asked;
       EXPECT_EQ(TOOL_CURVE3D_SELECT, modDoc.toolId);
       EXPECT_TRUE(modDoc.curve3d);
     }},
    {"cancelled shapes",
     [](UndoBoundsTest &t) {
       t.openFaceEditor();
       t.addShape("Rectangle");
       t.addShape("Circle");
       t.entry(S_CANCEL);
       ASSERT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
       t.openFaceEditor();
       t.addShape("Rectangle");
       EXPECT_EQ((std::vector<int>{0, 0, 0}), t.undoThrice(&UndoBoundsTest::shapeCount));
       EXPECT_EQ(undoNothingText, t.status());
     }},
    {"cancelled blob",
     [](UndoBoundsTest &t) {
       t.blobWithSpheres(2);
       t.entry(B_CANCEL);
       ASSERT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
       t.blobWithSpheres(1);
       EXPECT_EQ((std::vector<int>{0, 0, 0}), t.undoThrice(&UndoBoundsTest::blobCount));
       EXPECT_EQ(undoNothingText, t.status());
     }},
    {"cancelled blob face",
     [](UndoBoundsTest &t) {
       // The face component's editor cancelled: the first Undo in the blob
       // takes back the sphere, the step before it.
       t.blobWithSpheres(1);
       t.entry(B_FACE);
       ASSERT_EQ(TOOL_SHAPE2D_SELECT, modDoc.toolId);
       t.addShape("Rectangle");
       t.entry(S_CANCEL);
       ASSERT_EQ(TOOL_BLOB_SELECT, modDoc.toolId);
       ASSERT_EQ(1, t.blobCount());
       t.undo();
       EXPECT_EQ(0, t.blobCount());
       EXPECT_EQ(SEL_BLOB, modDoc.selKind);
     }},
};

TEST_P(UndoBoundsTest, UndoStaysInsideTheSceneAndTheEditor)
{
  start();
  GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Rows, UndoBoundsTest, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<boundsRowDef> &info) {
                           std::string n = info.param.name;
                           for (char &c : n)
                             if (c == ' ')
                               c = '_';
                           return n;
                         });

}  // namespace
