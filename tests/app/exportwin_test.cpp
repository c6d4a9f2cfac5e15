// The POV and RIB export windows as the program wires them: the shell
// started on the staged installation with the sample scene, Rendering >
// "POV ..." and "Rib (BMRT) ..." picked from the menu, each window filled
// with injected keys and its buttons pressed: the files are exported, a
// failed export is reported and starts no renderer, "Render" starts the
// command of the rc key, and a scene without cameras cannot be exported.
#include <string.h>

#include <filesystem>
#include <string>

#include "appkit.h"
#include "cmdkit.h"
#include "exportkit.h"
#include "exportwin.h"
#include "filecmd.h"
#include "menu.h"
#include "menus.h"
#include "rendercmd.h"
#include "renderlib.h"
#include "ribexport.h"
#include "scenelight.h"

namespace fs = std::filesystem;

namespace {

class ExportWinTest : public shellStartTest {
 protected:
  std::string out;
  void SetUp() override
  {
    shellStartTest::SetUp();
    ASSERT_EQ(1, startStaged("exportwin"));
    std::string sample = std::string(ZV_TEST_DATA) + "/../../data/models/sample.3de";
    ASSERT_EQ(1, fileLoadPath(sample.c_str()));
    ASSERT_TRUE(modDoc.cameras);
    out = testTempDir("exportwin-out");
  }
  void TearDown() override
  {
    appShutdown();
    renderCommandsReset();
    renderReset();
    shellStartTest::TearDown();
  }
  // Picks item `item` of the Rendering menu; the idle steps answer the
  // windows it opens.
  void pickRendering(int item)
  {
    graphObjDef *menu = mainMenu(MENU_RENDERING);
    uikitClickObj(menu);
    harnessDrain();
    int x, y, w, h;
    menuDropRect(menu, &x, &y, &w, &h);
    // The pointer rests on the item first: a release fires the item under
    // the last move.
    int ix = x + 20, iy = y + 3 + item * lineHeight + lineHeight / 2;
    harnessMouseMove(mainDialog.windowKey, ix, iy);
    harnessClick(mainDialog.windowKey, ix, iy);
    harnessDrain();
    EXPECT_EQ(0, uikitIdleStepsLeft());
  }
};

enum { ITEM_POV = 1, ITEM_RIB = 2 };

// Types text into a field of the top dialog, replacing its text.
void exportTypeInto(graphObjDef *field, const std::string &text)
{
  dialogDef *top = stddlgTop();
  ASSERT_TRUE(top);
  dialogSetFocus(top, field);
  harnessKey(top->windowKey, ZVK_END);
  for (size_t i = 0; i < strlen(top->focusObj->input.text) + 2; i++)
    harnessKey(top->windowKey, ZVK_BACK);
  harnessType(top->windowKey, text.c_str());
}

bool waitForFile(const std::string &path)
{
  for (int i = 0; i < 500 && !fs::exists(path); i++)
    usleep(10000);
  return fs::exists(path);
}

TEST_F(ExportWinTest, TheRenderingMenuExportsThroughBothWindows)
{
  std::string title;
  uikitIdleSteps({[&] {
    title = headlessWindowTitle(stddlgTop()->windowKey);
    exportTypeInto(&povExportWidgets.file, out + "/scene.pov");
    stddlgClickButton("Ok");
  }});
  pickRendering(ITEM_POV);
  EXPECT_EQ("POV", title);
  EXPECT_EQ(0, testReadFile(out + "/scene.pov").find("// Created by Zevora\ncamera {\n"));

  uikitIdleSteps({[&] {
    title = headlessWindowTitle(stddlgTop()->windowKey);
    exportTypeInto(&ribExportWidgets.file, out + "/scene.rib");
    stddlgClickButton("Ok");
  }});
  pickRendering(ITEM_RIB);
  EXPECT_EQ("RIB export", title);
  std::string rib = testReadFile(out + "/scene.rib");
  EXPECT_EQ(0, rib.find("## Created by Zevora\n"));
  EXPECT_NE(std::string::npos, rib.find("Format 320 240 1.000000\n"));
  EXPECT_EQ(320, ribSettings.width);

  // The windows keep their values: Ok again exports to the same file.
  fs::remove(out + "/scene.pov");
  uikitIdleSteps({[&] { stddlgClickButton("Ok"); }});
  pickRendering(ITEM_POV);
  EXPECT_TRUE(fs::exists(out + "/scene.pov"));
}

TEST_F(ExportWinTest, RenderStartsTheRendererOnlyAfterAnExport)
{
  rcReplaceString(rcAppTable(), "povCommand", "touch %s.rendered");
  rcReplaceString(rcAppTable(), "ribCommand", "touch %s.rendered");
  // No file name: the warning, and the window stays for the name.
  cmdkitMessageDef empty, failed;
  uikitIdleSteps({[&] { stddlgClickButton("Render"); }, cmdkitAnswerWarning(&empty),
                  [&] {
                    exportTypeInto(&povExportWidgets.file, out + "/missing/x.pov");
                    stddlgClickButton("Render");
                  },
                  cmdkitAnswerWarning(&failed),
                  [&] {
                    exportTypeInto(&povExportWidgets.file, out + "/r.pov");
                    stddlgClickButton("Render");
                  }});
  pickRendering(ITEM_POV);
  EXPECT_EQ("Launch POV", empty.title);
  EXPECT_EQ("No output File defined", empty.text);
  EXPECT_EQ("POV", failed.title);
  EXPECT_NE(std::string::npos, failed.text.find(out + "/missing/x.pov"));
  EXPECT_FALSE(fs::exists(out + "/missing/x.pov.rendered"));
  EXPECT_TRUE(fs::exists(out + "/r.pov"));
  EXPECT_TRUE(waitForFile(out + "/r.pov.rendered"));

  cmdkitMessageDef noName;
  uikitIdleSteps({[&] { stddlgClickButton("Ok"); }, cmdkitAnswerWarning(&noName),
                  [&] {
                    exportTypeInto(&ribExportWidgets.file, out + "/r.rib");
                    stddlgClickButton("Render");
                  }});
  pickRendering(ITEM_RIB);
  EXPECT_EQ("Error", noName.title);
  EXPECT_EQ("Please, select an export file name before.", noName.text);
  EXPECT_TRUE(fs::exists(out + "/r.rib"));
  EXPECT_TRUE(waitForFile(out + "/r.rib.rendered"));
}

TEST_F(ExportWinTest, WithoutCamerasNothingCanBeExported)
{
  listFreeWith(&modDoc.cameras, cameraFreeItem);
  int povOk = -1, povRender = -1, ribOk = -1;
  uikitIdleSteps({[&] {
    povOk = povExportWidgets.ok.button.disabled;
    povRender = povExportWidgets.render.button.disabled;
    stddlgClickButton("Cancel");
  }});
  pickRendering(ITEM_POV);
  uikitIdleSteps({[&] {
    ribOk = ribExportWidgets.ok.button.disabled;
    stddlgClickButton("Cancel");
  }});
  pickRendering(ITEM_RIB);
  EXPECT_EQ(1, povOk);
  EXPECT_EQ(1, povRender);
  EXPECT_EQ(1, ribOk);
}

}  // namespace
