// The shipped object scripts in the running program: start-up on the staged
// installation; the OBJ export script from File > Export writes a selected
// cube that assimp reads back; the staircase script from Objects > Scripted
// Objects builds a sound object, rebuilt at each refresh, which one Undo
// takes away again.
#include <string.h>

#include <string>

#include "../scene/filekit.h"
#include "../toolkit/stddlgkit.h"
#include "appkit.h"
#include "csg3d.h"
#include "menus.h"
#include "meshkit.h"
#include "moddoc.h"
#include "modobj.h"
#include "paramarea.h"
#include "scriptmenu.h"
#include "testkit.h"
#include "undo.h"

namespace {

class ZvmScriptsTest : public shellStartTest {
 protected:
  void TearDown() override
  {
    modelScriptReset();
    shellStartTest::TearDown();
  }
};

// Chooses the item labelled label in the script popup and runs it; false
// when the popup has no such item.
bool runItem(int popupId, const char *label)
{
  graphObjDef *popup = mainPopup(popupId);
  for (int i = 0; popup && i < popup->menu.count; i++) {
    if (popup->menu.items[i].label && strcmp(popup->menu.items[i].label, label) == 0) {
      popup->menu.current = i;
      runScriptMenuItem(popup);
      return true;
    }
  }
  return false;
}

TEST_F(ZvmScriptsTest, ShippedExportAndCreateScriptsRunFromTheirMenus)
{
  ASSERT_TRUE(startStaged("zvmscripts"));
  std::string out = testTempDir("zvmscripts-out") + "/cube.obj";

  modObjDef *cube = modObjNew(&modDoc, CSG3D_BOX, "cube", meshkitCube());
  ASSERT_TRUE(cube);
  uikitIdleSteps({[&] { stddlgChooseFile(out); }});
  ASSERT_TRUE(runItem(POPUP_EXPORT, "Wavefront OBJ (script) ..."));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  filekitAssimpDef info;
  std::string err;
  if (testFindTool("assimp").empty()) {
    ADD_FAILURE() << filekitMissing("assimp");
  } else {
    ASSERT_TRUE(filekitAssimpInfo(out, &info, &err, "-jiv")) << err;
    EXPECT_EQ(8, info.vertices);
    EXPECT_EQ(6, info.faces);
  }

  int objects = listCount(modDoc.objects);
  ASSERT_TRUE(runItem(POPUP_SCRIPTED_OBJECTS, "Staircase"));
  refreshParamArea();
  refreshParamArea();
  ASSERT_EQ(objects + 1, listCount(modDoc.objects));
  modObjDef *stairs = (modObjDef *)modDoc.objects->item;
  EXPECT_STREQ("stairs", stairs->def.name);
  EXPECT_EQ(40, stairs->mesh.nbVertices);
  EXPECT_EQ(30, stairs->mesh.nbFaces);
  EXPECT_TRUE(meshkitValidate(&stairs->mesh));
  char why[256] = "";
  EXPECT_TRUE(obj3dValidate(&stairs->mesh, why, sizeof why)) << why;
  undoBack(1);
  EXPECT_EQ(objects, listCount(modDoc.objects));
  EXPECT_STREQ("cube", ((modObjDef *)modDoc.objects->item)->def.name);
  appShutdown();
}

}  // namespace
