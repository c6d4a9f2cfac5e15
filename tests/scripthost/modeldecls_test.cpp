// zvsrun --model-decls: the installation's scripts compile against the whole
// user-interface and model interface, without a message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "testkit.h"

namespace {

#ifdef ZV_ZVSRUN_EXE
// zvsrun's exit code with these switches on path; its messages in *text.
int compile(const std::string &dir, const std::string &switches, const std::string &path, std::string *text)
{
  std::string cmd = "cd '" + dir + "' && ZV_PLATFORM=headless '" ZV_ZVSRUN_EXE "' --no-trace " + switches + " '" +
                    path + "' > out.txt 2>&1";
  int status = system(cmd.c_str());
  *text = testReadFile(dir + "/out.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(modelDecls, EveryShippedScriptCompiles)
{
  std::string dir = testTempDir("modelDecls"), text;
  int scripts = 0;
  for (const auto &e : std::filesystem::directory_iterator(ZV_SCRIPTS_DIR)) {
    if (e.path().extension() != ".zvs")
      continue;
    scripts++;
    EXPECT_EQ(0, compile(dir, "--model-decls", e.path().string(), &text)) << e.path();
    EXPECT_EQ("", text) << e.path();
  }
  EXPECT_GT(scripts, 0);

  // The model interface comes only with the switch.
  std::string vec = dir + "/vec.zvs";
  testWriteFile(vec, "funcdef void zvmMain(void)\n{\n  vector3dFree(vector3dNew());\n}\n");
  EXPECT_EQ(0, compile(dir, "--model-decls", vec, &text)) << text;
  EXPECT_EQ(1, compile(dir, "--zvg", vec, &text));
}
#endif

}  // namespace
