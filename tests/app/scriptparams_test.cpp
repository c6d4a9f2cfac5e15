// The script tool's parameter panel in the running program: start-up on an
// installation whose scripts folder holds create-object scripts with and
// without parameters, each picked in Objects > Scripted Objects, its fields
// changed through injected events, its end rows; and the script parameters
// a scripted object keeps through a scene file.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "contain.h"
#include "menus.h"
#include "moddoc.h"
#include "meshkit.h"
#include "modobj.h"
#include "modscript.h"
#include "paramarea.h"
#include "scrctx.h"
#include "scriptmenu.h"
#include "scenefile.h"
#include "scrparam.h"
#include "testkit.h"
#include "toolbox.h"
#include "toolid.h"
#include "valstruct.h"
#include "zvmparam.h"
#include "zvstring.h"

namespace {

const char paramsScript[] = R"(
vardef zvmParam params[6];
vardef int runs, closed;
funcdef zvmScriptType zvmGetScriptType(void) { return zvmCreateObjScript; }
funcdef void zvmInit(void)
{
  params[0].type = zvmParamIntType;
  params[0].name = "sides";
  params[0].intValue = 12;
  params[1].type = zvmParamColorType;
  params[1].name = "tint";
  params[2].type = zvmParamChoiceType;
  params[2].name = "profile";
  params[2].selectOptions = "flat\nround\npointed";
  params[3].type = zvmParamVectorType;
  params[3].name = "axis";
  params[4].type = zvmParamStringType;
  params[4].stringValue = "cog";
  params[5].type = zvmParamBoolType;
  params[5].name = "teeth";
}
funcdef void zvmMain(void) { runs += 1; }
funcdef void zvmClose(void) { closed += 1; }
)";

const char plainScript[] = R"(
vardef int runs;
funcdef zvmScriptType zvmGetScriptType(void) { return zvmCreateObjScript; }
funcdef void zvmMain(void) { runs += 1; }
)";

class ScriptParamsTest : public shellStartTest {
 protected:
  std::string dir;
  int key() { return mainDialog.windowKey; }
  void SetUp() override
  {
    shellStartTest::SetUp();
    dir = testTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    mkdir((dir + "/scripts").c_str(), 0755);
  }
  void TearDown() override
  {
    modelScriptReset();
    shellStartTest::TearDown();
  }
  void start()
  {
    ASSERT_EQ(1, startInFolder(dir));
  }
  // Picks the item of the Scripted Objects popup whose script file is name.
  modelScriptDef *pick(const char *name)
  {
    graphObjDef *popup = mainPopup(POPUP_SCRIPTED_OBJECTS);
    for (int i = 0; popup && i < popup->menu.count; i++) {
      modelScriptDef *s = menuItemScript(&popup->menu.items[i]);
      if (s && strcmp(modelScriptFileName(s->path), name) == 0) {
        popup->menu.current = i;
        runScriptMenuItem(popup);
        harnessDrain();
        return s;
      }
    }
    ADD_FAILURE() << "no item for " << name;
    return NULL;
  }
  // A global int of the script.
  int global(modelScriptDef *s, const char *name)
  {
    for (int i = 0; i < scriptGlobalCount(s->context); i++)
      if (strcmp(scriptGlobalName(s->context, i), name) == 0)
        return *scriptGlobalAddr(s->context, i);
    ADD_FAILURE() << "no global " << name;
    return -1;
  }
  int32_t *rec(modelScriptDef *s, int i) { return scriptParamsArray(s) + i * ZVM_PARAM_WORDS; }
  // Types into a field of the parameter area as the user does: a click into
  // it, the old text erased, the text and Enter.
  void typeInto(graphObjDef *f, const char *text)
  {
    ASSERT_TRUE(f);
    uikitClickObj(f);
    harnessKey(key(), ZVK_END);
    for (int i = 0; i < 12; i++)
      harnessKey(key(), ZVK_BACK);
    harnessType(key(), text);
    harnessKey(key(), ZVK_RETURN);
    harnessDrain();
  }
  bool panelShown() { return listContains(&getParamArea()->scrollPanel.children, scriptParamsFrame()); }
  graphObjDef *cell(int i)
  {
    const goGridDef &g = ((graphObjDef *)scriptParamsFrame()->box.children->item)->grid;
    return i < g.rows ? g.cells[i] : NULL;
  }
};

