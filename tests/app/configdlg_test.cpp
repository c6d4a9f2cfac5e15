// The configuration dialog: what it shows, what "Ok" writes (only keys the
// rc file holds, in their stored forms), what "Cancel" keeps, the colour
// buttons, "Save window size", and the renderer command lines.
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "appkit.h"
#include "configdlg.h"
#include "startup.h"
#include "raster.h"
#include "tables.h"
#include "testkit.h"
#include "view.h"
#include "wingraph.h"
#include "zvmem.h"

namespace {

class ConfigTest : public appTest {
 protected:
  std::string path;
  int mainKey = 0;
  void SetUp() override
  {
    appTest::SetUp();
    viewReset();
    startupReset();
    startSettings.selBoxSize = 3;
    modDoc.splineRes = 12;
    for (float &g : modDoc.gridStep)
      g = 0.1f;
    appkitPlainWidgets();
    mainKey = appkitOpenMain(780, 600);
  }
  void TearDown() override
  {
    configDialogReset();
    appTest::TearDown();
    viewReset();
    startupReset();
  }
  // The rc file and the table loaded from it; modDoc.rcPath names it.
  void useRc(const std::string &text)
  {
    path = testTempDir("config") + "/modeler.rc";
    ASSERT_TRUE(testWriteFile(path, text));
    FILE *f = fopen(path.c_str(), "r");
    ASSERT_TRUE(f);
    rcSetAppTable(rcLoad(f, 64));
    fclose(f);
    modDoc.rcPath = memStrdup(path.c_str());
  }
  std::string value(const char *key)
  {
    rcEntryDef *e = rcFindEntry(rcAppTable(), key);
    return e ? e->value : "<absent>";
  }
  // Opens the dialog; the steps run while it waits, the last one ends it.
  void run(std::vector<std::function<void()>> steps)
  {
    uikitIdleSteps(steps);
    configDialog(mainWidgets.views, 4, mainKey);
    EXPECT_EQ(0, uikitIdleStepsLeft());
  }
};

void type(graphObjDef *field, const char *text) { snprintf(field->input.text, sizeof field->input.text, "%s", text); }

// The top dialog (the colour dialog while it runs over the configuration).
dialogDef *topDialog() { return (dialogDef *)dialogOpenList()->item; }

// The n-th widget of a type of the top dialog, in the order it was added.
graphObjDef *nthOfTop(int type, int n)
{
  dialogDef *d = topDialog();
  for (int i = listCount(d->objs) - 1; i >= 0; i--) {
    graphObjDef *w = (graphObjDef *)listNth(&d->objs, i);
    if (w->type == type && n-- == 0)
      return w;
  }
  return NULL;
}

// A click on a widget of a page of the multi-page widget, that page shown.
void clickOnPage(int page, graphObjDef *w)
{
  graphObjDef *pages = &configWidgets.pages;
  pages->pages.current = page;
  harnessClick(*pages->window, pages->left + w->left + w->width / 2,
               pages->top + textLineHeight() + 5 + w->top + w->height / 2);
}

// The user types the red, green and blue numbers of the colour dialog.
void typeColor(int r, int g, int b)
{
  int key = topDialog()->windowKey;
  const int channel[3] = {r, g, b};
  for (int i = 0; i < 3; i++) {
    graphObjDef *number = nthOfTop(GO_INPUT, i);
    uikitClickObj(number);
    uikitPress(key, ZVK_END);
    for (size_t n = strlen(number->input.text); n > 0; n--)
      uikitPress(key, ZVK_BACK);
    harnessType(key, std::to_string(channel[i]).c_str());
    uikitPress(key, ZVK_RETURN);
  }
}

void clickButtonOfTop(const char *label)
{
  for (listDef *n = topDialog()->objs; n; n = n->next) {
    graphObjDef *w = (graphObjDef *)n->item;
    if (w->type == GO_BUTTON && w->button.label && strcmp(w->button.label, label) == 0) {
      uikitClickObj(w);
      return;
    }
  }
  ADD_FAILURE() << "no button " << label;
}

TEST_F(ConfigTest, OkWritesOnlyTheKeysTheFileHasInTheirStoredForms)
{
  const std::string original =
      "# settings\n"
      "startXGridStep s= 0.1\n"
      "startSplineRes s= 12\n"
      "selBoxSize s= 3\n"
      "startNbViews s= 4\n"
      "start3dGrid s= false\n"
      "povCommand s= povray +I%s\n"
      "ribCommand s= rndr %s\n";
  useRc(original);
  std::string refused;
  run({[&] {
         configWidgetsDef *c = &configWidgets;
         type(&c->iconSize, "40");           // startIconSize is absent
         type(&c->startGrid[0], "-0.5");
         type(&c->startGrid[1], "0.7");      // absent too
         type(&c->startSplineRes, "1");
         type(&c->selBoxSize, "0");
         c->startViews.combo.selected = 0;   // "1 view"
         c->grid3d.radio.checked = 1;
         type(&c->pov, "x +I%s %d");          // not a command line: kept
         type(&c->rib, "rndr -d %s");
         uikitClickObj(&c->ok);
       },
       [&] {
         // The refused line is named with the reason.
         graphObjDef *text = nthOfTop(GO_TEXT_BLOCK, 0);
         refused = text ? text->textBlock.label : "";
         clickButtonOfTop("Ok");
       }});
  EXPECT_EQ("The POV command line\nx +I%s %d\nis not used:\nThe command line may hold no other conversion than "
            "the one %s that receives the file name (write %% for a percent sign).",
            refused);
  EXPECT_EQ(32, modDoc.iconSize);
  EXPECT_EQ(1, modDoc.show3dGrid);
  EXPECT_EQ(1, startSettings.selBoxSize);
  EXPECT_EQ(4, layoutState.viewCount);
  EXPECT_EQ("# settings\n"
            "startXGridStep s= 0.5\n"
            "startSplineRes s= 3\n"
            "selBoxSize s= 1\n"
            "startNbViews s= 1\n"
            "start3dGrid s= true\n"
            "povCommand s= povray +I%s\n"
            "ribCommand s= rndr -d %s\n",
            testReadFile(path));
  for (const char *absent : {"startIconSize", "startYGridStep", "startHideShortcut"})
    EXPECT_FALSE(rcFindEntry(rcAppTable(), absent)) << absent;

  // An empty command line is kept: it hides the renderer's button.
  run({[&] {
    type(&configWidgets.pov, "");
    uikitClickObj(&configWidgets.ok);
  }});
  EXPECT_EQ("", value("povCommand"));
  EXPECT_EQ("rndr -d %s", value("ribCommand"));
}

TEST_F(ConfigTest, OpensOnTheValuesInUseAndTheRcFile)
{
  useRc("startNbViews s= 2\nstartYGridStep s= 0.25\npovCommand s= povray %s\n");
  modDoc.gridStep[2] = 2.5f;
  modDoc.splineRes = 7;
  modDoc.renderer = 1;
  modDoc.iconSize = 24;
  modDoc.hideShortcut = 1;
  startSettings.selBoxSize = 5;
  viewOf(&mainWidgets.views[0])->showBoundSpheres = 1;
  configWidgetsDef seen;
  uint32_t gridIcon = 0;
  run({[&] {
    seen = configWidgets;
    rasterDef *icon = configWidgets.colors[VC_GRID].button.icon;
    gridIcon = icon ? icon->pixels[0] : 1;
    uikitClickObj(&configWidgets.cancel);
  }});
  EXPECT_EQ(1, seen.startViews.combo.selected);  // "2" shows "4 views"
  EXPECT_STREQ("0.1", seen.startGrid[0].input.text);
  EXPECT_STREQ("0.25", seen.startGrid[1].input.text);
  EXPECT_STREQ("12", seen.startSplineRes.input.text);
  EXPECT_STREQ("povray %s", seen.pov.input.text);
  EXPECT_STREQ("", seen.rib.input.text);
  EXPECT_STREQ("2.5", seen.grid[2].input.text);
  EXPECT_STREQ("7", seen.splineRes.input.text);
  EXPECT_STREQ("5", seen.selBoxSize.input.text);
  EXPECT_STREQ("24", seen.iconSize.input.text);
  EXPECT_EQ(1, seen.drawingMode.combo.selected);
  EXPECT_EQ(1, seen.boundSpheres.radio.checked);
  EXPECT_EQ(1, seen.hideShortcut.radio.checked);
  EXPECT_EQ(0, seen.grid3d.radio.checked);
  EXPECT_STREQ("Colors", seen.pages.pages.pages[2].title);
  // Each colour button shows its colour.
  EXPECT_EQ(colorIndexToRgb(viewColors.gridColor), gridIcon);
  // Afterwards the pages are empty and the icons gone.
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(nullptr, configWidgets.pages.pages.pages[i].children) << i;
  EXPECT_EQ(nullptr, configWidgets.colors[0].button.icon);
}

TEST_F(ConfigTest, OkAppliesTheCurrentPageToTheDocumentAndTheViews)
{
  useRc("");
  modDoc.renderer = 32;
  run({[&] {
    configWidgetsDef *c = &configWidgets;
    type(&c->grid[0], "-2");
    type(&c->grid[1], "");
    type(&c->splineRes, "2");
    type(&c->iconSize, "");
    c->boundSpheres.radio.checked = 1;
    uikitClickObj(&c->ok);
  }});
  EXPECT_FLOAT_EQ(2.0f, modDoc.gridStep[0]);
  EXPECT_FLOAT_EQ(0.0f, modDoc.gridStep[1]);
  EXPECT_FLOAT_EQ(0.1f, modDoc.gridStep[2]);
  EXPECT_EQ(3, modDoc.splineRes);
  EXPECT_EQ(16, modDoc.iconSize);
  for (graphObjDef &v : mainWidgets.views)
    EXPECT_EQ(1, viewOf(&v)->showBoundSpheres);
  // "Software" left as shown keeps the renderer; "OpenGL" makes it 1.
  EXPECT_EQ(32, modDoc.renderer);
  run({[&] {
    configWidgets.drawingMode.combo.selected = 1;
    uikitClickObj(&configWidgets.ok);
  }});
  EXPECT_EQ(1, modDoc.renderer);
  run({[&] {
    configWidgets.drawingMode.combo.selected = 0;
    uikitClickObj(&configWidgets.ok);
  }});
  EXPECT_EQ(0, modDoc.renderer);
}

// A colour takes effect at once and stays after "Cancel", in the views and
// in the table, but the file is only written by the next save.
TEST_F(ConfigTest, CancelKeepsAPickedColourAndWritesNothing)
{
  const std::string original = "selectedColor s= 0xff0000\nstartIconSize s= 32\n";
  useRc(original);
  run({[&] {
         type(&configWidgets.iconSize, "20");
         clickOnPage(2, &configWidgets.colors[VC_SELECTED]);
       },
       [&] { typeColor(0x12, 0x34, 0x56); },
       [&] { clickButtonOfTop("Ok"); },
       [&] { uikitClickObj(&configWidgets.cancel); }});
  EXPECT_EQ(colorIndexFromRgb(0x003366), viewColors.selectedColor);
  EXPECT_EQ(colorIndexFromRgb(0x003366), startSettings.colors[VC_SELECTED]);
  EXPECT_EQ("0x003366", value("selectedColor"));
  EXPECT_EQ(32, modDoc.iconSize);
  EXPECT_EQ("32", value("startIconSize"));
  EXPECT_EQ(original, testReadFile(path));

  // A colour whose key the file lacks changes the views only.
  run({[&] { clickOnPage(2, &configWidgets.colors[VC_GRID]); },
       [&] { typeColor(255, 255, 255); },
       [&] { clickButtonOfTop("Ok"); },
       [&] { uikitClickObj(&configWidgets.ok); }});
  EXPECT_EQ(215, viewColors.gridColor);
  EXPECT_FALSE(rcFindEntry(rcAppTable(), "gridColor"));
  EXPECT_EQ("selectedColor s= 0x003366\nstartIconSize s= 32\n", testReadFile(path));
}

TEST_F(ConfigTest, SaveWindowSizeWritesTheClientSizeOfThePresentKeys)
{
  useRc("startWindowWidth s= 100\n");
  run({[&] { clickOnPage(1, &configWidgets.saveWindowSize); },
       [&] { uikitClickObj(&configWidgets.cancel); }});
  selectWindow(mainKey);
  EXPECT_EQ(std::to_string(windowWidth()), value("startWindowWidth"));
  EXPECT_EQ("780", value("startWindowWidth"));
  EXPECT_FALSE(rcFindEntry(rcAppTable(), "startWindowHeight"));
}

TEST_F(ConfigTest, TheMenuCommandOpensTheDialog)
{
  useRc("");
  configCommandsInstall();
  int opened = 0;
  uikitIdleSteps({[&] {
    opened++;
    uikitClickObj(&configWidgets.cancel);
  }});
  EXPECT_EQ(1, appCommandRun(CMD_configDialog, NULL));
  EXPECT_EQ(1, opened);
  // The views' 'o' key opens their own dialog, not this one.
  EXPECT_EQ(nullptr, viewHooks.configDialog);
}

}  // namespace
