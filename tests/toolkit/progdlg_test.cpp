// The progress window: the gauge's figures, clicks and repaints handled
// during updates, reopening while open, totals of 0, and calls without a
// window.
#include <string.h>

#include "celltab.h"
#include "progdlg.h"
#include "stddlgkit.h"

namespace {

class progressWindow : public stddlgTest {};

int progressClicks;
int countProgressClick(graphObjDef *) { return ++progressClicks, 1; }

dialogDef *progressDialog()
{
  for (listDef *n = dialogOpenList(); n; n = n->next) {
    dialogDef *d = (dialogDef *)n->item;
    if (d->modal && stddlgNth(d, GO_PROMPT, 0))
      return d;
  }
  return NULL;
}

TEST_F(progressWindow, updatesShowTheShareDoneAndLetClicksThrough)
{
  graphObjDef button = uikitWidget(GO_BUTTON, 10, 10, 80, 24);
  button.button.label = "Stop";
  button.button.callback = countProgressClick;
  progressClicks = 0;
  dialogFreeObjs(&dlg);
  dialogAddObj(&dlg, &button);
  dialogRedraw(mainKey, 1);

  progressDialogOpen(200, 30, 129, "Saving");
  dialogDef *p = progressDialog();
  ASSERT_NE(p, nullptr);
  windowDef *win = windowDefOf(p->windowKey);
  EXPECT_EQ(win->width, 200);
  EXPECT_EQ(win->height, 100);
  graphObjDef *label = stddlgNth(p, GO_PROMPT, 0), *gauge = stddlgNth(p, GO_FREE, 0);
  EXPECT_STREQ(label->prompt.label, "Saving");
  EXPECT_EQ(label->left, (200 - 6 * charWidth) / 2);
  EXPECT_EQ(label->top, 10);
  EXPECT_EQ(gauge->left, 10);
  EXPECT_EQ(gauge->top, 50);
  EXPECT_EQ(gauge->width, 180);
  EXPECT_EQ(gauge->height, 20);
  EXPECT_EQ(percentGaugeOf(gauge)->doneColour, 30);
  EXPECT_EQ(percentGaugeOf(gauge)->remainingColour, 129);
  EXPECT_EQ(progressDialogValue(), 0);

  // A click on the window underneath, queued while the work goes on, is
  // handled by the next update.
  uikitClickObj(&button);
  progressDialogUpdate(50);
  EXPECT_EQ(progressClicks, 1);
  EXPECT_EQ(progressDialogValue(), 250);
  stddlgExpectGolden(p->windowKey, "progress.ppm");
  // A repaint asked for by the system is done during the update too.
  harnessExpose(p->windowKey, 0, 0, 0, 0);
  progressDialogUpdate(200);
  EXPECT_EQ(progressDialogValue(), 1000);

  struct {
    int total, done, value;
  } cases[] = {
      {3, 1, 334},      // a partly done step rounds up
      {3, 0, 0},
      {7, 7, 1000},
      {10, 15, 1500},   // more than the total: drawn full, printed as 150 %
      {0, 0, 1000},     // no steps: done
      {-4, 2, 1000},
      {2000000000, 1000000000, 500},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.total);
    progressDialogOpen(c.total, 30, 129, "Saving");
    progressDialogUpdate(c.done);
    EXPECT_EQ(progressDialogValue(), c.value);
  }
  EXPECT_EQ(progressDialog(), p);  // the same window all along

  progressDialogClose();
  EXPECT_EQ(progressDialog(), nullptr);
  EXPECT_EQ(progressDialogValue(), -1);
  EXPECT_EQ(windowDefOf(p->windowKey), nullptr);
  EXPECT_EQ(stddlgTop(), &dlg);
  EXPECT_EQ(harnessExitCount(), 0);
  dialogFreeObjs(&dlg);
}

TEST_F(progressWindow, reopeningWhileOpenChangesTheNumbersAndLabelOnly)
{
  progressDialogOpen(10, 30, 129, "First step");
  progressDialogUpdate(5);
  dialogDef *p = progressDialog();
  int key = p->windowKey;
  // A title wider than the window starts left of its edge.
  const char *longTitle = "A title much wider than the window it stands in";
  progressDialogOpen(4, 5, 5, longTitle);
  EXPECT_EQ(progressDialog(), p);
  EXPECT_EQ(p->windowKey, key);
  graphObjDef *label = stddlgNth(p, GO_PROMPT, 0), *gauge = stddlgNth(p, GO_FREE, 0);
  EXPECT_EQ(label->prompt.label, longTitle);
  EXPECT_EQ(label->left, (200 - (int)strlen(longTitle) * charWidth) / 2);
  EXPECT_LT(label->left, 0);
  EXPECT_EQ(progressDialogValue(), 500);  // until the next update
  EXPECT_EQ(percentGaugeOf(gauge)->doneColour, 30);
  progressDialogUpdate(1);
  EXPECT_EQ(progressDialogValue(), 250);
  progressDialogClose();
  progressDialogClose();  // closed already: nothing
  // Open again after a close: a new window.
  progressDialogOpen(2, 30, 129, "Again");
  EXPECT_NE(progressDialog(), nullptr);
  EXPECT_NE(progressDialog()->windowKey, key);
  progressDialogClose();
}

// Work started from a modal dialog's button: the progress window comes and
// goes on top of it, and the dialog's loop goes on until its own answer.
int workInsideModal(graphObjDef *)
{
  progressDialogOpen(2, 30, 129, "Working");
  progressDialogUpdate(1);
  progressDialogUpdate(2);
  progressDialogClose();
  return ++progressClicks, 1;
}

int closeOther(graphObjDef *w)
{
  dialogClose(*w->window);
  return 0;
}

TEST_F(progressWindow, closingDuringAModalLoopLeavesTheLoopRunning)
{
  graphObjDef work = uikitWidget(GO_BUTTON, 10, 10, 80, 24), ok = uikitWidget(GO_BUTTON, 10, 40, 80, 24);
  work.button.callback = workInsideModal;
  ok.button.callback = closeOther;
  dialogAddObj(&other, &work);
  dialogAddObj(&other, &ok);
  other.modal = 1;
  uikitOpen(&other, "modal", 100, 80);
  progressClicks = 0;
  int okClicked = 0;
  uikitIdleSteps({
      [&] { uikitClickObj(&work); },
      [&] {
        okClicked = 1;
        uikitClickObj(&ok);
      },
  });
  EXPECT_EQ(dialogModalLoop(), 0);
  EXPECT_EQ(progressClicks, 1);
  EXPECT_EQ(okClicked, 1);
  EXPECT_EQ(other.isOpen, 0);
  EXPECT_EQ(progressDialog(), nullptr);
  EXPECT_EQ(modalNestingCount(), 0);
}

TEST_F(progressWindow, withoutAWindowNothingHappens)
{
  int windows = windowCount();
  progressDialogUpdate(3);
  progressDialogClose();
  EXPECT_EQ(windowCount(), windows);
  EXPECT_EQ(progressDialogValue(), -1);
  EXPECT_EQ(progressDialog(), nullptr);
}

}  // namespace
