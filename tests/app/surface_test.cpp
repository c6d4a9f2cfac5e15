// Equation surfaces in the running program: the shell started on the staged
// installation, Objects > Mathematical surface picked and answered through
// injected events, and a scene holding a surface record loaded and saved
// back unchanged.
#include <string>

#include "appkit.h"
#include "equa.h"
#include "filecmd.h"
#include "headless.h"
#include "menu.h"
#include "menus.h"
#include "modobj.h"
#include "paths.h"
#include "scenefile.h"
#include "../toolkit/stddlgkit.h"
#include "zvmem.h"

namespace {

class SurfaceTest : public shellStartTest {};

// The position of the item of menu m whose rc key is key; false when absent.
bool itemAt(graphObjDef *m, const char *key, int *x, int *y)
{
  for (int i = 0; i < GO_MENU_ITEMS; i++) {
    const menuItemDef &it = m->menu.items[i];
    if (!it.itemData || it.itemData == MENU_NOT_IN_HELP || strcmp((const char *)it.itemData, key))
      continue;
    int dx, dy, dw, dh;
    menuDropRect(m, &dx, &dy, &dw, &dh);
    *x = dx + 20;
    *y = dy + 3 + i * lineHeight + lineHeight / 2;
    return true;
  }
  return false;
}

modObjDef *surfaceObjectNamed(const char *name)
{
  for (listDef *l = modDoc.objects; l; l = l->next)
    if (!strcmp(((modObjDef *)l->item)->def.name, name))
      return (modObjDef *)l->item;
  return NULL;
}

TEST_F(SurfaceTest, TheProgramBuildsASurfaceFromItsMenuAndKeepsSurfaceRecordsInScenes)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("surface"));
  int before = listCount(modDoc.objects);

  // Objects > Mathematical surface ..., the expression typed, Ok pressed.
  graphObjDef *objects = mainMenu(MENU_OBJECTS);
  ASSERT_NE(nullptr, objects);
  uikitClickObj(objects);
  harnessDrain();
  int x = 0, y = 0;
  ASSERT_TRUE(itemAt(objects, "mnuObjectsMathSurface", &x, &y));
  std::string title;
  uikitIdleSteps({[&] {
    dialogDef *top = stddlgTop();
    ASSERT_NE(nullptr, top);
    title = headlessWindowTitle(top->windowKey);
    graphObjDef *expression = stddlgNth(top, GO_INPUT, 0);
    uikitClickObj(expression);
    harnessType(top->windowKey, "x * x + y * y");
    uikitClickObj(stddlgFind(top, GO_BUTTON, "Ok"));
  }});
  harnessMouseMove(mainDialog.windowKey, x, y);
  harnessClick(mainDialog.windowKey, x, y);
  harnessDrain();
  EXPECT_EQ(0, uikitIdleStepsLeft());
  EXPECT_EQ("Surface Equation", title);
  ASSERT_EQ(before + 1, listCount(modDoc.objects));
  modObjDef *made = surfaceObjectNamed("Surface 000");
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(722, made->mesh.nbFaces);
  vec3dDef lo, hi;
  obj3dBoundingBox(&made->mesh, &lo, &hi);
  EXPECT_EQ(-100, lo.z);
  EXPECT_EQ(100, hi.z);

  // A scene whose surface object holds its record: loaded and saved again,
  // the file is the same to the byte.
  made->def.surface = equaSurfaceNew("x * x + y * y", -10, 10, 1, -10, 10, 0.5f);
  std::string dir = testTempDir("surface-scenes");
  std::string first = dir + "/first.3de", second = dir + "/second.3de";
  ASSERT_TRUE(sceneSave(&modDoc, first.c_str()));
  std::string bytes = testReadFile(first);
  EXPECT_NE(std::string::npos, bytes.find("surfac3d"));
  ASSERT_TRUE(fileLoadPath(first.c_str()));
  made = surfaceObjectNamed("Surface 000");
  ASSERT_NE(nullptr, made);
  ASSERT_NE(nullptr, made->def.surface);
  EXPECT_STREQ("x * x + y * y", made->def.surface->expression);
  EXPECT_EQ(0.5f, made->def.surface->yStep);
  ASSERT_TRUE(sceneSave(&modDoc, second.c_str()));
  EXPECT_TRUE(bytes == testReadFile(second));

  appShutdown();
  setCurrentDir(cwd);
  memFree(cwd);
}

}  // namespace
