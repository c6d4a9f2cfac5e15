// Loading model scripts: a folder of fixture scripts, one per kind and
// broken ones, as one table of outcomes and the exact messages shown.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "modscript.h"
#include "resource.h"
#include "scrctx.h"
#include "testkit.h"
#include "zvmem.h"
#include "zvscomp.h"

namespace {

// Writes small scripts into a temporary folder, loads them and checks which ones become records,
// which warnings are shown and how the list of loaded scripts is ordered. The fixture installs a
// callback that collects each warning, and loadFolder passes another that collects the progress
// lines, so the tests compare the exact text. A test loads one file with modelScriptLoad, which
// hands back a record the test frees, or the whole folder, whose records stay in the list until
// modelScriptReset in TearDown.
struct warningDef {
  std::string title, text;
};
// Both vectors are global because the callbacks that fill them are lambdas without captures. They
// outlive a single test, so SetUp empties them.
std::vector<warningDef> warnings;
std::vector<std::string> progress;

class modScriptTest : public ::testing::Test {
 protected:
  std::string dir, oldCwd;
  void SetUp() override
  {
    warnings.clear();
    progress.clear();
    modelScriptSetWarn([](const char *title, const char *text) { warnings.push_back({title, text}); });
    // The folder is named after the running test, so tests do not see each other's scripts. A
    // failure here ends SetUp and gtest skips the test body, but TearDown still runs.
    ASSERT_TRUE(testEnterTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name(), &dir, &oldCwd));
    mkdir("scripts", 0755);
  }
  void TearDown() override
  {
    modelScriptReset();
    scriptCompileReset();
    EXPECT_EQ(0, chdir(oldCwd.c_str()));
  }
  // The stream is a temporary that is destroyed at the end of the statement, so the text is
  // flushed and the file closed before a load reads it.
  void write(const std::string &name, const std::string &text) { std::ofstream(dir + "/scripts/" + name) << text; }
  void loadFolder()
  {
    modelScriptsLoadFolder((dir + "/scripts").c_str(), [](const char *t) { progress.push_back(t); }, 0);
  }
};

// The kind is pasted into the source as a name, so it must be one the script compiler knows, such
// as zvmExportScript.
std::string typeFn(const char *kind)
{
  return std::string("funcdef zvmScriptType zvmGetScriptType(void)\n{\n  return ") + kind + ";\n}\n";
}
const char mainFn[] = "funcdef void zvmMain(void)\n{\n}\n";

TEST_F(modScriptTest, EmptyFolderAndNamesThatAreNoScripts)
{
  // Both files hold a valid command script, so only the name can keep them out. The extension is
  // compared with case, and .zvs must come last.
  write("a.ZVS", typeFn("zvmCommandScript") + mainFn);
  write("a.zvs.bak", typeFn("zvmCommandScript") + mainFn);
  loadFolder();
  EXPECT_EQ(0, modelScriptCount());
  // An empty folder still reports its total, and that is the only progress line.
  ASSERT_EQ(1u, progress.size());
  EXPECT_EQ("0 scripts loaded", progress[0]);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(NULL, modelScriptLoad(NULL));
  EXPECT_EQ(NULL, modelScriptLoad(""));
}

