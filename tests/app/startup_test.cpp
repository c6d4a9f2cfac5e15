// Start-up settings and the document it makes, the File commands with the
// recent files and their menu items, adding objects from another scene, and
// the staged program started on a scene file.
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "filecmd.h"
#include "helpcmd.h"
#include "label.h"
#include "material.h"
#include "meshkit.h"
#include "modobj.h"
#include "paths.h"
#include "scenefile.h"
#include "scenelight.h"
#include "startup.h"
#include "testkit.h"
#include "backend.h"
#include "sdl.h"
#include "services.h"
#include "tables.h"
#include "texture.h"
#include "txtproj.h"
#include "xvfbkit.h"
#include "zvmem.h"

extern char **environ;

// SDL's video start-up opens libdbus, which keeps a buffer to the end of the
// process: not a leak of ours.
extern "C" const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

class StartupTest : public shellStartTest {
 protected:
  rcDef *rc()
  {
    if (!rcAppTable())
      rcSetAppTable(rcNew(16));
    return rcAppTable();
  }
  void set(const char *key, const char *value) { rcAddEntry(rc(), rcEntryNew(key, value)); }
  std::string value(const char *key)
  {
    rcEntryDef *e = rcFindEntry(rc(), key);
    return e ? e->value : "<none>";
  }
};

TEST_F(StartupTest, SettingsTakeTheirDefaultsAndClamps)
{
  struct {
    const char *key, *value;
    int (*field)(const startSettingsDef &);
    int expect;
  } cases[] = {
      {"startNbViews", "1", [](const startSettingsDef &s) { return s.nbViews; }, 1},
      {"startNbViews", "0", [](const startSettingsDef &s) { return s.nbViews; }, 4},
      {"startNbViews", "5", [](const startSettingsDef &s) { return s.nbViews; }, 4},
      {"startNbViews", "-2", [](const startSettingsDef &s) { return s.nbViews; }, 4},
      {"startNbViews", "two", [](const startSettingsDef &s) { return s.nbViews; }, 4},
      {"startIconSize", "40", [](const startSettingsDef &s) { return s.iconSize; }, 32},
      {"startIconSize", "8", [](const startSettingsDef &s) { return s.iconSize; }, 16},
      {"startIconSize", "20", [](const startSettingsDef &s) { return s.iconSize; }, 20},
      {"selBoxSize", "0", [](const startSettingsDef &s) { return s.selBoxSize; }, 1},
      {"selBoxSize", "-3", [](const startSettingsDef &s) { return s.selBoxSize; }, 1},
      {"startHideShortcut", "True", [](const startSettingsDef &s) { return s.hideShortcut; }, 0},
      {"startHideShortcut", "TRUE", [](const startSettingsDef &s) { return s.hideShortcut; }, 1},
      {"start3dGrid", "true", [](const startSettingsDef &s) { return s.show3dGrid; }, 1},
      {"startWindowWidth", "300", [](const startSettingsDef &s) { return s.width; }, 300},
      {"lastTipNum", "-1", [](const startSettingsDef &s) { return s.lastTipNum * 10 + s.hasLastTip; }, -9},
      {"unselectedColor", "0x000000", [](const startSettingsDef &s) { return (int)s.colors[VC_UNSELECTED]; }, 0},
  };
  for (const auto &c : cases) {
    rcDef *table = rcNew(16);
    rcAddEntry(table, rcEntryNew(c.key, c.value));
    startSettingsDef s;
    startupReadSettings(table, &s);
    EXPECT_EQ(c.expect, c.field(s)) << c.key << " = " << c.value;
    rcFree(table);
  }
  startSettingsDef d;
  startupReadSettings(NULL, &d);
  EXPECT_EQ(4, d.nbViews);
  EXPECT_EQ(780, d.width);
  EXPECT_EQ(560, d.height);
  EXPECT_EQ(3, d.selBoxSize);
  EXPECT_EQ(12, d.splineRes);
  EXPECT_FLOAT_EQ(0.1f, d.gridStep[2]);
  EXPECT_EQ(0, d.hasLastTip);
  EXPECT_EQ(-1, d.lastTipNum);
  EXPECT_EQ(172, d.colors[VC_GRID]);
  EXPECT_EQ(210, d.colors[VC_SELECTED]);
}