TEST_F(ScriptParamsTest, OneFieldPerParameterAndEachChangeRunsTheScript)
{
  testWriteFile(dir + "/scripts/gear.zvs", paramsScript);
  testWriteFile(dir + "/scripts/plain.zvs", plainScript);
  start();

  // A script without params shows no panel; every refresh runs it.
  modelScriptDef *plain = pick("plain.zvs");
  ASSERT_TRUE(plain);
  EXPECT_EQ(TOOL_MODIFIER_SCRIPT, modDoc.toolId);
  EXPECT_FALSE(panelShown());
  int runs = global(plain, "runs");
  refreshParamArea();
  refreshParamArea();
  EXPECT_EQ(runs + 2, global(plain, "runs"));
  getModeToolbox()->toolBar.buttons[3].callback(getModeToolbox());

  modelScriptDef *gear = pick("gear.zvs");
  ASSERT_TRUE(gear);
  ASSERT_TRUE(panelShown());
  EXPECT_STREQ("Script", scriptParamsFrame()->box.title);
  // Colour and vector parameters add no cell; the others close up.
  ASSERT_EQ(7, ((graphObjDef *)scriptParamsFrame()->box.children->item)->grid.rows);
  const struct {
    int type;
    const char *label;
  } cells[] = {{GO_PROMPT, "sides"}, {GO_INT_SPIN, NULL},      {GO_PROMPT, "profile"}, {GO_RADIO_GROUP, NULL},
               {GO_PROMPT, "Undefined"}, {GO_INPUT, NULL}, {GO_RADIO, "teeth"}};
  for (int i = 0; i < 7; i++) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(cell(i));
    EXPECT_EQ(cells[i].type, cell(i)->type);
    if (cells[i].label) {
      EXPECT_STREQ(cells[i].label, cell(i)->type == GO_PROMPT ? cell(i)->prompt.label : cell(i)->radio.label);
    }
  }
  graphObjDef *group = cell(3);
  EXPECT_EQ(3, group->radioGroup.count);
  EXPECT_EQ(48, group->height);

  // Each change writes the records and runs the main entry.
  runs = global(gear, "runs");
  typeInto(cell(1), "8");
  EXPECT_EQ(8, rec(gear, 0)[ZVM_PARAM_INT]);
  EXPECT_EQ(runs + 1, global(gear, "runs"));
  // (The click also takes the focus from the spinner, which commits it:
  // one more run.)
  harnessClick(key(), group->left + 8, group->top + 2 * 16 + 8);
  harnessDrain();
  EXPECT_EQ(2, rec(gear, 2)[ZVM_PARAM_SELECTED]);
  EXPECT_LT(runs + 1, global(gear, "runs"));
  std::string longer = "a name much longer than the script string it replaces";
  typeInto(cell(5), longer.c_str());
  EXPECT_EQ(longer, scriptStringOf(gear->context, rec(gear, 4)[ZVM_PARAM_STRING])->data);
  // The panel survives a rebuild of the area with its values.
  rebuildParamArea();
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(8, cell(1)->intSpin.value);

  // Ok ends the tool: zvmClose runs once and the panel is emptied.
  getModeToolbox()->toolBar.buttons[2].callback(getModeToolbox());
  EXPECT_EQ(1, global(gear, "closed"));
  EXPECT_EQ(0, scriptParamsFieldCount());
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);
  appShutdown();
}

