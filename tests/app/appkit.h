// Helpers of the shell's tests: a fixture with the headless harness, an
// empty document and the main window's statics back at their start, and the
// main window opened for the layout and refresh tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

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
#include "paramarea.h"
#include "render3d.h"
#include "scenehooks.h"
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
  }
  void TearDown() override
  {
    unsetenv("ZV_REGISTRY");
    startupReset();
    fileCommandsReset();
    appTest::TearDown();
    rawMaterialResetDefaults();
  }
};
