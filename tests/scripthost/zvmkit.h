// Model scripts against a scene: a script loaded by the host (in the list
// of loaded scripts, so the scene's revocations reach it) over the one
// document, its functions called by name, the run-time errors it reports
// collected.
#pragma once

#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dbgprint.h"
#include "moddoc.h"
#include "modscript.h"
#include "scenehooks.h"
#include "scrctx.h"
#include "tables.h"
#include "testkit.h"
#include "zvmhost.h"
#include "zvscomp.h"

class zvmSceneTest : public ::testing::Test {
 protected:
  static std::vector<std::string> &errors()
  {
    static std::vector<std::string> list;
    return list;
  }
  modelScriptDef *script = NULL;
  scriptContextDef *ctx = NULL;
  std::string dir, oldCwd;

  void SetUp() override
  {
    errors().clear();
    trigInit();
    modDocReset();
    modelHostInstall();
    modelScriptSetWarn([](const char *, const char *text) { ADD_FAILURE() << text; });
    ASSERT_TRUE(testEnterTempDir("zvmscene", &dir, &oldCwd));  // the compile's trace goes there
  }
  void TearDown() override
  {
    modelScriptReset();
    modDocReset();
    sceneHooksReset();
    scriptCompileReset();
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
  }
  // Loads a command script made of body (and the main entry's body) and
  // adds it to the loaded scripts.
  void load(const std::string &body, const std::string &main = "")
  {
    std::string path = dir + "/scene.zvs";
    ASSERT_TRUE(testWriteFile(path, "funcdef zvmScriptType zvmGetScriptType(void)\n{\n  return zvmCommandScript;\n}\n"
                                    "funcdef void zvmMain(void)\n{\n" +
                                        main + "}\n" + body));
    script = modelScriptLoad(path.c_str());
    ASSERT_TRUE(script);
    modelScriptAdd(script);
    ctx = script->context;
    scriptSetErrorCallback(ctx, [](const char *text) { errors().push_back(text); });
  }
  // Calls name with the words pushed (last first); its int result.
  int32_t call(const char *name, std::vector<int32_t> args = {})
  {
    int entry = scriptFunctionEntry(ctx, name);
    EXPECT_NE(0, entry) << name;
    if (!entry)
      return 0;
    for (size_t i = args.size(); i-- > 0;)
      scriptPushInt(ctx, args[i]);
    scriptCall(ctx, entry);
    scriptDropArgs(ctx, (int)args.size());
    return scriptResultInt(ctx);
  }
  float callFloat(const char *name, std::vector<int32_t> args = {})
  {
    call(name, args);
    return scriptResultFloat(ctx);
  }
  int32_t word(void *record, int kind) { return zvmWord(ctx, record, kind); }
  // The debugger text of a value of the host type named type, whose printer
  // declare registers (declared into a context with debugging information).
  std::string printed(void (*declare)(scriptContextDef *), const char *type, const char *label, int32_t value)
  {
    scriptContextDef *dbg = scriptContextNew(1);
    declare(dbg);
    scriptContextFree(dbg);
    scriptTypeDef *t = scriptTypeNew(type, 0, 4);
    listDef *types = NULL;
    listAdd(&types, t);
    dbgPrintersAttach(types);
    scriptSetPrintContext(ctx);
    std::string text = t->printer ? t->printer(label, value) : "(no printer)";
    scriptSetPrintContext(NULL);
    listFreeWith(&types, [](void *p) { scriptTypeFree((scriptTypeDef *)p); });
    return text;
  }
  static int32_t fw(float f) { return vmWordFromFloat(f); }
  // The one error reported since the last check (and clears the list);
  // "" when none was.
  std::string takeError()
  {
    std::vector<std::string> e = errors();
    errors().clear();
    EXPECT_LE(e.size(), 1u) << e[1];
    return e.empty() ? "" : e[0];
  }
};