// One script per row: its source, whether it loads and the one message.
TEST_F(modScriptTest, EntryChecksAndTheirMessages)
{
  const std::string wont = "The script won't be loaded.";
  // A row that loads has an empty title and message. A refused row with an empty message has only
  // the start of its text compared, because the rest is the compiler's own wording.
  const struct {
    const char *file;
    std::string source;
    int loads;
    const char *title;
    std::string message;
  } rows[] = {
      {"export.zvs", typeFn("zvmExportScript") + mainFn, 1, "", ""},
      {"material.zvs",
       typeFn("zvmMaterialScript") + "funcdef void zvmGenerateTexture(point3d pos, vector3d normal)\n{\n}\n", 1, "",
       ""},
      {"notype.zvs", mainFn, 0, "Zevora Script",
       "The script notype.zvs does not contain a zvmGetScriptType function.\n" + wont},
      {"inttype.zvs", std::string("funcdef int zvmGetScriptType(void)\n{\n  return 9;\n}\n") + mainFn, 0,
       "Zevora Script",
       "The script inttype.zvs function zvmGetScriptType must be defined by:\n"
       "\"zvmScriptType zvmGetScriptType(void);\"."},
      {"mainparam.zvs", typeFn("zvmCommandScript") + "funcdef void zvmMain(int a)\n{\n}\n", 0, "Zevora Script",
       "The script mainparam.zvs function zvmMain must be defined by:\n\"void zvmMain(void);\"."},
      {"nomain.zvs", typeFn("zvmCommandScript"), 0, "Zevora Script",
       "The script nomain.zvs do not contain a zvmMain function.\n" + wont},
      {"closeint.zvs",
       typeFn("zvmCommandScript") + mainFn + "funcdef int zvmClose(void)\n{\n  return 0;\n}\n", 0,
       "Zevora Script", "The script closeint.zvs function zvmClose must be defined by:\n\"void zvmClose(void);\"."},
      {"initint.zvs", typeFn("zvmExportScript") + mainFn + "funcdef int zvmInit(void)\n{\n  return 0;\n}\n", 0,
       "Zevora Script", "The script initint.zvs function zvmInit must be defined by:\n\"void zvmInit(void);\"."},
      {"helpint.zvs", typeFn("zvmExportScript") + mainFn + "funcdef int zvmGetScriptHelpRc(void)\n{\n  return 0;\n}\n",
       0, "Zevora Script",
       "The script helpint.zvs function zvmGetScriptHelpRc must be defined by:\n"
       "\"string zvmGetScriptHelpRc(void);\"."},
      {"swapped.zvs",
       typeFn("zvmMaterialScript") + "funcdef void zvmGenerateTexture(vector3d normal, point3d pos)\n{\n}\n", 0,
       "Zevora Script",
       "In the script swapped.zvs, the function zvmGenerateTexture must be defined by:\n"
       "\"void zvmGenerateTexture(point3d pos, vector3d normal);\"."},
      {"notexture.zvs", typeFn("zvmMaterialScript") + mainFn, 0, "Zevora Script",
       "The script notexture.zvs do not contain a zvmGenerateTexture function.\n" + wont},
      {"broken.zvs", "funcdef void zvmMain(void)\n{\n  undefinedCall();\n}\n", 0, "Zevora Script Error", ""},
  };
  // The entry that must exist depends on the kind: material.zvs loads without zvmMain because it
  // has zvmGenerateTexture, while notexture.zvs is refused although it has zvmMain.
  for (const auto &r : rows) {
    SCOPED_TRACE(r.file);
    write(r.file, r.source);
    // Emptied for each row, so that the count below belongs to this file alone.
    warnings.clear();
    modelScriptDef *s = modelScriptLoad((dir + "/scripts/" + r.file).c_str());
    EXPECT_EQ(r.loads, s != NULL);
    if (r.loads) {
      EXPECT_TRUE(warnings.empty());
    } else {
      // Exactly one warning is expected: the first failed check ends the load and no later check
      // adds its own message.
      ASSERT_EQ(1u, warnings.size());
      EXPECT_EQ(r.title, warnings[0].title);
      if (!r.message.empty())
        EXPECT_EQ(r.message, warnings[0].text);
      else
        EXPECT_EQ(0u, warnings[0].text.find(std::string("The script ") + r.file +
                                            " has the following Errors/Warnings:\n- "))
            << warnings[0].text;
    }
    // Ten of the twelve rows arrive here with NULL, so modelScriptFree has to accept it.
    modelScriptFree(s);
  }
}

// Kind 2 runs zvmInit on each run only; kinds 0, 1 and 8 at load, where the
// identity the script sets there is read.
TEST_F(modScriptTest, InitAtLoadByKindAndIdentity)
{
  // The same zvmInit goes into both scripts, so the difference in their records comes from the
  // kind alone.
  const std::string init =
      "funcdef void zvmInit(void)\n{\n  zvmScriptIdentifier = \"inited\";\n  zvmScriptAuthor = \"me\";\n"
      "  zvmScriptVersion = 1.5;\n}\n";
  write("create.zvs", typeFn("zvmCreateObjScript") + mainFn + init);
  write("export.zvs", typeFn("zvmExportScript") + mainFn + init);
  modelScriptDef *create = modelScriptLoad((dir + "/scripts/create.zvs").c_str());
  modelScriptDef *exporter = modelScriptLoad((dir + "/scripts/export.zvs").c_str());
  ASSERT_TRUE(create && exporter);
  // Still NULL after the load, which shows that zvmInit has not run for this kind. The export
  // script below already carries the values its zvmInit set.
  EXPECT_EQ(NULL, create->identifier);
  EXPECT_STREQ("inited", exporter->identifier);
  EXPECT_STREQ("me", exporter->author);
  EXPECT_FLOAT_EQ(1.5f, exporter->version);
  EXPECT_EQ(zvmCreateObjScript, create->type);
  // The entry is present and can be run on request, even though the load left it alone.
  EXPECT_TRUE(modelScriptRunEntry(create, ZVM_ENTRY_INIT));
  modelScriptFree(create);
  modelScriptFree(exporter);
}