TEST_F(StartupTest, SaveIncrementalAndSaveAsNames)
{
  struct {
    const char *in, *out;
  } cases[] = {
      {"scene07.3de", "scene08.3de"}, {"scene.3de", "scene00.3de"},   {"scene00.3de", "scene01.3de"},
      {"x99.3de", "x100.3de"},        {"scene7.3de", "scene700.3de"}, {"scene0.3de", "scene00.3de"},
      // The extension is the file's own: a dotted folder is no extension.
      {"/a/proj.v2/scene", "/a/proj.v2/scene00.3de"}, {"/a/proj.v2/s12.3de", "/a/proj.v2/s13.3de"},
  };
  for (const auto &c : cases) {
    char *name = fileIncrementalName(c.in);
    EXPECT_STREQ(c.out, name) << c.in;
    memFree(name);
  }
  struct {
    const char *in, *out;
  } asCases[] = {{"/a/scene", "/a/scene.3de"}, {"/a/proj.v2/scene", "/a/proj.v2/scene.3de"},
                 {"/a/scene.3de", "/a/scene.3de"}, {"C:\\a\\scene", "C:\\a\\scene.3de"}};
  for (const auto &c : asCases) {
    char *name = fileWithSceneExtension(c.in);
    EXPECT_STREQ(c.out, name) << c.in;
    memFree(name);
  }
}

TEST_F(StartupTest, RecentFilesMoveDownAndRewriteTheRcFile)
{
  std::string dir = testTempDir("recent");
  std::string path = dir + "/modeler.rc";
  ASSERT_TRUE(testWriteFile(path, "# kept\nlastLoadedFile1 s= /a\n"));
  FILE *f = fopen(path.c_str(), "r");
  rcSetAppTable(rcLoad(f, 16));
  fclose(f);
  modDoc.rcPath = memStrdup(path.c_str());

  // Only the first entry: the second is made for the old first.
  EXPECT_EQ(1, updateRecentFiles("/b"));
  EXPECT_EQ("/b", value("lastLoadedFile1"));
  EXPECT_EQ("/a", value("lastLoadedFile2"));
  EXPECT_EQ("# kept\nlastLoadedFile1 s= /b\nlastLoadedFile2 s= /a\n", testReadFile(path));
  updateRecentFiles("/c");
  updateRecentFiles("/d");
  updateRecentFiles("/e");
  EXPECT_EQ("/e", value("lastLoadedFile1"));
  EXPECT_EQ("/b", value("lastLoadedFile4"));
  // One already listed (the third) leaves the list and the file alone.
  std::string before = testReadFile(path);
  EXPECT_EQ(1, updateRecentFiles("/c"));
  EXPECT_EQ("/e", value("lastLoadedFile1"));
  EXPECT_EQ("/c", value("lastLoadedFile3"));
  EXPECT_EQ(before, testReadFile(path));
  // Written through a temporary file that does not stay.
  struct stat st;
  EXPECT_NE(0, stat((dir + "/tmp.rc").c_str(), &st));
}

TEST_F(StartupTest, FileMenuListsRecentFilesUpToTheFirstGap)
{
  appkitPlainWidgets();
  graphObjDef *file = mainMenu(MENU_FILE);
  ASSERT_EQ(12, file->menu.count);
  EXPECT_EQ(1, fileMenuOpen(file));
  EXPECT_EQ(12, file->menu.count);
  set("lastLoadedFile1", "/one.3de");
  set("lastLoadedFile2", "");
  set("lastLoadedFile3", "/three.3de");
  fileMenuOpen(file);
  ASSERT_EQ(14, file->menu.count);
  EXPECT_EQ(NULL, file->menu.items[12].label);
  EXPECT_STREQ("/one.3de", file->menu.items[13].label);
  set("lastLoadedFile2", "/two.3de");
  set("lastLoadedFile4", "/four.3de");
  // Opened again: rebuilt, not appended.
  fileMenuOpen(file);
  fileMenuOpen(file);
  ASSERT_EQ(17, file->menu.count);
  EXPECT_STREQ("/four.3de", file->menu.items[16].label);
}

