// Stopping a script that never ends, in the running program: a loop whose
// condition stays true, run as each kind of script the modeler runs (a
// command script from its Script menu item and from Script > Scripts > Run,
// a create-object and a modifier script as the script tool, a material
// script while Materials > Regenerate procedural texture bakes, the
// debugger's Run), is stopped by Escape within a second; the run's message
// names the script, the modeler runs scripts again and the user's scene is
// kept (a command script's step gives back the scene before the run).
#include <sys/stat.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "callfn.h"
#include "csg3d.h"
#include "dbgwin.h"
#include "mainwin.h"
#include "material.h"
#include "menu.h"
#include "menus.h"
#include "meshkit.h"
#include "moddoc.h"
#include "modobj.h"
#include "objcmd.h"
#include "scenemat.h"
#include "scenesnap.h"
#include "scrctx.h"
#include "scriptmenu.h"
#include "scriptrun.h"
#include "selist.h"
#include "testkit.h"
#include "texgen.h"
#include "timer.h"
#include "toolid.h"
#include "undo.h"
#include "zvmem.h"

namespace {

std::string scriptOfKind(const char *kind, const std::string &before = "")
{
  std::string entry = std::string(kind) == "zvmMaterialScript"
                          ? "funcdef void zvmGenerateTexture(point3d pos, vector3d normal)\n"
                          : "funcdef void zvmMain(void)\n";
  return std::string("funcdef zvmScriptType zvmGetScriptType(void)\n{\n  return ") + kind + ";\n}\n" + entry +
         "{\n  vardef int i;\n" + before + "  i = 0;\n  while (i == 0) {\n    i = i * 1;\n  }\n}\n";
}

std::vector<std::string> warned;

class ScriptStopTest : public shellStartTest {
 protected:
  std::string dir;
  void SetUp() override
  {
    shellStartTest::SetUp();
    dir = testTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    mkdir((dir + "/scripts").c_str(), 0755);
  }
  void TearDown() override
  {
    scriptToolsReset();
    modelScriptReset();
    shellStartTest::TearDown();
  }
  void start()
  {
    ASSERT_EQ(1, startInFolder(dir));
    warned.clear();
    modelScriptSetWarn([](const char *title, const char *text) { warned.push_back(std::string(title) + "|" + text); });
  }
  modelScriptDef *script(const char *file)
  {
    for (int i = 0; i < modelScriptCount(); i++)
      if (std::string(modelScriptFileName(modelScriptNth(i)->path)) == file)
        return modelScriptNth(i);
    ADD_FAILURE() << "no script " << file;
    return NULL;
  }
};

// Runs fn with Escape held from its start (the key goes down in the queue
// the run's first poll takes); the wall-clock milliseconds it took.
long escapeDuring(const std::function<void()> &fn)
{
  harnessKeyDown(0, ZVK_ESCAPE);
  auto t0 = std::chrono::steady_clock::now();
  fn();
  long ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  harnessKeyUp(0, ZVK_ESCAPE);
  harnessDrain();
  return ms;
}

// The object of that name now (an Undo puts back copies).
modObjDef *objectNamed(const char *name)
{
  for (listDef *n = modDoc.objects; n; n = n->next)
    if (!strcmp(((modObjDef *)n->item)->def.name, name))
      return (modObjDef *)n->item;
  ADD_FAILURE() << "no object " << name;
  return NULL;
}

void selectObject(modObjDef *o)
{
  selectionClear(&modDoc);
  modDoc.selKind = SEL_OBJECTS;
  listAppend(&modDoc.selection, selectionNew(o));
}

TEST_F(ScriptStopTest, EscapeStopsEveryKindOfScriptThatNeverEnds)
{
  testWriteFile(dir + "/scripts/loopcmd.zvs",
                scriptOfKind("zvmCommandScript", "  zvmObjectFree(zvmObjectIteratorNthElem(zvmGetObjects(), 0));\n"));
  testWriteFile(dir + "/scripts/loopobj.zvs", scriptOfKind("zvmCreateObjScript"));
  testWriteFile(dir + "/scripts/loopmod.zvs", scriptOfKind("zvmModifierScript"));
  testWriteFile(dir + "/scripts/looptex.zvs", scriptOfKind("zvmMaterialScript"));
  testWriteFile(dir + "/scripts/ends.zvs",
                "funcdef zvmScriptType zvmGetScriptType(void)\n{\n  return zvmCommandScript;\n}\n"
                "funcdef void zvmMain(void)\n{\n  vardef writeFile w;\n  w = writeFileTextNew(\"" + dir +
                    "/ended.txt\");\n  writeFileClose(w);\n}\n");
  start();
  ASSERT_EQ(5, modelScriptCount());
  ASSERT_EQ(1, modDoc.textureGenerators.count);

  // The user's unsaved work: two objects, one wearing the scripted material.
  modObjDef *cube = modObjNew(&modDoc, CSG3D_MESH, "cube", meshkitCube());
  ASSERT_TRUE(modObjNew(&modDoc, CSG3D_MESH, "box", meshkitBox(-2, -2, -2, 2, 2, 2)));
  rawMaterialDef *mat = (rawMaterialDef *)memCalloc(1, sizeof(rawMaterialDef));
  mat->id = 10;
  mat->name = memStrdup("looping");
  mat->ext = modMatNew();
  mat->ext->generator = textureGeneratorDup(modDoc.textureGenerators.generators[0]);
  mat->ext->density = 4.0f;
  listAppend(&modDoc.materials, mat);
  for (int f = 0; f < cube->mesh.nbFaces; f++)
    face3dSetMaterial(&cube->mesh.faces[f], mat);
  refreshAll();

  graphObjDef *menu = mainMenu(MENU_SCRIPT);
  int item = -1;
  for (int i = 0; i < menu->menu.count; i++)
    if (menuItemScript(&menu->menu.items[i]) == script("loopcmd.zvs"))
      item = i;
  ASSERT_GE(item, 0);

  const struct {
    const char *way, *file;
    std::function<void()> run, after;
  } cases[] = {
      {"its Script menu item", "loopcmd.zvs",
       [&] {
         menu->menu.current = item;
         runCommandScriptItem(menu);
       },
       [] {}},
      {"Script > Scripts > Run", "loopcmd.zvs",
       [&] {
         harnessKeyUp(0, ZVK_ESCAPE);  // held from the chooser's Ok on
         uikitIdleSteps({[&] {
           graphObjDef *list = stddlgNth(stddlgTop(), GO_SELECT_LIST, 0);
           for (int i = 0; i < modelScriptCount(); i++)
             if (modelScriptNth(i) == script("loopcmd.zvs"))
               selectListAdd(list, i);
           stddlgClickButton("Ok");
           harnessKeyDown(0, ZVK_ESCAPE);
         }});
         scriptMenuRun(NULL);
         EXPECT_EQ(0, uikitIdleStepsLeft());
       },
       [] {}},
      {"the create-object tool", "loopobj.zvs", [&] { modelScriptRun(script("loopobj.zvs")); },
       [] { modifierScriptCancel(NULL); }},
      {"the modifier tool", "loopmod.zvs",
       [&] {
         selectObject(objectNamed("cube"));
         modelScriptRun(script("loopmod.zvs"));
       },
       [] { modifierScriptCancel(NULL); }},
      {"a bake of Regenerate procedural texture", "looptex.zvs",
       [&] {
         selectObject(objectNamed("cube"));
         mnuMaterialProcedural(NULL);
       },
       [] {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.way);
    warned.clear();
    setStatusText(NULL);
    int undos = modDoc.undoCount;
    sceneSnapDef before = sceneSnap();
    long ms = escapeDuring(c.run);
    EXPECT_LT(ms, 1000);
    const std::string text = std::string("Script ") + c.file + " : Stopped by the user";
    EXPECT_EQ(warned, (std::vector<std::string>{"Zevora Script Error|" + text}));
    EXPECT_EQ(text, getStatusText());
    EXPECT_FALSE(scriptStopPending());
    c.after();
    // The user's objects are all there (a command script's run took one
    // out before it looped: its step gives it back).
    if (modDoc.undoCount > undos) {
      undoBack(modDoc.undoCount - undos);
      EXPECT_TRUE(sceneSnapEqual(before, sceneSnap()));
    }
    ASSERT_EQ(2, listCount(modDoc.objects));
    // The modeler answers: a script runs to its end again.
    unlink((dir + "/ended.txt").c_str());
    modelScriptRun(script("ends.zvs"));
    EXPECT_EQ(0, access((dir + "/ended.txt").c_str(), F_OK));
    EXPECT_STREQ("", getStatusText());
  }
  EXPECT_EQ(0, harnessStuckCount());
  appShutdown();
}

// The events a long run lets in may ask for the same script again (its menu
// item): that run is refused with a message while the first goes on, and
// Escape then stops the first.
TEST_F(ScriptStopTest, AScriptIsNotRunAgainWhileItRuns)
{
  testWriteFile(dir + "/scripts/loop.zvs", scriptOfKind("zvmCommandScript"));
  start();
  ASSERT_EQ(1, modelScriptCount());
  static int timer;
  timer = timerAdd(1, [](void *) {
    timerRemove(timer);
    modelScriptRun(modelScriptNth(0));
    harnessKeyDown(0, ZVK_ESCAPE);
  }, NULL);
  harnessAdvance(2);
  int undos = modDoc.undoCount;
  auto t0 = std::chrono::steady_clock::now();
  modelScriptRun(modelScriptNth(0));
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count(), 1000);
  harnessKeyUp(0, ZVK_ESCAPE);
  harnessDrain();
  EXPECT_EQ(warned, (std::vector<std::string>{
                        "Zevora Script|The script loop.zvs is running: it can be run again once it has ended.",
                        "Zevora Script Error|Script loop.zvs : Stopped by the user"}));
  EXPECT_LE(modDoc.undoCount, undos + 1);
  appShutdown();
}

// The debugger's Run of zvmMain (Call ..., then Run (F5)) with Escape held
// stops where the loop stands: the arrow on its line, the debugger's status
// line naming the script and the line; Escape released, the window closes
// and the modeler runs scripts again.
TEST_F(ScriptStopTest, TheDebuggersRunStopsByEscapeWhereTheLoopStands)
{
  testWriteFile(dir + "/scripts/loop.zvs", scriptOfKind("zvmCommandScript"));
  start();
  ASSERT_EQ(1, modelScriptCount());
  modelScriptDef *loop = modelScriptNth(0);
  std::chrono::steady_clock::time_point t0;
  long ms = -1;
  std::string status;
  int line = -1;
  uikitIdleSteps({
      [] { stddlgClickButton("Ok"); },  // the chooser's only script
      [] {
        ASSERT_TRUE(dbgDialog());
        uikitClickObj(stddlgFind(dbgDialog(), GO_BUTTON, "Call ..."));
      },
      [] {
        graphObjDef *combo = stddlgNth(functionCallDialog(), GO_COMBO, 0);
        for (int i = 0; combo->combo.items[i]; i++)
          if (!strcmp(combo->combo.items[i], "zvmMain"))
            combo->combo.selected = i;
        combo->combo.callback(combo);
        stddlgClickButton("Call");
      },
      [&] {
        harnessKeyDown(dbgWindowKey(), ZVK_ESCAPE);
        t0 = std::chrono::steady_clock::now();
        uikitClickObj(stddlgFind(dbgDialog(), GO_BUTTON, "Run (F5)"));
      },
      [&] {
        ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        status = stddlgNth(dbgDialog(), GO_CAPTION, 0)->caption.label;
        line = dbgSource()->currentLine + 1;
        harnessKeyUp(dbgWindowKey(), ZVK_ESCAPE);
        harnessUserClose(dbgWindowKey());
      },
  });
  scriptMenuDebug(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_GE(ms, 0);
  EXPECT_LT(ms, 1000);
  EXPECT_TRUE(line >= 9 && line <= 11) << line;  // the loop: its while, body and end
  EXPECT_EQ("Script loop.zvs : Stopped by the user at line " + std::to_string(line), status);
  EXPECT_EQ(0, loop->context->debugging);
  EXPECT_EQ(NULL, dbgDialog());

  // The modeler answers: the script runs from its menu item, and Escape
  // stops it there too.
  warned.clear();
  graphObjDef *menu = mainMenu(MENU_SCRIPT);
  menu->menu.current = menu->menu.count - 1;
  EXPECT_LT(escapeDuring([&] { runCommandScriptItem(menu); }), 1000);
  EXPECT_EQ(warned, (std::vector<std::string>{"Zevora Script Error|Script loop.zvs : Stopped by the user"}));
  EXPECT_EQ(0, harnessStuckCount());
  appShutdown();
}

}  // namespace
