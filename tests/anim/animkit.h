// Helpers of the animation library's tests: a fixture with an empty
// document, the library installed and everything of it freed after each test.
#pragma once

#include <gtest/gtest.h>

#include "animinstall.h"
#include "animtrack.h"
#include "iconart.h"
#include "meshkit.h"
#include "moddoc.h"
#include "modobj.h"
#include "scenehooks.h"
#include "scenelight.h"
#include "tables.h"
#include "tbxtable.h"
#include "zvmem.h"

// An empty document with the library installed, and after a test nothing
// of either left.
inline void animkitStart()
{
  trigInit();
  modDocReset();
  sceneHooksReset();
  animReset();
  animInstall();
  modDoc.renderer = 32;
}
// What animInstall handed over and the program frees at exit: the toolbox
// tables forgotten, their built-in icons freed.
inline void animkitUninstall()
{
  toolboxTablesReset();
  iconArtFreeAll();
}
inline void animkitEnd()
{
  modDocReset();
  animReset();
  sceneHooksReset();
  animkitUninstall();
}

class AnimTest : public testing::Test {
 protected:
  void SetUp() override { animkitStart(); }
  void TearDown() override { animkitEnd(); }
};

// A tetrahedron object named name at the front of the document's objects.
inline modObjDef *animkitObject(const char *name)
{
  return modObjNew(&modDoc, 0, name, meshkitTetra());
}

inline sceneLightDef *animkitLight(const char *name)
{
  sceneLightDef *l = lightNew();
  l->name = memStrdup(name);
  listAppend(&modDoc.lights, l);
  return l;
}

inline cameraDef *animkitCamera(const char *name)
{
  cameraDef *c = cameraNew();
  c->name = memStrdup(name);
  listAppend(&modDoc.cameras, c);
  return c;
}

#if __has_include("uikit.h")
#include "animwin.h"
#include "uikit.h"

// The window tests: the harness, an empty document, a dialog standing in for
// the main window (closing the last dialog would end the program), and the
// library installed.
class AnimUiTest : public uiTest {
 protected:
  void SetUp() override
  {
    uiTest::SetUp();
    animkitStart();
    uikitOpen(&dlg, "main", 320, 240);
  }
  void TearDown() override
  {
    animkitEnd();
    uiTest::TearDown();
  }
  // Opens the Animation Control window width wide and runs its paint; its key.
  int openWindow(int width = 600)
  {
    openAnimControlWindow(width);
    harnessDrain();
    return animControlDialog()->windowKey;
  }
  graphObjDef *widget(int which) { return animControlWidget(which); }
};
#endif
