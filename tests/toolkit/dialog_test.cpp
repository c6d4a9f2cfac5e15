// Dialog windows and the event router: hover order, capture of the pressed
// widget, disabled widgets, the modal filter, resizing with the resize
// flags, focus and key hooks, modal loops, and the end of the program when
// the last dialog closes.
#include <fcntl.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "button.h"
#include "dialog.h"
#include "testkit.h"
#include "uikit.h"

namespace {

// What the recording free widgets heard: (widget, kind).
std::vector<std::pair<graphObjDef *, int>> heard;

int recordEvent(int kind, int, int, int, graphObjDef *w)
{
  heard.push_back({w, kind});
  return 1;
}

int clicks;
int countClick(graphObjDef *) { return ++clicks, 1; }

// A button callback that ends its dialog: close, then 0.
int closeDialog(graphObjDef *w)
{
  clicks++;
  dialogClose(*w->window);
  return 0;
}

class dialogs : public uiTest {
 protected:
  dialogDef &main = dlg;
  void SetUp() override
  {
    uiTest::SetUp();
    heard.clear();
    clicks = 0;
  }
};

graphObjDef recorder(int left, int top, int width, int height)
{
  graphObjDef w = uikitWidget(GO_FREE, left, top, width, height);
  w.app.eventFn = recordEvent;
  return w;
}

graphObjDef pushButton(int left, int top, graphObjCallbackFn fn)
{
  graphObjDef w = uikitWidget(GO_BUTTON, left, top, 60, 24);
  w.button.label = "Ok";
  w.button.callback = fn;
  return w;
}

TEST_F(dialogs, hoverLeavesTheOldWidgetBeforeEnteringTheNew)
{
  graphObjDef a = recorder(10, 10, 40, 20), b = recorder(60, 10, 40, 20);
  dialogAddObj(&main, &a);
  dialogAddObj(&main, &b);
  int key = uikitOpen(&main, "hover", 120, 60);
  harnessMouseMove(key, 20, 20);
  harnessMouseMove(key, 25, 20);  // still over a: nothing new
  harnessMouseMove(key, 70, 20);
  harnessMouseMove(key, 110, 50);  // the background
  harnessDrain();
  std::vector<std::pair<graphObjDef *, int>> want = {
      {&a, GO_EV_ENTER}, {&a, ZVEV_MOVE}, {&a, ZVEV_MOVE},       {&a, GO_EV_LEAVE},
      {&b, GO_EV_ENTER}, {&b, ZVEV_MOVE}, {&b, GO_EV_LEAVE},
  };
  EXPECT_EQ(heard, want);
  EXPECT_EQ(main.hoverObj, nullptr);
}

TEST_F(dialogs, pressDraggedOffAButtonAndReleasedFiresNothing)
{
  graphObjDef ok = pushButton(20, 20, countClick);
  dialogAddObj(&main, &ok);
  int key = uikitOpen(&main, "press", 120, 80);
  harnessMouseDown(key, 50, 30);
  harnessDrain();
  EXPECT_EQ(ok.button.pressed, 1);
  EXPECT_EQ(dialogPressedObj(), &ok);
  uikitDrag(key, 50, 30, 110, 70);  // a fresh press, dragged away and released outside
  harnessDrain();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(ok.button.pressed, 0);  // the release still reached it
  EXPECT_EQ(dialogPressedObj(), nullptr);
  uikitClickObj(&ok);
  harnessDrain();
  EXPECT_EQ(clicks, 1);
}

TEST_F(dialogs, disabledWidgetsAreInert)
{
  graphObjDef push = pushButton(10, 10, countClick), toggle = pushButton(10, 40, countClick);
  graphObjDef radio = uikitWidget(GO_RADIO, 10, 70, 80, 20);
  push.button.disabled = toggle.button.disabled = radio.radio.disabled = 1;
  toggle.type = GO_TOGGLE;
  radio.radio.callback = countClick;
  dialogAddObj(&main, &push);
  dialogAddObj(&main, &toggle);
  dialogAddObj(&main, &radio);
  int key = uikitOpen(&main, "disabled", 100, 100);
  std::vector<uint32_t> before = uikitGrab(key, 0, 0, 100, 100);
  harnessMouseDown(key, 40, 20);
  harnessDrain();
  EXPECT_EQ(uikitGrab(key, 0, 0, 100, 100), before);  // no pressed look
  harnessMouseUp(key, 40, 20);
  uikitClickObj(&toggle);
  uikitClickObj(&radio);
  harnessDrain();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(push.button.pressed, 0);
  EXPECT_EQ(toggle.button.pressed, 0);
  EXPECT_EQ(radio.radio.checked, 0);
  EXPECT_EQ(uikitGrab(key, 0, 0, 100, 100), before);
}

TEST_F(dialogs, modalFilterSwallowsClicksOnTheDialogUnderneath)
{
  graphObjDef mainButton = pushButton(10, 10, countClick);
  dialogAddObj(&main, &mainButton);
  int mainKey = uikitOpen(&main, "main", 200, 100);
  graphObjDef ok = pushButton(10, 10, closeDialog);
  dialogAddObj(&other, &ok);
  other.modal = 1;
  int modalKey = dialogOpen(&other, 0, 1, "modal", 100, 60);
  int activeAfter = 0;
  int cx, cy;
  uikitObjCentre(&mainButton, &cx, &cy);
  // The press and release reach the router as the window procedure hands
  // them over (a headless click on an inactive window would activate it
  // again after the filter brought the modal back, for ever).
  uikitIdleSteps({
      [&] { harnessUserActivate(mainKey); },
      [&] {
        activeAfter = headlessActiveWindow();
        EXPECT_EQ(dialogEvent(mainKey, ZVEV_LEFT_DOWN, cx, cy, 0), 1);
        EXPECT_EQ(dialogEvent(mainKey, ZVEV_LEFT_UP, cx, cy, 0), 1);
        uikitClickObj(&ok);
      },
  });
  EXPECT_EQ(dialogModalLoop(), 0);
  EXPECT_EQ(clicks, 1);  // the modal's own button only
  EXPECT_EQ(mainButton.button.pressed, 0);
  EXPECT_EQ(dialogPressedObj(), nullptr);
  // Activating the main window brought the modal back to the front.
  EXPECT_EQ(activeAfter, modalKey);
  EXPECT_EQ(modalNestingCount(), 0);
  EXPECT_EQ(dialogFind(modalKey), nullptr);
  EXPECT_EQ(dialogFind(mainKey), &main);
  EXPECT_EQ(harnessExitCount(), 0);
  dialogFreeObjs(&other);
  // Without a modal loop the main window answers again.
  uikitClickObj(&mainButton);
  harnessDrain();
  EXPECT_EQ(clicks, 2);
}

TEST_F(dialogs, resizeScalesFlaggedWidgetsAndReopeningRestoresTheDesign)
{
  uikitOpen(&main, "main", 50, 50);  // keeps the program alive through the close below
  graphObjDef wide = uikitWidget(GO_SHAPE, 10, 5, 30, 10), right = uikitWidget(GO_SHAPE, 40, 20, 10, 10);
  graphObjDef tall = uikitWidget(GO_SHAPE, 60, 30, 10, 20), fixed = uikitWidget(GO_SHAPE, 5, 50, 10, 10);
  wide.resize = GO_RESIZE_WIDTH;
  right.resize = GO_RESIZE_LEFT;
  tall.resize = GO_RESIZE_HEIGHT | GO_RESIZE_TOP;
  for (graphObjDef *w : {&wide, &right, &tall, &fixed})
    dialogAddObj(&other, w);
  int key = uikitOpen(&other, "resize", 100, 80);
  harnessUserResize(key, 200, 160);
  harnessDrain();
  EXPECT_EQ(wide.width, 60);
  EXPECT_EQ(wide.left, 10);
  EXPECT_EQ(right.left, 80);
  EXPECT_EQ(right.width, 10);
  EXPECT_EQ(tall.height, 40);
  EXPECT_EQ(tall.top, 60);
  EXPECT_EQ(fixed.left, 5);
  EXPECT_EQ(fixed.top, 50);
  harnessUserResize(key, 150, 80);  // always from the design, never compounded
  harnessDrain();
  EXPECT_EQ(wide.width, 45);
  EXPECT_EQ(right.left, 60);
  EXPECT_EQ(tall.height, 20);

  // dialogRescaleObj takes a moved widget's geometry as its new design.
  wide.width = 20;
  dialogRescaleObj(&other, &wide);
  EXPECT_EQ(wide.width, 30);
  EXPECT_EQ(dialogSavedObjNth(&other, 3)->width, 20);

  dialogClose(key);
  EXPECT_EQ(wide.width, 20);
  EXPECT_EQ(right.left, 40);
  EXPECT_EQ(tall.top, 30);
  key = uikitOpen(&other, "resize", 100, 80);
  EXPECT_EQ(wide.width, 20);
  EXPECT_EQ(right.left, 40);

  // A resize hook replaces the rescaling.
  static int hookW, hookH;
  other.resizeHook = [](int w, int h) { hookW = w, hookH = h; };
  harnessUserResize(key, 300, 90);
  harnessDrain();
  EXPECT_EQ(hookW, 300);
  EXPECT_EQ(hookH, 90);
  EXPECT_EQ(right.left, 40);
  EXPECT_EQ(harnessExitCount(), 0);
}

TEST_F(dialogs, pressMovesTheFocusAndCommitsTheOldFocusWidget)
{
  static int commits;
  commits = 0;
  graphObjDef input = uikitWidget(GO_INPUT, 10, 10, 80, 20), ok = pushButton(10, 40, countClick);
  graphObjDef label = uikitWidget(GO_PROMPT, 10, 70, 80, 20);
  input.input.enterFn = [](graphObjDef *) { return ++commits, 1; };
  dialogAddObj(&main, &input);
  dialogAddObj(&main, &ok);
  dialogAddObj(&main, &label);
  uikitOpen(&main, "focus", 100, 100);
  EXPECT_EQ(dialogSetFocus(&main, &input), 1);
  EXPECT_EQ(input.focus, 1);
  EXPECT_EQ(main.focusObj, &input);
  uikitClickObj(&label);  // passive: no focus move
  harnessDrain();
  EXPECT_EQ(main.focusObj, &input);
  uikitClickObj(&ok);
  harnessDrain();
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(input.focus, 0);
  EXPECT_EQ(main.focusObj, &ok);
  EXPECT_EQ(clicks, 1);
  // An Enter callback that ends the loop ends it through the press.
  input.input.enterFn = [](graphObjDef *) { return 0; };
  dialogSetFocus(&main, &input);
  uikitIdleSteps({[&] { uikitClickObj(&ok); }});
  EXPECT_EQ(dialogModalLoop(), 0);
}

TEST_F(dialogs, keysGoToTheHookThenTheFocusedWidget)
{
  graphObjDef focused = recorder(10, 10, 50, 20), under = recorder(10, 40, 50, 20);
  dialogAddObj(&main, &focused);
  dialogAddObj(&main, &under);
  main.keyHook = [](int key) { return key == ZVKEY_ESCAPE ? -1 : key == 'x' ? 1 : 0; };
  int key = uikitOpen(&main, "keys", 100, 80);
  harnessMouseMove(key, 30, 50);
  harnessType(key, "a");  // no focus: the widget under the pointer
  harnessDrain();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), std::make_pair(&under, (int)ZVEV_KEY));
  dialogSetFocus(&main, &focused);
  heard.clear();
  harnessType(key, "xb");  // x consumed by the hook
  harnessDrain();
  EXPECT_EQ(heard, (std::vector<std::pair<graphObjDef *, int>>{{&focused, ZVEV_KEY}}));
  heard.clear();
  uikitIdleSteps({[&] { uikitPress(key, ZVK_ESCAPE); }});
  EXPECT_EQ(dialogModalLoop(), 0);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(main.focusObj, &focused);
}

