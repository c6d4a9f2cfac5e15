// Optimiser and emitter: jumps and labels simplified, unused variables
// dropped with their warnings, temporaries packed; code words of the
// emitted program.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "frontkit.h"
#include "scrctx.h"
#include "testkit.h"
#include "vm.h"
#include "vmlist.h"
#include "zvscomp.h"
#include "zvssym.h"

namespace {

// Gives each test its own context and a compiler reset to empty. A test compiles a small script
// through compile(), then checks the warnings, the trace text, the code words in ctx->vm or the
// values the compiled functions return.
class optTest : public frontTest {
 protected:
  scriptContextDef *ctx = nullptr;
  std::string dir, old;
  void SetUp() override
  {
    frontTest::SetUp();
    ctx = scriptContextNew(0);
  }
  // Frees the context first and runs the base teardown last, the reverse of SetUp. The base's
  // frontReset also switches off the trace that compile() leaves enabled.
  void TearDown() override
  {
    scriptContextFree(ctx);
    scriptCompileReset();
    vmSyscallReset();
    frontTest::TearDown();
  }
  // Compiles source with the trace in a fresh folder; the trace's text.
  std::string compile(const std::string &source, int *ok)
  {
    // The working directory moves to the new folder here, and old keeps the way back. The chdir
    // below restores it, so later tests start from where this one did.
    EXPECT_TRUE(testEnterTempDir("zvsopt", &dir, &old));
    testWriteFile(dir + "/s.zvs", source);
    compileTraceEnable(1);
    compileTraceSetFolder(dir.c_str());
    *ok = scriptCompile((dir + "/s.zvs").c_str(), ctx, NULL);
    // The trace folder is unset before compile.dbg is read back, so later compiles don't write
    // into this test's folder.
    compileTraceSetFolder(NULL);
    std::string trace = testReadFile(dir + "/compile.dbg");
    EXPECT_EQ(chdir(old.c_str()), 0);
    return trace;
  }
  // Drains the context's message queue in order until it yields null, so a second call finds only
  // what was added since.
  std::vector<std::string> messages()
  {
    std::vector<std::string> out;
    for (const char *m; (m = scriptNextMessage(ctx));)
      out.push_back(m);
    return out;
  }
  // Cuts one pass's listing out of the trace, from just after the heading to the next blank line
  // followed by ####, or to the end for the last section. A missing heading gives an empty string,
  // so searches in it fail rather than match another pass's text.
  std::string section(const std::string &trace, const char *heading)
  {
    size_t at = trace.find(heading);
    if (at == std::string::npos)
      return "";
    at += strlen(heading);
    size_t end = trace.find("\n\n####", at);
    return trace.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
};

TEST_F(optTest, EmptyScriptIsHaltAndEnd)
{
  int ok = 0;
  compile("", &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(ctx->vm.code[0], 0);
  EXPECT_EQ(ctx->vm.code[1], 0x00ff0000);
}

TEST_F(optTest, UnusedVariablesAndPackedTemporaries)
{
  int ok = 0;
  std::string trace = compile(
      "funcdef int f(int p, int q)\n"
      "{\n"
      "  vardef int a, b, c;\n"
      "  vardef int u;\n"
      "  vardef int w;\n"
      "  a = p + 1;\n"
      "  b = p + 2;\n"
      "  c = p + 3;\n"
      "  return (a + b) + c;\n"
      "}\n",
      &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Warning(0) : q is not used in the function f",
                                                  "Warning(4) : u is not used in the function f",
                                                  "Warning(5) : w is not used in the function f"}));
  ASSERT_EQ(ctx->funcCount, 1);
  // the three statements' temporaries share one; the last sum needs a second
  int temps = 0;
  // Counts the variables whose names start with $, leaving out $return, which holds the result and
  // isn't a temporary.
  for (int i = 0; i < ctx->funcs[0].varCount; i++)
    if (ctx->funcs[0].vars[i].name[0] == '$' && strcmp(ctx->funcs[0].vars[i].name, "$return"))
      temps++;
  EXPECT_EQ(temps, 2) << section(trace, "#### SIMPLIFY VAR CODE #######\n");
  // the parameter keeps its place: q stays in the table
  EXPECT_EQ(ctx->funcs[0].paramCount, 2);
}

TEST_F(optTest, JumpsSimplified)
{
  int ok = 0;
  std::string trace = compile(
      "funcdef int f(int x)\n"
      "{\n"
      "  while (x > 0) { if (x == 5) { x -= 2; } x -= 1; }\n"
      "  for (;;) ;\n"
      "  return x;\n"
      "}\n",
      &ok);
  EXPECT_EQ(ok, 1);
  std::string jumps = section(trace, "#### SIMPLIFY JUMP CODE #######\n");
  // a conditional jump over a JMP became the opposite conditional
  EXPECT_NE(jumps.find("JF"), std::string::npos) << jumps;
  // the endless loop's jump survives: the threading stopped at the cycle
  EXPECT_NE(jumps.find("JMP"), std::string::npos);
  EXPECT_NE(trace.find("#### ASM #######"), std::string::npos);
}

TEST_F(optTest, PrologueAndFrames)
{
  int ok = 0;
  compile(
      "funcdef int f(int p)\n{\n  vardef int a, b;\n  a = p; b = a;\n  return b;\n}\n"
      "funcdef int main(void) { return f(4); }\n",
      &ok);
  ASSERT_EQ(ok, 1);
  ASSERT_EQ(ctx->funcCount, 2);
  const scriptFuncEntryDef &f = ctx->funcs[0];
  // The parameter lies above the frame pointer at 3 and the locals at 0 and below. The caller's
  // FP, pushed after the argument and before the locals get room, falls between them.
  EXPECT_EQ(f.params[0].offset, 3);
  int entry = f.entry;
  EXPECT_EQ(ctx->vm.code[entry], vmInstr(VM_PUSH, 0, VM_SRC_REG, 0, VM_FP));
  EXPECT_EQ(ctx->vm.code[entry + 1], vmInstr(VM_MOV, VM_DST_REG, VM_SRC_REG, VM_FP, VM_SP));
  // STACK names the stack pointer it lowers; the listing shows it so.
  EXPECT_EQ(ctx->vm.code[entry + 2], vmInstr(VM_STACK, 0, VM_SRC_IMM, VM_SP));
  // STACK takes two words, the instruction at entry + 2 and its count here, which is why the
  // listing below prints both as one line. Both locals are read, a by b = a and b by the return,
  // so neither is dropped and the count is 2.
  EXPECT_EQ(ctx->vm.code[entry + 3], 2);  // the two locals
  int words = 0;
  EXPECT_STREQ(vmInstrText(&ctx->vm, entry + 2, &words), "STACK   Rf 0x0002");
  std::vector<int> offsets;
  for (int i = 0; i < f.varCount; i++)
    if (!strcmp(f.vars[i].name, "a") || !strcmp(f.vars[i].name, "b"))
      offsets.push_back(f.vars[i].offset);
  EXPECT_EQ(offsets, (std::vector<int>{0, -1}));  // vardef a, b keeps b first
  int m = scriptFunctionEntry(ctx, "main");
  ASSERT_GT(m, 0);
  scriptCall(ctx, m);
  EXPECT_EQ(scriptResultInt(ctx), 4);
  // The stack pointer is back at the last data word, so the frames of main and f and the argument
  // 4 have all been released.
  EXPECT_EQ(ctx->vm.reg[VM_SP], ctx->vm.dataWords - 1);
}

TEST_F(optTest, ResultsWrittenInPlaceKeepWhatTheyCompute)
{
  // Each function writes an expression's result where it goes; a wrong
  // order of writes and reads on the way shows in the value.
  int ok = 0;
  // Several functions read the variable they assign. In readsItself, putting a * 3 straight into x
  // would lose the old 6 and give 18 - 18 = 0 instead of 12. In twiceItself, x * 2 stored early
  // would make the sum 22 + 66 = 88 instead of 55.
  compile(
      "vardef int g;\n"
      "funcdef int id(int x) { return x; }\n"
      "funcdef int afterCall(int a, int b) { vardef int r; r = a; r += 1000 * (1 + id(b)); return r; }\n"
      "funcdef int readsItself(int a, int b) { vardef int x; x = a; x = (a * 3) - x; return x; }\n"
      "funcdef int twiceItself(int a, int b) { vardef int x; x = b; x = (x * 2) + (x * 3); return x; }\n"
      "funcdef int chain(int a, int b) { vardef int x; x = ((a * 31) + b) % 1000; return x; }\n"
      "funcdef int inGlobal(int a, int b) { g = a; g = b - (g * 2); return g; }\n"
      "funcdef int negated(int a, int b) { vardef int x; x = -(a + b); return x; }\n"
      "funcdef int byZero(int a, int b) { vardef int x; x = 7; x = (a * 2) / (b - b); return x; }\n"
      "funcdef int twoTerms(int a, int b) { return (a * b) + (b - a); }\n"
      "funcdef int floats(int a, int b) { vardef float x; x = toFloat(a); x = (x * 0.5) - (x * x); return "
      "floor(x * 4.0); }\n",
      &ok);
  ASSERT_EQ(ok, 1) << messages()[0];
  struct caseDef {
    const char *name;
    int32_t expected;
  };
  const int a = 6, b = 11;
  // byZero expects the dividend, 12, since dividing by zero here yields the left operand. In
  // floats, x is 6, so 3 - 36 = -33, and times 4 that is exactly -132, leaving floor nothing to
  // round.
  const caseDef cases[] = {{"afterCall", a + 1000 * (1 + b)}, {"readsItself", 2 * a}, {"twiceItself", 5 * b},
                           {"chain", (a * 31 + b) % 1000},    {"inGlobal", b - 2 * a},  {"negated", -(a + b)},
                           {"byZero", 2 * a},                 {"twoTerms", a * b + (b - a)},
                           {"floats", -132}};
  for (const caseDef &c : cases) {
    int entry = scriptFunctionEntry(ctx, c.name);
    ASSERT_GT(entry, 0) << c.name;
    // Arguments go on last first, so a, pushed last, becomes the first parameter.
    scriptPushInt(ctx, b);
    scriptPushInt(ctx, a);
    ASSERT_EQ(scriptCall(ctx, entry), 1) << c.name;
    EXPECT_EQ(scriptResultInt(ctx), c.expected) << c.name;
    // The caller removes its own two arguments, after reading the result; otherwise they would
    // pile up from case to case.
    scriptDropArgs(ctx, 2);
  }
}

}  // namespace
