// The icon pick and the icon editor: the pick taking over both button bars,
// the editor's entries, "Load ...", the colour pick, Ok and Cancel, and the
// toolbox showing the new icon after a rebuild.
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "button.h"
#include "headless.h"
#include "iconedit.h"
#include "imgfile.h"
#include "paths.h"
#include "raster.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

int boxClicks;
int countClick(graphObjDef *)
{
  boxClicks++;
  return 1;
}

class IconEditTest : public appTest {
 protected:
  std::string dir, rcFile;
  rasterDef *builtin = NULL;
  toolboxEntryDef table[2];

  void SetUp() override
  {
    appTest::SetUp();
    iconEditReset();
    boxClicks = 0;
    dir = testTempDir("iconedit");
    mkdir((dir + "/rc").c_str(), 0755);
    mkdir((dir + "/pictures").c_str(), 0755);
    rcFile = dir + "/rc/modeler.rc";
  }
  void TearDown() override
  {
    iconEditReset();
    appTest::TearDown();
    rasterFree(builtin);
  }

  // The rc file with text loaded as the application's table, the main window
  // open on the object toolbox (one "objCube" button and a text button).
  void openWith(const std::string &rcText)
  {
    ASSERT_TRUE(testWriteFile(rcFile, rcText));
    // Images load relative to the rc folder, as at start-up.
    char *old = getCurrentDir();
    ASSERT_EQ(0, chdir((dir + "/rc").c_str()));
    FILE *f = fopen("modeler.rc", "rb");
    rcSetAppTable(rcLoad(f, 64));
    if (f)
      fclose(f);
    EXPECT_EQ(0, chdir(old));
    memFree(old);
    ASSERT_TRUE(rcAppTable());
    modDoc.rcPath = memStrdup(rcFile.c_str());
    builtin = rasterNew(32, 32, 0x808080);
    table[0] = toolboxEntryDef{NULL, builtin, countClick, "Box", "objCube"};
    table[1] = toolboxEntryDef{"Tx", NULL, countClick, "Text", "objText"};
    toolboxSetTable(TBX_OBJECT, table, 2);
    loadToolboxOverrides(2, table);
    appkitPlainWidgets();
    appkitOpenMain(780, 600);
    iconEditCommandsInstall();
    modDoc.toolId = 0;
    rebuildToolboxes();
  }

  void clickButton(graphObjDef *bar, int i)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(bar, i, &x, &y, &w, &h));
    harnessClick(mainDialog.windowKey, x + w / 2, y + h / 2);
  }

  // A 64 x 48 picture: red top-left, green top-right, blue bottom-left,
  // white bottom-right.
  std::string writePicture(const char *name)
  {
    rasterDef *r = rasterNew(64, 48, 0);
    for (int y = 0; y < 48; y++)
      for (int x = 0; x < 64; x++)
        r->pixels[y * 64 + x] = y < 24 ? (x < 32 ? 0xFF0000 : 0x00FF00) : (x < 32 ? 0x0000FF : 0xFFFFFF);
    std::string path = dir + "/pictures/" + name;
    EXPECT_TRUE(rasterSave(r, path.c_str()));
    rasterFree(r);
    return path;
  }
};

graphObjDef *iconField(int n) { return stddlgNth(stddlgTop(), GO_INPUT, n); }
graphObjDef *previewOf() { return stddlgNth(stddlgTop(), GO_FREE, 0); }

void clickPreview(int dx, int dy)
{
  graphObjDef *p = previewOf();
  harnessClick(uikitKeyOf(p), p->left + dx, p->top + dy);
}

