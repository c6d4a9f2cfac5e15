// The script tools in the running program: Script > Scripts > "Debug ..."
// on the shipped vector calculator, a breakpoint, the script's own menu item
// stopping there and stepped; then "Edit ..." on a copy of the script, an
// edit, Compile, and the copy's menu item running the new code.
#include <string.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "dbgwin.h"
#include "menu.h"
#include "menus.h"
#include "scrctx.h"
#include "scredit.h"
#include "scriptmenu.h"
#include "scriptrun.h"
#include "selist.h"
#include "testkit.h"
#include "timer.h"

namespace {

class ScriptToolsWiredTest : public shellStartTest {
 protected:
  void TearDown() override
  {
    scriptToolsReset();
    modelScriptReset();
    shellStartTest::TearDown();
  }
};

// Runs fn from a timer of the event loop rather than from an idle step, so
// that the loops fn starts get the idle steps that follow.
std::function<void()> soonFn;
void soon(std::function<void()> fn)
{
  soonFn = fn;
  static int id;
  id = timerAdd(1, [](void *) {
    timerRemove(id);
    std::function<void()> f = soonFn;
    soonFn = nullptr;
    f();
  }, NULL);
  harnessAdvance(2);
}

// Picks the item of a bar's menu whose label starts with prefix by clicks.
void pickMenu(graphObjDef *menu, const char *prefix)
{
  int index = -1;
  for (int i = 0; i < menu->menu.count; i++)
    if (menu->menu.items[i].label && !strncmp(menu->menu.items[i].label, prefix, strlen(prefix)))
      index = i;
  ASSERT_GE(index, 0) << prefix;
  int key = uikitKeyOf(menu), x, y;
  uikitObjCentre(menu, &x, &y);
  harnessClick(key, x, y);
  harnessDrain();
  ASSERT_TRUE(menu->menu.isOpen) << prefix;
  int dx, dy, dw, dh;
  menuDropRect(menu, &dx, &dy, &dw, &dh);
  int ix = dx + 20, iy = dy + 3 + index * lineHeight + lineHeight / 2;
  harnessMouseMove(key, ix, iy);
  harnessClick(key, ix, iy);
}

graphObjDef *fileMenuOf(dialogDef *d)
{
  for (listDef *n = d->objs; n; n = n->next) {
    graphObjDef *w = (graphObjDef *)n->item;
    if (w->type == GO_MENU_BAR)
      return (graphObjDef *)w->menuBar.menus->item;
  }
  return NULL;
}

// The chooser's row naming the script, chosen.
void chooseScript(modelScriptDef *s)
{
  dialogDef *top = stddlgTop();
  graphObjDef *list = top ? stddlgNth(top, GO_SELECT_LIST, 0) : NULL;
  ASSERT_TRUE(list) << "no chooser";
  for (int i = 0; i < modelScriptCount(); i++)
    if (modelScriptNth(i) == s)
      selectListAdd(list, i);
  stddlgClickButton("Ok");
}

void debugAnswer(const char *text)
{
  graphObjDef *input = stddlgTop() ? stddlgNth(stddlgTop(), GO_INPUT, 0) : NULL;
  ASSERT_TRUE(input) << "no input dialog on top";
  snprintf(input->input.text, GO_INPUT_CHARS, "%s", text);
  stddlgClickButton("Ok");
}

// The Script menu's item holding s; -1 when none.
int itemOf(graphObjDef *menu, modelScriptDef *s)
{
  for (int i = 0; i < menu->menu.count; i++)
    if (menuItemScript(&menu->menu.items[i]) == s)
      return i;
  return -1;
}

int lineOf(const std::string &text, const char *what)
{
  size_t at = text.find(what);
  int line = 1;
  for (size_t i = 0; i < at && at != std::string::npos; i++)
    line += text[i] == '\n';
  return at == std::string::npos ? -1 : line;
}

TEST_F(ScriptToolsWiredTest, TheDebuggerAndTheEditorWorkOnTheProgramsScripts)
{
  namespace fs = std::filesystem;
  fs::path scripts = fs::path(ZV_MODELER_EXE).parent_path().parent_path() / "scripts";
  std::string source = testReadFile((scripts / "veccalc.zvs").string());
  int stopLine = lineOf(source, "  if (lastA == NULL) {");
  ASSERT_GT(stopLine, 0);
  ASSERT_EQ(1, startStaged("scripttools"));
  graphObjDef *menu = mainMenu(MENU_SCRIPT);
  modelScriptDef *calc = NULL;
  for (int i = 0; i < modelScriptCount(); i++)
    if (std::string(modelScriptFileName(modelScriptNth(i)->path)) == "veccalc.zvs")
      calc = modelScriptNth(i);
  ASSERT_TRUE(calc);
  int item = itemOf(menu, calc);
  ASSERT_GE(item, 0);

  // Debug: a breakpoint, then the menu item's run stops there and is stepped.
  int ran = 0;
  uikitIdleSteps({
      [&] { chooseScript(calc); },
      [&] {
        ASSERT_TRUE(dbgDialog());
        uikitClickObj(stddlgFind(dbgDialog(), GO_BUTTON, "Add"));
      },
      [&] { debugAnswer(std::to_string(stopLine).c_str()); },
      [&] {
        EXPECT_EQ(1, calc->context->lineBreakCount);
        soon([&] {
          menu->menu.current = item;
          runCommandScriptItem(menu);
          ran = 1;
          pickMenu(fileMenuOf(dbgDialog()), "Close");
        });
      },
      [&] {
        EXPECT_EQ(stopLine - 1, dbgSource()->currentLine);
        harnessKey(dbgWindowKey(), ZVK_F1 + 6);
      },
      [&] {
        EXPECT_EQ(stopLine, dbgSource()->currentLine);
        harnessKey(dbgWindowKey(), ZVK_F1 + 4);
      },
      [] { debugAnswer(" "); },
  });
  scriptMenuDebug(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(1, ran);
  EXPECT_EQ(0, calc->context->debugging);
  // Out of the debugger the item runs to its end, past the breakpoint.
  uikitIdleSteps({[] { debugAnswer(" "); }});
  runCommandScriptItem(menu);
  EXPECT_EQ(0, uikitIdleStepsLeft());

  // Edit a copy: the new code runs from the copy's item after Compile.
  std::string dir = testTempDir("scripttools-copy");
  fs::copy_file(scripts / "veccalc.zvs", dir + "/veccalc.zvs", fs::copy_options::overwrite_existing);
  loadScriptFolder(dir.c_str());
  modelScriptDef *copy = modelScriptNth(0);
  ASSERT_EQ(dir + "/veccalc.zvs", std::string(copy->path));
  ASSERT_GE(itemOf(menu, copy), 0);
  modelScriptDef *compiled = NULL;
  uikitIdleSteps({
      [&] { chooseScript(copy); },
      [&] {
        ASSERT_TRUE(scriptEditDialog());
        harnessKey(scriptEditDialog()->windowKey, ZVK_F1 + 4);
      },
      [] {
        harnessType(stddlgTop()->windowKey, "vardef float lu, lv, c;");
        stddlgClickButton("Ok");
      },
      [&] {
        int key = scriptEditDialog()->windowKey;
        harnessKey(key, ZVK_RETURN);
        harnessType(key, "displayWarningMsg(\"Edited\", \"new code\", \"Ok\", \"\", \"\"); return;");
        harnessDrain();
        EXPECT_NE(std::string::npos, scriptEditStatus() ? std::string(scriptEditStatus()).find("Modified") : 0);
        pickMenu(fileMenuOf(scriptEditDialog()), "Compile");
      },
      [&] {
        compiled = scriptEditScript();
        EXPECT_NE(copy, compiled);
        pickMenu(fileMenuOf(scriptEditDialog()), "Close");
      },
  });
  scriptMenuEdit(NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_TRUE(compiled);
  EXPECT_NE(std::string::npos, testReadFile(dir + "/veccalc.zvs").find("\"new code\""));
  int copyItem = itemOf(menu, compiled);
  ASSERT_GE(copyItem, 0);
  std::string shown;
  uikitIdleSteps({[&] {
    shown = stddlgText();
    stddlgClickButton("Ok");
  }});
  menu->menu.current = copyItem;
  runCommandScriptItem(menu);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("new code", shown);
  appShutdown();
}

}  // namespace
