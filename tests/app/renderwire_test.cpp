// The render library's windows in the running shell: started as `modeler`
// starts, with no stand-in hooks, the windows open from the menus and the
// top bar that the program builds; what their Ok changed is shown at once.
#include <string.h>

#include "appkit.h"
#include "button.h"
#include "csg3d.h"
#include "decimwin.h"
#include "dupmodes.h"
#include "dupwin.h"
#include "meshkit.h"
#include "modobj.h"
#include "editcmd.h"
#include "menus.h"
#include "paths.h"
#include "preview.h"
#include "texlist.h"
#include "toolbox.h"
#include "view.h"
#include "zvmem.h"

namespace {

class RenderWireTest : public shellStartTest {
 protected:
  void TearDown() override
  {
    textureListReset();
    decimationWindowReset();
    dupWindowReset();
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

// The previews of the Decimation and Duplicate windows see their objects
// as the perspective view sees the scene through the document camera: the
// same rows, not rolled against it (150 degrees for the start-up camera, a
// quarter for a camera looking along (0.3, -1, 0)).
TEST_F(RenderWireTest, DecimationAndDuplicatePreviewsAreNotRolledAgainstThePerspectiveView)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("renderwire"));
  ASSERT_TRUE(modObjNew(&modDoc, CSG3D_MESH, "cube", meshkitCube()));
  graphObjDef *perspective = &mainWidgets.views[3];
  const struct {
    const char *name;
    vec3dDef position, direction;
  } cameras[] = {
      {"start-up camera", modDoc.viewCamera.position, modDoc.viewCamera.direction},
      {"looking along (0.3, -1, 0)", {-30, 100, 0}, {0.3f, -1, 0}},
  };
  static mat3dDef seen[3];
  for (const auto &c : cameras) {
    SCOPED_TRACE(c.name);
    static_cast<vec3dDef &>(modDoc.viewCamera.position) = c.position;
    static_cast<vec3dDef &>(modDoc.viewCamera.direction) = c.direction;
    viewSetStdOrientation(perspective, 'c');
    refreshAll();
    memset(seen, 0, sizeof seen);
    uikitIdleSteps({[] {
      seen[0] = decimationWindow.inputPreview->camera;
      seen[1] = decimationWindow.resultPreview->camera;
      uikitClickObj(&decimationWindow.cancel);
    }});
    pickMenuItem(MENU_EFFECTS, "Decimation ...");
    uikitIdleSteps({[] {
      seen[2] = dupWindow.previewRec->camera;
      uikitClickObj(&dupWindow.cancel);
    }});
    openDuplicateObjectsWindow();
    EXPECT_EQ(0, uikitIdleStepsLeft());
    const char *previews[3] = {"decimation input", "decimation result", "duplicate"};
    for (int k = 0; k < 3; k++)
      for (int i = 0; i < 12; i++)
        EXPECT_NEAR(viewOf(perspective)->matrix.m[i], seen[k].m[i], 1e-4f) << previews[k] << " element " << i;
  }
  appShutdown();
  setCurrentDir(cwd);
  memFree(cwd);
}

}  // namespace
