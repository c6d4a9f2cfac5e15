// Model scripts in the running program: start-up on an installation whose
// scripts folder holds a script of several kinds, the Script menu's command
// script run from its item, Script > Scripts > Run and Reload through the
// chooser, Load, and a create-object script becoming the script tool.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "csg3d.h"
#include "iconart.h"
#include "mainwin.h"
#include "mateditor.h"
#include "material.h"
#include "menus.h"
#include "meshkit.h"
#include "moddoc.h"
#include "modobj.h"
#include "paramarea.h"
#include "paths.h"
#include "scenemat.h"
#include "scrctx.h"
#include "scriptmenu.h"
#include "scriptrun.h"
#include "scrparam.h"
#include "startup.h"
#include "testkit.h"
#include "texgen.h"
#include "toolbox.h"
#include "toolid.h"
#include "zvmem.h"

namespace {

class ScriptRunTest : public shellStartTest {
 protected:
  std::string dir;
  void TearDown() override
  {
    unsetenv("ZV_NO_SCRIPTS");
    modelScriptReset();
    shellStartTest::TearDown();
  }
  // A script of kind whose main entry writes the file out (in dir).
  std::string script(const char *kind, const char *out, const std::string &more = "")
  {
    return std::string("funcdef zvmScriptType zvmGetScriptType(void)\n{\n  return ") + kind +
           ";\n}\nfuncdef void zvmMain(void)\n{\n  vardef writeFile w;\n  w = writeFileTextNew(\"" + dir + "/" +
           out + "\");\n  writeFileClose(w);\n}\n" + more;
  }
  bool ran(const char *out) { return access((dir + "/" + out).c_str(), F_OK) == 0; }
  void start()
  {
    ASSERT_EQ(1, startInFolder(dir));
  }
  void SetUp() override
  {
    shellStartTest::SetUp();
    dir = testTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    mkdir((dir + "/scripts").c_str(), 0755);
  }
};

graphObjDef *lastItemMenu(int menuIndex, modelScriptDef **script)
{
  graphObjDef *menu = mainMenu(menuIndex);
  *script = menu && menu->menu.count > 0 ? menuItemScript(&menu->menu.items[menu->menu.count - 1]) : NULL;
  return menu;
}

TEST_F(ScriptRunTest, StartUpLoadsTheFolderAndTheMenusRunTheScripts)
{
  testWriteFile(dir + "/scripts/calc.zvs",
                script("zvmCommandScript", "cmd.txt",
                       "funcdef string zvmGetScriptStringRc(void)\n{\n  return \"calcLabel\";\n}\n"));
  testWriteFile(dir + "/scripts/calc.rc", "calcLabel = Calculator\n");
  testWriteFile(dir + "/scripts/gear.zvs", script("zvmCreateObjScript", "gear.txt"));
  testWriteFile(dir + "/scripts/zimport.zvs", script("zvmImportScript", "import.txt"));
  testWriteFile(dir + "/extra.zvs", script("zvmCommandScript", "extra.txt"));
  start();
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(3, modelScriptCount());
  EXPECT_STREQ("zimport.zvs", modelScriptFileName(modelScriptNth(0)->path));

  // The command script's item in the Script menu, labelled from its .rc.
  modelScriptDef *calc = NULL;
  graphObjDef *menu = lastItemMenu(MENU_SCRIPT, &calc);
  ASSERT_TRUE(calc);
  EXPECT_STREQ("Calculator", menu->menu.items[menu->menu.count - 1].label);
  menu->menu.current = menu->menu.count - 1;
  runCommandScriptItem(menu);
  EXPECT_TRUE(ran("cmd.txt"));

  // An import script does nothing from its kind; "Run ..." runs its main
  // entry (the chooser's first row is the newest script).
  modelScriptRun(modelScriptNth(0));
  EXPECT_FALSE(ran("import.txt"));
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  scriptMenuRun(NULL);
  EXPECT_TRUE(ran("import.txt"));

  // Reload keeps the place in the list and in the menu.
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  modelScriptDef *old = modelScriptNth(0);
  scriptMenuReload(NULL);
  EXPECT_NE(old, modelScriptNth(0));
  EXPECT_STREQ("zimport.zvs", modelScriptFileName(modelScriptNth(0)->path));
  EXPECT_EQ(3, modelScriptCount());

  // A loaded script is at the front of the list but in no menu.
  int items = menu->menu.count;
  ASSERT_TRUE(modelScriptLoadAndAdd((dir + "/extra.zvs").c_str()));
  EXPECT_EQ(4, modelScriptCount());
  EXPECT_STREQ("extra.zvs", modelScriptFileName(modelScriptNth(0)->path));
  EXPECT_EQ(items, menu->menu.count);

  // The create-object script becomes the script tool, named in the log's
  // line and the undo step.
  modelScriptDef *gear = modelScriptNth(2);
  ASSERT_STREQ("gear.zvs", modelScriptFileName(gear->path));
  int undos = modDoc.undoCount;
  modelScriptRun(gear);
  EXPECT_EQ(gear, modDoc.paramScript);
  EXPECT_EQ(TOOL_MODIFIER_SCRIPT, modDoc.toolId);
  EXPECT_STREQ("gear", modelScriptToolName());
  ASSERT_EQ(undos + 1, modDoc.undoCount);
  bool named = false;
  for (const undoEntryDef &e : modDoc.undoRing)
    named |= e.message && std::string(e.message) == "script Create Object gear";
  EXPECT_TRUE(named);
  // Reloading the tool's script ends the tool first.
  EXPECT_TRUE(modelScriptReload(gear));
  EXPECT_EQ(NULL, modDoc.paramScript);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  appShutdown();
  EXPECT_EQ(0, modelScriptCount());
}

// A script run through Script > Scripts > Run ... that changes the scene
// leaves the views showing the change, as its menu item does: the user sees
// the result at once and does not run it again.
TEST_F(ScriptRunTest, RunShowsWhatTheScriptChanged)
{
  testWriteFile(dir + "/scripts/drop.zvs",
                "funcdef zvmScriptType zvmGetScriptType(void)\n{\n  return zvmCommandScript;\n}\n"
                "funcdef void zvmMain(void)\n{\n  zvmObjectFree(zvmObjectIteratorNthElem(zvmGetObjects(), 0));\n}\n");
  start();
  ASSERT_EQ(1, modelScriptCount());
  modObjNew(&modDoc, CSG3D_MESH, "box", meshkitBox(-20, -20, -20, 20, 20, 20));
  refreshAll();
  ASSERT_TRUE(appkitViewsShowTheScene());
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  scriptMenuRun(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(0, listCount(modDoc.objects));
  EXPECT_TRUE(appkitViewsShowTheScene());
  appShutdown();
}

// A builtin's refusal inside a script run from the Script menu reaches the
// user: the status line names the script and the refusal, a warning says it
// where each run ends, and the log keeps it.  A later run without errors
// takes the refusal off the status line, and only that text.
TEST_F(ScriptRunTest, ARefusalInsideAMenuRunReachesTheStatusLine)
{
  testWriteFile(dir + "/scripts/refuse.zvs",
                "funcdef zvmScriptType zvmGetScriptType(void)\n{\n  return zvmCommandScript;\n}\n"
                "funcdef void zvmMain(void)\n{\n  vardef zvmObject m;\n"
                "  m = zvmObjectToMesh(zvmObjectIteratorNthElem(zvmGetObjects(), 0), 2147483647);\n}\n");
  start();
  ASSERT_EQ(1, modelScriptCount());
  static std::vector<std::string> warned;
  warned.clear();
  modelScriptSetWarn([](const char *title, const char *text) { warned.push_back(std::string(title) + "|" + text); });
  modObjDef *o = modObjNew(&modDoc, CSG3D_MESH, "box", meshkitBox(-1, -1, -1, 1, 1, 1));
  ASSERT_TRUE(o);
  o->def.type = CSG3D_SDS;
  modelScriptDef *s = NULL;
  graphObjDef *menu = lastItemMenu(MENU_SCRIPT, &s);
  ASSERT_TRUE(s);
  menu->menu.current = menu->menu.count - 1;
  runCommandScriptItem(menu);
  const std::string text =
      "Script refuse.zvs : sdsLevel: 2147483647 would make more than 16777216 faces, the limit of one request.";
  EXPECT_EQ(text, getStatusText());
  EXPECT_EQ(warned, (std::vector<std::string>{"Zevora Script Error|" + text}));
  // Run again, the same error warns again: the user asked for the run.
  setStatusText(NULL);
  runCommandScriptItem(menu);
  EXPECT_EQ(text, getStatusText());
  EXPECT_EQ(2u, warned.size());
  o->def.type = CSG3D_MESH;
  runCommandScriptItem(menu);
  EXPECT_STREQ("", getStatusText());
  EXPECT_EQ(2u, warned.size());
  setStatusText("Import OBJ : Cannot open file.");
  runCommandScriptItem(menu);
  EXPECT_STREQ("Import OBJ : Cannot open file.", getStatusText());
  o->def.type = CSG3D_SDS;
  runCommandScriptItem(menu);
  EXPECT_EQ(text, getStatusText());
  EXPECT_EQ(3u, warned.size());
  appShutdown();
}

// The script tool runs its script again at each edit of its panel: a run-time
// error warns at the tool's first run and not again while the runs repeat it
// (the status line keeps it); the tool started anew warns again.
TEST_F(ScriptRunTest, TheScriptToolWarnsOnceOfAnErrorItsEditsRepeat)
{
  testWriteFile(dir + "/scripts/divide.zvs",
                "funcdef zvmScriptType zvmGetScriptType(void)\n{\n  return zvmCreateObjScript;\n}\n"
                "funcdef void zvmMain(void)\n{\n  vardef int zero;\n  vardef int n;\n  zero = 0;\n"
                "  n = 5 / zero;\n}\n");
  start();
  ASSERT_EQ(1, modelScriptCount());
  static std::vector<std::string> warned;
  warned.clear();
  modelScriptSetWarn([](const char *title, const char *) { warned.push_back(title); });
  modelScriptRun(modelScriptNth(0));
  ASSERT_EQ(TOOL_MODIFIER_SCRIPT, modDoc.toolId);
  EXPECT_EQ(warned, (std::vector<std::string>{"Zevora Script Error"}));
  const std::string text = "Script divide.zvs : Division by 0";
  EXPECT_EQ(text, getStatusText());
  scriptParamsChanged(NULL);
  refreshParamArea();
  EXPECT_EQ(1u, warned.size());
  EXPECT_EQ(text, getStatusText());
  modifierScriptCancel(NULL);
  modelScriptRun(modelScriptNth(0));
  EXPECT_EQ(2u, warned.size());
  appShutdown();
}

// The script tool's runs build their objects' edges with the "Update edges"
// progress: each run gives the status line back when it ends.
TEST_F(ScriptRunTest, TheScriptToolLeavesNoProgressOnTheStatusLine)
{
  testWriteFile(dir + "/scripts/fan.zvs",
                "funcdef zvmScriptType zvmGetScriptType(void)\n{\n  return zvmCreateObjScript;\n}\n"
                "funcdef void zvmMain(void)\n{\n"
                "  vardef point3dDArray v;\n  vardef zvmFaceDArray f;\n  vardef zvmFace face;\n"
                "  vardef point3d p;\n  vardef int i;\n  vardef zvmObject o;\n"
                "  v = point3dDArrayNew(3);\n"
                "  p = point3dNew();\n  point3dDArraySetNthElem(v, 0, p);\n"
                "  p = point3dNew();\n  point3dSetX(p, 2.0);\n  point3dDArraySetNthElem(v, 1, p);\n"
                "  p = point3dNew();\n  point3dSetY(p, 2.0);\n  point3dDArraySetNthElem(v, 2, p);\n"
                "  f = zvmFaceDArrayNew(60);\n"
                "  for (i = 0; i < 60; i += 1) {\n    face = zvmFaceNew(3);\n"
                "    zvmFaceSetNthVertexIndex(face, 1, 1);\n    zvmFaceSetNthVertexIndex(face, 2, 2);\n"
                "    zvmFaceDArraySetNthElem(f, i, face);\n  }\n"
                "  o = zvmObjectNew(\"fan\", v, f);\n}\n");
  start();
  ASSERT_EQ(1, modelScriptCount());
  goProgressDef *bar = &getProgressBar()->progress;
  modelScriptRun(modelScriptNth(0));
  ASSERT_EQ(TOOL_MODIFIER_SCRIPT, modDoc.toolId);
  ASSERT_EQ(1, listCount(modDoc.objects));
  EXPECT_EQ(60, ((modObjDef *)modDoc.objects->item)->mesh.nbFaces);
  EXPECT_STREQ("Update edges :", bar->valueText);  // it was shown
  EXPECT_EQ(0, bar->total);
  EXPECT_EQ(0, bar->done);
  appShutdown();
}

// A material script runs once per texel and keeps its run-time errors until
// the work that made the textures ends: the material editor's previews and
// the material panel putting the material on faces tell them there, once,
// and the panel's status line shows its text again.
TEST_F(ScriptRunTest, ATextureScriptsErrorsReachTheUserWhereItsTexturesAreMade)
{
  testWriteFile(dir + "/scripts/broken.zvs",
                "funcdef zvmScriptType zvmGetScriptType(void)\n{\n  return zvmMaterialScript;\n}\n"
                "funcdef void zvmInit(void)\n{\n  zvmScriptIdentifier = \"test.broken\";\n}\n"
                "funcdef void zvmGenerateTexture(point3d pos, vector3d normal)\n{\n"
                "  vardef int zero;\n  vardef int n;\n  zero = 0;\n  n = 5 / zero;\n"
                "  zvmDiffuseColor = intToRgbColor(n);\n}\n");
  start();
  ASSERT_EQ(1, modDoc.textureGenerators.count);
  static std::vector<std::string> warned;
  warned.clear();
  modelScriptSetWarn([](const char *title, const char *) { warned.push_back(title); });
  rawMaterialDef *mat = (rawMaterialDef *)memCalloc(1, sizeof(rawMaterialDef));
  mat->id = 10;
  mat->name = memStrdup("broken");
  mat->ext = modMatNew();
  mat->ext->generator = textureGeneratorDup(modDoc.textureGenerators.generators[0]);
  mat->ext->density = 4.0f;
  listAppend(&modDoc.materials, mat);
  const std::string error = "Script broken.zvs : Division by 0";

  // The editor's swatch and sphere preview, made as it opens.
  uikitIdleSteps({[] { uikitClickObj(&materialEditor.ok); }});
  EXPECT_EQ(mat, materialEdit(mat));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(warned, (std::vector<std::string>{"Zevora Script Error"}));
  EXPECT_EQ(0, modelScriptReportRunErrors()) << "nothing is left for a later report";

  // The panel puts the material on the selected cube.
  modObjDef *cube = modObjNew(&modDoc, CSG3D_MESH, "cube", meshkitCube());
  ASSERT_TRUE(cube);
  selectionClear(&modDoc);
  modDoc.selKind = SEL_OBJECTS;
  listAppend(&modDoc.selection, selectionNew(cube));
  warned.clear();
  materialPanelApply(mat);
  EXPECT_EQ(mat, face3dMaterial(&cube->mesh.faces[0]));
  EXPECT_EQ(warned, (std::vector<std::string>{"Zevora Script Error"}));
  EXPECT_EQ(0u, std::string(getStatusText()).rfind(error, 0)) << getStatusText();
  EXPECT_EQ(0, getProgressBar()->progress.total) << "the status line shows its text again";
  EXPECT_EQ(0, modelScriptReportRunErrors());
  appShutdown();
}

TEST_F(ScriptRunTest, TheScriptsCanBeLeftOutAtStartUp)
{
  testWriteFile(dir + "/scripts/calc.zvs", script("zvmCommandScript", "cmd.txt"));
  setenv("ZV_NO_SCRIPTS", "1", 1);
  start();
  EXPECT_EQ(0, modelScriptCount());
  appShutdown();
}

// A script whose file now declares another kind is reloaded (by "Reload
// ..." or by the editor's compile): the menu item that ran the old record
// runs the new one, and never the freed old record.
TEST_F(ScriptRunTest, AReloadThatChangesTheKindKeepsTheItemOnTheNewRecord)
{
  testWriteFile(dir + "/scripts/calc.zvs", script("zvmCommandScript", "cmd.txt"));
  start();
  ASSERT_EQ(1, modelScriptCount());
  modelScriptDef *calc = NULL;
  graphObjDef *menu = lastItemMenu(MENU_SCRIPT, &calc);
  ASSERT_TRUE(calc);
  int item = menu->menu.count - 1;
  testWriteFile(dir + "/scripts/calc.zvs", script("zvmExportScript", "export.txt"));
  modelScriptDef *fresh = modelScriptReload(calc);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh, menuItemScript(&menu->menu.items[item]));
  menu->menu.current = item;
  runCommandScriptItem(menu);
  EXPECT_TRUE(ran("export.txt"));
  EXPECT_FALSE(ran("cmd.txt"));
  appShutdown();
}

// A script waiting in a builtin that lets window events run while the user
// reloads it (from the menu or the editor's Compile): its context must
// outlive the call, so the reload is refused with a message and the script
// goes on to the end of its run.
std::vector<std::string> reloadWarnings;

TEST_F(ScriptRunTest, AScriptIsNotReloadedWhileItRuns)
{
  testWriteFile(dir + "/scripts/waits.zvs",
                "funcdef zvmScriptType zvmGetScriptType(void) { return zvmCommandScript; }\n"
                "funcdef void zvmMain(void)\n{\n  vardef writeFile w;\n  wait(10);\n"
                "  w = writeFileTextNew(\"" + dir + "/after.txt\");\n  writeFileClose(w);\n}\n");
  start();
  ASSERT_EQ(1, modelScriptCount());
  static modelScriptDef *s;
  graphObjDef *menu = lastItemMenu(MENU_SCRIPT, &s);
  ASSERT_TRUE(s);
  reloadWarnings.clear();
  modelScriptSetWarn([](const char *, const char *text) { reloadWarnings.push_back(text); });
  static modelScriptDef *reloaded;
  reloaded = s;
  uikitIdleSteps({[] { reloaded = modelScriptReload(s); }});
  menu->menu.current = menu->menu.count - 1;
  runCommandScriptItem(menu);
  EXPECT_EQ(NULL, reloaded);
  EXPECT_EQ(s, modelScriptNth(0));
  EXPECT_TRUE(ran("after.txt"));
  ASSERT_EQ(1u, reloadWarnings.size());
  EXPECT_EQ("The script waits.zvs is running: it can be reloaded once it has ended.", reloadWarnings[0]);
  // Once it has returned, the reload goes through.
  EXPECT_TRUE(modelScriptReload(s));
  EXPECT_NE(s, modelScriptNth(0));
  modelScriptSetWarn(NULL);
  appShutdown();
}

// "Debug ..." on a script whose call waits likewise: the debugger would run
// or step the VM from where that call stands, so it is refused with a
// message, and the script goes on to the end of its run outside debug mode.
TEST_F(ScriptRunTest, AScriptIsNotDebuggedWhileItRuns)
{
  testWriteFile(dir + "/scripts/waits.zvs",
                "funcdef zvmScriptType zvmGetScriptType(void) { return zvmCommandScript; }\n"
                "funcdef void zvmMain(void)\n{\n  vardef writeFile w;\n  wait(10);\n"
                "  w = writeFileTextNew(\"" + dir + "/after.txt\");\n  writeFileClose(w);\n}\n");
  start();
  static modelScriptDef *s;
  graphObjDef *menu = lastItemMenu(MENU_SCRIPT, &s);
  ASSERT_TRUE(s);
  reloadWarnings.clear();
  modelScriptSetWarn([](const char *, const char *text) { reloadWarnings.push_back(text); });
  uikitIdleSteps({[] { modelScriptDebug(s); }});
  menu->menu.current = menu->menu.count - 1;
  runCommandScriptItem(menu);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_TRUE(ran("after.txt"));
  EXPECT_FALSE(s->context->debugging);
  ASSERT_EQ(1u, reloadWarnings.size());
  EXPECT_EQ("The script waits.zvs is running: it can be debugged once it has ended.", reloadWarnings[0]);
  modelScriptSetWarn(NULL);
  appShutdown();
}

// The script tool.  A create-object script runs its zvmInit (its identity is
// read again after it), shows the default icon and its name on the mode
// button and the four-row toolbox; the tool's start and each refresh of the
// parameter area run its main entry; Ok ends it (zvmClose runs).  A
// modifier script needs a selection, pushes a history step on the first
// selected object and shows its help text as tip; Cancel ends it.
TEST_F(ScriptRunTest, TheScriptToolRunsAtEachRefreshUntilItsEndRows)
{
  testWriteFile(dir + "/scripts/gear.zvs",
                script("zvmCreateObjScript", "gear.txt",
                       "funcdef void zvmClose(void)\n{\n  vardef writeFile w;\n  w = writeFileTextNew(\"" + dir +
                           "/closed.txt\");\n  writeFileClose(w);\n}\n"
                           "funcdef void zvmInit(void)\n{\n  zvmScriptIdentifier = \"gearId\";\n}\n"));
  testWriteFile(dir + "/scripts/twist.zvs",
                script("zvmModifierScript", "twist.txt",
                       "funcdef string zvmGetScriptHelpRc(void)\n{\n  return \"twistHelp\";\n}\n"));
  testWriteFile(dir + "/scripts/twist.rc", "twistHelp = Twists the object\n");
  start();
  ASSERT_EQ(2, modelScriptCount());
  modelScriptDef *twist = modelScriptNth(0), *gear = modelScriptNth(1);
  const toolButtonDef &mode = getModeSelectorToolbox()->toolBar.buttons[0];
  const goToolBarDef &box = getModeToolbox()->toolBar;

  EXPECT_EQ(NULL, gear->identifier);
  modelScriptRun(gear);
  EXPECT_STREQ("gearId", gear->identifier);  // read again after its zvmInit
  EXPECT_STREQ("gear", mode.tip);
  EXPECT_EQ(iconArtBuiltin("scriptobj.tga"), mode.icon);
  ASSERT_EQ(4, box.count);
  EXPECT_TRUE(box.buttons[0].icon && !box.buttons[1].icon && box.buttons[2].icon && box.buttons[3].icon);
  EXPECT_TRUE(ran("gear.txt"));  // its first run comes with the tool
  box.buttons[2].callback(getModeToolbox());
  EXPECT_TRUE(ran("closed.txt"));
  EXPECT_EQ(NULL, modDoc.paramScript);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  unlink((dir + "/gear.txt").c_str());
  refreshParamArea();
  EXPECT_FALSE(ran("gear.txt"));

  int undos = modDoc.undoCount;
  modelScriptRun(twist);  // nothing selected: nothing happens
  EXPECT_EQ(NULL, modDoc.paramScript);
  EXPECT_EQ(undos, modDoc.undoCount);
  modObjDef *o = modObjNew(&modDoc, CSG3D_BOX, "box", meshkitBox(-1, -1, -1, 1, 1, 1));
  ASSERT_TRUE(o);
  listAppend(&modDoc.selection, selectionNew(o));
  modelScriptRun(twist);
  EXPECT_EQ(twist, modDoc.paramScript);
  EXPECT_EQ(undos + 1, modDoc.undoCount);
  EXPECT_EQ(CSG3D_MESH, o->def.type);
  EXPECT_EQ(CSG3D_OP_DEFORM, o->def.opId);
  EXPECT_EQ(1, o->def.childCount);
  EXPECT_STREQ("Twists the object", mode.tip);
  EXPECT_EQ(iconArtBuiltin("scriptmod.tga"), mode.icon);
  EXPECT_TRUE(ran("twist.txt"));
  box.buttons[3].callback(getModeToolbox());
  EXPECT_EQ(NULL, modDoc.paramScript);
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  appShutdown();
}

// Every way out of the script tool ends it as its end rows do: File > Load,
// File > New, the mode selector and another script tool run its zvmClose
// and it is no longer the parameter script.
TEST_F(ScriptRunTest, EveryWayOutOfTheScriptToolEndsIt)
{
  for (const char *name : {"gear", "cog"})
    testWriteFile(dir + "/scripts/" + name + ".zvs",
                  script("zvmCreateObjScript", (std::string(name) + ".txt").c_str(),
                         "funcdef void zvmClose(void)\n{\n  vardef writeFile w;\n  w = writeFileTextNew(\"" + dir +
                             "/" + name + "closed.txt\");\n  writeFileClose(w);\n}\n"));
  start();
  ASSERT_EQ(2, modelScriptCount());
  modelScriptDef *gear = modelScriptNth(0)->path && strstr(modelScriptNth(0)->path, "gear") ? modelScriptNth(0)
                                                                                            : modelScriptNth(1);
  modelScriptDef *cog = gear == modelScriptNth(0) ? modelScriptNth(1) : modelScriptNth(0);
  std::string scene = dir + "/empty.3de";
  ASSERT_EQ(1, appSceneFile.save(&modDoc, scene.c_str()));
  const struct {
    const char *way;
    std::function<void()> leave;
  } ways[] = {
      {"File > Load", [&] { fileLoadPath(scene.c_str()); }},
      {"File > New", [] { appCommandRun(CMD_fileNew, NULL); }},
      {"the mode selector",
       [] {
         graphObjDef *selector = getModeSelectorToolbox();
         selector->toolBar.current = 2;
         onModeSelector(selector);
       }},
      {"another script tool", [&] { modelScriptRun(cog); }},
  };
  for (const auto &w : ways) {
    unlink((dir + "/gearclosed.txt").c_str());
    modelScriptRun(gear);
    ASSERT_EQ(gear, modDoc.paramScript) << w.way;
    ASSERT_EQ(TOOL_MODIFIER_SCRIPT, modDoc.toolId) << w.way;
    w.leave();
    EXPECT_TRUE(ran("gearclosed.txt")) << w.way;
    EXPECT_NE(gear, modDoc.paramScript) << w.way;
    if (modDoc.paramScript)
      modifierScriptCancel(NULL);
    EXPECT_EQ(NULL, modDoc.paramScript) << w.way;
  }
  appShutdown();
}

// Types text into the input of the dialog on top and answers Ok.
void answer(const char *text)
{
  dialogDef *top = stddlgTop();
  graphObjDef *input = top ? stddlgNth(top, GO_INPUT, 0) : NULL;
  if (!input) {
    ADD_FAILURE() << "no input dialog on top";
    return;
  }
  snprintf(input->input.text, GO_INPUT_CHARS, "%s", text);
  stddlgClickButton("Ok");
}

std::vector<std::string> loadWarnings;

// The installation's own scripts: every one loads without a message, and
// the vector calculator runs from its Script menu item, through "Run ..."
// and after "Reload ..." and "Load ...", with the answers typed in.
TEST_F(ScriptRunTest, TheShippedScriptsLoadAndTheCalculatorRuns)
{
  namespace fs = std::filesystem;
  fs::path scripts = fs::path(ZV_MODELER_EXE).parent_path().parent_path() / "scripts";
  int shipped = 0;
  for (const auto &e : fs::directory_iterator(scripts))
    shipped += e.path().extension() == ".zvs";
  loadWarnings.clear();
  modelScriptSetWarn([](const char *title, const char *text) { loadWarnings.push_back(std::string(title) + ": " + text); });
  ASSERT_EQ(1, startStaged("shipped"));
  EXPECT_EQ(shipped, modelScriptCount());
  for (const std::string &w : loadWarnings)
    ADD_FAILURE() << w;

  graphObjDef *menu = mainMenu(MENU_SCRIPT);
  ASSERT_TRUE(menu);
  int item = -1;
  for (int i = 0; i < menu->menu.count; i++) {
    modelScriptDef *s = menuItemScript(&menu->menu.items[i]);
    if (s && std::string(modelScriptFileName(s->path)) == "veccalc.zvs")
      item = i;
  }
  ASSERT_GE(item, 0);
  EXPECT_STREQ("Vector Calculator ...", menu->menu.items[item].label);

  static std::string shown;
  auto calculate = [](const char *a, const char *b) -> std::vector<std::function<void()>> {
    return {[a] { answer(a); }, [b] { answer(b); }, [] {
              shown = stddlgText();
              stddlgClickButton("Ok");
            }};
  };
  shown.clear();
  uikitIdleSteps(calculate("1 2 3", "4, 5, 6"));
  menu->menu.current = item;
  runCommandScriptItem(menu);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  for (const char *line : {"a + b = (5, 7, 9)\n", "a - b = (-3, -3, -3)\n", "a x b = (-3, 6, -3)\n", "a . b = 32\n"})
    EXPECT_NE(std::string::npos, shown.find(line)) << line << " in " << shown;

  // An empty answer ends it: nothing more is asked.
  uikitIdleSteps({[] { answer(" "); }});
  runCommandScriptItem(menu);
  EXPECT_EQ(0, uikitIdleStepsLeft());

  // Reload, then "Run ..." through the chooser (the newest script first).
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  scriptMenuReload(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(shipped, modelScriptCount());
  std::string loaded = (scripts / "veccalc.zvs").string();
  uikitIdleSteps({[loaded] { stddlgChooseFile(loaded); }});
  scriptMenuLoad(NULL);
  ASSERT_EQ(shipped + 1, modelScriptCount());
  EXPECT_STREQ("veccalc.zvs", modelScriptFileName(modelScriptNth(0)->path));
  std::vector<std::function<void()>> steps = {[] { stddlgClickButton("Ok"); }};
  for (auto &step : calculate("0 0 2", "0 3 0"))
    steps.push_back(step);
  shown.clear();
  uikitIdleSteps(steps);
  scriptMenuRun(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_NE(std::string::npos, shown.find("angle (degrees) = 90\n")) << shown;
  appShutdown();
  modelScriptSetWarn(NULL);
}

}  // namespace
