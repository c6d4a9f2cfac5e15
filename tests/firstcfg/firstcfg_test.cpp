// The resource file initialiser: the six path and tip settings of an
// installation's modeler.rc are rewritten, every other byte is kept, a second
// run changes nothing, and a missing folder or file is left alone.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "firstcfg.h"
#include "services.h"
#include "testkit.h"

extern char **environ;

namespace {

// A temporary installation folder with rc/ and a registry file naming it.
class Firstcfg : public testing::Test {
 protected:
  std::string install, rcPath, registry;
  void SetUp() override
  {
    install = testTempDir("firstcfg");
    ASSERT_EQ(0, mkdir((install + "/rc").c_str(), 0755));
    rcPath = install + "/rc/modeler.rc";
    registry = install + "/registry.ini";
    setenv("ZV_REGISTRY", registry.c_str(), 1);
    // No system file and no executable beside an installation: only the
    // test's registry file answers.
    registrySetTestPaths((install + "/none.ini").c_str(), (install + "/none/bin/firstcfg").c_str());
  }
  void TearDown() override
  {
    unsetenv("ZV_REGISTRY");
    servicesReset();
    std::error_code ec;
    std::filesystem::remove_all(install, ec);
  }
  void recordFolder(const std::string &dir)
  {
    ASSERT_TRUE(testWriteFile(registry, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zevora]\ndir=" + dir + "\n"));
  }
  std::string entries() { return testReadFile(rcPath); }
};

// Lines that are not the six settings, in the shapes a hand-edited file has.
const char kOther[] =
    "; start-up settings\n"
    "startNbViews s= 4\n"
    "\n"
    "   startWindowWidth s=   800   \n"
    "objSelectBmp i= objsel.bmp\n"
    "logFileName s= modeler.log\n"
    "mnuFileNew s= &New|nscene\n";

std::string sixKeys(const std::string &log, const std::string &f1, const std::string &f2, const std::string &f3,
                    const std::string &f4, const char *tip)
{
  return "logFile s= " + log + "\n" + "lastLoadedFile1 s= " + f1 + "\n" + "lastLoadedFile2 s= " + f2 + "\n" +
         "lastLoadedFile3 s= " + f3 + "\n" + "lastLoadedFile4 s= " + f4 + "\n" +
         (tip ? std::string("lastTipNum s= ") + tip + "\n" : std::string());
}

TEST_F(Firstcfg, RewritesTheSixSettingsAndKeepsEveryOtherByte)
{
  std::string before = kOther + sixKeys("C:\\Program Files\\Zevora\\log", "C:\\scenes\\a.3de", "b.3de",
                                        "/home/old/c.3de", "d.3de", "17") +
                       "# end\n";
  ASSERT_TRUE(testWriteFile(rcPath, before));
  const std::string &d = install;
  std::string after = kOther +
                      sixKeys(d + "/log", d + "/models/sword_2.3de", d + "/models/hand.3de", d + "/models/axe.3de",
                              d + "/models/helmet.3de", "0") +
                      "# end\n";

  EXPECT_EQ(1, firstcfgRewrite(install.c_str()));
  EXPECT_EQ(after, entries());
  // A second run, here with the folder written with a closing separator,
  // gives the same file.
  EXPECT_EQ(1, firstcfgRewrite((install + "/").c_str()));
  EXPECT_EQ(after, entries());
  EXPECT_NE(0, access((install + "/rc/tmp.rc").c_str(), F_OK));
}

TEST_F(Firstcfg, KeysTheFileLacksAreNotAdded)
{
  // CR LF lines keep their ends; without "lastTipNum" the file keeps having none.
  std::string before = "startNbViews s= 2\r\nlogFile s= x\r\nlastLoadedFile2 s= y\r\n";
  ASSERT_TRUE(testWriteFile(rcPath, before));
  EXPECT_EQ(1, firstcfgRewrite(install.c_str()));
  EXPECT_EQ("startNbViews s= 2\r\nlogFile s= " + install + "/log\r\nlastLoadedFile2 s= " + install +
                "/models/hand.3de\r\n",
            entries());
}

TEST_F(Firstcfg, MissingFolderOrFileChangesNothing)
{
  EXPECT_EQ(0, firstcfgRewrite(NULL));
  EXPECT_EQ(0, firstcfgRewrite(""));
  EXPECT_EQ(0, firstcfgRewrite((install + "/gone").c_str()));
  // rc/ without modeler.rc: no file is made.
  EXPECT_EQ(0, firstcfgRewrite(install.c_str()));
  EXPECT_NE(0, access(rcPath.c_str(), F_OK));
  EXPECT_NE(0, access((install + "/rc/tmp.rc").c_str(), F_OK));
}

TEST_F(Firstcfg, AFailedWriteLeavesTheOldFile)
{
  std::string before = sixKeys("a", "b", "c", "d", "e", "3");
  ASSERT_TRUE(testWriteFile(rcPath, before));
  // Writing the new file fails part-way.
  EXPECT_EQ(0, testWithFileSizeLimit(4, [&] { return firstcfgRewrite(install.c_str()); }));
  EXPECT_EQ(before, entries());
}

TEST_F(Firstcfg, TheCurrentFolderIsKept)
{
  char before[4096], after[4096];
  ASSERT_TRUE(getcwd(before, sizeof before));
  ASSERT_TRUE(testWriteFile(rcPath, "lastTipNum s= 5\n"));
  EXPECT_EQ(1, firstcfgRewrite(install.c_str()));
  ASSERT_TRUE(getcwd(after, sizeof after));
  EXPECT_STREQ(before, after);
}

TEST_F(Firstcfg, TheProgramFindsTheFolderInTheRegistry)
{
  ASSERT_TRUE(testWriteFile(rcPath, "lastTipNum s= 5\n"));
  // Nothing recorded: nothing changes.
  EXPECT_EQ(0, firstcfgMain(0, NULL));
  EXPECT_EQ("lastTipNum s= 5\n", entries());
  recordFolder(install);
  EXPECT_EQ(1, firstcfgMain(0, NULL));
  EXPECT_EQ("lastTipNum s= 0\n", entries());
}

#ifdef ZV_FIRSTCFG_EXE
// Runs the staged program with the test's registry file and neither a
// display nor a platform choice in its environment; its exit status, and
// what it wrote to stderr in *err.
int runProgram(const std::string &errFile, std::string *err)
{
  std::vector<char *> env;
  for (char **e = environ; *e; e++)
    if (strncmp(*e, "DISPLAY=", 8) != 0 && strncmp(*e, "ZV_PLATFORM=", 12) != 0 &&
        strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0)
      env.push_back(*e);
  env.push_back(NULL);
  char *argv[] = {(char *)ZV_FIRSTCFG_EXE, NULL};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  int spawned = posix_spawn(&pid, ZV_FIRSTCFG_EXE, &actions, NULL, argv, env.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  *err = testReadFile(errFile);
  return WEXITSTATUS(status);
}

TEST_F(Firstcfg, TheStagedProgramRewritesTheFileOnceAndForAll)
{
  std::string before = kOther + sixKeys("old", "1", "2", "3", "4", "9");
  ASSERT_TRUE(testWriteFile(rcPath, before));
  std::string errFile = install + "/err.txt", err;
  // A recorded folder that does not exist: exit 1 with a word why, nothing touched.
  recordFolder(install + "/gone");
  EXPECT_EQ(1, runProgram(errFile, &err));
  EXPECT_EQ("firstcfg: cannot rewrite " + install + "/gone/rc/modeler.rc\n", err);
  EXPECT_EQ(before, entries());

  recordFolder(install);
  const std::string &d = install;
  std::string after = kOther + sixKeys(d + "/log", d + "/models/sword_2.3de", d + "/models/hand.3de",
                                       d + "/models/axe.3de", d + "/models/helmet.3de", "0");
  EXPECT_EQ(0, runProgram(errFile, &err));
  EXPECT_EQ("", err);
  EXPECT_EQ(after, entries());
  EXPECT_EQ(0, runProgram(errFile, &err));
  EXPECT_EQ(after, entries());

  // A save that fails part-way (the file size limit passes to the program)
  // exits 1 and leaves the old file.
  ASSERT_TRUE(testWriteFile(rcPath, before));
  EXPECT_EQ(1, testWithFileSizeLimit(4, [&] { return runProgram(errFile, &err); }));
  EXPECT_EQ(before, entries());
}
#endif

}  // namespace