// A scene reader for the tests: fails for names holding "bad", else reads
// "nothing" successfully.
int fakeLoads;
int fakeLoad(modDocDef *, const char *path)
{
  fakeLoads++;
  return strstr(path, "bad") == NULL;
}
int fakeSave(modDocDef *, const char *path) { return strstr(path, "bad") == NULL; }

TEST_F(StartupTest, FailedLoadOrSaveKeepsTheNameAndTheRecentFiles)
{
  appkitPlainWidgets();
  rc();
  appSceneFile.load = fakeLoad;
  appSceneFile.save = fakeSave;
  fakeLoads = 0;
  EXPECT_EQ(1, fileLoadPath("/good.3de"));
  EXPECT_STREQ("/good.3de", modDoc.fileName);
  EXPECT_EQ("/good.3de", value("lastLoadedFile1"));
  // A file that is not a scene is not taken as the current file: F2 would
  // overwrite it with the scene.
  EXPECT_EQ(0, fileLoadPath("/bad.png"));
  EXPECT_EQ(2, fakeLoads);
  EXPECT_STREQ("/good.3de", modDoc.fileName);
  EXPECT_EQ("/good.3de", value("lastLoadedFile1"));
  EXPECT_NE(nullptr, strstr(getStatusText(), "cannot load"));

  // A failed save says so and keeps the old name.
  freeText(&modDoc.fileName);
  modDoc.fileName = memStrdup("/dir/bad.3de");
  fileSave(NULL);
  EXPECT_NE(nullptr, strstr(getStatusText(), "cannot save to : /dir/bad.3de"));
  fileSaveIncremental(NULL);
  EXPECT_STREQ("/dir/bad.3de", modDoc.fileName);
  freeText(&modDoc.fileName);
  modDoc.fileName = memStrdup("/dir/s07.3de");
  fileSaveIncremental(NULL);
  EXPECT_STREQ("/dir/s08.3de", modDoc.fileName);
  EXPECT_STREQ("saved to : /dir/s08.3de", getStatusText());
  EXPECT_EQ("/dir/s08.3de", value("lastLoadedFile1"));
  EXPECT_EQ(0, fileQuit(NULL));
}

TEST_F(StartupTest, NewGivesTheDefaultSceneAndKeepsTheCounter)
{
  appkitPlainWidgets();
  modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
  modDoc.objectCounter = 7;
  modDoc.fileName = memStrdup("/x.3de");
  fileNew(NULL);
  EXPECT_EQ(NULL, modDoc.objects);
  EXPECT_EQ(NULL, modDoc.fileName);
  EXPECT_EQ(7, modDoc.objectCounter);
  ASSERT_EQ(1, listCount(modDoc.cameras));
  EXPECT_STREQ("Camera00", ((cameraDef *)modDoc.cameras->item)->name);
  EXPECT_STREQ("Light00", ((sceneLightDef *)modDoc.lights->item)->name);
  ASSERT_EQ(2, listCount(modDoc.materials));
  EXPECT_EQ(&defaultSmoothMat, modDoc.materials->item);
}

// A scene of its own, as the add command loads one.
modDocDef *otherScene() { return (modDocDef *)memCalloc(1, sizeof(modDocDef)); }

rawMaterialDef *material(const char *name, int id, uint8_t red)
{
  rawMaterialDef *m = rawMaterialCopy(&defaultMat);
  memFree(m->name);
  m->name = memStrdup(name);
  m->id = id;
  m->diffuse[0] = red;
  return m;
}

