// Helpers of the shell's tests: a fixture with the headless harness, an
// empty document and the main window's statics back at their start, and a
// main window made of plain widgets for the layout and refresh tests.
#pragma once

#include <gtest/gtest.h>

#include "apphooks.h"
#include "mainwin.h"
#include "moddoc.h"
#include "scenehooks.h"
#include "uikit.h"

class appTest : public uiTest {
 protected:
  void SetUp() override
  {
    uiTest::SetUp();
    modDocReset();
    sceneHooksReset();
    appHooksReset();
    mainWinReset();
    refreshResetForTests();
    modDoc.renderer = 32;
    modDoc.iconSize = 32;
  }
  void TearDown() override
  {
    dialogFreeObjs(&mainDialog);
    uiTest::TearDown();
    mainWinReset();
    refreshResetForTests();
    modDocReset();
    sceneHooksReset();
    appHooksReset();
  }
};

// Gives the main window's widgets their types and adds them to the main
// dialog in the menus' order (no menus, no buttons, views without records).
inline void appkitPlainWidgets()
{
  mainWidgetsDef *mw = &mainWidgets;
  mw->menuBar.type = GO_MENU_BAR;
  mw->modeSelector.type = GO_TOOL_BAR;
  mw->toolbox.type = GO_TOOL_BAR;
  mw->paramArea.type = GO_SCROLL_PANEL;
  mw->infoGroup.type = GO_FRAME;
  mw->infoText.type = GO_TEXT_BLOCK;
  mw->browser.type = GO_FREE;
  for (graphObjDef &v : mw->views)
    v.type = GO_FREE;
  mw->status.type = GO_PROGRESS;
  mw->status.progress.barColor = GO_BLUE;
  mw->topBar.type = GO_TOOL_BAR;
  mw->topBar.height = 24;
  graphObjDef *splitters[] = {&mw->splitColumn, &mw->splitBrowser, &mw->splitViewV, &mw->splitViewH};
  for (graphObjDef *s : splitters)
    s->type = GO_SPLITTER;
  mw->splitBrowser.splitter.position = -75;
  graphObjDef *order[] = {&mw->menuBar, &mw->modeSelector, &mw->toolbox, &mw->paramArea, &mw->infoGroup,
                          &mw->infoText, &mw->browser, &mw->views[0], &mw->views[1], &mw->views[2],
                          &mw->views[3], &mw->status, &mw->topBar, &mw->splitColumn, &mw->splitBrowser,
                          &mw->splitViewV, &mw->splitViewH};
  for (graphObjDef *w : order)
    dialogAddObj(&mainDialog, w);
}

// Lays the plain widgets out and opens the main dialog at width x height,
// its resize hook the layout; returns its key.
inline int appkitOpenMain(int width, int height)
{
  mainDialog.resizeHook = [](int w, int h) { layoutMainWindow(w, h); };
  layoutMainWindow(width, height);
  return uikitOpen(&mainDialog, "Zevora", width, height);
}

inline bool appkitShown(graphObjDef *w) { return listContains(&mainDialog.objs, w); }
