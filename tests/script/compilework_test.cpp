// The compile's work grows linearly with the program: statements of one
// function, functions of a script, and the bytes of one long literal.  Work
// is counted (instructions the list walks pass, bytes the scanner reads and
// reads again), never timed.
#include <unistd.h>

#include <string>

#include "abscode.h"
#include "frontkit.h"
#include "scrctx.h"
#include "testkit.h"
#include "vm.h"
#include "zvscan.h"
#include "zvscomp.h"
#include "zvssym.h"

namespace {

class workTest : public frontTest {
 protected:
  void TearDown() override
  {
    scriptCompileReset();
    vmSyscallReset();
    frontTest::TearDown();
  }
  // Compiles source (no trace); the growth of counter across the compile.
  int64_t work(const std::string &source, int64_t (*counter)())
  {
    std::string dir, old;
    EXPECT_TRUE(testEnterTempDir("zvswork", &dir, &old));
    testWriteFile(dir + "/s.zvs", source);
    compileTraceEnable(0);
    scriptContextDef *ctx = scriptContextNew(0);
    int64_t before = counter();
    EXPECT_EQ(scriptCompile((dir + "/s.zvs").c_str(), ctx, NULL), 1);
    int64_t spent = counter() - before;
    scriptContextFree(ctx);
    compileTraceEnable(1);
    EXPECT_EQ(chdir(old.c_str()), 0);
    return spent;
  }
};

std::string statements(int n)
{
  std::string s = "funcdef int main(void)\n{\n  vardef int a, c;\n  a = 1; c = 0;\n";
  for (int i = 0; i < n; i++)
    s += "  c = c + (a * " + std::to_string(i % 17) + ");\n";
  return s + "  return c;\n}\n";
}

std::string functions(int n)
{
  std::string s;
  for (int i = 0; i < n; i++)
    s += "funcdef int f" + std::to_string(i) + "(int x) { return x + " + std::to_string(i) + "; }\n";
  return s + "funcdef int main(void) { return f0(1); }\n";
}

std::string literal(int bytes)
{
  return "funcdef int main(void) { vardef string s; s = \"" + std::string(bytes, 'x') + "\"; return 0; }\n";
}

TEST_F(workTest, GrowsLinearly)
{
  struct caseDef {
    const char *what;
    std::string small, large;  // the large one 16 times the small one
    int64_t (*counter)();
  } cases[] = {
      {"statements", statements(1000), statements(16000), absListSteps},
      {"functions", functions(500), functions(8000), absListSteps},
      {"literal", literal(64 << 10), literal(1 << 20), scanWork},
  };
  for (const caseDef &c : cases) {
    int64_t a = work(c.small, c.counter), b = work(c.large, c.counter);
    EXPECT_GT(a, 0) << c.what;
    EXPECT_LE(b, 20 * a) << c.what << ": " << a << " then " << b;
  }
}

}  // namespace
