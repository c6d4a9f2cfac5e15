// The render library's windows in the running shell: started as `modeler`
// starts, with no stand-in hooks, the windows open from the menus and the
// top bar that the program builds; what their Ok changed is shown at once.
#include <string.h>

#include "appkit.h"
#include "button.h"
#include "csg3d.h"
#include "decimwin.h"
#include "meshkit.h"
#include "modobj.h"
#include "editcmd.h"
#include "menus.h"
#include "paths.h"
#include "texlist.h"
#include "toolbox.h"
#include "zvmem.h"

namespace {

class RenderWireTest : public shellStartTest {
 protected:
  void TearDown() override
  {
    textureListReset();
    decimationWindowReset();
    shellStartTest::TearDown();
  }
};

// Runs the callback of the menu item labelled `label` as a pick would.
void pickMenuItem(int menu, const char *label)
{
  graphObjDef *m = mainMenu(menu);
  for (int i = 0; i < m->menu.count; i++)
    if (m->menu.items[i].label && strcmp(m->menu.items[i].label, label) == 0) {
      m->menu.current = i;
      m->menu.items[i].callback(m);
      return;
    }
  ADD_FAILURE() << "no menu item " << label;
}

// A click on the top-bar button whose tip is `tip`.
void clickTopBar(const char *tip)
{
  graphObjDef *bar = &mainWidgets.topBar;
  for (int i = 0; i < bar->toolBar.count; i++) {
    const char *t = bar->toolBar.buttons[i].tip;
    int x, y, w, h;
    if (t && strcmp(t, tip) == 0 && toolBarButtonRect(bar, i, &x, &y, &w, &h)) {
      harnessClick(mainDialog.windowKey, x + w / 2, y + h / 2);
      return;
    }
  }
  ADD_FAILURE() << "no top-bar button " << tip;
}

TEST_F(RenderWireTest, TheTextureListOpensFromTheMenuAndTheTopBar)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("renderwire"));
  int opened = 0;
  auto seen = [&] {
    EXPECT_TRUE(textureList.dlg.isOpen);
    opened++;
    uikitClickObj(&textureList.cancel);
  };
  uikitIdleSteps({seen});
  pickMenuItem(MENU_MATERIALS, "Textures ...");
  uikitIdleSteps({seen});
  clickTopBar("Textures");
  harnessDrain();
  EXPECT_EQ(2, opened);
  appShutdown();
  setCurrentDir(cwd);
  memFree(cwd);
}

TEST_F(RenderWireTest, DecimationReducesTheSelectedObjectAndUndoRestoresIt)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("renderwire"));
  modObjDef *obj = modObjNew(&modDoc, CSG3D_GRID, "plate", meshkitGrid(6, 6));
  ASSERT_TRUE(obj);
  ASSERT_EQ(49, obj->mesh.nbVertices);
  refreshAll();
  ASSERT_TRUE(appkitViewsShowTheScene());
  uikitIdleSteps({[] {
                    decimkitTypeTarget("30");
                    EXPECT_EQ(30, decimationWindow.result->nbVertices);
                    uikitClickObj(&decimationWindow.ok);
                  }});
  pickMenuItem(MENU_EFFECTS, "Decimation ...");
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(obj, modDoc.objects->item);
  EXPECT_EQ(30, obj->mesh.nbVertices);
  // The views show the reduced mesh at once.
  EXPECT_TRUE(appkitViewsShowTheScene());
  undoLastStep(NULL);
  EXPECT_EQ(49, ((modObjDef *)modDoc.objects->item)->mesh.nbVertices);
  appShutdown();
  setCurrentDir(cwd);
  memFree(cwd);
}

}  // namespace
