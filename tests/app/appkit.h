// Helpers of the shell's tests: a fixture with the headless harness, an
// empty document and the main window's statics back at their start, and the
// main window opened for the layout and refresh tests.
#pragma once

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "button.h"
#include "commands.h"
#include "decimkit.h"
#include "decimwin.h"
#include "filecmd.h"
#include "mainwin.h"
#include "menu.h"
#include "material.h"
#include "menus.h"
#include "resource.h"
#include "startup.h"
#include "toolbox.h"
#include "moddoc.h"
#include "paths.h"
#include "modobj.h"
#include "projrec.h"
#include "toolid.h"
#include "zvmem.h"
#include "paramarea.h"
#include "render3d.h"
#include "scenehooks.h"
#include "testkit.h"
#include "undo.h"
#include "uikit.h"
#include "view.h"

class appTest : public uiTest {
 protected:
  void SetUp() override
  {
    uiTest::SetUp();
    modDocReset();
    sceneHooksReset();
    mainWinReset();
    refreshReset();
    modDoc.renderer = 32;
    modDoc.iconSize = 32;
    shellServicesForModes();
  }
  // The shell's services the modes' toolboxes and panels reach through the
  // views' hooks, as start-up fills them, for tests that run them without it.
  static void shellServicesForModes()
  {
    viewHooks.refreshAll = refreshAll;
    viewHooks.refreshViews = refreshViews;
    viewHooks.rebuildToolboxes = rebuildToolboxes;
    viewHooks.rebuildParamArea = rebuildParamArea;
    viewHooks.refreshParamArea = refreshParamArea;
    viewHooks.undoRecord = undoRecord;
    viewHooks.undoRecordObjects = undoRecordObjects;
    viewHooks.undoMarkStop = undoMarkStop;
    viewHooks.undoRecordPanelEdit = undoRecordPanelEdit;
    viewHooks.resetToolboxSelection = resetToolboxSelection;
    viewHooks.paramArea = getParamArea;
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
    // The steps commands recorded hold copies of objects.
    undoClear();
    modDocReset();
    sceneHooksReset();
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

// The message of the newest undo step, "" when there is none.
inline std::string appkitLastUndo()
{
  if (!modDoc.undoCount)
    return "";
  const char *m = modDoc.undoRing[(modDoc.undoStart + modDoc.undoCount - 1) % UNDO_RING_SIZE].message;
  return m ? m : "";
}

inline bool appkitShown(graphObjDef *w) { return listContains(&mainDialog.objs, w); }

// The entry of the shown toolbox column with that tip, -1 when none.
inline int appkitEntryWithTip(const char *tip)
{
  graphObjDef *bar = getModeToolbox();
  for (int i = 0; bar && i < bar->toolBar.count; i++)
    if (bar->toolBar.buttons[i].tip && !strcmp(tip, bar->toolBar.buttons[i].tip))
      return i;
  return -1;
}

// Injected events in the main window: a left drag through its midpoint, a
// click on button i of a tool bar, and the item of main menu m whose label
// starts with prefix picked by clicks (the pointer rests on it first, as a
// release fires the item under the last move).
inline void appkitDrag(int x0, int y0, int x1, int y1)
{
  int key = mainDialog.windowKey;
  harnessMouseDown(key, x0, y0);
  harnessMouseMove(key, (x0 + x1) / 2, (y0 + y1) / 2);
  harnessMouseMove(key, x1, y1);
  harnessMouseUp(key, x1, y1);
  harnessDrain();
}
inline void appkitClickBar(graphObjDef *bar, int i)
{
  int x, y, w, h;
  ASSERT_TRUE(toolBarButtonRect(bar, i, &x, &y, &w, &h));
  harnessClick(mainDialog.windowKey, x + w / 2, y + h / 2);
  harnessDrain();
}
// Entry i of the mode toolbox, with the dialog answers it asks for (each
// asked question takes one, in order).
inline void appkitToolboxEntry(int i, std::vector<std::function<void()>> answers = {})
{
  uikitIdleSteps(answers);
  appkitClickBar(getModeToolbox(), i);
  EXPECT_EQ(0, uikitIdleStepsLeft()) << "entry " << i;
}
// Presses the top bar's Undo button.
inline void appkitPressUndo()
{
  goToolBarDef *bar = &mainWidgets.topBar.toolBar;
  for (int i = 0; i < bar->count; i++)
    if (bar->buttons[i].tip && !strcmp(bar->buttons[i].tip, "Undo")) {
      appkitClickBar(&mainWidgets.topBar, i);
      return;
    }
  ADD_FAILURE() << "no Undo button on the top bar";
}
inline void appkitPickMenu(int m, const char *prefix)
{
  int key = mainDialog.windowKey;
  graphObjDef *menu = mainMenu(m);
  int index = -1;
  for (int i = 0; i < menu->menu.count; i++)
    if (menu->menu.items[i].label && !strncmp(menu->menu.items[i].label, prefix, strlen(prefix)))
      index = i;
  ASSERT_GE(index, 0) << prefix;
  int x, y;
  uikitObjCentre(menu, &x, &y);
  harnessClick(key, x, y);
  harnessDrain();
  ASSERT_TRUE(menu->menu.isOpen) << prefix;
  int dx, dy, dw, dh;
  menuDropRect(menu, &dx, &dy, &dw, &dh);
  int ix = dx + 20, iy = dy + 3 + index * lineHeight + lineHeight / 2;
  harnessMouseMove(key, ix, iy);
  harnessClick(key, ix, iy);
  harnessDrain();
}

// Picks the entry labelled label of the popup the main dialog shows by
// pointer moves and a click, or, with sub, rests on that entry and picks
// sub in the submenu it opens.
inline int appkitMenuIndex(graphObjDef *menu, const char *label)
{
  for (int i = 0; menu && i < menu->menu.count; i++)
    if (menu->menu.items[i].label && !strcmp(menu->menu.items[i].label, label))
      return i;
  return -1;
}
inline void appkitPickPopup(const char *label, const char *sub = NULL)
{
  int key = mainDialog.windowKey;
  graphObjDef *m = mainDialog.popup;
  ASSERT_TRUE(m && m->menu.isOpen) << label;
  int i = appkitMenuIndex(m, label);
  ASSERT_GE(i, 0) << label;
  int x = m->left + 20, y = m->top + 3 + i * lineHeight + lineHeight / 2;
  harnessMouseMove(key, x, y);
  harnessDrain();
  if (sub) {
    graphObjDef *s = m->menu.items[i].submenu;
    ASSERT_TRUE(s && s->menu.isOpen) << label;
    i = appkitMenuIndex(s, sub);
    ASSERT_GE(i, 0) << sub;
    x = s->left + 20;
    y = s->top + 3 + i * lineHeight + lineHeight / 2;
    harnessMouseMove(key, x, y);
  }
  harnessClick(key, x, y);
  harnessDrain();
}

// Types text into a field of the parameter area, scrolled by scroll first
// as the user would (the tool's panel comes last): a click in the field,
// its text rubbed out and Return.
inline void appkitTypeInto(graphObjDef *f, const char *text, int scroll = 1000)
{
  ASSERT_TRUE(f);
  int key = mainDialog.windowKey;
  getParamArea()->scrollPanel.scroll = scroll;
  graphObjDraw(getParamArea());
  uikitClickObj(f);
  harnessKey(key, ZVK_END);
  for (int i = 0; i < 12; i++)
    harnessKey(key, ZVK_BACK);
  harnessType(key, text);
  harnessKey(key, ZVK_RETURN);
  harnessDrain();
}

// The main window's orthographic view that looks along z, and the pixel
// of the point (x, y, 0) in it.
inline graphObjDef *appkitFrontView()
{
  for (graphObjDef &w : mainWidgets.views) {
    viewDef *v = w.app.userData ? viewOf(&w) : NULL;
    if (v && v->orthographic && fabsf(v->matrix.m[10]) > 0.99f)
      return &w;
  }
  return NULL;
}
inline void appkitFrontPixel(float x, float y, int *px, int *py)
{
  vec3dDef p = {x, y, 0.0f};
  viewPixelOf(appkitFrontView(), &p, px, py);
}

// True when painting the widgets again (repaint) changes none of their
// pixels: what they show is already current.
inline testing::AssertionResult appkitRepaintChangesNothing(const std::vector<graphObjDef *> &widgets,
                                                          void (*repaint)())
{
  auto grab = [&] {
    std::vector<uint32_t> all;
    for (graphObjDef *w : widgets) {
      std::vector<uint32_t> px = uikitGrab(mainDialog.windowKey, w->left, w->top, w->width, w->height);
      all.insert(all.end(), px.begin(), px.end());
    }
    return all;
  };
  std::vector<uint32_t> before = grab();
  if (before.empty())
    return testing::AssertionFailure() << "nothing shown";
  repaint();
  std::vector<uint32_t> after = grab();
  size_t changed = 0;
  for (size_t i = 0; i < before.size() && i < after.size(); i++)
    changed += before[i] != after[i];
  if (!changed)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << changed << " pixels were out of date";
}

// The shown views already show the scene (a command that changed it
// refreshed them).
inline testing::AssertionResult appkitViewsShowTheScene()
{
  std::vector<graphObjDef *> views;
  for (graphObjDef &v : mainWidgets.views)
    if (appkitShown(&v))
      views.push_back(&v);
  return appkitRepaintChangesNothing(views, [] { refreshViews(); });
}

// The parameter area on screen is what a fresh paint of it gives.
inline testing::AssertionResult appkitAreaPaintedInPlace()
{
  return appkitRepaintChangesNothing({getParamArea()}, [] { graphObjDraw(getParamArea()); });
}

// The main window open at 800 x 1000 with its plain widgets and an empty
// parameter area, for the panels' tests; the panels freed at the end.
class appPanelTest : public appTest {
 protected:
  void SetUp() override
  {
    appTest::SetUp();
    paramAreaReset();
    appkitPlainWidgets();
    key = appkitOpenMain(800, 1000);
  }
  void TearDown() override
  {
    freeParamPanels();
    paramAreaReset();
    appTest::TearDown();
  }
  int key = 0;
};

// The titles of the panels the parameter area shows, top first.
inline std::vector<std::string> appkitPanelTitles()
{
  std::vector<std::string> titles;
  for (listDef *n = getParamArea()->scrollPanel.children; n; n = n->next)
    titles.push_back(((graphObjDef *)n->item)->box.title);
  return titles;
}

// Gives obj the one projector proj and opens it as
// the user does: Materials > "Edit projectors", then the header's kind
// buttons, the cylinder and the plane mapping the texture and UV taking the
// plane's layout.
inline void appkitOpenUvProjector(modObjDef *obj, txtProjDef *proj)
{
  obj->projectors = (txtProjDef **)memCalloc(1, sizeof(txtProjDef *));
  obj->projectors[0] = proj;
  obj->projectorCount = 1;
  appkitPickMenu(MENU_MATERIALS, "Edit projectors");
  ASSERT_EQ(TOOL_PROJECTOR, modDoc.toolId);
  appkitClickBar(getModeSelectorToolbox(), TXTPROJ_CYLINDER);
  appkitClickBar(getModeSelectorToolbox(), TXTPROJ_PLANE);
  appkitClickBar(getModeSelectorToolbox(), TXTPROJ_UV);
}

// Where the three vertices that hold a symmetric object's mirror plane
// (i13..i15) are, "outside the mesh" for an index past it.
inline std::string appkitPlaneText(const modObjDef *o)
{
  std::string s;
  for (int k = CSG3D_SYM_A; k <= CSG3D_SYM_C; k++) {
    int i = o->def.intParams[k];
    if (i < 0 || i >= o->mesh.nbVertices)
      return "outside the mesh";
    const vertex3dDef &v = o->mesh.vertices[i];
    s += "(" + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) + ")";
  }
  return s;
}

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
    for (const char *sub : {"helps", "models", "scripts"})
      if (fs::exists(stage / sub))
        fs::create_directory_symlink(stage / sub, fs::path(dir) / sub);
    int started = startInFolder(dir);
    EXPECT_EQ(0, uikitIdleStepsLeft());
    return started;
  }
  // Starts the shell on the installation folder dir, which gets a copy of the
  // staged resource folder, a log folder and the registry naming it (its
  // other folders are the caller's); the tip of the day answered.
  int startInFolder(const std::string &dir)
  {
    namespace fs = std::filesystem;
    fs::path stage = fs::path(ZV_MODELER_EXE).parent_path().parent_path();
    fs::copy(stage / "rc", fs::path(dir) / "rc", fs::copy_options::recursive);
    mkdir((dir + "/log").c_str(), 0755);
    std::string registry = dir + "/registry.ini";
    testWriteFile(registry, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zevora]\ndir=" + dir + "\n");
    setenv("ZV_REGISTRY", registry.c_str(), 1);
    char *argv[] = {(char *)"zvguiProg", NULL};
    uikitIdleSteps({[] { stddlgClickButton("Ok"); }});
    return appStart(1, argv);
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