TEST_F(StartupTest, AddedObjectsShareEqualMaterialsAndCopyOthersUnderNewIds)
{
  rawMaterialDef *red = material("red", 7, 200);
  listAdd(&modDoc.materials, red);
  listAdd(&modDoc.materials, &defaultMat);

  modDocDef *tmp = otherScene();
  rawMaterialDef *sameRed = material("red", 2, 200);
  rawMaterialDef *otherRed = material("red", 3, 90);
  rawMaterialDef *blue = material("blue", 4, 10);
  for (rawMaterialDef *m : {sameRed, otherRed, blue})
    listAdd(&tmp->materials, m);
  modObjDef *a = modObjNew(tmp, CSG3D_BOX, "a", meshkitCube());
  modObjDef *b = modObjNew(tmp, CSG3D_BOX, "b", meshkitCube());
  modObjNew(tmp, CSG3D_BOX, "c", meshkitCube());
  face3dSetMaterial(&a->mesh.faces[0], sameRed);
  face3dSetMaterial(&a->mesh.faces[1], otherRed);
  face3dSetMaterial(&b->mesh.faces[0], blue);
  face3dSetMaterial(&b->mesh.faces[1], otherRed);

  // b and a are places 1 and 2 of the list (c is the newest).
  listDef *chosen = NULL;
  listAdd(&chosen, (void *)(intptr_t)2);
  listAdd(&chosen, (void *)(intptr_t)1);
  fileAddObjects(tmp, chosen);
  listFree(&chosen);

  EXPECT_EQ(1, listCount(tmp->objects));
  ASSERT_EQ(2, listCount(modDoc.objects));
  EXPECT_EQ(a, modDoc.objects->item);
  EXPECT_EQ(red, face3dMaterial(&a->mesh.faces[0]));
  // Faces without a material of the other scene keep the shared default.
  EXPECT_EQ(&defaultMat, face3dMaterial(&a->mesh.faces[2]));
  // Another colour under the same name and an unknown name: copies with
  // ids after the largest (7), one copy each, shared by both objects.
  rawMaterialDef *otherCopy = face3dMaterial(&a->mesh.faces[1]);
  EXPECT_EQ(otherCopy, face3dMaterial(&b->mesh.faces[1]));
  EXPECT_NE(otherRed, otherCopy);
  EXPECT_EQ(90, otherCopy->diffuse[0]);
  rawMaterialDef *blueCopy = face3dMaterial(&b->mesh.faces[0]);
  EXPECT_STREQ("blue", blueCopy->name);
  EXPECT_EQ(8, blueCopy->id);
  EXPECT_EQ(9, otherCopy->id);
  EXPECT_EQ(4, listCount(modDoc.materials));

  sceneClear(tmp);
  memFree(tmp);
}

// A texture that only a projector maps comes along with its object; the
// other scene's remaining textures stay there.
TEST_F(StartupTest, AddedObjectsBringTheTexturesTheirProjectorsMap)
{
  txtProjInstall();  // objects free their projectors as in the program
  modDocDef *tmp = otherScene();
  textureDef *decal = textureNew("decal", testMarkedRaster(4, 4));
  textureDef *unused = textureNew("unused", testMarkedRaster(4, 4));
  listAdd(&tmp->textures, decal);
  listAdd(&tmp->textures, unused);
  modObjDef *a = modObjNew(tmp, CSG3D_BOX, "a", meshkitCube());
  a->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
  a->projectors[0] = txtProjNew(NULL, "decal");
  a->projectors[0]->bumpTexture = decal;
  a->projectorCount = 1;

  listDef *chosen = NULL;
  listAdd(&chosen, (void *)(intptr_t)0);
  fileAddObjects(tmp, chosen);
  listFree(&chosen);
  sceneClear(tmp);
  memFree(tmp);

  ASSERT_EQ(1, listCount(modDoc.objects));
  ASSERT_EQ(1, listCount(modDoc.textures));
  EXPECT_EQ(decal, a->projectors[0]->bumpTexture);
  EXPECT_STREQ("decal", ((textureDef *)modDoc.textures->item)->name);
}

// An installation folder with a resource file, and the registry naming it.
struct installDef {
  std::string dir, registry;
};
installDef makeInstall(const char *name, const std::string &rcText)
{
  installDef in;
  in.dir = testTempDir(name);
  mkdir((in.dir + "/rc").c_str(), 0755);
  mkdir((in.dir + "/log").c_str(), 0755);
  testWriteFile(in.dir + "/rc/modeler.rc", rcText);
  in.registry = in.dir + "/registry.ini";
  testWriteFile(in.registry, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zevora]\ndir=" + in.dir + "\n");
  return in;
}

