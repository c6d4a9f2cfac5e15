// Script items: each kind in its menu (or nowhere), labels from the menu
// string or the path, replacement on reload keeping place and label, script
// texture generators, the 64-item bound and the Script > Scripts commands.
#include <string.h>

#include <string>
#include <vector>

#include "appkit.h"
#include "resource.h"
#include "scriptmenu.h"
#include "startup.h"
#include "zvmem.h"

namespace {

// The test's own script and generator records, passed to the shell under the
// host's opaque types.
struct fakeScriptDef {
  int kind;
  const char *path;
  const char *menuString;  // NULL: no string resource
};
struct fakeGeneratorDef {
  modelScriptDef *script;
};
fakeScriptDef *F(const modelScriptDef *s) { return (fakeScriptDef *)s; }
fakeGeneratorDef *G(const textureGeneratorDef *g) { return (fakeGeneratorDef *)g; }

std::vector<modelScriptDef *> loaded;     // load order
std::vector<modelScriptDef *> ran;        // scripts run, in order
rcEntryDef rcEntry;
int generatorsFreed;

modelScriptDef *script(int kind, const char *path, const char *menuString = NULL)
{
  return (modelScriptDef *)new fakeScriptDef{kind, path, menuString};
}
void drop(modelScriptDef *s) { delete F(s); }

void installHost()
{
  scriptHostHooks.kind = [](const modelScriptDef *s) { return F(s)->kind; };
  scriptHostHooks.path = [](const modelScriptDef *s) { return F(s)->path; };
  scriptHostHooks.getRc = [](modelScriptDef *s, int kind) -> rcEntryDef * {
    if (kind != 0 || !F(s)->menuString)
      return NULL;
    rcEntry.value = (char *)F(s)->menuString;
    return &rcEntry;
  };
  scriptHostHooks.run = [](modelScriptDef *s) { ran.push_back(s); };
  scriptHostHooks.materialGenerator = [](modelScriptDef *s) {
    fakeGeneratorDef *g = (fakeGeneratorDef *)memAlloc(sizeof(fakeGeneratorDef));
    g->script = s;
    return (textureGeneratorDef *)g;
  };
  scriptHostHooks.generatorScript = [](const textureGeneratorDef *g) { return G(g)->script; };
  scriptHostHooks.loadFolder = [](const char *) {};
  scriptHostHooks.count = []() { return (int)loaded.size(); };
  scriptHostHooks.nth = [](int i) { return loaded[i]; };
  sceneHooks.textureGeneratorFree = [](textureGeneratorDef *g) {
    generatorsFreed++;
    memFree(g);
  };
}

class ScriptMenuTest : public appTest {
 protected:
  void SetUp() override
  {
    appTest::SetUp();
    appkitPlainWidgets();
    // The menu layer alone: stand-in scripts over the installed host.
    scriptCommandsInstall();
    installHost();
    generatorsFreed = 0;
  }
  void TearDown() override
  {
    textureGeneratorListDef *gens = &modDoc.textureGenerators;
    for (int i = 0; i < gens->count; i++)
      memFree(gens->generators[i]);
    if (gens->generators)
      memFree(gens->generators);
    gens->generators = NULL;
    gens->count = 0;
    for (modelScriptDef *s : loaded)
      drop(s);
    loaded.clear();
    ran.clear();
    scriptMenuReset();
    startupReset();
    appTest::TearDown();
  }
  modelScriptDef *load(int kind, const char *path, const char *menuString = NULL)
  {
    loaded.push_back(script(kind, path, menuString));
    return loaded.back();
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
  modelScriptDef *exportNamed = load(zvmExportScript, "/s/exp.zvs", "Export to POV");
  modelScriptDef *exportBare = load(zvmExportScript, "/s/bare.zvs");
  modelScriptDef *cmd1 = load(zvmCommandScript, "/s/one.zvs", "First command");
  modelScriptDef *cmd2 = load(zvmCommandScript, "/s/two.zvs", "Second command");
  modelScriptDef *creator = load(zvmCreateObjScript, "/s/gear.zvs", "Gear");
  modelScriptDef *modifier = load(zvmModifierScript, "/s/bend.zvs", "Bend");
  load(zvmImportScript, "/s/in.zvs", "Import");
  load(zvmFaceScript, "/s/face.zvs", "Face");
  modelScriptDef *material = load(zvmMaterialScript, "/s/wood.zvs", "Wood");
  loadScriptFolder("/s");  // as start-up does

  struct {
    graphObjDef *menu;
    int count;
    int at;
    modelScriptDef *script;
    const char *label;
    graphObjCallbackFn callback;
  } cases[] = {
      {mainPopup(POPUP_EXPORT), 8, 6, exportNamed, "Export to POV", runScriptMenuItem},
      {mainPopup(POPUP_EXPORT), 8, 7, exportBare, "/s/bare.zvs", runScriptMenuItem},
      {mainMenu(MENU_SCRIPT), 4, 2, cmd1, "First command", runCommandScriptItem},
      {mainMenu(MENU_SCRIPT), 4, 3, cmd2, "Second command", runCommandScriptItem},
      {mainPopup(POPUP_SCRIPTED_OBJECTS), 1, 0, creator, "Gear", runScriptMenuItem},
      {mainPopup(POPUP_MODIFIERS), 7, 6, modifier, "Bend", runScriptMenuItem},
  };
  for (auto &c : cases) {
    EXPECT_EQ(c.count, c.menu->menu.count) << c.label;
    const menuItemDef &it = c.menu->menu.items[c.at];
    EXPECT_STREQ(c.label, it.label);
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
  EXPECT_EQ(material, G(modDoc.textureGenerators.generators[0])->script);

  // A click runs the item's own script.
  EXPECT_EQ(1, click(mainMenu(MENU_SCRIPT), 3));
  EXPECT_EQ(1, click(mainPopup(POPUP_EXPORT), 6));
  EXPECT_EQ((std::vector<modelScriptDef *>{cmd2, exportNamed}), ran);
}

TEST_F(ScriptMenuTest, ReloadPutsTheNewScriptInTheOldItemsPlace)
{
  modelScriptDef *bend = load(zvmModifierScript, "/s/bend.zvs", "Bend");
  modelScriptDef *twist = load(zvmModifierScript, "/s/twist.zvs", "Twist more");
  modelScriptDef *wood = load(zvmMaterialScript, "/s/wood.zvs");
  modelScriptDef *rock = load(zvmMaterialScript, "/s/rock.zvs");
  loadScriptFolder("/s");
  graphObjDef *mods = mainPopup(POPUP_MODIFIERS);
  ASSERT_EQ(8, mods->menu.count);

  // The host's reload as it will be: a new record, registered in the old
  // one's place, the old one freed.  The new one's menu string differs.
  static modelScriptDef *chosen;
  chosen = twist;
  scriptHostHooks.choose = []() { return chosen; };
  scriptHostHooks.reload = [](modelScriptDef *old) {
    modelScriptDef *fresh = script(F(old)->kind, F(old)->path, "Renamed");
    registerScriptMenuItem(fresh, old);
    for (auto &s : loaded)
      if (s == old)
        s = fresh;
    drop(old);
    return fresh;
  };
  EXPECT_EQ(1, appCommandRun(CMD_scriptReload, NULL));
  modelScriptDef *twist2 = loaded[1];
  ASSERT_NE(twist, twist2);
  EXPECT_EQ(8, mods->menu.count);
  EXPECT_EQ((void *)bend, mods->menu.items[6].itemData);
  EXPECT_EQ((void *)twist2, mods->menu.items[7].itemData);
  EXPECT_STREQ("Twist more", mods->menu.items[7].label);
  click(mods, 7);
  EXPECT_EQ((std::vector<modelScriptDef *>{twist2}), ran);

  // A material script's generator is replaced at its position.
  chosen = rock;
  appCommandRun(CMD_scriptReload, NULL);
  ASSERT_EQ(2, modDoc.textureGenerators.count);
  EXPECT_EQ(wood, G(modDoc.textureGenerators.generators[0])->script);
  EXPECT_EQ(loaded[3], G(modDoc.textureGenerators.generators[1])->script);
  EXPECT_EQ(1, generatorsFreed);

  // Kind mismatch, unknown replaced, NULL script: nothing changes.
  modelScriptDef *other = script(zvmCommandScript, "/s/c.zvs");
  registerScriptMenuItem(other, bend);
  modelScriptDef *stranger = script(zvmModifierScript, "/s/x.zvs");
  registerScriptMenuItem(other, stranger);
  registerScriptMenuItem(NULL, bend);
  EXPECT_EQ((void *)bend, mods->menu.items[6].itemData);
  EXPECT_EQ(8, mods->menu.count);
  EXPECT_EQ(2, mainMenu(MENU_SCRIPT)->menu.count);
  drop(other);
  drop(stranger);
}

TEST_F(ScriptMenuTest, AFullMenuLeavesFurtherScriptsOut)
{
  graphObjDef *menu = mainMenu(MENU_SCRIPT);
  for (int i = 0; i < 63; i++)
    load(zvmCommandScript, "/s/c.zvs", "Command");
  loadScriptFolder("/s");
  EXPECT_EQ(64, menu->menu.count);
  EXPECT_EQ((void *)loaded[61], menu->menu.items[63].itemData);
}

TEST_F(ScriptMenuTest, ScriptsCommandsChooseAScriptFirst)
{
  static modelScriptDef *acted[3];
  static modelScriptDef *chosen;
  memset(acted, 0, sizeof acted);
  modelScriptDef *s = load(zvmImportScript, "/s/in.zvs");
  scriptHostHooks.runMain = [](modelScriptDef *x) { acted[0] = x; };
  scriptHostHooks.debug = [](modelScriptDef *x) { acted[1] = x; };
  scriptHostHooks.edit = [](modelScriptDef *x) { acted[2] = x; };
  scriptHostHooks.choose = []() { return chosen; };
  const int commands[3] = {CMD_scriptRun, CMD_scriptDebug, CMD_scriptEdit};
  // Cancelled chooser: nothing.
  chosen = NULL;
  for (int cmd : commands)
    EXPECT_EQ(1, appCommandRun(cmd, NULL));
  for (modelScriptDef *a : acted)
    EXPECT_EQ(nullptr, a);
  chosen = s;
  for (int i = 0; i < 3; i++) {
    appCommandRun(commands[i], NULL);
    EXPECT_EQ(s, acted[i]) << appCommandName(commands[i]);
  }
}

}  // namespace
