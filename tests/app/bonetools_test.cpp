// The bone tools as the program wires them: the shell started on the staged
// installation, an object picked in the browser, Animation > "Bone
// Animation", then the bone popup of the views leading to the select, move
// and add tools, a son drawn out and named, all through injected events.
#include <string.h>

#include <string>
#include <vector>

#include "../toolkit/stddlgkit.h"
#include "animinstall.h"
#include "appkit.h"
#include "bonetool.h"
#include "browser.h"
#include "menu.h"
#include "meshkit.h"
#include "modobj.h"
#include "skeleton.h"

namespace {

class BoneToolsProgramTest : public shellStartTest {
 protected:
  int started = 0;
  void TearDown() override
  {
    if (started)
      appShutdown();
    animReset();
    shellStartTest::TearDown();
  }
  int key() { return mainDialog.windowKey; }
  graphObjDef *view(int i) { return &mainWidgets.views[i]; }
  void pickMenu(int m, const char *label)
  {
    graphObjDef *menu = mainMenu(m);
    int index = -1;
    for (int i = 0; i < menu->menu.count; i++)
      if (menu->menu.items[i].label && !strcmp(menu->menu.items[i].label, label))
        index = i;
    ASSERT_GE(index, 0) << label;
    int x, y;
    uikitObjCentre(menu, &x, &y);
    harnessClick(key(), x, y);
    harnessDrain();
    ASSERT_TRUE(menu->menu.isOpen) << label;
    int dx, dy, dw, dh;
    menuDropRect(menu, &dx, &dy, &dw, &dh);
    pickItem(dx, dy, index);
  }
  // Moves onto item `index` of a list opened at (left, top), then clicks it.
  void pickItem(int left, int top, int index)
  {
    int x = left + 20, y = top + 3 + index * lineHeight + lineHeight / 2;
    harnessMouseMove(key(), x, y);
    harnessClick(key(), x, y);
    harnessDrain();
  }
  std::vector<std::string> browserRows()
  {
    std::vector<std::string> out;
    for (int k = 0; k < browserRowCount(&modDoc); k++)
      out.push_back(browserRowText(&modDoc, k));
    return out;
  }
  void clickRow(const char *text)
  {
    std::vector<std::string> rows = browserRows();
    for (size_t k = 0; k < rows.size(); k++)
      if (rows[k].find(text) != std::string::npos) {
        graphObjDef *w = &mainWidgets.browser;
        harnessClick(key(), w->left + 30, browserFirstRowTop(w) + (int)k * lineHeight + lineHeight / 2);
        harnessDrain();
        return;
      }
    ADD_FAILURE() << "no browser row " << text;
  }
  // The bone popup at the centre of view 0, then its item `index`.
  void popupItem(int index)
  {
    int x, y;
    uikitObjCentre(view(0), &x, &y);
    harnessClick(key(), x, y, RAW_BUTTON_RIGHT);
    harnessDrain();
    graphObjDef *p = bonePopupMenu();
    ASSERT_TRUE(p->menu.isOpen);
    pickItem(p->left, p->top, index);
  }
};

TEST_F(BoneToolsProgramTest, BrowserObjectBoneAnimationAndThePopupTools)
{
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("bonetools"));
  started = 1;
  harnessDrain();
  modObjDef *body = modObjNew(&modDoc, CSG3D_BOX, "Body", meshkitBox(-20, -40, -20, 20, 40, 20));
  modObjNew(&modDoc, CSG3D_BOX, "Ball", meshkitTetra());
  refreshAll();
  clickRow("Body");
  ASSERT_TRUE(selectionFirst(&modDoc));
  ASSERT_EQ(body, selectionFirst(&modDoc)->object);

  // Animation > "Bone Animation": the body gets its root bone, listed.
  pickMenu(MENU_ANIMATION, "Bone Animation");
  EXPECT_EQ(TOOL_BONE_SELECT, modDoc.toolId);
  EXPECT_EQ(body, modDoc.animObject);
  ASSERT_TRUE(body->skeleton);
  std::vector<std::string> rows = browserRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(std::string::npos, rows[0].find("root")) << rows[0];

  // The popup reaches the add, move and select tools.
  popupItem(4);  // "Add Bone tool"
  EXPECT_EQ(TOOL_BONE_ADD, modDoc.toolId);
  // A son drawn out from the root's start and named.
  int x0, y0;
  viewPixelOf(view(0), &body->skeleton->center, &x0, &y0);
  uikitIdleSteps({[] {
    graphObjDef *in = stddlgNth(stddlgTop(), GO_INPUT, 0);
    ASSERT_TRUE(in);
    snprintf(in->input.text, GO_INPUT_CHARS, "%s", "arm");
    stddlgClickButton("Ok");
  }});
  harnessMouseDown(key(), x0, y0);
  harnessMouseMove(key(), x0 + 10, y0);
  harnessMouseMove(key(), x0 + 30, y0);
  harnessMouseUp(key(), x0 + 30, y0);
  harnessDrain();
  EXPECT_EQ(0, uikitIdleStepsLeft());
  ASSERT_EQ(1, body->skeleton->nbSons);
  EXPECT_STREQ("arm", body->skeleton->sons[0]->name);
  EXPECT_GT(body->skeleton->sons[0]->length, 0.0f);
  rows = browserRows();
  ASSERT_EQ(2u, rows.size());
  EXPECT_NE(std::string::npos, rows[1].find("arm")) << rows[1];

  popupItem(3);  // "Edit selected bone"
  EXPECT_EQ(TOOL_BONE_MOVE, modDoc.toolId);
  popupItem(2);  // "Select Bone"
  EXPECT_EQ(TOOL_BONE_SELECT, modDoc.toolId);

  appShutdown();
  started = 0;
  setCurrentDir(cwd);
  memFree(cwd);
}

}  // namespace