TEST_F(StartupTest, StartUpMakesTheDefaultDocumentAndOneViewWhenAsked)
{
  installDef in = makeInstall("startdoc", "startNbViews s= 1\nstartIconSize s= 20\nlogFile s= log\n"
                                          "lastLoadedFile1 s= models/a.3de\nlastLoadedFile2 s= /b/c.3de\n");
  setenv("ZV_REGISTRY", in.registry.c_str(), 1);
  char *cwd = getCurrentDir();
  char *argv[] = {(char *)"zvguiProg", (char *)"missing.3de", NULL};
  ASSERT_EQ(1, appStart(2, argv));

  EXPECT_EQ(in.dir + "/rc/modeler.rc", std::string(modDoc.rcPath));
  // Shipped recent files name scenes of the installation: made absolute
  // there, before any file dialog moves the current folder.
  EXPECT_EQ(in.dir + "/models/a.3de", value("lastLoadedFile1"));
  EXPECT_EQ("/b/c.3de", value("lastLoadedFile2"));
  EXPECT_EQ(20, modDoc.iconSize);
  EXPECT_EQ(1, layoutState.viewCount);
  // 560 high, the default, is raised to the layout's minimum and laid out.
  int x, y, w, h;
  ASSERT_TRUE(headlessWindowRect(mainDialog.windowKey, &x, &y, &w, &h));
  EXPECT_EQ(780, w);
  EXPECT_EQ(MAIN_MIN_HEIGHT, h);
  EXPECT_GT(mainWidgets.status.top, mainWidgets.views[0].top);
  EXPECT_FALSE(appkitShown(&mainWidgets.views[1]));
  EXPECT_EQ(0, modDoc.toolId);
  EXPECT_EQ(NULL, modDoc.fileName);
  ASSERT_EQ(1, listCount(modDoc.cameras));
  cameraDef *cam = (cameraDef *)modDoc.cameras->item;
  EXPECT_STREQ("Camera00", cam->name);
  EXPECT_FLOAT_EQ(1.0f, cam->up.y);
  EXPECT_STREQ("Light00", ((sceneLightDef *)modDoc.lights->item)->name);
  ASSERT_EQ(2, listCount(modDoc.materials));
  EXPECT_STREQ("default.smooth", ((rawMaterialDef *)modDoc.materials->item)->name);
  EXPECT_STREQ("default.flat", ((rawMaterialDef *)modDoc.materials->next->item)->name);
  ASSERT_NE(nullptr, modDoc.raytrace);
  // The missing scene: no message, no load.
  EXPECT_EQ(0, headlessMessageBoxCount());

  char *about = aboutText();
  EXPECT_NE(nullptr, strstr(about, ("\nrc file  : " + in.dir + "/rc/modeler.rc").c_str()));
  memFree(about);

  appShutdown();
  EXPECT_EQ(NULL, modDoc.rcPath);
  EXPECT_EQ(NULL, modDoc.raytrace);
  EXPECT_EQ(NULL, rcAppTable());
  std::string log = testReadFile(in.dir + "/log/modeler.log");
  EXPECT_EQ(std::string::npos, log.find("load file"));
  setCurrentDir(cwd);
  memFree(cwd);
}

TEST_F(StartupTest, TheSampleSceneOfTheInstallationLoads)
{
  appkitPlainWidgets();
  std::string path = std::string(ZV_TEST_DATA) + "/../../data/models/sample.3de";
  ASSERT_EQ(1, sceneLoad(&modDoc, path.c_str())) << sceneLoadMessage();
  EXPECT_EQ(3, listCount(modDoc.objects));
}

TEST_F(StartupTest, TheTipAtStartUpStoresTheNextNumberAndNoRcFileWarns)
{
  installDef in = makeInstall("tip", "logFile s= log\nlastTipNum s= 1\n");
  testWriteFile(in.dir + "/rc/tips.rc", "tip1 s= One\ntip2 s= Two\n");
  setenv("ZV_REGISTRY", in.registry.c_str(), 1);
  char *cwd = getCurrentDir();
  char *argv[] = {(char *)"zvguiProg", NULL};
  uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
  ASSERT_EQ(1, appStart(1, argv));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_NE(std::string::npos, testReadFile(in.dir + "/rc/modeler.rc").find("lastTipNum s= 2"));
  appShutdown();

  // No resource file: every default, and the warning once the window is open.
  remove((in.dir + "/rc/modeler.rc").c_str());
  std::string warned;
  uikitIdleSteps({[&] {
    dialogDef *top = stddlgTop();
    const char *t = top ? headlessWindowTitle(top->windowKey) : NULL;
    warned = t ? t : "";
    stddlgClickButton("Ok");
  }});
  ASSERT_EQ(1, appStart(1, argv));
  EXPECT_EQ("Zevora Warning", warned);
  EXPECT_EQ(NULL, modDoc.rcPath);
  EXPECT_EQ(4, layoutState.viewCount);
  appShutdown();
  setCurrentDir(cwd);
  memFree(cwd);
}

