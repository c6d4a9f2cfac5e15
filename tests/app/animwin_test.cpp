// The Animation Control window in the running program: started as `modeler`
// starts (staged installation, developer items shown), opened from the
// Animation menu, worked through its tree, ruler, frame input and Time
// Configuration, kept true to the scene while objects are copied, pasted,
// renamed and deleted, and emptied at exit.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "../toolkit/stddlgkit.h"
#include "animinstall.h"
#include "animwin.h"
#include "appkit.h"
#include "browser.h"
#include "button.h"
#include "harness.h"
#include "menu.h"
#include "meshkit.h"
#include "modobj.h"
#include "paths.h"
#include "zvmem.h"

namespace {

class AnimWindowProgramTest : public shellStartTest {
 protected:
  int started = 0;
  void TearDown() override
  {
    unsetenv("ZVDEV");
    if (started)
      appShutdown();
    animReset();
    shellStartTest::TearDown();
  }
  int mainKey() { return mainDialog.windowKey; }
  int animKey() { return animControlDialog()->windowKey; }
  // Picks the item labelled `label` of the main window's menu m by clicks.
  void pickMenu(int m, const char *prefix) { appkitPickMenu(m, prefix); }
  animTreeNodeDef *objects() { return animTreeView.root->children[0]; }
  // The object rows' labels, top first.
  std::vector<std::string> objectRows()
  {
    std::vector<std::string> out;
    for (int i = 0; i < objects()->childCount; i++)
      out.push_back(animTreeRowLabel(objects()->children[i]));
    return out;
  }
  void clickCommand(int button)
  {
    int x, y, w, h;
    ASSERT_TRUE(toolBarButtonRect(animControlWidget(ANIM_W_COMMAND_BAR), button, &x, &y, &w, &h));
    harnessClick(animKey(), x + w / 2, y + h / 2);
    harnessDrain();
  }
};

TEST_F(AnimWindowProgramTest, OpensFromTheMenuAndFollowsTheSceneUntilExit)
{
  setenv("ZVDEV", "TRUE", 1);
  char *cwd = getCurrentDir();
  ASSERT_EQ(1, startStaged("animwin"));
  started = 1;
  unsetenv("ZVDEV");
  harnessDrain();
  modObjNew(&modDoc, CSG3D_BOX, "Box", meshkitCube());
  modObjNew(&modDoc, CSG3D_BOX, "Ball", meshkitTetra());  // selected
  refreshAll();

  // Animation > "Animation window ...": as wide as the main window.
  pickMenu(MENU_ANIMATION, "Animation window");
  ASSERT_TRUE(animControlDialog()->isOpen);
  harnessDrain();
  EXPECT_EQ(windowDefOf(animKey())->width, windowDefOf(mainKey())->width);
  EXPECT_EQ(objectRows(), (std::vector<std::string>{"Ball", "Box"}));

  // The tree: Objects opened, Box's row selected.
  harnessClick(animKey(), objects()->x + 4, objects()->y);
  harnessDrain();
  ASSERT_TRUE(objects()->expanded);
  harnessClick(animKey(), objects()->children[1]->x + 30, objects()->children[1]->y);
  harnessDrain();
  EXPECT_EQ(animTreeView.selected, objects()->children[1]);

  // The ruler: a press gives it the keys; End goes to the last frame.
  graphObjDef *ruler = animControlWidget(ANIM_W_RULER);
  harnessClick(animKey(), ruler->left + ruler->width / 2, ruler->top + 3);
  harnessKey(animKey(), ZVK_END);
  harnessDrain();
  EXPECT_EQ(animTime.currentFrame, 150);
  EXPECT_STREQ(animControlWidget(ANIM_W_FRAME)->input.text, "150");
  // The frame input.
  int fx, fy;
  uikitObjCentre(animControlWidget(ANIM_W_FRAME), &fx, &fy);
  harnessClick(animKey(), fx, fy);
  for (int i = 0; i < 4; i++)
    harnessKey(animKey(), ZVK_BACK);
  harnessType(animKey(), "42");
  harnessKey(animKey(), ZVK_RETURN);
  harnessDrain();
  EXPECT_EQ(animTime.currentFrame, 42);
  // Time Configuration, through its own dialog.
  uikitIdleSteps({[] {
    graphObjDef *frames = animTimeWidget(ANIM_TIME_FRAMES);
    ASSERT_TRUE(frames);
    snprintf(frames->input.text, GO_INPUT_CHARS, "%s", "200");
    stddlgClickButton("Ok");
  }});
  clickCommand(3);
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  EXPECT_EQ(animTime.frameCount, 200);

  // Copy and paste Ball (the selection) through the Edit menu.
  pickMenu(MENU_EDIT, "Copy");
  pickMenu(MENU_EDIT, "Paste");
  ASSERT_EQ(listCount(modDoc.objects), 3);
  EXPECT_EQ(objectRows().size(), 3u);
  modObjDef *pasted = (modObjDef *)modDoc.objects->item;
  EXPECT_EQ(objects()->children[0]->owner, pasted);
  EXPECT_TRUE(objects()->expanded);

  // Rename the pasted object through the browser's popup.
  graphObjDef *browser = &mainWidgets.browser;
  harnessClick(mainKey(), browser->left + 20, browserFirstRowTop(browser) + lineHeight / 2, RAW_BUTTON_RIGHT);
  harnessDrain();
  graphObjDef *popup = browserPopup();
  ASSERT_TRUE(popup->menu.isOpen);
  int rename = -1;
  for (int i = 0; i < popup->menu.count; i++)
    if (popup->menu.items[i].label && !strcmp(popup->menu.items[i].label, "Rename ..."))
      rename = i;
  ASSERT_GE(rename, 0);
  uikitIdleSteps({[] {
    graphObjDef *in = stddlgNth(stddlgTop(), GO_INPUT, 0);
    ASSERT_TRUE(in);
    snprintf(in->input.text, GO_INPUT_CHARS, "%s", "Crate");
    stddlgClickButton("Ok");
  }});
  harnessMouseMove(mainKey(), popup->left + 20, popup->top + 3 + rename * lineHeight + lineHeight / 2);
  harnessClick(mainKey(), popup->left + 20, popup->top + 3 + rename * lineHeight + lineHeight / 2);
  harnessDrain();
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  ASSERT_STREQ(pasted->def.name, "Crate");
  EXPECT_EQ(objectRows(), (std::vector<std::string>{"Crate", "Ball", "Box"}));

  // Delete it (still the selection), then undo the delete.
  pickMenu(MENU_EDIT, "Delete");
  EXPECT_EQ(listCount(modDoc.objects), 2);
  EXPECT_EQ(objectRows(), (std::vector<std::string>{"Ball", "Box"}));
  uikitIdleSteps({[] {
    graphObjDef *l = stddlgNth(stddlgTop(), GO_SELECT_LIST, 0);
    ASSERT_TRUE(l);
    harnessMouseMove(uikitKeyOf(l), l->left + 20, l->top + 3 + lineHeight + lineHeight / 2);
    harnessClick(uikitKeyOf(l), l->left + 20, l->top + 3 + lineHeight + lineHeight / 2);
    stddlgClickButton("Ok");
  }});
  pickMenu(MENU_EDIT, "Undo");
  EXPECT_EQ(uikitIdleStepsLeft(), 0);
  EXPECT_EQ(listCount(modDoc.objects), 3);
  EXPECT_EQ(objectRows().size(), (size_t)listCount(modDoc.objects));
  harnessExpose(animKey(), 0, 0, 0, 0);
  harnessDrain();

  // The time settings outlive a closing; the window is emptied at exit.
  clickCommand(4);
  EXPECT_FALSE(animControlDialog()->isOpen);
  pickMenu(MENU_ANIMATION, "Animation window");
  EXPECT_TRUE(animControlDialog()->isOpen);
  EXPECT_EQ(animTime.frameCount, 200);
  EXPECT_EQ(listCount(animControlDialog()->objs), ANIM_W_COUNT);
  appShutdown();
  started = 0;
  EXPECT_EQ(animControlDialog()->objs, nullptr);
  EXPECT_EQ(animTreeView.root, nullptr);
  setCurrentDir(cwd);
  memFree(cwd);
}

}  // namespace
