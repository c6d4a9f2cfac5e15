// The action log: its exact lines, long arguments, and calls while closed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "actlog.h"
#include "resource.h"
#include "testkit.h"

namespace {

// Each test works in a temporary directory of its own, so a log opened without a configured folder
// lands there as modeler.log. The resource table in rc belongs to the fixture.
class Log : public testing::Test {
 protected:
  std::string dir, oldCwd;
  rcDef *rc = NULL;
  void SetUp() override
  {
    ASSERT_TRUE(testEnterTempDir("log", &dir, &oldCwd));
    logReset();
    rcReset();
  }
  void TearDown() override
  {
    logReset();
    rcReset();
    rcFree(rc);
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
  }
  // Overwrites rc without freeing it: a test that calls this twice must free the first table
  // itself, since TearDown frees just the last one.
  void setLogFolder(const std::string &folder)
  {
    rc = rcNew(512);
    rcAddEntry(rc, rcEntryNew("logFile", folder.c_str()));
    rcSetAppTable(rc);
  }
};

// The day may be padded with a blank, so both " 5" and "31" match. The start and end times have
// the layout of ctime.
const char *kStart = "###Zevora version: [A-Z][a-z][a-z] [ 123][0-9] [0-9]{4}, [0-9]{2}:[0-9]{2}:[0-9]{2}\n"
                     "###Zevora start at: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4}\n\n";
const char *kEnd = "###Zevora end at: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4}\n\n";

TEST_F(Log, LinesAreWordedExactly)
{
  logOpen();
  ASSERT_TRUE(logIsOpen());
  logPrint("scene loaded");
  logPrintStr("load: %s", "cube.zvs");
  logPrintInt("faces: %d", 12);
  logPrintFloat("scale: %g", 0.5f);
  const float v[3] = {1, 0.5f, -2};
  // The text ends in a blank and the log adds another before the parenthesis, hence the two blanks
  // in the expected line.
  logPrintVector("vertex: move to ", v);
  logClose();
  EXPECT_FALSE(logIsOpen());
  std::string text = testReadFile(dir + "/modeler.log");
  std::regex whole(std::string(kStart) +
                   "scene loaded\nload: cube\\.zvs\nfaces: 12\nscale: 0\\.5\n"
                   "vertex: move to  \\(1, 0\\.5, -2\\)\n" + kEnd);
  EXPECT_TRUE(std::regex_match(text, whole)) << text;
}

TEST_F(Log, LongArgumentsKeepTheWholeLine)
{
  logOpen();
  std::string path = "/models/" + std::string(1000, 'p') + ".zvs";
  logPrintStr("load file: %s", path.c_str());
  logPrint("next");
  // Closes the log without logClose, so the file can be read back complete.
  logReset();
  std::string text = testReadFile(dir + "/modeler.log");
  EXPECT_NE(std::string::npos, text.find("\nload file: " + path + "\nnext\n"));
}

TEST_F(Log, FolderFromTheResourceTable)
{
  std::string sub = testTempDir("logdir");
  // A folder written with a final backslash gets no second separator.
  setLogFolder(sub + "\\");
  logOpen();
  logClose();
  EXPECT_FALSE(testReadFile(sub + "/modeler.log").empty());
  rcFree(rc);
  rc = NULL;
  setLogFolder(sub);
  logOpen();
  logPrint("second run");
  logClose();
  // The log is replaced, not appended to.
  std::string text = testReadFile(sub + "/modeler.log");
  // Found at 1, the shorter text shows that the file opens with the three-hash header. The last
  // header being at 0 then rules out a second one.
  EXPECT_EQ(1u, text.find("##Zevora version"));
  EXPECT_EQ(text.rfind("###Zevora version"), 0u);
  EXPECT_NE(std::string::npos, text.find("second run\n"));
}

TEST_F(Log, ClosedLogIgnoresEveryCall)
{
  const float v[3] = {0, 0, 0};
  logPrint("before");
  logPrintStr("%s", "before");
  logPrintVector("before", v);
  logClose();
  // Neither the prints nor logClose on a closed log may create the file.
  EXPECT_NE(0, access((dir + "/modeler.log").c_str(), F_OK));
  // A folder that does not exist leaves the log closed.
  setLogFolder(dir + "/missing");
  logOpen();
  EXPECT_FALSE(logIsOpen());
  logPrint("after");
}

}  // namespace