TEST_F(StartupTest, AboutSaysWhenThereIsNoRcFile)
{
  char *about = aboutText();
  EXPECT_NE(nullptr, strstr(about, "Zevora\n"));
  EXPECT_NE(nullptr, strstr(about, "compiled : "));
  EXPECT_NE(nullptr, strstr(about, "\nNo rc file"));
  memFree(about);
}

// The About box grows to its text: a long rc file path widens it up to the
// screen and wraps below that, and the "Close" button stays below the last
// line; a short text keeps the box 155 high.
TEST_F(StartupTest, AboutBoxKeepsItsTextClearOfTheButton)
{
  appkitPlainWidgets();
  appkitOpenMain(780, 600);
  struct {
    int pathChars;
    bool least;
  } cases[] = {{10, true}, {120, false}, {400, false}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.pathChars);
    if (modDoc.rcPath)
      memFree(modDoc.rcPath);
    modDoc.rcPath = memStrdup(("/" + std::string(c.pathChars - 1, 'd')).c_str());
    int width = 0, height = 0, lines = 0;
    graphObjDef text = {}, close = {};
    uikitIdleSteps({[&] {
      dialogDef *top = stddlgTop();
      ASSERT_NE(nullptr, top);
      width = windowDefOf(top->windowKey)->width;
      height = windowDefOf(top->windowKey)->height;
      text = *stddlgNth(top, GO_TEXT_BLOCK, 0);
      close = *stddlgNth(top, GO_BUTTON, 0);
      lines = textBlockLineCount(stddlgNth(top, GO_TEXT_BLOCK, 0));
      stddlgClickButton("Close");
    }});
    EXPECT_EQ(1, mnuHelpAbout(NULL));
    EXPECT_EQ(0, uikitIdleStepsLeft());
    if (c.least) {
      EXPECT_EQ(155, height);
    }
    EXPECT_LE(width, screenWidth());
    EXPECT_LE(text.left + text.width, width - 10);
    EXPECT_GE(text.height, lines * lineHeight);
    EXPECT_GE(close.top, text.top + text.height);
    EXPECT_LE(close.top + close.height, height);
  }
}