// A scripted mesh selected while the tool runs (the one the script made)
// keeps the script's identity and values, and the scene file keeps them.
TEST_F(ScriptParamsTest, AScriptedObjectKeepsItsParametersThroughASceneFile)
{
  std::string source = paramsScript;
  source.replace(source.find("{\n  params[0]"), 2, "{\n  zvmScriptIdentifier = \"gearId\";\n  zvmScriptAuthor = \"zv\";\n");
  testWriteFile(dir + "/scripts/gear.zvs", source);
  start();
  modelScriptDef *gear = pick("gear.zvs");
  ASSERT_TRUE(gear && panelShown());
  // The object the script would make, selected as its making selects it.
  modObjDef *obj = modObjNew(&modDoc, CSG3D_SCRIPTED, "gear", meshkitCube());
  ASSERT_TRUE(obj);
  selectionClear(&modDoc);
  listAppend(&modDoc.selection, selectionNew(obj));
  typeInto(cell(1), "8");
  getModeToolbox()->toolBar.buttons[2].callback(getModeToolbox());
  ASSERT_TRUE(obj->def.scriptParams);

  std::string path = dir + "/gear.3de";
  ASSERT_EQ(1, sceneSave(&modDoc, path.c_str()));
  ASSERT_EQ(1, sceneLoad(&modDoc, path.c_str()));
  ASSERT_TRUE(modDoc.objects);
  obj = (modObjDef *)modDoc.objects->item;
  const scriptParamsDef *p = obj->def.scriptParams;
  ASSERT_TRUE(p);
  EXPECT_STREQ("gearId", p->scriptId);
  EXPECT_STREQ("zv", p->author);
  ASSERT_TRUE(p->values);
  ASSERT_EQ(6, p->values->count);
  EXPECT_EQ(nullptr, p->values->owner);
  EXPECT_STREQ("sides", p->values->items[0].name);
  EXPECT_EQ(8, p->values->items[0].intValue);
  EXPECT_EQ(3, valueChoiceCount(p->values->items[2].choices));
  EXPECT_STREQ("cog", p->values->items[4].stringValue);
  appShutdown();
}

// The shipped gear, started as the modeler starts: picked in Objects >
// Scripted Objects, rebuilt at each change of "sides" typed into its panel,
// ended with Ok; the scene file keeps its parameters.
TEST_F(ScriptParamsTest, TheShippedGearIsRebuiltAtEachChangeAndKeepsItsParameters)
{
  ASSERT_EQ(1, startStaged("gear"));
  int before = listCount(modDoc.objects);
  modelScriptDef *gear = pick("gear.zvs");
  ASSERT_TRUE(gear && panelShown());
  refreshParamArea();  // the tool's first run builds the gear
  ASSERT_EQ(before + 1, listCount(modDoc.objects));
  modObjDef *obj = selectionFirstObject(&modDoc);
  ASSERT_TRUE(obj);
  EXPECT_EQ(CSG3D_SCRIPTED, obj->def.type);
  EXPECT_EQ(12 * 8 + 2, obj->mesh.nbVertices);
  ASSERT_EQ(GO_PROMPT, cell(0)->type);
  EXPECT_STREQ("sides", cell(0)->prompt.label);
  for (int sides : {8, 20}) {
    typeInto(cell(1), std::to_string(sides).c_str());
    EXPECT_EQ(before + 1, listCount(modDoc.objects));
    EXPECT_EQ(sides * 8 + 2, obj->mesh.nbVertices);
  }
  getModeToolbox()->toolBar.buttons[2].callback(getModeToolbox());
  EXPECT_EQ(TOOL_OBJ_SELECT, modDoc.toolId);

  std::string path = dir + "/gear.3de";
  ASSERT_EQ(1, sceneSave(&modDoc, path.c_str()));
  ASSERT_EQ(1, sceneLoad(&modDoc, path.c_str()));
  const scriptParamsDef *p = NULL;
  for (listDef *n = modDoc.objects; n && !p; n = n->next)
    p = ((modObjDef *)n->item)->def.scriptParams;
  ASSERT_TRUE(p);
  EXPECT_STREQ("zevora.gear", p->scriptId);
  ASSERT_TRUE(p->values && p->values->count > 0);
  EXPECT_STREQ("sides", p->values->items[0].name);
  EXPECT_EQ(20, p->values->items[0].intValue);
  appShutdown();
}

}  // namespace