TEST_F(dialogs, closeBoxEndsTheModalLoopAndTheLastDialogEndsTheProgram)
{
  static int destroyed;
  destroyed = 0;
  int mainKey = uikitOpen(&main, "main", 100, 80);
  other.destroyHook = [](dialogDef *) { destroyed++; };
  int key = uikitOpen(&other, "second", 100, 80);
  EXPECT_EQ(uikitOpen(&other, "again", 50, 50), key);  // already open: unchanged
  uikitIdleSteps({[&] { harnessUserClose(key); }});
  dialogModalLoop();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(other.isOpen, 0);
  EXPECT_EQ(dialogFind(key), nullptr);
  EXPECT_EQ(harnessExitCount(), 0);
  closeWindow(key);  // the window record the close box left
  EXPECT_EQ(destroyed, 1);
  dialogClose(mainKey);
  EXPECT_EQ(harnessExitCount(), 1);  // CloseGraph through the exit hook
  EXPECT_EQ(dialogOpenList(), nullptr);
  EXPECT_EQ(windowCount(), 0);
}

// A close hook that answers 0 keeps the dialog and its window open; one that
// answers 1 lets the close box close it as usual.
TEST_F(dialogs, aCloseHookMayKeepTheDialogOpen)
{
  static int asked, answer;
  asked = 0;
  answer = 0;
  uikitOpen(&main, "main", 100, 80);
  other.closeHook = [](dialogDef *) { return asked++, answer; };
  int key = uikitOpen(&other, "second", 100, 80);
  harnessUserClose(key);
  harnessDrain();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(other.isOpen, 1);
  EXPECT_EQ(dialogFind(key), &other);
  EXPECT_TRUE(windowDefOf(key)->backendOpen);
  answer = 1;
  harnessUserClose(key);
  harnessDrain();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(other.isOpen, 0);
  EXPECT_EQ(dialogFind(key), nullptr);
  other.closeHook = NULL;
  closeWindow(key);
}