TEST_F(IconEditTest, loadedPictureGoesIntoTheRcFolderAndTheToolboxAfterARebuild)
{
  openWith("objCubeTip s= Box|n\n");
  std::string picture = writePicture("cube.tga");
  graphObjDef *box = getModeToolbox(), *sel = getModeSelectorToolbox();
  graphObjCallbackFn before = box->toolBar.buttons[0].callback;
  int cursors = headlessCursorCount();

  appCommandRun(CMD_iconEditor, NULL);
  EXPECT_EQ(1, modDoc.iconEditMode);
  EXPECT_EQ(-1, box->toolBar.current);
  EXPECT_EQ(-1, sel->toolBar.current);
  uint8_t andMask[32], xorMask[32];
  int hotX = -1, hotY = -1;
  EXPECT_EQ(cursors + 1, headlessCursorCount());
  headlessLastCursor(andMask, xorMask, &hotX, &hotY);
  EXPECT_EQ(0, hotX);
  EXPECT_EQ(0, hotY);

  std::string name, value, color, loadedValue, picked;
  uint32_t entryPixel = 0;
  uikitIdleSteps({
      [&] {
        name = iconField(0)->input.text;
        value = iconField(1)->input.text;
        color = iconField(2)->input.text;
        stddlgClickButton("Load ...");
      },
      [&] { stddlgChooseFile(picture); },
      [&] {
        loadedValue = iconField(1)->input.text;
        rcEntryDef *e = rcFindEntry(rcAppTable(), "objCubeBmp");
        entryPixel = e && e->image ? e->image->pixels[0] : 0;
        stddlgClickButton("Set Transp. Color");
      },
      [&] { clickPreview(8, 8); },
      [&] {
        picked = iconField(2)->input.text;
        stddlgClickButton("Ok");
      },
  });
  clickButton(box, 0);
  harnessDrain();
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(0, boxClicks);  // the pick ran instead of the button's command

  // A key without entry got a black image entry and the default colour.
  EXPECT_EQ("objCubeBmp", name);
  EXPECT_EQ("", value);
  EXPECT_EQ("0xcccccc", color);
  EXPECT_EQ("cube.tga", loadedValue);
  EXPECT_EQ(0xFF0000u, entryPixel);
  EXPECT_EQ("0xff0000", picked);

  // The 32 x 32 icon is in the rc folder, the rc file names it.
  rasterDef *icon = rasterLoad((dir + "/rc/cube.tga").c_str());
  ASSERT_TRUE(icon);
  EXPECT_EQ(32, icon->width);
  EXPECT_EQ(32, icon->height);
  EXPECT_EQ(0x00FF00u, testPixel(icon, 24, 8));
  EXPECT_EQ(0x0000FFu, testPixel(icon, 8, 24));
  rasterFree(icon);
  std::string saved = testReadFile(rcFile);
  EXPECT_NE(std::string::npos, saved.find("objCubeBmp i= cube.tga\n")) << saved;
  EXPECT_NE(std::string::npos, saved.find("objCubeBmpTransp s= 0xff0000\n")) << saved;

  // The pick is over: the bars have their callbacks and highlights back.
  EXPECT_EQ(0, modDoc.iconEditMode);
  EXPECT_EQ(before, box->toolBar.buttons[0].callback);
  EXPECT_EQ(0, box->toolBar.current);
  EXPECT_EQ(3, sel->toolBar.current);

  // After a rebuild the button shows the new icon, its red transparent.
  rebuildToolboxes();
  const rasterDef *shown = box->toolBar.buttons[0].icon;
  ASSERT_TRUE(shown);
  EXPECT_EQ(RASTER_TRANSPARENT, testPixel(shown, 8, 8));
  EXPECT_EQ(0x00FF00u, testPixel(shown, 24, 8));
  EXPECT_EQ(0x0000FFu, testPixel(shown, 8, 24));
  EXPECT_TRUE(testTempLeftovers(dir + "/rc").empty());
}

