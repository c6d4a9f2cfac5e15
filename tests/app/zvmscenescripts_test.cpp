// The shipped camera and light scripts in the running program: start-up on
// the staged installation; the spot light script from the Script menu lights
// the selected object (the views draw the spot aimed at it), and the
// cameras and lights export from File > Export writes the scene's cameras
// and lights as text.  A rename from a script shows in the animation tree,
// which reads names through their owners.
#include <string.h>

#include <string>

#include "../toolkit/stddlgkit.h"
#include "animtree.h"
#include "appkit.h"
#include "csg3d.h"
#include "menus.h"
#include "meshkit.h"
#include "moddoc.h"
#include "modobj.h"
#include "scenelight.h"
#include "scriptmenu.h"
#include "scriptrun.h"
#include "testkit.h"

namespace {

class ZvmSceneScriptsTest : public shellStartTest {
 protected:
  void TearDown() override
  {
    modelScriptReset();
    shellStartTest::TearDown();
  }
};

// Chooses the item labelled label in menu and runs it through callback;
// false when the menu has no such item.
bool sceneScriptRunItem(graphObjDef *menu, const char *label, int (*callback)(graphObjDef *))
{
  for (int i = 0; menu && i < menu->menu.count; i++) {
    if (menu->menu.items[i].label && strcmp(menu->menu.items[i].label, label) == 0) {
      menu->menu.current = i;
      callback(menu);
      return true;
    }
  }
  return false;
}

TEST_F(ZvmSceneScriptsTest, SpotLightAndExportScriptsFromTheirMenus)
{
  ASSERT_TRUE(startStaged("zvmscenescripts"));
  obj3dDef *mesh = meshkitCube();
  ASSERT_TRUE(mesh);
  for (int v = 0; v < mesh->nbVertices; v++)
    mesh->vertices[v].x = mesh->vertices[v].x * 40 - 20, mesh->vertices[v].y = mesh->vertices[v].y * 40 - 20,
    mesh->vertices[v].z = mesh->vertices[v].z * 40 - 20;
  modObjDef *cube = modObjNew(&modDoc, CSG3D_BOX, "cube", mesh);
  ASSERT_TRUE(cube);
  ASSERT_EQ(cube, selectionFirstObject(&modDoc));
  int lights = listCount(modDoc.lights);

  ASSERT_TRUE(sceneScriptRunItem(mainMenu(MENU_SCRIPT), "Spot Light on Selection", runCommandScriptItem));
  ASSERT_EQ(lights + 1, listCount(modDoc.lights));
  sceneLightDef *spot = (sceneLightDef *)listNth(&modDoc.lights, lights);
  EXPECT_STREQ("spot_cube", spot->name);
  EXPECT_EQ(1, spot->spot);
  EXPECT_EQ(cube, spot->pointedObject);
  EXPECT_EQ(20, spot->spotInner);
  EXPECT_EQ(30, spot->spotOuter);
  EXPECT_NEAR(cube->center.x + 69.28f, spot->pos.x, 0.01f);
  harnessDrain();
  graphObjDef *v0 = &mainWidgets.views[0];
  uikitExpectGolden(mainDialog.windowKey, "spotlight.ppm", v0->left, v0->top, v0->width, v0->height, "app");

  sceneLightDef *first = (sceneLightDef *)modDoc.lights->item;
  first->fallBegin = 10;
  first->fallEnd = 300;
  std::string out = testTempDir("zvmscenescripts-out") + "/camlights.txt";
  uikitIdleSteps({[&] { stddlgChooseFile(out); }});
  ASSERT_TRUE(sceneScriptRunItem(mainPopup(POPUP_EXPORT), "Cameras and Lights (script) ...", runScriptMenuItem));
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ(testReadFile(testDataPath("app/camlights.txt")), testReadFile(out));

  // A script renames the first light: the animation tree reads the new
  // name through the light (the old name buffer is gone).
  animTreeNodeDef *tree = animTreeBuild(modDoc.objects, modDoc.lights, modDoc.cameras);
  ASSERT_TRUE(tree);
  std::string path = testTempDir("zvmscenescripts-rename") + "/rename.zvs";
  ASSERT_TRUE(testWriteFile(path, "funcdef zvmScriptType zvmGetScriptType(void) { return zvmCommandScript; }\n"
                                  "funcdef void zvmMain(void)\n{\n  vardef zvmLightIterator it;\n"
                                  "  it = zvmGetLights();\n"
                                  "  zvmLightSetName(zvmLightIteratorNthElem(it, 0), \"renamed\");\n"
                                  "  zvmLightIteratorFree(it);\n}\n"));
  modelScriptDef *rename = modelScriptLoadAndAdd(path.c_str());
  ASSERT_TRUE(rename);
  modelScriptRunChosen(rename);
  const animTreeNodeDef *firstLight = tree->children[1]->children[0];
  EXPECT_STREQ("renamed", ((sceneLightDef *)modDoc.lights->item)->name);
  EXPECT_STREQ("renamed", animTreeRowLabel(firstLight));
  animTreeNodeFree(tree);
  appShutdown();
}

}  // namespace