// Runs a program with arguments; its exit status, -1 when it could not run.
int runTool(std::vector<const char *> args)
{
  args.push_back(NULL);
  pid_t pid;
  int status = 0;
  if (posix_spawnp(&pid, args[0], NULL, NULL, (char *const *)args.data(), environ) != 0)
    return -1;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

TEST_F(StartupTest, OnAnXServerTheMainWindowShowsItsFramebuffer)
{
  if (testFindTool("import").empty())
    GTEST_SKIP() << "ImageMagick's import is not installed";
  xvfbDef xvfb;
  std::string why;
  if (!xvfb.start(&why))
    GTEST_SKIP() << why;
  installDef in = makeInstall("xshot", "logFile s= log\n");
  setenv("ZV_REGISTRY", in.registry.c_str(), 1);
  setenv("DISPLAY", xvfb.name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platformReset();
  backendStop();
  servicesReset();
  bool started = backendUse(&backendSdl);
  char *cwd = getCurrentDir();
  std::vector<uint32_t> shot, want;
  int w = 0, h = 0, x = 0, y = 0;
  if (started) {
    trigInit();
    colorTablesInit();
    platformInit();
    platformSetExitHook([](int) {});
    char *argv[] = {(char *)"zvguiProg", NULL};
    if (appStart(1, argv)) {
      eventLoop(300);  // the server maps and places the window
      windowDef *wd = windowDefOf(mainDialog.windowKey);
      windowMarkDirty(wd, NULL);
      windowsPresent();
      sdlWindowRect(mainDialog.windowKey, &x, &y, &w, &h);
      want.assign(wd->pixels, wd->pixels + (size_t)wd->fbWidth * wd->fbHeight);
      EXPECT_EQ(w, wd->fbWidth);
      std::string out = in.dir + "/screen.ppm";
      std::string display = xvfb.name();
      EXPECT_EQ(0, runTool({"import", "-display", display.c_str(), "-window", "root", "-depth", "8", ("ppm:" + out).c_str()}));
      int sw = 0, sh = 0;
      std::vector<uint32_t> screen;
      if (testPpmDecode(testReadFile(out), &sw, &sh, &screen))
        for (int r = y; r < y + h && r < sh; r++)
          for (int c = x; c < x + w && c < sw; c++)
            shot.push_back(screen[(size_t)r * sw + c]);
      appShutdown();
    }
  }
  setCurrentDir(cwd);
  memFree(cwd);
  platformReset();
  backendStop();
  servicesReset();
  unsetenv("DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("SDL_AUDIODRIVER");
  xvfb.stop();
  if (!started)
    GTEST_SKIP() << "SDL cannot open the Xvfb display";
  ASSERT_GT(w, 0);
  EXPECT_EQ(want.size(), shot.size());
  EXPECT_TRUE(want == shot) << "the screen differs from the framebuffer at " << x << ", " << y;
}

#ifdef ZV_MODELER_EXE
// Runs the staged program in folder with one argument; its exit status.
int runModeler(const std::string &folder, const std::string &arg)
{
  std::string old;
  char *cwd = getCurrentDir();
  old = cwd;
  memFree(cwd);
  if (chdir(folder.c_str()) != 0)
    return -1;
  char *argv[] = {(char *)ZV_MODELER_EXE, (char *)arg.c_str(), NULL};
  pid_t pid;
  int status = 0;
  int ok = posix_spawn(&pid, ZV_MODELER_EXE, NULL, NULL, argv, environ) == 0 &&
           waitpid(pid, &status, 0) == pid && WIFEXITED(status);
  if (chdir(old.c_str()) != 0)
    return -1;
  return ok ? WEXITSTATUS(status) : -1;
}

TEST_F(StartupTest, TheProgramLoadsItsArgumentLogsItAndLeaksNothing)
{
  installDef in = makeInstall("program", "logFile s= log\nlastTipNum s= -1\n");
  std::string run = in.dir + "/run";
  mkdir(run.c_str(), 0755);
  modObjNew(&modDoc, CSG3D_BOX, "box", meshkitCube());
  ASSERT_EQ(1, sceneSave(&modDoc, (run + "/scene.3de").c_str()));
  testWriteFile(run + "/image.3de", "not a scene");
  setenv("ZV_REGISTRY", in.registry.c_str(), 1);
  setenv("ZVDEV", "TRUE", 1);
  // Without input the headless program's loop ends: that is its quit step.
  EXPECT_EQ(0, runModeler(run, "scene.3de"));
  std::string log = testReadFile(in.dir + "/log/modeler.log");
  EXPECT_NE(std::string::npos, log.find("load file : " + run + "/scene.3de")) << log;
  std::string dbg = testReadFile(run + "/mem.dbg");
  EXPECT_NE(std::string::npos, dbg.find("=> 0 blocks")) << dbg;
  // Nothing frees what it never had: the allocator logs every free of NULL.
  EXPECT_EQ(std::string::npos, dbg.find("free NULL pointer")) << dbg;
  // The scene was read: it is the newest recent file.
  std::string rcText = testReadFile(in.dir + "/rc/modeler.rc");
  EXPECT_NE(std::string::npos, rcText.find("lastLoadedFile1 s= " + run + "/scene.3de")) << rcText;

  // A file that is not a scene: logged, not taken as a recent file.
  EXPECT_EQ(0, runModeler(run, "image.3de"));
  EXPECT_NE(std::string::npos, testReadFile(in.dir + "/log/modeler.log").find("load file : " + run + "/image.3de"));
  EXPECT_EQ(rcText, testReadFile(in.dir + "/rc/modeler.rc"));

  // A missing scene: the default scene, no load line, a clean end.
  EXPECT_EQ(0, runModeler(run, "gone.3de"));
  log = testReadFile(in.dir + "/log/modeler.log");
  EXPECT_EQ(std::string::npos, log.find("load file")) << log;
  unsetenv("ZVDEV");
}
#endif

}  // namespace
