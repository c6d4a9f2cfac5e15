// Helpers of the user-interface library tests: a fixture with a clean
// compiler and a headless platform, programs of tests/script/programs run
// through zvsrun --zvg in a folder of their own, and builtins called by name.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "dbgprint.h"
#include "frontkit.h"
#include "tkreset.h"
#include "uikit.h"
#include "zvgobj.h"
#include "zvscomp.h"
#include "zvssym.h"
#include "scriptkit.h"
#include "testkit.h"
#include "vm.h"
#include "zvsbind.h"

// Closing the last open dialog ends the program: the fixture keeps one of
// its own open at the screen's bottom right, under nothing the tests click.
class zvgTest : public platformTest {
 protected:
  dialogDef anchor;
  void SetUp() override
  {
    frontReset();
    toolkitResetAll();
    platformTest::SetUp();
    memset(&anchor, 0, sizeof anchor);
    dialogOpen(&anchor, 0, 3, "anchor", 40, 30);
  }
  void TearDown() override
  {
    dialogFreeObjs(&anchor);
    toolkitResetAll();
    platformTest::TearDown();
    zvgReset();
    dbgPrintersReset();
    scriptContextReset();
    vmSyscallReset();
    frontReset();
  }
};

inline std::string zvgProgram(const char *name) { return testDataPath(std::string("../script/programs/") + name); }

// zvsrun --zvg --no-trace with the options, the program and its arguments,
// in a fresh folder (*dir, kept until the test ends).
inline scriptRunResultDef zvgRun(const char *name, std::vector<std::string> options = {},
                                 std::vector<std::string> args = {}, std::string *dir = nullptr)
{
  std::vector<std::string> words = {"--zvg", "--no-trace"};
  words.insert(words.end(), options.begin(), options.end());
  words.push_back(zvgProgram(name));
  words.insert(words.end(), args.begin(), args.end());
  std::string d, old;
  scriptRunResultDef r = {-1, "", ""};
  if (!testEnterTempDir(std::string("zvg_") + name, &d, &old))
    return r;
  r = scriptRun(words);
  EXPECT_EQ(chdir(old.c_str()), 0);
  if (dir)
    *dir = d;
  return r;
}

// The host function bound to a builtin name by the last declaration.
inline vmSyscallFn zvgBuiltin(const char *name)
{
  builtinDef *b = builtinFind(name);
  return b ? b->host : nullptr;
}

// A script compiled behind the user-interface library, its run-time errors
// in scriptErrors(); freed (windows closed) at the end.
struct zvgScript {
  scriptContextDef *ctx;
  bool ok;
  explicit zvgScript(const std::string &source)
  {
    std::string path = testTempDir("zvgScript") + "/script.zvs";
    testWriteFile(path, source);
    ctx = scriptContextNew(0);
    compileTraceEnable(0);
    ok = scriptCompile(path.c_str(), ctx, zvgDeclareBuiltins) != 0;
    compileTraceEnable(1);
    for (const char *m; (m = scriptNextMessage(ctx));)
      if (!strncmp(m, "Error", 5))
        ADD_FAILURE() << m;
    scriptSetErrorCallback(ctx, scriptCollectError);
    scriptErrors().clear();
  }
  ~zvgScript() { scriptContextFree(ctx); }
  zvgScript(const zvgScript &) = delete;
  zvgScript &operator=(const zvgScript &) = delete;
  // Calls a function with int words, last pushed first; its result word.
  int32_t call(const char *name, std::vector<int32_t> args = {})
  {
    for (size_t i = args.size(); i-- > 0;)
      scriptPushInt(ctx, args[i]);
    scriptCall(ctx, scriptFunctionEntry(ctx, name));
    scriptDropArgs(ctx, (int)args.size());
    return scriptResultInt(ctx);
  }
  // The word of a global.
  int32_t global(const char *name)
  {
    for (int i = 0; i < scriptGlobalCount(ctx); i++)
      if (!strcmp(scriptGlobalName(ctx, i), name))
        return *scriptGlobalAddr(ctx, i);
    ADD_FAILURE() << "no global " << name;
    return 0;
  }
  graphObjDef *obj(const char *name) { return (graphObjDef *)vmHandlePeek(&ctx->vm, global(name), VM_KIND_WIDGET); }
  dialogDef *win(const char *name) { return (dialogDef *)vmHandlePeek(&ctx->vm, global(name), VM_KIND_WINDOW); }
};