TEST_F(IconEditTest, modeButtonKeyCancelAndBadPictures)
{
  ASSERT_TRUE(testWriteFile(dir + "/rc/junk.tga", "not a picture"));
  // The light icon: a blue square on white.
  rasterDef *light = rasterNew(32, 32, 0xFFFFFF);
  for (int y = 8; y < 24; y++)
    for (int x = 8; x < 24; x++)
      light->pixels[y * 32 + x] = 0x0000FF;
  ASSERT_TRUE(rasterSave(light, (dir + "/rc/light.tga").c_str()));
  rasterFree(light);
  openWith("tbxLightsBmp i= light.tga\ntbxLightsBmpTransp s= 0xcccccc\n");
  std::string rcBefore = testReadFile(rcFile);

  appCommandRun(CMD_iconEditor, NULL);
  std::string name, value, afterBad, picked, beforeArming;
  int okTop = 0, colorLeft = 0, colorWidth = 0;
  uikitIdleSteps({
      // Resized, the editor is laid out for the new client size.
      [&] { harnessUserResize(stddlgTop()->windowKey, 415, 260); },
      [&] {
        okTop = stddlgFind(stddlgTop(), GO_BUTTON, "Ok")->top;
        colorLeft = iconField(2)->left;
        colorWidth = iconField(2)->width;
        name = iconField(0)->input.text;
        value = iconField(1)->input.text;
        // Before "Set Transp. Color" and outside the icon nothing is picked.
        clickPreview(10, 10);
      },
      [&] {
        beforeArming = iconField(2)->input.text;
        stddlgClickButton("Load ...");
      },
      [&] { stddlgChooseFile(dir + "/rc/junk.tga"); },
      [&] {
        afterBad = iconField(1)->input.text;
        stddlgClickButton("Set Transp. Color");
      },
      [&] { clickPreview(33, 33); },
      [&] { clickPreview(12, 12); },
      [&] {
        picked = iconField(2)->input.text;
        stddlgClickButton("Cancel");
      },
  });
  graphObjDef *sel = getModeSelectorToolbox();
  clickButton(sel, 7);
  harnessDrain();
  EXPECT_EQ(0, uikitIdleStepsLeft());

  EXPECT_EQ(230, okTop);
  EXPECT_EQ(200 + 10 + 55, colorLeft);
  EXPECT_EQ(200 - 60, colorWidth);
  EXPECT_EQ("tbxLightsBmp", name);  // the selector's own key
  EXPECT_EQ("light.tga", value);
  EXPECT_EQ("0xcccccc", beforeArming);
  EXPECT_EQ("light.tga", afterBad);  // an unreadable picture changes nothing
  EXPECT_EQ("0x0000ff", picked);     // the click outside the icon picked nothing
  // Cancel: the table has the new colour, the file does not.
  EXPECT_STREQ("0x0000ff", rcString("tbxLightsBmpTransp", NULL));
  EXPECT_EQ(rcBefore, testReadFile(rcFile));
  EXPECT_EQ(0, modDoc.toolId);  // the mode button's command did not run
}

TEST_F(IconEditTest, withoutRcFileThePickDoesNotStart)
{
  appkitPlainWidgets();
  appkitOpenMain(780, 600);
  iconEditCommandsInstall();
  std::string text;
  uikitIdleSteps({[&] {
    text = stddlgText();
    stddlgClickButton("Ok");
  }});
  appCommandRun(CMD_iconEditor, NULL);
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("No resource file defined. Unable to change the icons.", text);
  EXPECT_EQ(0, modDoc.iconEditMode);
}

TEST(IconSwatch, borderFollowsTheBrightness)
{
  struct {
    uint32_t color, border;
  } cases[] = {{0xFFFFFF, 0}, {0x7F7F7F, 0xFFFFFF}, {0x808080, 0}, {0x000000, 0xFFFFFF}};
  for (auto &c : cases) {
    rasterDef *r = iconSwatch(c.color, 52, 22);
    ASSERT_TRUE(r);
    SCOPED_TRACE(c.color);
    EXPECT_EQ(c.border, testPixel(r, 0, 0));
    EXPECT_EQ(c.border, testPixel(r, 51, 21));
    EXPECT_EQ(c.color, testPixel(r, 26, 11));
    rasterFree(r);
  }
}

}  // namespace
