// Helpers of the shell's tests: a fixture with the headless harness, an
// empty document and the main window's statics back at their start, and the
// main window opened for the layout and refresh tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../toolkit/stddlgkit.h"
#include "apphooks.h"
#include "commands.h"
#include "filecmd.h"
#include "mainwin.h"
#include "material.h"
#include "menus.h"
#include "resource.h"
#include "startup.h"
#include "toolbox.h"
#include "moddoc.h"
#include "paths.h"
#include "zvmem.h"
#include "paramarea.h"
#include "render3d.h"
#include "scenehooks.h"
#include "testkit.h"
#include "uikit.h"
#include "view.h"

class appTest : public uiTest {
 protected:
  void SetUp() override
  {
    uiTest::SetUp();
    modDocReset();
    sceneHooksReset();
    appHooksReset();
    mainWinReset();
    refreshReset();
    modDoc.renderer = 32;
    modDoc.iconSize = 32;
  }
  void TearDown() override
  {
    freeParamPanels();
    paramAreaReset();
    dialogFreeObjs(&mainDialog);
    uiTest::TearDown();
    menusReset();
    appCommandsReset();
    rcFree(rcAppTable());
    rcReset();
    mainWinReset();
    refreshReset();
    modDocReset();
    sceneHooksReset();
    appHooksReset();
    viewReset();
    render3dReset();
  }
};

// The main window's widgets as the menus make them, in the main dialog.
inline void appkitPlainWidgets() { buildMenus(); }

// Lays the widgets out and opens the main dialog at width x height,
// its resize hook the layout; returns its key.
inline int appkitOpenMain(int width, int height)
{
  mainDialog.resizeHook = [](int w, int h) { layoutMainWindow(w, h); };
  layoutMainWindow(width, height);
  return uikitOpen(&mainDialog, "Zevora", width, height);
}

inline bool appkitShown(graphObjDef *w) { return listContains(&mainDialog.objs, w); }

// A fixture for tests that start the shell as the program does: start-up's
// and the file commands' state back at their start around each test, and
// the registry variable the test may set unset.
class shellStartTest : public appTest {
 protected:
  void SetUp() override
  {
    appTest::SetUp();
    startupReset();
    fileCommandsReset();
    // Start-up makes the installation folder current; a test's one is
    // removed later, so the working folder is put back at the end.
    char *cwd = getCurrentDir();
    startCwd = cwd ? cwd : ZV_TEST_OUT;
    if (cwd)
      memFree(cwd);
  }
  std::string startCwd;
  // Starts the shell as `modeler` starts on its staged installation folder:
  // the resource folder copied (start-up writes the tip number back), the
  // other folders linked, the registry naming the folder; the tip of the day
  // answered.  1 when appStart succeeded; the caller ends with appShutdown.
#ifdef ZV_MODELER_EXE
  int startStaged(const char *tag)
  {
    namespace fs = std::filesystem;
    fs::path stage = fs::path(ZV_MODELER_EXE).parent_path().parent_path();
    if (!fs::exists(stage / "rc" / "modeler.rc")) {
      ADD_FAILURE() << "no staged installation in " << stage;
      return 0;
    }
    std::string dir = testTempDir(tag);
    fs::copy(stage / "rc", fs::path(dir) / "rc", fs::copy_options::recursive);
    for (const char *sub : {"helps", "models", "scripts"})
      if (fs::exists(stage / sub))
        fs::create_directory_symlink(stage / sub, fs::path(dir) / sub);
    mkdir((dir + "/log").c_str(), 0755);
    std::string registry = dir + "/registry.ini";
    testWriteFile(registry, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zevora]\ndir=" + dir + "\n");
    setenv("ZV_REGISTRY", registry.c_str(), 1);
    char *argv[] = {(char *)"zvguiProg", NULL};
    uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
    int started = appStart(1, argv);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    return started;
  }
#endif
  void TearDown() override
  {
    EXPECT_EQ(0, chdir(startCwd.c_str()));
    unsetenv("ZV_REGISTRY");
    startupReset();
    fileCommandsReset();
    appTest::TearDown();
    rawMaterialResetDefaults();
  }
};
