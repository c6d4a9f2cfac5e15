// The menus, the top bar and the main window's widgets: item counts with and
// without the developer flag, resource-file labels and icons, the view
// records, and a golden image of the whole window.
#include <string.h>

#include <string>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "button.h"
#include "filecmd.h"
#include <stdlib.h>

#include "iconart.h"
#include "icons.h"
#include "menu.h"
#include "raster.h"
#include "viewrec.h"

#include "backend.h"
#include "sdl.h"
#include "services.h"
#include "tables.h"

// SDL's libdbus leak is suppressed once for this suite, in startup_test.cpp.

namespace {

class MenusTest : public appTest {
 protected:
  // The main window shows the program's pictures, installed as start-up does.
  void SetUp() override
  {
    appTest::SetUp();
    iconArtInstall();
  }
  // A fresh rc table of the application.
  rcDef *rc()
  {
    if (!rcAppTable())
      rcSetAppTable(rcNew(16));
    return rcAppTable();
  }
  void setString(const char *key, const char *value) { rcAddEntry(rc(), rcEntryNew(key, value)); }
};

int itemCount(graphObjDef *m) { return m->menu.count; }

TEST_F(MenusTest, ItemCountsWithAndWithoutTheDeveloperFlag)
{
  struct {
    const char *name;
    graphObjDef *(*menu)(int);
    int n, plain, developer;
    const char *firstLabel;  // without the flag
  } cases[] = {
      {"File", mainMenu, MENU_FILE, 12, 12, "New"},
      {"Edit", mainMenu, MENU_EDIT, 19, 19, "Undo"},
      {"Views", mainMenu, MENU_VIEWS, 12, 12, "1 view"},
      {"Effects", mainMenu, MENU_EFFECTS, 23, 24, "Simplify"},
      {"Objects", mainMenu, MENU_OBJECTS, 12, 14, "Base Objects"},
      {"Materials", mainMenu, MENU_MATERIALS, 6, 7, "Textures ..."},
      {"Animation", mainMenu, MENU_ANIMATION, 3, 6, "Bone Animation"},
      {"Rendering", mainMenu, MENU_RENDERING, 3, 5, "Ray Tracing ..."},
      {"Script", mainMenu, MENU_SCRIPT, 2, 2, "Scripts"},
      {"Options", mainMenu, MENU_OPTIONS, 4, 4, "Statistics ..."},
      {"Help", mainMenu, MENU_HELP, 4, 6, "Help ..."},
      {"Export", mainPopup, POPUP_EXPORT, 6, 6, "Export to 3ds"},
      {"Import", mainPopup, POPUP_IMPORT, 8, 9, "Import from 3ds"},
      {"Modifiers", mainPopup, POPUP_MODIFIERS, 6, 6, "Blend"},
      {"Base Objects", mainPopup, POPUP_BASE_OBJECTS, 6, 6, "Box"},
      {"Thick Base Objects", mainPopup, POPUP_THICK_OBJECTS, 5, 5, "Box"},
      {"Scripted Objects", mainPopup, POPUP_SCRIPTED_OBJECTS, 0, 0, NULL},
      {"Scripts", mainPopup, POPUP_SCRIPTS, 7, 7, "Reload ..."},
  };
  for (int developer = 0; developer <= 1; developer++) {
    menusReset();
    dialogFreeObjs(&mainDialog);
    modDoc.developer = developer;
    buildMenus();
    EXPECT_EQ(MENU_COUNT, menuBarCount(&mainWidgets.menuBar));
    for (auto &c : cases) {
      graphObjDef *m = c.menu(c.n);
      EXPECT_EQ(developer ? c.developer : c.plain, itemCount(m)) << c.name << " developer " << developer;
      if (!developer && c.firstLabel) {
        EXPECT_STREQ(c.firstLabel, m->menu.items[0].label) << c.name;
      }
    }
  }
  // The developer items of Objects take their labels from their keys but are
  // left out of the generated help; every item starts plain.
  graphObjDef *objects = mainMenu(MENU_OBJECTS);
  EXPECT_STREQ("Billboard Beam", objects->menu.items[12].label);
  EXPECT_EQ(MENU_NOT_IN_HELP, objects->menu.items[12].itemData);
  EXPECT_STREQ("mnuObjectsLath", (const char *)objects->menu.items[4].itemData);
  for (int i = 0; i < objects->menu.count; i++)
    EXPECT_EQ(1, objects->menu.items[i].kind);
  // Separators and submenu items do nothing; File > Export opens its popup.
  graphObjDef *file = mainMenu(MENU_FILE);
  EXPECT_EQ(NULL, file->menu.items[6].label);
  EXPECT_EQ(mainPopup(POPUP_EXPORT), file->menu.items[7].submenu);
  // A second call changes nothing.
  int objs = listCount(mainDialog.objs);
  buildMenus();
  EXPECT_EQ(objs, listCount(mainDialog.objs));
  EXPECT_EQ(12, itemCount(file));
}

int quitCalls;

TEST_F(MenusTest, ResourceLabelsReplaceTitlesAndItems)
{
  buildMenus();
  int plainWidth = menuTitleWidth(mainMenu(MENU_FILE));
  menusReset();
  dialogFreeObjs(&mainDialog);
  setString("mnuFileQuit", "Leave");
  setString("mnuFile", "Project");
  buildMenus();
  graphObjDef *file = mainMenu(MENU_FILE);
  EXPECT_STREQ("Project", file->menu.title);
  EXPECT_STREQ("mnuFile", file->menu.rcKey);
  EXPECT_GT(menuTitleWidth(file), plainWidth);
  // The next title moved right with the wider slot.
  EXPECT_EQ(file->left + menuTitleWidth(file) + 5, mainMenu(MENU_EDIT)->left);
  menuItemDef &quit = file->menu.items[11];
  EXPECT_STREQ("Leave", quit.label);
  // The label points into the rc table.
  EXPECT_EQ(rcFindEntry(rcAppTable(), "mnuFileQuit")->value, quit.label);
  // Quit still ends the main loop, with or without its owner's function.
  EXPECT_EQ(0, quit.callback(file));
  quitCalls = 0;
  appSetCommand(CMD_fileQuit, [](graphObjDef *) { return quitCalls++, 0; });
  EXPECT_EQ(0, quit.callback(file));
  EXPECT_EQ(1, quitCalls);
}

TEST_F(MenusTest, IconsFromTheResourceFileWithTheirTransparentColour)
{
  rasterDef *view = rasterNew(32, 32, 0x00FF00);
  view->pixels[0] = 0xFF00FF;
  rcAddEntry(rc(), rcEntryNewImage("tbxViewBmp", view));
  rasterFree(view);
  setString("tbxViewBmpTransp", "0xFF00FF");
  // An image entry whose file did not load keeps the built-in icon.
  rcAddEntry(rc(), rcEntryNewImageFile("tbxLightsBmp", "missing.bmp", 1));
  buildMenus();
  rasterDef *icon = toolboxIcons[35];
  EXPECT_EQ(rcFindEntry(rcAppTable(), "tbxViewBmp")->image, icon);
  EXPECT_EQ(TRANSPARENT_PIXEL, icon->pixels[0]);
  EXPECT_EQ(0x00FF00u, icon->pixels[1]);
  EXPECT_EQ(toolboxBuiltinIcon(4), toolboxIcons[4]);
  EXPECT_STREQ("tbxLightsBmp", toolboxIconKeys[4]);
  // Slot 8 stays empty; shared slots show one image.
  EXPECT_EQ(NULL, toolboxIconKeys[8]);
  EXPECT_EQ(NULL, toolboxIcons[8]);
  EXPECT_EQ(toolboxIcons[38], toolboxIcons[40]);
  EXPECT_EQ(toolboxIcons[1], toolboxIcons[41]);
  EXPECT_EQ(toolboxIcons[36], toolboxIcons[37]);
  EXPECT_NE(toolboxIcons[0], toolboxIcons[1]);
}

TEST_F(MenusTest, ViewRecordsStartOrientedAndTheTopBarHasItsEntries)
{
  buildMenus();
  struct {
    float row2[4];
    int drawMode, ortho;
  } views[4] = {
      {{0, 0, 1, 150}, VIEW_WIRE_ALL, 1},
      {{0, 1, 0, 150}, VIEW_WIRE_ALL, 1},
      {{0, 0, 1, 150}, VIEW_WIRE_ALL, 1},
      {{0.5773503f, 0.5773503f, 0.5773503f, 150}, VIEW_SOLID, 0},  // along the view camera
  };
  for (int i = 0; i < 4; i++) {
    viewDef *v = (viewDef *)mainWidgets.views[i].app.userData;
    ASSERT_TRUE(v);
    EXPECT_FLOAT_EQ(1.0f, v->zoom);
    EXPECT_EQ(66, v->fov);
    EXPECT_EQ(views[i].drawMode, v->drawMode);
    EXPECT_EQ(views[i].ortho, v->orthographic);
    EXPECT_EQ(1, v->lightFromView);
    EXPECT_EQ(1, v->showMarkers);
    EXPECT_EQ(1, v->showManipulators);
    EXPECT_EQ(&modDoc, v->doc);
    EXPECT_NE(nullptr, v->infoText);
    for (int k = 0; k < 4; k++)
      EXPECT_FLOAT_EQ(views[i].row2[k], v->matrix.m[8 + k]) << "view " << i + 1;
  }
  EXPECT_FLOAT_EQ(-86.60254f, modDoc.viewCamera.position.x);
  EXPECT_FLOAT_EQ(0.5773503f, modDoc.viewCamera.direction.z);
  goToolBarDef *bar = &mainWidgets.topBar.toolBar;
  ASSERT_EQ(19, bar->count);
  int separators = 0;
  for (int i = 0; i < bar->count; i++) {
    toolButtonDef &b = bar->buttons[i];
    EXPECT_EQ(18, b.height);
    if (!b.icon) {
      separators++;
      EXPECT_EQ(2, b.width);
      EXPECT_EQ(NULL, b.tip);
    } else {
      EXPECT_EQ(18, b.width);
      EXPECT_EQ(16, b.icon->width);
    }
  }
  EXPECT_EQ(5, separators);
  EXPECT_STREQ("Show/Hide Manipulators", bar->buttons[18].tip);
  // The widgets are the dialog's in the menus' order (objs is newest first).
  EXPECT_EQ(&mainWidgets.splitViewH, mainDialog.objs->item);
  EXPECT_EQ(17, listCount(mainDialog.objs));
  EXPECT_EQ(-75, mainWidgets.splitBrowser.splitter.position);
}

// A top-bar button comes up again once its command has run: a second press
// on Open after a cancelled file selector opens the selector again (the tool
// bar ignores a press on its current button).
TEST_F(MenusTest, ATopBarButtonTakesASecondPress)
{
  fileCommandsInstall();
  buildMenus();
  int key = appkitOpenMain(780, 600);
  int x, y, w, h;
  ASSERT_TRUE(toolBarButtonRect(&mainWidgets.topBar, 1, &x, &y, &w, &h));
  ASSERT_STREQ("Open", mainWidgets.topBar.toolBar.buttons[1].tip);
  static int asked;
  asked = 0;
  for (int press = 0; press < 2; press++) {
    SCOPED_TRACE(press);
    uikitIdleSteps({[] {
      asked++;
      stddlgClickButton("Cancel");
    }});
    harnessClick(key, x + w / 2, y + h / 2);
    harnessDrain();
    EXPECT_EQ(0, uikitIdleStepsLeft());
    EXPECT_EQ(-1, mainWidgets.topBar.toolBar.current);
  }
  EXPECT_EQ(2, asked);
}

// The whole window with a small object toolbox at 780 x 600.
void mainWindowGolden()
{
  modDoc.iconSize = 32;
  buildMenus();
  static toolboxEntryDef objectTable[5];
  int slots[4] = {6, 7, 13, 31};
  for (int i = 0; i < 4; i++)
    objectTable[i] = toolboxEntryDef{NULL, toolboxBuiltinIcon(slots[i]), NULL, "tip", NULL};
  objectTable[4] = toolboxEntryDef{"Del", NULL, NULL, "Delete", NULL};
  toolboxSetTable(TBX_OBJECT, objectTable, 5);
  int key = appkitOpenMain(780, 600);
  ASSERT_NE(0, key);
  rebuildToolboxes();
  showInfoText(0, "Info text");
  dialogRedraw(key, 1);
  harnessDrain();
  uikitExpectGolden(key, "mainwin.ppm", 0, 0, 0, 0, "app");
}

TEST_F(MenusTest, MainWindowGolden) { mainWindowGolden(); }

// The same window drawn through the SDL backend's offscreen driver.
class MenusSdlTest : public MenusTest {
 protected:
  std::string oldDriver;
  bool hadDriver = false;
  void SetUp() override
  {
    MenusTest::SetUp();
    const char *d = getenv("SDL_VIDEODRIVER");
    hadDriver = d != NULL;
    oldDriver = d ? d : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platformReset();
    backendStop();
    servicesReset();
    if (!backendUse(&backendSdl))
      GTEST_SKIP() << "SDL's offscreen video driver cannot start here";
    trigInit();
    colorTablesInit();
    platformInit();
    platformSetExitHook([](int) {});
  }
  void TearDown() override
  {
    MenusTest::TearDown();
    servicesReset();
    if (hadDriver)
      setenv("SDL_VIDEODRIVER", oldDriver.c_str(), 1);
    else
      unsetenv("SDL_VIDEODRIVER");
  }
};

TEST_F(MenusSdlTest, MainWindowGoldenOffscreen) { mainWindowGolden(); }

}  // namespace