TEST_F(modScriptTest, MaterialOutputsFollowTheirSwitches)
{
  // zvmInit turns the gloss map on, so a load that read the switches after it would bind
  // glossIntensity and fail the check below.
  write("mat.zvs", typeFn("zvmMaterialScript") +
                       "funcdef void zvmGenerateTexture(point3d pos, vector3d normal)\n{\n}\n"
                       "funcdef void zvmInit(void)\n{\n  zvmGenerateBumpMap = false;\n"
                       "  zvmGenerateGlossMap = true;\n  zvmGenerateAlphaMap = false;\n}\n");
  modelScriptDef *s = modelScriptLoad((dir + "/scripts/mat.zvs").c_str());
  ASSERT_TRUE(s);
  // The switches are read at load, before zvmInit: all false then.
  EXPECT_TRUE(s->diffuseColor != NULL);
  EXPECT_EQ(NULL, s->bumpHeight);
  EXPECT_EQ(NULL, s->glossIntensity);
  EXPECT_EQ(NULL, s->alphaValue);
  // For a material script the main slot holds zvmGenerateTexture, so code that runs the main entry
  // of such a script runs the texture function.
  EXPECT_EQ(scriptFunctionEntry(s->context, "zvmGenerateTexture"), s->entries[ZVM_ENTRY_MAIN]);
  modelScriptFree(s);
}

// Sorted load order, the newest first, the label from the .rc file, the
// chooser's order and modelScriptFind preferring the newer of two twins.
TEST_F(modScriptTest, FolderOrderResourcesAndFind)
{
  // Both files get the same source, so they differ only in name and in whether a .rc file lies
  // beside them. The returned string is the key looked up in that file.
  const std::string twin = typeFn("zvmExportScript") + mainFn +
                           "funcdef string zvmGetScriptStringRc(void)\n{\n  return \"label\";\n}\n"
                           "funcdef void zvmClose(void)\n{\n}\n";
  // b is written before a, so a load in order of writing would fail the progress checks below.
  write("b.zvs", twin);
  write("a.zvs", twin);
  write("c.zvs", typeFn("zvmCommandScript") + mainFn);
  write("a.rc", "label = Alpha label\n");
  loadFolder();
  ASSERT_EQ(3, modelScriptCount());
  ASSERT_EQ(4u, progress.size());
  EXPECT_EQ("Loading script: a.zvs", progress[0]);
  EXPECT_EQ("Loading script: b.zvs", progress[1]);
  EXPECT_EQ("3 scripts loaded", progress[3]);
  // Each loaded script goes to the front. Loading a, b and c in that order leaves c at 0, b at 1
  // and a at 2.
  EXPECT_STREQ("c.zvs", modelScriptFileName(modelScriptNth(0)->path));
  EXPECT_STREQ("a.zvs", modelScriptFileName(modelScriptNth(2)->path));
  // Index 0 asks for the entry named by zvmGetScriptStringRc, index 1 for the icon's. The key
  // "label" leads to the value "Alpha label" in a.rc.
  rcEntryDef *label = modelScriptGetRc(modelScriptNth(2), 0);
  ASSERT_TRUE(label);
  EXPECT_STREQ("Alpha label", label->value);
  EXPECT_EQ(NULL, modelScriptGetRc(modelScriptNth(1), 0));  // b has no .rc
  EXPECT_EQ(NULL, modelScriptGetRc(modelScriptNth(2), 1));  // no icon entry point
  EXPECT_EQ(NULL, modelScriptNth(3));
  EXPECT_EQ(modelScriptNth(1), modelScriptIsLoaded(modelScriptNth(1)));
  // An address that is no record of the list gives NULL, so a caller can test a pointer it has
  // kept for a while.
  EXPECT_EQ(NULL, modelScriptIsLoaded(&progress));

  // The twins set no identity themselves, so both get the same one here. The strings are heap
  // copies because they now belong to the records, while ref below only borrows literals and is
  // never freed.
  modelScriptNth(1)->identifier = memStrdup("gear");
  modelScriptNth(1)->author = memStrdup("zv");
  modelScriptNth(2)->identifier = memStrdup("gear");
  modelScriptNth(2)->author = memStrdup("zv");
  modelScriptDef ref = {};
  ref.identifier = (char *)"gear";
  ref.author = (char *)"zv";
  // Place 1 is b, loaded after a at place 2, so the search from the front meets the newer twin
  // first.
  EXPECT_EQ(modelScriptNth(1), modelScriptFind(&ref));
  ref.author = NULL;
  // The identifier alone is not enough: without an author nothing matches.
  EXPECT_EQ(NULL, modelScriptFind(&ref));

  // Replace keeps the place; a record not in the list is refused.
  modelScriptDef *fresh = modelScriptLoad((dir + "/scripts/c.zvs").c_str());
  modelScriptDef *old = modelScriptNth(0);
  EXPECT_TRUE(modelScriptReplace(old, fresh));
  // The first call took old out of the list, so the same call now finds no place to fill and
  // changes nothing.
  EXPECT_FALSE(modelScriptReplace(old, fresh));
  EXPECT_EQ(fresh, modelScriptNth(0));
  // After the replace the list no longer holds old, so the test frees it. fresh now belongs to the
  // list and goes with modelScriptReset.
  modelScriptFree(old);
}

}  // namespace
