// Whole programs through the zvsrun command's work: compile, run, output
// and exit code, one row per program of tests/script/programs.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "frontkit.h"
#include "scriptkit.h"
#include "testkit.h"
#include "vm.h"

namespace {

std::string program(const char *name) { return testDataPath(std::string("../script/programs/") + name); }

class runTest : public frontTest {
 protected:
  void TearDown() override
  {
    vmSyscallReset();
    frontTest::TearDown();
  }
};

struct programCaseDef {
  const char *file;
  std::vector<std::string> args;  // options before the file, then arguments after "--"
  int code;
  const char *out;
  std::vector<std::string> errParts;  // texts the error stream must hold
  // Files the program leaves in its own working folder, byte for byte.
  std::vector<std::pair<std::string, std::string>> files = {};
};

TEST_F(runTest, ProgramTable)
{
  const programCaseDef cases[] = {
      {"grouping.zvs", {}, 0, "9 9 50 3\n21-1\n4334\n0\n", {}},
      {"language.zvs",
       {},
       0,
       "6\n9\n72.5\nwrap\n-3-11\n3112-19716\n10\nabcd\nor\nand\nsix\ndflt\n13\n5\n12-1\n0\n",
       {}},
      {"control.zvs", {}, 0, "2\nno \nyes either\n8\n0\n", {}},
      // Dynamic arrays and lists; the second free of the array is a stale handle.
      {"containers.zvs", {}, 3, "5 50700\n323\n31\n0\n", {"run-time error: Stale Handle (0x"}},
      {"faults.zvs", {"--", "1"}, 3, "7\n", {"run-time error: Division by 0"}},
      {"faults.zvs", {"--", "2"}, 3, "0\n", {"run-time error: Stack Overflow"}},
      {"faults.zvs", {"--max-steps", "100000", "--", "3"}, 4, "", {"step budget of 100000 instructions spent"}},
      {"faults.zvs", {"--", "0"}, 0, "1\n", {}},
      {"faults.zvs", {"--entry", "nothere"}, 2, "", {"no function nothere"}},
      {"mixing.zvs",
       {},
       1,
       "",
       {"Error(7) : Arithmetic with two different types : int and float",
        "Error(7) : assign with two different types : float & int",
        "Error(8) : Operation with two different types : float and int",
        "Error(9) : condition is of type int. must be of type bool."}},
      {"syntax.zvs", {}, 1, "", {"Error(4) : parser error line 4\n", "Error(4) : Parser: expression error"}},
      {"unset.zvs", {}, 1, "", {"Error(4) : variable i is used before being setted"}},
      {"duplicate.zvs", {}, 1, "", {"Error(2) : Function f is already defined.", "function already defined f"}},
      {"errors40.zvs", {}, 1, "", {"Error(18) : too many messages"}},
      {"warnings31.zvs", {}, 1, "", {"Warning(5) : Compilator error : undifined type", "Error(36) : too many messages"}},
      {"missing.zvs", {}, 1, "", {"Can't open  file : "}},
      {".", {}, 1, "", {"Can't open  file : "}},  // a folder is no script
      // Constant conditions run as written: the loops until their break, the
      // branches as the constant says; an int constant is no condition.
      {"constcond.zvs", {"--stats"}, 0, "456137078\n", {"instructions: 182\n"}},
      {"constint.zvs", {}, 1, "", {"Error(5) : branch with a non boolean"}},
      // Types, globals, locals and parameters past any data memory compile
      // (their sizes and places held at the largest type) and stop at run time.
      {"hugetypes.zvs", {}, 3, "0\n", {"run-time error: Stack Overflow"}},
      // A budget must be a positive count.
      {"faults.zvs", {"--max-steps", "-5", "--", "3"}, 1, "", {"--max-steps needs a positive count, not \"-5\""}},
      {"faults.zvs", {"--max-steps", "abc", "--", "3"}, 1, "", {"--max-steps needs a positive count, not \"abc\""}},
      {"faults.zvs", {"--max-steps", "0", "--", "3"}, 1, "", {"usage: zvsrun"}},
      // Every iterator kind zvsrun lends over the script's containers: records and
      // pointers without an element kind read 0; the word iterator follows a resize;
      // the owned copy of a list outlives the list; a freed array reads as empty.
      {"iterators.zvs",
       {},
       0,
       "0 1\n0 1\n2 1 0 0 255 255 255 255 8\n258 0 -1 -1 4\n7 258 -1 7 3\n3 2 1 3\n3 2 1 3\n0\n0\n",
       {}},
      // A list changed under its iterator: the current node removed is an error and
      // ends the walk; a freed list ends it quietly; other changes are followed.
      {"listchange.zvs", {"--", "1"}, 3, "1\n3\n0\n", {"run-time error: Iterator over a released list"}},
      {"listchange.zvs", {"--", "2"}, 0, "1\n0\n0\n", {}},
      {"listchange.zvs", {"--", "3"}, 0, "1234\n8\n0\n", {}},
      {"listchange.zvs", {"--", "4"}, 0, "123\n3\n0\n", {}},
      // Written big-endian, read back little-endian and big-endian; words as text.
      {"binfiles.zvs",
       {},
       0,
       "13330 255255255254 65 falsetrue\n4660 -2\n4464 4660\n0\n",
       {},
       {{"be.bin", std::string("\x12\x34\xff\xff\xff\xfe\x41", 7)}, {"words.txt", "4464 4660\n"}}},
  };
  for (const programCaseDef &c : cases) {
    std::vector<std::string> args = {"--no-trace"};
    std::vector<std::string> after;
    int options = 1;
    for (const std::string &a : c.args) {
      if (a == "--")
        options = 0;
      else if (options)
        args.push_back(a);
      else
        after.push_back(a);
    }
    args.push_back(program(c.file));
    args.insert(args.end(), after.begin(), after.end());
    // Each program runs in a fresh folder of its own, removed with the test.
    std::string dir, old;
    ASSERT_TRUE(testEnterTempDir(std::string("zvsrun_") + c.file, &dir, &old));
    scriptRunResultDef r = scriptRun(args);
    for (const auto &f : c.files)
      EXPECT_EQ(testReadFile(dir + "/" + f.first), f.second) << c.file << ": " << f.first;
    EXPECT_EQ(chdir(old.c_str()), 0);
    EXPECT_EQ(r.code, c.code) << c.file << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.file;
    for (const std::string &part : c.errParts)
      EXPECT_NE(r.err.find(part), std::string::npos) << c.file << ": " << part << "\n" << r.err;
    if (c.file == std::string("errors40.zvs")) {
      // 31 messages and the cap line
      size_t n = 0;
      for (size_t at = 0; (at = r.err.find("Error(", at)) != std::string::npos; at++)
        n++;
      EXPECT_EQ(n, 32u);
    }
  }
}

// Each compile message reaches the error stream once: the command prints
// them, the compile does not write them to stderr as well.
TEST_F(runTest, MessagesOnce)
{
  testing::internal::CaptureStderr();
  scriptRunResultDef r = scriptRun({"--no-trace", program("mixing.zvs")});
  std::string stray = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(stray.find("Error("), std::string::npos) << stray;
  size_t n = 0;
  for (size_t at = 0; (at = r.err.find("Error(", at)) != std::string::npos; at++)
    n++;
  EXPECT_EQ(n, 4u) << r.err;
}

TEST_F(runTest, TraceSizesAndOffsets)
{
  std::string dir, old;
  ASSERT_TRUE(testEnterTempDir("zvsrun_trace", &dir, &old));
  scriptRunResultDef r = scriptRun({"--trace", dir, program("layout.zvs")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "3\n");
  std::string trace = testReadFile(dir + "/compile.dbg");
  for (const char *part : {"set var : n\n  adr = 0x0000\n  type : int\n", "set var : g\n  adr = 0x0001\n  type : int[5]\n",
                           "set var : p\n  adr = 0x0006\n  type : P\n", "  type : P\n    id : struct\n    size : 12\n",
                           "#### ORIGINAL CODE", "#### SIMPLIFY VAR CODE", "#### ASM", "#### DEBUG ("})
    EXPECT_NE(trace.find(part), std::string::npos) << part << "\n" << trace.substr(0, 3000);
  EXPECT_EQ(chdir(old.c_str()), 0);
}

}  // namespace
