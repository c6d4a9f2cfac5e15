// Script items: each kind in its menu (or nowhere), labels from the menu
// string or the path, replacement on reload keeping place and label, script
// texture generators, the 64-item bound and the Script > Scripts commands.
// The scripts are real ones, loaded from a folder by the script host.
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "resource.h"
#include "scriptmenu.h"
#include "scriptrun.h"
#include "startup.h"
#include "testkit.h"
#include "texgen.h"
#include "texscript.h"
#include "zvmem.h"
#include "zvmhost.h"

namespace {

int generatorsFreed;

class ScriptMenuTest : public appTest {
 protected:
  std::string dir;
  int written = 0;
  void SetUp() override
  {
    appTest::SetUp();
    appkitPlainWidgets();
    // The menu layer over the script host, without the rest of start-up.
    scriptCommandsInstall();
    modelHostInstall();
    sceneHooks.textureGeneratorFree = [](textureGeneratorDef *g) {
      generatorsFreed++;
      textureGeneratorFree(g);
    };
    generatorsFreed = 0;
    dir = testTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override
  {
    textureGeneratorListDef *gens = &modDoc.textureGenerators;
    for (int i = 0; i < gens->count; i++)
      textureGeneratorFree(gens->generators[i]);
    if (gens->generators)
      memFree(gens->generators);
    gens->generators = NULL;
    gens->count = 0;
    modelScriptReset();
    texGenReset();
    scriptMenuReset();
    startupReset();
    appTest::TearDown();
  }
  // Writes a script of that kind whose main entry leaves name.ran in the
  // folder and whose menu string, when given, comes from its .rc file.  The
  // folder loads its files by name, each in front of the ones before, and
  // the menus take them front first: the names count down so that the
  // scripts reach the menus in the order written.  The file's path.
  std::string write(const char *kind, const char *name, const char *menuString = NULL)
  {
    std::string file = dir + "/" + std::to_string(900 - written++) + name;
    std::string text = std::string("funcdef zvmScriptType zvmGetScriptType(void) { return ") + kind + "; }\n";
    if (!strcmp(kind, "zvmMaterialScript"))
      text += "funcdef void zvmGenerateTexture(point3d pos, vector3d normal)\n{\n}\n";
    else
      text += "funcdef void zvmMain(void)\n{\n  vardef writeFile w;\n  w = writeFileTextNew(\"" + dir + "/" + name +
              ".ran\");\n  writeFileClose(w);\n}\n";
    if (menuString) {
      text += "funcdef string zvmGetScriptStringRc(void) { return \"label\"; }\n";
      testWriteFile(file + ".rc", std::string("label = ") + menuString + "\n");
    }
    testWriteFile(file + ".zvs", text);
    return file + ".zvs";
  }
  bool ran(const char *name) { return access((dir + "/" + name + ".ran").c_str(), F_OK) == 0; }
  // The loaded script written under that name.
  modelScriptDef *script(const char *name)
  {
    for (int i = 0; i < modelScriptCount(); i++) {
      const char *file = modelScriptFileName(modelScriptNth(i)->path);
      if (!strcmp(file + 3, (std::string(name) + ".zvs").c_str()))
        return modelScriptNth(i);
    }
    return NULL;
  }
  // The script owning the document's generator i.
  static modelScriptDef *generatorScript(int i)
  {
    return scriptTextureGeneratorScript(modDoc.textureGenerators.generators[i]);
  }
  // Clicks item i of a menu as the toolkit does: current set while the
  // item's callback runs.
  static int click(graphObjDef *menu, int i)
  {
    menu->menu.current = i;
    return menu->menu.items[i].callback(menu);
  }
};

TEST_F(ScriptMenuTest, EachKindGoesToItsMenuInLoadOrder)
{
  write("zvmExportScript", "exp", "Export to POV");
  write("zvmExportScript", "bare");
  write("zvmCommandScript", "one", "First command");
  write("zvmCommandScript", "two", "Second command");
  write("zvmCreateObjScript", "gear", "Gear");
  write("zvmModifierScript", "bend", "Bend");
  write("zvmImportScript", "in", "Import");
  write("zvmFaceScript", "face", "Face");
  write("zvmMaterialScript", "wood", "Wood");
  loadScriptFolder(dir.c_str());  // as start-up does
  ASSERT_EQ(9, modelScriptCount());
  modelScriptDef *exportNamed = script("exp"), *exportBare = script("bare"), *cmd2 = script("two");

  struct {
    graphObjDef *menu;
    int count;
    int at;
    modelScriptDef *script;
    std::string label;
    graphObjCallbackFn callback;
  } cases[] = {
      {mainPopup(POPUP_EXPORT), 8, 6, exportNamed, "Export to POV", runScriptMenuItem},
      {mainPopup(POPUP_EXPORT), 8, 7, exportBare, exportBare->path, runScriptMenuItem},
      {mainMenu(MENU_SCRIPT), 4, 2, script("one"), "First command", runCommandScriptItem},
      {mainMenu(MENU_SCRIPT), 4, 3, cmd2, "Second command", runCommandScriptItem},
      {mainPopup(POPUP_SCRIPTED_OBJECTS), 1, 0, script("gear"), "Gear", runScriptMenuItem},
      {mainPopup(POPUP_MODIFIERS), 7, 6, script("bend"), "Bend", runScriptMenuItem},
  };
  for (auto &c : cases) {
    EXPECT_EQ(c.count, c.menu->menu.count) << c.label;
    const menuItemDef &it = c.menu->menu.items[c.at];
    EXPECT_EQ(c.label, it.label);
    EXPECT_EQ(1, it.kind) << c.label;
    EXPECT_EQ((void *)c.script, it.itemData) << c.label;
    EXPECT_EQ(c.callback, it.callback) << c.label;
    EXPECT_EQ(nullptr, it.submenu) << c.label;
    EXPECT_EQ(c.script, menuItemScript(&it)) << c.label;
  }
  // Built-in items hold rc keys, never scripts.
  EXPECT_EQ(nullptr, menuItemScript(&mainMenu(MENU_SCRIPT)->menu.items[0]));
  EXPECT_EQ(nullptr, menuItemScript(&mainPopup(POPUP_EXPORT)->menu.items[0]));
  // Import and face scripts are nowhere; the rest of the menus are untouched.
  EXPECT_EQ(8, mainPopup(POPUP_IMPORT)->menu.count);
  EXPECT_STREQ("Scripts", mainMenu(MENU_SCRIPT)->menu.items[0].label);
  ASSERT_EQ(1, modDoc.textureGenerators.count);
  EXPECT_EQ(script("wood"), generatorScript(0));

  // A click runs the item's own script.
  EXPECT_EQ(1, click(mainMenu(MENU_SCRIPT), 3));
  EXPECT_EQ(1, click(mainPopup(POPUP_EXPORT), 6));
  EXPECT_TRUE(ran("two"));
  EXPECT_TRUE(ran("exp"));
  EXPECT_FALSE(ran("one"));
  EXPECT_FALSE(ran("bare"));
}

TEST_F(ScriptMenuTest, ReloadPutsTheNewScriptInTheOldItemsPlace)
{
  write("zvmModifierScript", "bend", "Bend");
  write("zvmModifierScript", "twist", "Twist more");
  write("zvmMaterialScript", "wood");
  write("zvmMaterialScript", "rock");
  loadScriptFolder(dir.c_str());
  modelScriptDef *bend = script("bend"), *twist = script("twist"), *wood = script("wood");
  graphObjDef *mods = mainPopup(POPUP_MODIFIERS);
  ASSERT_EQ(8, mods->menu.count);

  // The reloaded file has another menu string: the item keeps its label.
  testWriteFile(std::string(twist->path).substr(0, strlen(twist->path) - 4) + ".rc", "label = Renamed\n");
  modelScriptDef *twist2 = modelScriptReload(twist);
  ASSERT_TRUE(twist2);
  EXPECT_EQ(twist2, script("twist"));
  EXPECT_EQ(8, mods->menu.count);
  EXPECT_EQ((void *)bend, mods->menu.items[6].itemData);
  EXPECT_EQ((void *)twist2, mods->menu.items[7].itemData);
  EXPECT_STREQ("Twist more", mods->menu.items[7].label);

  // A material script's generator is replaced at its position.
  modelScriptDef *rock2 = modelScriptReload(script("rock"));
  ASSERT_TRUE(rock2);
  ASSERT_EQ(2, modDoc.textureGenerators.count);
  EXPECT_EQ(wood, generatorScript(0));
  EXPECT_EQ(rock2, generatorScript(1));
  EXPECT_EQ(1, generatorsFreed);

  // Kind mismatch, unknown replaced, NULL script: nothing changes.
  modelScriptDef *other = modelScriptLoad(write("zvmCommandScript", "c").c_str());
  modelScriptDef *stranger = modelScriptLoad(write("zvmModifierScript", "x").c_str());
  ASSERT_TRUE(other && stranger);
  registerScriptMenuItem(other, bend);
  registerScriptMenuItem(other, stranger);
  registerScriptMenuItem(NULL, bend);
  EXPECT_EQ((void *)bend, mods->menu.items[6].itemData);
  EXPECT_EQ(8, mods->menu.count);
  EXPECT_EQ(2, mainMenu(MENU_SCRIPT)->menu.count);
  modelScriptFree(other);
  modelScriptFree(stranger);
}

TEST_F(ScriptMenuTest, AFullMenuLeavesFurtherScriptsOut)
{
  graphObjDef *menu = mainMenu(MENU_SCRIPT);
  for (int i = 0; i < 63; i++)
    write("zvmCommandScript", ("c" + std::to_string(i)).c_str(), "Command");
  loadScriptFolder(dir.c_str());
  EXPECT_EQ(64, menu->menu.count);
  EXPECT_EQ((void *)script("c61"), menu->menu.items[63].itemData);
}

TEST_F(ScriptMenuTest, ScriptsCommandsChooseAScriptFirst)
{
  // The chooser is a dialog over the main window.
  appkitOpenMain(780, 600);
  write("zvmImportScript", "in");
  loadScriptFolder(dir.c_str());
  // Cancelled chooser: nothing runs and no script tool opens (it would wait
  // for steps that are not there).
  for (int cmd : {CMD_scriptRun, CMD_scriptDebug, CMD_scriptEdit, CMD_scriptReload}) {
    uikitIdleSteps({[] { stddlgClickButton("Cancel"); }});
    EXPECT_EQ(1, appCommandRun(cmd, NULL));
    EXPECT_EQ(0, uikitIdleStepsLeft()) << appCommandName(cmd);
  }
  EXPECT_FALSE(ran("in"));
  modelScriptDef *in = script("in");
  EXPECT_TRUE(in);
  // Chosen: Run runs the main entry whatever the kind.
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  EXPECT_EQ(1, appCommandRun(CMD_scriptRun, NULL));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_TRUE(ran("in"));
  EXPECT_EQ(in, script("in"));
}

}  // namespace