// Without the harness's exit hook the last dialog's close ends the process
// with status 0; the test kit turns such an end in the middle of a test into
// a failure (status 1 and a message), so no later assertion is skipped unseen.
TEST_F(dialogs, theLastDialogEndingTheProcessMidTestFailsTheProgram)
{
  std::string errPath = testTempDir("midexit") + "/err";
  fflush(NULL);
  pid_t child = fork();
  if (child == 0) {
    int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    platformSetExitHook(NULL);
    int key = uikitOpen(&main, "main", 100, 80);
    dialogClose(key);
    _exit(3);  // the close did not end the process
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(testReadFile(errPath).find("ended in the middle of dialogs.theLastDialogEndingTheProcessMidTestFailsTheProgram"),
            std::string::npos)
      << testReadFile(errPath);
}

TEST_F(dialogs, paintFillsWithFaceGreyAndOlderWidgetsCoverNewerOnes)
{
  graphObjDef older = uikitWidget(GO_SHAPE, 10, 10, 20, 20), newer = uikitWidget(GO_SHAPE, 20, 20, 20, 20);
  older.shape.shape = newer.shape.shape = 1;
  older.shape.color = GO_BLACK;
  newer.shape.color = GO_BLUE;
  dialogAddObj(&main, &older);
  dialogAddObj(&main, &newer);
  int key = uikitOpen(&main, "paint", 60, 60);
  EXPECT_EQ(uikitPixel(key, 50, 50), 0xCCCCCCu);
  EXPECT_EQ(uikitPixel(key, 25, 25), 0x000000u);
  EXPECT_EQ(uikitPixel(key, 35, 35), 0x0000FFu);
  // Removing a widget forgets it; removing it again changes nothing.
  main.hoverObj = &newer;
  dialogRemoveObj(&main, &newer);
  dialogRemoveObj(&main, &newer);
  EXPECT_EQ(main.hoverObj, nullptr);
  EXPECT_EQ(listCount(main.objs), 1);
  EXPECT_EQ(listCount(main.savedObjs), 1);
  int id = dialogAddObj(&main, &newer);
  dialogRemoveObjId(&main, id);
  EXPECT_EQ(listCount(main.objs), 1);
  dialogRedraw(key, 1);
  EXPECT_EQ(uikitPixel(key, 35, 35), 0xCCCCCCu);
}

TEST_F(dialogs, raisePopupAndUnknownWindows)
{
  graphObjDef ok = pushButton(10, 10, countClick);
  dialogAddObj(&main, &ok);
  int mainKey = uikitOpen(&main, "main", 100, 60);
  int otherKey = uikitOpen(&other, "other", 100, 60);
  EXPECT_EQ(dialogOpenList()->item, &other);
  dialogRaise(mainKey);
  EXPECT_EQ(dialogOpenList()->item, &main);
  EXPECT_EQ(modalNestingCount(), 1);  // the caller lowers it
  modalNestingDown();
  dialogRaise(99999);  // not a dialog: pumps all the same
  EXPECT_EQ(modalNestingCount(), 1);
  modalNestingDown();

  // An open popup takes every event of its dialog.
  graphObjDef popup = uikitWidget(GO_MENU, 0, 0, 50, 50);
  popup.menu.isOpen = 1;
  main.popup = &popup;
  activateWindow(mainKey);
  uikitClickObj(&ok);
  harnessDrain();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(ok.button.pressed, 0);
  EXPECT_EQ(dialogPressedObj(), nullptr);
  main.popup = NULL;

  // Events for windows no open dialog owns are swallowed.
  EXPECT_EQ(dialogEvent(12345, ZVEV_LEFT_DOWN, 1, 1, 0), 1);
  dialogClose(otherKey);
  EXPECT_EQ(dialogEvent(otherKey, ZVEV_LEFT_DOWN, 1, 1, 0), 1);
  EXPECT_EQ(harnessExitCount(), 0);
}

}  // namespace
