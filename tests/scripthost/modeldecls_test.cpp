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

// Run with --entry, a model script frees an object and still holds it: the
// handle is stale, as in the modeler, and reading the name is a run-time
// error rather than a read of freed memory.
TEST(modelDecls, AnEntryRunsWithTheModelHost)
{
  std::string dir = testTempDir("modelDeclsRun"), text;
  std::string path = dir + "/freed.zvs";
  testWriteFile(path,
                "funcdef void point(point3dDArray a, int i, float x, float y)\n"
                "{\n  vardef point3d p;\n  p = point3dNew();\n  point3dSetX(p, x);\n  point3dSetY(p, y);\n"
                "  point3dDArraySetNthElem(a, i, p);\n}\n"
                "funcdef void zvmMain(void)\n{\n"
                "  vardef point3dDArray points;\n  vardef zvmFaceDArray faces;\n  vardef zvmFace f;\n"
                "  vardef zvmObject o;\n"
                "  points = point3dDArrayNew(3);\n  faces = zvmFaceDArrayNew(1);\n"
                "  point(points, 0, 0.0, 0.0);\n  point(points, 1, 1.0, 0.0);\n  point(points, 2, 0.0, 1.0);\n"
                "  f = zvmFaceNew(3);\n  zvmFaceSetNthVertexIndex(f, 1, 1);\n  zvmFaceSetNthVertexIndex(f, 2, 2);\n"
                "  zvmFaceDArraySetNthElem(faces, 0, f);\n"
                "  o = zvmObjectNew(\"tri\", points, faces);\n"
                "  zvmObjectFree(o);\n  print(zvmObjectGetName(o));\n}\n");
  EXPECT_EQ(3, compile(dir, "--model-decls --entry zvmMain", path, &text)) << text;
  EXPECT_NE(std::string::npos, text.find("Stale Handle")) << text;
}
#endif

}  // namespace
